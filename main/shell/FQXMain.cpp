/*
 * Builds the main window and takes it through loading, activation, resizing and closing. The
 * constructor makes the timers, MDI area, command bars, docking view and socket; Load then wraps
 * them in the toolbar, dock and status bar objects, applies the saved position, loads the toolbar
 * definition, restores the pane layout and prepares the bars, in that order. A missing definition
 * or a failed load ends the program. The window's placement lives in the shared startup settings,
 * which resizing writes back once the saved position has been applied. Timer, socket and window
 * events run through runGuarded, while a toolbar click reports its own errors.
 */
#include "main/shell/FQXMain.h"
#include "main/shell/PromptToolPass.h"
#include "main/shell/DiagramForms.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/shell/ShellSteps.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/menus/ToolbarLocalisation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/Winsock.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace qx::main {

using qx::com::ComError;

namespace {

constexpr int kTimerInterval = 50;
constexpr qint32 kStringErrorNumber = 32;

// The status line's report of a failed command: its caption, then the error's text (or its
// number when it has none).
void tellCommandFailed(QXToolbarTool* tool, const QString& description, qint32 number) {
  QString caption;
  try {
    // Reading the caption may itself fail; the report then goes out without it.
    if (tool) caption = tool->Caption();
  } catch (const ComError&) {
  }
  // Drops the access-key marks: with the error "Disk full", the caption "&Save" is reported as
  // "Save: Disk full".
  caption.remove(u'&');
  // Folds line breaks and runs of spaces into single spaces, so that a long description fits the
  // one-line panel.
  QString why = description.simplified();
  if (why.isEmpty()) why = LocalString(kStringErrorNumber).trimmed() + QString::number(number);
  try {
    SetStatusPanelText(1, caption.isEmpty() ? why : caption + QStringLiteral(": ") + why);
  } catch (const ComError&) {
    // Without a status bar the log keeps the error.
  }
}
// The dialog command component, asked to check the window's placement on activation.
const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");

constexpr qint32 kStringMissingDefinition = 134;
constexpr qint32 kStringMissingDefinitionEnd = 135;
constexpr qint32 kStringLoadFailed = 317;
constexpr qint32 kStringLoadFailedUserFile = 318;
constexpr qint32 kStringLoadFailedDefinition = 319;
constexpr qint32 kStringCancelling = 330;
constexpr qint32 kStringCaption = 55022;
constexpr qint32 kStringDefinitionFileName = 55904;
constexpr qint32 kStringToolbarFileEnding = 55906;
constexpr qint32 kCancelPane = 6;

const QString kCrLf = QStringLiteral("\r\n");

// A setting of the "Wizard" section, at most 255 characters; "" when absent.
QString wizardSetting(const QString& key) {
  QVariant value = QString();
  // The answer comes back through the variant passed by reference. An error is not caught here: it
  // passes through prepareCommandBars to Load, which then shows the load error.
  qx::com::call(QXUtilitiesObject(), "QXGetSetting", {key, qx::com::byRef(value), 255, QStringLiteral("Wizard")});
  return value.toString();
}

}  // namespace

