#pragma once
// The process heap's set-up for a program that builds many small objects at once (start-up,
// opening a macro project): see HeapReserve.cpp.

namespace qx::win {

// Extends the heap once by a reserve of 32 MiB, lets blocks up to 4 MiB come from it, and keeps
// freed space at its top below twice the reserve. Call once, first thing in main().
void reserveProcessHeap();

}  // namespace qx::win
