#include "main/macros/Macrogen.h"

#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/MacroProject.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vba/Host.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"

#include <QDir>
#include <QFile>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;

const QString kCrLf = QStringLiteral("\r\n");
const QString kVba = QStringLiteral("VBA");
const QString kMacExtension = QStringLiteral(".mac");

// Storage flags read-write and exclusive; the generated projects' own flags.
constexpr qint16 kGeneratedStorageFlags = 136;
constexpr qint16 kGeneratedProjectFlags = 8;

// The names of the files of a folder matching one pattern (ignoring case), in name order.
QStringList filesOf(const QString& folder, const QString& pattern) {
  return QDir(qx::win::toDiskPath(folder)).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// True when a "PermanentAutoLoad<n>" entry of section "Macros" equals the file name
// (ignoring case); the list ends at its first empty entry.
bool listedAsPermanent(const QString& fileName) {
  for (int n = 1;; ++n) {
    const QString value = GetIni(QStringLiteral("Macros"), QStringLiteral("PermanentAutoLoad") + QString::number(n));
    if (value.isEmpty()) return false;
    if (value.compare(fileName, Qt::CaseInsensitive) == 0) return true;
  }
}

// The state of a run, for the message of an error that ends it.
struct Progress {
  QString entry;
  QString module;
};

// Builds the project of one source folder.
void buildProject(const QString& programFolder, const QString& sourceRoot, const QString& name, Progress& progress) {
  const QString sourceFolder = sourceRoot + name + u'/';
  QString projectFile = programFolder + name + kMacExtension;
  if (const QString stale = qx::win::findExistingPathForChange(projectFile, nullptr); !stale.isEmpty())
    QFile::remove(stale);

  auto project = qx::com::makePtr<MacroProject>();
  qint16 storageFlags = kGeneratedStorageFlags, projectFlags = kGeneratedProjectFlags;
  bool showErrors = false, active = true, newProject = true;
  if (!project->Initialize(projectFile, storageFlags, projectFlags, showErrors, active, newProject)) {
    ShowMessage(QStringLiteral("Error creating project - ") + name + kMacExtension, 0, QStringLiteral("-macrogen"));
    return;
  }
  // Filed like every other project of the host: under the lower-case path of its file.
  HostContainer* container = hostContainer();
  if (!container) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HostContainer"));
  qx::com::call(container->MacroProjects(), "Add",
                {qx::com::toVariant(ObjectRef(project.get())), project->StorageName().toLower()});
  const ObjectRef hostProject = project->TheProjectReference();

  QStringList modules;
  for (const QString& pattern : {QStringLiteral("*.cls"), QStringLiteral("*.bas"), QStringLiteral("*.frm")})
    modules << filesOf(sourceFolder, pattern);
  // Type libraries and controls are recorded in the project only: nothing is loaded.
  for (const QString& pattern : {QStringLiteral("*.ocx"), QStringLiteral("*.dll")})
    for (const QString& file : filesOf(sourceFolder, pattern)) {
      progress.module = file;
      qx::com::call(hostProject, "AddReference", {sourceFolder + file});
    }
  for (const QString& file : modules) {
    progress.module = file;
    const qsizetype dot = file.lastIndexOf(u'.');
    qx::com::call(hostProject, "ImportComponent", {sourceFolder + file, file.left(dot).toUpper()});
  }
  progress.module.clear();

  // A compile error is read from the project's compiled state after the save.
  try {
    qx::com::call(hostProject, "Compile");
  } catch (const ComError& e) {
    if (e.number() != qx::vba::CompileFailed) throw;
  }
  qx::com::call(hostProject, "Save", {false});
  if (!qx::vb::CBool(qx::com::get(hostProject, "Compiled")))
    ShowMessage(QStringLiteral("Unable to create macro project - ") + name + kMacExtension + kCrLf +
                    QStringLiteral("Compilation failed.") + kCrLf +
                    QStringLiteral("Compile manually in VBA to determine cause."),
                qx::win::vbCritical, kVba);
}

// A standard add-in's project file stays a temporary auto-load project unless the permanent
// list or the permanent outside projects name it.
void keepAddInAsTemporary(const QString& programFolder, const QString& name) {
  const QString fileName = name + kMacExtension;
  const QString projectFile = programFolder + fileName;
  if (qx::win::findExistingPath(projectFile).isEmpty()) return;
  if (listedAsPermanent(fileName)) return;
  const QString key = fileName.toLower();
  if (PermanentExternalProjects().Exists(key) || TemporaryExternalProjects().Exists(key)) return;
  TemporaryExternalProjects().Add(key, QVariant());
  TemporaryExternalProjectFiles().Add(key, projectFile);
}

}  // namespace

bool RunMacrogen() {
  Progress progress;
  try {
    QString programFolder = qx::win::toDiskPath(GetAppPath());
    if (!qx::win::endsWithSeparator(programFolder)) programFolder += u'/';
    const QString sourceRoot = QDir::cleanPath(programFolder + QStringLiteral("../../Macrogen")) + u'/';
    // Every entry names a project, plain files as well as folders.
    const QStringList entries =
        QDir(sourceRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
      progress.entry = entry;
      progress.module.clear();
      if (IsStandardAddInProject(entry.toLower()))
        keepAddInAsTemporary(programFolder, entry);
      else
        buildProject(programFolder, sourceRoot, entry, progress);
    }
  } catch (const ComError& e) {
    ShowMessage(QStringLiteral("ERROR in Macrogen: Err = ") + QString::number(e.number()) + u' ' + e.description() +
                    kCrLf + QStringLiteral("Unable to create macro project - ") + progress.entry + kCrLf +
                    QStringLiteral("Module - ") + progress.module,
                qx::win::vbCritical, kVba);
    return false;
  }
  state().gShutdownRequested = true;
  return true;
}

}  // namespace qx::main::macros
