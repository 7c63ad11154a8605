// The main window's load: the command bars from the toolbar files, the docking layout, the
// status bar, the saved position, the work reference, the failure roads; activation, resizing,
// the Cancel button and the end of start-up. The screenshots go to QX_SCREENSHOT_DIR, or the
// temporary folder.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/shell/DiagramForms.h"
#include "platform/engine/diagramview/DiagramView.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "main/infrastructure/AppObjects.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

using namespace qx::main;
using namespace qx::main::test;

namespace {

QString screenshotPath(const QString& name) {
  return QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath())).filePath(name);
}

// Titles in menu bar order with their "&" mnemonics; hidden menus are left out, so the expected
// lists name only what a user sees.
QStringList visibleMenuTitles(QMainWindow* window) {
  QStringList titles;
  for (QAction* a : window->menuBar()->actions())
    if (a->isVisible()) titles << a->text();
  return titles;
}

// A pane form with a text, as the browsers and the properties pane are.
QWidget* paneForm(const QString& caption) {
  // Made without a parent, so the test that asks for it deletes it.
  auto* form = new QLabel(caption);
  form->setWindowTitle(caption);
  form->resize(260, 300);
  return form;
}

}  // namespace

// Plays two starts in one process. The first loads from the definition file, docks two panes and
// saves on closing; the second must load from the saved file and offer the same panes their old
// places.
TEST_F(MainWindowTest, AUserSeesMenusToolbarsPanesAndTheStatusBarAndTheNextStartRestoresThem) {
  FQXMain* window = loadWindow();
  ASSERT_FALSE(window->loadEnded()) << messages().join("\n").toStdString();
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  // No user toolbar file exists yet, so the bars come from the definition file; after the close
  // below the same question must be answered with true.
  EXPECT_FALSE(window->ATB()->IsUserTBFile());
  startedWithEncyclopedia();
  window->show();
  window->DoneLoading();

  EXPECT_EQ(visibleMenuTitles(window),
            QStringList({"&File", "&Edit", "&View", "&Insert", "&Diagram", "&Tools", "&Window", "&Help"}));
  qx::ui::CommandBarsFrame* frame = window->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  for (const char* name : {"Standard", "Draw", "Search"}) {
    QToolBar* bar = frame->toolBar(window->ATB()->Bands()->find(name)->Band());
    ASSERT_TRUE(bar) << name;
    EXPECT_TRUE(bar->isVisible()) << name;
  }
  EXPECT_FALSE(window->ATB()->Bands()->find("Matrix")->Visible());
  ASSERT_TRUE(window->Statusbar());
  EXPECT_TRUE(window->Statusbar()->GetState(QXStatusBar::PaneMessage));
  EXPECT_FALSE(window->Statusbar()->GetState(QXStatusBar::PaneCancel));

  // Two panes the user opened: docked at the right and at the bottom.
  QWidget* explorer = paneForm("Explorer");
  QWidget* output = paneForm("Output");
  const qint32 explorerPane =
      window->Dock()->Dock(explorer, QXDOCKState_Left, PaneTypeViewsExplorer, "Explorer", nullptr, true, false, 0);
  const qint32 outputPane =
      window->Dock()->Dock(output, QXDOCKState_Bottom, PaneTypeOutput, "Output", nullptr, true, false, 0);
  // Dock returns the id of the pane it used, and a positive one means the form was docked.
  ASSERT_GT(explorerPane, 0);
  ASSERT_GT(outputPane, 0);
  window->Statusbar()->SetText(QXStatusBar::PaneMessage, "Ready");
  // Lets the pending layout and paint events run, so that the picture shows the docked panes.
  QCoreApplication::processEvents();
  ASSERT_TRUE(qx::ui::saveScreenshot(window, screenshotPath("main-window.png")));

  // Closing saves the toolbar file with the layout of the panes.
  ASSERT_TRUE(closeWindow());
  EXPECT_TRUE(neighbours->journal.contains("EndMain"));
  ASSERT_TRUE(QFile::exists(userToolbarFile()));
  delete explorer;
  delete output;

  // The next start: the command bars come from the user's file; the panes' places are there
  // as empty panes of their types, and the panes opened again take them.
  neighbours->journal.clear();
  // Set back by hand, because the second start runs in the same process and would otherwise find
  // start-up already done.
  state().gStartupDone = false;
  FQXMain* again = loadWindow();
  ASSERT_FALSE(again->loadEnded());
  EXPECT_TRUE(again->ATB()->IsUserTBFile());
  EXPECT_EQ(visibleMenuTitles(again).size(), 8);
  // Maps each restored pane's type to its id. The type is in the low 15 bits of the tag, so the
  // mask 0x7FFF removes whatever the higher bits hold.
  QMap<qint32, qint32> idByType;
  for (const qx::ui::DockingPane* pane : again->ctlDockingPane()->panes())
    idByType.insert(pane->Tag() & 0x7FFF, pane->Id());
  ASSERT_TRUE(idByType.contains(PaneTypeViewsExplorer)) << "the explorer's place";
  ASSERT_TRUE(idByType.contains(PaneTypeOutput)) << "the output's place";
  again->show();
  QWidget* explorerAgain = paneForm("Explorer");
  QWidget* outputAgain = paneForm("Output");
  // The id returned must be the restored pane's own: the form has filled the waiting empty pane
  // and no second one was made beside it.
  EXPECT_EQ(again->Dock()->Dock(explorerAgain, QXDOCKState_Left, PaneTypeViewsExplorer, "Explorer", nullptr, true,
                                false, 0),
            idByType.value(PaneTypeViewsExplorer));
  EXPECT_EQ(
      again->Dock()->Dock(outputAgain, QXDOCKState_Bottom, PaneTypeOutput, "Output", nullptr, true, false, 0),
      idByType.value(PaneTypeOutput));
  QCoreApplication::processEvents();
  ASSERT_TRUE(qx::ui::saveScreenshot(again, screenshotPath("main-window-restored.png")));
  delete form.data();
  delete explorerAgain;
  delete outputAgain;
}

