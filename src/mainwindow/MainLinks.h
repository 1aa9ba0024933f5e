#pragma once
// The links through which the sheet output and the docking read the main program's windows and
// ask for its record workflow; start-up installs them once the windows exist.
namespace soltena {

void MainLinks_Install();
// Empties the links (the windows are going).
void MainLinks_Remove();

} // namespace soltena
