// The smaller services of the main window: the re-open tick, closing a child window, the report
// windows, the support-information tool, the new-object dialog, the heat-map manager's refresh
// and the status bar's clicks.
#include "main/shell/FQXMain.h"
#include "main/browser/FNewRequested.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/commands/CommandHandlers.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/shell/FGenericMDI.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/WrapperOf.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main {
namespace {

constexpr qint32 kStringLastEncyclopediaKey = 55903;
constexpr qint32 kStringSupportFailed = 449;
constexpr qint32 kStringErrorNumber = 314;
constexpr qint32 kStringNewCaption = 40539;
constexpr qint32 kStringNewPrompt = 40586;
constexpr qint32 kCommonProgramFiles = 43;
constexpr qint32 kPathBuffer = 1024;
// Where the maker's shared support component puts its tool, below the common program files.
const QString kSupportToolFolder = QStringLiteral("Modelhall/Shared/SupportInfo/");
const QString kSupportTool = QStringLiteral("SupportInfo.exe");
const QString kSupportFile = QStringLiteral("qxsupport.xml");

// Gives the window class name, or an empty string for a null form, so callers can compare without
// a test for null. The cast is there because handleOf takes a non-const widget.
QString formClass(const QWidget* form) {
  return form ? qx::ui::windowClassName(qx::ui::handleOf(const_cast<QWidget*>(form))) : QString();
}

// A command-line argument quoted by the Windows rules, so that it reaches the program whole.
QString quotedArgument(const QString& argument) {
  QString out = QStringLiteral("\"");
  // Backslashes are counted and held back, because their meaning depends on what follows: they are
  // doubled before a quote and stay as they are before any other character.
  qsizetype backslashes = 0;
  for (const QChar c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 1 * 2 + 1 = 3: two stand for the backslash itself and
    // the third escapes the quote.
    if (c == u'"') out += QString(backslashes * 2 + 1, u'\\');
    else out += QString(backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out += QString(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

// The last-encyclopedia setting without its "#" marker and what follows a NUL.
QString cleanedSetting(const QString& value) {
  QString v = value;
  // The marker goes only from values longer than four characters: "#C:/x" becomes "C:/x", while
  // "#abc" stays whole.
  if (v.size() > 4 && v.startsWith(u'#')) v = v.mid(1);
  const qsizetype nul = v.indexOf(QChar(0));
  if (nul >= 0) v = v.left(nul);
  return v;
}

}  // namespace

// Reads the path, the connection string and the workspace from the encyclopedia that is open,
// calls PrepareReopen, and opens it again with those values. The last-encyclopedia setting is
// changed for the duration of the opening if it names another path.
void FQXMain::ReopenEncy_Timer() {
  ProgramState& s = state();
  // Stopped first, so that one start of the timer gives one re-open, even if events are handled
  // during the work.
  m_reopenEncy->stop();
  // The path comes back through the first element, with the second giving the buffer size, so the
  // list has to be a variable that the call can change.
  QVariantList pathArgs{QString(), kPathBuffer};
  qx::com::call(s.gImfEngine, "QXGetEncyclopediaPath", pathArgs);
  const QString path = pathArgs.value(0).toString();
  const qx::com::Ptr<Encyclopedia> ency = requireMainApplication().encyclopedia().ptr<Encyclopedia>();
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Fetched before PrepareReopen, while the encyclopedia object is still the one to be opened
  // again.
  const QString connect =
      qx::com::call(QXUtilitiesObject(), "QX_GetConnectStringFromQX", {ency->ConnectString()}).toString();
  bool withWorkspace = false;
  qint32 workspace = 0;
  if (commandHandlers().IsWorkspaceEnabled() && s.gWorkspacesOn) {
    workspace = qint32(ency->GetWorkspaceID());
    withWorkspace = true;
  }
  qx::com::call(s.gServicesEngine, "PrepareReopen", {-1});
  const QString key = LocalString(kStringLastEncyclopediaKey);
  const QString former = GetIni(MainSection(), key, QString());
  const QString cleaned = former.isEmpty() ? QString() : cleanedSetting(former);
  // A setting that differs from the path only by its marker counts as equal and is not written at
  // all.
  const bool differs = former.isEmpty() || cleaned != path;
  if (differs) WriteIni(MainSection(), key, path);
  if (withWorkspace)
    requireMainApplication().OpenEncyclopediaUsingConnectionStringAndWorkspace(connect, workspace);
  else
    requireMainApplication().OpenEncyclopediaUsingConnectionString(connect);
  // Puts the former value back, without marker or NUL; a setting that was empty becomes empty
  // again.
  if (differs) WriteIni(MainSection(), key, cleaned);
}

// Acts on three window classes and ignores the rest, including a null form, whose class name is
// empty.
void FQXMain::CloseMDIChild(QWidget* form) {
  const QString cls = formClass(form);
  if (cls != u"FQXDgmWnd" && cls != u"FQXDgmWnd2" && cls != u"FGenericMDI") return;
  // The former value is restored after the try block, so an error while closing does not leave the
  // toolbars' recalculation off.
  const bool allowRecalc = m_atb ? m_atb->AllowRecalc() : true;
  try {
    if (m_atb) m_atb->setAllowRecalc(false);
    // In an MDI area the form sits inside a sub-window; closing that takes the frame along, where
    // closing the form alone would act on the content.
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (sub)
      sub->close();
    else
      form->close();
    // Handles the events that the closing queued while recalculation is still off.
    QCoreApplication::processEvents();
  } catch (const qx::com::ComError&) {
  }
  if (m_atb) m_atb->setAllowRecalc(allowRecalc);
  state().gMenusDirty = true;
  // Asked for only after the closing, so the focus goes to the window that is active now, or to
  // the main window when none is left.
  if (QWidget* child = activeChild())
    child->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

// Closes the visible frmDisplay windows, from last to first over a copy of the list; hidden ones
// stay loaded.
void FQXMain::ClearReportWindows() {
  const QList<QWidget*> forms = LoadedForms();
  for (qsizetype i = forms.size() - 1; i >= 0; --i) {
    QWidget* form = forms[i];
    if (formClass(form) != u"frmDisplay" || !form->isVisible()) continue;
    // The dock pane is looked up by the form's window handle, so it goes before the form is
    // closed.
    if (m_dock) m_dock->DestroyPaneByhWnd(qint32(qx::ui::handleOf(form)));
    form->close();
    QCoreApplication::processEvents();
  }
}

bool FQXMain::IsFormLoaded(QWidget* form) const {
  // A form marked "unloaded" counts as gone even while it is still listed; a form without the
  // property reads as false and passes.
  return form && !form->property("unloaded").toBool() && LoadedForms().contains(form);
}

void FQXMain::RunSupportInfoTool() {
  try {
    const qint32 hwnd = qint32(qx::ui::handleOf(this));
    const auto files = FileUtilsObject();
    // The slash is added here, so the results can be joined directly with a relative folder or
    // file name.
    auto folder = [&](qint32 number) {
      const QString location = qx::com::call(files, "QX_File_GetFolderLocation", {hwnd, number, false}).toString();
      return qx::com::call(files, "QX_File_AddSlashIfNeeded", {location}).toString();
    };
    const QString supportFolder = folder(qx::contracts::QXSF_QXModelerInstallPath) + QStringLiteral("Support/");
    const QString toolFolder = folder(kCommonProgramFiles) + kSupportToolFolder;
    // The file path is an argument of its own, however many blanks it holds.
    const QString program = qx::win::resolveProgram(toolFolder + kSupportTool);
    // Follows the ShellExecute convention, in which codes below the success value are failures. A
    // missing file and a failed start each get their own code, and the number appears in the
    // message.
    qint32 result = qx::win::SE_SUCCESS;
    if (!QFileInfo(program).isFile()) {
      result = qx::win::SE_ERR_FNF;
    } else if (!qx::win::startCommandLine(quotedArgument(program) + QStringLiteral(" -fileLocation ") +
                                          quotedArgument(supportFolder + kSupportFile))) {
      result = qx::win::SE_ERR_NOASSOC;
    }
    // Raised inside the try, so this failure and errors from the folder calls end in the same
    // message box.
    if (result < qx::win::SE_SUCCESS) qx::com::raiseError(result, LocalString(kStringSupportFailed));
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description() + QStringLiteral("\r\n\r\n") + LocalString(kStringErrorNumber) + QString::number(e.number()),
                qx::win::vbExclamation);
  }
}

// Returns true only for OK with a type other than 0. Otherwise itemClass and type keep the
// caller's values, and an error counts as nothing chosen.
bool FQXMain::ChooseNewItemType(qint32 kind, qint32& itemClass, qint32& type) {
  QObject* dialog = nullptr;
  bool chosen = false;
  try {
    const QString caption = LocalString(kStringNewCaption);
    const QString prompt = FormatLocalString(LocalString(kStringNewPrompt), {caption});
    dialog = mainWindowServices().CreateNewRequestedDialog();
    if (dialog) {
      FNewRequested& chooser = wrapperOf<FNewRequested>(*dialog);
      if (chooser.SetFormData(caption, prompt, kind, 0, 0, 1)) chooser.Show(1);
      // The choice is read straight after Show and before the dialog is deleted, since the chooser
      // belongs to that dialog.
      if (chooser.OKPressed && chooser.SelectedType != 0) {
        itemClass = chooser.SelectedClass;
        type = chooser.SelectedType;
        chosen = true;
      }
    }
  } catch (const qx::com::ComError&) {
  }
  // Reached after an error as well; deleting a null pointer does nothing, so a dialog that was not
  // created needs no test.
  delete dialog;
  return chosen;
}

void FQXMain::NewFormRequested(qint32 kind) {
  // The class starts as the requested kind, and the dialog may replace it with the class the user
  // picked.
  qint32 itemClass = kind, type = 0;
  if (ChooseNewItemType(kind, itemClass, type)) mainWindowServices().OpenDiagramTimed(itemClass, type, QString());
}

void FQXMain::UpdateHeatMapManager() {
  MainWindowServices& services = mainWindowServices();
  const bool open = state().bDVMOpen;
  services.WriteHeatMapLog(QStringLiteral("MDIChild_ActivateDeactivateTests bDVMOpen -- ") +
                           (open ? QStringLiteral("True") : QStringLiteral("False")));
  if (!open) return;
  QObject* form = services.HeatMapManager();
  if (!form) return;
  HeatMapManagerPane& manager = paneOf<HeatMapManagerPane>(form);
  // The order is reversed between the branches: a diagram already in the collection has its
  // selection remembered before the refresh, one that is not there only after it.
  if (manager.IsThisDgmInCollection()) {
    manager.RememberSelection();
    manager.RefreshUI();
  } else {
    manager.RefreshUI();
    manager.RememberSelection();
  }
  manager.SetStateofMenuAndCommandbar();
}

void FQXMain::Statusbar_Click(qint32 paneId) { engineRequests().StatusClick(paneId); }

void FQXMain::Statusbar_DblClick(qint32) {}

}  // namespace qx::main
