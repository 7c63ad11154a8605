// The diagram image export of QXUtilities and its hotspot map, against a stand-in running
// program: "QXModeler.Application" with its Encyclopedia, Diagram and IQXImf objects, all
// answering from one scenario that each test sets up.
#include "utils/files/QX_File_Utils.h"
#include "utils/general/QXUtilities.h"
#include "utils/pictures/DiagramImages.h"
#include "utils/pictures/HotspotMap.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/FaultInjection.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "testsupport/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <functional>
#include <optional>

#include QX_BUILD_PATHS

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

// Exercises the diagram export and the hotspot map against fake program objects that take their
// answers from one global Scenario, g. The fixture registers the fake application under the name
// the export looks up; from there the calls reach the fake encyclopedia and its diagram, and the
// fake engine interface, which writes the picture files. On the way the fakes record render
// attempts, window calls and the balance of opened and closed handles, and the tests check these
// together with the status, the outputs and the files on disk. Because the records pile up, a test
// that runs several cases assigns a new Scenario before arranging the next one.
struct FakeSymbol {
  qint32 id = 0;
  // Hex text, as the engine's field gives it. In the map test "0x0001" is a line, placed by its
  // name's rectangle instead of its own, and a symbol with "0x0004" is left out of the map.
  QString nature = QStringLiteral("0x0000");
  qint32 type = 1;
  QString name;
  // Two numbers with a blank between them. The map takes this point as the right bottom corner and
  // subtracts the size to get the left top one.
  QString loc = QStringLiteral("0 0");
  QString size = QStringLiteral("0 0");
  QString nameLoc = QStringLiteral("0 0");
  QString nameSize = QStringLiteral("0 0");
};

// A diagram that QXOpenDiagram can open; its id is the key under which Scenario::diagrams holds
// it.
struct FakeChildDiagram {
  QString name;
  qint32 type = 0;
};

// One call of QXCreateDiagramBitMap: the extent in diagram units, then the bitmap's size in
// pixels. The defaulted comparison lets a test check all six numbers at once.
struct Render {
  qint32 left, top, right, bottom, width, height;
  bool operator==(const Render&) const = default;
};

// What the stand-in program holds and answers; reset for every test.
struct Scenario {
  // When false, the class factory gives a null object, as if the program could not be reached.
  bool application = true;
  // When false, Interface answers with an empty reference although the application itself is
  // there.
  bool imf = true;
  bool encyclopedia = true;
  bool getDiagramFails = false;
  // Makes the diagram report type 9 and the engine confirm that type as VOX; both answers have to
  // agree for the DGX path to be taken.
  bool vox = false;
  qint32 handle = 0;  // 0: the diagram is not open
  // Show gives the diagram this handle, and the geometry is answered for no other, so an export
  // that keeps the handle from before Show gets an error.
  qint32 handleWhenShown = 17;
  // Left, top, right, bottom of the drawing itself. The export adds a margin of 50 on each side,
  // so the default gives 50, 50, 160, 160 and a bitmap of 110 by 110.
  qint32 geometry[4] = {100, 100, 110, 110};
  // The answer of QXCreateDiagramBitMap for a size (0 writes the bitmap).
  std::function<qint32(qint32 width, qint32 height)> bitmapAnswer = [](qint32, qint32) { return 0; };
  // Makes the engine write a bitmap of 1 by 1 whatever size was asked for, which the export treats
  // as an empty diagram.
  bool emptyBitmap = false;
  // Holds refused attempts too, so its size tells an answer function which attempt it is judging.
  QList<Render> renders;
  QStringList diagramCalls;  // Show, Hide
  QHash<QString, QByteArray> store;  // the repository's internal files
  // The name without its extension leads to the stored files: "Drawing7.dgx" to "Drawing7.U2" for
  // the size and "Drawing7.WMF" for the picture.
  QString dgxFileName = QStringLiteral("Drawing7.dgx");
  QByteArray svg;
  QList<FakeSymbol> symbols;
  // From a symbol's id to the ids of the symbols that contain it, which is the direction the
  // engine is asked in.
  QHash<qint32, QList<qint32>> embeddedBy;
  // From a symbol's id to the ids of its child diagrams; an id listed here but not in diagrams
  // stands for a child that cannot be opened.
  QHash<qint32, QList<qint32>> childDiagrams;
  QHash<qint32, FakeChildDiagram> diagrams;
  // Goes up with each successful open and down with each close, so 0 at the end shows that every
  // handle was given back.
  int openSymbols = 0;
  int openDiagrams = 0;
  // The answer of QXWriteHotspotMap (0 writes "<engine/>"); none: the object lacks the member.
  std::optional<qint32> writeHotspotAnswer;
  QVariantList writeHotspotArgs;
  // Tells the two ways of making the map apart: it stays 0 when the engine writes the map in one
  // call.
  int symbolFieldReads = 0;
};

// The fake objects are made anew whenever they are asked for, so whatever has to last from one
// call to the next is kept here and not in them.
Scenario g;

// The next identity after `previous` in the list (the first for 0); false at the end.
bool nextOf(const QList<qint32>& ids, qint32 previous, qint32& found) {
  // For an id that is not in the list indexOf gives -1, so at becomes 0 and would restart the
  // walk; the next line turns that into an end. With {40, 41}, 0 gives 40, 40 gives 41, and 41
  // leads to index 2, past the end. found is left alone when there is nothing more.
  qsizetype at = previous == 0 ? 0 : ids.indexOf(previous) + 1;
  if (previous != 0 && at == 0) return false;
  if (at >= ids.size()) return false;
  found = ids[at];
  return true;
}

