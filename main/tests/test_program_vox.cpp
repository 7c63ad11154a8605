// Drawings (diagrams of the metamodel's drawing type) in the real program, in this process: the
// process entry with every start-up phase, the program's own external diagram editor and the
// engine libraries of the build, on a copy of the sample encyclopedia. A drawing is created as
// a macro creates one, drawn with the editor's tools and a double click, worked with the main
// window's Edit menu, saved, closed and shown again; what was drawn is found on screen and in
// the encyclopedia's file. A drawing another session edits opens read-only; one this program
// edits is held against that session; a deleted drawing leaves no file behind.
#include "main/Registration.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/menus/MenusState.h"
#include "main/tests/ProgramRunFixture.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/frmDisplay.h"
#include "main/startup/BrowserActions.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/VoxEditor.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include QX_VOX_TEST_PATHS

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QDialog>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qx::main::test {
namespace {

using engine::EngineState;
using qx::ui::VoxEditor;
using qx::ui::VoxElement;
using qx::ui::VoxView;

constexpr qint32 kSketchType = 80;

// The stored file's text from the encyclopedia's file through a connection of its own ("" when
// there is none).
QString storedFile(const QString& file, const QString& name) {
  sqlite3* db = nullptr;
  QString text;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Data FROM Files WHERE Name = ? COLLATE NOCASE ORDER BY WID", -1, &st, nullptr) ==
        SQLITE_OK) {
      const QByteArray bytes = name.toUtf8();
      sqlite3_bind_text(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return text;
}

class ProgramVoxTest : public ProgramRunTest {
 protected:
  ProgramVoxTest() : ProgramRunTest(QX_PROGRAM, QX_SAMPLE) {}

  // The start asks for the login and offers the open dialog: the sample is opened. The editor's
  // text prompt takes the next of `typed`.
  void armDialogs() override {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      const QString name = d->objectName();
      if (name == u"frmLogin") {
        d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
        d->findChild<QLineEdit*>("password")->setText("vox-password");
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmOpenEncyclopedia" && !opened) {
        opened = true;
        d->findChild<QAbstractButton*>("optFile")->click();
        d->findChild<QLineEdit*>("filePath")->setText(sample);
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmChooseWorkspace") {
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"dlgPromptInput" && !typed.isEmpty()) {
        d->findChild<QLineEdit*>("txtInput")->setText(typed.takeFirst());
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else {
        d->reject();
      }
    });
  }

  QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(state().gMainForm.data()); }
  engine::QXTreeBrowser* explorerTree() const {
    for (engine::QXTreeBrowser* t : mainWindow()->findChildren<engine::QXTreeBrowser*>())
      if (t->isVisible() && t->isLoaded()) return t;
    return nullptr;
  }

  // The user double-clicks the diagram under its type in the classic explorer (opened through
  // the View menu when not shown).
  void openFromExplorer(qint32 id) {
    if (!explorerTree()) {
      QAction* classic = menuAction(mainWindow(), "View", "Classic Explorer");
      ASSERT_NE(classic, nullptr);
      classic->trigger();
      settle();
    }
    engine::QXTreeBrowser* tree = explorerTree();
    ASSERT_NE(tree, nullptr) << "no explorer tree is shown";
    engine::TreeBrowserModel* model = tree->model();
    const QModelIndex sketches = model->typeIndex(engine::kDiagramClass, kSketchType);
    ASSERT_TRUE(sketches.isValid()) << "the explorer does not list the drawing type";
    tree->view()->expand(model->parent(sketches));
    tree->view()->expand(sketches);
    while (model->canFetchMore(sketches)) model->fetchMore(sketches);
    const QModelIndex row = model->itemIndex(id);
    ASSERT_TRUE(row.isValid()) << "the explorer does not list the drawing " << id;
    tree->view()->scrollTo(row);
    const QPoint at = tree->view()->visualRect(row).center();
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    settle();
  }
  // The external window of a diagram (tag "VOX" and its id), when open.
  FGenericMDI* windowOf(qint32 ddId) const {
    for (QMdiSubWindow* sub : mainWindow()->findChild<QMdiArea*>()->subWindowList())
      if (auto* w = qobject_cast<FGenericMDI*>(sub->widget()); w && w->isVisible() && w->Tag() == "VOX" + QString::number(ddId))
        return w;
    return nullptr;
  }
  static VoxEditor* editorOf(FGenericMDI* window) {
    return window ? qobject_cast<VoxEditor*>(FGenericMDI::hostedObject(window->ctlUserWithEvents())) : nullptr;
  }
  // The window comes forward as the active child, as a click on it makes it.
  void activate(FGenericMDI* window) {
    mainWindow()->findChild<QMdiArea*>()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandsState().gActiveEditorChild.data() == editorOf(window); }, 10000))
        << "the drawing's editor did not become the active editor";
  }
  // The Edit menu's entries of these texts that are on now (brought up to date as the menu opens).
  QStringList enabledNow(const QStringList& texts) {
    QStringList on;
    for (const QString& t : texts)
      if (QAction* a = menuAction(mainWindow(), "Edit", t); a && a->isEnabled()) on << t;
    return on;
  }
  // The program's menu timer has no pending work: the tools show the editor's answers. (Opening
  // a menu marks the menus for another pass, so the menus are read only between passes.)
  static bool menusSettled() { return !commandBarsState().gMenusDirty && !menusState().gMenusDue; }
  // The Edit menu's entries that are on once the program has taken up the editor's state: the
  // expected ones, or what is on when they do not come within the limit.
  QStringList enabled(const QStringList& texts, const QStringList& expected) {
    QStringList now;
    QTest::qWaitFor([&] { return menusSettled() && (now = enabledNow(texts)) == expected; }, 10000);
    return now;
  }
  void click(const QString& menu, const QString& text) {
    QAction* a = nullptr;
    QTest::qWaitFor([&] { return menusSettled() && (a = menuAction(mainWindow(), menu, text)) && a->isEnabled(); }, 10000);
    ASSERT_NE(a, nullptr) << "no " << menu.toStdString() << " > " << text.toStdString();
    ASSERT_TRUE(a->isEnabled()) << menu.toStdString() << " > " << text.toStdString() << " is off";
    // The user works in the drawing: its view has the focus (the program sends the clipboard
    // commands to an editor only while it has it).
    if (VoxEditor* editor = qobject_cast<VoxEditor*>(commandsState().gActiveEditorChild.data())) {
      mainWindow()->activateWindow();
      editor->view()->setFocus(Qt::OtherFocusReason);
    }
    a->trigger();
    settle();
  }
  static QStringList texts(const VoxEditor* editor) {
    QStringList t;
    for (const VoxElement& e : editor->drawing().elements) t << e.text;
    return t;
  }

  bool opened = false;
  QStringList typed;
};

