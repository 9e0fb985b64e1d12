#pragma once
// The program's run, from its application object to its end: what main does
// after BootstrapProcess (platform/Bootstrap.h).
#include <functional>

class TSotra30;

// `beforeShow`, when set, is called with the wired window just before it is
// shown (the start benchmark's own main watches the start through it).
// Returns the program's exit code.
int RunProgram(int& argc, char** argv, const std::function<void(TSotra30&)>& beforeShow = {});