bool FQXMain::usageReportDisabledForMachine() {
  const QVariant value =
      QueryRegistryValue(qx::win::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Vantorin"), QStringLiteral("CEPDisable"));
  bool ok = false;
  // The value is compared as a number, so 1, " 1 " and "1.0" all disable the report, while 2 or
  // text that is no number does not.
  const double number = value.toString().trimmed().toDouble(&ok);
  return ok && number == 1;
}

FQXMain::FQXMain(QWidget* parent, bool barsWhenShown) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FQXMain"));
  setWindowTitle(ProductName());
  resize(1100, 760);

  // The controls, in the order of the form.
  m_reopenEncy = new qx::ui::Timer(this);
  // Only the interval is set here; the constructor starts neither timer, and Load starts the menu
  // timer.
  m_reopenEncy->setInterval(kTimerInterval);
  m_picture1 = new QWidget(this);
  m_picture1->setObjectName(QStringLiteral("Picture1"));
  m_picture1->hide();
  // Starts out inside the hidden Picture1; CreateToolbarObjects later hands it to the status bar
  // together with the progress bar.
  m_btnCancel = new QPushButton(QStringLiteral("Cancel"), m_picture1);
  m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(m_btnCancel, &QPushButton::clicked, this, [this] { runGuarded("btnCancel_Click", [this] { btnCancel_Click(); }); });
  m_menuTimer = new qx::ui::Timer(this);
  m_menuTimer->setInterval(kTimerInterval);
  connect(m_menuTimer, &qx::ui::Timer::timeout, this, [this] { runGuarded("MenuTimer_Timer", [this] { MenuTimer_Timer(); }); });
  connect(m_reopenEncy, &qx::ui::Timer::timeout, this,
          [this] { runGuarded("ReopenEncy_Timer", [this] { ReopenEncy_Timer(); }); });
  m_progressBar = new QProgressBar(this);
  m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
  m_progressBar->hide();
  m_imageMan = qx::com::makePtr<qx::ui::ImageManager>();
  m_commandBar = qx::com::makePtr<qx::ui::CommandBars>();
  m_mdiArea = new QMdiArea(this);
  setCentralWidget(m_mdiArea);
  // A child window's own activation handler.
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
    QWidget* child = sub ? sub->widget() : nullptr;
    // Child windows need no common base class for this: a form takes part by declaring an
    // invokable Form_Activate(), as FGenericMDI does. Qt sends a null sub-window when none is
    // active, and that is skipped.
    if (child && child->metaObject()->indexOfMethod("Form_Activate()") >= 0)
      QMetaObject::invokeMethod(child, "Form_Activate");
  });
  // Loaded hidden for a run without user interface, the window makes its bars' views (some
  // 700 actions, the toolbars, the status bar's panes) only if it shows.
  m_commandBar->attach(this, barsWhenShown || state().gQuietMode);
  m_dockingPane = qx::ui::DockingView::install(this);
  m_winsock = new qx::win::Winsock(this);
  m_winsock->setObjectName(QStringLiteral("Winsock"));
  // Errors of the report's steps end at the event: the report is no reason to disturb the user.
  connect(m_winsock, &qx::win::Winsock::Connected, this,
          [this] { runGuarded("Winsock_Connect", [this] { Winsock_Connect(); }); });
  connect(m_winsock, &qx::win::Winsock::SendComplete, this,
          [this] { runGuarded("Winsock_SendComplete", [this] { Winsock_SendComplete(); }); });
  setAcceptDrops(true);
}

FQXMain::~FQXMain() {
  // The only way used here to learn which status bar is installed is to swap in null. If it turns
  // out to be another window's, the next line puts it back.
  StatusBarTarget* installed = qx::main::setStatusBar(nullptr);
  if (installed != static_cast<StatusBarTarget*>(m_statusbar.get())) qx::main::setStatusBar(installed);
  // Released in the reverse of the order they were made, while the command bars and image manager
  // they were given still exist.
  m_statusbar.reset();
  m_dock.reset();
  m_atb.reset();
}

QXToolbar* FQXMain::ATB() const { return m_atb.get(); }
QXStatusBar* FQXMain::Statusbar() const { return m_statusbar.get(); }
QXDockSystem* FQXMain::Dock() const { return m_dock.get(); }
qx::ui::CommandBars* FQXMain::ctlCommandBar() const { return m_commandBar.get(); }
qx::ui::ImageManager* FQXMain::ctlImageMan() const { return m_imageMan.get(); }
qx::ui::DockingControl* FQXMain::ctlDockingPane() const { return m_dockingPane.data(); }

QString FQXMain::definitionFile() const {
  return GetAppPath() + u'/' + LocalString(kStringDefinitionFileName) + LocalString(kStringToolbarFileEnding);
}

// ---- loading --------------------------------------------------------------------------------