// The engine interface as the export sees it: 0 means success, another number is an error, and
// results come back through reference parameters. The members are called by name at run time, so
// renaming one or changing its parameters breaks the tests without a compile error.
class FakeImf : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXIsThisaVOXDiagramType(qint32 type, qint32& ret) {
    // The answer is in ret; the return value is 0 for either answer and says only that the
    // question was understood.
    ret = g.vox && type == 9 ? 1 : 0;
    return 0;
  }
  Q_INVOKABLE qint32 QXGetDiagramGeometry(qint32& h, qint32& l, qint32& t, qint32& r, qint32& b) {
    if (h != g.handleWhenShown) return 5;
    l = g.geometry[0];
    t = g.geometry[1];
    r = g.geometry[2];
    b = g.geometry[3];
    return 0;
  }
  Q_INVOKABLE qint32 QXCreateDiagramBitMap(qint32& h, qint32 l, qint32 t, qint32 r, qint32 b, qint32 w, qint32 hh,
                                           const QString& file) {
    Q_UNUSED(h);
    // Recorded before the answer is worked out: a function that refuses the first attempt tests
    // for a size of 1, which already counts the current call.
    g.renders.append({l, t, r, b, w, hh});
    const qint32 rc = g.bitmapAnswer(w, hh);
    // A refused size leaves no file behind, so the export has nothing but the code to go by.
    if (rc != 0) return rc;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 7;
    if (g.emptyBitmap) {
      QImage one(1, 1, QImage::Format_RGB32);
      one.save(&out, "BMP");
    } else if (qint64(w) * hh <= 1000000) {
      // Up to a million pixels the bitmap is real, so that it can be loaded, measured and
      // converted.
      QImage image(w, hh, QImage::Format_RGB32);
      image.fill(Qt::blue);
      image.save(&out, "BMP");
    } else {
      // Only the header: the size is all the export reads.
      QByteArray header(54, '\0');
      header[0] = 'B';
      header[1] = 'M';
      // Low byte first, as BMP stores its numbers: 2047 becomes FF 07 00 00.
      auto put32 = [&](int at, qint32 v) {
        for (int i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xff);
      };
      put32(18, w);
      put32(22, hh);
      out.write(header);
    }
    return 0;
  }
  Q_INVOKABLE qint32 QXDiagramToSVG(qint32& h, const QString& file) {
    Q_UNUSED(h);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 7;
    out.write(g.svg);
    return 0;
  }
  Q_INVOKABLE qint32 QXFileExport(const QString& name, const QString& target) {
    // A stored name that does not exist is an error of its own, and the target file is then not
    // created.
    if (!g.store.contains(name)) return 23;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 7;
    out.write(g.store.value(name));
    return 0;
  }
  Q_INVOKABLE qint32 QXFindSymbol(qint32& h, qint32& previous, const QString& name, qint32& type, qint32& found) {
    Q_UNUSED(h);
    Q_UNUSED(name);
    Q_UNUSED(type);
    // The name and type filters are ignored: the walk gives the symbols in the order of the
    // scenario, and the code 1 ends it.
    QList<qint32> ids;
    for (const FakeSymbol& s : g.symbols) ids << s.id;
    return nextOf(ids, previous, found) ? 0 : 1;
  }
  // Both ways of opening a symbol lead to the same helper, so the map code may use either and the
  // count of open symbols still holds.
  Q_INVOKABLE qint32 QXOpenSymbol(qint32& h, qint32& id, qint32& symbol) { return open(h, id, symbol); }
  Q_INVOKABLE qint32 QXOpenSymbolById(qint32& h, qint32& id, qint32& symbol) { return open(h, id, symbol); }
  Q_INVOKABLE qint32 QXWriteHotspotMap(qint32& h, qint32 left, qint32 top, const QVariant& scale, const QString& file) {
    // The member is declared here, so an object that lacks it is imitated by raising the error a
    // late-bound call to an unknown name would give. It is raised before the arguments are
    // recorded.
    if (!g.writeHotspotAnswer) throw qx::com::ComError(qx::com::DISP_E_MEMBERNOTFOUND);
    g.writeHotspotArgs = {h, left, top, scale, file};
    if (*g.writeHotspotAnswer == 0) {
      QFile out(file);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 205;
      out.write("<engine/>");
    }
    return *g.writeHotspotAnswer;
  }
  Q_INVOKABLE qint32 QXGetSymbolField(qint32& h, qint32& symbol, qint32 field, QString& value, qint32 max) {
    Q_UNUSED(h);
    // Counted before the symbol is looked up, so that reads which fail also show that the map was
    // made field by field.
    ++g.symbolFieldReads;
    const FakeSymbol* s = symbolOf(symbol);
    if (!s) return 3;
    // Values are handed out as text whatever they hold, and a field number not listed here is
    // answered with 3.
    switch (field) {
      case 0: value = QString::number(s->type); break;
      case 2: value = s->loc; break;
      case 3: value = s->size; break;
      case 4: value = s->nature; break;
      case 19: value = s->nameSize; break;
      case 20: value = s->nameLoc; break;
      case 23: value = s->name; break;
      case 42: value = QString::number(s->id); break;
      default: return 3;
    }
    // One place of max is held back, as for the end mark of a C string: a max of 5 leaves at most
    // 4 characters.
    value = value.left(max - 1);
    return 0;
  }
  Q_INVOKABLE qint32 QXCloseSymbol(qint32& h, qint32& symbol) {
    Q_UNUSED(h);
    Q_UNUSED(symbol);
    // The handle is not checked, so closing twice shows up as a negative count.
    --g.openSymbols;
    return 0;
  }
  Q_INVOKABLE qint32 QXFindRelatedId(qint32& previous, qint32 relation, qint32& id, qint32& found) {
    // Relation 29 asks for the containers of a symbol and 4 for its child diagrams; for another
    // relation the list is empty and the first call already reports the end.
    const QList<qint32> ids = relation == 29 ? g.embeddedBy.value(id) : relation == 4 ? g.childDiagrams.value(id)
                                                                                       : QList<qint32>();
    return nextOf(ids, previous, found) ? 0 : 1;
  }
  Q_INVOKABLE qint32 QXOpenDiagram(qint32& id, qint32& handle) {
    if (!g.diagrams.contains(id)) return 3;
    // The handle is the id plus 5000, so diagram 40 gets 5040 and QXGetDiagramField can subtract
    // its way back without a table. It also keeps diagram handles apart from ids and from symbol
    // handles, which use 1000.
    handle = 5000 + id;
    ++g.openDiagrams;
    return 0;
  }
  Q_INVOKABLE qint32 QXGetDiagramField(qint32& handle, qint32 field, QString& value, qint32 max) {
    Q_UNUSED(max);
    const qint32 id = handle - 5000;
    const FakeChildDiagram d = g.diagrams.value(id);
    switch (field) {
      case 0: value = d.name; break;
      case 2: value = QString::number(id); break;
      case 11: value = QString::number(d.type); break;
      default: return 3;
    }
    return 0;
  }
  Q_INVOKABLE qint32 QXCloseDiagram(qint32& handle) {
    Q_UNUSED(handle);
    --g.openDiagrams;
    return 0;
  }

 private:
  // Undoes what open does: handle 1005 belongs to symbol 5. The pointer leads into g.symbols and
  // is good until that list changes.
  static const FakeSymbol* symbolOf(qint32 symbolHandle) {
    for (const FakeSymbol& s : g.symbols)
      if (s.id + 1000 == symbolHandle) return &s;
    return nullptr;
  }
  // A symbol that is not found is neither counted as open nor given a handle, so the caller must
  // not close it.
  static qint32 open(qint32 h, qint32 id, qint32& symbol) {
    Q_UNUSED(h);
    for (const FakeSymbol& s : g.symbols)
      if (s.id == id) {
        symbol = s.id + 1000;
        ++g.openSymbols;
        return 0;
      }
    return 3;
  }
};

