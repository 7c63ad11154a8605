// Pictures of diagrams (PNG, BMP, JPEG, SVG, recorded pictures) and Graphviz placement and
// routing, on the sample encyclopedia's diagrams.
#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/diagram/DiagramLayout.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/DiagramPicture.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/gfx/Metafile.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

class DiagramDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
  }
  void TearDown() override { state().reset(); }

  static EngineState& state() { return EngineState::instance(); }
  const Metamodel& mm() { return state().encyclopedia()->metamodel(); }
  // Opens a sample diagram without a window.
  qint32 open(const QString& name, qint32 type) {
    ModelStore& store = state().encyclopedia()->store();
    const qint32 id = store.findByName(kDiagramClass, type, name);
    EXPECT_TRUE(id) << name.toStdString();
    Error err;
    const qint32 h = state().openDiagram(id, true, 0, &err);
    EXPECT_TRUE(h) << err.message.toStdString();
    return h;
  }
  DiagramDocument& doc(qint32 h) { return state().diagram(h)->document; }
  static QString file(const QString& name) { return qx::test::testRoot() + "/" + name; }

  static constexpr qint32 kEr = 70, kProcess = 1, kArchitecture = 2;
};

QRect nodeRect(const DiagramSymbol& s) { return symbolRect(s.data); }

}  // namespace

