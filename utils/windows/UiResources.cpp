/*
 * Gets localised texts through late-bound calls on the shared resource object.
 */
#include "utils/windows/UiResources.h"

#include "utils/general/ProjectGlobals.h"

#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

namespace qx::utils {

QString localString(qint32 id) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id}));
}

QString formatLocalString(qint32 id, const QVariantList& args) {
  const qx::com::Ptr<qx::com::Object> resource = g_objResource();
  // The pattern goes first and the values follow in order, the first of them filling {0}.
  QVariantList callArgs{localString(id)};
  callArgs.append(args);
  return qx::vb::CStr(qx::com::call(resource, "FormatLocalString", callArgs));
}

}  // namespace qx::utils