// Keeps no state of its own: type and handle are read from g at each access, so a handle read
// again after Show or Hide is the current one.
class FakeDiagram : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 QXType READ QXType)
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(QString TypeName READ TypeName)
 public:
  qint32 QXType() const { return g.vox ? 9 : 1; }
  qint32 Handle() const { return g.handle; }
  QString Name() const { return QStringLiteral("Orders"); }
  QString TypeName() const { return QStringLiteral("Data flow"); }
  // Gives the diagram a handle as opening its window would; Hide sets it back to 0. The recorded
  // names show whether the export closed what it opened.
  Q_INVOKABLE void Show() {
    g.diagramCalls << QStringLiteral("Show");
    g.handle = g.handleWhenShown;
  }
  Q_INVOKABLE void Hide() {
    g.diagramCalls << QStringLiteral("Hide");
    g.handle = 0;
  }
  Q_INVOKABLE QString GetProperty(const QString& name) {
    // Just the DGX file name is known; another property reads as empty.
    return name == QLatin1String("DGX File Name") ? g.dgxFileName : QString();
  }
};

class FakeEncyclopedia : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool OpenObjectsAsReadOnly READ readOnly WRITE setReadOnly)
 public:
  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool on) { m_readOnly = on; }
  Q_INVOKABLE qx::com::ObjectRef GetDiagramById(qint32& Id) {
    // The tests export diagram 42 throughout; another id fails the way a lookup of an unknown
    // diagram does, by raising an error and not by a null object.
    if (g.getDiagramFails || Id != 42) throw qx::com::ComError(8199);
    return qx::com::ObjectRef(qx::com::makePtr<FakeDiagram>());
  }

 private:
  bool m_readOnly = false;
};

class FakeApplication : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
 public:
  qx::com::ObjectRef encyclopedia() {
    // A null reference stands for a program that runs without an open encyclopedia.
    return g.encyclopedia ? qx::com::ObjectRef(qx::com::makePtr<FakeEncyclopedia>()) : qx::com::ObjectRef();
  }
  Q_INVOKABLE qx::com::ObjectRef Interface(const QString& name) {
    // Compared without regard to case, so the spelling the export uses does not matter.
    if (!g.imf || name.toLower() != QLatin1String("iqximf")) return {};
    return qx::com::ObjectRef(qx::com::makePtr<FakeImf>());
  }
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives the same empty result as an empty file; where the
  // difference counts, the tests ask for the file's existence.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A recorded drawing as the program stores a diagram's rendition: a red frame on white.
QByteArray recordedDrawing(QSize size) {
  QPicture picture;
  {
    // The inner block ends the painter, which completes the recording, before the picture is
    // saved.
    QPainter p(&picture);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // Red covers the upper half and leaves the lower half white. A pixel from each half then shows
    // that the drawing was stretched over the whole bitmap and is the right way up.
    p.fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer);
  return bytes;
}

