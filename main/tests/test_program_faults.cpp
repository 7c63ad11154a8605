// Faults a user met in the running program, each walked in the real program in this process: the
// process entry with every start-up phase and the program's own services, the engine libraries
// of the build and a copy of the sample encyclopedia.
#include "main/Registration.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolbarFileHelpers.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/browser/FDetail.h"
#include "main/startup/BrowserActions.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"
#include "main/tests/ProgramRunFixture.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/controls/QXPropertyEditor.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "testsupport/TestEnvironment.h"

#include QX_ROAD_TEST_PATHS

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QMdiSubWindow>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>

namespace qx::main::test {
namespace {

const QString kPassword = QStringLiteral("faults-password");

// What the program writes to the standard error stream through Qt's messages, while it lives.
QStringList& warnings() {
  static QStringList lines;
  return lines;
}
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) warnings() << text;
}

class ProgramFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList failures = registerInstallation(QString::fromUtf8(QX_PROGRAM), UiMarkers::Full);
    ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_SAMPLE), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallProgramServices();
    qx::win::MessageBoxService::setPresenter([this](const qx::win::MessageBoxRequest& r) {
      messages << r.text;
      std::cerr << "message box: " << r.text.toStdString() << std::endl;
      return qx::win::messageBoxDefaultAnswer(r.style);
    });
    // The log-in gives the sample's user, the open dialog names the copy, the workspace is the first.
    script[QStringLiteral("frmLogin")] = [](QDialog* d) {
      d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
      d->findChild<QLineEdit*>("password")->setText(kPassword);
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    script[QStringLiteral("frmOpenEncyclopedia")] = [this](QDialog* d) {
      d->findChild<QAbstractButton*>("optFile")->click();
      d->findChild<QLineEdit*>("filePath")->setText(sample);
      d->findChild<QAbstractButton*>("cmdOK")->click();
    };
    script[QStringLiteral("frmChooseWorkspace")] = [](QDialog* d) { d->findChild<QAbstractButton*>("cmdOK")->click(); };
    armDialogs();
    warnings().clear();
    previousHandler = qInstallMessageHandler(collectWarnings);
  }

  void TearDown() override {
    qInstallMessageHandler(previousHandler);
    qx::ui::clearModalHandlers();
    ReleaseWindowsBeforeExit();
    qx::win::MessageBoxService::setPresenter({});
  }

  void armDialogs() {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      const auto it = script.find(d->objectName());
      if (it == script.end()) {
        d->reject();
        return;
      }
      it.value()(d);
    });
  }

  // The program started with the arguments, the sample opened at the start, the window shown.
  QMainWindow* start(const QStringList& arguments = {}) {
    const EntryOutcome outcome = Main(arguments);
    if (outcome.endNow) {
      ADD_FAILURE() << "the start ended with " << outcome.exitCode;
      return nullptr;
    }
    auto* window = qobject_cast<QMainWindow*>(state().gMainForm.data());
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    return window;
  }

  // The sample's "Order to Cash" diagram: its id and its type.
  static std::pair<qint32, qint32> orderToCash() {
    qx::engine::Encyclopedia* ency = qx::engine::EngineState::instance().encyclopedia();
    if (!ency) return {0, 0};
    const qx::engine::MetaType* type = ency->metamodel().typeByName(qx::engine::kDiagramClass, "Business Process");
    if (!type) return {0, 0};
    return {ency->store().findByName(qx::engine::kDiagramClass, type->number, "Order to Cash"), type->number};
  }

  // The Search band's text box.
  static QComboBox* searchBox(FQXMain* form) {
    QXToolbarBand* band = form->ATB()->Bands()->Item(QStringLiteral("Search"));
    if (!band) return nullptr;
    const qx::com::Ptr<QXToolbarTool> tool = band->Tools()->item(QStringLiteral("QXIDM_10036"));
    return tool ? qobject_cast<QComboBox*>(qx::ui::windowFromHandle(qx::ui::HWND(tool->CBHwnd()))) : nullptr;
  }

  static void exitProgram(QMainWindow* window) {
    if (QAction* exit = menuAction(window, "File", "Exit")) exit->trigger();
    settle(200);
  }

  QString sample;
  QStringList messages;
  QMap<QString, std::function<void(QDialog*)>> script;
  QtMessageHandler previousHandler = nullptr;
};

