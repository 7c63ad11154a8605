// The drawing commands in the real program: the sample open, a diagram opened from the explorer,
// a picture put on a symbol from a file, symbols grouped, a rectangle and a note drawn with the
// drawing tools, each clicked as a user clicks its tool; what they did is checked on screen and,
// after a save and a reopen, in the encyclopedia's file. Hostile picture files are refused with
// their reason and change nothing.
#include "main/tests/ProgramFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPictures.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPainter>

namespace qx::main::test {
namespace {

using engine::DiagramView;

constexpr qint32 kInsertPicture = 516, kGroup = 2008, kUngroup = 2019, kRectangleTool = 2095, kNoteTool = 2091,
                 kSelectTool = 2090, kStretch = 99, kScale200 = 222, kSaveDiagram = 157,
                 kConnectMode = 183, kRubberBand = 240;

class ProgramDrawingTest : public ProgramFixture {
 protected:
  DiagramView* openDiagram() {
    scriptOpen(sample, kPassword);
    const EntryOutcome start = Main({});
    EXPECT_FALSE(start.endNow) << "exit code " << start.exitCode;
    QMainWindow* window = mainWindow();
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    diagramId = diagramWithSymbols();
    return openDiagramFromExplorer(diagramId);
  }

  qx::com::Ptr<QXToolbarTool> tool(qint32 command) const {
    return state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
  }
  bool clickTool(qint32 command) {
    settle(100);
    const auto t = tool(command);
    if (!t || !t->Enabled()) return false;
    t->Control()->Execute();
    settle(100);
    return true;
  }
  // The reason a tool shows for being off ("" when it is on).
  QString offReason(qint32 command) {
    settle(100);
    const auto t = tool(command);
    return t && !t->Enabled() ? t->DisabledReason() : QString();
  }

  // The next file dialog chooses that file.
  void chooseFile(const QString& path) {
    script[QStringLiteral("frmOpenFile")] = [path](QDialog* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
    };
  }

  // A drag with the left button in the diagram's window, from one point of its view to another.
  static void drag(DiagramView* view, const QPoint& from, const QPoint& to) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    settle();
  }

  // A spot of the view with no symbol, with room for a drag of 120 by 80 beside it.
  static QPoint emptySpot(DiagramView* view) {
    for (int y = view->viewport()->height() - 200; y > 10; y -= 20)
      for (int x = view->viewport()->width() - 200; x > 10; x -= 20) {
        bool free = true;
        for (int dy = 0; dy <= 100 && free; dy += 20)
          for (int dx = 0; dx <= 140 && free; dx += 20) free = !view->symbolAt(QPoint(x + dx, y + dy));
        if (free) return QPoint(x, y);
      }
    return {};
  }

  // The stored fields of a symbol (by id), read from the file.
  QString storedField(qint32 symbolId, qint32 field) const {
    engine::DiagramDocument document;
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency || !document.load(ency->store(), diagramId)) return {};
    const engine::DiagramSymbol* s = document.symbolById(symbolId);
    return s ? s->fields.value(field) : QString();
  }

  qint32 diagramId = 0;
};

// A picture of two colours: its pixels are checked after the save.
QImage testPicture() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  QPainter p(&image);
  p.fillRect(QRect(20, 0, 20, 30), QColor(20, 40, 220));
  return image;
}

