// Routing lines around symbols, line jumps where lines cross and their drawing, and the undo of
// a change of the diagram's own fields, on an architecture diagram made for each case.
#include "platform/engine/diagram/LineStyles.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/LineRoute.h"
#include "platform/engine/ModelStore.h"

#include "testsupport/SampleEncyclopedia.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

constexpr qint32 kArchitecture = 2, kSystem = 50, kFlow = 57;

class LineStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    Error err;
    ASSERT_TRUE(doc.create(store(), kArchitecture, "Lines", &err)) << err.message.toStdString();
  }
  void TearDown() override { EngineState::instance().reset(); }
  static ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

  qint32 node(const QRect& r) {
    DiagramSymbol* s = doc.addSymbol(store(), kSystem, QStringLiteral("S%1").arg(doc.symbols().size()));
    EXPECT_NE(s, nullptr);
    setSymbolRect(s->data, r);
    return s->handle;
  }
  qint32 line(qint32 from, qint32 to, const QList<QPoint>& points = {}) {
    const qint32 h = doc.addSymbol(store(), kFlow, QString())->handle;
    Error err;
    EXPECT_TRUE(doc.connect(store(), h, true, from, &err)) << err.message.toStdString();
    EXPECT_TRUE(doc.connect(store(), h, false, to, &err)) << err.message.toStdString();
    doc.fitLine(h);
    if (!points.isEmpty()) {
      QList<LinePoint> p;
      for (const QPoint& q : points) p << LinePoint{q.x(), q.y(), 0};
      doc.edit(h)->points = p;
    }
    return h;
  }
  // Every node other than the line's ends that its route runs through.
  QStringList crossed(qint32 lineHandle, const QList<LinePoint>& route) const {
    const DiagramSymbol* l = doc.symbol(lineHandle);
    QList<QPoint> points;
    for (const LinePoint& p : route) points << QPoint(p.x, p.y);
    QStringList out;
    for (const DiagramSymbol& s : doc.symbols())
      if (!s.isLine() && s.ddId() != l->fromSymbol && s.ddId() != l->toSymbol && polylineCrosses(points, symbolRect(s.data)))
        out << s.record.item.name;
    return out;
  }

  DiagramDocument doc;
};