class DiagramImagesTest : public UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    // Must come before anything else touches g, since the scenario outlives a single test.
    g = Scenario();
    // The factory looks at g when an object is asked for, not when it is registered, so a test can
    // still take the application away after SetUp.
    qx::com::registerClass(QStringLiteral("QXModeler.Application"), []() -> qx::com::Ptr<qx::com::Object> {
      if (!g.application) return {};
      return qx::com::makePtr<FakeApplication>();
    });
    utilities = qx::com::makePtr<QXUtilities>();
    folder = qx::test::testRoot() + QStringLiteral("/images/");
    QDir().mkpath(folder);
  }
  void TearDown() override {
    qx::com::unregisterClass(QStringLiteral("QXModeler.Application"));
    // The registered class, the armed faults and the library path belong to the process, so left
    // in place they would reach into the next test.
    qx::engine::FaultInjector::instance().clear();
    pixconvLibrary().setPathOverride(QString());
  }

  // QX_DiagramToBitmap3 by name with every output.
  struct BitmapRun {
    qint32 status = -1;
    // Every output starts at -1, a value a successful export does not give, so a test can tell an
    // output that was left alone from one that was set.
    QVariant width = -1, height = -1, left = -1, top = -1, right = -1, bottom = -1, scale = -1.0;
  };
  // Without a maximum width the argument is passed as missing, not left at some number, so the
  // member's own default of 1024 is what gets tested.
  BitmapRun bitmap3(const QString& file, QVariant maxWidth = qx::com::missing(), bool hotspots = true) {
    BitmapRun r;
    r.status = qx::com::call(utilities, "QX_DiagramToBitmap3",
                             {42, file, qx::com::byRef(r.width), qx::com::byRef(r.height), maxWidth, hotspots,
                              qx::com::byRef(r.left), qx::com::byRef(r.top), qx::com::byRef(r.right),
                              qx::com::byRef(r.bottom), qx::com::byRef(r.scale)})
                   .toInt();
    return r;
  }

  qx::com::Ptr<QXUtilities> utilities;
  QString folder;
};

// ---- reaching the diagram, rendering and the size cap

TEST_F(DiagramImagesTest, TheExtentScaleAndBitmapSizeFollowTheGeometryAndTheMaximumWidth) {
  struct Case {
    const char* what;
    QList<qint32> geometry;
    QVariant maxWidth;
    Render render;
    double scale;
  };
  // The margin of 50 stops at 0: a left edge of 20 gives 0, not -30, while the right edge of 120
  // still gives 170. In the third case the extent is 2048 by 600, so a limit of 1024 gives a scale
  // of 0.5 and a height of 300. The extent itself is passed on unscaled.
  const QList<Case> cases = {
      {"small, margin added", {100, 100, 110, 110}, qx::com::missing(), {50, 50, 160, 160, 110, 110}, 1.0},
      {"margin stops at 0", {20, 30, 120, 80}, qx::com::missing(), {0, 0, 170, 130, 170, 130}, 1.0},
      {"2048 units at the default 1024", {50, 50, 1998, 550}, qx::com::missing(), {0, 0, 2048, 600, 1024, 300}, 0.5},
      {"a width of its own", {50, 50, 350, 150}, 200, {0, 0, 400, 200, 200, 100}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Scenario();
    std::copy(c.geometry.begin(), c.geometry.end(), g.geometry);
    const BitmapRun r = bitmap3(folder + "d.bmp", c.maxWidth);
    ASSERT_EQ(r.status, 0);
    // One attempt is enough while the engine accepts the size.
    ASSERT_EQ(g.renders.size(), 1);
    EXPECT_EQ(g.renders[0], c.render);
    EXPECT_EQ(r.width.toInt(), c.render.width);
    EXPECT_EQ(r.height.toInt(), c.render.height);
    EXPECT_EQ(r.left.toInt(), c.render.left);
    EXPECT_EQ(r.top.toInt(), c.render.top);
    EXPECT_EQ(r.right.toInt(), c.render.right);
    EXPECT_EQ(r.bottom.toInt(), c.render.bottom);
    EXPECT_DOUBLE_EQ(r.scale.toDouble(), c.scale);
    EXPECT_EQ(QImage(folder + "d.bmp").width(), c.render.width);
  }
}

TEST_F(DiagramImagesTest, ABitmapTooBigIsRetriedSmaller) {
  {
    SCOPED_TRACE("171 once: 0.95 of the scale");
    // Refuses the first attempt and takes the second.
    g.bitmapAnswer = [](qint32, qint32) { return g.renders.size() == 1 ? 171 : 0; };
    const BitmapRun r = bitmap3(folder + "a.bmp");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(g.renders.size(), 2);
    EXPECT_EQ(g.renders[1].width, 104);  // Round(104.5), a half to the even neighbour
    EXPECT_EQ(r.width.toInt(), 104);
    EXPECT_DOUBLE_EQ(r.scale.toDouble(), 0.95);
  }
  {
    SCOPED_TRACE("171 always: shrinks until below 1000 pixels, then fails");
    g = Scenario();
    // The export must not go on forever with an engine that refuses every size. The checks below
    // pin down where it stops: the last attempt is the first one below 1000 pixels, and the one
    // before it still had at least 1000.
    g.bitmapAnswer = [](qint32, qint32) { return 171; };
    const BitmapRun r = bitmap3(folder + "b.bmp");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.width.toInt(), -1) << "outputs unchanged";
    const Render last = g.renders.last();
    EXPECT_LT(qint64(last.width) * last.height, 1000);
    const Render before = g.renders[g.renders.size() - 2];
    EXPECT_GE(qint64(before.width) * before.height, 1000);
    // The map describes a finished bitmap, so without one it is not written either.
    EXPECT_FALSE(QFileInfo::exists(folder + "b.hsp"));
  }
  {
    SCOPED_TRACE("above the pixel cap: capped, and the scale follows the bitmap");
    g = Scenario();
    g.geometry[0] = 50;
    g.geometry[1] = 50;
    g.geometry[2] = 3950;
    g.geometry[3] = 3950;  // 4000 x 4000 with the margin
    // Refuses by size and not by count: the first attempt has 16,000,000 pixels and is too big.
    // Stepping down by 0.95 would take many attempts; that there are exactly two shows that the
    // size goes straight to the cap. The maximum width of 5000 keeps the width limit out of it.
    g.bitmapAnswer = [](qint32 w, qint32 h) { return qint64(w) * h > 4194304 ? 171 : 0; };
    const BitmapRun r = bitmap3(folder + "c.bmp", 5000, false);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(g.renders.size(), 2);
    // floor(sqrt(4,194,200)) on both sides of a square.
    EXPECT_EQ(g.renders[1].width, 2047);
    EXPECT_EQ(g.renders[1].height, 2047);
    EXPECT_EQ(r.width.toInt(), 2047);
    // Worked out from the bitmap actually made, because positions in the picture have to match its
    // whole pixels; the extent keeps its 4000 units.
    EXPECT_DOUBLE_EQ(r.scale.toDouble(), 2047.0 / 4000.0);
    EXPECT_EQ(r.right.toInt(), 4000);
  }
}

