// The external diagram editor over drawings held in memory: the stored format read back as
// written and refused with a reason when malformed (the stored file then stays as it was), the
// named commands with their enabled states, undo and redo, the clipboard, and the close
// question.
#include "platform/ui/VoxEditor.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::ui {
namespace {

// The drawings are static, keyed by diagram id, because the factory makes a new store whenever it
// is asked. That way a second editor reads what the first one saved, and the tests can put in or
// look at the bytes directly.
struct MemoryStore : VoxDrawingStore {
  static inline QMap<qint32, QByteArray> files;
  static inline bool refuseWrites = false;
  static inline int writes = 0;

  // Only ids of 0 and below fail. An unknown positive id gives empty bytes and succeeds, which is
  // how the tests open a new, empty diagram 7 without preparing it.
  bool read(qint32 ddId, QByteArray* data, QString* name, QString* error) override {
    if (ddId <= 0) {
      *error = QStringLiteral("There is no diagram %1.").arg(ddId);
      return false;
    }
    *data = files.value(ddId);
    *name = QStringLiteral("Sketch %1").arg(ddId);
    return true;
  }
  bool write(qint32 ddId, const QByteArray& data, QString* error) override {
    if (refuseWrites) {
      *error = QStringLiteral("The encyclopedia is read-only.");
      return false;
    }
    // Counted after the refusal check, so writes holds only the stores that went through. Bytes
    // that a test puts into files directly are not counted.
    ++writes;
    files[ddId] = data;
    return true;
  }
};

class VoxEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryStore::files.clear();
    MemoryStore::refuseWrites = false;
    MemoryStore::writes = 0;
    previous = setVoxDrawingStoreFactory([] { return std::make_unique<MemoryStore>(); });
    qx::win::MessageBoxService::reset();
    PromptService::reset();
    // Whether Paste is enabled depends on the clipboard, which all tests in the process share.
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    setVoxDrawingStoreFactory(previous);
    PromptService::reset();
    qx::win::MessageBoxService::reset();
  }
  // The id and the flag go in as named variants, and the first argument is left empty. Gives
  // whether the diagram could be opened.
  static bool open(VoxEditor& editor, qint32 id, bool readOnly = false) {
    QVariant ddId = id, ro = readOnly;
    return editor.OpenQXDiagramEx(QVariant(), ddId, ro);
  }
  // EXPECT rather than ASSERT, since ASSERT returns without a value and so works only in void
  // functions. When the data cannot be read the failure is noted and the comparison by the caller
  // goes on with d.
  static VoxDrawing stored(qint32 id) {
    VoxDrawing d;
    QString error;
    EXPECT_TRUE(readVoxDrawing(MemoryStore::files.value(id), &d, &error)) << error.toStdString();
    return d;
  }
  // The names come out in the order of this list, so the expected lists in the tests have to keep
  // that order too.
  static QStringList enabled(const VoxEditor& editor) {
    QStringList on;
    for (const char* name : {"Cut", "Copy", "Paste", "Delete", "SelectAll", "Undo", "Redo"})
      if (editor.IsNamedCommandEnabled(QLatin1String(name))) on << QLatin1String(name);
    return on;
  }

  VoxDrawingStoreFactory previous;
};

}  // namespace

// Failures show the drawing as stored.
void PrintTo(const VoxDrawing& d, std::ostream* os) { *os << writeVoxDrawing(d).toStdString(); }

