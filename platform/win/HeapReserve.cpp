#include "platform/win/HeapReserve.h"

#include <malloc.h>
#include <cstdlib>

namespace qx::win {

// Start-up grows the heap by some megabytes (command bars, pictures, string tables, models), and
// a macro project's first open by some more (its parsed form). The heap is extended once, by a
// reserve that start-up stays within, blocks up to 4 MiB come from it too rather than from
// mappings of their own, and freed space at its top is not handed back below twice the reserve,
// so that later opens reuse the pages the first one touched.
//
// The reserve is not offered for transparent huge pages: under the hypervisor the machine runs
// on, free 2 MiB blocks are handed back to the host (the balloon's free page reporting), and the
// first touch of such a block then costs some 25 ms while the host supplies it again, instead of
// the half millisecond the 512 small faults take; which blocks the kernel picks varies
// from run to run, which made a project's first open take 40 or 250 ms by chance.
void reserveProcessHeap() {
  constexpr int kReserve = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TOP_PAD, kReserve);
  mallopt(M_TRIM_THRESHOLD, 2 * kReserve);
  void* volatile probe = malloc(2 << 20);  // extends the heap by the reserve (volatile: kept)
  free(probe);
}

}  // namespace qx::win
