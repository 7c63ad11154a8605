#pragma once
// What the engine objects keep for the session beyond the engine state: the IMF mode word,
// undo and caching settings, values stored by peek and poke, the frame window, the active
// access groups, the XML-import flag, and the handles the engine objects hand out (definition
// lists, metadata chains, stored-file handles). Every engine object is a view of this one
// session (one per process). Handles of the session lie in ranges of their own:
//   definition lists 0x1B000000, metadata chains 0x1C000000, stored files 0x1D000000.
// Closing the encyclopedia or switching the workspace drops the lists and file handles.
#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/EngineState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine {

// Bits of the IMF mode word (QXGetIMFMode); each on/off pair of QXSetIMFMode sets or clears
// one of them.
enum ImfModeBit : qint32 {
  kModeWait = 0x0001,
  kModeRefresh = 0x0002,
  kModeAppEnabled = 0x0004,
  kModeWaitEnabled = 0x0008,
  kModeAutoForeignKeys = 0x0010,
  kModeDictionaryUpdate = 0x0020,
  kModeDuplicateCheck = 0x0040,
  kModeRepositoryRefresh = 0x0080,
  kModeMirror = 0x0100,
  kModeAppEnableCount = 0x0200,
  kModeRefreshCount = 0x0400,
};
inline constexpr qint32 kDefaultImfMode = kModeRefresh | kModeAppEnabled | kModeWaitEnabled | kModeDictionaryUpdate |
                                          kModeDuplicateCheck | kModeRepositoryRefresh | kModeMirror;

// One entry of an open definition list: the item, and the handle opened for it (0 until it
// is handed out; -1 when its lock could not be taken).
struct DefinitionListEntry {
  qint32 ddId = 0;
  qint32 handle = 0;
  bool handedOut = false;  // the caller owns the handle now
  QString message;         // why the lock was refused
};

struct DefinitionList {
  QList<DefinitionListEntry> entries;
  bool lock = false;
};

// A link of a metadata chain (keyed-by names, reference types, symbols of a diagram type,
// test strings of a page, value lists and the values of a value list): what it points at in
// the metamodel.
struct MetaChainLink {
  enum Kind { KeyedBy, RefType, DiagramSymbol, PageTest, ValueList, ValueItems } kind = KeyedBy;
  qint32 itemClass = 0, type = 0, number = 0;  // the property, page or diagram type it belongs to
  qint32 index = 0;                            // position in its chain
  QString name;                                // value lists: the list's name
  bool operator==(const MetaChainLink&) const = default;
};

struct StoredFileHandle {
  QString name;
  qint32 mode = 0;
};

class EngineSession : public EngineStateListener {
 public:
  static EngineSession& instance();

  qint32 imfMode = kDefaultImfMode;
  qint32 cachingNumber = 0;
  qint32 undoFileSetting = 1, undoFilePosition = 1;
  bool xmlImport = false;
  qint32 frameWindow = 0;       // the main window the services engine was started with
  qint32 frameShowState = 1;    // the last show command for it
  int waitCursors = 0;
  QString activeGroups[3];      // per access-group set: all, read-only, read-write
  QHash<quint64, qint32> pokedWords, pokedLongs;
  QHash<quint64, QString> pokedTexts;
  bool quietMode = false;        // told at process entry (no engine dialogs when quiet)
  QStringList traceLines;       // the last trace lines the shell sent (at most kTraceLines)
  static constexpr int kTraceLines = 1000;
  QString groupsBackup[3];      // the active groups kept around an encyclopedia open
  bool groupsBackupHeld = false;
  // The active change request (written into history rows of the open encyclopedia).
  ChangeRequest changeRequest;
  // The views explorers' refresh, registered through qxdesign (SetRefreshTreeViewCallBack).
  void (*refreshTreeView)() = nullptr;
  // The browsers' auto-refresh switch (qxdesign GetAutoRefresh/SetAutoRefresh), for the run.
  bool autoRefresh = false;

  // Open definition lists.
  qint32 addList(DefinitionList list) { return lists_.add(std::move(list)); }
  DefinitionList* list(qint32 handle) { return lists_.find(handle); }
  void removeList(qint32 handle) { lists_.remove(handle); }

  // A metadata chain link's handle: the same link always gets the same handle (0 for none).
  qint32 chainHandle(const MetaChainLink& link);
  const MetaChainLink* chainLink(qint32 handle) const { return chains_.find(handle); }

  qint32 addFile(StoredFileHandle f) { return files_.add(std::move(f)); }
  StoredFileHandle* file(qint32 handle) { return files_.find(handle); }
  void removeFile(qint32 handle) { files_.remove(handle); }

  // Forgets every setting and handle (tests, and the state's reset).
  void reset();

  // EngineStateListener: lists, chains and file handles belong to the open workspace.
  void encyclopediaClosed() override { dropHandles(); }
  void workspaceChanged() override { dropHandles(); }

 private:
  EngineSession();
  void dropHandles();

  HandleTable<DefinitionList> lists_{kEngineHandleBase + 0x0B000000};
  HandleTable<MetaChainLink> chains_{kEngineHandleBase + 0x0C000000};
  QHash<QString, qint32> chainIndex_;  // a link's key text -> its handle
  HandleTable<StoredFileHandle> files_{kEngineHandleBase + 0x0D000000};
};

}  // namespace qx::engine
