// The heap the program starts in. Starting touches some megabytes of fresh
// heap; on 4 KiB pages each first touch is a page fault of its own, about
// 10 µs apiece on a virtual machine, some ten milliseconds in all. The heap
// is grown once, by 24 MiB, and that part is marked for transparent huge
// pages, so the start takes a few 2 MiB faults instead. Memory is still only
// taken as it is used, in 2 MiB steps; where huge pages are off, nothing
// changes. The allocator settings that keep the grown heap last only for
// the start: EndStartupHeap gives the C library its usual settings back.
#pragma once

// Called by BootstrapProcess (platform/Bootstrap.h), before anything
// allocates much. True when the grown heap was marked; false where the C
// library's heap is not in use (sanitizer builds) or the system has no huge
// pages. A call while its settings are in force changes nothing.
bool PrepareStartupHeap();

// The end of the start: blocks over 128 KiB are mapped on their own again,
// and freed memory at the heap's top over 128 KiB goes back to the system
// (glibc's defaults, except that its mmap threshold no longer rises by
// itself). False when a setting was refused; true where nothing was set.
bool EndStartupHeap();

// Whether PrepareStartupHeap's settings are in force.
bool StartupHeapInForce();