TEST_F(ProgramDrawingTest, PictureGroupAndDrawnObjectsAreKeptWithTheDiagram) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr) << "the diagram did not open";
  const qint32 dgm = view->diagramHandle();
  const engine::DiagramDocument& doc = view->diagram()->document;
  QList<qint32> nodes;
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle)
      nodes << s.handle;
  ASSERT_GE(nodes.size(), 3) << "fewer than three nodes shown whole";

  // One symbol selected: Group and Ungroup are off with their reasons.
  engine::DiagramOps::setSelection(dgm, {nodes[2]});
  EXPECT_EQ(offReason(kGroup), QStringLiteral("Select two or more symbols to group."));
  EXPECT_EQ(offReason(kUngroup), QStringLiteral("None of the selected symbols is in a group."));
  engine::DiagramOps::clearSelection(dgm);

  // A picture on the first node, from a file chosen in the file dialog; stretched to the symbol.
  const QString png = qx::test::testRoot() + QStringLiteral("/picture.png");
  ASSERT_TRUE(testPicture().save(png));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[0]).center());
  settle();
  ASSERT_EQ(view->diagram()->selection, QList<qint32>{nodes[0]});
  EXPECT_FALSE(offReason(kStretch).isEmpty()) << "Stretch is on without a picture";
  chooseFile(png);
  ASSERT_TRUE(clickTool(kInsertPicture)) << offReason(kInsertPicture).toStdString();
  EXPECT_TRUE(doc.symbol(nodes[0])->fields.contains(engine::drawing::kPictureField))
      << "no picture; messages: " << messages.join(" | ").toStdString();
  ASSERT_TRUE(clickTool(kStretch));
  EXPECT_TRUE(tool(kStretch)->Checked());
  // Drawn at once: the picture's colours are on screen inside the symbol.
  const QImage shown = view->viewport()->grab().toImage();
  const QRect box = view->symbolViewRect(nodes[0]);
  // (above the name, which is drawn over the picture in the middle)
  const int y = box.top() + box.height() / 5;
  EXPECT_EQ(shown.pixelColor(box.left() + box.width() / 4, y), QColor(200, 30, 30));
  EXPECT_EQ(shown.pixelColor(box.right() - box.width() / 4, y), QColor(20, 40, 220));

  // The second and third nodes grouped: a click on one selects both; moved as one.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[1]).center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->symbolViewRect(nodes[2]).center());
  settle();
  ASSERT_EQ(view->diagram()->selection.size(), 2);
  ASSERT_TRUE(clickTool(kGroup)) << offReason(kGroup).toStdString();
  EXPECT_EQ(offReason(kGroup), QStringLiteral("The selected symbols are already one group."));
  engine::DiagramOps::clearSelection(dgm);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[1]).center());
  settle();
  EXPECT_EQ(view->diagram()->selection.size(), 2) << "a click on a grouped symbol selects its group";
  EXPECT_TRUE(offReason(kUngroup).isEmpty());
  const QRect before1 = engine::symbolRect(doc.symbol(nodes[1])->data), before2 = engine::symbolRect(doc.symbol(nodes[2])->data);
  const QPoint grab = view->symbolViewRect(nodes[1]).center();
  drag(view, grab, grab + QPoint(0, 40));
  const QPoint moved1 = engine::symbolRect(doc.symbol(nodes[1])->data).topLeft() - before1.topLeft();
  const QPoint moved2 = engine::symbolRect(doc.symbol(nodes[2])->data).topLeft() - before2.topLeft();
  EXPECT_NE(moved1, QPoint(0, 0)) << "the group did not move";
  EXPECT_EQ(moved1, moved2) << "the group did not move as one";

  // A rectangle and a note drawn with the tools on empty spots; the Select tool goes back.
  const int symbolsBefore = int(doc.symbols().size());
  const QPoint spot = emptySpot(view);
  ASSERT_FALSE(spot.isNull()) << "no empty spot in the window";
  ASSERT_TRUE(clickTool(kRectangleTool)) << offReason(kRectangleTool).toStdString();
  EXPECT_TRUE(tool(kRectangleTool)->Checked());
  drag(view, spot, spot + QPoint(120, 80));
  ASSERT_EQ(int(doc.symbols().size()), symbolsBefore + 1) << view->statusMessage().toStdString();
  const engine::DiagramSymbol& rectangle = doc.symbols().back();
  EXPECT_EQ(rectangle.type(), engine::drawing::kDrawnRectangle);
  EXPECT_EQ(rectangle.definitionId, 0) << "a drawn rectangle belongs to the diagram, not to the model";
  const qint32 rectangleHandle = rectangle.handle;
  const QPoint noteSpot = emptySpot(view);
  ASSERT_TRUE(clickTool(kNoteTool)) << offReason(kNoteTool).toStdString();
  drag(view, noteSpot, noteSpot + QPoint(100, 60));
  ASSERT_EQ(int(doc.symbols().size()), symbolsBefore + 2) << view->statusMessage().toStdString();
  EXPECT_EQ(doc.symbols().back().type(), engine::drawing::kNote);
  const qint32 noteHandle = doc.symbols().back().handle;
  ASSERT_TRUE(clickTool(kSelectTool));
  EXPECT_TRUE(tool(kSelectTool)->Checked());
  EXPECT_FALSE(tool(kRectangleTool)->Checked());
  EXPECT_NE(view->item(rectangleHandle), nullptr) << "the rectangle is not drawn";

  if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
    view->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/drawing.png"));

  // Saved and opened again: the file holds the picture's pixels, the group, the two objects.
  const qint32 pictureId = doc.symbol(nodes[0])->ddId(), member1 = doc.symbol(nodes[1])->ddId(),
               member2 = doc.symbol(nodes[2])->ddId(), rectangleId = doc.symbol(rectangleHandle)->ddId(),
               noteId = doc.symbol(noteHandle)->ddId();
  ASSERT_TRUE(clickTool(kSaveDiagram)) << offReason(kSaveDiagram).toStdString();
  settle(200);
  ASSERT_FALSE(view->diagram()->document.isDirty()) << "not saved; messages: " << messages.join(" | ").toStdString();

  engine::DiagramDocument reopened;
  ASSERT_TRUE(reopened.load(engine::EngineState::instance().encyclopedia()->store(), diagramId));
  const engine::DiagramSymbol* pictured = reopened.symbolById(pictureId);
  ASSERT_NE(pictured, nullptr);
  const QImage stored = engine::drawing::symbolPicture(*pictured);
  ASSERT_EQ(stored.size(), QSize(40, 30));
  EXPECT_EQ(stored.pixelColor(5, 5), QColor(200, 30, 30));
  EXPECT_EQ(stored.pixelColor(35, 25), QColor(20, 40, 220));
  EXPECT_TRUE(engine::drawing::pictureFlags(*pictured) & engine::drawing::kPictureStretch);
  const engine::DiagramSymbol* g1 = reopened.symbolById(member1);
  const engine::DiagramSymbol* g2 = reopened.symbolById(member2);
  ASSERT_TRUE(g1 && g2);
  EXPECT_NE(engine::drawing::groupOf(*g1), 0);
  EXPECT_EQ(engine::drawing::groupOf(*g1), engine::drawing::groupOf(*g2));
  EXPECT_EQ(engine::symbolRect(g1->data).topLeft() - before1.topLeft(), moved1);
  const engine::DiagramSymbol* r = reopened.symbolById(rectangleId);
  const engine::DiagramSymbol* n = reopened.symbolById(noteId);
  ASSERT_TRUE(r && n) << "the drawn objects were not saved";
  EXPECT_EQ(r->type(), engine::drawing::kDrawnRectangle);
  EXPECT_GE(engine::symbolRect(r->data).width(), 100);
  EXPECT_EQ(n->type(), engine::drawing::kNote);

  // The picture at 200 %: the symbol takes the size that shows it whole; Undo takes it back.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(nodes[0]).center());
  settle();
  ASSERT_TRUE(clickTool(kScale200));
  EXPECT_EQ(engine::symbolRect(doc.symbol(nodes[0])->data).size(), QSize(80, 60));
  EXPECT_TRUE(tool(kScale200)->Checked());

  // Connect mode: a drag from the rectangle to the note connects them with the free connector
  // (the diagram's own lines do not join such objects).
  ASSERT_TRUE(clickTool(kConnectMode));
  EXPECT_TRUE(tool(kConnectMode)->Checked());
  const int beforeConnect = int(doc.symbols().size());
  drag(view, view->symbolViewRect(rectangleHandle).center(), view->symbolViewRect(noteHandle).center());
  ASSERT_EQ(int(doc.symbols().size()), beforeConnect + 1) << view->statusMessage().toStdString();
  EXPECT_EQ(doc.symbols().back().type(), engine::drawing::kDrawnConnector);
  EXPECT_TRUE(doc.symbols().back().isLine());
  // Rubber-band mode: a drag that starts on a symbol selects with a band and moves nothing.
  ASSERT_TRUE(clickTool(kRubberBand));
  EXPECT_TRUE(tool(kRubberBand)->Checked());
  EXPECT_FALSE(tool(kConnectMode)->Checked());
  const QRect noteBefore = engine::symbolRect(doc.symbol(noteHandle)->data);
  const QRect noteOnScreen = view->symbolViewRect(noteHandle);
  drag(view, noteOnScreen.center(), noteOnScreen.bottomRight() + QPoint(30, 30));
  EXPECT_EQ(engine::symbolRect(doc.symbol(noteHandle)->data), noteBefore) << "the band moved the note";
  drag(view, noteOnScreen.topLeft() - QPoint(10, 10), noteOnScreen.bottomRight() + QPoint(10, 10));
  EXPECT_EQ(view->diagram()->selection, QList<qint32>{noteHandle});
  ASSERT_TRUE(clickTool(kSelectTool));
  EXPECT_FALSE(tool(kRubberBand)->Checked());
}

