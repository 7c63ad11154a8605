/*
 * Connects the program's macro host and macro runner interfaces to the functions of the macro
 * area. StartHost makes the VBA host and files it in the host container, where later calls find it
 * until EndHost takes it out. Projects live in the container's collection, filed under the
 * lower-case path of their storage, and go to callers as shared pointers that hold a reference of
 * their own. Much of the rest passes its arguments straight on. installProgramMacroHost has to run
 * before the host or the runner is asked for.
 */
#include "main/macros/ProgramMacroHost.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/FProjectManager.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/Macrogen.h"
#include "main/macros/MacroMenus.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/MacroTools.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/Host.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace qx::main::macros {

namespace {

using qx::com::ObjectRef;

// For members that cannot work without the container. Those that can treat its absence as an empty
// result ask hostContainer and test for null.
HostContainer& container() {
  HostContainer* c = hostContainer();
  // Another factory made the container (a test's stand-in): the host members need ours.
  if (!c) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HostContainer"));
  return *c;
}

}  // namespace

// Bridges two ways of counting: the deleter frees nothing, but the reference it captured keeps the
// object alive until the shared pointer's control block goes. Separate calls for one project give
// independent shared pointers, which does no harm because the real count is the object's own.
std::shared_ptr<qx::main::MacroProject> shareProject(MacroProject* project) {
  if (!project) return nullptr;
  return std::shared_ptr<qx::main::MacroProject>(project, [keep = qx::com::Ptr<MacroProject>(project)](auto*) {});
}

void ProgramMacroHost::StartHost(qint32 ownerWindow, const QString& name, const ObjectRef& application) {
  auto host = qx::com::makePtr<qx::vba::Host>();
  // If the start raises an error, the container keeps what it had, since the new host is filed
  // only at the end.
  host->Start(ownerWindow, name, application);
  // The user's answer about a project from outside the program folder holds for later starts:
  // it is kept in the settings, by the project file's path.
  host->setTrustQuestion([h = host.get()](const QString& project, const QString& file) -> std::optional<bool> {
    // The canonical path is the same whichever link or relative form the file was opened by. It is
    // empty for a file that does not exist; then no kept answer matches and none is written, so
    // the user is asked each time. The lambda holds the host by plain pointer, as a counted one
    // would make the host keep itself alive.
    const QString path = QFileInfo(file).canonicalFilePath();
    // The hash turns a path of whatever length and characters into 40 hex digits, which fit a
    // settings key.
    const QString key = QStringLiteral("TrustedProject_") +
                        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString kept = GetIni(QStringLiteral("Macros"), key);
    // An entry reads "Y|" or "N|" followed by the path. Taking everything after the first bar
    // keeps a path that has a bar of its own whole. Comparing it means an entry that belongs to
    // another path is not used.
    if (kept.section(u'|', 1) == path && (kept.startsWith(u'Y') || kept.startsWith(u'N'))) return kept.startsWith(u'Y');
    const std::optional<bool> answer = h->askTrust(project, file);
    // A refusal is kept just like a consent. When the question ends without an answer, nothing is
    // written and it comes up again next time.
    if (answer && !path.isEmpty())
      WriteIni(QStringLiteral("Macros"), key, (*answer ? QStringLiteral("Y|") : QStringLiteral("N|")) + path);
    return answer;
  });
  // Filed last, so whoever takes the host from the container gets one that is started and has its
  // trust question set.
  container().setHost(ObjectRef(host));
}

qint32 ProgramMacroHost::SecurityLevel() { return qx::vb::CLng(qx::com::get(containerHost(), "SecurityLevel")); }

void ProgramMacroHost::SetSecurityLevel(qint32 level) { qx::com::put(containerHost(), "SecurityLevel", level); }

// The local reference keeps the host alive until End returns. The container is emptied first, so
// code that runs during End no longer finds the host there, and it stays empty even if End raises
// an error.
void ProgramMacroHost::EndHost() {
  const ObjectRef host = containerHost();
  container().setHost(ObjectRef());
  qx::com::call(host, "End");
}

// The namespace must be spelled out here and in the like-named members below: the bare name would
// find the member itself and call it without end.
bool ProgramMacroHost::AnyVisibleMacroProject() { return macros::AnyVisibleMacroProject(); }

void ProgramMacroHost::ShowMacroEditor() { vbaHost().ShowEditor(); }

void ProgramMacroHost::ShowProjectExplorer() { vbaHost().ShowProjectExplorer(); }

void ProgramMacroHost::ShowMacrosDialog() { macros::ShowMacrosDialog(); }

void ProgramMacroHost::ShowProjectManager() { macros::ShowProjectManager(); }

