// The reduced shell's main window offscreen, in a program folder with the shipped toolbar
// definition: loading and placing, the load failures, clicks that open the Customize dialog,
// the edit-dialogs popup, closing; the reduced pending-update pass and search tools; and the
// reduced forms of the command bars, docking and status bar.
#include "reduced/ReducedApplication.h"
#include "reduced/ReducedMainWindow.h"
#include "reduced/ReducedMenus.h"
#include "reduced/ReducedShell.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/commandbars/tests/ToolbarFixture.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/CommandRouting.h"
#include "main/shell/ShellState.h"
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ComError.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/ui/commandbars/CustomizeDialog.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::main::reduced::ReducedMainWindow;

namespace {

// The reduced window's user toolbar file lies in its program folder.
class ReducedShellEngine : public ShellEngine {
 public:
  QString GetUserToolbarFile() override { return reduced::GetUserToolbarFile(); }
};

class ReducedWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    shell = std::make_shared<ReducedShellEngine>();
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    // A case that stopped part way leaves neither the variant nor its keys to the next.
    setShellVariant(ShellVariant::Main);
    qx::ui::setTestKeys(std::nullopt);
    qx::ui::clearModalHandlers();
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
  }
  ReducedMainWindow* makeReduced() {
    delete form.data();
    auto* window = new ReducedMainWindow;
    form = window;
    state().gMainForm = window;
    return window;
  }
  ReducedMainWindow* loadReduced() {
    ReducedMainWindow* window = makeReduced();
    window->Load();
    return window;
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Every file of the program folder with its bytes.
  static QMap<QString, QByteArray> programFolder() {
    QMap<QString, QByteArray> files;
    QDirIterator it(installFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (!path.endsWith(".log") && !path.contains("/registry/")) files.insert(path, readBytes(path));
    }
    return files;
  }
};

// ---- loading ---------------------------------------------------------------------------------

TEST_F(ReducedWindowTest, LoadsTheShippedFileAndPlacesOrCentresItself) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const qint32 screenWidth = qint32(qx::ui::twipsX(screen.width()));
  const struct {
    WindowPlacement saved;
    bool applied;
  } cases[] = {
      {{300, 450, 9000, 6000, 0}, true},         {{300, 450, 1000, 6000, 0}, false},
      {{300, 450, 9000, 1000, 0}, false},        {{-15, 450, 9000, 6000, 0}, false},
      {{300, -15, 9000, 6000, 0}, false},        {{screenWidth, 450, 9000, 6000, 0}, false},
  };
  for (const auto& c : cases) {
    startupSettings().gInitialWindowPos = c.saved;
    ReducedMainWindow* window = makeReduced();
    const QSize before = window->size();
    neighbours->journal.clear();
    window->Load();
    const QString label = QStringLiteral("%1,%2 %3x%4").arg(c.saved.left).arg(c.saved.top).arg(c.saved.width).arg(c.saved.height);
    ASSERT_FALSE(window->loadEnded()) << messages().join("\n").toStdString();
    if (c.applied) {
      EXPECT_EQ(window->pos(), QPoint(qx::ui::pixelsX(c.saved.left), qx::ui::pixelsY(c.saved.top))) << label.toStdString();
    } else {
      const qint64 left = qRound64(qx::ui::twipsX(screen.width()) - qx::ui::twipsX(before.width())) / 2;
      EXPECT_EQ(window->size(), before) << label.toStdString();
      EXPECT_EQ(window->pos().x(), qx::ui::pixelsX(double(left))) << label.toStdString();
    }
  }
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  // Its own steps: no combos filled, no localisation, no macro tool renumbering.
  EXPECT_EQ(neighbours->journal, QStringList({"ResetDrawMenus", "HideBandTools 0", "SetInitialToolStates 0", "InitSearchTools"}));
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  EXPECT_TRUE(form->MenuTimer()->isActive());
  // The colour tools of the shipped file are there.
  EXPECT_TRUE(form->ATB()->Tools()->item("COLOR_PEN"));

  startupSettings().gInitialWindowPos = {300, 450, 9000, 6000, 2};
  ReducedMainWindow* window = loadReduced();
  window->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
  saveShot(window, "reduced-main-window.png");
}