// A toolbar file that does not parse is moved aside under a new name and reported once; the
// program starts with the standard bars, and its save at exit leaves the kept file alone.
TEST_F(ProgramFaultsTest, ADamagedToolbarFileIsKeptAsideAndReportedOnce) {
  const QString userFile = GetUserToolbarFile();
  ASSERT_FALSE(userFile.isEmpty());
  QDir().mkpath(QFileInfo(userFile).absolutePath());
  const QByteArray damaged("<?xml version=\"1.0\"?><DesignerFile><CommandBars><CommandBar Title=\"My ");
  {
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  const QString kept = userFile + QStringLiteral(".damaged");
  const QStringList told = messages.filter(userFile);
  ASSERT_EQ(told.size(), 1) << messages.join(" | ").toStdString();
  EXPECT_TRUE(told[0].contains(kept)) << told[0].toStdString();
  QFile keptFile(kept);
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptFile.readAll(), damaged);
  keptFile.close();
  EXPECT_FALSE(menuAction(window, "File", "Exit") == nullptr) << "the standard menus are there";
  exitProgram(window);
  QFile afterExit(kept);
  ASSERT_TRUE(afterExit.open(QIODevice::ReadOnly));
  EXPECT_EQ(afterExit.readAll(), damaged);
}

// The toolbar file written at exit holds every pop-up bar a control of it opens, and no pop-up
// bar that none opens: the next start builds its menus from it without an empty submenu or a
// bar dropped. The draw bands' run-time backups and the menus' run-time lists are the cases.
TEST_F(ProgramFaultsTest, TheToolbarFileWrittenAtExitOpensEveryPopupItHolds) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  const QString userFile = GetUserToolbarFile();
  exitProgram(window);
  qx::xml::Document document = qx::xml::Document::create();
  ASSERT_TRUE(document.load(userFile)) << userFile.toStdString();
  QSet<QString> bars;
  QSet<QString> popups;
  for (const qx::xml::Node& bar : document.selectNodes(QStringLiteral("//CommandBars/CommandBar"))) {
    bars.insert(bar.getAttribute(QStringLiteral("BarID")));
    if (bar.getAttribute(QStringLiteral("Type")) == u"2" && bar.getAttribute(QStringLiteral("Listed")) == u"0" &&
        bar.getAttribute(QStringLiteral("Catalogue")) != u"1")
      popups.insert(bar.getAttribute(QStringLiteral("BarID")) + u' ' + bar.getAttribute(QStringLiteral("Title")));
  }
  ASSERT_FALSE(popups.isEmpty());
  QSet<QString> opened;
  for (const qx::xml::Node& control : document.selectNodes(QStringLiteral("//Control[@CommandBarId]"))) {
    const QString id = control.getAttribute(QStringLiteral("CommandBarId"));
    opened.insert(id);
    EXPECT_TRUE(bars.contains(id)) << "control " << control.getAttribute(QStringLiteral("Id")).toStdString() << " ("
                                   << control.getAttribute(QStringLiteral("Parameter")).toStdString()
                                   << ") opens bar " << id.toStdString() << ", which the file does not hold";
  }
  for (const QString& popup : popups)
    EXPECT_TRUE(opened.contains(popup.section(u' ', 0, 0))) << "no control opens the bar " << popup.toStdString();
}

