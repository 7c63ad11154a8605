#pragma once
// The process's one engine state. Every engine facade (each IMF engine object, the services
// engine, the library functions) is a stateless view of it: the open encyclopedia and its
// session, the current workspace, the definitions and diagrams open under handles, the item
// locks this process holds, the encyclopedia lock count, critical regions, the current
// diagram and its selection, and the seams (shell host, call journal, fault injection).
//
// Calls arrive on one thread and may nest: a call that notifies the shell finishes its own
// change first, and the shell may call the engine again from inside the notification.
// Nothing here waits or blocks.
//
//   EngineState& s = EngineState::instance();
//   s.openEncyclopedia(path, {}, &err);                    // EncyAboutToChange, EncyClose, EncyOpen ...
//   qint32 h = s.openDefinition(id, /*lock*/ true, &err);   // -1 and Locked when another holds it
//   s.definition(h)->record.properties.set("Description", "...");
//   s.saveDefinition(h, &id, &err);
//   s.closeDefinition(h);
#include "platform/com/Object.h"
#include "platform/engine/CallJournal.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/EngineHandleTable.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/FaultInjection.h"

#include <QHash>
#include <QString>

#include <memory>

namespace qx::engine {

// A definition (or any item read as one) open under a handle.
struct OpenDefinition {
  ItemRecord record;
  bool locked = false;    // this handle holds a share of the item's lock
  bool readOnly = false;  // opened without a lock: saves are refused
};

// Follows one open diagram: told after every change made through the diagram operations
// (DiagramOps), whoever made it (the user in the window, a macro, undo).
class DiagramObserver {
 public:
  virtual ~DiagramObserver() = default;
  // The symbols were added, changed or removed (a handle no longer on the diagram was removed).
  virtual void symbolsChanged(const QList<qint32>& /*handles*/) {}
  // Anything may have changed (placement, routing, a change of many symbols).
  virtual void diagramReset() {}
  virtual void selectionChanged() {}
  // The diagram is being closed: drop every reference to it.
  virtual void diagramClosing() {}
  // Requests for the window showing the diagram: a SHOWWINDOWCONSTANTS code, scrolling a
  // symbol into view. False: not done (no window).
  virtual bool showWindow(qint32 /*code*/) { return false; }
  virtual bool makeVisible(qint32 /*symbol*/) { return false; }
  // The draw tool of the diagram changed (OpenDiagram::drawTool).
  virtual void drawToolChanged() {}
  // A change made by an engine call (not by the window itself) that the window can undo as
  // one step under that text (DiagramOps::changeSymbols). The observer may keep the change.
  virtual void changeRecorded(const QString& /*text*/, DiagramChange&& /*change*/) {}
  // What is drawn may have changed without a symbol's own drawing changing: layers shown or
  // hidden, the diagram locked or unlocked, the highlighting (DiagramLayers.h).
  virtual void layersChanged() {}
};

// A diagram open under a handle: with a window (the handle is the window's) or without.
struct OpenDiagram {
  qint32 handle = 0;
  qint32 windowHandle = 0;  // 0 for a windowless diagram
  DiagramDocument document;
  bool locked = false;
  bool readOnly = false;
  QList<qint32> selection;  // symbol handles, in the order they were selected
  QHash<QString, QVariant> view;  // view parameters (zoom, mode, flags) kept for the control
  bool viewOnly = false;          // opened read-only in its window: changes are refused
  qint32 drawTool = 0;            // symbol type the next drawing creates, 0 for selecting
  QList<DiagramObserver*> observers;

