// The Edit commands on diagrams in the real program, in this process: the process entry with
// every start-up phase, the program's services and the engine libraries of the build, and a
// copy of the sample encyclopedia. The commands are clicked in the main window's Edit menu
// with the diagram's window focused, as a user does; what they did is read on screen (the
// symbols the diagram window shows, the clipboard) and, after a save, in the encyclopedia's
// file.
#include "main/Registration.h"
#include "main/tests/ProgramRunFixture.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/startup/BrowserActions.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include QX_EDIT_TEST_PATHS

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace qx::main::test {
namespace {

using engine::DiagramView;
using engine::EngineState;

// One number read from the encyclopedia's file through a connection of its own; -1 when none.
int readCount(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

class ProgramEditTest : public ProgramRunTest {
 protected:
  ProgramEditTest() : ProgramRunTest(QX_PROGRAM, QX_SAMPLE) {}

  // The start asks for the login and offers the open dialog: the sample is opened.
  void armDialogs() override {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      const QString name = d->objectName();
      if (name == u"frmLogin") {
        d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
        d->findChild<QLineEdit*>("password")->setText("edit-password");
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmOpenEncyclopedia" && !opened) {
        opened = true;
        d->findChild<QAbstractButton*>("optFile")->click();
        d->findChild<QLineEdit*>("filePath")->setText(sample);
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmChooseWorkspace") {
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else {
        d->reject();
      }
    });
  }

  QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(state().gMainForm.data()); }

  // The Edit menu's entry of that text, brought up to date as the menu opens (the program
  // applies the engine's state changes on its menu timer).
  QAction* edit(const QString& text) const {
    settle(150);
    for (QAction* top : mainWindow()->menuBar()->actions()) {
      if (plain(top->text()) != u"Edit" || !top->menu()) continue;
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions())
        if (plain(a->text()) == text) return a;
    }
    return nullptr;
  }
  // What the Edit menu offers now: "Undo Redo Copy ..." for the enabled entries of `texts`.
  QStringList enabled(const QStringList& texts) const {
    QStringList on;
    for (const QString& t : texts)
      if (QAction* a = edit(t); a && a->isEnabled()) on << t;
    return on;
  }
  // Clicks an Edit menu entry with the diagram's window focused (the program sends the
  // clipboard commands to the diagram only while it has the focus).
  void click(DiagramView* view, const QString& text) {
    QAction* a = edit(text);
    ASSERT_NE(a, nullptr) << "no Edit > " << text.toStdString();
    ASSERT_TRUE(a->isEnabled()) << "Edit > " << text.toStdString() << " is off";
    mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
    view->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view) << "the diagram window did not take the focus";
    a->trigger();
    settle();
  }

  // Opens a diagram of the sample in a window of the program, as the explorer does.
  DiagramView* open(qint32 diagramId) {
    if (!OpenItemFromBrowser(kItemKindDiagram, 0, diagramId, false, true, 0)) return nullptr;
    settle(200);
    QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
    QMdiSubWindow* w = area ? area->activeSubWindow() : nullptr;
    for (DiagramView* v : w ? w->findChildren<DiagramView*>() : QList<DiagramView*>())
      if (v->isVisible() && v->diagram() && v->diagram()->document.ddId() == diagramId) return v;
    return nullptr;
  }

  // Symbols of a diagram in the file; and those depicting a definition.
  int storedSymbols(qint32 diagramId) const {
    return readCount(sample,
                     QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 2 AND Deleted = 0 AND DiagramId = %1").arg(diagramId));
  }
  int storedDepictions(qint32 diagramId, qint32 definitionId) const {
    return readCount(sample, QStringLiteral("SELECT COUNT(DISTINCT e.ddId) FROM Entity e JOIN Relationship r ON r.Id1 = "
                                            "e.ddId AND r.WID = e.WID WHERE r.RelType = %1 AND r.Id2 = %2 AND "
                                            "e.Class = 2 AND e.Deleted = 0 AND e.DiagramId = %3")
                                 .arg(engine::kRelDefinedBy)
                                 .arg(definitionId)
                                 .arg(diagramId));
  }

  bool opened = false;
};

const QStringList kEditCommands{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};