// The zoom combo on the Zoom toolbar offers the zoom list the program fills for the tool: its
// list opens (the copy on the bar kept an empty list, so only typing worked), while a combo
// whose copy the program fills itself keeps that list.
TEST_F(ProgramFaultsTest, TheZoomComboOnTheToolbarOffersTheZoomList) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  const auto zoomBox = [window]() -> QComboBox* {
    for (QComboBox* box : window->findChildren<QComboBox*>())
      if (box->isVisible() && box->findText(QStringLiteral("75%")) >= 0) return box;
    return nullptr;
  };
  QComboBox* box = nullptr;
  QDeadlineTimer ready(10000);
  do {
    settle();
    box = zoomBox();
  } while (!box && !ready.hasExpired());
  ASSERT_NE(box, nullptr) << "no combo on the bars offers the zoom list";
  for (const char* entry : {"200%", "100%", "50%"}) EXPECT_GE(box->findText(QLatin1String(entry)), 0) << entry;
  // The text-part selector, whose list is filled on its copy on the bar, keeps it.
  bool textParts = false;
  for (QComboBox* other : window->findChildren<QComboBox*>())
    textParts = textParts || (other->isVisible() && other->findText(LocalString(852)) >= 0 && other->count() == 4);
  EXPECT_TRUE(textParts) << "the text-part selector lost its list";
  exitProgram(window);
}

// A start where nothing is wrong says nothing on the standard error stream about the designer
// file, the docking layout or the bars; with the encyclopedia closed the caption is the
// product's title alone.
TEST_F(ProgramFaultsTest, AnOrdinaryStartIsQuietAndTheCaptionHasNoDanglingSeparator) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->windowTitle().contains("Sample")) << window->windowTitle().toStdString();
  for (const QString& line : warnings()) {
    EXPECT_FALSE(line.contains("initial.xcb")) << line.toStdString();
    EXPECT_FALSE(line.contains("docking layout")) << line.toStdString();
    EXPECT_FALSE(line.contains("dropped")) << line.toStdString();
  }
  // The tools follow the open encyclopedia at the main window's next ticks, later on a loaded
  // machine.
  QAction* close = nullptr;
  QDeadlineTimer ready(10000);
  do {
    settle();
    close = menuAction(window, "File", "Close Encyclopedia");
  } while (!(close && close->isEnabled()) && !ready.hasExpired());
  ASSERT_TRUE(close && close->isEnabled());
  close->trigger();
  settle(200);
  EXPECT_EQ(window->windowTitle(), ProductTitle());
  exitProgram(window);
}