namespace {

VoxDrawing sampleDrawing() {
  VoxDrawing d;
  // Each element carries something that a careless writer or reader would lose: characters that
  // XML must escape, a fraction and a negative coordinate, a letter outside ASCII, spaces and a
  // line break at the edges and inside a text, a text without size, and a connector without a
  // label. The ids are not in order, and connector 4 ends on a text instead of a shape.
  d.elements << VoxElement{VoxElement::Rectangle, 1, QRectF(40, 40, 140, 70), "Order desk & <front>", 0, 0}
             << VoxElement{VoxElement::Ellipse, 2, QRectF(260.5, -30, 120, 70), QString::fromUtf8("Kunde \xc3\xa4"), 0, 0}
             << VoxElement{VoxElement::Text, 5, QRectF(40, 160, 0, 0), "  two\nlines ", 0, 0}
             << VoxElement{VoxElement::Connector, 3, {}, "asks", 1, 2}
             << VoxElement{VoxElement::Connector, 4, {}, {}, 5, 1};
  return d;
}

TEST(VoxDrawingFormat, ADrawingIsReadBackAsWritten) {
  const VoxDrawing d = sampleDrawing();
  VoxDrawing back;
  QString error;
  ASSERT_TRUE(readVoxDrawing(writeVoxDrawing(d), &back, &error)) << error.toStdString();
  EXPECT_EQ(back, d);
  // Nothing stored yet is an empty drawing.
  ASSERT_TRUE(readVoxDrawing(QByteArray(), &back, &error));
  // The drawing held five elements before this call, so empty data must clear it and not just
  // report success.
  EXPECT_TRUE(back.elements.isEmpty());
}

TEST(VoxDrawingFormat, MalformedDataIsRefusedWithItsReasonAndLeavesTheDrawingAlone) {
  struct Case {
    const char* data;
    const char* reason;  // a part of the error text
  };
  const Case cases[] = {
      {"<Drawing version='1'><Shape id='1'", "Line 1"},
      {"<Picture version='1'/>", "<Picture>"},
      {"<Drawing version='2'/>", "version"},
      {"<Drawing/>", "version"},
      {"<Drawing version='1'><Shape id='1' kind='star' x='0' y='0' width='5' height='5'/></Drawing>", "star"},
      {"<Drawing version='1'><Shape id='1' kind='rectangle' x='a' y='0' width='5' height='5'/></Drawing>", "x"},
      {"<Drawing version='1'><Shape id='1' kind='rectangle' x='0' y='0' width='0' height='5'/></Drawing>", "area"},
      {"<Drawing version='1'><Shape id='1' kind='rectangle' x='nan' y='0' width='5' height='5'/></Drawing>", "x"},
      {"<Drawing version='1'><Text id='0' x='0' y='0'>a</Text></Drawing>", "id"},
      {"<Drawing version='1'><Text id='1' x='0' y='0'/><Text id='1' x='0' y='0'/></Drawing>", "twice"},
      {"<Drawing version='1'><Text id='1' x='0' y='0'/><Connector id='2' from='1' to='9'/></Drawing>", "9"},
      {"<Drawing version='1'><Text id='1' x='0' y='0'/><Text id='2' x='0' y='0'/><Connector id='3' from='1' to='2'/>"
       "<Connector id='4' from='1' to='3'/></Drawing>",
       "3"},
      {"<Drawing version='1'><Line id='1'/></Drawing>", "<Line>"},
  };
  for (const Case& c : cases) {
    // The target starts out filled, so a reader that changes it before finding the error is caught
    // by the comparison below.
    VoxDrawing d = sampleDrawing();
    QString error;
    EXPECT_FALSE(readVoxDrawing(QByteArray(c.data), &d, &error)) << c.data;
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.data << " -> " << error.toStdString();
    EXPECT_EQ(d, sampleDrawing()) << c.data;
  }
}

TEST_F(VoxEditorTest, ItIsTheProgramsControlForItsProgId) {
  QWidget host;
  QWidget* control = addUserControl(&host, QLatin1String(kVoxEditorsProgId), QStringLiteral("QXAddinControl"));
  // Here the control is the editor itself, so the cast and the property need no userControlObject
  // in between.
  ASSERT_TRUE(qobject_cast<VoxEditor*>(control));
  EXPECT_EQ(qx::com::get(control, "ProgID").toString(), QLatin1String(kVoxEditorsProgId));
}

TEST_F(VoxEditorTest, DrawnShapesTextsAndConnectorsAreSavedAndReadAgain) {
  VoxEditor editor;
  ASSERT_TRUE(open(editor, 7));
  QSignalSpy menus(&editor, &VoxEditor::UpdateMenus);
  EXPECT_FALSE(editor.isDirty());
  const qint32 a = editor.addShape(VoxElement::Rectangle, QRectF(10, 10, 100, 50), "Desk");
  const qint32 b = editor.addShape(VoxElement::Ellipse, QRectF(200, 10, 100, 50), "Customer");
  const qint32 t = editor.addText(QPointF(10, 120), "Note");
  const qint32 c = editor.addConnector(a, b, "asks");
  // Adding gives the id of the new element, and 0 stands for a refusal, so no valid id may be 0.
  ASSERT_TRUE(a && b && t && c);
  EXPECT_EQ(editor.addConnector(c, a), 0) << "a connector does not end on a connector";
  EXPECT_EQ(editor.addConnector(a, a), 0);
  EXPECT_TRUE(editor.isDirty());
  EXPECT_GT(menus.count(), 0);
  EXPECT_TRUE(qx::com::get(&editor, "IsDirty").toBool());

  // The connector runs between the centres of its ends, and follows a moved end.
  auto* line = static_cast<QGraphicsLineItem*>(editor.itemOf(c));
  // The centres follow from the rectangles: 10 + 100/2 and 10 + 50/2 give (60, 35), and 200 + 50
  // and 10 + 25 give (250, 35).
  EXPECT_EQ(line->line(), QLineF(QPointF(60, 35), QPointF(250, 35)));
  // Moving the item stands in for a drag with the mouse. followDrag brings the connector along
  // while the drag goes on, and finishDrag puts the new place into the drawing. The item's
  // position is the top left corner of its rectangle, so the centre becomes (200 + 50, 210 + 25).
  editor.itemOf(b)->setPos(200, 210);
  editor.followDrag();
  EXPECT_EQ(line->line().p2(), QPointF(250, 235));
  editor.finishDrag();
  EXPECT_EQ(editor.drawing().find(b)->rect, QRectF(200, 210, 100, 50));

  // Saved through the dispatch layer by name, as a script would do it. The checks after it compare
  // the stored bytes, read back, with the drawing in the editor.
  ASSERT_TRUE(qx::com::call(&editor, "SaveQXDiagram").toBool());
  EXPECT_FALSE(editor.isDirty());
  EXPECT_EQ(stored(7), editor.drawing());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // The second editor shares nothing with the first but the static files, so what it shows has
  // been through the stored format.
  VoxEditor again;
  ASSERT_TRUE(open(again, 7));
  EXPECT_EQ(again.drawing(), editor.drawing());
  EXPECT_FALSE(again.isDirty());
}

TEST_F(VoxEditorTest, NamedCommandStatesFollowTheSelectionTheHistoryAndTheClipboard) {
  VoxEditor editor;
  ASSERT_TRUE(open(editor, 7));
  // Diagram 7 is not stored yet and opens empty: nothing to select, nothing to undo, and the
  // clipboard was cleared in SetUp.
  EXPECT_EQ(enabled(editor), QStringList{});
  const qint32 a = editor.addShape(VoxElement::Rectangle, QRectF(0, 0, 50, 50), "A");
  // A shape just added is selected, which is why Cut, Copy and Delete are on without a call to
  // select.
  EXPECT_EQ(enabled(editor), (QStringList{"Cut", "Copy", "Delete", "SelectAll", "Undo"}));
  editor.select({});
  EXPECT_EQ(enabled(editor), (QStringList{"SelectAll", "Undo"}));
  qx::com::call(&editor, "ExecuteNamedCommand", {QStringLiteral("SelectAll")});
  EXPECT_EQ(editor.selectedIds(), QList<qint32>{a});
  editor.ExecuteNamedCommand("Copy");
  EXPECT_EQ(enabled(editor), (QStringList{"Cut", "Copy", "Paste", "Delete", "SelectAll", "Undo"}));
  editor.ExecuteNamedCommand("Undo");
  // Undo takes away the only shape, so the commands on a selection go off, SelectAll among them.
  // The clipboard is not part of the history and still allows Paste.
  EXPECT_EQ(enabled(editor), (QStringList{"Paste", "Redo"}));
  editor.ExecuteNamedCommand("Redo");
  // Redo brings the shape back under its old id, so ids held by a caller stay valid.
  EXPECT_TRUE(editor.drawing().find(a));
  EXPECT_FALSE(editor.IsNamedCommandEnabled("Print")) << "a name the editor does not know";
  EXPECT_THROW(editor.ExecuteNamedCommand("Print"), qx::com::ComError);

  // Read-only: copying only.
  ASSERT_TRUE(open(editor, 7, true));
  // The shape was never saved, so diagram 7 is empty again. Opening it also ends the old history,
  // and Paste is off although the clipboard still holds the copied shape.
  EXPECT_EQ(enabled(editor), QStringList{});
  // A stored drawing is needed to see what stays enabled when there is something to select.
  MemoryStore::files[8] = writeVoxDrawing(sampleDrawing());
  ASSERT_TRUE(open(editor, 8, true));
  editor.ExecuteNamedCommand("SelectAll");
  EXPECT_EQ(enabled(editor), (QStringList{"Copy", "SelectAll"}));
  EXPECT_EQ(editor.addShape(VoxElement::Rectangle, QRectF(0, 0, 5, 5), {}), 0);
  EXPECT_FALSE(editor.SaveQXDiagram());
  EXPECT_EQ(MemoryStore::writes, 0);
}

TEST_F(VoxEditorTest, DeleteTakesTheConnectorsAlongAndUndoBringsThemBack) {
  MemoryStore::files[7] = writeVoxDrawing(sampleDrawing());
  VoxEditor editor;
  ASSERT_TRUE(open(editor, 7));
  // Shape 1 is an end of connector 3 (1 to 2) and of connector 4 (5 to 1). A connector cannot stay
  // without one of its ends, so both go.
  editor.select({1});
  editor.ExecuteNamedCommand("Delete");
  QList<qint32> left;
  for (const VoxElement& e : editor.drawing().elements) left << e.id;
  EXPECT_EQ(left, (QList<qint32>{2, 5})) << "both connectors of shape 1 went with it";
  EXPECT_TRUE(editor.isDirty());
  editor.ExecuteNamedCommand("Undo");
  // One Undo brings back the shape and its two connectors together: the deletion is a single step.
  EXPECT_EQ(editor.drawing(), sampleDrawing());
  EXPECT_FALSE(editor.isDirty()) << "back where it was read";
}

TEST_F(VoxEditorTest, CutAndPasteKeepTheConnectorsBetweenThePastedShapes) {
  MemoryStore::files[7] = writeVoxDrawing(sampleDrawing());
  VoxEditor editor;
  ASSERT_TRUE(open(editor, 7));
  editor.select({1, 2, 4});  // connector 4 ends on text 5, which is not taken
  editor.ExecuteNamedCommand("Cut");
  // Connector 3 was not selected but goes as well, since both its ends were cut. Of the five
  // elements only text 5 remains.
  EXPECT_EQ(editor.drawing().elements.size(), 1);  // the text is left
  EXPECT_TRUE(QApplication::clipboard()->text().contains("Order desk"));
  editor.ExecuteNamedCommand("Paste");
  editor.ExecuteNamedCommand("Paste");
  const VoxDrawing& d = editor.drawing();
  // The text plus three elements for each paste: the two shapes and connector 3 between them.
  // Connector 4 is not pasted because its other end was not on the clipboard.
  ASSERT_EQ(d.elements.size(), 1 + 3 + 3);
  QSet<qint32> ids;
  for (const VoxElement& e : d.elements) ids.insert(e.id);
  EXPECT_EQ(ids.size(), d.elements.size()) << "pasted elements get fresh ids";
  // The last element is the connector of the second paste. Its ends must name the new shapes, not
  // the cut ones, so they are looked up through its own from id.
  const VoxElement& second = d.elements.last();
  ASSERT_TRUE(second.isConnector());
  EXPECT_EQ(d.find(second.from)->text, "Order desk & <front>");
  // Shape 1 lay at (40, 40), and each paste moves 20 further in both directions: (60, 60), then
  // (80, 80).
  EXPECT_EQ(d.find(second.from)->rect.topLeft(), QPointF(80, 80)) << "the second paste lies two steps off";
  // Only the elements of the latest paste are selected.
  EXPECT_EQ(editor.selectedIds().size(), 3);
}

TEST_F(VoxEditorTest, AMalformedStoredDrawingIsReportedAndNeverOverwritten) {
  const QByteArray broken = "<Drawing version='1'><Shape id='1' kind='rectangle'";
  MemoryStore::files[7] = broken;
  VoxEditor editor;
  EXPECT_FALSE(open(editor, 7));
  const auto boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].request.text.contains("Sketch 7")) << boxes[0].request.text.toStdString();
  EXPECT_TRUE(boxes[0].request.text.contains("Line 1"));
  // A drawing that could not be read leaves the editor read-only. Otherwise the empty drawing it
  // shows could be changed and saved over the stored bytes.
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_EQ(editor.addShape(VoxElement::Rectangle, QRectF(0, 0, 5, 5), {}), 0);
  EXPECT_FALSE(editor.SaveQXDiagram());
  // Nothing was changed, so the window may close without a question, and no answer has to be
  // queued.
  EXPECT_TRUE(editor.QueryCloseQXDiagram("7"));
  EXPECT_EQ(MemoryStore::files[7], broken);

  // A diagram the store cannot read at all, and no store.
  EXPECT_FALSE(open(editor, -1));
  setVoxDrawingStoreFactory(nullptr);
  EXPECT_FALSE(open(editor, 7));
  // The count goes on from the box of the malformed drawing, since the record is not reset in
  // between: one box for each of the three openings that failed.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 3);
}