TEST_F(ProgramEditTest, CutCopyPasteDeleteUndoAndRedoSymbolsFromTheEditMenu) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  window->activateWindow();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";

  // The diagram with most symbols, and one of another type.
  std::map<qint32, QList<qint32>> byType;
  qint32 first = 0, firstType = 0;
  qsizetype most = 0;
  for (const qint32 id : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
    engine::Item item;
    if (!ency->store().read(id, &item)) continue;
    byType[item.type] << id;
    if (ency->store().symbolsOf(id).size() > most) most = ency->store().symbolsOf(id).size(), first = id, firstType = item.type;
  }
  qint32 otherType = 0;
  for (const auto& [type, ids] : byType)
    if (type != firstType && !otherType) otherType = ids.first();
  ASSERT_TRUE(first && otherType) << "the sample has no diagrams of two types";

  DiagramView* view = open(first);
  ASSERT_NE(view, nullptr) << "the diagram did not open in a window";
  const engine::DiagramDocument& doc = view->diagram()->document;
  // The two smallest nodes shown whole that depict definitions (tasks rather than pools).
  QList<qint32> nodes;
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && s.definitionId && view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle)
      nodes << s.handle;
  std::sort(nodes.begin(), nodes.end(), [&](qint32 l, qint32 r) {
    const QRect a = engine::symbolRect(doc.symbol(l)->data), b = engine::symbolRect(doc.symbol(r)->data);
    return a.width() * a.height() < b.width() * b.height();
  });
  nodes = nodes.mid(0, 2);
  ASSERT_EQ(nodes.size(), 2) << "no two nodes depicting definitions";
  const int shownAtStart = int(view->shownSymbols().size());
  const int storedAtStart = storedSymbols(first);

  // Nothing selected, nothing done yet: only Select All (and Paste once something is copied).
  QApplication::clipboard()->clear();
  settle();
  EXPECT_EQ(enabled(kEditCommands), QStringList({"Select All"}));

  // Select All selects every symbol; two nodes clicked (the second with Ctrl) are the selection.
  click(view, "Select All");
  EXPECT_EQ(view->diagram()->selection.size(), qsizetype(doc.symbols().size()));
  EXPECT_EQ(enabled(kEditCommands), QStringList({"Cut", "Copy", "Delete", "Select All"}));
  engine::DiagramOps::clearSelection(view->diagramHandle());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[0]).center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->symbolViewRect(nodes[1]).center());
  settle();
  ASSERT_EQ(view->diagram()->selection.size(), 2) << "the clicks did not select the two nodes";

  // Copy: the clipboard holds their names and their picture; Paste is on.
  const QString name0 = doc.symbol(nodes[0])->record.item.name, name1 = doc.symbol(nodes[1])->record.item.name;
  const qint32 definition0 = doc.symbol(nodes[0])->definitionId;
  const QRect rect0 = engine::symbolRect(doc.symbol(nodes[0])->data);
  click(view, "Copy");
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->hasImage()) << "no picture on the clipboard";
  EXPECT_TRUE(copied->text().contains(name0) && copied->text().contains(name1)) << copied->text().toStdString();
  EXPECT_TRUE(edit("Paste")->isEnabled());

  // Paste: two symbols more on screen, selected, depicting the same definitions, a little lower
  // and further right.
  click(view, "Paste");
  EXPECT_EQ(int(view->shownSymbols().size()), shownAtStart + 2);
  const QList<qint32> pasted = view->diagram()->selection;
  ASSERT_EQ(pasted.size(), 2);
  const engine::DiagramSymbol* copy0 = nullptr;
  for (qint32 h : pasted)
    if (doc.symbol(h)->definitionId == definition0) copy0 = doc.symbol(h);
  ASSERT_NE(copy0, nullptr) << "the pasted symbol does not depict the copied one's definition";
  EXPECT_EQ(copy0->record.item.name, name0);
  EXPECT_EQ(engine::symbolRect(copy0->data), rect0.translated(20, 20));
  EXPECT_NE(view->item(copy0->handle), nullptr) << "the pasted symbol is not drawn";
  EXPECT_TRUE(edit("Undo")->isEnabled());
  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/edit-pasted.png"));

  // Undo takes the paste back whole; Redo makes it again.
  click(view, "Undo");
  EXPECT_EQ(int(view->shownSymbols().size()), shownAtStart);
  EXPECT_EQ(enabled({"Undo", "Redo"}), QStringList({"Redo"}));
  click(view, "Redo");
  EXPECT_EQ(int(view->shownSymbols().size()), shownAtStart + 2);

  // Saved: the file holds the two copies, one more symbol of each definition.
  const int depictedBefore = storedDepictions(first, definition0);
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  settle(200);
  EXPECT_EQ(storedSymbols(first), storedAtStart + 2);
  EXPECT_EQ(storedDepictions(first, definition0), depictedBefore + 1);

  // Cut of the copies: gone from the screen, on the clipboard; Delete of one original, then
  // Undo brings it back.
  view->setFocus();
  engine::DiagramOps::setSelection(view->diagramHandle(), pasted);
  settle();
  click(view, "Cut");
  EXPECT_EQ(int(view->shownSymbols().size()), shownAtStart);
  EXPECT_TRUE(edit("Paste")->isEnabled());
  engine::DiagramOps::clearSelection(view->diagramHandle());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[0]).center());
  settle();
  click(view, "Delete");
  EXPECT_EQ(view->item(nodes[0]), nullptr) << "the deleted symbol is still drawn";
  EXPECT_EQ(doc.symbol(nodes[0]), nullptr);
  click(view, "Undo");
  EXPECT_NE(view->item(nodes[0]), nullptr) << "Undo did not bring the deleted symbol back";
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  settle(200);
  EXPECT_EQ(storedSymbols(first), storedAtStart) << "the cut copies are still stored";

  // Pasted into a new diagram of the same type (made as a macro makes one): the same
  // definition is placed there.
  QVariantList create{QStringLiteral("Pasted Into"), firstType, 0};
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateDiagram", create).toInt(), 0);
  settle(200);
  DiagramView* another = DiagramView::ofDiagram(create[2].toInt());
  ASSERT_NE(another, nullptr) << "the new diagram has no window";
  const int shownThere = int(another->shownSymbols().size());
  click(another, "Paste");
  EXPECT_EQ(int(another->shownSymbols().size()), shownThere + 2);
  bool depicts = false;
  for (qint32 h : another->diagram()->selection)
    depicts = depicts || another->diagram()->document.symbol(h)->definitionId == definition0;
  EXPECT_TRUE(depicts);
  QTest::keyClick(another, Qt::Key_S, Qt::ControlModifier);
  settle(200);
  const qint32 second = another->diagram()->document.ddId();
  EXPECT_EQ(storedDepictions(second, definition0), 1);

  // A diagram of another type takes none: Paste is off there.
  DiagramView* foreign = open(otherType);
  ASSERT_NE(foreign, nullptr);
  foreign->setFocus();
  settle();
  EXPECT_FALSE(edit("Paste")->isEnabled()) << "Paste is on in a diagram of another type";
  std::cerr << "messages: " << messages.join(" | ").toStdString() << std::endl;
}