TEST_F(DiagramDrawingTest, ImagesShowTheDiagramAtTheSizeAsked) {
  const qint32 h = open("Sales Data Model", kEr);
  DiagramExport out(doc(h), mm());
  const QRect page = out.pageArea();
  ASSERT_FALSE(page.isEmpty());
  // Six entities of 160 x 110 from (40, 40) to (760, 350), plus labels and a margin.
  EXPECT_LE(page.left(), 20);
  EXPECT_GE(page.right(), 780);

  ASSERT_EQ(out.writeImage(file("er.png")), IME_OK);
  QImage png(file("er.png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), page.size());
  // Inside the first entity (Customer, from (40, 40)) the fill of the entity type shows,
  // under the header line the pen of the type.
  const QPoint origin = page.topLeft();
  EXPECT_EQ(png.pixelColor(QPoint(120, 120) - origin), QColor("#E0F2F1"));
  // Its left edge is drawn in the pen of the type, a dark green.
  int darkest = 255;
  for (int x = 38; x <= 42; ++x) darkest = std::min(darkest, png.pixelColor(QPoint(x, 100) - origin).lightness());
  EXPECT_LT(darkest, 180);  // the fill is at 233; a one-unit line shares its pixels
  EXPECT_EQ(png.pixelColor(QPoint(5, 5)), QColor(Qt::white));

  // An area at a given pixel size (the bitmap road of the utilities library), as BMP.
  ASSERT_EQ(out.writeImage(file("er.tmp"), QRect(0, 0, 800, 400), QSize(400, 200), "BMP"), IME_OK);
  QImage bmp(file("er.tmp"), "BMP");
  EXPECT_EQ(bmp.size(), QSize(400, 200));
  EXPECT_EQ(bmp.pixelColor(60, 60), QColor("#E0F2F1"));  // (120, 120) at half scale

  // Too many pixels: 171, and nothing is written.
  EXPECT_EQ(out.writeImage(file("big.bmp"), QRect(0, 0, 800, 400), QSize(4000, 2000), "BMP"), IME_BITMAPTOOBIG);
  EXPECT_FALSE(QFile::exists(file("big.bmp")));
  EXPECT_EQ(out.writeImage(file("bad.png"), 5), IME_INVALIDVALUE);
  EXPECT_EQ(out.writeImage(file("no/such/folder/x.png")), IME_UNABLETOWRITEOUTPUT);

  // JPEG at 50 %.
  ASSERT_EQ(out.writeImage(file("er.jpg"), 50), IME_OK);
  EXPECT_EQ(QImage(file("er.jpg")).size(), page.size() / 2);

  // An empty diagram is a 1 x 1 image.
  Error err;
  const qint32 empty = state().createDiagram("Empty", kEr, 0, &err);
  ASSERT_EQ(DiagramExport(doc(empty), mm()).writeImage(file("empty.bmp"), QRect(0, 0, 100, 100), QSize(100, 100)), IME_OK);
  EXPECT_EQ(QImage(file("empty.bmp")).size(), QSize(1, 1));
}

TEST_F(DiagramDrawingTest, SvgHoldsOneGroupPerSymbol) {
  const qint32 h = open("Order to Cash", kProcess);
  DiagramExport out(doc(h), mm());
  ASSERT_EQ(out.writeSvg(file("otc.svg")), IME_OK);
  QFile f(file("otc.svg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  QStringList names;
  QSize size;
  bool errorMarks = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("svg")) size = QSize(a.value("width").toInt(), a.value("height").toInt());
    if (xml.name() == QLatin1String("g") && a.value("class") == QLatin1String("qx-symbol")) names << a.value("data-qx-name").toString();
    errorMarks = errorMarks || a.hasAttribute("qxerror");
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(size, out.pageArea().size());
  EXPECT_EQ(names.size(), qsizetype(doc(h).symbols().size()));
  EXPECT_TRUE(names.contains("Receive Order"));
  EXPECT_TRUE(names.contains("Sales Company"));
  EXPECT_FALSE(errorMarks);
  // The drawing inside: the texts of the names are there.
  EXPECT_TRUE(out.svg().contains("Ship Goods"));
}

TEST_F(DiagramDrawingTest, PicturesAndMetafilesRecordTheDrawing) {
  const qint32 h = open("Order Platform", kArchitecture);
  DiagramExport out(doc(h), mm());
  ASSERT_EQ(out.writePicture(file("op.qpic"), 50), IME_OK);
  QPicture picture;
  ASSERT_TRUE(picture.load(file("op.qpic")));
  const QRect page = out.pageArea();
  EXPECT_NEAR(picture.boundingRect().width(), page.width() / 2, page.width() / 10);
  qint32 handle = 0, w = 0, hh = 0;
  ASSERT_EQ(out.metafile(&handle, &w, &hh), IME_OK);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(w, qRound(page.width() * 2540.0 / 96.0));
  const auto info = qx::gfx::metafileInfo(qx::gfx::Handle(handle));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bounds.size(), page.size());
  qx::gfx::deleteMetafile(qx::gfx::Handle(handle));
}

TEST_F(DiagramDrawingTest, PlacementSpreadsNodesWithoutOverlap) {
  const qint32 h = open("Sales Data Model", kEr);
  for (qint32 algorithm : {DiagramLayout::kLeftToRight, DiagramLayout::kTopToBottom, DiagramLayout::kSpring,
                           DiagramLayout::kForce, DiagramLayout::kCircular}) {
    DiagramArrangement result;
    Error err;
    ASSERT_TRUE(DiagramLayout::place(doc(h), algorithm, &result, &err)) << algorithm << " " << err.message.toStdString();
    QList<QRect> rects;
    QRect all;
    for (const DiagramSymbol& s : doc(h).symbols())
      if (!s.isLine()) {
        ASSERT_TRUE(result.rects.contains(s.handle));
        EXPECT_EQ(result.rects.value(s.handle).size(), nodeRect(s).size());
        rects << result.rects.value(s.handle);
        all = all.united(result.rects.value(s.handle));
      }
    EXPECT_EQ(all.topLeft(), QPoint(40, 40)) << algorithm;
    for (int i = 0; i < rects.size(); ++i)
      for (int j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].intersects(rects[j])) << algorithm << ": " << i << ", " << j;
  }
  DiagramArrangement result;
  Error err;
  EXPECT_FALSE(DiagramLayout::place(doc(h), 9, &result, &err));
  EXPECT_EQ(err.code, ErrorCode::InvalidValue);

  // Left to right: each relationship runs from a node to one further right.
  ASSERT_TRUE(DiagramLayout::place(doc(h), DiagramLayout::kLeftToRight, &result, &err));
  ASSERT_TRUE(DiagramOps::arrange(h, result.rects, result.lines, &err)) << err.message.toStdString();
  for (const DiagramSymbol& s : doc(h).symbols()) {
    if (!s.isLine()) continue;
    const QRect from = nodeRect(*doc(h).symbolById(s.fromSymbol)), to = nodeRect(*doc(h).symbolById(s.toSymbol));
    EXPECT_LT(from.right(), to.left());
    EXPECT_EQ(QPoint(s.points.first().x, s.points.first().y), from.center());
    EXPECT_EQ(QPoint(s.points.last().x, s.points.last().y), to.center());
  }
}

TEST_F(DiagramDrawingTest, BlocksMoveWithTheirContent) {
  const qint32 h = open("Order to Cash", kProcess);
  DiagramArrangement result;
  Error err;
  ASSERT_TRUE(DiagramLayout::place(doc(h), DiagramLayout::kLeftToRight, &result, &err)) << err.message.toStdString();
  // Everything lies in one pool: it moves to (40, 40) and its content with it.
  const DiagramSymbol* pool = nullptr;
  for (const DiagramSymbol& s : doc(h).symbols())
    if (s.record.item.name == "Sales Company") pool = &s;
  ASSERT_TRUE(pool);
  const QPoint shift = result.rects.value(pool->handle).topLeft() - nodeRect(*pool).topLeft();
  EXPECT_EQ(result.rects.value(pool->handle).topLeft(), QPoint(40, 40));
  for (const DiagramSymbol& s : doc(h).symbols()) {
    if (!s.isLine()) EXPECT_EQ(result.rects.value(s.handle), nodeRect(s).translated(shift)) << s.record.item.name.toStdString();
  }
}

TEST_F(DiagramDrawingTest, RoutingTakesLinesAroundNodes) {
  Error err;
  const qint32 h = state().createDiagram("Detour", kEr, 0, &err);
  const qint32 a = DiagramOps::createSymbol(h, 40, "A", QRect(40, 200, 100, 60), &err);
  const qint32 wall = DiagramOps::createSymbol(h, 40, "Wall", QRect(260, 100, 100, 260), &err);
  const qint32 b = DiagramOps::createSymbol(h, 40, "B", QRect(480, 200, 100, 60), &err);
  const qint32 line = DiagramOps::createLine(h, 41, "", a, b, &err);
  ASSERT_TRUE(line) << err.message.toStdString();
  DiagramPainter painter(mm());
  const QRectF wallRect = nodeRect(*doc(h).symbol(wall));
  auto crosses = [&] {
    const QPolygonF points = painter.linePolygon(doc(h), *doc(h).symbol(line));
    for (int i = 0; i + 1 < points.size(); ++i)
      for (qreal t = 0; t <= 1; t += 0.02)
        if (wallRect.contains(points[i] + (points[i + 1] - points[i]) * t)) return true;
    return false;
  };
  EXPECT_TRUE(crosses());
  DiagramArrangement result;
  ASSERT_TRUE(DiagramLayout::route(doc(h), &result, &err)) << err.message.toStdString();
  EXPECT_TRUE(result.rects.isEmpty());
  ASSERT_TRUE(DiagramOps::arrange(h, result.rects, result.lines, &err));
  EXPECT_GT(doc(h).symbol(line)->points.size(), 2);
  EXPECT_FALSE(crosses());
}

TEST_F(DiagramDrawingTest, TheEngineReachesDrawingThroughItsSeam) {
  installDiagramServices();
  ASSERT_TRUE(diagramServices());
  const qint32 h = open("Sales Data Model", kEr);
  EXPECT_EQ(diagramServices()->extent(doc(h)), DiagramExport(doc(h), mm()).extent());
  EXPECT_EQ(diagramServices()->writeSvg(doc(h), file("seam.svg")), IME_OK);
  EXPECT_TRUE(QFile::exists(file("seam.svg")));
}

namespace {

// The texts a picture of the diagram shows, each with the symbol it names.
struct Text {
  QString what;
  QRectF rect;
};

// Whether the segment from a to b runs through the rectangle (sampled; ends excluded).
bool segmentCrosses(const QPointF& a, const QPointF& b, const QRectF& r) {
  for (qreal t = 0.02; t < 0.98; t += 0.02)
    if (r.contains(a + (b - a) * t)) return true;
  return false;
}

}  // namespace

// Every sample diagram, as stored and after placement: no text of the picture overlaps another
// text, and no line runs through a symbol it does not connect. With QX_DIAGRAM_PICTURES set,
// the pictures are written to that folder to be looked at.
TEST_F(DiagramDrawingTest, SamplePicturesKeepTextsApartAndLinesAroundSymbols) {
  const struct {
    const char* name;
    qint32 type;
    qint32 workspace;
  } diagrams[] = {{"Order to Cash", kProcess, 1}, {"Sales Data Model", kEr, 1}, {"Order Platform", kArchitecture, 1},
                  {"Returns Handling", kProcess, 2}};
  const QString pictures = qEnvironmentVariable("QX_DIAGRAM_PICTURES");
  DiagramPainter painter(mm());
  for (const auto& d : diagrams) {
    Error switched;
    if (d.workspace != state().encyclopedia()->currentWorkspace())
      ASSERT_TRUE(state().setWorkspace(d.workspace, &switched)) << switched.message.toStdString();
    const qint32 h = open(d.name, d.type);
    ASSERT_TRUE(h);
    for (const char* stage : {"stored", "placed"}) {
      SCOPED_TRACE(std::string(d.name) + ", " + stage);
      if (QLatin1String(stage) == QLatin1String("placed")) {
        DiagramArrangement result;
        Error err;
        ASSERT_TRUE(DiagramLayout::place(doc(h), DiagramLayout::kLeftToRight, &result, &err)) << err.message.toStdString();
        ASSERT_TRUE(DiagramOps::arrange(h, result.rects, result.lines, &err)) << err.message.toStdString();
      }
      if (!pictures.isEmpty()) {
        DiagramExport out(doc(h), mm());
        EXPECT_EQ(out.writeImage(pictures + "/" + d.name + " (" + stage + ").png"), IME_OK);
      }
      const DiagramDocument& document = doc(h);
      const QHash<qint32, QRectF> labels = painter.labelLayout(document);
      QList<Text> texts;
      for (const DiagramSymbol& s : document.symbols())
        if (labels.contains(s.handle)) texts << Text{s.record.item.name, labels.value(s.handle)};
      for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
              << texts[i].what.toStdString() << " overlaps " << texts[j].what.toStdString();
      for (const DiagramSymbol& line : document.symbols()) {
        if (!line.isLine()) continue;
        const QPolygonF points = painter.linePolygon(document, line);
        // No empty segment (the arrowhead takes its direction from the last one).
        for (int i = 0; i + 1 < points.size(); ++i) EXPECT_NE(points[i], points[i + 1]);
        // Drawn from the outline of one node to the outline of the other, not through them.
        for (const auto& [end, id] : {std::pair{points.first(), line.fromSymbol}, std::pair{points.last(), line.toSymbol}})
          if (const DiagramSymbol* node = document.symbolById(id))
            EXPECT_FALSE(DiagramPainter::outline(painter.lookOf(*node).shape, QRectF(nodeRect(*node)).adjusted(3, 3, -3, -3))
                             .contains(end))
                << "a line ends inside " << node->record.item.name.toStdString();
        for (const DiagramSymbol& node : document.symbols()) {
          if (node.isLine() || node.ddId() == line.fromSymbol || node.ddId() == line.toSymbol) continue;
          const SymbolShape shape = painter.lookOf(node).shape;
          if (shape == SymbolShape::Pool || shape == SymbolShape::Lane || shape == SymbolShape::Frame) continue;
          for (int i = 0; i + 1 < points.size(); ++i)
            EXPECT_FALSE(segmentCrosses(points[i], points[i + 1], nodeRect(node)))
                << "a line from " << document.symbolById(line.fromSymbol)->record.item.name.toStdString() << " crosses "
                << node.record.item.name.toStdString();
        }
      }
    }
  }
}

// Names come from other people's files: one that looks like markup is laid out and drawn as
// the text it is, as the control draws it, and an image tag in it opens no file (the picture,
// 300 x 300 red pixels, would be drawn).
TEST_F(DiagramDrawingTest, NamesThatLookLikeMarkupAreDrawnAsTheirText) {
  QImage probe(300, 300, QImage::Format_RGB32);
  probe.fill(Qt::red);
  ASSERT_TRUE(probe.save(file("probe.png")));
  const QFont font = QGuiApplication::font();
  const QFontMetricsF metrics(font);
  const QString names[] = {"<img src='" + QUrl::fromLocalFile(file("probe.png")).toString() + "'>",
                           "<b>Check</b> <i>order</i>", "<table><tr><td>a</td><td>b</td></tr></table>"};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QStaticText text = DiagramPainter::nameText(name, font, 1600, Qt::AlignLeft | Qt::AlignAbsolute);
    EXPECT_LT(text.size().height(), metrics.height() * 1.5);
    QImage image(1600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawStaticText(QPointF(0, 0), text);
    }
    // The ink reaches as far as the whole text set in the font, and none of it is red.
    int right = -1, red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.lightness() < 200) right = std::max(right, x);
        if (c.red() > 200 && c.green() < 100) ++red;
      }
    EXPECT_NEAR(right, metrics.horizontalAdvance(name), 6);
    EXPECT_EQ(red, 0);
  }
}

