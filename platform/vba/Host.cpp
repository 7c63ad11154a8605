/*
 * Implements the macro host: storages with an optional lock, projects with their modules and
 * procedures, the collections over these, and the host that keeps the open projects. Module text
 * goes through reread to the interpreter and comes back as procedure objects and add or delete
 * events; Run compiles first when needed, then calls the interpreter. Children hold plain pointers
 * to their parents, so a parent that goes away detaches them, and they then raise an error or
 * answer empty. The host's list is what keeps a project open: adopt puts it in, Close takes it out
 * through forget. The set of locked paths is shared by the whole process and guarded by one mutex.
 */
#include "platform/vba/Host.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/vba/Errors.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/MacrosDialog.h"
#include "platform/vba/ProjectFile.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLockFile>
#include <QMetaMethod>
#include <QMutex>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace qx::vba {

using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::com::raiseError;

// Letters are judged by Unicode, so "Übersicht" passes, while "_Main", "2nd" and a name of 32
// characters fail.
bool isIdentifier(const QString& name) {
  if (name.isEmpty() || name.size() > 31 || !name.at(0).isLetter()) return false;
  for (QChar c : name)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
  return true;
}

namespace {

// Paths locked by an exclusive open of this process (QLockFile alone lets the same process
// in again once it thinks the lock stale).
QMutex gLockMutex;
// Touch the set only with gLockMutex held; the set itself does no locking.
QSet<QString>& lockedPaths() {
  static QSet<QString> s;
  return s;
}

// A relative and an absolute spelling of one path give the same key.
QString lockKey(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// The break keys of a running macro, as an event filter of the application: Ctrl+Break
// anywhere, Escape in the host's owner window. The key is the filter's: it reaches no shortcut
// and no widget.
class BreakKeys : public QObject {
 public:
  // The host is also the QObject parent, so the filter cannot outlive the pointer it keeps.
  explicit BreakKeys(Host* host) : QObject(host), m_host(host) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride ahead of the key press. Accepting it keeps the key from being
    // matched as a shortcut; the break itself waits for the KeyPress, and auto-repeats are
    // swallowed without counting as further stops.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isBreakKey(watched, *key)) return false;
    key->accept();
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) m_host->breakRunningMacros();
    return true;
  }

 private:
  bool isBreakKey(QObject* watched, const QKeyEvent& key) const {
    // The keypad flag says only where the key sits; left in, it would make the test for a plain
    // Escape fail.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Pause && (modifiers & Qt::ControlModifier)) return true;
    // Under X11 and Wayland, Ctrl+Pause (and the Break key) arrive as the keysym Break, which Qt
    // names no key (0): it is known by its native key.
    constexpr quint32 kKeysymBreak = 0xff6b;
    if (key.key() == 0 && key.nativeVirtualKey() == kKeysymBreak) return true;
    if (key.key() != Qt::Key_Escape || modifiers != Qt::NoModifier) return false;
    // Key events also pass through window objects that are no widgets. The cast gives null for
    // those, so Escape counts only once it reaches a widget in the owner's window, and not at all
    // without an owner.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* owner = qx::ui::windowFromHandle(qx::ui::HWND(m_host->ownerWindow()));
    return widget && owner && widget->window() == owner->window();
  }

  Host* m_host;
};

// Turns a collection index into a 0-based position. A string is looked up as a name even when it
// holds digits; anything else must convert to a number from 1 to count. With three entries, 3
// gives 2, while 0 and 4 raise error 9.
int indexOf(const QVariant& index, int count, const std::function<int(const QString&)>& byName) {
  if (index.metaType().id() == QMetaType::QString) {
    const int i = byName(index.toString());
    if (i < 0) raiseError(qx::com::SubscriptOutOfRange);
    return i;
  }
  bool ok = false;
  const int n = index.toInt(&ok);
  if (!ok || n < 1 || n > count) raiseError(qx::com::SubscriptOutOfRange);
  return n - 1;
}

// The result is a list of its own, so a loop over it keeps its place when its body adds or removes
// entries.
template <class T>
QVariantList refs(const QList<Ptr<T>>& list) {
  QVariantList out;
  for (const auto& p : list) out << qx::com::toVariant(p);
  return out;
}

// The kind belongs to the key because a Property Get and a Property Let may share one name. It
// also means that a Sub rewritten as a Function counts as one procedure deleted and another added.
QString procKey(const ProcedureInfo& p) { return p.name.toLower() + QLatin1Char('/') + QString::number(p.kind); }

}  // namespace

// ---- Storage

