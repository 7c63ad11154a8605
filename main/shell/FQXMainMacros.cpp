// The main window's macro projects: starting the macro host and opening the auto-load
// projects at start-up, the macro tools and the macro commands, and the projects at exit.
#include "main/shell/FQXMain.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/shell/AutoLoadEntry.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/ui/WindowHandles.h"

#include <QDir>

namespace qx::main {

namespace {

using qx::com::ComError;

constexpr qint32 kStringProjectError = 136;
constexpr qint32 kStringMacrogenFailed = 137;
constexpr qint32 kStringMacroToolsMessageId = 430;
constexpr qint32 kStringMacroHostName = 55031;
constexpr qint32 kLoweredSecurityLevel = 1;

const QString kCrLf = QStringLiteral("\r\n");

QString macros() { return QString::fromLatin1(kMacrosSection); }
QString permanentList() { return QString::fromLatin1(kPermanentAutoLoad); }
QString temporaryList() { return QString::fromLatin1(kTemporaryAutoLoad); }

// The values of one auto-load list, up to the first empty one.
QStringList autoLoadValues(const QString& prefix) {
  QStringList values;
  // The keys are the prefix plus 1, 2, 3 and so on without gaps: if number 3 is empty, number 4 is
  // not read. SaveAutoLoadProjects relies on the same rule.
  for (int n = 1;; ++n) {
    const QString value = GetIni(macros(), prefix + QString::number(n));
    if (value.isEmpty()) break;
    values << value;
  }
  return values;
}

// True when the file lies in the program folder or below it.
bool inProgramFolder(const QString& file) {
  const QString folder = QDir::cleanPath(qx::win::toDiskPath(GetAppPath()));
  // cleanPath resolves ".." parts first, so a path that climbs out of the program folder does not
  // count as lying in it.
  const QString path = QDir::cleanPath(qx::win::toDiskPath(file));
  // The added slash keeps neighbours apart: with C:/App as the folder, C:/App/x matches and
  // C:/App2/x does not. An empty folder matches nothing.
  return !folder.isEmpty() && path.startsWith(folder + u'/', Qt::CaseInsensitive);
}

}  // namespace

// Starts the host, then either runs the macro generator or opens the auto-load lists, and last
// sets the macro tools to fit the result. m_vbaPresent carries the outcome throughout:
// AutoLoadProjects, setMacroTools and the macro commands all go by it.
void FQXMain::LoadVBA() {
  MacroHostCalls& host = macroHost();
  WriteLog(QStringLiteral("Starting VBA"));
  // Assumed true until a step fails; each catch block below can only clear it.
  m_vbaPresent = true;
  // Each set-up step on its own: any failure leaves the program without the host.
  // The log tells what happened: the host started, or which step failed and why.
  QString failure;
  try {
    host.StartHost(qint32(qx::ui::handleOf(this)), ProductName(), qx::com::ObjectRef(objectModelState().gApplication));
  } catch (const ComError& e) {
    m_vbaPresent = false;
    failure = QStringLiteral("starting it: %1 - %2").arg(e.number()).arg(e.description());
  }
  try {
    // "2" is handed over as the default for a missing setting. The conversion is inside the try as
    // well, so a setting that CInt refuses counts as a failed step just like an error from the
    // host.
    host.SetSecurityLevel(qx::vb::CInt(GetIni(macros(), QStringLiteral("SecurityLevel"), QStringLiteral("2"))));
  } catch (const ComError& e) {
    m_vbaPresent = false;
    // This step runs even after a failed start, so the first reason is kept and not overwritten by
    // a failure that may only follow from it.
    if (failure.isEmpty()) failure = QStringLiteral("setting its security level: %1 - %2").arg(e.number()).arg(e.description());
  }
  WriteLog(m_vbaPresent ? QStringLiteral("VBA Host started") : QStringLiteral("VBA Host failed to start, ") + failure);

  if (m_vbaPresent) {
    // In this mode no auto-load project is opened here. A failure shows its message and leaves at
    // once, before the macro tools are set.
    if (commandLineOptions().gMacroGen) {
      try {
        host.RunMacrogen();
      } catch (const ComError&) {
        ShowMessage(LocalString(kStringMacrogenFailed), qx::win::vbCritical, QStringLiteral("-macrogen"));
        commandBarsState().gMenusDirty = true;
        return;
      }
    } else {
      WriteLog(QStringLiteral("VBA - Processing AutoLoad Projects : Hidden Procedures"));
      // The security level is lowered only while the permanent projects of the program folder
      // open, in every mode: the temporary projects the user listed open at the user's level.
      const qint32 kept = host.SecurityLevel();
      // While this field holds a value, AutoLoadProjects knows that the level is lowered and which
      // level to use for files outside the program folder.
      m_keptSecurityLevel = kept;
      struct Restore {
        FQXMain* form;
        MacroHostCalls& host;
        // Runs on every way out of the block below, also when an exception passes through. The
        // field is emptied before the host is called, and an error from the host is swallowed
        // because an exception leaving a destructor would end the program.
        ~Restore() {
          if (!form->m_keptSecurityLevel) return;
          const qint32 level = *form->m_keptSecurityLevel;
          form->m_keptSecurityLevel.reset();
          try {
            host.SetSecurityLevel(level);
          } catch (const ComError&) {
          }
        }
      };
      {
        // The inner block exists for this object: its closing brace puts the user's level back
        // before the temporary list is opened.
        const Restore restore{this, host};
        host.SetSecurityLevel(kLoweredSecurityLevel);
        // The permanent list is gone through twice, first for the hidden procedures, whose
        // projects are let go again, then to open the projects and keep them.
        AutoLoadProjects(permanentList(), true);
        WriteLog(QStringLiteral("VBA - AutoLoading Hidden Projects"));
        AutoLoadProjects(permanentList(), false);
      }
      WriteLog(QStringLiteral("VBA - AutoLoading Normal Projects"));
      AutoLoadProjects(temporaryList(), false);
      try {
        // Comes after both lists, so that the projects are open when their start-up macros run.
        host.RunProjectsStartupMacro();
      } catch (const ComError&) {
        commandBarsState().gMenusDirty = true;
        return;
      }
    }
  }
  WriteLog(m_vbaPresent ? QStringLiteral("VBA Project loaded") : QStringLiteral("No VBA project loaded: the VBA host is not running"));
  try {
    setMacroTools(m_vbaPresent);
  } catch (const ComError&) {
    ShowMacroToolsError();
    m_vbaPresent = false;
  }
  commandBarsState().gMenusDirty = true;
}

// The start-up path without a host: clearing m_vbaPresent makes AutoLoadProjects stop before it
// opens macro projects, so the same three passes load just the external ones.
void FQXMain::LoadExternalProjects() {
  m_vbaPresent = false;
  WriteLog(QStringLiteral("Processing AutoLoad Projects : Hidden Procedures"));
  AutoLoadProjects(permanentList(), true);
  WriteLog(QStringLiteral("AutoLoading Hidden Projects"));
  AutoLoadProjects(permanentList(), false);
  WriteLog(QStringLiteral("AutoLoading Normal Projects"));
  AutoLoadProjects(temporaryList(), false);
  WriteLog(QStringLiteral("Projects loaded"));
}

// Walks one list from number 1 to the first empty value. Each entry ends in one of three ways:
// skipped, because it is missing or already loaded; loaded as an external project; or opened as a
// macro project by the host.
void FQXMain::AutoLoadProjects(const QString& prefix, bool hiddenProcedures) {
  CommandLineOptions& s = commandLineOptions();
  MacroHostCalls& host = macroHost();
  const bool permanent = prefix == permanentList();
  const QString programFolder = GetAppPath();
  for (int n = 1;; ++n) {
    const QString value = GetIni(macros(), prefix + QString::number(n));
    if (value.isEmpty()) break;
    const AutoLoadEntry entry = ParseAutoLoadEntry(value, permanent, programFolder);
    const AutoLoadEntry::Opening opening = entry.opening(hiddenProcedures, s.gRWQXMacros);
    WriteLog(opening.logText + entry.file);
    // The try lies inside the loop, so a project that fails is reported with its file name and the
    // next entry still gets its turn.
    try {
      // This holds for the permanent list outside macro generation. A missing file from the
      // temporary list goes on to the calls below.
      if (permanent && !s.gMacroGen && qx::win::findExistingPath(entry.file).isEmpty()) {
        // The standard extensions are optional parts of an installation: one that is not
        // installed is worth a line only to those who check the installation.
        if (s.gQAReporting)
          WriteLog(QStringLiteral("Unable to load standard extension macros: ") + entry.file + QStringLiteral(" - Not Found!"));
        continue;
      }
      // Compares storage names without regard to case, so a file that is already open is not
      // opened a second time.
      if (m_vbaPresent) {
        bool open = false;
        for (const std::shared_ptr<MacroProject>& project : host.MacroProjects())
          if (project->StorageName().compare(entry.file, Qt::CaseInsensitive) == 0) open = true;
        if (open) continue;
      }
      const QString name = host.NormaliseAddInProjectName(AutoLoadProjectName(entry.file)).toLower();
      // On the second pass over the permanent list this passes over the external projects that the
      // first pass loaded.
      if (host.HasExternalProject(name)) continue;
      if (host.IsStandardAddInProject(name) || entry.isCom) {
        host.LoadExternalProject(name, entry.library, entry.className, entry.file, prefix);
        continue;
      }
      // Stands after the external projects on purpose of order: those load without the host, and
      // just the macro projects below need it.
      if (s.gNoVBA || !m_vbaPresent) continue;
      // Set afresh for each entry, since the entry before may have needed the other level. With a
      // kept level of 2, a file in the program folder opens at 1 and the next one, from elsewhere,
      // at 2 again.
      if (permanent && m_keptSecurityLevel)
        host.SetSecurityLevel(inProgramFolder(entry.file) ? kLoweredSecurityLevel : *m_keptSecurityLevel);
      std::shared_ptr<MacroProject> project = host.OpenMacroProject(entry.file, opening.storageFlags,
                                                                    opening.projectFlags, false, opening.active, false);
      if (!project) {
        WriteLog(QStringLiteral("VBA - Failed to load project"));
        continue;
      }
      // The keep flag has to be set before the reference is dropped, because afterwards there is
      // no project left here to set it on. Such a project is not added to the host's list either.
      if (hiddenProcedures) {
        // Only the tools of its public procedures stay; the project itself is let go.
        project->setKeepToolsOnTerminate(true);
        project.reset();
      } else {
        host.AddMacroProject(project);
      }
    } catch (const ComError& e) {
      ShowMessage(LocalString(kStringProjectError) + kCrLf + entry.file + kCrLf + QStringLiteral("Number: ") +
                      QString::number(e.number()) + kCrLf + QStringLiteral("Description: ") + e.description() + kCrLf +
                      QStringLiteral("Source: ") + e.source(),
                  qx::win::vbCritical, QStringLiteral("VBA"));
    }
  }
}

// QXIDM_10001 stays enabled without the host, as its command in macroCommands does not ask for
// m_vbaPresent. An error from a tool goes to the caller, which LoadVBA turns into a message.
void FQXMain::setMacroTools(bool vbaPresent) {
  ToolCalls& calls = toolCalls();
  calls.EnableTool(QStringLiteral("QXIDM_10000"), vbaPresent);
  calls.EnableTool(QStringLiteral("QXIDM_10001"), true);
  calls.EnableTool(QStringLiteral("QXIDM_10002"), vbaPresent);
  calls.EnableTool(QStringLiteral("QXIDM_10003"), vbaPresent);
}

void FQXMain::ShowMacroToolsError() {
  // Looked up in two steps: string 430 holds the number of the message as text, and that number
  // fetches the message itself. Text that is not a number makes CLng raise an error.
  const qint32 messageId = qx::vb::CLng(LocalString(kStringMacroToolsMessageId));
  ShowMessage(FormatLocalString(LocalString(messageId), {LocalString(kStringMacroHostName)}), qx::win::vbCritical);
}

void FQXMain::DisableVBAMenuOptions() {
  // Each tool on its own; a failure is reported once.
  bool failed = false;
  // Catches the error per tool, so one that fails does not keep the later ones from being set.
  const auto enable = [&failed](const char* tool, bool on) {
    try {
      toolCalls().EnableTool(QString::fromLatin1(tool), on);
    } catch (const ComError&) {
      failed = true;
    }
  };
  enable("QXIDM_10000", false);
  enable("QXIDM_10002", false);
  enable("QXIDM_10003", false);
  enable("QXIDM_10001", true);
  if (failed) {
    // Showing the message can itself raise an error, in the number conversion for one; it is
    // dropped so that the menus are still marked below.
    try {
      ShowMacroToolsError();
    } catch (const ComError&) {
    }
  }
  commandBarsState().gMenusDirty = true;
}

// With ask, each project may refuse; with remove, it is taken from the host; with ask alone, the
// projects are questioned and stay. A Cancel that is already set on entry skips the loop.
void FQXMain::CloseMacroProjects(qint16& Cancel, bool remove, bool ask) {
  MacroHostCalls& host = macroHost();
  // A copy of the list, so removing projects from the host does not shift the positions the loop
  // uses.
  const QList<std::shared_ptr<MacroProject>> projects = host.MacroProjects();
  for (qsizetype i = projects.size() - 1; i >= 0 && !Cancel; --i) {
    const std::shared_ptr<MacroProject>& project = projects.at(i);
    const QString key = project->StorageName().toLower();
    if (ask) {
      if (!project->QueryTerminate()) {
        // Projects are asked from last to first. If the second of three refuses, the third has
        // been removed already when remove is set, and the first is not asked.
        Cancel = 1;
        break;
      }
      if (remove) host.RemoveMacroProject(key);
    } else if (remove) {
      project->setKeepToolsOnTerminate(true);  // its macro tools stay while the program ends
      host.RemoveMacroProject(key);
    }
  }
  if (!Cancel && remove) host.ReleaseMacroProjects();
  if (remove) host.ClearExternalProjects();
}

// Rewrites the temporary list from what is open now: macro projects first, then external ones,
// under one running number.
void FQXMain::SaveAutoLoadProjects() {
  const QString temporary = temporaryList();
  for (int n = 1;; ++n) {
    const QString key = temporary + QString::number(n);
    if (GetIni(macros(), key).isEmpty()) break;
    // The old entries are emptied first. If five were stored and two are written now, numbers 3 to
    // 5 would otherwise still be read at the next start.
    WriteIni(macros(), key, QString());
  }
  MacroHostCalls& host = macroHost();
  const QStringList permanentEntries = autoLoadValues(permanentList());
  const QString programFolder = GetAppPath();
  int written = 0;
  for (const std::shared_ptr<MacroProject>& project : host.MacroProjects()) {
    const QString storage = project->StorageName();
    // Permanent projects come from their own list; writing them here too would enter them in both.
    if (IsPermanentProjectFile(storage, permanentEntries, programFolder)) continue;
    // The number rises only when an entry is written, so skipped projects leave no gap that would
    // end the list early.
    WriteIni(macros(), temporary + QString::number(++written),
             TemporaryEntryFor(storage, project->Flags_Storage(), project->ProjectIsActive()));
  }
  for (const TemporaryExternalProject& outside : host.TemporaryExternalProjects()) {
    const QString file = outside.file.toLower();
    // The parts are joined by "|" in the order file, kind, library, class, as in
    // "c:/x.dll|COM|Lib|Cls"; a project without a program id gets fixed opening flags instead.
    const QString entry = outside.hasProgId
                              ? file + QStringLiteral("|COM|") + outside.library + u'|' + outside.className
                              : file + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive");
    WriteIni(macros(), temporary + QString::number(++written), entry);
  }
}

// The macro commands: the macros dialog, the project manager and explorer, the macro editor
// (shown by the menu timer). Each needs the macro language loaded, or an audit id, or both.
CommandTable FQXMain::macroCommands() {
  using C = CommandClick;
  // Static, so the rows outlive the call that returns them.
  static constexpr CommandRow rows[] = {
      {"QXIDM_10000",
       [](C& c) {
         if (menusState().gAuditIDSeen && of(c).m_vbaPresent) macroHost().ShowMacrosDialog();
       }},
      {"QXIDM_10001",
       [](C&) {
         if (menusState().gAuditIDSeen) macroHost().ShowProjectManager();
       }},
      {"QXIDM_10002",
       [](C& c) {
         if (of(c).m_vbaPresent) macroHost().ShowProjectExplorer();
       }},
      {"QXIDM_10003",
       [](C& c) {
         FQXMain& f = of(c);
         if (menusState().gAuditIDSeen && f.m_vbaPresent) f.m_showMacroEditorPending = true;
       }},
  };
  return rows;
}

}  // namespace qx::main