TEST_F(ReducedWindowTest, AMissingOrBrokenToolbarFileEndsTheProgramWithItsMessage) {
  // No definition file: 134, its path, 135.
  const QByteArray shipped = readBytes(definitionFile());
  QFile::remove(definitionFile());
  EXPECT_TRUE(loadReduced()->loadEnded());
  EXPECT_EQ(messages(), QStringList{LocalString(134) + "\r\n" + definitionFile() + "\r\n" + LocalString(135)});
  EXPECT_EQ(shell->programEnds, 1);

  // Built from the definition file, then an error of the tool states: 317 and 319.
  qx::win::MessageBoxService::reset();
  writeFile(definitionFile(), shipped);
  neighbours->failing << "SetInitialToolStates";
  EXPECT_TRUE(loadReduced()->loadEnded());
  EXPECT_EQ(messages(), QStringList{LocalString(317) + LocalString(319)});
  EXPECT_FALSE(neighbours->journal.contains("InitSearchTools"));

  // From the user's file: 317, 318 and its path.
  qx::win::MessageBoxService::reset();
  neighbours->failing.clear();
  ReducedMainWindow* window = loadReduced();
  ASSERT_FALSE(window->loadEnded());
  window->ATB()->Save(reduced::GetUserToolbarFile(), window->Dock()->GetState());
  neighbours->failing << "HideBandTools";
  window = loadReduced();
  EXPECT_TRUE(window->ATB()->IsUserTBFile());
  EXPECT_TRUE(window->loadEnded());
  EXPECT_EQ(messages(), QStringList{LocalString(317) + LocalString(318) + "\r\n\r\n" + reduced::GetUserToolbarFile()});
  EXPECT_EQ(reduced::GetUserToolbarFile(), GetAppPath() + "/" + LocalString(55905) + LocalString(55906));
}

TEST_F(ReducedWindowTest, TheMachineWideSwitchTurnsTheUsageReportOff) {
  for (const bool off : {false, true}) {
    qx::win::HKEY key = 0;
    ASSERT_EQ(qx::win::RegCreateKeyEx(qx::win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", 0, QString(), 0,
                                      qx::win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    qx::win::RegSetValueEx(key, "CEPDisable", qx::win::REG_DWORD, qx::win::regDwordData(off ? 1 : 0));
    qx::win::RegCloseKey(key);
    EXPECT_EQ(loadReduced()->CEPDisabled(), off);
  }
}

// ---- clicks ----------------------------------------------------------------------------------

// The first visible button of a command bar on the window, and its control's tool name.
QToolButton* someToolButton(FQXMain* window) {
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    if (!bar->isVisible()) continue;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
      if (button->isVisible() && button->isEnabled() && button->defaultAction() &&
          !button->defaultAction()->isSeparator())
        return button;
  }
  return nullptr;
}

TEST_F(ReducedWindowTest, AClickOpensTheCustomizeDialogOnlyAfterStartUpAndWhileNothingRuns) {
  ReducedMainWindow* window = loadReduced();
  ASSERT_FALSE(window->loadEnded());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QToolButton* button = someToolButton(window);
  ASSERT_TRUE(button);
  ProgramState& s = state();
  const int beepsBefore = qx::ui::beepCount();
  const auto beeps = [beepsBefore] { return qx::ui::beepCount() - beepsBefore; };

  // Any dialog shown is noted and closed.
  QStringList opened;
  const auto noteDialog = [&opened](QDialog* d) {
    opened << d->metaObject()->className();
    d->reject();
  };

  // Before start-up has finished: nothing.
  s.gStartupDone = false;
  qx::ui::onNextModalDialog(noteDialog);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(beeps(), 0);
  qx::ui::clearModalHandlers();

  // While busy: a beep, no dialog.
  s.gStartupDone = true;
  s.gHoldBackUI = true;
  qx::ui::onNextModalDialog(noteDialog);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(s.gHoldBackUI);
  qx::ui::clearModalHandlers();

  // Otherwise the Customize dialog, a window of its own, until the user closes it.
  s.gHoldBackUI = false;
  QString title;
  bool foundAmongWindows = false;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !foundAmongWindows) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w == d && w->isVisible() && qobject_cast<qx::ui::CustomizeDialog*>(w)) foundAmongWindows = true;
      if (!foundAmongWindows) QTest::qWait(20);
    }
    title = d->windowTitle();
    saveShot(d, "reduced-customize-dialog.png");
    d->reject();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(foundAmongWindows);
  EXPECT_EQ(title, "Customize");
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_FALSE(s.gHoldBackUI);
  EXPECT_EQ(beeps(), 1);
}