Storage::Storage(QString path, int flags, bool readOnly, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_name(m_path), m_flags(flags), m_readOnly(readOnly), m_lock(std::move(lock)) {}

// Gives up the lock even when no project was ever closed over this storage.
Storage::~Storage() { unlock(); }

// A second call finds no lock and returns. The path leaves the set last, so another open in this
// process is turned away until the lock file is really released.
void Storage::unlock() {
  if (!m_lock) return;
  m_lock->unlock();
  m_lock.reset();
  QMutexLocker guard(&gLockMutex);
  lockedPaths().remove(lockKey(m_path));
}

// Checks run from the cheapest up: an empty name or one with a null character is 52, a path that
// is no regular file (a folder too) is 53, and only then is a lock tried.
Ptr<Storage> StorageFactory::open(const QString& path, int flags, bool readOnly) {
  if (path.isEmpty() || path.contains(QChar(0))) raiseError(52, QStringLiteral("Bad file name: %1").arg(path));
  if (!QFileInfo(path).isFile()) raiseError(53, QStringLiteral("File not found: %1").arg(path));
  std::unique_ptr<QLockFile> lock;
  if (flags & StorageExclusive) {
    const QString key = lockKey(path);
    // Held from the lookup to the insert, so two threads cannot both find the path free. The key
    // goes in only after the lock file was obtained; a failed attempt leaves no trace in the set.
    QMutexLocker guard(&gLockMutex);
    if (lockedPaths().contains(key))
      raiseError(70, QStringLiteral("The macro project file '%1' is in use").arg(path));
    lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Zero turns off expiry by age. Under the default of 30 seconds, a project kept open for
    // longer would look abandoned to another process.
    lock->setStaleLockTime(0);
    // Does not wait: a lock that cannot be had at once is reported as error 70.
    if (!lock->tryLock(0)) raiseError(70, QStringLiteral("The macro project file '%1' is in use").arg(path));
    lockedPaths().insert(key);
  }
  return qx::com::makePtr<Storage>(path, flags, readOnly, std::move(lock));
}

// Nothing touches the disk here; the file appears with the first save. A file already at that path
// is not refused.
Ptr<Storage> StorageFactory::create(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) raiseError(52, QStringLiteral("Bad file name: %1").arg(path));
  return qx::com::makePtr<Storage>(path, StorageReadWrite, false, nullptr);
}

ObjectRef StorageFactory::OpenStorage(const QString& path, int flags, bool readOnly) {
  return open(path, flags, readOnly);
}

ObjectRef StorageFactory::CreateStorage(const QString& path, int) { return create(path); }

// The static reference keeps the factory alive; callers get a plain pointer and own nothing.
StorageFactory* storages() {
  static Ptr<StorageFactory> factory = qx::com::makePtr<StorageFactory>();
  return factory.get();
}

// ---- VBProcedure

VBProcedure::VBProcedure(ProjectItem* item, const ProcedureInfo& info) : m_item(item), m_info(info) {}

ObjectRef VBProcedure::Parent() const { return ObjectRef(m_item); }

int VBProcedure::KindCode() const {
  switch (m_info.kind) {
    case ProcedureInfo::Sub:
    case ProcedureInfo::Function:
      return 4;
    case ProcedureInfo::PropertyGet:
      return 1;
    case ProcedureInfo::PropertyLet:
      return 2;
    case ProcedureInfo::PropertySet:
      return 3;
  }
  return 0;
}