// The default layout leaves the diagrams most of the window: no pane docked at a side takes
// more than a quarter of its width, nor one docked below a quarter of its height. The picture browser floats inside the work area, below the
// menu and command bars.
TEST_F(ProgramFaultsTest, TheDefaultLayoutGivesTheDiagramsTheRoomAndFloatingPanesStayBelowTheBars) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  auto* area = window->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_GE(area->width(), window->width() * 2 / 5) << "the diagram area is " << area->width() << " of " << window->width();
  auto* form = qobject_cast<FQXMain*>(window);
  ASSERT_NE(form, nullptr);
  const qx::com::Ptr<QXToolbarTool> pictures = form->ATB()->Tools()->item(QStringLiteral("QXIDM_9"));
  ASSERT_TRUE(pictures);
  form->ATB_Click(pictures.get());
  settle(300);
  QWidget* browser = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w->property("ProgID").toString() == QLatin1String("QXCSInteropUserControls.PicBrowse") && w->isVisible())
      browser = w;
  ASSERT_NE(browser, nullptr);
  const int barsBottom = area->mapToGlobal(QPoint(0, 0)).y();
  EXPECT_GE(browser->window()->geometry().top(), barsBottom)
      << "the floating pane's top " << browser->window()->geometry().top() << ", the work area's " << barsBottom;
  // A pane docked below the diagrams (the preview) leaves them at least half the height.
  QAction* preview = menuAction(window, "View", "Preview");
  ASSERT_TRUE(preview && preview->isEnabled());
  preview->trigger();
  settle(300);
  EXPECT_GE(area->height(), window->height() / 2) << "the diagram area is " << area->height() << " of " << window->height();
  // Search results, docked at the side that already holds a pane, leave the diagrams at least
  // half the width.
  QComboBox* box = searchBox(form);
  ASSERT_TRUE(box && box->lineEdit());
  const int docksBefore = int(window->findChildren<QDockWidget*>().size());
  QStringList shownBefore;
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    if (dock->isVisible()) shownBefore << dock->windowTitle();
  box->lineEdit()->setText(QStringLiteral("Order"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  settle(500);
  QStringList shown;
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    if (dock->isVisible()) shown << dock->windowTitle();
  EXPECT_GT(shown.size(), shownBefore.size()) << "no search results pane among " << shown.join(" | ").toStdString()
                                               << " (docks before: " << docksBefore << ")";
  EXPECT_GE(area->width(), window->width() / 2) << "the diagram area is " << area->width() << " of " << window->width();
  exitProgram(window);
}

// A search that finds nothing shows its results pane with an empty list, not a message that the
// report document cannot be read.
TEST_F(ProgramFaultsTest, ASearchThatFindsNothingShowsAnEmptyList) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  auto* form = qobject_cast<FQXMain*>(window);
  ASSERT_NE(form, nullptr);
  QComboBox* box = searchBox(form);
  ASSERT_TRUE(box && box->lineEdit());
  const auto shownDocks = [window] {
    QStringList shown;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
      if (dock->isVisible()) shown << dock->windowTitle();
    return shown;
  };
  const QStringList before = shownDocks();
  box->lineEdit()->setText(QStringLiteral("zz-no-such-name"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  QTest::qWaitFor([&] { return shownDocks().size() > before.size() || !messages.isEmpty(); }, 10000);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  const QStringList after = shownDocks();
  EXPECT_GT(after.size(), before.size()) << "no results pane among " << after.join(" | ").toStdString();
  bool named = false;
  for (const QString& title : after) named = named || title.contains(QStringLiteral("zz-no-such-name"));
  EXPECT_TRUE(named) << "no pane is headed by the search: " << after.join(" | ").toStdString();
  exitProgram(window);
}

// Started without loading the explorer's tree, the refresh tool (F5) loads it.
TEST_F(ProgramFaultsTest, TheRefreshToolLoadsTheExplorerAfterAStartWithoutAutoLoad) {
  QMainWindow* window = start({QStringLiteral("-noau")});
  ASSERT_NE(window, nullptr);
  const auto loadedTrees = [window] {
    int n = 0;
    for (engine::QXTreeBrowser* t : window->findChildren<engine::QXTreeBrowser*>())
      if (t->isVisible() && t->isLoaded()) ++n;
    return n;
  };
  auto* form = qobject_cast<FQXMain*>(window);
  ASSERT_NE(form, nullptr);
  const auto click = [form](const char* name) {
    const qx::com::Ptr<QXToolbarTool> tool = form->ATB()->Tools()->item(QString::fromLatin1(name));
    ASSERT_TRUE(tool) << name;
    form->ATB_Click(tool.get());
    settle(300);
  };
  click("QXIDM_60299");  // View > Classic Explorer
  ASSERT_TRUE(commandBarsState().gClassicExplorerForm);
  const int before = loadedTrees();
  click("QXIDM_10007");
  EXPECT_GT(loadedTrees(), before);
  exitProgram(window);
}

// A preview pane opened while an item is selected shows that item at once, without waiting for
// the selection to change.
TEST_F(ProgramFaultsTest, APreviewOpenedWithAnItemSelectedShowsIt) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  const auto [diagram, type] = orderToCash();
  ASSERT_GT(diagram, 0);
  // The selection as the explorer left it, handled while no preview was open.
  PendingSelection& selection = state().gPendingSelection;
  selection.Major = qx::engine::kDiagramClass;
  selection.Minor = type;
  selection.Id = diagram;
  selection.SelectionPending = false;
  QAction* preview = menuAction(window, "View", "Preview");
  ASSERT_TRUE(preview && preview->isEnabled());
  preview->trigger();
  settle(500);
  QStringList titles;
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    if (dock->isVisible()) titles << dock->windowTitle();
  EXPECT_TRUE(titles.contains("Order to Cash (Business Process)")) << titles.join(" | ").toStdString();
  exitProgram(window);
}

// File > Close Diagram is on only while a diagram window is active: off with none open, on
// once one opens, off again after it closed it.
TEST_F(ProgramFaultsTest, CloseDiagramIsOnOnlyWhileADiagramWindowIsActive) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  auto closeDiagram = [&] {
    settle(200);
    return menuAction(window, "File", "Close Diagram");
  };
  QAction* close = closeDiagram();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->isEnabled()) << "no diagram is open";
  const qint32 diagram = orderToCash().first;
  ASSERT_GT(diagram, 0);
  ASSERT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, diagram, false, true, 0));
  auto* area = window->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  settle(300);
  ASSERT_EQ(area->subWindowList().size(), 1);
  close = closeDiagram();
  ASSERT_TRUE(close && close->isEnabled());
  close->trigger();
  settle(300);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  close = closeDiagram();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->isEnabled()) << "the diagram was closed";
  exitProgram(window);
}

