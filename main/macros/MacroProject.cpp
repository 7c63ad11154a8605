/*
 * Opens, creates, activates, saves, exports and closes macro projects through a host whose members
 * are called by name. Initialize opens or adds the host project and then either builds its macro
 * tools or closes it again, caching name and flags so that SetActive can reopen it later.
 * setProject is the one place where the wrapped project and its event connection change, and a
 * non-null project is what makes the wrapper active. Tool names contain the project and module
 * name, so renames rebuild the tools. HostContainer passes the host's renames on to the wrapper
 * found under the storage name.
 */
#include "main/macros/MacroProject.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/MacroTools.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/Host.h"
#include "platform/win/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;

constexpr qint32 kStringNameChangeFailed = 81;
constexpr qint32 kStringActivateFailed = 82;
constexpr qint32 kStringSaveChanges = 83;
constexpr qint32 kStringOpenFailed = 84;     // 84..87: the parts of the open failure
constexpr qint32 kStringNoWriteAccess = 88;  // 88..90: a storage that would not open for writing
constexpr qint32 kStringInvalidFile = 91;
constexpr qint32 kStringReadOnlyProject = 326;
constexpr qint32 kStringChangesLost = 327;
constexpr qint32 kStringProductName = 55022;

const QString kVba = QStringLiteral("VBA");
const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");

// Null here means that no factory was set, and storageFactory then falls back to the host's
// storages.
ObjectRef& factoryOverride() {
  static ObjectRef factory;
  return factory;
}

// The mouse pointer shows the hourglass for the life of the bracket; with `pump`, pending
// window messages run once after it is set.
class Hourglass {
 public:
  // Without a GUI application nothing is set and m_on stays false, so the destructor restores
  // nothing. Pumping can run other handlers before the constructor returns, so callers must be
  // ready for that.
  explicit Hourglass(bool pump = true) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_on = true;
    if (pump) QCoreApplication::processEvents();
  }
  ~Hourglass() {
    // Qt keeps override cursors on a stack, so nested brackets, such as CreatePublicProcTools
    // inside Initialize, each take back just their own.
    if (m_on) QGuiApplication::restoreOverrideCursor();
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  bool m_on = false;
};

// The host's security level, given back when the scope ends on any road.
class SecurityLevelRestore {
 public:
  SecurityLevelRestore(ObjectRef host, QVariant level) : m_host(std::move(host)), m_level(std::move(level)) {}
  ~SecurityLevelRestore() {
    // An error must not leave a destructor, as it would end the process, so a failed put is
    // dropped.
    qx::com::ignoreComError([this] { qx::com::put(m_host, "SecurityLevel", m_level); });
  }
  SecurityLevelRestore(const SecurityLevelRestore&) = delete;
  SecurityLevelRestore& operator=(const SecurityLevelRestore&) = delete;

 private:
  ObjectRef m_host;
  QVariant m_level;
};

ObjectRef ref(const QVariant& v) { return qx::com::toObjectRef(v); }

// A project or module name that can be a file or folder name inside the export folder.
bool exportableName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

QString moduleExtension(qint32 kind) {
  switch (kind) {
    case 0:
      return QStringLiteral(".bas");
    case 1:
      return QStringLiteral(".cls");
    case 2:
      return QStringLiteral(".frm");
    // Other kinds get no extension; their export file carries the bare module name.
    default:
      return QString();
  }
}

}  // namespace

ObjectRef storageFactory() {
  if (!factoryOverride().isNothing()) return factoryOverride();
  return ObjectRef(qx::vba::storages());
}

void setStorageFactory(const ObjectRef& factory) { factoryOverride() = factory; }

HostContainer* hostContainer() { return EnsureHostContainer().get(); }