// The journal is compared as a whole, so a step that is added, dropped or moved fails here. Menus
// are reset and tools hidden before the combos are filled, and the search tools come last.
TEST_F(MainWindowTest, LoadRunsItsStepsInOrder) {
  commandLineOptions().gMinimalStart = true;
  FQXMain* window = loadWindow();
  // A minimal start also marks the toolbar as not to be saved.
  EXPECT_TRUE(window->bGetDoNotSaveToolbar());
  EXPECT_EQ(neighbours->journal,
            QStringList({"ResetDrawMenus", "HideBandTools 0", "SetInitialToolStates 0", "FillFontSizeCombo",
                         "FillZoomCombo", "FillNamedStyleCombo", "FillFontCombo", "InitSearchTools"}));
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  EXPECT_EQ(window->NumberOfVisibleDiagrams(), 0);
  // After the load the periodic tick is running, while the timer for reopening waits to be
  // started.
  EXPECT_TRUE(window->MenuTimer()->isActive());
  EXPECT_FALSE(window->ReopenEncy()->isActive());
  EXPECT_EQ(macros->calls, QStringList({"RecomputeNextMacroToolId"}));
  // The two bands whose captions come from the caption table.
  EXPECT_EQ(window->ATB()->Bands()->find("id_Modes")->Caption(), LocalString(47261));
  EXPECT_EQ(window->ATB()->Bands()->find("id_OSLCCMMangament")->Caption(), LocalString(47263));
  // Built from the definition file: localised (the Zoom toolbar's zoom button, for one).
  EXPECT_EQ(window->ATB()->Bands()->find("Zoom")->Tools()->item("QXIDM_64")->Caption(), LocalString(47543));
  const QString text = log();
  EXPECT_LT(text.indexOf("MDI Load"), text.indexOf("app Path is:" + installFolder()));
  EXPECT_EQ(shell->captionRequests, QStringList()) << "the window's own caption lookups bypass the recorder";
}

