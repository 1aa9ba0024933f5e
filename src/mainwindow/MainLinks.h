#pragma once
// What the sheet output and the docking read of the main window and the current view, and the
// record workflow they call; start-up installs it once the windows exist (the input windows
// install their own parts).
namespace soltena {

void MainLinks_Install();
// Empties the links (the windows are going).
void MainLinks_Remove();

} // namespace soltena
