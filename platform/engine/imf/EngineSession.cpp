/*
 * Holds one process-wide session, gives equal metadata links equal handles, and clears at two
 * depths: a closed encyclopedia or changed workspace drops handles only, while a reset also
 * restores the settings.
 */
#include "platform/engine/imf/EngineSession.h"

namespace qx::engine {

EngineSession& EngineSession::instance() {
  static EngineSession* session = new EngineSession;  // lives as long as the engine state
  return *session;
}

// The engine state keeps this pointer, which stays valid because the session is never deleted.
EngineSession::EngineSession() { EngineState::instance().addListener(this); }

qint32 EngineSession::chainHandle(const MetaChainLink& link) {
  // A RefType link with type 5 and index 2 gives "1/0/5/0/2/"; the name goes in last, so a slash
  // or "%1" in it cannot disturb the numbers.
  const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                          .arg(int(link.kind))
                          .arg(link.itemClass)
                          .arg(link.type)
                          .arg(link.number)
                          .arg(link.index)
                          .arg(link.name);
  const auto it = chainIndex_.constFind(key);
  if (it != chainIndex_.cend()) return *it;
  const qint32 h = chains_.add(link);
  chainIndex_.insert(key, h);
  return h;
}

void EngineSession::dropHandles() {
  lists_.clear();
  files_.clear();
  chains_.clear();  // chains follow the metamodel of the encyclopedia
  // Must be emptied together with chains_, or chainHandle would return handles whose links are
  // gone.
  chainIndex_.clear();
}

// The listener registration stays, so later closes still drop handles.
void EngineSession::reset() {
  dropHandles();
  imfMode = kDefaultImfMode;
  cachingNumber = 0;
  undoFileSetting = undoFilePosition = 1;
  xmlImport = false;
  frameWindow = 0;
  frameShowState = 1;
  waitCursors = 0;
  for (QString& g : activeGroups) g.clear();
  pokedWords.clear();
  pokedLongs.clear();
  pokedTexts.clear();
  refreshTreeView = nullptr;
  autoRefresh = false;
  changeRequest = ChangeRequest();
  quietMode = false;
  traceLines.clear();
  for (QString& g : groupsBackup) g.clear();
  groupsBackupHeld = false;
}

}  // namespace qx::engine
