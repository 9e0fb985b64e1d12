#pragma once
// Named steps of a change that spans several files (a rename among many, a
// marker written, a transaction committed). A kill between any two of them
// must leave the old state or the new one. Tests stop a child process at
// each step in turn (tests/support/KillChild.h); the program sets no hook,
// and then a step costs one load.

using KillPointHook = void (*)(const char* step);

// Tests only: called at every step from now on (nullptr: none).
void SetKillPointHook(KillPointHook hook);

void KillPoint(const char* step);