// ---- the help command ------------------------------------------------------------------------

// The help command's key table in the reduced shell, which has no key hooks and asks the keyboard
// itself: Ctrl shows the help context, Ctrl+Shift the tool's name, each with a beep when there is
// nothing to show; Shift always beeps, as the reduced shell keeps no caption for it (the main
// program would show the caption); no key opens nothing, as there is no help file. A context
// handed in through InvokeQXHelp reads no key and neither shows nor beeps.
TEST_F(ReducedWindowTest, TheHelpCommandShowsWhatTheKeysAskForOrBeepsAndNeverOpensAHelpFile) {
  ReducedMainWindow* window = loadReduced();
  ASSERT_FALSE(window->loadEnded());
  setShellVariant(ShellVariant::Reduced);
  ProgramState& s = state();
  s.gStartupDone = true;
  QXToolbar* atb = window->ATB();
  QXToolbarBand* draw = atb->Bands()->find("Draw");
  ASSERT_TRUE(draw);
  // A shipped tool of the band with a caption in the caption table, and a macro tool whose help
  // context is its own.
  Ptr<QXToolbarTool> plain;
  for (qint32 i = 0; i < draw->Tools()->Count() && !plain; ++i) {
    const Ptr<QXToolbarTool> tool = draw->Tools()->lookup(i);
    if (tool && !tool->name().startsWith("MAC_") && !toolCalls().GetToolCaption(tool->name(), true).isEmpty())
      plain = tool;
  }
  ASSERT_TRUE(plain);
  const Ptr<QXToolbarTool> macroTool = atb->Tools()->add(61500, "MAC_Report");
  ASSERT_TRUE(macroTool);
  macroTool->setHelpContextID(880);
  const Ptr<QXToolbarTool> macro = draw->Tools()->add(61500, "MAC_Report");
  ASSERT_TRUE(macro);
  const QString plainId = QString::number(plain->toolID());

  enum Active { NoTool, PlainTool, MacroTool };
  const auto select = [&](Active active) {
    const Ptr<QXToolbarTool> tool = active == PlainTool ? plain : active == MacroTool ? macro : nullptr;
    draw->Band()->setSelectedControl(tool ? tool->Control() : nullptr);
  };
  const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, both = ctrl | shift;
  const struct {
    const char* name;
    Qt::KeyboardModifiers keys;
    Active active;
    qint32 handedIn;  // InvokeQXHelp's help id; 0: the command itself
    QString message;  // "" none
    int beeps;
  } cases[] = {
      {"no key, no tool: no help file", none, NoTool, 0, {}, 0},
      {"no key, a tool: no help file", none, PlainTool, 0, {}, 0},
      {"Alt is not in the table", Qt::AltModifier, PlainTool, 0, {}, 0},
      {"ctrl: the tool's id", ctrl, PlainTool, 0, LocalString(29) + plainId, 0},
      {"ctrl: a macro tool's help context", ctrl, MacroTool, 0, LocalString(29) + "880", 0},
      {"ctrl, no tool: a beep", ctrl, NoTool, 0, {}, 1},
      {"ctrl+shift: the tool's name", both, PlainTool, 0, LocalString(345) + plain->name(), 0},
      {"ctrl+shift, no tool: a beep", both, NoTool, 0, {}, 1},
      {"shift, a tool with a caption: only a beep", shift, PlainTool, 0, {}, 1},
      {"shift, no tool: a beep", shift, NoTool, 0, {}, 1},
      {"handed in, no key", none, PlainTool, 4711, {}, 0},
      {"handed in, ctrl", ctrl, PlainTool, 4711, {}, 0},
      {"handed in, ctrl+shift", both, PlainTool, 4711, {}, 0},
      {"handed in, shift", shift, NoTool, 4711, {}, 0},
  };
  const Ptr<reduced::Application> app = qx::com::makePtr<reduced::Application>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qx::win::MessageBoxService::reset();
    select(c.active);
    const QXToolbarTool* active = atb->ActiveTool();
    ASSERT_EQ(active ? active->name() : QString(),
              c.active == PlainTool ? plain->name() : c.active == MacroTool ? macro->name() : QString());
    qx::ui::setTestKeys(c.keys);
    const int beepsBefore = qx::ui::beepCount();
    if (c.handedIn) {
      qint32 id = c.handedIn;
      app->InvokeQXHelp(id);
    } else {
      qint32 id = kHelpCommand;
      ExecuteMenuCommand(id);
    }
    EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(qx::ui::beepCount() - beepsBefore, c.beeps);
    EXPECT_EQ(objectModelState().gHelpContext, 0);
    EXPECT_TRUE(shellState().gHelpToolName.isEmpty());
    EXPECT_TRUE(shellState().gHelpToolCaption.isEmpty());
    EXPECT_FALSE(shellState().gHelpModifiers.ctrl || shellState().gHelpModifiers.ctrlShift ||
                 shellState().gHelpModifiers.shift);
  }

  // Without the test keys the keyboard is asked: Ctrl held on the window system's side.
  qx::ui::setTestKeys(std::nullopt);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  qx::win::MessageBoxService::reset();
  select(PlainTool);
  QTest::keyPress(window->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
  qint32 id = kHelpCommand;
  ExecuteMenuCommand(id);
  QTest::keyRelease(window->windowHandle(), Qt::Key_Control);
  EXPECT_EQ(messages(), QStringList{LocalString(29) + plainId});

  select(NoTool);
  EXPECT_TRUE(shell->helpCalls.isEmpty()) << shell->helpCalls.join("\n").toStdString();
}