TEST_F(DiagramImagesTest, FailuresGiveTheStageReachedAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    qint32 status;
  };
  // 1 means the program or its encyclopedia was not reached, 2 that the diagram was not found or
  // gave no usable bitmap.
  const QList<Case> cases = {
      {"no application", [] { g.application = false; }, 1},
      {"no IQXImf", [] { g.imf = false; }, 1},
      {"no encyclopedia open", [] { g.encyclopedia = false; }, 1},
      {"diagram lookup raises", [] { g.getDiagramFails = true; }, 2},
      {"engine fails to render", [] { g.bitmapAnswer = [](qint32, qint32) { return 12; }; }, 2},
      {"empty diagram (1 x 1 bitmap)", [] { g.emptyBitmap = true; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Scenario();
    c.arrange();
    const QString file = folder + "f.bmp";
    QFile::remove(file);
    const BitmapRun r = bitmap3(file);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.width.toInt(), -1);
    EXPECT_FALSE(QFileInfo::exists(folder + "f.hsp"));
  }
  // In the last case the engine does write a bitmap, and the check at the end of the test wants
  // the folder empty.
  QFile::remove(folder + "f.bmp");
  // The JPEG and PNG members fail one stage later: their bitmap could not be made.
  g = Scenario();
  // The bitmap member answers 1 for this. Members that convert a bitmap answer 2, while the SVG
  // member, which needs none, answers 1 as well.
  g.encyclopedia = false;
  // Starts with old text so that the check shows the message is cleared even though this failure
  // brings none.
  QVariant w = 0, h = 0, message = "old";
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToJPEG",
                          {42, folder + "x.jpg", qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                .toInt(),
            2);
  EXPECT_EQ(message.toString(), QString());
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToPNGNoErrStr", {42, folder + "x.png", qx::com::byRef(w), qx::com::byRef(h)})
                .toInt(),
            2);
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToSVG", {42, folder + "x.svg"}).toInt(), 1);
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList(QDir::Files).join(",").toStdString();
}

TEST_F(DiagramImagesTest, AWindowTheExportOpenedIsClosedOneOpenBeforeStays) {
  // The diagram starts without a handle, so the export has to show it and then hide it again.
  const BitmapRun opened = bitmap3(folder + "o.bmp");
  EXPECT_EQ(opened.status, 0);
  EXPECT_EQ(g.diagramCalls, QStringList({"Show", "Hide"}));

  g = Scenario();
  // Already open: the user's window must be neither shown again nor closed.
  g.handle = g.handleWhenShown;
  EXPECT_EQ(bitmap3(folder + "p.bmp").status, 0);
  EXPECT_TRUE(g.diagramCalls.isEmpty());
  EXPECT_EQ(g.handle, g.handleWhenShown);

  // A failed render still closes the window it opened.
  g = Scenario();
  g.bitmapAnswer = [](qint32, qint32) { return 12; };
  EXPECT_EQ(bitmap3(folder + "q.bmp").status, 2);
  EXPECT_EQ(g.diagramCalls, QStringList({"Show", "Hide"}));
}

TEST_F(DiagramImagesTest, TheShorterMembersDelegateWithTheirDefaults) {
  // Makes the extent wider than both limits used below, so the width that comes back is the limit
  // itself and shows which one was applied.
  g.geometry[2] = 2050;  // 2000 wide with the margin
  QVariant w, h;
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToBitmap", {42, folder + "s.bmp", qx::com::byRef(w), qx::com::byRef(h)})
                .toInt(),
            0);
  EXPECT_EQ(w.toInt(), 1024);
  EXPECT_TRUE(QFileInfo::exists(folder + "s.hsp")) << "the hotspot map is on by default";
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToBitmap2",
                          {42, folder + "t.bmp", qx::com::byRef(w), qx::com::byRef(h), 500, false})
                .toInt(),
            0);
  EXPECT_EQ(w.toInt(), 500);
  EXPECT_FALSE(QFileInfo::exists(folder + "t.hsp"));
  // All outputs and options may be left out; the call must still succeed.
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToBitmap3", {42, folder + "u.bmp"}).toInt(), 0);
}

// ---- JPEG and PNG