  // The handle callers use: the window's for a windowed diagram, else the engine's.
  qint32 visibleHandle() const { return windowHandle ? windowHandle : handle; }
};

// Switches of the running build and the session, settable by tests.
struct EngineSwitches {
  bool japanese = false, korean = false, oldChinese = false, newChinese = false, doubleByte = false;
  bool bidirectional = false;
  bool readOnlyVersion = false;
  qint32 imfMode = 0;
  // The lifecycle-link flags the shell sets (qxdesign SetFlagForOSLC...): which providers the
  // consumer has, and whether global configuration is on; 1 yes, 0 no.
  qint32 oslcAMProvider = 0, oslcCMProvider = 0, oslcRMProvider = 0, oslcGCProvider = 0, oslcAnyProvider = 0;
  qint32 oslcGCEnabled = 0;
};

// Parts of the engine that follow state changes made on any road (menus, the diagram
// view) register here; they are told after the change is complete.
class EngineStateListener {
 public:
  virtual ~EngineStateListener() = default;
  virtual void encyclopediaOpened() {}
  // Before the shell hears EncyClose.
  virtual void encyclopediaClosing() {}
  virtual void encyclopediaClosed() {}
  virtual void workspaceChanged() {}
  virtual void itemDeleted(qint32 /*ddId*/) {}
  // A diagram was opened in a window (its handle is the window's control handle).
  virtual void diagramOpened(qint32 /*handle*/) {}
  virtual void diagramClosed(qint32 /*handle*/) {}
  // The selection of an open diagram changed (after its observers heard of it).
  virtual void selectionChanged(qint32 /*handle*/) {}
  // The diagram (by its handle) was written to the encyclopedia.
  virtual void diagramSaved(qint32 /*handle*/) {}
};

class EngineState {
 public:
  static EngineState& instance();

  // ---- encyclopedia and session ---------------------------------------------------------
  // Opens the encyclopedia for the engine calls, with the shell's protocol: when one is open,
  // EncyAboutToChange(cancel&) (a cancel leaves everything as it was, NotPermitted) and its
  // close; then EncyOpen and WorkspaceOpen. A failed open leaves the open one open.
  bool openEncyclopedia(const QString& path, const OpenOptions& options = {}, Error* err = nullptr);
  // The same for an encyclopedia opened elsewhere (a server database, a test's file).
  bool adoptEncyclopedia(std::unique_ptr<Encyclopedia> encyclopedia, Error* err = nullptr);
  // Closes every open diagram (DiagramClose for windowed ones) and definition, releases the
  // locks, closes the encyclopedia and tells the shell (EncyClose). Nothing when none is open.
  void closeEncyclopedia();
  Encyclopedia* encyclopedia() const { return encyclopedia_.get(); }
  // Handle of the open encyclopedia's database control block; 0 when none is open.
  qint32 controlBlock() const { return controlBlock_; }
  // The encyclopedia of a control-block handle; nullptr for 0 and for stale or unknown handles.
  Encyclopedia* encyclopediaOf(qint32 controlBlock);

  // Switches the workspace: WorkspaceBeforeOpen(cancel&) (a cancel keeps the current one),
  // every handle and lock of the old workspace dropped, the switch, WorkspaceOpen.
  bool setWorkspace(qint32 workspaceId, Error* err = nullptr);

  QString auditId() const { return auditId_; }
  void setAuditId(const QString& auditId);
  EngineSwitches& switches() { return switches_; }

  // ---- definitions open under handles -----------------------------------------------------
  // Opens any item as a definition; with lock, takes its lock first (Locked: the handle is
  // -1). Returns the handle, or 0 / -1 on failure with err set.
  qint32 openDefinition(qint32 ddId, bool lock, Error* err = nullptr);
  // A new definition, open and writable, stored at its first save.
  qint32 createDefinition(const QString& name, qint32 type, Error* err = nullptr);
  OpenDefinition* definition(qint32 handle);
  // Stores it; returns the id in *ddId. Refused (ReadOnly) for a handle opened without a
  // lock, and (Changed) when the item was saved through another handle or by another
  // session since the handle read it.
  bool saveDefinition(qint32 handle, qint32* ddId, Error* err = nullptr);
  // Drops the handle and its share of the lock; unsaved changes are lost.
  bool closeDefinition(qint32 handle, Error* err = nullptr);
  // Deletes the item deeply and closes the handle; DeleteRefused with the reason otherwise.
  bool deleteDefinitionDeep(qint32 handle, Error* err = nullptr);
  QList<qint32> openDefinitions() const { return definitionHandles_; }