// Matrix Viewer from the classic explorer's pop-up: on a matrix it opens the matrix window; on a
// definition that is no matrix the user is told why nothing opens (and the log says so too).
TEST_F(ProgramFaultsTest, MatrixViewerFromTheExplorerOpensAMatrixAndSaysWhyNotForOtherItems) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  auto* form = qobject_cast<FQXMain*>(window);
  ASSERT_NE(form, nullptr);
  const qx::com::Ptr<QXToolbarTool> classic = form->ATB()->Tools()->item(QStringLiteral("QXIDM_60299"));
  ASSERT_TRUE(classic);
  if (!commandBarsState().gClassicExplorerForm) form->ATB_Click(classic.get());
  settle(300);
  engine::QXTreeBrowser* tree = nullptr;
  for (engine::QXTreeBrowser* t : window->findChildren<engine::QXTreeBrowser*>())
    if (t->isVisible() && t->isLoaded()) tree = t;
  ASSERT_NE(tree, nullptr) << "no explorer tree is shown";
  qx::engine::Encyclopedia* ency = qx::engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr);
  const auto idOf = [&](const char* typeName, const char* name) {
    const qx::engine::MetaType* type = ency->metamodel().typeByName(qx::engine::kDefinitionClass, QLatin1String(typeName));
    return type ? ency->store().findByName(qx::engine::kDefinitionClass, type->number, QLatin1String(name)) : 0;
  };
  QMdiArea* area = window->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  // Right-clicks the item in the tree and chooses Matrix Viewer in its pop-up.
  const auto matrixViewer = [&](qint32 id, const QString& itemType) {
    engine::TreeBrowserModel* model = tree->model();
    const qx::engine::MetaType* type = ency->metamodel().typeByName(qx::engine::kDefinitionClass, itemType);
    ASSERT_NE(type, nullptr);
    const QModelIndex typeRow = model->typeIndex(qx::engine::kDefinitionClass, type->number);
    ASSERT_TRUE(typeRow.isValid()) << itemType.toStdString();
    tree->view()->expand(model->parent(typeRow));
    tree->view()->expand(typeRow);
    while (model->canFetchMore(typeRow)) model->fetchMore(typeRow);
    const QModelIndex row = model->itemIndex(id);
    ASSERT_TRUE(row.isValid());
    tree->view()->scrollTo(row);
    const QPoint at = tree->view()->visualRect(row).center();
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    settle();
    bool chosen = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      user.stop();
      for (QAction* a : menu->actions())
        if (!chosen && a->text() == u"Matrix Viewer" && a->isEnabled()) {
          chosen = true;
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
        }
      if (!chosen) menu->close();
    });
    user.start();
    QTest::mouseClick(tree->view()->viewport(), Qt::RightButton, {}, at);
    settle(300);
    EXPECT_TRUE(chosen) << "Matrix Viewer is not offered";
  };

  const qint32 erp = idOf("Application System", "ERP");
  ASSERT_GT(erp, 0);
  const int before = int(area->subWindowList().size());
  matrixViewer(erp, QStringLiteral("Application System"));
  EXPECT_EQ(int(area->subWindowList().size()), before);
  ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages[0].contains("ERP") && messages[0].contains("matrix")) << messages[0].toStdString();

  messages.clear();
  const qint32 matrix = idOf("Matrix", "Systems and Tasks");
  ASSERT_GT(matrix, 0);
  matrixViewer(matrix, QStringLiteral("Matrix"));
  QTest::qWaitFor([&] { return int(area->subWindowList().size()) == before + 1; }, 10000);
  ASSERT_EQ(int(area->subWindowList().size()), before + 1) << "no matrix window opened";
  EXPECT_TRUE(area->subWindowList().last()->windowTitle().contains("Systems and Tasks"))
      << area->subWindowList().last()->windowTitle().toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  exitProgram(window);
}