// Raises an error once the module is detached, whereas Count and enumerate then answer 0 and an
// empty list. When a Property Get and Let share a name, the name finds the first in the list; the
// other is reached by its number.
ObjectRef ProcedureList::Item(const QVariant& index) const {
  if (!m_item) raiseError(qx::com::ObjectVariableNotSet);
  const auto& procs = m_item->procedures();
  const int i = indexOf(index, int(procs.size()), [&](const QString& name) {
    for (int k = 0; k < procs.size(); ++k)
      if (procs[k]->Name().compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
  });
  return procs[i];
}

int ProcedureList::Count() const { return m_item ? int(m_item->procedures().size()) : 0; }

QVariantList ProcedureList::enumerate() const { return m_item ? refs(m_item->procedures()) : QVariantList(); }

// ---- ProjectItem

ProjectItem::ProjectItem(VBProject* project, QString name, int kind, QString code)
    : m_project(project), m_name(std::move(name)), m_kind(kind), m_code(std::move(code)) {
  // The list points back to this module without holding a reference; detach has to cut that
  // pointer before the module goes.
  m_list = qx::com::makePtr<ProcedureList>(this);
}

ProjectItem::~ProjectItem() { detach(); }

// Callers may hold the module, its list or a procedure longer than the project lives, so the plain
// pointers are cleared here. It may run more than once: on removal, from the project's destructor
// and from the module's own.
void ProjectItem::detach() {
  if (m_list) m_list->detach();
  for (auto& p : m_procs) p->detach();
  m_project = nullptr;
}

ObjectRef ProjectItem::Procedures() const { return m_list; }
ObjectRef ProjectItem::Parent() const { return ObjectRef(m_project); }

// Giving the module its own name in other letter case is allowed: the search ignores case and
// finds this very module, which is no conflict.
void ProjectItem::setName(const QString& name) {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  if (!isIdentifier(name)) raiseError(5, QStringLiteral("'%1' is no valid module name").arg(name));
  if (ProjectItem* other = m_project->item(name); other && other != this)
    raiseError(NameConflict, QStringLiteral("A module named '%1' exists already").arg(name));
  if (name == m_name) return;
  // The events below run the sinks' code, which may drop the last reference to this module or
  // remove it and so clear m_project. Hence the extra reference and the local copy of the project
  // pointer.
  Ptr<ProjectItem> keep(this);
  VBProject* project = m_project;
  // The macro names of the procedures change: take them away under the old name first.
  const auto old = m_procs;
  // With the list empty, reread has nothing to match, so it makes new objects and raises
  // ProcedureAdd for them although the text is the same.
  m_procs.clear();
  for (const auto& p : old) {
    p->detach();
    emit project->ProcedureDelete(ObjectRef(this), p->Name(), p->KindCode());
  }
  // The interpreter files modules by name, so this must come before m_name changes. Forms are
  // never handed to it and need no removal.
  if (m_kind != FormModule) project->interpreter().removeModule(m_name);
  m_name = name;
  project->setModified(true);
  project->reread(this);
  emit project->structureChanged();
}

// Text that does not parse is kept as well: reread notes the fault and leaves the procedure list
// as it was. Setting the same text again raises no events and does not mark the project modified.
void ProjectItem::setCode(const QString& code) {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  if (code == m_code) return;
  m_code = code;
  m_project->setModified(true);
  m_project->reread(this);
}

QString ProjectItem::exportText() const { return moduleFileText({m_name, m_kind, m_code}); }

void ProjectItem::Export(const QString& path) const {
  if (path.isEmpty() || path.contains(QChar(0))) raiseError(52, QStringLiteral("Bad file name: %1").arg(path));
  writeFileAtomically(path, exportText().toUtf8());
}

void ProjectItem::Show() {
  raiseError(qx::com::ObjectDoesntSupport, QStringLiteral("Forms of macro projects cannot be shown"));
}

// ---- ProjectItems

ObjectRef ProjectItems::Item(const QVariant& index) const {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  const auto& items = m_project->items();
  const int i = indexOf(index, int(items.size()), [&](const QString& name) {
    for (int k = 0; k < items.size(); ++k)
      if (items[k]->Name().compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
  });
  return items[i];
}

ObjectRef ProjectItems::Add(int kind, const QVariant& name) {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  if (kind < 0 || kind > 2) raiseError(5, QStringLiteral("Unknown module kind %1").arg(kind));
  QString n = name.toString();
  if (n.isEmpty()) {
    const QString stem = kind == ClassModule ? QStringLiteral("Class") : kind == FormModule ? QStringLiteral("UserForm")
                                                                                             : QStringLiteral("Module");
    // Takes the first free number: with Module1 and Module3 present the new one is Module2. The
    // search ignores case, so "MODULE1" also blocks Module1.
    for (int i = 1;; ++i)
      if (!m_project->item(n = stem + QString::number(i))) break;
  }
  return m_project->addItem(n, kind, QString(), true);
}

// Accepts the module object itself or, failing that, its name or number.
void ProjectItems::Remove(const QVariant& item) {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  auto* it = qx::com::toObjectRef(item).as<ProjectItem>();
  if (!it) it = qobject_cast<ProjectItem*>(Item(item).get());
  // Refuses a module of another project and one removed earlier, whose project pointer is null.
  if (!it || it->project() != m_project) raiseError(qx::com::SubscriptOutOfRange);
  m_project->removeItem(it);
}

ObjectRef ProjectItems::Import(const QString& path) {
  if (!m_project) raiseError(qx::com::ObjectVariableNotSet);
  return m_project->ImportComponent(path);
}

int ProjectItems::Count() const { return m_project ? int(m_project->items().size()) : 0; }
ObjectRef ProjectItems::Parent() const { return ObjectRef(m_project); }
QVariantList ProjectItems::enumerate() const { return m_project ? refs(m_project->items()) : QVariantList(); }

// ---- VBProject

VBProject::VBProject(Host* host, QString name, int flags)
    : m_host(host), m_name(std::move(name)), m_flags(flags), m_interp(std::make_unique<Project>()) {
  m_itemList = qx::com::makePtr<ProjectItems>(this);
  // A caller may keep the project, and with it this handler, after the host is gone; the guarded
  // pointer then turns null and the line is dropped.
  QPointer<Host> h(host);
  m_interp->setPrintHandler([h](const QString& line) {
    if (h) h->print(line);
  });
  if (host) m_interp->setMessageTitle(host->Name());
  // A host that has not been started has no application yet; Start hands it to the projects
  // already open.
  if (host && host->application()) m_interp->setGlobal(QStringLiteral("Application"), qx::com::toVariant(host->application()));
}

// Modules and the list may still be held elsewhere, so their pointers to this project are cleared.
VBProject::~VBProject() {
  m_itemList->detach();
  for (auto& i : m_items) i->detach();
}

QString VBProject::FileName() const { return m_storage ? m_storage->path() : QString(); }
ObjectRef VBProject::Items() const { return m_itemList; }
ObjectRef VBProject::HostRef() const { return ObjectRef(m_host); }
ObjectRef VBProject::StorageRef() const { return m_storage; }

// Guards the calls that change, run or save. Reading still works after Close, as the name, the
// modules and their text stay in place.
void VBProject::checkOpen() const {
  if (m_closed) raiseError(qx::com::ObjectVariableNotSet, QStringLiteral("The macro project '%1' is closed").arg(m_name));
}

void VBProject::setName(const QString& name) {
  checkOpen();
  if (!isIdentifier(name)) raiseError(5, QStringLiteral("'%1' is no valid project name").arg(name));
  if (m_host)
    if (VBProject* other = m_host->projects()->find(name); other && other != this)
      raiseError(NameConflict, QStringLiteral("A macro project named '%1' is open already").arg(name));
  if (name == m_name) return;
  const QString old = m_name;
  // Set before the events, so sinks already see the new name and get the old one as the argument.
  m_name = name;
  m_modified = true;
  Ptr<VBProject> keep(this);
  emit NameChange(old);
  if (m_host) m_host->projectRenamed(this, old);
  emit structureChanged();
}

ProjectItem* VBProject::item(const QString& name) const {
  for (const auto& i : m_items)
    if (i->Name().compare(name, Qt::CaseInsensitive) == 0) return i.get();
  return nullptr;
}

// A text with a fault is added all the same; reread only records the error. Without raiseEvents,
// as when a file is loaded, the project is not marked modified and its signals stay blocked.
ProjectItem* VBProject::addItem(const QString& name, int kind, const QString& code, bool raiseEvents) {
  checkOpen();
  if (!isIdentifier(name)) raiseError(5, QStringLiteral("'%1' is no valid module name").arg(name));
  if (item(name)) raiseError(NameConflict, QStringLiteral("A module named '%1' exists already").arg(name));
  auto it = qx::com::makePtr<ProjectItem>(this, name, kind, code);
  m_items << it;
  m_compiled = false;
  if (raiseEvents) {
    m_modified = true;
    reread(it.get());
    emit structureChanged();
  } else {
    const QSignalBlocker quiet(this);
    reread(it.get());
  }
  // A plain pointer: the project's list holds the reference.
  return it.get();
}

void VBProject::removeItem(ProjectItem* item) {
  checkOpen();
  // Leaving the list may drop the last other reference, yet the module is still needed for the
  // event and for detach.
  Ptr<ProjectItem> keep(item);
  if (!m_items.removeOne(keep)) raiseError(qx::com::SubscriptOutOfRange);
  if (item->Kind() != FormModule) m_interp->removeModule(item->Name());
  m_modified = true;
  m_compiled = false;
  // Raised before detach, so a sink can still reach the module's parent. The procedures get no
  // ProcedureDelete of their own; this event stands for them.
  emit ProjectItemDelete(ObjectRef(item));
  item->detach();
  emit structureChanged();
}

// Parses the module, then compares the result with the procedures known so far by name and kind.
// If A, B and C become A, D and C, the objects of A and C stay, ProcedureDelete comes for B and
// then ProcedureAdd for D.
void VBProject::reread(ProjectItem* item) {
  QList<ProcedureInfo> infos;
  try {
    if (item->m_kind == FormModule) {
      // A form is parsed in a throwaway project just to list its procedures, so its code never
      // enters the interpreter that runs macros.
      Project scratch;
      scratch.addModule(item->m_code, item->m_name, true);
      infos = scratch.procedures(item->m_name);
    } else {
      m_interp->addModule(item->m_code, item->m_name, item->m_kind == ClassModule);
      infos = m_interp->procedures(item->m_name);
    }
  } catch (const CompileError& e) {
    // The procedures stay as last read; Compile and Run report the fault.
    item->m_errorLine = e.line() > 0 ? e.line() : 1;
    item->m_errorText = e.message();
    m_compiled = false;
    return;
  }
  item->m_errorLine = 0;
  item->m_errorText.clear();
  m_compiled = false;
  QHash<QString, Ptr<VBProcedure>> old;
  for (const auto& p : item->m_procs) old.insert(procKey(p->info()), p);
  QList<Ptr<VBProcedure>> now;
  QList<Ptr<VBProcedure>> added;
  now.reserve(infos.size());
  for (const ProcedureInfo& info : infos) {
    // A module read for the first time has no procedure objects to keep: no keys to make.
    if (auto it = old.isEmpty() ? old.end() : old.find(procKey(info)); it != old.end()) {
      // Keep the object the callers hold when only its line moved.
      (*it)->setInfo(info);
      now << *it;
      // Matched entries leave the hash, so what remains after the loop are the procedures that
      // vanished.
      old.erase(it);
    } else {
      auto p = qx::com::makePtr<VBProcedure>(item, info);
      now << p;
      added << p;
    }
  }
  // The new list is in place before the first event, so a sink that asks for the procedures sees
  // the new state.
  item->m_procs = now;
  Ptr<ProjectItem> keep(item);
  // Deleted first, in the text's old order, then the added ones in the new order.
  QList<Ptr<VBProcedure>> gone;
  // A hash yields its entries in no useful order; the sort by old line number restores that of the
  // text.
  for (auto it = old.begin(); it != old.end(); ++it) gone << *it;
  std::sort(gone.begin(), gone.end(), [](const Ptr<VBProcedure>& a, const Ptr<VBProcedure>& b) {
    return a->info().line < b->info().line;
  });
  for (const auto& p : gone) {
    // Already detached when the event comes, which is why the event carries the name and kind as
    // values and not the procedure.
    p->detach();
    emit ProcedureDelete(ObjectRef(item), p->Name(), p->KindCode());
  }
  for (const auto& p : added) emit ProcedureAdd(p);
}

// Keeps just the first fault in the error fields, which were cleared at the start, so a successful
// compile leaves them empty.
void VBProject::compileAll(bool raise) {
  m_errorLine = 0;
  m_errorModule.clear();
  m_errorText.clear();
  // Faults from reading come first. For a form this is the only place they surface, because the
  // interpreter does not have its text.
  for (const auto& i : m_items)
    if (i->errorLine() > 0) {
      m_compiled = false;
      m_errorLine = i->errorLine();
      m_errorModule = i->Name();
      m_errorText = i->errorText();
      if (raise) raiseError(CompileFailed, compileErrorText(), m_name);
      return;
    }
  try {
    m_interp->compile();
  } catch (const CompileError& e) {
    m_compiled = false;
    m_errorLine = e.line();
    m_errorModule = e.module();
    m_errorText = e.message();
    if (raise) raiseError(CompileFailed, compileErrorText(), m_name);
    return;
  }
  m_compiled = true;
}

QString VBProject::compileErrorText() const {
  return QStringLiteral("Compile error in %1, line %2: %3").arg(m_errorModule).arg(m_errorLine).arg(m_errorText);
}

void VBProject::Compile() {
  checkOpen();
  compileAll(true);
}

// Arguments go in as a copy and are written back only after the run succeeds. With args {1, 2} and
// a procedure that sets its first parameter to 5, the caller ends up with {5, 2}; if the run
// raises an error, args stay as they were.
void VBProject::Run(const QString& module, const QString& procedure, QVariant& args, QVariant& result) {
  checkOpen();
  if (!m_enabled)
    raiseError(70, QStringLiteral("The macros of the project '%1' are disabled").arg(m_name), m_name);
  // An edit clears m_compiled, so the first run after it compiles again and a fault stops the call
  // before any macro code runs.
  if (!m_compiled) compileAll(true);
  ProjectItem* it = item(module);
  if (!it || it->Kind() != StandardModule)
    raiseError(35, QStringLiteral("Sub or Function not defined: %1.%2").arg(module, procedure), m_name);
  QVariantList list;
  qx::com::SafeArray* array = nullptr;
  // A VB array supplies one argument per element, any other value is a single argument, and Empty
  // or a missing value means none.
  if (qx::com::isArray(args)) {
    array = reinterpret_cast<qx::com::SafeArray*>(args.data());
    list = array->values;
  } else if (args.isValid() && !qx::com::isMissing(args)) {
    list << args;
  }
  if (list.size() > 20) raiseError(qx::com::WrongNumberOfArguments, QStringLiteral("More than 20 arguments"), m_name);
  // The macro may close its own project, which drops the host's reference; this one keeps the
  // project alive until Run returns.
  Ptr<VBProject> keep(this);
  // The host watches its break keys while the macro runs.
  struct Running {
    // The guard has its own pointer because closing the project clears m_host, and runEnded must
    // still be called to balance the count. The pointer turns null if the host itself goes. The
    // destructor also runs when the macro fails.
    QPointer<Host> host;
    explicit Running(Host* h) : host(h) {
      if (host) host->runStarted();
    }
    ~Running() {
      if (host) host->runEnded();
    }
  } running(m_host);
  try {
    result = m_interp->run(it->Name() + QLatin1Char('.') + procedure, list);
  } catch (const CompileError& e) {
    // Makes the next Run compile again before it calls anything.
    m_compiled = false;
    m_errorLine = e.line();
    m_errorModule = e.module();
    m_errorText = e.message();
    raiseError(CompileFailed, compileErrorText(), m_name);
  }
  if (array) {
    // Asked for again because data() detaches a shared QVariant, so the pointer from before the
    // run may no longer lead to the caller's array.
    array = reinterpret_cast<qx::com::SafeArray*>(args.data());
    for (int i = 0; i < list.size() && i < array->values.size(); ++i) array->values[i] = list[i];
  } else if (!list.isEmpty()) {
    args = list.first();
  }
}

void VBProject::AddReference(const QString& file) {
  checkOpen();
  // A file already listed, in whatever letter case, is skipped and does not mark the project
  // modified.
  for (const QString& r : m_references)
    if (r.compare(file, Qt::CaseInsensitive) == 0) return;
  m_references << file;
  m_modified = true;
}

ObjectRef VBProject::ImportComponent(const QString& file, const QVariant& name) {
  checkOpen();
  // The kind is judged from the file name, so a wrong type is refused before the file is opened.
  const int kind = moduleKindOfFile(file);
  if (kind < 0) raiseError(InvalidFileFormat, QStringLiteral("'%1' is no module file (.bas, .cls, .frm)").arg(file));
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) raiseError(53, QStringLiteral("File not found: %1").arg(file));
  if (f.size() > maxModuleFileSize) raiseError(InvalidFileFormat, QStringLiteral("The module file '%1' is too large").arg(file));
  // The read has its own bound, so a file that grows after the size check cannot bring in more
  // than one byte over the limit.
  const ModuleData m = parseModuleFile(QString::fromUtf8(f.read(maxModuleFileSize + 1)), kind);
  QString n = name.toString();
  if (n.isEmpty()) n = m.name;
  // The last resort must still be an identifier: "Tools.v2.bas" gives "Tools.v2", which addItem
  // refuses with error 5 because of the dot.
  if (n.isEmpty()) n = QFileInfo(file).completeBaseName();
  return addItem(n, m.kind, m.code, true);
}

// Flags and the enabled state are not written: on opening, the caller passes the flags and the
// host decides anew about the macros.
QByteArray VBProject::serialize() const {
  ProjectData data;
  data.name = m_name;
  data.references = m_references;
  for (const auto& i : m_items) data.modules << ModuleData{i->Name(), i->Kind(), i->Code()};
  return writeProjectDocument(data);
}

void VBProject::writeTo(Storage* storage) {
  if (!storage) raiseError(75, QStringLiteral("The macro project '%1' has no file").arg(m_name), m_name);
  if (!storage->writable())
    raiseError(75, QStringLiteral("The macro project file '%1' is read-only").arg(storage->path()), m_name);
  writeFileAtomically(storage->path(), serialize());
  // Cleared last, so a write that raises an error leaves the project marked as modified.
  m_modified = false;
}

void VBProject::Save(bool) {
  checkOpen();
  writeTo(m_storage.get());
}

void VBProject::SaveToStorage(const ObjectRef& storage) {
  checkOpen();
  auto st = storage.ptr<Storage>();
  if (!st) raiseError(qx::com::ObjectRequired);
  writeTo(st.get());
  // The new storage is taken over only after the write succeeded. The former one gives up its lock
  // when its last reference goes.
  m_storage = st;
}

void VBProject::requestSave() {
  checkOpen();
  // Save is both a method and a signal; the typed pointer picks the one without arguments, the
  // signal. When a sink is connected the writing is left to it.
  void (VBProject::*event)() = &VBProject::Save;
  if (isSignalConnected(QMetaMethod::fromSignal(event)))
    emit Save();
  else
    writeTo(m_storage.get());
}

void VBProject::Close(bool) {
  if (m_closed) return;
  // Set first, so a call that comes back in from a sink or the host returns at once.
  m_closed = true;
  // forget drops the host's reference, which may be the last one.
  Ptr<VBProject> keep(this);
  // Only the lock goes; the storage stays attached, so FileName still answers.
  if (m_storage) m_storage->unlock();
  if (m_host) m_host->forget(this);
  m_host = nullptr;  // the host may go before the callers let go of the project
  emit structureChanged();
}

void VBProject::Release(bool askUser) { Close(askUser); }

// ---- VBProjects

int VBProjects::Count() const { return m_host ? int(m_host->projectList().size()) : 0; }

QVariantList VBProjects::enumerate() const { return m_host ? refs(m_host->projectList()) : QVariantList(); }

VBProject* VBProjects::find(const QString& name) const {
  if (!m_host) return nullptr;
  for (const auto& p : m_host->projectList())
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

ObjectRef VBProjects::Item(const QVariant& index) const {
  if (!m_host) raiseError(qx::com::ObjectVariableNotSet);
  const auto& list = m_host->projectList();
  const int i = indexOf(index, int(list.size()), [&](const QString& name) {
    for (int k = 0; k < list.size(); ++k)
      if (list[k]->Name().compare(name, Qt::CaseInsensitive) == 0) return k;
    return -1;
  });
  return list[i];
}

// The project's name comes from the file's content, so the same project copied to another path
// conflicts with the one already open.
VBProject* VBProjects::open(int flags, Storage* storage) {
  if (!m_host) raiseError(qx::com::ObjectVariableNotSet);
  if (!storage) raiseError(qx::com::ObjectRequired);
  const ProjectData data = readProjectFile(storage->path());
  if (find(data.name))
    raiseError(NameConflict, QStringLiteral("A macro project named '%1' is open already").arg(data.name));
  auto project = qx::com::makePtr<VBProject>(m_host, data.name, flags);
  for (const ModuleData& m : data.modules) project->addItem(m.name, m.kind, m.code, false);
  for (const QString& r : data.references) project->AddReference(r);
  project->setStorage(Ptr<Storage>(storage));
  // AddReference marks the project modified, so the flag is reset after loading.
  project->setModified(false);
  {
    const QSignalBlocker quiet(project.get());
    try {
      project->Compile();
    } catch (const qx::com::ComError&) {
      // A project that does not compile still opens: Compiled tells, Run reports.
    }
  }
  // A project starts out enabled, so the decision is made before adopt puts it where others can
  // find and run it.
  project->setEnabled(m_host->trusted(data.name, storage->path()));
  m_host->adopt(project.get());
  return project.get();
}

// A new project has no storage: Save raises 75 until SaveToStorage gives it one. Its macros are
// enabled without a question, and it counts as modified from the start.
VBProject* VBProjects::add(int flags, const QString& name) {
  if (!m_host) raiseError(qx::com::ObjectVariableNotSet);
  if (!isIdentifier(name)) raiseError(5, QStringLiteral("'%1' is no valid project name").arg(name));
  if (find(name)) raiseError(NameConflict, QStringLiteral("A macro project named '%1' is open already").arg(name));
  auto project = qx::com::makePtr<VBProject>(m_host, name, flags);
  project->setModified(true);
  m_host->adopt(project.get());
  return project.get();
}

ObjectRef VBProjects::Open(int flags, const ObjectRef& storage, const QVariant&) {
  return ObjectRef(open(flags, storage.as<Storage>()));
}

ObjectRef VBProjects::Add(int flags, const QString& name) { return ObjectRef(add(flags, name)); }

// ---- VBE

bool VBEWindow::Visible() const { return m_host && m_host->hasEditor() && m_host->editor()->isVisible(); }

// Hiding looks for an existing editor first, so it does not create a window just to hide it.
void VBEWindow::setVisible(bool visible) {
  if (!m_host) raiseError(qx::com::ObjectVariableNotSet);
  if (visible)
    m_host->ShowEditor();
  else if (m_host->hasEditor())
    m_host->editor()->hide();
}

VBE::VBE(Host* host) : m_host(host), m_window(qx::com::makePtr<VBEWindow>(host)) {}

ObjectRef VBE::Projects() const {
  if (!m_host) raiseError(qx::com::ObjectVariableNotSet);
  return m_host->Projects();
}

void VBE::detach() {
  m_host = nullptr;
  m_window->detach();
}

// ---- Host

Host::Host() : m_projects(qx::com::makePtr<VBProjects>(this)), m_vbe(qx::com::makePtr<VBE>(this)) {}

// End comes first because closing the projects calls back into the host's list. The collections
// are detached afterwards, as macros or the program may still hold them.
Host::~Host() {
  End();
  m_projects->detach();
  m_vbe->detach();
}

// May come after projects were opened: those get the application and title here, later ones in
// their constructor.
void Host::Start(int ownerWindow, const QString& name, const ObjectRef& application) {
  m_owner = ownerWindow;
  m_name = name;
  m_application = application;
  for (const auto& p : m_list) {
    p->interpreter().setGlobal(QStringLiteral("Application"), qx::com::toVariant(application));
    p->interpreter().setMessageTitle(name);
  }
}

void Host::End() {
  delete m_editor.data();
  // Close calls forget, which takes the project out of m_list, so the loop walks a copy.
  const auto list = m_list;
  for (const auto& p : list) p->Close(false);
  m_list.clear();
  m_application = ObjectRef();
}

// The level is consulted when a project is opened; projects already open keep what was decided for
// them.
void Host::setSecurityLevel(int level) {
  if (level < 1 || level > 3) raiseError(5, QStringLiteral("The security level is 1, 2 or 3"));
  m_level = level;
}

ObjectRef Host::Projects() const { return m_projects; }
ObjectRef Host::Editor() const { return m_vbe; }

QString Host::programFolder() const {
  return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

// Level 1 allows everything, and files below the program folder pass at every level. Other files
// are refused at level 3 and asked about at level 2, where no answer counts as No.
bool Host::trusted(const QString& projectName, const QString& file) {
  if (m_level <= 1) return true;
  // Canonical paths resolve links and "..", so a path that merely reads as if it lay in the folder
  // does not match.
  const QString folder = QFileInfo(programFolder()).canonicalFilePath();
  const QString path = QFileInfo(file).canonicalFilePath();
  // The added slash keeps "/opt/app-old/x.mac" from matching "/opt/app". A folder that does not
  // exist gives an empty path, and without the first test every absolute path starting with "/"
  // would then match.
  if (!folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'))) return true;
  if (m_level >= 3) return false;
  if (m_trust) return m_trust(projectName, file).value_or(false);
  return askTrust(projectName, file).value_or(false);
}

std::optional<bool> Host::askTrust(const QString& projectName, const QString& file) const {
  // No value means that nobody could be asked, which the caller can tell apart from a No.
  if (!qx::win::MessageBoxService::hasPresenter()) return std::nullopt;
  return qx::win::MsgBox(QStringLiteral("The macro project '%1' (%2) comes from outside the program folder.\r\n"
                                        "Enable its macros?")
                             .arg(projectName, file),
                         qx::win::vbYesNo | qx::win::vbExclamation | qx::win::vbDefaultButton2, m_name) ==
         qx::win::vbYes;
}

void Host::adopt(VBProject* project) { m_list << Ptr<VBProject>(project); }

void Host::breakRunningMacros(VBProject* only) {
  bool stopped = false;
  for (const auto& p : m_list)
    if ((!only || p.get() == only) && p->interpreter().isRunning()) {
      p->interpreter().requestBreak();
      stopped = true;
    }
  // Counted once per stop, not per project: one Ctrl+Break that reaches two running macros adds 1,
  // and one that reaches none adds nothing.
  if (stopped) ++m_userStops;
}

// Unlike a break, this leaves userStops unchanged.
void Host::endRunningMacros() {
  for (const auto& p : m_list) p->interpreter().requestEnd();
}

bool Host::macroRunning() const {
  return std::any_of(m_list.begin(), m_list.end(), [](const Ptr<VBProject>& p) { return p->interpreter().isRunning(); });
}

// Runs nest when a macro starts another through Run. The first installs the filter (0 to 1); a
// second only raises the count (1 to 2).
void Host::runStarted() {
  if (m_runs++ > 0 || !QCoreApplication::instance()) return;
  auto* keys = new BreakKeys(this);
  QCoreApplication::instance()->installEventFilter(keys);
  m_breakKeys = keys;
}

// Going from 2 to 1 keeps the filter, since the outer macro is still running; only the last end
// removes it.
void Host::runEnded() {
  if (--m_runs > 0) return;
  m_runs = 0;
  delete m_breakKeys.data();  // its end takes it off the application
}

void Host::forget(VBProject* project) { m_list.removeOne(Ptr<VBProject>(project)); }

void Host::print(const QString& line) {
  if (m_print) m_print(line);
  // Uses m_editor and not editor(), so printed output does not create the window.
  if (m_editor) m_editor->appendOutput(line);
}

void Host::projectRenamed(VBProject* project, const QString& oldName) { emit NameChange(ObjectRef(project), oldName); }

bool Host::hasEditor() const { return !m_editor.isNull(); }

// The guarded pointer is null before the first use and after End deletes the window, so the next
// call makes a new one.
MacroEditor* Host::editor() {
  if (!m_editor) m_editor = new MacroEditor(this);
  return m_editor;
}

void Host::ShowEditor() {
  MacroEditor* e = editor();
  // The window may have been hidden while projects changed, so it is brought up to date before it
  // is shown.
  e->refresh();
  e->show();
  e->raise();
}

void Host::ShowProjectExplorer() {
  ShowEditor();
  editor()->showProjectTree();
}

// The host keeps no reference; the dialog lives as long as its caller holds it.
ObjectRef Host::MacrosDialog() { return qx::com::makePtr<MacrosDialogObject>(this); }

}  // namespace qx::vba
