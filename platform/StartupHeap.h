// The heap the program starts in. Starting touches some megabytes of fresh
// heap; on 4 KiB pages each first touch is a page fault of its own, about
// 10 µs apiece on a virtual machine, some ten milliseconds in all. The heap
// is grown once, by 24 MiB, and that part is marked for transparent huge
// pages, so the start takes a few 2 MiB faults instead. Memory is still only
// taken as it is used, in 2 MiB steps; where huge pages are off, nothing
// changes.
#pragma once

// Call first thing in main, before anything allocates much. True when the
// grown heap was marked; false where the C library's heap is not in use
// (sanitizer builds) or the system has no huge pages.
bool PrepareStartupHeap();