ObjectRef containerHost() {
  const ObjectRef host = EnsureHostContainer()->Host();
  if (host.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return host;
}

qx::vba::Host& vbaHost() {
  auto* host = qobject_cast<qx::vba::Host*>(containerHost().get());
  if (!host) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *host;
}

// ---- MacroProject

MacroProject::MacroProject() = default;

MacroProject::~MacroProject() {
  // No pumping here: pending events could otherwise reach an object that is being destroyed.
  Hourglass hourglass(false);
  try {
    // False skips the save question. The catch is needed because closing calls the host, and an
    // exception must not leave a destructor.
    SetInActive(false);
  } catch (...) {
  }
  // A failed close leaves the connection in place, and its handler holds this object's address, so
  // it is cut here before the members go.
  m_events.disconnect();
  m_flagsStorage = 0;
}

QString MacroProject::ProjectName() const {
  // While inactive there is no host project to ask, so the answer is the name SetInActive kept
  // when it closed the project.
  if (!ProjectIsActive()) return m_cachedName;
  return qx::com::get(m_project, "Name").toString();
}

qint32 MacroProject::ProjectFlags() const {
  if (!ProjectIsActive()) return m_cachedFlags;
  return qx::vb::CLng(qx::com::get(m_project, "Flags"));
}

void MacroProject::setProject(const ObjectRef& project) {
  // The old connection goes first, so that events of the former project no longer reach this
  // wrapper. With a null project this is all that happens, and the wrapper is inactive.
  m_events.disconnect();
  m_project = project;
  if (project.isNothing()) return;
  m_events = qx::com::connectEventHandler(project.get(), this, [this](const QString& event, QVariantList& args) {
    onProjectEvent(event, args);
  });
}

void MacroProject::onProjectEvent(const QString& event, QVariantList& args) {
  // The host's events end silently on an error; the tool steps skip their own.
  try {
    if (event == QLatin1String("NameChange") || event == QLatin1String("ProjectItemDelete")) {
      // Tool names hold project, module and procedure, so after a rename the old names no longer
      // fit. All tools are removed by their recorded names and made anew from what the project now
      // holds.
      DestroyPublicProcTools();
      CreatePublicProcTools();
    } else if (event == QLatin1String("ProcedureAdd")) {
      if (ProjectIsActive() && !args.isEmpty()) addToolFor(ref(args.at(0)));
    } else if (event == QLatin1String("ProcedureDelete")) {
      // The arguments are the module and the name of the deleted procedure. The tool name is put
      // together from these texts, with the project name read from the module's parent, and not
      // from a procedure object.
      if (args.size() < 2) return;
      const ObjectRef item = ref(args.at(0));
      const QString procedure = args.at(1).toString();
      QString tool;
      qx::com::ignoreComError([&] {
        tool = macroRunner().MacroToolNameForProc(qx::com::get(ref(qx::com::get(item, "Parent")), "Name").toString(),
                                                  qx::com::get(item, "Name").toString(), procedure, QString());
      });
      qx::com::ignoreComError([&] { macroRunner().DeleteMacroTool(tool, true); });
      m_toolNames.removeAll(tool);
    } else if (event == QLatin1String("Save")) {
      ProjectReference_Save();
    }
  } catch (const ComError&) {
  }
}

// Gives a procedure its tool if it qualifies: FirstCode 0, KindCode 4, in a module of kind 0 of a
// project that is not hidden. Both the full rebuild and the ProcedureAdd event come through here,
// so the same test holds for both.
void MacroProject::addToolFor(const ObjectRef& procedure) {
  if (!ProjectIsActive()) return;
  if (qx::vb::CLng(qx::com::get(procedure, "FirstCode")) != 0) return;
  if (qx::vb::CLng(qx::com::get(procedure, "KindCode")) != 4) return;
  const ObjectRef item = ref(qx::com::get(procedure, "Parent"));
  if (qx::vb::CLng(qx::com::get(item, "Kind")) != 0) return;
  if (IsHidden()) return;
  const QString tool = macroRunner().AddMacroTool(procedure);
  // An empty name means that the runner made no tool. Each name is kept once, so that
  // DestroyPublicProcTools asks for its removal once.
  if (!tool.isEmpty() && !m_toolNames.contains(tool)) m_toolNames << tool;
}

void MacroProject::CreatePublicProcTools() {
  if (!ProjectIsActive()) return;
  Hourglass hourglass;
  const MacroToolBatch batch(ProjectName());
  QVariantList items;
  // Errors are caught per step: a project whose modules can't be read gets no tools, and one
  // unreadable module or procedure doesn't stop the others.
  qx::com::ignoreComError([&] { items = qx::com::enumerate(qx::com::get(m_project, "ProjectItems")); });
  for (const QVariant& item : items) {
    QVariantList procedures;
    qx::com::ignoreComError([&] { procedures = qx::com::enumerate(qx::com::get(item, "Procedures")); });
    for (const QVariant& procedure : procedures) qx::com::ignoreComError([&] { addToolFor(ref(procedure)); });
  }
}

void MacroProject::DestroyPublicProcTools() {
  // The tools can be removed only while the project is active, so SetInActive must call this
  // before it lets the project go.
  if (!ProjectIsActive()) return;
  Hourglass hourglass;
  while (!m_toolNames.isEmpty()) {
    // The name leaves the list before the removal is tried, so the loop ends even when the runner
    // fails on it.
    const QString tool = m_toolNames.takeFirst();
    qx::com::ignoreComError([&] { macroRunner().DeleteMacroTool(tool, false); });
  }
}

void MacroProject::SaveProject() {
  if (ProjectIsActive()) qx::com::call(m_project, "Save", {false});
}

void MacroProject::SaveProjectAs(const ObjectRef& Storage) {
  if (ProjectIsActive()) qx::com::call(m_project, "SaveToStorage", {qx::com::toVariant(Storage)});
}

// Also reached from Host_NameChange after the host has renamed the project; the tools are then
// rebuilt under the new name. False means an inactive project or a host error.
bool MacroProject::ChangeProjectName(const QString& NewName) {
  if (!ProjectIsActive()) return false;
  try {
    qx::com::put(m_project, "Name", NewName);
    DestroyPublicProcTools();
    CreatePublicProcTools();
    return true;
  } catch (const ComError&) {
    return false;
  }
}

void MacroProject::SetActive() {
  if (ProjectIsActive()) return;
  try {
    // Reopens the file with the storage flags from Initialize or the setter and with the project
    // flags cached at the last close.
    const ObjectRef storage = ref(qx::com::call(storageFactory(), "OpenStorage",
                                                {m_storageName, m_flagsStorage, IsReadOnly()}));
    qx::com::put(storage, "Name", QVariant(m_storageName));
    const ObjectRef host = containerHost();
    setProject(ref(qx::com::call(qx::com::get(host, "VBProjects"), "Open",
                                 {m_cachedFlags, qx::com::toVariant(storage), qx::com::nothing()})));
    // Cleared only once Open has succeeded: after a failed open the name is still there for the
    // message and the flags for another try.
    m_cachedName.clear();
    m_cachedFlags = 0;
    CreatePublicProcTools();
    macroRunner().RunProjectStartupMacro(*this);
  } catch (const ComError&) {
    ShowMessage(LocalString(kStringActivateFailed) + kCrLf + m_cachedName, 16, kVba);
  }
}

void MacroProject::SetInActive(const QVariant& bQueryClose) {
  if (!ProjectIsActive()) return;
  // A cancelled question leaves the project open, active and with its tools.
  if (qx::vb::CBool(bQueryClose) && !QueryTerminate()) return;
  // Name and flags are read from the host project, so they must be cached before it is closed.
  m_cachedName = qx::com::get(m_project, "Name").toString();
  m_cachedFlags = qx::vb::CLng(qx::com::get(m_project, "Flags"));
  // A hidden project (bit 1 of the flags) has no tools to remove. For flags 3, 3 & 1 is 1 and the
  // step is skipped; for flags 2 it is 0 and the tools go unless they are to be kept.
  if (!(m_cachedFlags & 1) && !m_keepTools) DestroyPublicProcTools();
  qx::com::call(m_project, "Close", {false});
  qx::com::call(m_project, "Release", {false});
  // Reached only when Close and Release raised nothing; on an error the wrapper stays active and
  // the caller gets the error.
  setProject(ObjectRef());
}

// True means that the project may close. An inactive or unmodified project needs no question.
bool MacroProject::QueryTerminate() {
  if (!ProjectIsActive()) return true;
  if (!qx::vb::CBool(qx::com::get(m_project, "Modified"))) return true;
  const QString name = ProjectName();
  if (!IsReadOnly()) {
    const qint32 answer =
        ShowMessageForced(LocalString(kStringSaveChanges) + kCrLf + u'\'' + name + QStringLiteral("'?"), 51);
    if (answer == 6) ProjectReference_Save();
    // Answer 6 saves first, answer 2 keeps the project open, and any other answer closes it
    // without saving.
    return answer != 2;
  }
  const qint32 answer = ShowMessageForced(
      FormatLocalString(LocalString(kStringReadOnlyProject), {name}) + LocalString(kStringChangesLost), 49, kVba);
  return answer != 2;
}

void MacroProject::ProjectReference_Save() {
  qx::com::ignoreComError([&] {
    // A project that is read-only by its storage flags gets a message in place of the save.
    if (IsReadOnly()) {
      ShowMessage(FormatLocalString(LocalString(kStringReadOnlyProject), {ProjectName()}), 64, kVba);
    } else {
      Hourglass hourglass;
      qx::com::call(m_project, "Save", {false});
    }
  });
  // An error outside the per-file reports ends the export quietly.
  if (commandLineOptions().gExportMacro) qx::com::ignoreComError([this] { exportModules(); });
}

void MacroProject::exportModules() {
  // The call writes the setting into this variable through byRef; if it stays empty, the folder
  // MacroGen below the program's path is used.
  QVariant setting = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {QStringLiteral("ExportMacrosPath"), qx::com::byRef(setting), 500, QStringLiteral("Modelhall")});
  QString folder = setting.toString();
  if (folder.isEmpty()) folder = GetAppPath() + QStringLiteral("\\MacroGen\\");
  folder = qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folder}).toString();
  const QString project = ProjectName();
  // Names become file and folder names: one that could lead out of the export folder is
  // refused and its files reported as not written.
  const bool projectOk = exportableName(project);
  QDir().mkpath(qx::win::toDiskPath(folder));
  folder += project + u'\\';
  // With a refused project name no subfolder is made; every module then fails the name test below
  // and is reported one by one.
  if (projectOk) QDir().mkpath(qx::win::toDiskPath(folder));

  const ObjectRef host = ref(qx::com::get(m_project, "Host"));
  for (const QVariant& item : qx::com::enumerate(qx::com::get(m_project, "ProjectItems"))) {
    const QString name = qx::com::get(item, "Name").toString();
    // With folder "C:\App\MacroGen\", project "Demo" and a module "Tools" of kind 0 this gives
    // "C:\App\MacroGen\Demo\Tools.bas".
    const QString file = folder + name + moduleExtension(qx::vb::CLng(qx::com::get(item, "Kind")));
    try {
      // Raised inside the try so that a refused name takes the same report as a failed write.
      if (!projectOk || !exportableName(name))
        qx::com::raiseError(75, QStringLiteral("'%1' is no name a module file can take").arg(name));
      const QVariant projects = qx::com::get(qx::com::get(host, "VBE"), "VBProjects");
      const QVariant components = qx::com::get(qx::com::call(projects, "Item", {project}), "VBComponents");
      qx::com::call(qx::com::call(components, "Item", {name}), "Export", {qx::win::toDiskPath(file)});
    } catch (const ComError&) {
      const qint32 answer = ShowMessageForced(QStringLiteral("CMDLINE -ExportMacros") + kCrLf +
                                                  QStringLiteral("Unable to write file : ") + kCrLf + file,
                                              65, QString());
      // Answer 2 ends the export without the closing message; any other answer goes on with the
      // next module and doesn't repeat this one.
      if (answer == 2) return;
    }
  }
  ShowMessage(QStringLiteral("CMDLINE -ExportMacros") + kCrLf + QStringLiteral("Macro exported as files to :-") + kCrLf +
                  folder,
              0, QString());
}