TEST(PolylineCrosses, OnlyTheInsideOfABoxCounts) {
  const QRect box(100, 100, 50, 40);
  struct Case {
    const char* what;
    QList<QPoint> points;
    bool crosses;
  } cases[] = {
      {"through the middle", {{50, 120}, {200, 120}}, true},
      {"along the top edge", {{50, 100}, {200, 100}}, false},
      {"touching a corner", {{50, 50}, {100, 100}}, false},
      {"slanting through", {{90, 90}, {160, 150}}, true},
      {"ending inside", {{50, 120}, {120, 120}}, true},
      {"passing beside", {{50, 160}, {200, 160}}, false},
      {"bending around", {{90, 90}, {160, 90}, {160, 150}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(polylineCrosses(c.points, box), c.crosses) << c.what;
}

// Lines across a grid of symbols, some with symbols between their ends and one behind a long
// wall of symbols that reaches far past both ends: every route runs in right angles from
// centre to centre and through no other symbol.
TEST_F(LineStylesTest, RerouteGoesAroundTheSymbolsBetweenTheEnds) {
  QList<qint32> grid;
  for (int i = 0; i < 24; ++i) grid << node(QRect((i % 6) * 200 + 40, (i / 6) * 160 + 40, 120, 80));
  QList<qint32> lines;
  for (int i = 0; i + 2 < 24; i += 3) lines << line(grid[i], grid[(i + 8) % 24]);
  lines << line(grid[0], grid[5]) << line(grid[0], grid[23]) << line(grid[18], grid[5]);
  // A wall of symbols between two more, from far above to far below them.
  const qint32 left = node(QRect(1400, 400, 100, 60)), right = node(QRect(1800, 400, 100, 60));
  for (int y = -400; y < 1400; y += 90) node(QRect(1620, y, 60, 90));
  lines << line(left, right);

  const QHash<qint32, QList<LinePoint>> routes = rerouteLines(doc, lines);
  ASSERT_EQ(routes.size(), lines.size());
  for (const qint32 l : lines) {
    const QList<LinePoint>& r = routes.value(l);
    ASSERT_GE(r.size(), 2);
    const DiagramSymbol* s = doc.symbol(l);
    EXPECT_EQ(QPoint(r.first().x, r.first().y), symbolCentre(doc.symbolById(s->fromSymbol)->data));
    EXPECT_EQ(QPoint(r.last().x, r.last().y), symbolCentre(doc.symbolById(s->toSymbol)->data));
    for (qsizetype i = 0; i + 1 < r.size(); ++i) EXPECT_TRUE(r[i].x == r[i + 1].x || r[i].y == r[i + 1].y);
    EXPECT_EQ(crossed(l, r), QStringList()) << "line " << l;
  }
  // The wall is passed at one of its ends.
  const QList<LinePoint>& around = routes.value(lines.last());
  const auto [low, high] = std::minmax_element(around.cbegin(), around.cend(), [](const LinePoint& a, const LinePoint& b) { return a.y < b.y; });
  EXPECT_TRUE(low->y < -400 || high->y > 1390);

  // Straight lines through the grid that clearLines finds crossing symbols are routed around
  // them; the others are left as they are.
  QHash<qint32, QList<LinePoint>> cleared;
  const QList<qint32> moved = clearLines(doc, {}, &cleared);
  for (const qint32 l : moved) EXPECT_EQ(crossed(l, cleared.value(l)), QStringList());
  for (const qint32 l : lines)
    if (!moved.contains(l)) EXPECT_EQ(crossed(l, doc.symbol(l)->points), QStringList());
  EXPECT_TRUE(moved.contains(lines.last()));
}

// A horizontal line drawn after a vertical one that crosses it: which of them jumps, by the
// diagram's settings.
TEST_F(LineStylesTest, TheLineThatJumpsFollowsTheSettings) {
  const qint32 a = node(QRect(40, 200, 60, 40)), b = node(QRect(400, 200, 60, 40));
  const qint32 c = node(QRect(200, 20, 60, 40)), d = node(QRect(200, 400, 60, 40));
  const qint32 vertical = line(c, d), horizontal = line(a, b);
  const QPointF at(symbolCentre(doc.symbol(c)->data).x(), symbolCentre(doc.symbol(a)->data).y());
  struct Case {
    const char* on;
    const char* scope;
    const char* direction;
    bool markHorizontal;
    qint32 jumps;  // the line that jumps; 0: none
  } cases[] = {
      {"", "", "", false, 0},
      {"1", "", "", false, horizontal},
      {"1", "", "vertical", false, vertical},
      {"1", "", "both", false, horizontal},  // the one drawn later
      {"1", "", "all", false, horizontal},
      {"1", "selected", "both", false, 0},
      {"1", "selected", "both", true, horizontal},
  };
  auto set = [&](qint32 field, const char* value) {
    if (*value) doc.fields().insert(field, QString::fromLatin1(value));
    else doc.fields().remove(field);
  };
  for (const Case& k : cases) {
    set(kDiagramJumpsField, k.on);
    set(kDiagramJumpScopeField, k.scope);
    set(kDiagramJumpDirectionField, k.direction);
    if (k.markHorizontal) doc.edit(horizontal)->fields.insert(kLineJumpsField, "1");
    else doc.edit(horizontal)->fields.remove(kLineJumpsField);
    const QHash<qint32, QList<QPointF>> jumps = findLineJumps(doc, [](const DiagramSymbol& s) {
      QPolygonF p;
      for (const LinePoint& q : s.points) p << QPointF(q.x, q.y);
      return p;
    });
    const std::string what = std::string(k.on) + "/" + k.scope + "/" + k.direction;
    if (!k.jumps) {
      EXPECT_TRUE(jumps.isEmpty()) << what;
      continue;
    }
    ASSERT_EQ(jumps.size(), 1) << what;
    EXPECT_EQ(jumps.value(k.jumps), QList<QPointF>{at}) << what;
  }
}

// The drawn path leaves a gap where the line jumps and bulges above it; a curved line runs
// through the middle between its bends.
TEST(LinePath, DrawsJumpsAsArcsAndCurvesThroughTheBends) {
  QImage image(80, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(linePath(QPolygonF{QPointF(0, 30.5), QPointF(80, 30.5)}, LineRouting::Orthogonal, {QPointF(40, 30.5)}));
  }
  EXPECT_EQ(image.pixelColor(20, 30), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(40, 30), QColor(Qt::white)) << "no gap under the jump";
  bool above = false;
  for (int y = 22; y < 29; ++y) above = above || image.pixelColor(40, y).value() < 160;
  EXPECT_TRUE(above) << "no arc over the jump";

  const QPainterPath curve = linePath(QPolygonF{QPointF(0, 0), QPointF(100, 0), QPointF(100, 100)}, LineRouting::Curved);
  EXPECT_FALSE(curve.contains(QPointF(100, 0)));
  EXPECT_NEAR(curve.pointAtPercent(0.5).x(), curve.pointAtPercent(0.5).y() + 50, 30);
  EXPECT_EQ(withElbows(QPolygonF{QPointF(0, 0), QPointF(50, 80)}), (QPolygonF{QPointF(0, 0), QPointF(50, 0), QPointF(50, 80)}));
}

// A change of the diagram's own fields is undone and redone with the change that made it.
TEST_F(LineStylesTest, DiagramFieldsChangedWhileRecordingAreUndone) {
  doc.fields().insert(kDiagramJumpDirectionField, "vertical");
  doc.beginRecording();
  doc.editFields().insert(kDiagramJumpsField, "1");
  doc.editFields().remove(kDiagramJumpDirectionField);
  DiagramChange change = doc.endRecording();
  ASSERT_FALSE(change.isEmpty());
  doc.apply(change, true);
  EXPECT_FALSE(doc.fields().contains(kDiagramJumpsField));
  EXPECT_EQ(doc.fields().value(kDiagramJumpDirectionField), "vertical");
  doc.apply(change, false);
  EXPECT_EQ(doc.fields().value(kDiagramJumpsField), "1");
  EXPECT_FALSE(doc.fields().contains(kDiagramJumpDirectionField));
  // Fields set back as they were within the change leave nothing to undo.
  doc.beginRecording();
  doc.editFields().insert(kDiagramJumpsField, "0");
  doc.editFields().insert(kDiagramJumpsField, "1");
  EXPECT_TRUE(doc.endRecording().isEmpty());
}

}  // namespace