TEST_F(DiagramImagesTest, JpegAndPngAreConvertedAndTheMapFollowsTheImage) {
  for (const char* format : {"jpg", "png"}) {
    SCOPED_TRACE(format);
    g = Scenario();
    const QString target = folder + "image." + format;
    const char* member = QLatin1String(format) == QLatin1String("jpg") ? "QX_DiagramToJPEG" : "QX_DiagramToPNG";
    QVariant w = 0, h = 0, message = "old";
    ASSERT_EQ(qx::com::call(utilities, member,
                            {42, target, qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                  .toInt(),
              0);
    EXPECT_EQ(message.toString(), QString());
    const QImage image(target);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(110, 110));
    EXPECT_EQ(w.toInt(), 110);
    // The map takes its name from the image the caller asked for, not from the temporary bitmap it
    // was made with.
    EXPECT_TRUE(QFileInfo::exists(folder + "image.hsp"));
    // Both formats share the name image.hsp, and a map that is already there is kept; without the
    // removal the PNG round could pass on the JPEG round's map.
    QFile::remove(folder + "image.hsp");
  }
  // No temporary bitmap or map stays behind in the temporary folder.
  const QString temporary = qx::com::makePtr<QX_File_Utils>()->QX_File_GetFolderLocation(0, 259);
  EXPECT_TRUE(QDir(temporary).entryList({"qx*"}, QDir::Files).isEmpty());
}

TEST_F(DiagramImagesTest, AnOlderMapBesideTheImageStays) {
  // Content the export would not write itself, so that an overwritten map is noticed.
  qx::test::writeTextFile(folder + "kept.hsp", "<Hotspotmap/>");
  QVariant w = 0, h = 0;
  ASSERT_EQ(qx::com::call(utilities, "QX_DiagramToPNGNoErrStr", {42, folder + "kept.png", qx::com::byRef(w), qx::com::byRef(h)})
                .toInt(),
            0);
  EXPECT_EQ(readAll(folder + "kept.hsp"), "<Hotspotmap/>");
}

TEST_F(DiagramImagesTest, AMissingOrFailingConversionLibrary) {
  QVariant w = 0, h = 0, message = "old";
  pixconvLibrary().setPathOverride(folder + "libnothere.so");
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToJPEG",
                          {42, folder + "a.jpg", qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                .toInt(),
            1);
  EXPECT_EQ(message.toString(), QString());
  // The library is looked for first: without it no diagram is rendered, and the status is 1 with
  // an empty message.
  EXPECT_TRUE(g.renders.isEmpty());

  // This library loads but fails each conversion. The JPEG one gives no reason, so the message is
  // the plain sentence; the PNG one gives "disk full", which is added to it. Status 4 marks the
  // conversion, with the rendering already done.
  pixconvLibrary().setPathOverride(QString::fromUtf8(QX_FAKE_PIXCONV));
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToJPEG",
                          {42, folder + "b.jpg", qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                .toInt(),
            4);
  EXPECT_EQ(message.toString(), QStringLiteral("The diagram could not be converted to JPG."));
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToPNG",
                          {42, folder + "c.png", qx::com::byRef(w), qx::com::byRef(h), 1024, qx::com::byRef(message)})
                .toInt(),
            4);
  EXPECT_EQ(message.toString(),
            QStringLiteral("The diagram could not be converted to PNG. The conversion library reported: disk full"));
  EXPECT_FALSE(QFileInfo::exists(folder + "c.png"));
}

// ---- DGX diagrams