bool MacroProject::Initialize(QString& MacroFileName, qint16& StorageFlags, qint16& ProjectFlags, bool& ShowErrors,
                              bool& bProjectActive) {
  // Without the extra argument a missing file is not created, and the call returns false.
  bool newProject = false;
  return Initialize(MacroFileName, StorageFlags, ProjectFlags, ShowErrors, bProjectActive, newProject);
}

bool MacroProject::Initialize(QString& MacroFileName, qint16& StorageFlags, qint16& ProjectFlags, bool& ShowErrors,
                              bool& bProjectActive, bool& bNewProject) {
  // The pointer and the host's security level come back on every road, an error that
  // reaches the caller included.
  Hourglass hourglass;
  // Must be set before the file is opened, because IsReadOnly reads it. Flags 2 give 2 & 8 = 0,
  // read-only; flags 10 give 10 & 8 = 8, writable.
  m_flagsStorage = StorageFlags;
  const ObjectRef host = containerHost();
  // The old level is read and its restorer in place before the level is changed below, so no
  // return or error can skip the way back.
  const SecurityLevelRestore restore(host, qx::com::get(host, "SecurityLevel"));
  if (!bProjectActive) qx::com::put(host, "SecurityLevel", 1);
  m_keepTools = false;
  m_storageName = MacroFileName;

  // Shared end for host errors: reports number and description if the caller wants errors shown,
  // closes what was opened and returns false.
  const auto failureA = [&](const ComError& e) {
    if (ShowErrors && e.number() != 0)
      ShowMessage(LocalString(kStringOpenFailed) + kLf + LocalString(kStringOpenFailed + 1) + QString::number(e.number()) +
                      kLf + LocalString(kStringOpenFailed + 2) + kLf + e.description() + kLf + kLf +
                      LocalString(kStringOpenFailed + 3),
                  48, kVba);
    // The object is left inactive: a project already opened is let go again.
    try {
      m_keepTools = false;
      SetInActive(false);
    } catch (const ComError&) {
      // If closing fails as well, the reference is simply dropped, which still leaves the wrapper
      // inactive.
      setProject(ObjectRef());
    }
    return false;
  };

  bool opened = false;
  try {
    const qsizetype nul = MacroFileName.indexOf(QChar(0));
    // MacroFileName is the caller's variable, so the caller sees the shortened name too.
    if (nul >= 0) MacroFileName.truncate(nul);
    const QString file = MacroFileName;
    // A new project is named after the file: the text before the last "." and after the
    // last path separator.
    QString name;
    if (const qsizetype dot = file.lastIndexOf(u'.'); dot >= 0) {
      // "C:\Macros\Demo.v2.mac" is cut to "C:\Macros\Demo.v2" and then to "Demo.v2". Without a
      // separator lastIndexOf gives -1, and mid(0) keeps the whole text.
      name = file.left(dot);
      name = name.mid(std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/')) + 1);
    }
    if (file.isEmpty()) return false;

    const QVariant projects = qx::com::get(host, "VBProjects");
    // An existing file is opened even when bNewProject is set; the flag counts only for a missing
    // file.
    if (!qx::win::findExistingPath(file).isEmpty()) {
      ObjectRef storage;
      try {
        storage = ref(qx::com::call(storageFactory(), "OpenStorage", {file, StorageFlags, IsReadOnly()}));
        qx::com::put(storage, "Name", QVariant(file));
      } catch (const ComError&) {
        // The read bit chooses the message: flags 8 give 8 & 2 = 0 and report missing write
        // access, flags 2 report an invalid file. Both appear whatever ShowErrors says.
        if (!(StorageFlags & vxRead))
          ShowMessage(LocalString(kStringNoWriteAccess) + kCrLf + LocalString(kStringNoWriteAccess + 1) + kCrLf +
                          LocalString(kStringNoWriteAccess + 2),
                      64, kVba);
        else
          ShowMessage(LocalString(kStringInvalidFile) + kCrLf + QStringLiteral("Please check that this is a valid macro file."),
                      16, LocalString(kStringProductName) + QStringLiteral(" - VBA"));
        return false;
      }
      setProject(ref(qx::com::call(projects, "Open", {ProjectFlags, qx::com::toVariant(storage), qx::com::nothing()})));
      opened = true;
    } else if (bNewProject) {
      // The project is set before SaveProjectAs, which does nothing while the wrapper is inactive.
      // The new storage then receives the project's first save.
      setProject(ref(qx::com::call(projects, "Add", {ProjectFlags, name})));
      const ObjectRef storage = ref(qx::com::call(storageFactory(), "CreateStorage", {file, 0}));
      qx::com::put(storage, "Name", QVariant(file));
      SaveProjectAs(storage);
    } else {
      return false;
    }
  } catch (const ComError& e) {
    return failureA(e);
  }

  const auto finish = [&] {
    if (bProjectActive) {
      if (!IsHidden()) CreatePublicProcTools();
    } else {
      // Closing at once caches name and flags, which is what a later SetActive needs to open the
      // project.
      SetInActive(false);
    }
  };
  // Errors in this last step go two ways: for an opened file they pass to the caller, for a new
  // project they end in failureA and false.
  if (opened) {
    finish();  // errors reach the caller
    return true;
  }
  try {
    finish();
  } catch (const ComError& e) {
    return failureA(e);
  }
  return true;
}

// ---- HostContainer

HostContainer::HostContainer() = default;
HostContainer::~HostContainer() {
  m_events.disconnect();
  // The projects let go of their host projects while the host is still there.
  m_projects = ObjectRef();
}

ObjectRef HostContainer::MacroProjects() {
  if (m_projects.isNothing()) m_projects = ObjectRef(new qx::com::Collection);
  return m_projects;
}

void HostContainer::setHost(const ObjectRef& host) {
  // Cut first, so that renames reported by a former host no longer arrive here.
  m_events.disconnect();
  m_host = host;
  if (host.isNothing()) return;
  m_events = qx::com::connectEventHandler(host.get(), this, [this](const QString& event, QVariantList& args) {
    if (event == QLatin1String("NameChange") && !args.isEmpty()) Host_NameChange(ref(args.at(0)));
  });
}

void HostContainer::Host_NameChange(const ObjectRef& project) {
  QString name;
  try {
    name = qx::com::get(project, "Name").toString();
    // The projects are keyed by lower-case storage name: "C:\Macros\Demo.MAC" is looked up as
    // "c:\macros\demo.mac". A project that is not in the collection raises, and the event ends
    // silently.
    const QString key = qx::com::get(qx::com::get(project, "Storage"), "Name").toString().toLower();
    auto* wrapper = qobject_cast<MacroProject*>(ref(qx::com::call(MacroProjects(), "Item", {key})).get());
    if (!wrapper) qx::com::raiseError(qx::com::TypeMismatch);
    if (!wrapper->ChangeProjectName(name))
      ShowMessage(LocalString(kStringNameChangeFailed) + kCrLf + name, 16, kVba);
  } catch (const ComError&) {
  }
}

}  // namespace qx::main::macros
