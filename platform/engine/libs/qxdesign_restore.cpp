// The restore export of qxdesign: a deleted definition put back from the history store under
// its old id.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/ImfSupport.h"

#include <optional>

using namespace qx::engine;
using namespace qx::engine::imf;

extern "C" {

int16_t iDBRestoreObject(int32_t hwndFrame, int32_t ddId, int32_t itemClass, int32_t type, char* name, char* data,
                         int32_t flags, int32_t version) {
  Q_UNUSED(hwndFrame);
  Q_UNUSED(flags);
  FaultInjector& faults = FaultInjector::instance();
  if (faults.isArmed())
    if (const std::optional<int32_t> rc = faults.check(QStringLiteral("iDBRestoreObject"))) return int16_t(*rc);
  Encyclopedia* e = ency();
  if (!e) return int16_t(kNoEncyclopedia);
  if (!name || !data) return int16_t(IME_BADPARAMETER);
  Error err;
  if (!e->store().restore(ddId, itemClass, type, QString::fromUtf8(name), QString::fromUtf8(data), version, &err))
    return int16_t(code(err, IME_DEFFINDFAILED, IME_DEFADDFAILED));
  notifyNewObject(ddId);
  return int16_t(IME_OK);
}

}  // extern "C"