void FQXMain::Load() {
  ProgramState& s = state();
  m_menuTimer->start();
  InstallPromptToolPass(this);
  if (commandLineOptions().gMinimalStart) m_doNotSaveToolbar = true;

  // Must come before the uses of m_statusbar, m_dock and m_atb below, which are null until this
  // call.
  CreateToolbarObjects();
  connect(m_statusbar.get(), &QXStatusBar::Click, this,
          [this](qint32 pane) { runGuarded("Statusbar_Click", [&] { Statusbar_Click(pane); }); });

  const QString definition = definitionFile();
  // Gives the dock system its docking control, which SetState further down needs.
  m_dock->Init(m_dockingPane.data());

  // A quiet run counts as disabled without the registry being read. The flag is settled before the
  // usage count and the report begin.
  m_cepDisabled = s.gQuietMode || usageReportDisabledForMachine();
  CountToolUsage(QStringLiteral("AppUse"));
  m_startTime = QDateTime::currentDateTime();
  runGuarded("StartUsageReport", [this] { StartUsageReport(); });

  const qint32 handle = qint32(qx::ui::handleOf(this));
  // Errors from this call and the next are not caught here; they leave Load and go to its caller.
  qx::com::call(ResourceObject(), "SetIcon", {handle, QStringLiteral("QX"), true});
  qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  WriteLog(QStringLiteral("MDI Load"));

  // Also opens the way for resize events to write the placement back, since it sets
  // m_positionApplied.
  applySavedPosition();
  m_visibleDiagrams = 0;
  WriteLog(QStringLiteral("app Path is:") + GetAppPath());

  // Checked ahead of loading so that the message can name the path that was looked for.
  if (qx::win::findExistingPath(definition).isEmpty()) {
    WriteLog(QStringLiteral("Failed to find ") + definition);
    ShowMessage(LocalString(kStringMissingDefinition) + kCrLf + definition + kCrLf +
                    LocalString(kStringMissingDefinitionEnd),
                qx::win::vbCritical);
    m_loadEnded = true;
    shutdownCalls().EndProgram();
    // EndProgram may come back here, and the steps below cannot go on without a definition.
    return;
  }
  try {
    // Comes before SetState, which takes the pane layout from the toolbar object, and before
    // prepareCommandBars, which looks up bands and tools by name.
    LoadToolbarFile();
  } catch (const ComError&) {
    ShowLoadError();
    return;
  }
  // A layout the docking control cannot take leaves the panes as they are: no reason to stop.
  try {
    m_dock->SetState(m_atb->GetDockState());
  } catch (const ComError&) {
  }
  try {
    prepareCommandBars();
  } catch (const ComError&) {
    ShowLoadError();
    return;
  }
  commandBarsState().gMenusDirty = true;
}

void FQXMain::CreateToolbarObjects() {
  m_atb = qx::com::makePtr<QXToolbar>(m_commandBar.get());
  m_dock = qx::com::makePtr<QXDockSystem>(this, m_commandBar.get(), m_imageMan.get());
  // The status bar shares the progress bar and Cancel button made by the constructor, so
  // btnCancel_Click acts on the same button that the bar was given.
  m_statusbar = qx::com::makePtr<QXStatusBar>(m_commandBar.get(), m_progressBar, m_btnCancel);
  connect(m_statusbar.get(), &QXStatusBar::DblClick, this, [this](qint32 pane) { Statusbar_DblClick(pane); });
  // Makes this the status bar for the whole program until the destructor takes it out.
  qx::main::setStatusBar(m_statusbar.get());
  m_atb->setImageManager(m_imageMan.get());
  using qx::com::ObjectRef;
  // The band events pass a general object reference, which is cast back to the toolbar's own class
  // before the handler sees it.
  qx::com::connectEvent(m_atb.get(), &QXToolbar::BandHide, this,
                        [this](ObjectRef band) { ATB_BandHide(band.as<QXToolbarBand>()); });
  qx::com::connectEvent(m_atb.get(), &QXToolbar::BandShow, this,
                        [this](ObjectRef band) { ATB_BandShow(band.as<QXToolbarBand>()); });
  qx::com::connectEvent(m_atb.get(), &QXToolbar::PopupBandOpen, this,
                        [this](ObjectRef band) { ATB_PopupBandOpen(band.as<QXToolbarBand>()); });
  // A command's error ends at the event boundary (the dispatcher has already cleared its busy
  // flag); it is logged, and the status line says which command failed and why, so that a
  // command with nothing to work on does not fail silently.
  qx::com::connectEvent(m_atb.get(), &QXToolbar::Click, this, [this](ObjectRef tool) {
    QXToolbarTool* clicked = tool.as<QXToolbarTool>();
    try {
      ATB_Click(clicked);
    } catch (const ComError& e) {
      WriteLog(QStringLiteral("FQXMain ATB_Click - error %1: %2").arg(e.number()).arg(e.description()));
      tellCommandFailed(clicked, e.description(), e.number());
    } catch (const std::exception& e) {
      WriteLog(QStringLiteral("FQXMain ATB_Click - error: %1").arg(QString::fromLocal8Bit(e.what())));
      // A standard exception has no error number, so 0 is passed; it shows only when the
      // exception's text is blank.
      tellCommandFailed(clicked, QString::fromLocal8Bit(e.what()), 0);
    }
  });

}