// Two symbols selected as a user selects them (a click, then a Ctrl+click) are deleted by Edit >
// Delete, by the toolbar's Delete and by the Delete key alike; Undo brings both back.
TEST_F(ProgramEditTest, DeleteOfTwoSymbolsSelectedByClicks) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  window->activateWindow();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";
  qint32 first = 0;
  qsizetype most = 0;
  for (const qint32 id : ency->store().find(engine::ItemFilter{1, 0, {}, 0}))
    if (ency->store().symbolsOf(id).size() > most) most = ency->store().symbolsOf(id).size(), first = id;
  DiagramView* view = open(first);
  ASSERT_NE(view, nullptr) << "the diagram did not open in a window";
  const engine::DiagramDocument& doc = view->diagram()->document;
  QList<qint32> nodes;
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && s.definitionId && view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle)
      nodes << s.handle;
  ASSERT_GE(nodes.size(), 2) << "no two nodes shown whole";
  nodes = nodes.mid(0, 2);

  const QStringList ways{"Edit menu", "toolbar", "Delete key"};
  for (const QString& way : ways) {
    SCOPED_TRACE(way.toStdString());
    const QPoint at0 = view->symbolViewRect(nodes[0]).center(), at1 = view->symbolViewRect(nodes[1]).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at0);
    // Ctrl held down for the second click, as on a keyboard: pressed, clicked with, let go.
    QTest::keyPress(view->viewport(), Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at1);
    QTest::keyRelease(view->viewport(), Qt::Key_Control);
    settle();
    ASSERT_EQ(view->diagram()->selection.size(), 2) << "the clicks did not select the two nodes";
    if (way == u"Edit menu") {
      click(view, "Delete");
    } else if (way == u"toolbar") {
      QWidget* button = nullptr;
      for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
          if (QWidget* w = bar->widgetForAction(a); !button && w && w->isVisible() && plain(a->text()) == u"Delete")
            button = w;
      ASSERT_NE(button, nullptr) << "no Delete button on a toolbar";
      settle(150);
      ASSERT_TRUE(button->isEnabled()) << "the toolbar's Delete is off";
      QTest::mouseClick(button, Qt::LeftButton);
      settle();
    } else {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view->viewport(), Qt::Key_Delete);
      settle();
    }
    EXPECT_EQ(doc.symbol(nodes[0]), nullptr) << "the first node is still there";
    EXPECT_EQ(doc.symbol(nodes[1]), nullptr) << "the second node is still there";
    EXPECT_EQ(view->item(nodes[1]), nullptr) << "the second node is still drawn";
    QAction* undo = edit("Undo");
    ASSERT_TRUE(undo && undo->isEnabled()) << "Undo is off after the delete";
    click(view, "Undo");
    ASSERT_NE(doc.symbol(nodes[0]), nullptr) << "Undo did not bring the first node back";
    ASSERT_NE(doc.symbol(nodes[1]), nullptr) << "Undo did not bring the second node back";
  }
}

}  // namespace
}  // namespace qx::main::test
