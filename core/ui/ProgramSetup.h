#pragma once
// Wires the parts of the program into the main window, as the program start
// does it (tests that drive the whole program wire it the same way).
class TSotra30;

void InstallProgramParts(TSotra30& window);
