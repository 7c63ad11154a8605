#pragma once
// The process-wide table behind every drawing handle (device contexts, pens, brushes,
// fonts, metafiles). Handles are 32-bit numbers of the drawing range of the one handle table
// (com/HandleTable.h), reused only after a full cycle, so a stale or foreign handle finds
// nothing instead of another object.
#include <QtGlobal>

#include <memory>

namespace qx::gfx {

using Handle = quint32;  // 0 = none

// Base of everything a handle can stand for.
class GfxObject {
 public:
  virtual ~GfxObject() = default;
  bool stock = false;      // stock objects are never deleted
  int selectedCount = 0;   // device contexts that have this object selected
};

namespace table {

Handle insert(std::shared_ptr<GfxObject> object);
std::shared_ptr<GfxObject> find(Handle handle);
// Removes the entry; false when the handle is unknown.
bool remove(Handle handle);

template <class T>
std::shared_ptr<T> findAs(Handle handle) {
  return std::dynamic_pointer_cast<T>(find(handle));
}

}  // namespace table
}  // namespace qx::gfx
