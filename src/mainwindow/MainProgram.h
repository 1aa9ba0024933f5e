#pragma once
// The main program's modules as one whole: every module back at its start values, and the
// windows released, as a fresh process has them.

namespace soltena {

void MainProgram_Init();
void MainWindows_Release();

} // namespace soltena