const QStringList kEditCommands{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};

TEST_F(ProgramVoxTest, ADrawingIsCreatedDrawnSavedClosedAndShownAgain) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1200, 850);
  window->show();
  window->activateWindow();
  settle();
  ASSERT_NE(EngineState::instance().encyclopedia(), nullptr) << "the sample did not open";
  // The editor's text prompt as a dialog (offscreen the program answers prompts as cancelled).
  qx::ui::installPromptDialogs();

  // The metamodel's drawing type is the external editor's.
  QVariantList isVox{kSketchType, 0};
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXIsThisaVOXDiagramType", isVox).toInt(), 0);
  EXPECT_NE(isVox[1].toInt(), 0);

  // A macro creates a drawing: it is stored at once and opens in the external editor's window.
  const qx::com::ObjectRef ency(objectModelState().gEncyclopedia);
  ASSERT_TRUE(ency);
  const qx::com::ObjectRef dgm =
      qx::com::toObjectRef(qx::com::call(ency, "CreateDiagram", {QStringLiteral("Workshop Sketch"), kSketchType}));
  ASSERT_TRUE(dgm);
  const qint32 id = qx::com::get(dgm, "ddId").toInt();
  ASSERT_GT(id, 0) << "the drawing was not stored";
  EXPECT_EQ(qx::com::get(dgm, "TypeName").toString(), "Sketch");
  FGenericMDI* sketch = windowOf(id);
  ASSERT_NE(sketch, nullptr) << "no external window for the new drawing";
  EXPECT_EQ(sketch->windowTitle(), "Workshop Sketch (Sketch)");
  VoxEditor* editor = editorOf(sketch);
  ASSERT_NE(editor, nullptr) << "the window does not host the program's drawing editor";
  EXPECT_FALSE(editor->isReadOnly());
  activate(sketch);
  EXPECT_EQ(enabled(kEditCommands, QStringList{}), QStringList{}) << "an empty drawing offers no edit command";

  // The user draws a rectangle, names it with a double click, and writes a text.
  // The user draws a rectangle by dragging its outline: it lands where it was dragged.
  editor->toolBar()->findChild<QAction*>("voxRectangle")->trigger();
  QTest::mousePress(editor->view()->viewport(), Qt::LeftButton, {}, QPoint(120, 90));
  QTest::mouseMove(editor->view()->viewport(), QPoint(200, 130));
  QTest::mouseRelease(editor->view()->viewport(), Qt::LeftButton, {}, QPoint(300, 170));
  ASSERT_EQ(editor->drawing().elements.size(), 1);
  EXPECT_EQ(editor->drawing().elements.first().rect,
            QRectF(editor->view()->mapToScene(QPoint(120, 90)), editor->view()->mapToScene(QPoint(300, 170))));
  const qint32 shape = editor->drawing().elements.first().id;
  VoxView* view = editor->view();
  const QPoint onShape = view->mapFromScene(editor->itemOf(shape)->sceneBoundingRect().center());
  typed << "Packing table";
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onShape);
  settle();
  EXPECT_EQ(editor->drawing().find(shape)->text, "Packing table");
  typed << "Ship before noon";
  editor->toolBar()->findChild<QAction*>("voxText")->trigger();
  settle();
  EXPECT_EQ(texts(editor), (QStringList{"Packing table", "Ship before noon"}));
  EXPECT_TRUE(editor->isDirty());
  const QStringList drawn{"Undo", "Cut", "Copy", "Delete", "Select All"};  // the new text is selected
  EXPECT_EQ(enabled(kEditCommands, drawn), drawn);
  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/vox-drawn.png"));

  // Undo and Redo from the Edit menu; Copy and Paste make a second text.
  click("Edit", "Undo");
  EXPECT_EQ(texts(editor), QStringList{"Packing table"});
  const QStringList both{"Undo", "Redo"};
  EXPECT_EQ(enabled(both, both), both);
  click("Edit", "Redo");
  EXPECT_EQ(texts(editor), (QStringList{"Packing table", "Ship before noon"}));
  const qint32 text = editor->drawing().elements.last().id;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->mapFromScene(editor->itemOf(text)->sceneBoundingRect().center()));
  ASSERT_EQ(editor->selectedIds(), QList<qint32>{text}) << "the click did not select the text";
  click("Edit", "Copy");
  click("Edit", "Paste");
  EXPECT_EQ(texts(editor), (QStringList{"Packing table", "Ship before noon", "Ship before noon"}));
  click("Edit", "Delete");
  EXPECT_EQ(texts(editor), (QStringList{"Packing table", "Ship before noon"}));

  // Saved with the main window's save: the stored drawing file holds both.
  const QString file = engine::ModelStore::dgxFileName(id);
  EXPECT_EQ(qx::com::call(dgm, "GetProperty", {QStringLiteral("DGX File Name")}).toString(), file);
  click("File", "Save Diagram");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isDirty(); }, 10000)) << "the drawing was not saved";
  const QString stored = storedFile(sample, file);
  EXPECT_TRUE(stored.contains("Packing table") && stored.contains("Ship before noon")) << stored.toStdString();

  // Hidden (the window closes without a question) and shown again: the drawing is there.
  qx::com::call(dgm, "Hide");
  settle();
  EXPECT_EQ(windowOf(id), nullptr) << "the window did not close";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  QVariant again = id;
  const qx::com::ObjectRef shown = qx::com::toObjectRef(qx::com::call(ency, "GetDiagramById", {again}));
  ASSERT_TRUE(shown);
  qx::com::call(shown, "Show");
  settle();
  sketch = windowOf(id);
  editor = editorOf(sketch);
  ASSERT_NE(editor, nullptr) << "Show opened no editor";
  EXPECT_EQ(texts(editor), (QStringList{"Packing table", "Ship before noon"}));
  EXPECT_EQ(editor->drawing().find(shape)->kind, VoxElement::Rectangle);
  EXPECT_FALSE(editor->isDirty());

  // A change left unsaved is asked about when the window closes; the answer (save) stores it.
  activate(sketch);
  editor->toolBar()->findChild<QAction*>("voxEllipse")->trigger();
  QTest::mouseClick(editor->view()->viewport(), Qt::LeftButton, {}, QPoint(400, 260));
  ASSERT_EQ(editor->drawing().elements.size(), 3);
  qobject_cast<QMdiSubWindow*>(sketch->parentWidget())->close();
  settle();
  EXPECT_EQ(windowOf(id), nullptr);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Workshop Sketch")) << messages[0].toStdString();
  EXPECT_TRUE(storedFile(sample, file).contains("ellipse"));
}