TEST_F(MainWindowTest, AMissingDefinitionFileEndsTheProgramWithItsPath) {
  // The fixture supplies the definition file, so it is taken away before the window is made.
  QFile::remove(definitionFile());
  // A user file does not help: the definition file is the one checked.
  QDir().mkpath(QFileInfo(userToolbarFile()).path());
  QFile user(userToolbarFile());
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  // The content hardly matters; the file only has to exist, so that a fall back to it would be
  // noticed.
  user.write("<QXToolbar/>");
  user.close();

  FQXMain* window = loadWindow();
  EXPECT_TRUE(window->loadEnded());
  EXPECT_EQ(shell->programEnds, 1);
  ASSERT_EQ(messages().size(), 1);
  // The message is string 134, the path and string 135, each on a line of its own.
  EXPECT_EQ(messages().first(), LocalString(134) + "\r\n" + definitionFile() + "\r\n" + LocalString(135));
  // The mask 0xF0 keeps only the icon bits of the style, and 16 is the critical icon; the button
  // bits are left out of the comparison.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.style & 0xF0, 16);
  EXPECT_TRUE(log().contains("Failed to find " + definitionFile()));
  // The check comes before the toolbar work: not even the first step, ResetDrawMenus, was reached.
  EXPECT_TRUE(neighbours->journal.isEmpty());
}

TEST_F(MainWindowTest, AnErrorAfterTheToolbarLoadEndsTheProgramNamingTheFile) {
  // From the definition file: 317 and 319.
  neighbours->failing << "FillFontCombo";
  FQXMain* window = loadWindow();
  EXPECT_TRUE(window->loadEnded());
  EXPECT_EQ(shell->programEnds, 1);
  EXPECT_EQ(messages(), QStringList({LocalString(317) + LocalString(319)}));
  // InitSearchTools follows FillFontCombo in the load order, so its absence shows that the load
  // stopped at the failing step.
  EXPECT_FALSE(neighbours->journal.contains("InitSearchTools"));

  // From the user's file: 317, 318, two line breaks and the file.
  qx::win::MessageBoxService::reset();
  // The failure is lifted for one load, because that window has to load and close normally to
  // write the user's toolbar file for the second half.
  neighbours->failing.clear();
  loadWindow();
  startedWithEncyclopedia();
  ASSERT_TRUE(closeWindow());
  ASSERT_TRUE(QFile::exists(userToolbarFile()));
  // HideBandTools is the second step, after the toolbar file has been read, so the failure falls
  // where the source of the bars is already known.
  neighbours->failing << "HideBandTools";
  window = loadWindow();
  // Stays true although the load ended, and it is this that makes the message use string 318 and
  // name the file.
  EXPECT_TRUE(window->ATB()->IsUserTBFile());
  EXPECT_TRUE(window->loadEnded());
  EXPECT_EQ(messages(), QStringList({LocalString(317) + LocalString(318) + "\r\n\r\n" + userToolbarFile()}));
}

TEST_F(MainWindowTest, ALayoutTheDockingControlCannotTakeIsIgnored) {
  // A user toolbar file whose layout text is no layout.
  loadWindow();
  // The second argument is the layout text stored with the bars. The bars themselves are saved
  // properly, so only the layout part of the file cannot be used.
  form->ATB()->Save(userToolbarFile(), "this is no layout");
  FQXMain* window = loadWindow();
  EXPECT_FALSE(window->loadEnded());
  // The bad layout does not make the window discard the whole file: the user's bars are still the
  // ones in use, without a message.
  EXPECT_TRUE(window->ATB()->IsUserTBFile());
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  EXPECT_TRUE(commandBarsState().gMenusDirty);
}

