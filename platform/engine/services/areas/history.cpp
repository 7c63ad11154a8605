// The services engine: the history of changes (queried by a filter document) and the active
// change request written into it.
#include "platform/engine/HistoryQuery.h"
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

// One operation under two names: the rows a filter document selects as history XML (the
// document and its answer are described in HistoryQuery.h). rc 0 with the document; a filter
// that does not parse or holds a value of the wrong kind answers IME_INVALIDVALUE and "".
qint32 ServicesEngine::impl_GetHistoryAsXML(const QString& filterXml, QString& historyXml, qint32& rc) {
  historyXml.clear();
  Encyclopedia* e = ency();
  if (!e) return rc = kNoEncyclopedia;
  Error err;
  rc = qx::engine::historyXml(*e, filterXml, &historyXml, &err) ? 0 : code(err);
  return rc;
}

qint32 ServicesEngine::impl_QueryObjectHistory(const QString& filterXml, QString& historyXml, qint32& rc) {
  return impl_GetHistoryAsXML(filterXml, historyXml, rc);
}

qint32 ServicesEngine::impl_GetActiveCR(QString& cr) {
  cr = session().changeRequest.cr1;
  return cr.isEmpty() ? 1 : 0;
}

qint32 ServicesEngine::impl_SetActiveCR(const QString& text, qint32& rc) { return setRequest(1, text, rc); }
qint32 ServicesEngine::impl_SetActiveCRData2(const QString& text, qint32& rc) { return setRequest(2, text, rc); }
qint32 ServicesEngine::impl_SetActiveCRData3(const QString& text, qint32& rc) { return setRequest(3, text, rc); }

}  // namespace qx::engine