// Runs after the toolbar file is loaded, as it works on the bands and tools that came from it. A
// ComError raised in any step ends in Load's error message and the end of the program.
void FQXMain::prepareCommandBars() {
  MainWindowServices& services = mainWindowServices();
  QXToolbar* atb = m_atb.get();
  services.HideBandTools(false);
  services.SetInitialToolStates(false);
  // A user's own toolbar file skips localisation and the font size and zoom lists. The style and
  // font lists and the search tools are set up for either kind of file.
  if (!atb->IsUserTBFile()) {
    LocaliseToolbar(atb);
    services.FillFontSizeCombo(atb);
    services.FillZoomCombo(atb);
  }
  services.FillNamedStyleCombo(atb);
  services.FillFontCombo(atb);
  services.InitSearchTools(atb);

  // These two tools are optional: a toolbar without the first skips the whole block, and the
  // settings are then not read.
  if (const qx::com::Ptr<QXToolbarTool> reference = atb->Tools()->item(QStringLiteral("QXIDM_10055"))) {
    reference->setIgnoreControlText(false);
    reference->setText(wizardSetting(QStringLiteral("WorkReference")));
    if (const qx::com::Ptr<QXToolbarTool> reminder = atb->Tools()->item(QStringLiteral("QXIDM_10056")))
      reminder->setChecked(wizardSetting(QStringLiteral("WorkReferenceReminder")) != u"0");
  }

  const auto setBandCaption = [atb](const QString& bandName, const QString& captionKey) {
    QXToolbarBand* band = atb->Bands()->find(bandName);
    // Unlike the tools above, both bands are required, so a missing one raises an error instead of
    // being skipped.
    if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    band->setCaption(toolCalls().GetToolCaption(captionKey, false));
  };
  setBandCaption(QStringLiteral("id_Modes"), QStringLiteral("id_Modes"));
  setBandCaption(QStringLiteral("id_OSLCCMMangament"), QStringLiteral("QXIDM_10053"));
}

void FQXMain::ShowLoadError() {
  QString text = LocalString(kStringLoadFailed);
  // Names the user's toolbar file when that is the one in use, so the user can tell which file
  // failed. The toolbar may be null here, and the general text is then used.
  if (m_atb && m_atb->IsUserTBFile())
    text += LocalString(kStringLoadFailedUserFile) + kCrLf + kCrLf + toolCalls().GetUserToolbarFile();
  else
    text += LocalString(kStringLoadFailedDefinition);
  ShowMessage(text, qx::win::vbCritical);
  m_loadEnded = true;
  shutdownCalls().EndProgram();
}

void FQXMain::applySavedPosition() {
  const WindowPlacement p = startupSettings().gInitialWindowPos;
  // Only the primary screen is measured, with 1024 by 768 standing in when there is none.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const double screenWidth = qx::ui::twipsX(area.width());
  const double screenHeight = qx::ui::twipsY(area.height());
  // The saved values are in twips. At 15 twips to the pixel a 1920-pixel screen is 28800 wide, so
  // a saved left of 30000 fails and the window is centred; so does a negative left, or a width of
  // 1000 or less.
  if (p.width > 1000 && p.height > 1000 && p.left >= 0 && p.left < screenWidth && p.top >= 0 &&
      p.top < screenHeight) {
    move(qx::ui::pixelsX(p.left), qx::ui::pixelsY(p.top));
    resize(qx::ui::pixelsX(p.width), qx::ui::pixelsY(p.height));
  } else {
    // Centred, keeping the size: whole twips, halved with the remainder dropped.
    const qint64 left = qRound64(screenWidth - qx::ui::twipsX(width())) / 2;
    // For example, at 15 twips to the pixel, a 760-pixel window on a 1080-pixel screen leaves
    // 16200 - 11400 = 4800 twips, and half of that is 2400, or 160 pixels. A window taller than
    // the screen gets a negative top.
    const qint64 top = qRound64(screenHeight - qx::ui::twipsY(height())) / 2;
    move(qx::ui::pixelsX(double(left)), qx::ui::pixelsY(double(top)));
  }
  // Follows the move and resize so that leaving the maximised state returns to that geometry. A
  // saved state of 1, minimised, is not applied again.
  if (p.windowState == 2) setWindowState(windowState() | Qt::WindowMaximized);
  // Until this is set, resize and state events skip MDIForm_Resize. Otherwise the constructor's
  // 1100 by 760 could overwrite the saved placement before it was read.
  m_positionApplied = true;
}