// The limits, in twips: left and top must not be negative and must lie below the screen's width
// and height, and width and height must exceed 1000. So 1000 is refused and 1001 accepted, a left
// edge at the screen width is refused, and one 15 twips less is accepted. One bad value rejects
// the whole position.
TEST_F(MainWindowTest, TheSavedPositionIsUsedOnlyWithinItsLimits) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Saved positions are in twips and the screen reports pixels, so the screen size is converted
  // before the edge cases are built from it.
  const qint32 screenWidth = qint32(qx::ui::twipsX(screen.width()));
  const qint32 screenHeight = qint32(qx::ui::twipsY(screen.height()));
  const struct {
    WindowPlacement saved;
    bool applied;
  } cases[] = {
      {{300, 450, 9000, 6000, 0}, true},
      {{300, 450, 1000, 6000, 0}, false},
      {{300, 450, 9000, 1000, 0}, false},
      {{300, 450, 1001, 1001, 0}, true},
      {{-1, 450, 9000, 6000, 0}, false},
      {{300, -15, 9000, 6000, 0}, false},
      {{screenWidth, 450, 9000, 6000, 0}, false},
      {{screenWidth - 15, 450, 9000, 6000, 0}, true},
      {{300, screenHeight, 9000, 6000, 0}, false},
  };
  for (const auto& c : cases) {
    startupSettings().gInitialWindowPos = c.saved;
    // Made and loaded in two steps, so that the window's own size can be noted before Load touches
    // it.
    FQXMain* window = makeWindow();
    const QSize before = window->size();
    window->Load();
    const QString label = QStringLiteral("%1,%2 %3x%4").arg(c.saved.left).arg(c.saved.top).arg(c.saved.width).arg(c.saved.height);
    if (c.applied) {
      // At 15 twips to a pixel, the saved 300 and 450 put the window at 20 and 30 pixels.
      EXPECT_EQ(window->pos(), QPoint(qx::ui::pixelsX(c.saved.left), qx::ui::pixelsY(c.saved.top))) << label.toStdString();
      // At the same scale 9000 by 6000 is 600 by 400 pixels and is compared, while 1001 by 1001 is
      // about 66 pixels each way, so for that case only the position counts.
      const QSize wanted(qx::ui::pixelsX(c.saved.width), qx::ui::pixelsY(c.saved.height));
      // (a size below what the window's bars need is raised by the window)
      if (wanted.width() >= 400 && wanted.height() >= 300) EXPECT_EQ(window->size(), wanted) << label.toStdString();
    } else {
      // Centred with its own size.
      const qint64 left = qRound64(qx::ui::twipsX(screen.width()) - qx::ui::twipsX(before.width())) / 2;
      EXPECT_EQ(window->size(), before) << label.toStdString();
      // The expected left edge is worked out in whole twips and then converted. A 600 pixel window
      // on a 1024 pixel screen gives 15360 less 9000, halved to 3180 twips, which is 212 pixels.
      EXPECT_EQ(window->pos().x(), qx::ui::pixelsX(double(left))) << label.toStdString();
    }
    EXPECT_FALSE(window->isMaximized());
  }
  // State 2 is maximised. The flag is read after show, with the same position that was accepted as
  // a normal one above.
  startupSettings().gInitialWindowPos = {300, 450, 9000, 6000, 2};
  FQXMain* window = loadWindow();
  window->show();
  EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, ResizingKeepsTheSavedPositionAndActivatesTheDiagramOnRestore) {
  FQXMain* window = loadWindow();
  window->show();
  window->setGeometry(QRect(40, 60, 900, 600));
  QCoreApplication::processEvents();
  // A reference to the live setting, so the checks below read what the resize has just stored. At
  // 15 twips to a pixel, 900 by 600 pixels is kept as 13500 by 9000.
  const WindowPlacement& saved = startupSettings().gInitialWindowPos;
  EXPECT_EQ(saved.windowState, 0);
  EXPECT_EQ(saved.width, qRound(qx::ui::twipsX(900)));
  EXPECT_EQ(saved.height, qRound(qx::ui::twipsY(600)));

  // A diagram window: restored from the minimised state, the main window has the MDI diagram
  // window's control activate itself, which takes the focus of its window (a floating diagram
  // window is left alone). The focus is elsewhere in that window before; the periodic tick, which
  // moves the focus to an active diagram window's control too, stays off.
  window->MenuTimer()->stop();
  for (const bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "FQXDgmWnd2" : "FQXDgmWnd");
    QWidget* diagram = nullptr;
    QWidget* control = nullptr;
    if (floating) {
      auto* w = new FQXDgmWnd2(window);
      control = w->QXDgmCtl1();
      diagram = w;
    } else {
      auto* w = new FQXDgmWnd;
      control = w->QXDgmCtl1();
      // Wraps the form in an MDI subwindow that becomes its parent, which is why the end of the
      // loop deletes the parent in this case and the form itself in the floating one.
      window->mdiArea()->addSubWindow(w);
      diagram = w;
    }
    diagram->show();
    // The focus is read from the window that holds the control: the main window for an MDI
    // diagram, the form itself for a floating one. focusWidget() remembers the focus inside a
    // window even when that window is not the active one, so the test does not depend on the
    // desktop activating it.
    QWidget* top = diagram->window();
    auto* elsewhere = new QLineEdit(floating ? diagram : static_cast<QWidget*>(window));
    elsewhere->show();
    QCoreApplication::processEvents();
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(top->focusWidget(), elsewhere);
    window->setActiveDiagramForm(diagram);
    // Puts the window into the minimised state on record without really minimising it. The next
    // resize is then taken as the restore and must set the state back to 0.
    startupSettings().gInitialWindowPos.windowState = 1;
    // Each resize uses a size not used before, because an unchanged size would send no resize
    // event and nothing would be tested.
    window->resize(910, 610);
    QCoreApplication::processEvents();
    EXPECT_EQ(startupSettings().gInitialWindowPos.windowState, 0);
    // For the MDI window the diagram's control now has the focus; for the floating one the focus
    // has stayed where it was.
    EXPECT_EQ(top->focusWidget(), floating ? static_cast<QWidget*>(elsewhere) : control);
    // Only when coming back from the minimised state.
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(top->focusWidget(), elsewhere);
    window->resize(920, 620);
    QCoreApplication::processEvents();
    EXPECT_EQ(top->focusWidget(), elsewhere);
    // Cleared before the diagram is deleted, so that the main window is not left pointing at a
    // form that is gone.
    window->setActiveDiagramForm(nullptr);
    // Deleted before its parent. Qt takes a deleted child out of its parent's list, so it is not
    // deleted a second time with the diagram.
    delete elsewhere;
    delete (floating ? diagram : diagram->parentWidget());
  }
}

