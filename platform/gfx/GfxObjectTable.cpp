/*
 * Keeps the shared pointers behind the drawing handles in one table and takes one mutex for each
 * insert, find and remove. The mutex covers the table only, not the fields of the objects.
 */
#include "platform/gfx/GfxObjectTable.h"

#include "platform/com/HandleTable.h"

#include <QMutex>

namespace qx::gfx::table {
namespace {

struct State {
  QMutex mutex;
  qx::com::HandleTable<std::shared_ptr<GfxObject>> objects{qx::com::HandleRanges::Drawing};
};

// Never destroyed: drawing objects may be released by exit handlers.
State& state() {
  static State& s = *new State;
  return s;
}

}  // namespace

Handle insert(std::shared_ptr<GfxObject> object) {
  if (!object) return 0;
  State& s = state();
  QMutexLocker lock(&s.mutex);
  return s.objects.add(std::move(object));
}

std::shared_ptr<GfxObject> find(Handle handle) {
  State& s = state();
  QMutexLocker lock(&s.mutex);
  const auto* found = s.objects.find(handle);
  // The copied pointer keeps the object alive for the caller even if its handle is removed
  // meanwhile.
  return found ? *found : nullptr;
}

bool remove(Handle handle) {
  State& s = state();
  std::shared_ptr<GfxObject> gone;  // released outside the lock
  // Locals are destroyed in reverse order, so this lock must be declared after gone to be released
  // first.
  QMutexLocker lock(&s.mutex);
  auto* found = s.objects.find(handle);
  if (!found) return false;
  gone = std::move(*found);
  s.objects.remove(handle);
  return true;
}

}  // namespace qx::gfx::table
