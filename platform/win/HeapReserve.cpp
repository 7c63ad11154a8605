#include "platform/win/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace qx::win {

// Start-up grows the heap by some megabytes (command bars, pictures, string tables, models), and
// a macro project's first open by some more (its parsed form): taken 4 KiB at a time that is
// thousands of page faults, each costly (more so under a hypervisor). The heap is extended once,
// by a reserve that start-up stays within, and that reserve is offered to the kernel for
// transparent huge pages, so that it faults in a few 2 MiB pages. Blocks up to 4 MiB come from
// it too rather than from mappings of their own, and freed space at its top is not handed back
// below twice the reserve. Where the kernel gives no huge pages this changes nothing but the
// heap's growth steps.
void reserveProcessHeap() {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  constexpr int kReserve = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TOP_PAD, kReserve);
  mallopt(M_TRIM_THRESHOLD, 2 * kReserve);
  const auto before = std::uintptr_t(sbrk(0));
  void* volatile probe = malloc(2 << 20);  // extends the heap by the reserve (volatile: kept)
  free(probe);
  const auto after = std::uintptr_t(sbrk(0));
  const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = after & ~(kHugePage - 1);
  if (before != std::uintptr_t(-1) && end > start)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace qx::win