// Gives a snapshot: the list holds its own references, so a caller may add or remove projects
// while going through it. Without a container or a collection it is empty, and items of another
// class are left out.
QList<std::shared_ptr<qx::main::MacroProject>> ProgramMacroHost::MacroProjects() {
  QList<std::shared_ptr<qx::main::MacroProject>> projects;
  HostContainer* c = hostContainer();
  if (!c || !c->hasMacroProjects()) return projects;
  for (const QVariant& item : qx::com::enumerate(qx::com::toVariant(c->MacroProjects())))
    if (auto* project = qobject_cast<MacroProject*>(qx::com::toObjectRef(item).get()))
      projects << shareProject(project);
  return projects;
}

std::shared_ptr<qx::main::MacroProject> ProgramMacroHost::OpenMacroProject(const QString& file, qint16 storageFlags,
                                                                           qint16 projectFlags, bool showErrors,
                                                                           bool active, bool newProject) {
  auto project = qx::com::makePtr<MacroProject>();
  // Initialize gets a copy, so the caller's file name stays as it is. The opened project is not in
  // the collection yet; AddMacroProject files it.
  QString name = file;
  if (!project->Initialize(name, storageFlags, projectFlags, showErrors, active, newProject)) return nullptr;
  return shareProject(project.get());
}

void ProgramMacroHost::AddMacroProject(const std::shared_ptr<qx::main::MacroProject>& project) {
  // A null pointer fails the cast as well, so it raises the same type mismatch as a project of
  // another class.
  auto* object = dynamic_cast<MacroProject*>(project.get());
  if (!object) qx::com::raiseError(qx::com::TypeMismatch);
  qx::com::call(container().MacroProjects(), "Add",
                {qx::com::toVariant(ObjectRef(object)), object->StorageName().toLower()});
}

// The key is used as given, so it should be the lower-case storage path under which
// AddMacroProject filed the project.
void ProgramMacroHost::RemoveMacroProject(const QString& key) {
  HostContainer* c = hostContainer();
  if (!c || !c->hasMacroProjects()) return;
  auto* projects = qobject_cast<qx::com::Collection*>(c->MacroProjects().get());
  // Asking first lets an unknown key pass quietly.
  if (projects && projects->containsKey(key)) projects->Remove(key);
}

// Drops the container's hold on the whole collection; a project that someone still shares lives on
// until that reference goes.
void ProgramMacroHost::ReleaseMacroProjects() {
  if (HostContainer* c = hostContainer()) c->setMacroProjects(ObjectRef());
}

void ProgramMacroHost::RunProjectsStartupMacro() {
  // The cast needs no check because MacroProjects lists objects of this class only. Going through
  // macroRunner reaches whichever runner is installed. An error from one project's macro is not
  // caught here and keeps the later ones from running.
  for (const std::shared_ptr<qx::main::MacroProject>& project : MacroProjects())
    macroRunner().RunProjectStartupMacro(*static_cast<MacroProject*>(project.get()));
}

// The result can be dropped: a failed run has already shown its message, and a complete one has
// set the shutdown request in the program state.
void ProgramMacroHost::RunMacrogen() { macros::RunMacrogen(); }

void ProgramMacroHost::ExecuteVBAMacroCommand2(const QString& command, QVariant& argument, bool& flag) {
  macros::ExecuteVBAMacroCommand2(command, &argument, flag);
}

qint32 ProgramMacroHost::ValidateMacro(const QString& toolName) { return macros::ValidateMacro(toolName); }

qint32 ProgramMacroHost::IsMacroProjectLoaded(const QString& projectName) {
  return macros::IsMacroProjectLoaded(projectName);
}

bool ProgramMacroHost::ExecuteMacro(const QString& toolName, QVariant* argument) {
  return macros::ExecuteMacro(toolName, argument);
}

qint32 ProgramMacroHost::AllocateMacroToolId() { return macros::AllocateMacroToolId(); }

void ProgramMacroHost::RecomputeNextMacroToolId() { macros::RecomputeNextMacroToolId(); }

qint32 ProgramMacroHost::InsertMacroItemInMenu(QString& MacroName, QString& MacroItemCaption,
                                               QString& InMenuTitleCaption, QString& BeforeMenuItemCaption,
                                               QString& Tag, bool& bAfterSeparator, bool& bPopup) {
  return macros::InsertMacroItemInMenu(MacroName, MacroItemCaption, InMenuTitleCaption, BeforeMenuItemCaption, Tag,
                                       bAfterSeparator, bPopup);
}

