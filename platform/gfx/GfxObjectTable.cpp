#include "GfxObjectTable.h"

#include <QHash>
#include <QMutex>

namespace qx::gfx::table {
namespace {

struct State {
  QMutex mutex;
  QHash<Handle, std::shared_ptr<GfxObject>> objects;
  Handle next = 0x1000;  // small numbers are left free so that typical literals are never valid
};

State& state() {
  static State s;
  return s;
}

}  // namespace

Handle insert(std::shared_ptr<GfxObject> object) {
  if (!object) return 0;
  State& s = state();
  QMutexLocker lock(&s.mutex);
  // Counting on from the last handle; after a wrap-around, skip 0 and live entries.
  Handle h = s.next;
  while (h == 0 || s.objects.contains(h)) ++h;
  s.next = h + 1;
  s.objects.insert(h, std::move(object));
  return h;
}

std::shared_ptr<GfxObject> find(Handle handle) {
  if (handle == 0) return nullptr;
  State& s = state();
  QMutexLocker lock(&s.mutex);
  return s.objects.value(handle);
}

bool remove(Handle handle) {
  State& s = state();
  std::shared_ptr<GfxObject> gone;  // released outside the lock
  QMutexLocker lock(&s.mutex);
  auto it = s.objects.find(handle);
  if (it == s.objects.end()) return false;
  gone = std::move(it.value());
  s.objects.erase(it);
  return true;
}

}  // namespace qx::gfx::table