// ---- popups, bands, Cancel ------------------------------------------------------------------

TEST_F(ReducedWindowTest, TheEditDialogsPopupLosesItsEntries600To699AndGetsNoneBack) {
  ReducedMainWindow* window = loadReduced();
  QXToolbar* atb = window->ATB();
  QXToolbarBand* band = atb->Bands()->find("id_EditDialogs");
  ASSERT_TRUE(band);
  band->Tools()->RemoveAll();
  const QStringList names = {"QXIDM_599", "QXIDM_600", "QXIDM_650", "QXIDM_699", "QXIDM_700"};
  for (const QString& name : names) {
    const Ptr<QXToolbarTool> tool = atb->Tools()->AddWithCaption(name.mid(6).toInt() + 70000, name, name, 0);
    ASSERT_TRUE(tool);
    band->Tools()->Insert(-1, tool.get());
  }
  neighbours->journal.clear();
  window->ATB_PopupBandOpen(band);
  for (const QString& name : names) {
    const bool kept = name == "QXIDM_599" || name == "QXIDM_700";
    EXPECT_EQ(bool(atb->Tools()->item(name)), kept) << name.toStdString();
    EXPECT_EQ(bool(band->Tools()->item(name)), kept) << name.toStdString();
  }
  EXPECT_EQ(neighbours->journal, QStringList({"ApplyPendingToolUpdates", "RefreshPopupBandTools id_EditDialogs 0"}));
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);

  // The Draw band's events follow the toolbox flag; a hide before the draw bands exist does not.
  QXToolbarBand* draw = atb->Bands()->find("Draw");
  ASSERT_TRUE(draw);
  menusState().gShowDrawToolbox = true;
  menusState().gDrawBandsCreated = false;
  window->ATB_BandHide(draw);
  EXPECT_TRUE(menusState().gShowDrawToolbox);
  menusState().gDrawBandsCreated = true;
  window->ATB_BandHide(draw);
  EXPECT_FALSE(menusState().gShowDrawToolbox);
  window->ATB_BandShow(draw);
  EXPECT_TRUE(menusState().gShowDrawToolbox);

  window->btnCancel_Click();
  EXPECT_TRUE(commandBarsState().gCancelRequested);
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(ReducedWindowTest, ACloseIsRefusedDuringStartUpDeferredWhileBusyAndNeverWritesTheToolbarFile) {
  ProgramState& s = state();
  // During start-up: refused and recorded.
  ReducedMainWindow* window = loadReduced();
  s.gStartupDone = false;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(objectModelState().gShutdownDuringStartup);
  EXPECT_TRUE(log().contains("QueryUnload - shutdown request during startup"));

  // While busy: refused, then carried out by the next tick.
  setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
  s.gStartupDone = true;
  s.gHoldBackUI = true;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(s.gShutdownRequested);
  EXPECT_FALSE(neighbours->journal.contains("EndMain"));
  s.gHoldBackUI = false;
  window->MenuTimer_Timer();
  EXPECT_FALSE(s.gShutdownRequested);
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));

  // A normal close, with and without the tool check: the user toolbar file and the program
  // folder stay as they were; only the tool check names its report file.
  for (const bool toolCheck : {false, true}) {
    loadReduced();
    form->ATB()->Save(reduced::GetUserToolbarFile(), form->Dock()->GetState());
    window = loadReduced();
    ASSERT_TRUE(window->ATB()->IsUserTBFile() || toolCheck);
    commandLineOptions().gToolCheck = toolCheck;
    const auto before = programFolder();
    neighbours->journal.clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(programFolder(), before);
    EXPECT_TRUE(window->bGetDoNotSaveToolbar());
    EXPECT_EQ(neighbours->journal.contains("FinishToolCheck " + GetAppPath() + "/QARepTBF.TBF"), toolCheck);
    EXPECT_EQ(neighbours->only({"CloseAllWindows", "EndMain"}), QStringList({"CloseAllWindows 0 1", "EndMain"}));
    commandLineOptions().gToolCheck = false;
  }
}