// Every save stores the diagram's picture beside it, under its "DGX File Name" with ".WMF", in
// the recorded-picture format the picture loader reads by content.
TEST_F(DiagramDrawingTest, SavingADiagramStoresItsPictureUnderItsDgxName) {
  ModelStore& store = state().encyclopedia()->store();
  FileStore& files = state().encyclopedia()->files();
  const qint32 id = store.findByName(kDiagramClass, kProcess, "Order to Cash");
  ASSERT_TRUE(id);
  Error err;
  const qint32 h = state().openDiagram(id, true, 0, &err);
  ASSERT_TRUE(h) << err.message.toStdString();

  QString dgx;
  ASSERT_TRUE(store.propertyValue(doc(h).record(), "dgx file name", &dgx, &err)) << err.message.toStdString();
  EXPECT_EQ(dgx, QStringLiteral("%1.DGX").arg(id, 8, 10, QLatin1Char('0')));
  const QString stored = diagramPictureName(id);
  EXPECT_EQ(stored, QString(dgx).replace(".DGX", ".WMF"));
  ASSERT_TRUE(files.remove(stored));  // the sample's own picture

  // Without the diagram library's renderer nothing is stored.
  const DiagramPictureRenderer renderer = setDiagramPictureRenderer(nullptr);
  ASSERT_TRUE(renderer) << "installed when the library was loaded";
  doc(h).markDirty();
  ASSERT_TRUE(state().saveDiagram(h, nullptr, &err)) << err.message.toStdString();
  EXPECT_FALSE(files.exists(stored));
  setDiagramPictureRenderer(renderer);

  doc(h).markDirty();
  ASSERT_TRUE(state().saveDiagram(h, nullptr, &err)) << err.message.toStdString();
  QByteArray bytes;
  ASSERT_TRUE(files.read(stored, &bytes, &err)) << err.message.toStdString();
  EXPECT_TRUE(bytes.startsWith("QPIC"));
  EXPECT_EQ(bytes, DiagramExport(doc(h), mm()).pictureData());
  QPicture picture;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly) && picture.load(&buffer));
  EXPECT_FALSE(picture.boundingRect().isEmpty());
  EXPECT_TRUE(QRect(QPoint(0, 0), DiagramExport(doc(h), mm()).pageArea().size()).contains(picture.boundingRect()));

  // Another save replaces it.
  doc(h).markDirty();
  ASSERT_TRUE(state().saveDiagram(h, nullptr, &err));
  EXPECT_EQ(files.info(stored)->version, 2);
  ItemRecord definition;
  EXPECT_FALSE(store.propertyValue(definition, "DGX File Name", nullptr)) << "only diagrams have it";
}