TEST_F(VoxEditorTest, TheCloseQuestionSavesDropsOrKeepsTheWindow) {
  struct Case {
    int answer;
    bool closes;
    bool saved;
    bool refuse;
  };
  const Case cases[] = {
      {qx::win::vbYes, true, true, false},
      {qx::win::vbNo, true, false, false},
      {qx::win::vbCancel, false, false, false},
      {qx::win::vbYes, false, false, true},  // the save fails: the window stays
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that finding diagram 7 in files afterwards means this case saved
    // it.
    MemoryStore::files.clear();
    qx::win::MessageBoxService::reset();
    // Refuses writing only; the diagram can still be opened in the last case.
    MemoryStore::refuseWrites = c.refuse;
    VoxEditor editor;
    ASSERT_TRUE(open(editor, 7));
    EXPECT_TRUE(editor.QueryCloseQXDiagram("7")) << "nothing to save: no question";
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
    editor.addText(QPointF(5, 5), "x");
    // The answer must be waiting before the question is asked. It is queued after the first close
    // query, which is expected to ask nothing.
    qx::win::MessageBoxService::queueAnswer(c.answer);
    EXPECT_EQ(editor.QueryCloseQXDiagram("7"), c.closes) << c.answer;
    EXPECT_EQ(MemoryStore::files.contains(7), c.saved) << c.answer;
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().first().request.text.contains("Sketch 7"));
  }
}

