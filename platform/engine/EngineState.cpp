/*
 * Keeps the engine's single session: one open encyclopedia, the definitions and diagrams open
 * under handles, and the counted item locks behind them. Opening, closing and switching tell the
 * shell through callHost and the listeners through notify, and either may call back into this
 * state before the method returns. A handle opened with a lock takes one share from lockItem, and
 * closing it returns that share through unlockItem. Since the last share is released through the
 * encyclopedia's store, handles have to be dropped before the encyclopedia goes, which is the
 * order closeEncyclopedia follows.
 */
#include "platform/engine/EngineState.h"

#include "platform/engine/ModelStore.h"

#include <QCoreApplication>

namespace qx::engine {

EngineState& EngineState::instance() {
  // Never destroyed at exit: the open encyclopedia is closed when the application object
  // goes away, or by the last reset of a test.
  static EngineState* state = [] {
    auto* s = new EngineState;
    // Qt runs this routine while the application object is being destroyed. It calls instance()
    // only then, when the static pointer has long been set.
    qAddPostRoutine([] { EngineState::instance().closeEncyclopedia(); });
    return s;
  }();
  return *state;
}

EngineState::~EngineState() = default;

bool EngineState::needEncyclopedia(Error* err) const {
  return encyclopedia_ ? true : fail(err, ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."));
}

template <class F>
void EngineState::notify(F f) {
  // A copy: a listener may add or remove listeners.
  const QList<EngineStateListener*> listeners = listeners_;
  // The live list is checked again before each call, so a listener removed by an earlier one in
  // this round is not called through a dangling pointer. One added during the round waits for the
  // next.
  for (EngineStateListener* l : listeners)
    if (listeners_.contains(l)) f(l);
}

void EngineState::addListener(EngineStateListener* listener) {
  if (!listeners_.contains(listener)) listeners_ << listener;
}

void EngineState::removeListener(EngineStateListener* listener) { listeners_.removeAll(listener); }

void EngineState::selectionChanged(qint32 handle) {
  notify([handle](EngineStateListener* l) { l->selectionChanged(handle); });
}

// ---- seams ----------------------------------------------------------------------------------

QVariant EngineState::callHost(const QString& member, QVariantList& args) {
  // Without a host args stay as they came, so a cancel flag passed in as 0 reads as consent and
  // the caller goes on. Nothing is journaled either.
  if (!host_) return QVariant();
  journal_.hostCall(member, args);
  return host_->call(member, args);
}

// The list is local, so whatever the shell writes into the arguments is lost. Calls with a cancel
// flag need the overload that takes a QVariantList.
QVariant EngineState::callHost(const QString& member, std::initializer_list<QVariant> args) {
  QVariantList list(args);
  return callHost(member, list);
}

// ---- encyclopedia ---------------------------------------------------------------------------

bool EngineState::openEncyclopedia(const QString& path, const OpenOptions& options, Error* err) {
  OpenOptions opts = options;
  // An audit id in the options wins; the session's fills in only when they have none.
  if (opts.auditId.isEmpty()) opts.auditId = auditId_;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(path, opts, err);
  if (!ency) return false;
  return adoptEncyclopedia(std::move(ency), err);
}

bool EngineState::adoptEncyclopedia(std::unique_ptr<Encyclopedia> ency, Error* err) {
  if (encyclopedia_) {
    // The flag starts at 0 and any other number written by the shell refuses the change. The new
    // encyclopedia is then destroyed with its unique_ptr, and the open one has not been touched.
    QVariantList args{0};
    callHost(QStringLiteral("EncyAboutToChange"), args);
    if (args.value(0).toInt() != 0)
      return fail(err, ErrorCode::NotPermitted, QStringLiteral("The shell kept the open encyclopedia."));
    closeEncyclopedia();
  }
  if (!auditId_.isEmpty() && ency->auditId().isEmpty()) ency->setAuditId(auditId_);
  // The encyclopedia and its control block are in place before EncyOpen goes out, so a call made
  // from inside that notification already works on the new one.
  encyclopedia_ = std::move(ency);
  controlBlock_ = controlBlocks_.add(encyclopedia_.get());
  callHost(QStringLiteral("EncyOpen"));
  callHost(QStringLiteral("WorkspaceOpen"));
  notify([](EngineStateListener* l) { l->encyclopediaOpened(); });
  return true;
}

void EngineState::closeEncyclopedia() {
  if (!encyclopedia_) return;
  notify([](EngineStateListener* l) { l->encyclopediaClosing(); });
  // Must come before the reset below: closing a locked handle releases the item's lock through the
  // store. Listeners were told just before, while the handles could still be looked up.
  dropHandles();
  if (controlBlock_) controlBlocks_.remove(controlBlock_);
  controlBlock_ = 0;
  encyclopedia_.reset();  // ends the session: its remaining locks go with it
  // Shares taken through lockItem without a handle may be left. If they stayed, the same id in the
  // next encyclopedia would look locked already and lockItem would skip the store.
  itemLocks_.clear();
  callHost(QStringLiteral("EncyClose"));
  notify([](EngineStateListener* l) { l->encyclopediaClosed(); });
}

Encyclopedia* EngineState::encyclopediaOf(qint32 controlBlock) {
  Encyclopedia** ency = controlBlocks_.find(controlBlock);
  return ency ? *ency : nullptr;
}

// Closes every handle; windowed diagrams are reported closed. Each handle is removed before
// the shell hears of it, so a nested call sees a consistent state.
void EngineState::dropHandles() {
  while (!diagramHandles_.isEmpty()) closeDiagram(diagramHandles_.last());
  while (!definitionHandles_.isEmpty()) closeDefinition(definitionHandles_.last());
  // setCurrentDiagram accepts any number, so the value may match none of the diagrams just closed
  // and is cleared here in any case.
  currentDiagram_ = 0;
}

bool EngineState::setWorkspace(qint32 workspaceId, Error* err) {
  if (!needEncyclopedia(err)) return false;
  // An unknown workspace fails here, before the shell is asked and before any handle is dropped.
  if (!encyclopedia_->workspace(workspaceId, err)) return false;
  QVariantList args{0};
  callHost(QStringLiteral("WorkspaceBeforeOpen"), args);
  if (args.value(0).toInt() != 0) return fail(err, ErrorCode::NotPermitted, QStringLiteral("The shell kept the workspace."));
  if (!encyclopedia_) return needEncyclopedia(err);  // closed from inside the notification
  dropHandles();
  if (!encyclopedia_->setCurrentWorkspace(workspaceId, err)) return false;
  callHost(QStringLiteral("WorkspaceOpen"));
  notify([](EngineStateListener* l) { l->workspaceChanged(); });
  return true;
}

void EngineState::setAuditId(const QString& auditId) {
  auditId_ = auditId;
  if (encyclopedia_) encyclopedia_->setAuditId(auditId);
}

// ---- locks ----------------------------------------------------------------------------------

bool EngineState::lockItem(qint32 ddId, Error* err) {
  // The lookup inserts a count of 0 for a new id, which is why a failed lock removes the entry
  // again. An encyclopedia must be open; callers check that first.
  int& count = itemLocks_[ddId];
  if (count == 0 && !encyclopedia_->store().lock(ddId, err)) {
    itemLocks_.remove(ddId);
    return false;
  }
  ++count;
  return true;
}

void EngineState::unlockItem(qint32 ddId) {
  auto it = itemLocks_.find(ddId);
  if (it == itemLocks_.end()) return;
  // With two handles locking one item the count is 2 and the store holds one lock. The first close
  // leaves 1 and returns here; the second reaches 0 and releases it.
  if (--it.value() > 0) return;
  itemLocks_.erase(it);
  // Best effort: a lock that cannot be released here ends with the session.
  if (encyclopedia_) encyclopedia_->store().unlock(ddId);
}

int EngineState::encyclopediaLockCount() const {
  int n = encyclopediaLocks_;
  // Each share counts, not each item: one bracket, an item held by two handles and another held by
  // one give 1 + 2 + 1 = 4.
  for (int c : itemLocks_) n += c;
  return n;
}

void EngineState::leaveCriticalRegion(qint32 id) {
  auto it = regions_.find(id);
  if (it == regions_.end()) return;  // leaving a region not entered is harmless
  if (--it.value() <= 0) regions_.erase(it);
}

// ---- definitions ----------------------------------------------------------------------------

qint32 EngineState::openDefinition(qint32 ddId, bool lock, Error* err) {
  // Every failure answers -1 when a lock was asked for and 0 when not, so callers must test for
  // both values.
  if (!needEncyclopedia(err)) return lock ? -1 : 0;
  auto d = std::make_shared<OpenDefinition>();
  // The lock before the read: read under it, the copy holds every save another session made
  // before, and none can come after, so the holder's save is never refused as outdated.
  if (lock && !lockItem(ddId, err)) return -1;
  if (!encyclopedia_->store().read(ddId, &d->record, err)) {
    // No handle will exist to give this share back later, so it is returned here.
    if (lock) unlockItem(ddId);
    return lock ? -1 : 0;
  }
  d->locked = lock;
  d->readOnly = !lock;
  const qint32 h = definitions_.add(d);
  definitionHandles_ << h;
  return h;
}

// Nothing is locked here, as the item is not stored yet. The handle is neither locked nor
// readOnly, a state saveDefinition relies on.
qint32 EngineState::createDefinition(const QString& name, qint32 type, Error* err) {
  if (!needEncyclopedia(err)) return 0;
  auto d = std::make_shared<OpenDefinition>();
  if (!encyclopedia_->store().prepareNew(kDefinitionClass, type, name, &d->record, err)) return 0;
  const qint32 h = definitions_.add(d);
  definitionHandles_ << h;
  return h;
}

OpenDefinition* EngineState::definition(qint32 handle) {
  std::shared_ptr<OpenDefinition>* d = definitions_.find(handle);
  return d ? d->get() : nullptr;
}

bool EngineState::saveDefinition(qint32 handle, qint32* ddId, Error* err) {
  std::shared_ptr<OpenDefinition>* found = definitions_.find(handle);
  if (!found) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Definition handle %1 is not open.").arg(handle));
  std::shared_ptr<OpenDefinition> d = *found;  // kept alive across the store's work
  if (!needEncyclopedia(err)) return false;
  ModelStore& store = encyclopedia_->store();
  const bool isNew = d->record.item.isNew();
  if (!isNew && d->readOnly)
    return fail(err, ErrorCode::ReadOnly,
                QStringLiteral("\"%1\" was opened read-only: open it with a lock to change it.").arg(d->record.item.name));
  // Reached by a definition made with createDefinition: its first save passes by as new, and a
  // later save, finding it stored but unlocked, takes the lock. From then on closeDefinition gives
  // the share back.
  if (!isNew && !d->locked) {
    if (!lockItem(d->record.item.ddId, err)) return false;
    d->locked = true;
  }
  if (!store.save(d->record, err)) return false;
  if (ddId) *ddId = d->record.item.ddId;
  return true;
}

bool EngineState::closeDefinition(qint32 handle, Error* err) {
  std::shared_ptr<OpenDefinition>* found = definitions_.find(handle);
  if (!found) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Definition handle %1 is not open.").arg(handle));
  // Holds the record past its removal from the table, since the lock flag and the id are still
  // needed below.
  const std::shared_ptr<OpenDefinition> d = *found;
  definitions_.remove(handle);
  definitionHandles_.removeAll(handle);
  if (d->locked) unlockItem(d->record.item.ddId);
  return true;
}

bool EngineState::deleteDefinitionDeep(qint32 handle, Error* err) {
  OpenDefinition* d = definition(handle);
  if (!d) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Definition handle %1 is not open.").arg(handle));
  if (!needEncyclopedia(err)) return false;
  // Copied because closeDefinition may free d, while the listeners still need the id.
  const qint32 ddId = d->record.item.ddId;
  // A definition never saved has nothing in the store, so only its handle is closed. If the store
  // refuses the deletion, the handle stays open with its lock.
  if (!d->record.item.isNew() && !encyclopedia_->store().deleteDeep(ddId, err)) return false;
  closeDefinition(handle);
  notify([ddId](EngineStateListener* l) { l->itemDeleted(ddId); });
  return true;
}

// ---- diagrams -------------------------------------------------------------------------------

qint32 EngineState::openDiagram(qint32 ddId, bool lock, qint32 windowHandle, Error* err) {
  // Unlike openDefinition, every failure here answers 0, with or without a lock.
  if (!needEncyclopedia(err)) return 0;
  auto d = std::make_shared<OpenDiagram>();
  // The lock before the read, as for definitions.
  if (lock && !lockItem(ddId, err)) return 0;
  if (!d->document.load(encyclopedia_->store(), ddId, err)) {
    if (lock) unlockItem(ddId);
    return 0;
  }
  d->locked = lock;
  d->readOnly = !lock;
  d->windowHandle = windowHandle;
  const qint32 h = diagrams_.add(d);
  d->handle = h;
  diagramHandles_ << h;
  if (windowHandle) windowToDiagram_.insert(windowHandle, h);
  const qint32 visible = d->visibleHandle();
  // A windowless diagram is not announced; if it gets a window later, attachWindow does that.
  if (windowHandle) notify([visible](EngineStateListener* l) { l->diagramOpened(visible); });
  return visible;
}

qint32 EngineState::createDiagram(const QString& name, qint32 type, qint32 windowHandle, Error* err) {
  if (!needEncyclopedia(err)) return 0;
  auto d = std::make_shared<OpenDiagram>();
  if (!d->document.create(encyclopedia_->store(), type, name, err)) return 0;
  d->windowHandle = windowHandle;
  const qint32 h = diagrams_.add(d);
  d->handle = h;
  diagramHandles_ << h;
  if (windowHandle) windowToDiagram_.insert(windowHandle, h);
  const qint32 visible = d->visibleHandle();
  if (windowHandle) notify([visible](EngineStateListener* l) { l->diagramOpened(visible); });
  return visible;
}

OpenDiagram* EngineState::diagram(qint32 handle) {
  // A window handle is translated to the engine handle, and a number not in the map stands for
  // itself. With window 500 mapped to engine handle h, both diagram(500) and diagram(h) find the
  // same diagram.
  const qint32 h = windowToDiagram_.value(handle, handle);
  std::shared_ptr<OpenDiagram>* d = diagrams_.find(h);
  return d ? d->get() : nullptr;
}

bool EngineState::attachWindow(qint32 handle, qint32 windowHandle, Error* err) {
  OpenDiagram* d = diagram(handle);
  if (!d) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram handle %1 is not open.").arg(handle));
  // Keeps the map one to one: a diagram has at most one window and a window shows at most one
  // diagram. closeDiagram depends on this, as it removes a single entry.
  if (d->windowHandle || windowHandle <= 0 || windowToDiagram_.contains(windowHandle))
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("Window %1 cannot show diagram %2.").arg(windowHandle).arg(handle));
  d->windowHandle = windowHandle;
  windowToDiagram_.insert(windowHandle, d->handle);
  notify([windowHandle](EngineStateListener* l) { l->diagramOpened(windowHandle); });
  return true;
}

qint32 EngineState::findDiagramWindow(qint32 ddId) const {
  // Only diagrams with a window are in this map, so one open without a window is not found and
  // gives 0.
  for (auto it = windowToDiagram_.cbegin(); it != windowToDiagram_.cend(); ++it) {
    const std::shared_ptr<OpenDiagram>* d = diagrams_.find(it.value());
    if (d && (*d)->document.ddId() == ddId) return it.key();
  }
  return 0;
}

bool EngineState::saveDiagram(qint32 handle, qint32* ddId, Error* err) {
  OpenDiagram* d = diagram(handle);
  if (!d) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram handle %1 is not open.").arg(handle));
  if (!needEncyclopedia(err)) return false;
  const bool isNew = d->document.record().item.isNew();
  // A stored diagram open without a lock takes it now and becomes writable, where saveDefinition
  // refuses a read-only handle. If the lock cannot be had, nothing is written.
  if (!isNew && !d->locked) {
    if (!lockItem(d->document.ddId(), err)) return false;
    d->locked = true;
    d->readOnly = false;
  }
  if (!d->document.save(encyclopedia_->store(), err)) return false;
  // A new diagram can be locked only after the save has stored it. Failing to get the lock does
  // not fail the save; the next save tries again through the branch above.
  if (isNew && !d->locked && lockItem(d->document.ddId(), nullptr)) d->locked = true;
  if (ddId) *ddId = d->document.ddId();
  if (d->windowHandle) callHost(QStringLiteral("DiagramSave"));
  notify([handle](EngineStateListener* l) { l->diagramSaved(handle); });
  return true;
}

bool EngineState::closeDiagram(qint32 handle, Error* err) {
  OpenDiagram* d = diagram(handle);
  if (!d) return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram handle %1 is not open.").arg(handle));
  // The caller may have passed the window's handle, but the table knows only the engine's, hence
  // d->handle. The shared pointer keeps the diagram alive until the last notification below.
  const std::shared_ptr<OpenDiagram> keep = *diagrams_.find(d->handle);
  // Observers are told while the diagram is still open under its handle. The loop runs over a
  // copy, because an observer may take itself off the list when told.
  for (DiagramObserver* o : QList<DiagramObserver*>(keep->observers)) o->diagramClosing();
  keep->observers.clear();
  diagrams_.remove(keep->handle);
  diagramHandles_.removeAll(keep->handle);
  if (keep->windowHandle) windowToDiagram_.remove(keep->windowHandle);
  const qint32 visible = keep->windowHandle ? keep->windowHandle : keep->handle;
  // The current diagram is compared by its visible handle, the one openDiagram and createDiagram
  // return.
  if (currentDiagram_ == visible) currentDiagram_ = 0;
  if (keep->locked) unlockItem(keep->document.ddId());
  // Sent after the handle, the window entry and the lock are gone, so a nested call with this
  // handle finds it unknown and cannot close the diagram twice.
  if (keep->windowHandle) callHost(QStringLiteral("DiagramClose"), {visible});
  notify([visible](EngineStateListener* l) { l->diagramClosed(visible); });
  return true;
}

// ---- tests ----------------------------------------------------------------------------------

qint32 EngineState::addObject(qx::com::Ptr<qx::com::Object> object) {
  // A null object is not stored; its number 0 is one for which objectOf answers null.
  return object ? objects_.add(std::move(object)) : 0;
}

qx::com::Ptr<qx::com::Object> EngineState::objectOf(qint32 number) const {
  const qx::com::Ptr<qx::com::Object>* entry = objects_.find(number);
  return entry ? *entry : qx::com::Ptr<qx::com::Object>();
}

void EngineState::reset() {
  // Listeners go first and so hear nothing of the close, while the host stays set until after it
  // and still receives DiagramClose and EncyClose.
  listeners_.clear();
  closeEncyclopedia();
  objects_.clear();
  auditId_.clear();
  switches_ = EngineSwitches();
  encyclopediaLocks_ = 0;
  regions_.clear();
  host_ = nullptr;
  // Cleared after the close, because the close itself journals its calls to the shell.
  journal_.clear();
  journal_.setEnabled(false);
  FaultInjector::instance().clear();
}

}  // namespace qx::engine