// Three clicks: the engine answers 0, the call fails, the engine answers 1. The request is
// recorded each time, but only the answer 1 disables the button and shows string 330.
TEST_F(MainWindowTest, TheCancelButtonAsksTheEngineAndAlwaysRecordsTheRequest) {
  FQXMain* window = loadWindow();
  // The cancel pane is off after a load, so it is turned on first, as it would be while there is
  // something to cancel.
  window->Statusbar()->SetState(QXStatusBar::PaneCancel, true);

  shell->statusClickAnswer = 0;
  window->btnCancel()->click();
  EXPECT_EQ(shell->engineRequests, QStringList({"StatusClick 6"}));
  EXPECT_TRUE(commandBarsState().gCancelRequested);
  EXPECT_TRUE(window->btnCancel()->isEnabled());

  // Set back before each further click, since otherwise the check would only see the request left
  // by the click before.
  commandBarsState().gCancelRequested = false;
  shell->failEngineCall = true;
  window->btnCancel()->click();
  EXPECT_TRUE(commandBarsState().gCancelRequested) << "a failing engine call leaves the request standing";

  commandBarsState().gCancelRequested = false;
  // This answer has to come last: it disables the button, and click() on a disabled button does
  // nothing.
  shell->statusClickAnswer = 1;
  window->btnCancel()->click();
  EXPECT_TRUE(commandBarsState().gCancelRequested);
  EXPECT_FALSE(window->btnCancel()->isEnabled());
  EXPECT_EQ(window->ctlCommandBar()->StatusBar()->FindPane(QXStatusBar::PaneMessage)->Text(), LocalString(330));
}

