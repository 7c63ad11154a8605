/*
 * Holds one plain pointer to the installed access object, null at first, through which the open
 * Encyclopedia is asked for; the pointer is not owned, so the object must outlive its
 * installation.
 */
#include "main/infrastructure/ObjectModelAccess.h"

#include <utility>

namespace qx::main {
namespace {

ObjectModelAccess*& installed() {
  static ObjectModelAccess* access = nullptr;
  return access;
}

}  // namespace

ObjectModelAccess* objectModelAccess() { return installed(); }

ObjectModelAccess* setObjectModelAccess(ObjectModelAccess* access) { return std::exchange(installed(), access); }

qx::com::Ptr<qx::com::Object> openEncyclopediaObject() {
  ObjectModelAccess* access = installed();
  return access ? access->OpenEncyclopedia() : qx::com::Ptr<qx::com::Object>();
}

}  // namespace qx::main