void FQXMain::DoneLoading() {
  WriteLog(QStringLiteral("DoneLoading Start - Showing Browser"));
  // Done while m_suppressDrawing still stands; the menus are loaded after it is cleared.
  mainWindowServices().UpdateEncyclopediaToolStates();
  m_suppressDrawing = false;
  WriteLog(QStringLiteral("DoneLoading End"));
  MainWindowServices& services = mainWindowServices();
  services.LoadMainMenu();
  services.LoadToolsMenu();
  services.LoadReportsMenu();
}

// Replaces the product name that the constructor set as the title.
void FQXMain::FQXMain1_ConfigureForLocalisation() { setWindowTitle(LocalString(kStringCaption)); }

// ---- activation, resizing, Cancel -----------------------------------------------------------

void FQXMain::MDIForm_Activate() {
  // Only the check's side effects matter: its answer is not used, and a component that cannot
  // be made or asked leaves the window as it is.
  try {
    const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(kXmlCommandDialogClass);
    qx::com::call(dialog, "CheckWindowPlacement", {qint32(qx::ui::handleOf(this)), 0});
  } catch (const ComError&) {
  }
}

qint32 FQXMain::currentWindowState() const {
  // Tested first because Qt can hold both states at once: a maximised window that is then
  // minimised must report 1, not 2.
  if (isMinimized()) return 1;
  if (isMaximized()) return 2;
  return 0;
}

void FQXMain::MDIForm_Resize() {
  WindowPlacement& saved = startupSettings().gInitialWindowPos;
  const qint32 now = currentWindowState();
  // The saved state doubles as the previous state, so this test has to run before it is
  // overwritten below. Going from 1 to 0 or 2 is a restore; 0 to 2 is not.
  if (now != 1 && saved.windowState == 1) {
    // The active MDI diagram window has its diagram control activate itself again.
    if (auto* form = qobject_cast<FQXDgmWnd*>(m_activeDiagramForm.data())) {
      qx::engine::DiagramView* control = form->QXDgmCtl1();
      control->DgmActivate(control->hWnd(), -1);
    }
  }
  saved.windowState = now;
  // Position and size are recorded only in the normal state. A maximised window keeps the earlier
  // normal values beside state 2, which is what applySavedPosition needs at the next start.
  if (now == 0) {
    saved.left = qint32(qRound(qx::ui::twipsX(x())));
    saved.top = qint32(qRound(qx::ui::twipsY(y())));
    saved.width = qint32(qRound(qx::ui::twipsX(width())));
    saved.height = qint32(qRound(qx::ui::twipsY(height())));
  }
  // Resize events can arrive before CreateToolbarObjects has made the dock system.
  if (m_dock) m_dock->Resize();
}

void FQXMain::btnCancel_Click() {
  // The request stands whatever the engine answers (or fails to).
  struct CancelRequest {
    // Being a destructor, this runs on every way out, an exception included, and only after the
    // engine has been asked.
    ~CancelRequest() { commandBarsState().gCancelRequested = true; }
  } request;
  // Only the answer 1 disables the button and shows the cancelling text; after any other answer
  // the user can press it again.
  if (engineRequests().StatusClick(kCancelPane) == 1) {
    m_btnCancel->setEnabled(false);
    m_statusbar->SetText(QXStatusBar::PaneMessage, LocalString(kStringCancelling));
  }
}

// ---- window events ---------------------------------------------------------------------------

void FQXMain::closeEvent(QCloseEvent* event) {
  // Turns false only when the question is refused, so an error that ends inside runGuarded leaves
  // the close accepted.
  bool accept = true;
  runGuarded("close", [&] {
    // A further close after unloading is accepted without asking or unloading a second time.
    if (m_unloaded) return;
    qint16 cancel = 0;
    MDIForm_QueryUnload(cancel, 0);
    if (cancel) {
      accept = false;
      return;
    }
    // Required by the call but not read afterwards: once the question has been passed, the close
    // goes ahead.
    qint16 unloadCancel = 0;
    MDIForm_Unload(unloadCancel);
  });
  if (accept)
    event->accept();
  else
    event->ignore();
}

void FQXMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (m_positionApplied) runGuarded("Resize", [this] { MDIForm_Resize(); });
}

void FQXMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimising or maximising is also taken from the state change itself, so the saved state does
  // not depend on a resize event arriving. One action may therefore run MDIForm_Resize twice,
  // which merely records the same values again.
  if (event->type() == QEvent::WindowStateChange && m_positionApplied)
    runGuarded("Resize", [this] { MDIForm_Resize(); });
  else if (event->type() == QEvent::ActivationChange && isActiveWindow())
    runGuarded("Activate", [this] { MDIForm_Activate(); });
}

}  // namespace qx::main