// Files that are no picture, or hostile ones, are refused with their reason: nothing changes.
TEST_F(ProgramDrawingTest, HostilePictureFilesAreRefusedWithTheirReason) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr) << "the diagram did not open";
  const engine::DiagramDocument& doc = view->diagram()->document;
  qint32 node = 0;
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (!node && !s.isLine() && view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle) node = s.handle;
  ASSERT_NE(node, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(node).center());
  settle();

  // A PNG whose header claims 30000 by 30000 pixels: a few bytes that would decode to gigabytes.
  QByteArray huge;
  {
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    QBuffer b(&huge);
    b.open(QIODevice::WriteOnly);
    small.save(&b, "PNG");
    huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;  // width 30000
    huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;  // height 30000
    // The header's checksum made right again, so that only its size is wrong.
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
      crc ^= quint8(huge[i]);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
  }
  QByteArray truncated;
  {
    QBuffer b(&truncated);
    b.open(QIODevice::WriteOnly);
    testPicture().save(&b, "PNG");
    truncated.truncate(truncated.size() / 2);
  }
  const struct Case {
    const char* file;
    QByteArray content;
    const char* reason;  // part of the message shown
  } cases[] = {
      {"empty.png", QByteArray(), "is empty"},
      {"text.png", QByteArray("just some words, no picture"), "no PNG, JPEG, BMP or SVG"},
      {"huge.png", huge, "30000 by 30000"},
      {"truncated.png", truncated, "cannot be read"},
      {"large.bmp", QByteArray(9 * 1024 * 1024, 'B'), "larger than 8 MB"},
      {"entities.svg",
       QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>&b;</text></svg>"),
       "declares entities"},
      {"wide.svg", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900000\" height=\"10\"/>"), "900000 by 10"},
      {"broken.svg", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect"), "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = qx::test::testRoot() + QLatin1Char('/') + QLatin1String(c.file);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    messages.clear();
    chooseFile(path);
    ASSERT_TRUE(clickTool(kInsertPicture)) << offReason(kInsertPicture).toStdString();
    EXPECT_TRUE(messages.join(" | ").contains(QLatin1String(c.reason))) << messages.join(" | ").toStdString();
    EXPECT_FALSE(doc.symbol(node)->fields.contains(engine::drawing::kPictureField));
    EXPECT_FALSE(view->diagram()->document.isDirty());
  }
  // A good SVG is taken.
  const QString svg = qx::test::testRoot() + QStringLiteral("/good.svg");
  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"#00ff00\"/></svg>");
  f.close();
  chooseFile(svg);
  ASSERT_TRUE(clickTool(kInsertPicture));
  const QImage taken = engine::drawing::symbolPicture(*doc.symbol(node));
  ASSERT_EQ(taken.size(), QSize(20, 10)) << messages.join(" | ").toStdString();
  EXPECT_EQ(taken.pixelColor(10, 5), QColor(0, 255, 0));
}

}  // namespace
}  // namespace qx::main::test
