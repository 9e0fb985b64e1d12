#pragma once
// The system's font configuration (fontconfig) loaded ahead of the first
// text. Loading it reads the configuration files and the font caches: most of
// what the first measured text costs. The program's start runs it on a
// BackgroundJob while it connects to the display, which mostly waits on the
// server, and waits for it before its window measures any text.
//
// Threads: safe on any thread. fontconfig publishes its one default
// configuration atomically; a second loader that comes first only wastes
// its work. Qt, finding it loaded, uses it as it is.
void LoadFontConfiguration();