// An item whose name (written by another program) is 10 MB long, clicked in the classic
// explorer: the properties pane's title and grid show the name cut to what can be seen, and
// the store keeps the whole name.
TEST_F(ProgramFaultsTest, AnItemWithAHugeNameIsShownCutAndKeptWhole) {
  const QString longName = QStringLiteral("Receive Order ") + QString(10 * 1024 * 1024, QLatin1Char('n'));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(sample).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE Entity SET Name = ? WHERE Name = 'Receive Order' AND Class = 3", -1, &st, nullptr), SQLITE_OK);
    const QByteArray utf8 = longName.toUtf8();
    sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    EXPECT_GE(sqlite3_changes(db), 1);
    sqlite3_close(db);
  }
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  qx::engine::QXTreeBrowser* tree = nullptr;
  for (qx::engine::QXTreeBrowser* t : window->findChildren<qx::engine::QXTreeBrowser*>())
    if (t->isVisible() && t->isLoaded()) tree = t;
  if (!tree) {
    if (QAction* classic = menuAction(window, "View", "Classic Explorer")) classic->trigger();
    settle(200);
    for (qx::engine::QXTreeBrowser* t : window->findChildren<qx::engine::QXTreeBrowser*>())
      if (t->isVisible() && t->isLoaded()) tree = t;
  }
  ASSERT_NE(tree, nullptr);
  qx::engine::TreeBrowserModel* model = tree->model();
  std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& parent) -> QModelIndex {
    if (model->canFetchMore(parent)) model->fetchMore(parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex i = model->index(r, 0, parent);
      const qx::engine::TreeBrowserModel::Node* n = model->node(i);
      if (!n) continue;
      if (n->kind == qx::engine::TreeBrowserModel::Item && n->itemClass == 3 && n->name.startsWith(u"Receive Order ")) return i;
      if (n->kind != qx::engine::TreeBrowserModel::Item) {
        tree->view()->expand(i);
        if (const QModelIndex found = walk(i); found.isValid()) return found;
      }
    }
    return {};
  };
  const QModelIndex item = walk(model->rootIndex());
  ASSERT_TRUE(item.isValid());
  tree->view()->scrollTo(item);
  settle(100);
  QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, tree->view()->visualRect(item).center());
  settle(300);
  // The pane's title: the name cut to what can be seen.
  QString title;
  for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    if (dock->isVisible() && dock->windowTitle().startsWith(u"Receive Order ")) title = dock->windowTitle();
  EXPECT_TRUE(title.startsWith(longName.left(100)) && title.size() <= qx::gfx::kShownTextLength + 1) << title.size();
  // The grid: the item's properties read through the pane's one read, its name cut.
  FDetail* detail = window->findChild<FDetail*>();
  ASSERT_NE(detail, nullptr);
  auto* editor = qobject_cast<qx::engine::QXPropertyEditor*>(detail->editor());
  ASSERT_NE(editor, nullptr);
  const QList<qx::engine::QXPropertyEditor::Row> rows = editor->rows();
  ASSERT_GT(rows.size(), 1) << "the definition's properties are shown";
  EXPECT_EQ(rows[0].label, "Name");
  EXPECT_TRUE(longName.startsWith(rows[0].value) && rows[0].value.size() <= qx::gfx::kShownTextLength) << rows[0].value.size();
  // The store keeps the whole name.
  exitProgram(window);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(sample).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Name FROM Entity WHERE Name LIKE 'Receive Order n%' AND Class = 3", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), longName);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Two symbols selected by a click and a Ctrl+click: the properties pane shows neither; deleted
