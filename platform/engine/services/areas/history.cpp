// The services engine: the active change request, written into the history of changes.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

namespace qx::engine {

using namespace services;

namespace {

// Sets one of the three texts of the active change request (empty texts: none).
qint32 setRequest(int part, const QString& text, qint32& rc) {
  ChangeRequest& cr = session().changeRequest;
  (part == 1 ? cr.cr1 : part == 2 ? cr.cr2 : cr.cr3) = text;
  if (Encyclopedia* e = ency()) e->setChangeRequest(cr);
  rc = 0;
  return 0;
}

}  // namespace

qint32 ServicesEngine::impl_GetActiveCR(QString& cr) {
  cr = session().changeRequest.cr1;
  return cr.isEmpty() ? 1 : 0;
}

qint32 ServicesEngine::impl_SetActiveCR(const QString& text, qint32& rc) { return setRequest(1, text, rc); }
qint32 ServicesEngine::impl_SetActiveCRData2(const QString& text, qint32& rc) { return setRequest(2, text, rc); }
qint32 ServicesEngine::impl_SetActiveCRData3(const QString& text, qint32& rc) { return setRequest(3, text, rc); }

}  // namespace qx::engine