TEST_F(VoxEditorTest, TheTextToolAndADoubleClickAskForTheText) {
  VoxEditor editor;
  editor.resize(500, 400);
  ASSERT_TRUE(open(editor, 7));
  PromptService::queueTyped("Hello");
  // The text tool asks as soon as it is chosen and needs no click in the view, so the answer is
  // queued beforehand.
  editor.findChild<QAction*>("voxText")->trigger();
  ASSERT_EQ(editor.drawing().elements.size(), 1);
  // A copy, because the elements change in the steps below and a reference into the list could be
  // left dangling. Its id is needed again at the end.
  const VoxElement text = editor.drawing().elements.first();
  EXPECT_EQ(text.text, "Hello");
  PromptService::queueCancel();
  editor.findChild<QAction*>("voxText")->trigger();
  EXPECT_EQ(editor.drawing().elements.size(), 1) << "cancelled: nothing drawn";
  editor.findChild<QAction*>("voxRectangle")->trigger();
  // The rectangle tool, unlike the text tool, waits for a click in the view before it draws.
  QTest::mouseClick(editor.view()->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_EQ(editor.drawing().elements.size(), 2);
  const qint32 shape = editor.drawing().elements.last().id;
  PromptService::queueTyped("Desk");
  // editTextAt takes a point in the scene, not in the viewport, so the centre of the item's scene
  // rectangle can be used directly.
  editor.editTextAt(editor.itemOf(shape)->sceneBoundingRect().center());
  EXPECT_EQ(editor.drawing().find(shape)->text, "Desk");
  // An emptied text goes away.
  PromptService::queueTyped("");
  editor.editTextAt(editor.itemOf(text.id)->sceneBoundingRect().center());
  EXPECT_FALSE(editor.drawing().find(text.id));
  // A connector needs two different ends, and only the shape is left.
  EXPECT_FALSE(editor.findChild<QAction*>("voxConnect")->isEnabled());
}

// The Rectangle and Ellipse tools draw where the user drags: the shape covers the dragged
// rectangle, whichever way the drag went; a click without a drag puts the shape's usual size
// there. The tool is put down after one shape, and a click then draws nothing.
TEST_F(VoxEditorTest, TheShapeToolsDrawWhereTheUserDrags) {
  VoxEditor editor;
  editor.resize(600, 500);
  // Named through QWidget so that it is the plain show of the widget, whatever VoxEditor itself
  // may declare under that name.
  editor.QWidget::show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  ASSERT_TRUE(open(editor, 7));
  QWidget* viewport = editor.view()->viewport();
  // The expected rectangle is mapped after the drag, so the comparison counts on the view not
  // scrolling or zooming while a shape is drawn.
  const auto scene = [&](QPoint p) { return editor.view()->mapToScene(p); };
  struct Case {
    const char* tool;
    VoxElement::Kind kind;
    QPoint press, release;
    QSizeF size;  // empty: the dragged rectangle's
  };
  // The first drag goes down and right over 200 by 110 viewport pixels. The second goes up and
  // left from (400, 300) to (310, 220), so its rectangle starts at the release point and covers 90
  // by 80. The third does not move, which makes it a click: the shape gets 140 by 70 with its top
  // left corner at the press.
  const Case cases[] = {
      {"voxRectangle", VoxElement::Rectangle, {60, 80}, {260, 190}, {}},
      {"voxEllipse", VoxElement::Ellipse, {400, 300}, {310, 220}, {}},
      {"voxRectangle", VoxElement::Rectangle, {330, 40}, {330, 40}, {140, 70}},
  };
  for (const Case& c : cases) {
    editor.findChild<QAction*>(c.tool)->trigger();
    EXPECT_TRUE(editor.findChild<QAction*>(c.tool)->isChecked()) << c.tool;
    const qsizetype before = editor.drawing().elements.size();
    QTest::mousePress(viewport, Qt::LeftButton, {}, c.press);
    // A move halfway makes the press and release a real drag. In the click case the midpoint is
    // the press point itself, so nothing moves.
    QTest::mouseMove(viewport, (c.press + c.release) / 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, c.release);
    ASSERT_EQ(editor.drawing().elements.size(), before + 1) << c.tool;
    const VoxElement drawn = editor.drawing().elements.last();
    EXPECT_EQ(drawn.kind, c.kind);
    // A default QSizeF is (-1, -1) and counts as empty, which selects the dragged rectangle.
    // Without normalized the second case would have a negative width and height.
    const QRectF expected = c.size.isEmpty() ? QRectF(scene(c.press), scene(c.release)).normalized()
                                             : QRectF(scene(c.press), c.size);
    EXPECT_EQ(drawn.rect, expected) << c.tool;
    EXPECT_EQ(editor.selectedIds(), QList<qint32>{drawn.id});
    EXPECT_FALSE(editor.findChild<QAction*>(c.tool)->isChecked()) << "the tool stays chosen";
  }
  // The third shape ended its tool as the others did, so this click finds none chosen and the
  // count stays at three.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(500, 450));
  EXPECT_EQ(editor.drawing().elements.size(), 3) << "a click without a tool drew";
  // Each drawing is one undo step.
  editor.ExecuteNamedCommand(QStringLiteral("Undo"));
  // From three shapes to two: the click without a tool added no step of its own to the history.
  EXPECT_EQ(editor.drawing().elements.size(), 2);
}

}  // namespace
}  // namespace qx::ui