// with the Delete key, the window's list of selected symbols loses them too, so the pane follows
// the next click (it showed the first deleted symbol for good, every later click taken for a
// multiple selection).
TEST_F(ProgramFaultsTest, ThePropertiesPaneFollowsTheSelectionAfterSelectedSymbolsAreDeleted) {
  QMainWindow* window = start();
  ASSERT_NE(window, nullptr);
  const qint32 diagram = orderToCash().first;
  ASSERT_GT(diagram, 0);
  ASSERT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, diagram, false, true, 0));
  settle(300);
  auto* area = window->findChild<QMdiArea*>();
  ASSERT_TRUE(area && area->activeSubWindow());
  area->activeSubWindow()->showMaximized();
  settle(100);
  qx::engine::DiagramView* view = area->activeSubWindow()->findChild<qx::engine::DiagramView*>();
  ASSERT_TRUE(view && view->diagram());
  QList<qint32> nodes;
  for (const qx::engine::DiagramSymbol& s : view->diagram()->document.symbols())
    if (!s.isLine() && s.definitionId && view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle && !s.record.item.name.isEmpty())
      nodes << s.handle;
  ASSERT_GE(nodes.size(), 3) << "no three named nodes shown whole";
  const QString third = view->diagram()->document.symbol(nodes[2])->record.item.name;
  auto propertiesTitle = [&] {
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
      if (dock->isVisible() && dock->windowTitle().endsWith(u"Properties")) return dock->windowTitle();
    return QString();
  };
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[0]).center());
  settle(300);
  FDetail* detail = window->findChild<FDetail*>();
  ASSERT_TRUE(detail && detail->editorExtender());
  ASSERT_TRUE(detail->editorExtender()->visible()) << "the pane shows the first symbol";
  QTest::keyPress(view->viewport(), Qt::Key_Control, Qt::ControlModifier);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->symbolViewRect(nodes[1]).center());
  QTest::keyRelease(view->viewport(), Qt::Key_Control);
  settle(300);
  ASSERT_EQ(view->diagram()->selection.size(), 2);
  // Two symbols selected: the pane shows neither's properties (it kept the first's).
  EXPECT_FALSE(detail->editorExtender()->visible()) << "the pane shows one symbol's properties of two selected";
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view->viewport(), Qt::Key_Delete);
  settle(200);
  ASSERT_EQ(view->diagram()->document.symbol(nodes[0]), nullptr) << "the delete did not run";
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[2]).center());
  settle(300);
  EXPECT_TRUE(propertiesTitle().startsWith(third + " (")) << propertiesTitle().toStdString();
  exitProgram(window);
}

}  // namespace
}  // namespace qx::main::test
