// Sotra: start of the main program.
#include "app/ProgramMain.h"
#include "platform/Bootstrap.h"

int main(int argc, char** argv) {
    BootstrapProcess();
    return RunProgram(argc, argv);
}