// A legend row's depiction picture: from the file store, else from a picture file, at the edge
// and alignment its properties name; drawn on screen and in the SVG export; a picture that
// cannot be read draws nothing and leaves the rest of the symbol as it was.
TEST_F(DiagramDrawingTest, DepictionPicturesAreDrawnAtTheirEdge) {
  const qint32 h = open("Order to Cash", kProcess);
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(QColor(200, 0, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  ASSERT_TRUE(state().encyclopedia()->files().write("flag.png", png));
  ASSERT_TRUE(icon.save(file("flag-file.png")));
  QFile broken(file("broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  Error err;
  DiagramSymbol* row = doc(h).addSymbol(state().encyclopedia()->store(), 1, "Flagged", &err);
  ASSERT_TRUE(row) << err.message.toStdString();
  setSymbolRect(row->data, QRect(100, 100, 200, 24));
  const DiagramPainter painter(mm());
  struct Case {
    const char* name;
    QString value, edge, align;
    QRectF at;  // empty: nothing drawn
  };
  const Case cases[] = {
      {"stored, left, centre", "flag.png", "Left", "Center", QRectF(103, 104, 16, 16)},
      {"picture file, right, centre", file("flag-file.png"), "Right", "Center", QRectF(281, 104, 16, 16)},
      {"stored, top, near", "flag.png", "Top", "Left", QRectF(103, 103, 16, 16)},
      {"stored, bottom, far", "flag.png", "Bottom", "Right", QRectF(281, 105, 16, 16)},
      {"not stored, no file", "nowhere.png", "Left", "Center", QRectF()},
      {"not a picture", file("broken.png"), "Left", "Center", QRectF()},
      {"relative path", "flag-file.png", "Left", "Center", QRectF()},
      {"none", "", "Left", "Center", QRectF()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row->record.properties.set("SymDepiction", c.value);
    row->record.properties.set("SymDepictionEdge", c.edge);
    row->record.properties.set("SymDepictionAlign", c.align);
    EXPECT_EQ(painter.depictionRect(*row), c.at);
    QImage drawn(400, 200, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter p(&drawn);
    painter.paintSymbol(p, doc(h), *row);
    p.end();
    const bool shown = drawn.pixelColor(QPointF(c.at.center()).toPoint()) == QColor(200, 0, 200);
    EXPECT_EQ(shown, !c.at.isEmpty());
    const QByteArray svg = DiagramExport(doc(h), mm()).svg();
    EXPECT_EQ(svg.contains("<image"), !c.at.isEmpty());
    EXPECT_TRUE(svg.contains("Flagged")) << "the name is drawn either way";
  }
}

// Font heights and flags take the object model's "0x" hex and the decimal text of the heat-map
// legend (a height in tenths of a point, perhaps with a decimal point, rounded).
TEST_F(DiagramDrawingTest, FontFieldsTakeHexAndDecimalText) {
  struct Case {
    const char* text;
    bool ok;
    qint32 value;
  };
  const Case cases[] = {
      {"0x0078", true, 120}, {"0XFFFF", true, 65535}, {"120", true, 120}, {"82.5", true, 83},
      {" 66 ", true, 66},    {"1e2", true, 100},      {"abc", false, 0},  {"", false, 0},
      {"99999", false, 0},   {"nan", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qint32 value = 0;
    EXPECT_EQ(parseFontNumberField(c.text, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  DiagramSymbol s;
  Error err;
  ASSERT_TRUE(setSymbolFieldText(s, kSymFldFontHeight, "120", &err));
  ASSERT_TRUE(setSymbolFieldText(s, kSymFldFontFlags, "66", &err));
  EXPECT_EQ(s.data.allFont.height, 120);
  EXPECT_EQ(s.data.allFont.flags, 66);
  EXPECT_FALSE(setSymbolFieldText(s, kSymFldFontHeight, "tall", &err));
  EXPECT_EQ(s.data.allFont.height, 120) << "a bad value changes nothing";
  // The description size falls back to the symbol's own size until one is set.
  setSymbolRect(s.data, QRect(0, 0, 200, 24));
  QString text;
  ASSERT_TRUE(symbolFieldText(DiagramDocument(), s, mm(), kSymFldDescSize, &text, &err));
  EXPECT_EQ(text, "200 24");
  ASSERT_TRUE(setSymbolFieldText(s, kSymFldDescSize, "20 60", &err));
  ASSERT_TRUE(symbolFieldText(DiagramDocument(), s, mm(), kSymFldDescSize, &text, &err));
  EXPECT_EQ(text, "20 60");
}