TEST_F(DiagramImagesTest, ADgxDiagramIsDrawnFromItsStoredRendition) {
  // The expected sizes are worked out with the screen's own factors, so the test does not depend
  // on the resolution it runs at.
  const double tx = qx::ui::twipsPerPixelX();
  const double ty = qx::ui::twipsPerPixelY();
  struct Case {
    const char* what;
    QByteArray size;
    QVariant maxWidth;
    qint32 status;
  };
  const QList<Case> cases = {
      {"full size", "200 100", qx::com::missing(), 0},
      {"reduced to the maximum width", "2000 1000", 300, 0},
      {"a size without a blank", "2000", qx::com::missing(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Scenario();
    g.vox = true;
    // The size comes from the view element of the U2 file and the picture from the WMF file; the
    // recorded drawing's 400 by 200 does not decide the size of the result.
    g.store.insert("Drawing7.U2", "<diagram><u2><view Size=\"" + c.size + "\"/></u2></diagram>");
    g.store.insert("Drawing7.WMF", recordedDrawing(QSize(400, 200)));
    const BitmapRun r = bitmap3(folder + "v.bmp", c.maxWidth);
    EXPECT_EQ(r.status, c.status);
    // The engine takes no part in drawing such a diagram, so there is neither a render call nor a
    // window to open.
    EXPECT_TRUE(g.renders.isEmpty());
    EXPECT_TRUE(g.diagramCalls.isEmpty()) << "a DGX diagram is never opened";
    EXPECT_FALSE(QFileInfo::exists(folder + "v.hsp"));
    if (c.status != 0) {
      // Without a blank the size has no height; the export fails and leaves the outputs as they
      // were.
      EXPECT_EQ(r.width.toInt(), -1);
      continue;
    }
    const QStringList parts = QString::fromLatin1(c.size).split(' ');
    // Rounded twice, first to whole twips and then to whole pixels, and the order matters. At 15
    // twips a pixel, 200 gives 1134 twips and 75.6, so 76 pixels; 100 gives 567 and 37.8, so 38.
    qint32 pw = qint32(qx::vb::Round(qx::vb::Round(parts[0].toDouble() * 5.67) / tx));
    qint32 ph = qint32(qx::vb::Round(qx::vb::Round(parts[1].toDouble() * 5.67) / ty));
    if (!qx::com::isMissing(c.maxWidth) && pw > c.maxWidth.toInt()) {
      // At 15 twips a pixel, 2000 by 1000 makes 756 by 378 pixels; a limit of 300 gives a scale of
      // about 0.397 and a height of 150.
      const double scale = c.maxWidth.toDouble() / pw;
      EXPECT_DOUBLE_EQ(r.scale.toDouble(), scale);
      pw = c.maxWidth.toInt();
      ph = qint32(qx::vb::Round(ph * scale));
    } else {
      EXPECT_DOUBLE_EQ(r.scale.toDouble(), -1.0) << "no reduction: the scale is not set";
    }
    EXPECT_EQ(r.width.toInt(), pw);
    EXPECT_EQ(r.height.toInt(), ph);
    EXPECT_EQ(r.left.toInt(), 0);
    EXPECT_EQ(r.top.toInt(), 0);
    // The extent goes back from the final pixels to twips, so a reduced picture also reports a
    // reduced extent, unlike a diagram the engine renders.
    EXPECT_EQ(r.right.toInt(), qint32(qx::vb::Round(tx * pw)));
    EXPECT_EQ(r.bottom.toInt(), qint32(qx::vb::Round(ty * ph)));
    const QImage image(folder + "v.bmp");
    ASSERT_EQ(image.size(), QSize(pw, ph));
    // One probe in the middle of each half: red above and white below.
    EXPECT_EQ(QColor(image.pixel(pw / 2, ph / 4)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(pw / 2, ph * 3 / 4)), QColor(Qt::white));
  }
  // Temporary copies are gone.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"U2*", "WMF*"}, QDir::Files).isEmpty());
}

TEST_F(DiagramImagesTest, ADgxRenditionThatIsNoRecordedPictureFails) {
  g.vox = true;
  g.store.insert("Drawing7.U2", "<diagram><u2><view Size=\"100 50\"/></u2></diagram>");
  // The stored file is there and can be copied out, but it does not load as a recorded picture.
  g.store.insert("Drawing7.WMF", "not a picture");
  EXPECT_EQ(bitmap3(folder + "w.bmp").status, 2);
  // Now the copy itself fails, because the name is no longer in the store.
  g.store.remove("Drawing7.WMF");
  EXPECT_EQ(bitmap3(folder + "w.bmp").status, 2);
  g.dgxFileName = "Drawing7.vsd";
  EXPECT_EQ(bitmap3(folder + "w.bmp").status, 2);
  // SVG of a DGX diagram: nothing written.
  g = Scenario();
  g.vox = true;
  EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToSVGNoErrStr", {42, folder + "w.svg"}).toInt(), 1);
  EXPECT_FALSE(QFileInfo::exists(folder + "w.svg"));
}

// ---- SVG

TEST_F(DiagramImagesTest, SvgErrorMarksAreReported) {
  struct Case {
    const char* what;
    QByteArray svg;
    qint32 status;
    QString message;
  };
  // Marks are gathered from elements at any depth, in document order, one to a line, and give
  // status 3 with the file kept. Text that is not well-formed XML counts as written without
  // errors: its marks cannot be read, and the status stays 0.
  const QList<Case> cases = {
      {"clean", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\"/></svg>", 0, {}},
      {"two marks",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><g qxerror=\"Symbol 1 is odd.\"/><g/>"
       "<g><rect qxerror=\"Symbol 2 is odd.\"/></g></svg>",
       3,
       "The diagram Orders (type Data flow) was written to %1 with errors:\r\nSymbol 1 is odd.\r\nSymbol 2 is odd."},
      {"unparsable", "<svg><g qxerror=\"x\">", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Scenario();
    g.svg = c.svg;
    const QString file = folder + "d.svg";
    QVariant message = "old";
    EXPECT_EQ(qx::com::call(utilities, "QX_DiagramToSVG", {42, file, qx::com::byRef(message)}).toInt(), c.status);
    // The message names the file, so the expected text has its path filled in here.
    EXPECT_EQ(message.toString(), c.message.isEmpty() ? QString() : c.message.arg(file));
    // The window is closed again whether or not marks were found.
    EXPECT_EQ(g.diagramCalls, QStringList({"Show", "Hide"}));
  }
}

// ---- hotspot map

QString mapOf(const QString& file) { return QString::fromUtf8(readAll(file)); }

TEST_F(DiagramImagesTest, HotspotMapOrderAndRectangles) {
  // WriteHotspotMap is called directly here, so the diagram has to be open already; in an export
  // Show sees to that.
  g.handle = g.handleWhenShown;
  const QString bitmap = folder + "m.bmp";
  {
    SCOPED_TRACE("no symbols");
    EXPECT_EQ(WriteHotspotMap(g.handle, bitmap, 0, 0, 100, 100, 1.0), 0);
    EXPECT_EQ(mapOf(folder + "m.hsp"), "<Hotspotmap/>");
  }
  // A container (1) holding a node (2), a line (3), a node that is something else (4), and a
  // free node (5) whose child diagram 40 opens and 41 does not.
  g.symbols = {
      {1, "0x0000", 10, "Container", "500 400", "300 300"},
      {2, "0x0002", 11, "Inner", "300 200", "100 50"},
      {3, "0x0001", 12, "Flow", "0 0", "0 0", "200 150", "40 10"},
      {4, "0x0004", 13, "Other", "10 10", "5 5"},
      {5, "0x0008", 14, "Free", "300 200", "100 50"},
  };
  // Symbol 2 lies inside symbol 1, and is therefore expected before it although it comes later in
  // the list.
  g.embeddedBy = {{2, {1}}};
  // Diagram 41 is named but not held, so opening it fails; it is left out and its symbol is still
  // written.
  g.childDiagrams = {{5, {40, 41}}, {3, {40}}};
  g.diagrams = {{40, {"Detail", 7}}};
  // A position is taken relative to left 40 and top 60 and then halved. Symbol 2 at 300 200 gives
  // a right edge of (300 - 40) / 2 = 130 and a bottom of (200 - 60) / 2 = 70; its size of 100 by
  // 50 leads back to 80 and 45. The 999s do not show in the result.
  ASSERT_EQ(WriteHotspotMap(g.handle, bitmap, 40, 60, 999, 999, 0.5), 0);
  // The line comes first, then the inner node before its container, then the free node; symbol 4
  // is missing. A child diagram gets a box of 10 by 10 that starts 6 to the right of its symbol's
  // left edge and 12 above its top: 80 and 45 give 86 and 33.
  const QString expected = QStringLiteral(
      "<Hotspotmap>"
      "<Symbol DDID=\"3\" Name=\"Flow\" TypeNumber=\"12\" Left=\"60\" Top=\"40\" Right=\"80\" Bottom=\"45\">"
      "<Diagram DDID=\"40\" Name=\"Detail\" TypeNumber=\"7\" Left=\"66\" Top=\"28\" Right=\"76\" Bottom=\"38\"/>"
      "</Symbol>"
      "<Symbol DDID=\"2\" Name=\"Inner\" TypeNumber=\"11\" Left=\"80\" Top=\"45\" Right=\"130\" Bottom=\"70\"/>"
      "<Symbol DDID=\"1\" Name=\"Container\" TypeNumber=\"10\" Left=\"80\" Top=\"20\" Right=\"230\" Bottom=\"170\"/>"
      "<Symbol DDID=\"5\" Name=\"Free\" TypeNumber=\"14\" Left=\"80\" Top=\"45\" Right=\"130\" Bottom=\"70\">"
      "<Diagram DDID=\"40\" Name=\"Detail\" TypeNumber=\"7\" Left=\"86\" Top=\"33\" Right=\"96\" Bottom=\"43\"/>"
      "</Symbol>"
      "</Hotspotmap>");
  EXPECT_EQ(mapOf(folder + "m.hsp"), expected);
  // Also holds after the child diagram that could not be opened, for which no close may be sent.
  EXPECT_EQ(g.openSymbols, 0);
  EXPECT_EQ(g.openDiagrams, 0);
}

// The engine that holds the diagram writes the map in one call when it offers the member; an
// object without it, or one that answers that it is not available, is read field by field.
TEST_F(DiagramImagesTest, HotspotMapIsWrittenByTheEngineInOneCallWhenItCan) {
  struct Case {
    const char* what;
    std::optional<qint32> answer;
    qint32 status;
    const char* map;  // nullptr: no map
    bool fieldByField;
  };
  // 205 is a real failure and is passed on as 1, without a second try field by field. 999 and the
  // missing member both mean that the engine cannot do it, and the map is then read out and
  // written here.
  const Case cases[] = {
      {"written by the engine", 0, 0, "<engine/>", false},
      {"the engine could not write it", 205, 1, nullptr, false},
      {"not available in that engine", 999, 0, "<Hotspotmap><Symbol ", true},
      {"an object without the member", std::nullopt, 0, "<Hotspotmap><Symbol ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = Scenario();
    g.handle = g.handleWhenShown;
    g.symbols = {{1, "0x0000", 10, "Node", "50 40", "20 10"}};
    g.writeHotspotAnswer = c.answer;
    const QString map = folder + "one.hsp";
    // The cases share one file name, and the one that fails must find no map from the case before.
    QFile::remove(map);
    EXPECT_EQ(WriteHotspotMap(g.handle, folder + "one.bmp", 40, 30, 999, 999, 0.5), c.status);
    // The engine gets the offsets and the scale as they are, and the map's name already derived
    // from the bitmap's. Nothing was recorded for the object without the member.
    if (c.answer) EXPECT_EQ(g.writeHotspotArgs, QVariantList({g.handle, 40, 30, 0.5, map}));
    EXPECT_EQ(g.symbolFieldReads > 0, c.fieldByField);
    if (c.map)
      EXPECT_TRUE(mapOf(map).startsWith(QString::fromLatin1(c.map))) << mapOf(map).toStdString();
    else
      EXPECT_FALSE(QFileInfo::exists(map));
  }
}

TEST_F(DiagramImagesTest, HotspotMapLoopsFailuresAndNames) {
  g.handle = g.handleWhenShown;
  // Two nodes that embed each other: the depth count stops, and both are written.
  g.symbols = {{1, "0x0000", 10, "A", "10 10", "5 5"}, {2, "0x0000", 10, "B", "10 10", "5 5"}};
  // Following the containers from either node leads back to the same node, so a walk without a
  // limit would not end.
  g.embeddedBy = {{1, {2}}, {2, {1}}};
  EXPECT_EQ(WriteHotspotMap(g.handle, folder + "loop.bmp", 0, 0, 0, 0, 1.0), 0);
  EXPECT_EQ(mapOf(folder + "loop.hsp").count("<Symbol "), 2);

  // A failed element creation saves nothing, wherever it happens.
  for (int skip : {0, 1, 2}) {
    SCOPED_TRACE(skip);
    // The skip value moves the fault to a later element. The document has three, the root and two
    // symbols, so the failure is tried at each of them.
    qx::engine::FaultInjector::instance().failCall(QString::fromLatin1(kHotspotElementFault), 1, skip);
    EXPECT_EQ(WriteHotspotMap(g.handle, folder + "fail.bmp", 0, 0, 0, 0, 1.0), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + "fail.hsp"));
    qx::engine::FaultInjector::instance().clear();
  }
  // No handle: nothing.
  EXPECT_EQ(WriteHotspotMap(0, folder + "none.bmp", 0, 0, 0, 0, 1.0), 1);

  struct NameCase {
    const char* bitmap;
    const char* map;
  };
  // The cut is made at the last dot of the whole path, folders included: "/a/b.c/d" has none in
  // its last part and becomes "/a/b.hsp". Without a dot the ending is simply added.
  for (const NameCase& c : {NameCase{"/a/b.c/d.tmp", "/a/b.c/d.hsp"}, NameCase{"/a/b.c/d", "/a/b.hsp"},
                            NameCase{"plain", "plain.hsp"}, NameCase{"x.BMP", "x.hsp"}})
    EXPECT_EQ(hotspotMapName(QString::fromLatin1(c.bitmap)), QString::fromLatin1(c.map));
  EXPECT_EQ(SplitPair("300 200", " ", true), "300");
  EXPECT_EQ(SplitPair("300 200", " ", false), "200");
  // Without the separator either half is the whole text, not an empty one.
  EXPECT_EQ(SplitPair("300", " ", false), "300");
}

}  // namespace

#include "test_diagram_images.moc"