  // ---- diagrams open under handles ----------------------------------------------------------
  // Opens a stored diagram. windowHandle is the handle of the window showing it (it becomes
  // the diagram's handle), 0 for a windowless diagram (an engine handle is assigned). With
  // lock, the diagram's lock is taken first (Locked otherwise).
  qint32 openDiagram(qint32 ddId, bool lock, qint32 windowHandle, Error* err = nullptr);
  qint32 createDiagram(const QString& name, qint32 type, qint32 windowHandle, Error* err = nullptr);
  // An open diagram by its handle (engine or window handle); nullptr for unknown ones.
  OpenDiagram* diagram(qint32 handle);
  // Puts a diagram opened without a window into the window of that control handle, which
  // becomes its handle; listeners hear diagramOpened.
  bool attachWindow(qint32 handle, qint32 windowHandle, Error* err = nullptr);
  // The handle under which a stored diagram is open in a window, or 0.
  qint32 findDiagramWindow(qint32 ddId) const;
  bool saveDiagram(qint32 handle, qint32* ddId, Error* err = nullptr);
  // Closes the diagram; a windowed one is reported to the shell (DiagramClose).
  bool closeDiagram(qint32 handle, Error* err = nullptr);
  QList<qint32> openDiagrams() const { return diagramHandles_; }
  qint32 currentDiagram() const { return currentDiagram_; }
  void setCurrentDiagram(qint32 handle) { currentDiagram_ = handle; }

  // ---- locks, critical regions ------------------------------------------------------------
  // The encyclopedia lock bracket: a count, never below 0 (an unmatched unlock is harmless).
  void lockEncyclopedia() { ++encyclopediaLocks_; }
  void unlockEncyclopedia() {
    if (encyclopediaLocks_ > 0) --encyclopediaLocks_;
  }
  // Encyclopedia brackets plus the item locks this process holds.
  int encyclopediaLockCount() const;
  void enterCriticalRegion(qint32 id) { ++regions_[id]; }
  void leaveCriticalRegion(qint32 id);
  int criticalRegionCount(qint32 id) const { return regions_.value(id); }

  // ---- seams ------------------------------------------------------------------------------
  // The shell; nullptr: calls to the shell are skipped. Not owned.
  void setHost(EngineHost* host) { host_ = host; }
  EngineHost* host() const { return host_; }
  // Calls the shell (journaled); an invalid QVariant without a host.
  QVariant callHost(const QString& member, QVariantList& args);
  QVariant callHost(const QString& member, std::initializer_list<QVariant> args = {});
  CallJournal& journal() { return journal_; }
  FaultInjector& faults() { return FaultInjector::instance(); }
  void addListener(EngineStateListener* listener);
  void removeListener(EngineStateListener* listener);
  // Tells the listeners that the selection of the open diagram changed (DiagramOps does).
  void selectionChanged(qint32 handle);

  // ---- objects handed to callers as numbers ---------------------------------------------
  // The engine's outside objects that callers receive as 32-bit numbers (the enterprise-manager
  // catalog object): the table holds a counted reference to each until it is removed. The
  // number is a handle of the table, never an address.
  qint32 addObject(qx::com::Ptr<qx::com::Object> object);
  // The object of a number; null for 0, for removed and for unknown numbers.
  qx::com::Ptr<qx::com::Object> objectOf(qint32 number) const;
  bool removeObject(qint32 number) { return objects_.remove(number); }

  // Closes everything and forgets the session, the switches and the seams (tests).
  void reset();

  // An item's lock for this session, counted: the first take locks it in the store (Locked
  // when another live session holds it), the last give-back releases it.
  bool lockItem(qint32 ddId, Error* err);
  void unlockItem(qint32 ddId);

 private:
  EngineState() = default;
  ~EngineState();
  void dropHandles();
  bool needEncyclopedia(Error* err) const;
  template <class F>
  void notify(F f);

  std::unique_ptr<Encyclopedia> encyclopedia_;
  HandleTable<Encyclopedia*> controlBlocks_;
  qint32 controlBlock_ = 0;
  QString auditId_;
  EngineSwitches switches_;

  // Each kind of handle in a range of its own (control blocks start at the base).
  HandleTable<std::shared_ptr<OpenDefinition>> definitions_{kEngineHandleBase + 0x01000000};
  QList<qint32> definitionHandles_;
  HandleTable<std::shared_ptr<OpenDiagram>> diagrams_{kEngineHandleBase + 0x02000000};
  QList<qint32> diagramHandles_;
  QHash<qint32, qint32> windowToDiagram_;  // window handle -> engine handle
  qint32 currentDiagram_ = 0;
  HandleTable<qx::com::Ptr<qx::com::Object>> objects_{kEngineHandleBase + 0x11000000};

  QHash<qint32, int> itemLocks_;  // ddId -> handles holding its lock
  int encyclopediaLocks_ = 0;
  QHash<qint32, int> regions_;

  EngineHost* host_ = nullptr;
  CallJournal journal_;
  QList<EngineStateListener*> listeners_;
};

}  // namespace qx::engine