// ---- the reduced pending-update pass -----------------------------------------------------------

TEST_F(ReducedWindowTest, ThePendingUpdatePassLeavesEveryNonMacroToolItTurnedOnDisabledAndHidden) {
  ReducedMainWindow* window = loadReduced();
  QXToolbar* atb = window->ATB();
  setShellVariant(ShellVariant::Reduced);  // nothing answers the state query
  const struct {
    const char* name;
    qint32 id;
    qint32 flags;
    bool enabled, visible, checked;
    qint32 after;
  } cases[] = {
      {"QXIDM_91001", 91001, 0x4, false, false, false, 0},
      {"QXIDM_91002", 91002, 0x10, false, false, false, 0},
      {"QXIDM_91003", 91003, 0x400, false, false, true, 0},
      {"QXIDM_91004", 91004, 0x20, false, false, false, 0},
      {"MAC_Module1.Run", 31000, 0x4, true, true, false, 0},
      {"QXIDM_91006", 91006, 0x2 | 0x400, false, false, true, 0},
      {"QXIDM_91007", 91007, 0x8, true, false, false, 0},
      {"QXIDM_91008", 91008, 0x1 | 0x100 | 0x800, true, true, false, 0x101},
  };
  for (const auto& c : cases) {
    const Ptr<QXToolbarTool> tool = atb->Tools()->AddWithCaption(c.id, c.name, c.name, 0);
    ASSERT_TRUE(tool) << c.name;
    tool->setEnabled(true);
    tool->setVisible(true);
    tool->setChecked(false);
    tool->setUpdateFlags(c.flags);
  }
  // Nothing pending: the tools keep their marks, the flags are cleared.
  commandBarsState().gMenusDirty = false;
  menusState().gMenusDue = false;
  menusState().gMenusDelayed = true;
  reduced::ApplyPendingToolUpdates();
  EXPECT_EQ(atb->Tools()->item("QXIDM_91001")->UpdateFlags(), 0x4);
  EXPECT_FALSE(menusState().gMenusDelayed);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);

  menusState().gMenusDue = true;
  reduced::ApplyPendingToolUpdates();
  for (const auto& c : cases) {
    const Ptr<QXToolbarTool> tool = atb->Tools()->item(c.name);
    ASSERT_TRUE(tool) << c.name;
    EXPECT_EQ(tool->Enabled(), c.enabled) << c.name;
    EXPECT_EQ(tool->Visible(), c.visible) << c.name;
    EXPECT_EQ(tool->Checked(), c.checked) << c.name;
    EXPECT_EQ(tool->UpdateFlags(), c.after) << c.name;
  }
  EXPECT_FALSE(menusState().gMenusDue || commandBarsState().gMenusDirty || commandBarsState().gMenuUpdateBusy);
  EXPECT_TRUE(atb->Tools()->item("QXIDM_500")->Enabled());

  // The state query answers 15 and leaves the flags as given.
  qint32 flags = 0x60;
  EXPECT_EQ(GetCommandState(kQueryCommand, "100", flags, nullptr), 15);
  EXPECT_EQ(flags, 0x60);
  setShellVariant(ShellVariant::Main);
}