// Of the reminder values tried, only "0" leaves the tool unchecked; an absent value, "1" and even
// "yes" check it.
TEST_F(MainWindowTest, TheWorkReferenceToolShowsTheSettings) {
  const struct {
    const char* reference;  // nullptr: absent
    const char* reminder;
    bool checked;
  } cases[] = {{"CR-1042", nullptr, true}, {"CR-1042", "0", false}, {nullptr, "1", true}, {"", "yes", true}};
  for (const auto& c : cases) {
    // A null value is written as an empty string, which also overwrites what the previous case
    // stored under the same key.
    const auto set = [](const char* key, const char* value) {
      qx::com::call(QXUtilitiesObject(), "QXSetSetting", {QString(key), QString(value ? value : ""), QString("Wizard")});
    };
    set("WorkReference", c.reference);
    set("WorkReferenceReminder", c.reminder);
    // A new window for each case, because the settings are put into the tools while the window
    // loads.
    FQXMain* window = loadWindow();
    const auto reference = window->ATB()->Tools()->item("QXIDM_10055");
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->Text(), QString(c.reference ? c.reference : "")) << c.reference;
    EXPECT_FALSE(reference->IgnoreControlText());
    EXPECT_EQ(window->ATB()->Tools()->item("QXIDM_10056")->Checked(), c.checked) << (c.reminder ? c.reminder : "-");
  }
}

// The switch is on in quiet mode even with no value present, and otherwise when the value is 1,
// whether stored as a number or as text. An absent value or 0 leaves it off.
TEST_F(MainWindowTest, TheUsageReportSwitch) {
  const struct {
    bool quiet;
    // The type of the variant picks how the value is stored: an int as REG_DWORD, a string as
    // REG_SZ, and an invalid one not at all.
    QVariant machineValue;  // invalid: absent
    bool disabled;
  } cases[] = {{false, QVariant(), false}, {false, 0, false}, {false, 1, true}, {true, QVariant(), true}, {false, "1", true}};
  for (const auto& c : cases) {
    qx::win::HKEY key = 0;
    ASSERT_EQ(qx::win::RegCreateKeyEx(qx::win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", 0, QString(), 0,
                                      qx::win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    // Removes what the previous case left in the registry, or the cases with no value would read
    // an old one. On the first pass there may be nothing to delete, so the result is not looked
    // at.
    qx::win::RegDeleteValue(key, "CEPDisable");
    if (c.machineValue.typeId() == QMetaType::Int)
      qx::win::RegSetValueEx(key, "CEPDisable", qx::win::REG_DWORD, qx::win::regDwordData(c.machineValue.toUInt()));
    else if (c.machineValue.isValid())
      qx::win::RegSetValueEx(key, "CEPDisable", qx::win::REG_SZ, qx::win::regStringData(c.machineValue.toString()));
    qx::win::RegCloseKey(key);
    // Set before the load, since the window works out the switch while loading.
    state().gQuietMode = c.quiet;
    EXPECT_EQ(loadWindow()->CEPDisabled(), c.disabled) << c.quiet << " " << c.machineValue.toString().toStdString();
  }
}

// DoneLoading also ends the suppression of drawing that was in force during start-up, so the test
// turns it on by hand to see it go off.
TEST_F(MainWindowTest, DoneLoadingTellsTheAutomationClientsAboutTheMenus) {
  FQXMain* window = loadWindow();
  window->setSuppressDrawing(true);
  // Drops the entries made by the load, so the comparison covers only what DoneLoading does: the
  // tool states first, then the main, tools and reports menus.
  neighbours->journal.clear();
  window->DoneLoading();
  EXPECT_FALSE(window->SuppressDrawing());
  EXPECT_EQ(neighbours->journal,
            QStringList({"UpdateEncyclopediaToolStates", "LoadMainMenu", "LoadToolsMenu", "LoadReportsMenu"}));
  // Localising sets the window title again from the string table, which is checked against entry
  // 55022.
  window->FQXMain1_ConfigureForLocalisation();
  EXPECT_EQ(window->windowTitle(), LocalString(55022));
}
