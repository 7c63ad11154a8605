#pragma once
// What the services engine's member files share: the engine session's services state (the
// started flag, the opaque values of the internal data items), parameter-text replies and
// the conversions of its by-reference numbers.
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/params/ParamText.h"

namespace qx::engine::services {

using namespace imf;

struct ServicesState {
  bool started = false;
  bool windowedDialogs = false;  // the start installed the dialogs as windows (removed at the end)
  qint32 item7779 = 0, item7780 = 0;
  QString metamodelCacheFile;
};
ServicesState& servicesState();

// A reply text with "ErrorNumber" (always) and "UserErrorString" (when there is one).
QString reply(qint32 errorNumber, const QString& userText = {});

// A key of a request text ("" when absent).
QString param(const QString& text, const QString& key);

}  // namespace qx::engine::services