TEST_F(ProgramVoxTest, TheSampleDrawingOpensFromTheBrowser) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1200, 850);
  window->show();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";
  const qint32 id = ency->store().findByName(engine::kDiagramClass, kSketchType, "Order Desk Layout");
  ASSERT_GT(id, 0) << "the sample has no drawing";

  // The user finds the drawing under its type in the classic explorer and double-clicks it.
  openFromExplorer(id);
  FGenericMDI* sketch = windowOf(id);
  VoxEditor* editor = editorOf(sketch);
  ASSERT_NE(editor, nullptr) << "the browser's open gave no drawing window";
  EXPECT_EQ(texts(editor), (QStringList{"Order desk", "Customer", "Warehouse", "orders", "picks",
                                        "Drawn in the sales workshop"}));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  activate(sketch);
  EXPECT_EQ(enabled(kEditCommands, QStringList{"Select All"}), QStringList{"Select All"});
  click("Edit", "Select All");
  EXPECT_EQ(editor->selectedIds().size(), 6);
  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/vox-sample.png"));
}

// A drawing once closed is opened again as a user finds it: from a double-click on it among the
// search toolbar's results, and from the explorer.
TEST_F(ProgramVoxTest, AClosedDrawingOpensAgainFromTheSearchResultsAndTheExplorer) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  auto* window = qobject_cast<FQXMain*>(mainWindow());
  ASSERT_NE(window, nullptr);
  window->resize(1200, 850);
  window->show();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";
  const qint32 id = ency->store().findByName(engine::kDiagramClass, kSketchType, "Order Desk Layout");
  ASSERT_GT(id, 0) << "the sample has no drawing";
  const auto closeDrawing = [&] {
    if (FGenericMDI* w = windowOf(id)) qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    settle();
    ASSERT_EQ(windowOf(id), nullptr);
  };

  // The search toolbar finds the drawing; a double-click on its row opens it.
  QXToolbarBand* band = window->ATB()->Bands()->Item(QStringLiteral("Search"));
  ASSERT_NE(band, nullptr);
  const qx::com::Ptr<QXToolbarTool> tool = band->Tools()->item(QStringLiteral("QXIDM_10036"));
  auto* box = tool ? qobject_cast<QComboBox*>(qx::ui::windowFromHandle(qx::ui::HWND(tool->CBHwnd()))) : nullptr;
  ASSERT_TRUE(box && box->lineEdit());
  const QList<frmDisplay*> before = window->findChildren<frmDisplay*>();
  box->lineEdit()->setText(QStringLiteral("Order Desk"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  frmDisplay* results = nullptr;
  QTest::qWaitFor([&] {
    for (frmDisplay* f : window->findChildren<frmDisplay*>())
      if (!before.contains(f)) results = f;
    return results != nullptr;
  }, 10000);
  ASSERT_NE(results, nullptr) << "the search showed no results";
  settle();
  qx::ui::Grid* grid = results->fgGrid();
  int found = -1, column = -1;
  for (int r = 1; r < grid->Rows() && found < 0; ++r)
    for (int c = 1; c < grid->Cols(); ++c)
      if (!grid->ColHidden(c) && grid->TextMatrix(r, c) == u"Order Desk Layout") found = r, column = c;
  ASSERT_GE(found, 1) << "the search did not find the drawing";
  qx::ui::GridView* view = results->gridView();
  const QRect cell = view->cellRect(found, column);
  ASSERT_FALSE(cell.isEmpty());
  QWidget* viewport = view->cells()->viewport();
  const QPoint at = viewport->mapFrom(view, cell.center());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  settle();
  ASSERT_NE(editorOf(windowOf(id)), nullptr) << "the double-click on the result opened no drawing window";
  closeDrawing();

  // Closed, it opens again from the explorer.
  openFromExplorer(id);
  ASSERT_NE(editorOf(windowOf(id)), nullptr) << "the explorer's double-click opened no drawing window";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(ProgramVoxTest, ADrawingIsHeldWhileEditedAndItsFileGoesWithIt) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1200, 850);
  window->show();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";
  const qint32 id = ency->store().findByName(engine::kDiagramClass, kSketchType, "Order Desk Layout");
  ASSERT_GT(id, 0) << "the sample has no drawing";
  // The drawing file of the workspace the program works in.
  const QString file = engine::ModelStore::dgxFileName(id);
  auto drawingFile = [&] {
    QByteArray data;
    return ency->files().read(file, &data) ? data : QByteArray();
  };
  const QByteArray original = drawingFile();
  ASSERT_FALSE(original.isEmpty());

  // Another user's program on the same encyclopedia edits the drawing.
  engine::OpenOptions options;
  options.auditId = "BOB";
  engine::Error err;
  std::unique_ptr<engine::Encyclopedia> bob = engine::Encyclopedia::open(sample, options, &err);
  ASSERT_TRUE(bob) << err.message.toStdString();
  ASSERT_TRUE(bob->store().lock(id));
  // The user finds the drawing under its type in the classic explorer and double-clicks it.
  openFromExplorer(id);
  FGenericMDI* sketch = windowOf(id);
  VoxEditor* editor = editorOf(sketch);
  ASSERT_NE(editor, nullptr) << "the browser's open gave no drawing window";
  EXPECT_TRUE(editor->isReadOnly());
  EXPECT_TRUE(sketch->windowTitle().endsWith("(read-only)")) << sketch->windowTitle().toStdString();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("locked by another user")) << messages[0].toStdString();
  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/vox-held-elsewhere.png"));
  EXPECT_EQ(editor->addShape(VoxElement::Rectangle, QRectF(0, 0, 40, 40), "mine"), 0);
  EXPECT_FALSE(editor->SaveQXDiagram());
  qobject_cast<QMdiSubWindow*>(sketch->parentWidget())->close();
  settle();
  ASSERT_EQ(windowOf(id), nullptr);
  EXPECT_EQ(drawingFile(), original);
  ASSERT_TRUE(bob->store().unlock(id));

  // Once the other user is done, this program edits it and holds it until the window closes.
  messages.clear();
  // The user finds the drawing under its type in the classic explorer and double-clicks it.
  openFromExplorer(id);
  sketch = windowOf(id);
  editor = editorOf(sketch);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->isReadOnly());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  EXPECT_FALSE(bob->store().lock(id)) << "the other session took a drawing being edited";
  qobject_cast<QMdiSubWindow*>(sketch->parentWidget())->close();
  settle();
  ASSERT_EQ(windowOf(id), nullptr);
  EXPECT_TRUE(bob->store().lock(id)) << "the lock outlived the window";
  ASSERT_TRUE(bob->store().unlock(id));

  // Deleted as a browser deletes it: the drawing's file goes too.
  qint32 flags = 0;
  ASSERT_TRUE(DeleteEntity(engine::kDiagramClass, kSketchType, id, "Order Desk Layout", flags));
  settle();
  EXPECT_EQ(ency->store().findByName(engine::kDiagramClass, kSketchType, "Order Desk Layout"), 0);
  EXPECT_FALSE(ency->files().exists(file)) << "the drawing file was left behind";
}

}  // namespace
}  // namespace qx::main::test