// With no encyclopedia ever open, the encyclopedia's tools are marked and the next tick is told
// to apply the marks. Two are asked for enabling, but the state query answers no state here, so
// they are marked off and hidden like a command not shown; the rest are marked off.
TEST_F(ReducedWindowTest, TheEncyclopediaToolStatesMarkTheFixedToolsForTheNextTick) {
  ReducedMainWindow* window = loadReduced();
  QXToolbar* atb = window->ATB();
  setShellVariant(ShellVariant::Reduced);
  const QStringList enabled = {"QXIDM_60301", "QXIDM_818"};
  const QStringList disabled = {"QXIDM_30005", "QXIDM_60299", "QXIDM_10007", "QXIDM_145", "QXIDM_140",
                                "QXIDM_731",   "QXIDM_10043", "QXIDM_10048", "QXIDM_826", "QXIDM_827",
                                "QXIDM_828",   "QXIDM_829",   "QXIDM_9"};
  for (const QString& name : enabled + disabled) {
    Ptr<QXToolbarTool> tool = atb->Tools()->item(name);
    if (!tool) tool = atb->Tools()->AddWithCaption(name.mid(6).toInt(), name, name, 0);
    ASSERT_TRUE(tool) << name.toStdString();
    tool->setUpdateFlags(0);
  }
  const Ptr<QXToolbarTool> other = atb->Tools()->item("QXIDM_500");
  ASSERT_TRUE(other);
  other->setUpdateFlags(0);
  commandBarsState().gMenusDirty = false;

  reduced::UpdateEncyclopediaToolStates();
  const qint32 marks = kToolEnablePending | kToolDisablePending | kToolHidePending | kToolShowPending;
  for (const QString& name : enabled)
    EXPECT_EQ(atb->Tools()->item(name)->UpdateFlags() & marks, kToolDisablePending | kToolHidePending)
        << name.toStdString();
  for (const QString& name : disabled)
    EXPECT_EQ(atb->Tools()->item(name)->UpdateFlags() & marks, kToolDisablePending) << name.toStdString();
  EXPECT_EQ(other->UpdateFlags(), 0);
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  // The pending-update pass applies them: every one of these tools is off.
  menusState().gMenusDue = true;
  reduced::ApplyPendingToolUpdates();
  for (const QString& name : enabled + disabled)
    EXPECT_FALSE(atb->Tools()->item(name)->Enabled()) << name.toStdString();
  EXPECT_FALSE(commandBarsState().gMenusDirty);
  setShellVariant(ShellVariant::Main);
}

TEST_F(ReducedWindowTest, TheSearchToolsGetThePromptAndNoHistory) {
  ReducedMainWindow* window = loadReduced();
  QXToolbar* atb = window->ATB();
  const Ptr<QXToolbarTool> search = atb->Tools()->item("QXIDM_10036");
  ASSERT_TRUE(search);
  search->setText("typed");
  search->CBListAddItemAtTop("earlier");
  search->setIgnoreControlText(true);
  reduced::InitSearchTools(atb);
  EXPECT_EQ(search->Text(), LocalString(546));
  EXPECT_EQ(search->ToolTipText(), LocalString(546));
  EXPECT_EQ(search->CBListCount(), 0);
  EXPECT_FALSE(search->IgnoreControlText());
  // Without the search combo nothing happens and nothing is raised.
  atb->Tools()->Remove("QXIDM_10036");
  EXPECT_NO_THROW(reduced::InitSearchTools(atb));
}

// ---- the reduced command bars, docking and status bar -------------------------------------------

class ReducedToolbarTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    setShellVariant(ShellVariant::Reduced);
  }
  void TearDown() override {
    setShellVariant(ShellVariant::Main);
    ToolbarTest::TearDown();
  }
};

TEST_F(ReducedToolbarTest, TheShippedFileLoadsWithItsColourToolsAsPlainTools) {
  commandLineOptions().gQAReporting = true;
  atb->Load(binFolder() + "/qxmodeler.tbf", QString());
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  const struct {
    const char* name;
    qint32 id;
    const char* caption;  // the file's
  } colours[] = {{"COLOR_PEN", 60200, "Line Colour"}, {"COLOR_FILL", 0, "Fill Colour"}, {"COLOR_FONT", 0, "Font Colour"}};
  for (const auto& c : colours) {
    const Ptr<QXToolbarTool> tool = tools()->item(c.name);
    ASSERT_TRUE(tool) << c.name;
    if (c.id) {
      EXPECT_EQ(tool->toolID(), c.id);
    }
    EXPECT_EQ(tool->Caption(), c.caption) << c.name;
    EXPECT_FALSE(bands()->find(c.name)) << c.name << ": no colour popup";
  }
}