qint32 ProgramMacroHost::InsertPopupMenuItemInMenu(QString& PopUpName, QString& InMenuTitleCaption,
                                                   QString& BeforeMenuItemCaption, bool& bAfterSeparator) {
  return macros::InsertPopupMenuItemInMenu(PopUpName, InMenuTitleCaption, BeforeMenuItemCaption, bAfterSeparator);
}

qint32 ProgramMacroHost::CreatePopUpMenu(QString& PopUpName, QString& BmpFileName) {
  return macros::CreatePopUpMenu(PopUpName, BmpFileName);
}

qint32 ProgramMacroHost::RemovePopUpMenu(QString& PopUpName) { return macros::RemovePopUpMenu(PopUpName); }

qint32 ProgramMacroHost::RemoveItemFromMenu(QString& ItemCaption, QString& FromMenuTitleCaption) {
  return macros::RemoveItemFromMenu(ItemCaption, FromMenuTitleCaption);
}

qint32 ProgramMacroHost::SetSeparatorBefore(QString& ItemCaption, QString& FromMenuTitleCaption,
                                            QVariant& bHasSeparator) {
  return macros::SetSeparatorBefore(ItemCaption, FromMenuTitleCaption, bHasSeparator);
}

qint32 ProgramMacroHost::AssignBitmapToMacroTool(QString& MacroName, QString& BmpFileName) {
  return macros::AssignBitmapToMacroTool(MacroName, BmpFileName);
}

qint32 ProgramMacroHost::AssignHelpIdToMacroTool(QString& MacroName, qint32& HelpId, QString& Caption) {
  return macros::AssignHelpIdToMacroTool(MacroName, HelpId, Caption);
}

QString ProgramMacroHost::NormaliseAddInProjectName(const QString& name) {
  return macros::NormaliseAddInProjectName(name);
}

bool ProgramMacroHost::IsStandardAddInProject(const QString& name) { return macros::IsStandardAddInProject(name); }

void ProgramMacroHost::LoadExternalProject(const QString& name, const QString& library, const QString& className,
                                           const QString& file, const QString& listKind) {
  macros::LoadExternalProject(name, library, className, file, listKind);
}

bool ProgramMacroHost::UnloadExternalProject(const QString& key) { return macros::UnloadExternalProject(key); }

bool ProgramMacroHost::HasExternalProject(const QString& key) { return IsExternalProject(key); }

// Joins the parallel dictionaries by their common key. An add-in that the -macrogen run keeps as
// temporary is entered there with a file but no class, so hasProgId tells it from an entry
// registered with a class.
QList<qx::main::TemporaryExternalProject> ProgramMacroHost::TemporaryExternalProjects() {
  QList<qx::main::TemporaryExternalProject> projects;
  const qx::com::Dictionary& files = TemporaryExternalProjectFiles();
  const qx::com::Dictionary& classes = ExternalProjectClasses();
  const qx::com::Dictionary& libraries = ExternalProjectLibraries();
  for (const QVariant& key : macros::TemporaryExternalProjects().keys()) {
    qx::main::TemporaryExternalProject p;
    p.key = key.toString();
    p.file = files.value(key).toString();
    p.hasProgId = classes.Exists(key);
    p.library = libraries.value(key).toString();
    p.className = classes.value(key).toString();
    projects << p;
  }
  return projects;
}

// The dictionaries share their keys and have to be emptied together; a leftover file or class
// would attach itself to a later project with the same key.
void ProgramMacroHost::ClearExternalProjects() {
  for (qx::com::Dictionary* d : {&PermanentExternalProjects(), &macros::TemporaryExternalProjects(),
                                 &TemporaryExternalProjectFiles(), &ExternalProjectClasses(),
                                 &ExternalProjectLibraries()})
    d->RemoveAll();
}

QString ProgramMacroRunner::AddMacroTool(const ObjectRef& procedure) { return macros::AddMacroTool(procedure); }

// A deleted procedure loses its tool for good and frees the id. Otherwise the tool normally stays
// defined, though DeleteMacroTool may still decide to remove it. Its result is not passed on.
void ProgramMacroRunner::DeleteMacroTool(const QString& toolName, bool procedureDeleted) {
  macros::DeleteMacroTool(toolName, procedureDeleted);
}

void ProgramMacroRunner::RunProjectStartupMacro(MacroProject& project) { macros::RunProjectStartupMacro(project); }

// Host and runner are installed as a pair because RunProjectsStartupMacro of the one calls the
// other through macroRunner.
void installProgramMacroHost() {
  setAutoMacroSwitches(hostContainerSwitches());
  setMacroHost(std::make_shared<ProgramMacroHost>());
  setMacroRunner(std::make_shared<ProgramMacroRunner>());
}

}  // namespace qx::main::macros