TEST_F(ReducedToolbarTest, TheVariantsOfBandsToolsPopupsPanesAndStatusBar) {
  // ReplaceTools copies 9400 and 9401 as well.
  mainTool(9400, "QXIDM_9400");
  mainTool(9401, "QXIDM_9401");
  mainTool(101, "QXIDM_101");
  QXToolbarBand* from = toolbarBand("From", {"QXIDM_9400", "QXIDM_101", "QXIDM_9401"});
  QXToolbarBand* to = toolbarBand("To", {});
  to->ReplaceTools(from);
  EXPECT_EQ(to->Tools()->Count(), 3);
  EXPECT_TRUE(to->Tools()->item("QXIDM_9400") && to->Tools()->item("QXIDM_9401"));

  // A tool missing from the main collection: reported with id and caption, but not 9148, 9400
  // or 9401.
  commandLineOptions().gQAReporting = true;
  tools()->Remove("QXIDM_9400");
  const struct {
    qint32 id;
    const char* name;
    bool reported;
  } missing[] = {{777, "QXIDM_777", true}, {9148, "QXIDM_9148", false}, {9400, "QXIDM_9400", false},
                 {9401, "QXIDM_9401", false}};
  for (const auto& m : missing) {
    qx::win::MessageBoxService::reset();
    to->Tools()->Add(m.id, m.name);
    EXPECT_EQ(messages(), m.reported ? QStringList{QStringLiteral("Toolbar Error - Missing tool from main tools "
                                                                  "collection - '%1' id=%2 caption=''")
                                                       .arg(m.name)
                                                       .arg(m.id)}
                                     : QStringList())
        << m.name;
  }

  // The toolbar popup: the reset entry, and the program's Customize entry visible and enabled
  // in place of the kit's.
  qx::win::MessageBoxService::reset();
  bars->DesignerControls()->Add(qx::ui::ControlButton, qx::ui::CustomizeCommandId, "Customize")->setVisible(false);
  mainTool(10008, "QXIDM_10008", 0, "&Customize...");
  mainTool(10009, "QXIDM_10009", 0, "&Reset Toolbars");
  bars->DesignerControls()->Find(qx::ui::ControlAny, 10008)->setEnabled(false);
  Ptr<qx::ui::CommandBar> popup = bars->buildToolbarPopup(bars->ActiveMenuBar());
  QStringList entries;
  for (const auto& c : popup->controls())
    if (c->Id() != 0)
      entries << QStringLiteral("%1%2%3").arg(c->Id()).arg(c->Visible() ? "" : " hidden").arg(c->Enabled() ? "" : " disabled");
  EXPECT_EQ(entries, (QStringList{"35001 hidden", "10009", "10008"}));
  Ptr<qx::ui::CommandBar> bare = bars->createPopupBar("Toolbars");
  emit bars->CustomizePopupBuilt(qx::com::ObjectRef(Ptr<qx::ui::CommandBar>(bars->ActiveMenuBar())),
                                 qx::com::ObjectRef(bare));
  ASSERT_EQ(bare->Controls()->Count(), 1);
  EXPECT_EQ(bare->Controls()->Item(1)->Id(), 10009);
  EXPECT_EQ(messages().size(), 1);

  // The status bar's Cancel pane, whatever the language.
  QPushButton cancel;
  QProgressBar progress;
  auto statusBar = qx::com::makePtr<QXStatusBar>(bars.get(), &progress, &cancel);
  ASSERT_TRUE(statusBar->statusBar()->FindPane(6));
  EXPECT_EQ(statusBar->statusBar()->FindPane(6)->Text(), " Cancel ");
  EXPECT_EQ(cancel.text(), "Cancel");
}

TEST_F(ReducedWindowTest, NoPaneIsActiveAndThePaneCommandsLeaveThePanesAlone) {
  ReducedMainWindow* window = loadReduced();
  setShellVariant(ShellVariant::Reduced);
  QXDockSystem* dock = window->Dock();
  const QString layout = dock->GetState();
  EXPECT_FALSE(dock->IsActivePane());
  dock->AutoHideAllPanes(true);
  dock->CloseActivePane();
  dock->HideActivePane();
  dock->FloatActivePane();
  dock->HideWorkspace();
  dock->DestroyPaneByID(1);
  EXPECT_EQ(dock->GetState(), layout);
  setShellVariant(ShellVariant::Main);
}

}  // namespace
