// The heat-map legend on diagrams of a copy of the sample encyclopedia in the real engine, with
// the program's main window, Application and Encyclopedia: where the frame goes and how rows
// and samples are stacked, sized and depicted, the engine's duplicate check switched off and on
// around the fill, read-only diagrams, and the legend as the diagram control draws and exports
// it, saved and reopened.
#include "main/diagram/Symbol.h"
#include "main/diagram/tests/DiagramEngineFixture.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/FaultInjection.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::engine::FaultInjector;

using SymbolPtr = qx::com::Ptr<Symbol>;

// Builds, changes and removes heat-map legends on a sample diagram, then reads the resulting
// symbols back through the object model, the engine's document, the screen and the SVG export. A
// test shows a diagram, passes an analytic's name, its depictions and a mask to
// CreateHeatMapLegend, and finds the frame, rows and samples again by name and type. The log sink
// set in SetUp collects what the legend code reports, so an empty log stands for a run without
// complaints. Object model, legend state, journal and injected faults are global, which is why
// TearDown resets them before the base fixture goes.
class HeatMapLegendTest : public DiagramEngineTest {
 protected:
  void SetUp() override {
    DiagramEngineTest::SetUp();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    // A fresh state keeps a legend remembered from an earlier test from reaching calls such as
    // RemoveHeatMapLegend, which are given no diagram.
    heatMapState() = HeatMapState{};
    previousSink = setHeatMapLogSink([this](const QString& line) { log << line; });
  }
  void TearDown() override {
    FaultInjector::instance().clear();
    EngineState::instance().journal().setEnabled(false);
    EngineState::instance().journal().clear();
    // The read-only test sets this flag and does not clear it, and a failed ASSERT would leave
    // that test early anyway.
    macroState().gHMManagerLoaded = false;
    // The sink's lambda holds this fixture's address, so it must be replaced before the fixture is
    // destroyed.
    setHeatMapLogSink(previousSink);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    DiagramEngineTest::TearDown();
  }

  // The diagram shown in its window as the current diagram.
  qx::com::Ptr<Diagram> show(const char* name, qint32 type, bool readOnly = false) {
    const qint32 id = itemId(qx::engine::kDiagramClass, type, name);
    EXPECT_NE(id, 0) << name;
    auto dgm = diagramById(id);
    if (!dgm) return {};
    // Set before Show, so that the diagram is already in the wanted mode when its window opens it.
    dgm->SetReadOnly(readOnly);
    dgm->Show();
    QApplication::processEvents();
    return dgm;
  }

  // Returns a list of its own, which does not follow later changes; the tests therefore query
  // again after a legend call that may add or remove symbols.
  static QList<SymbolPtr> symbols(Diagram& dgm, const QString& pattern, qint32 type) {
    const qx::com::Ptr<QXObjects> list(&wrapperOf<QXObjects>(dgm.GetFilteredSymbols(pattern, type)));
    list->ReadAll();
    QList<SymbolPtr> result;
    for (const QVariant& item : list->NewEnum()) result << qx::com::toPtr<Symbol>(item);
    return result;
  }
  // Gives a null pointer when there is no frame, so the result also serves as the test for whether
  // a legend exists.
  static SymbolPtr frameOf(Diagram& dgm) {
    const QList<SymbolPtr> found = symbols(dgm, "Legend", kLegendFrameType);
    return found.isEmpty() ? SymbolPtr() : found.first();
  }
  static QList<SymbolPtr> rows(Diagram& dgm, const QString& name) { return symbols(dgm, name, kLegendRowType); }
  // XPos and YPos are a symbol's right and bottom edges, not its centre: a symbol at XPos 1100
  // with XSize 100 reaches from 1000 to 1100.
  static qint32 left(Symbol& s) { return s.XPos() - s.XSize(); }
  static qint32 top(Symbol& s) { return s.YPos() - s.YSize(); }
  // The right-most symbol at a positive XPos before the legend came.
  static SymbolPtr rightMost(Diagram& dgm) {
    const qx::com::Ptr<QXObjects> all(&wrapperOf<QXObjects>(dgm.GetAllSymbols()));
    all->ReadAll();
    SymbolPtr best;
    for (const QVariant& item : all->NewEnum()) {
      const SymbolPtr s = qx::com::toPtr<Symbol>(item);
      // The comparison is strict and starts from 0, so of two symbols at 300 the first is kept,
      // and a diagram with nothing to the right of 0 gives a null pointer.
      if (s->XPos() > (best ? best->XPos() : 0)) best = s;
    }
    return best;
  }

  // The keys are numbers written as text that go with the mask: "1" icon, "2" fill colour, "4"
  // font, "8" pen. The map is created up front so that insert has something to write to, and a
  // repeated key would keep its last value.
  static Depictions depictions(std::initializer_list<std::pair<const char*, const char*>> values) {
    Depictions d{QMap<QString, QString>{}};
    for (const auto& [key, value] : values) d->insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return d;
  }

  QStringList log;
  HeatMapLogSink previousSink;
};

TEST_F(HeatMapLegendTest, FramePlacementRowsAndSamples) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  // Taken before the legend exists, because afterwards the frame itself would be the right-most
  // symbol.
  const SymbolPtr before = rightMost(*dgm);
  ASSERT_TRUE(before);

  CreateHeatMapLegend(*dgm, "Cost", depictions({{"2", "255"}}), kDepictFillColor);
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
  EXPECT_FALSE(ency->openObjectsAsReadOnly()) << "set back after the legend";
  SymbolPtr frame = frameOf(*dgm);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetProperty("LegendFromHeatMap"), "Yes");
  EXPECT_EQ(frame->XSize(), 400);
  // Right of the right-most symbol (the new frame itself counts where the engine put it), its
  // top at that symbol's middle (halves to even).
  EXPECT_GE(left(*frame), before->XPos() + 50);
  // The title's height (the measured "Legend" and 30) above the first row of 40.
  const qint32 title = frame->YSize() - 40;
  EXPECT_GT(title, 30);
  // The title's height depends on how the platform measures the text, so a range is checked: 31 to
  // 79, which makes a frame with one row 71 to 119 high.
  EXPECT_LT(title, 80);

  QList<SymbolPtr> cost = rows(*dgm, "Cost");
  ASSERT_EQ(cost.size(), 1);
  EXPECT_EQ(cost[0]->GetProperty("Description"), "Cost");
  EXPECT_EQ(cost[0]->GetProperty("LegendFromHeatMap"), "Yes");
  // Field 21 holds two numbers as text, the first being the row's width. It depends on the
  // measured name, so the expected position is worked out from it instead of being fixed.
  const QStringList size = cost[0]->GetField(21).split(' ');
  ASSERT_EQ(size.size(), 2);
  const qint32 w = size[0].toInt();
  EXPECT_EQ(cost[0]->YPos(), frame->YPos() - 15);
  // With the frame's left edge at 1000 and a width of 60, the row ends at 1154 and starts at 1094,
  // which is 45 to the right of the sample's edge at 1049.
  EXPECT_EQ(cost[0]->XPos(), left(*frame) + 49 + 45 + w);
  EXPECT_EQ(cost[0]->GetField(22), QString::number(cost[0]->XPos()) + ' ' + QString::number(cost[0]->YPos()));
  SymbolPtr sample = FindLegendSample(*dgm, "Cost");
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->XSize(), 34);
  EXPECT_EQ(sample->YSize(), 34);
  // This is the sample's right edge; being 34 wide, it starts 15 inside the frame.
  EXPECT_EQ(sample->XPos(), left(*frame) + 49);
  EXPECT_EQ(sample->FillColor(), 255);
  EXPECT_TRUE(IsSymbolWithin(*frame, *cost[0]));

  // A second analytic: one row height lower; the frame grows by that much.
  const qint32 heightWithOne = frame->YSize();
  CreateHeatMapLegend(*dgm, "Risk", depictions({{"8", "COLOR,0,STYLE,1"}}), kDepictPen);
  QList<SymbolPtr> risk = rows(*dgm, "Risk");
  ASSERT_EQ(risk.size(), 1);
  EXPECT_EQ(risk[0]->YPos(), cost[0]->YPos() + 40);
  // Rows are 40 high, so a frame of 90 with one row becomes 130 with two.
  EXPECT_EQ(frame->YSize(), heightWithOne + 40);
  SymbolPtr riskSample = FindLegendSample(*dgm, "Risk");
  ASSERT_TRUE(riskSample);
  EXPECT_EQ(riskSample->PenStyle(), 1);
  EXPECT_EQ(riskSample->PenColor(), 0x404040) << "a pen colour of 0 leaves the type's pen";

  // The same analytic again: one row, its sample made again where the old one was.
  const qint32 oldSampleX = sample->XPos();
  const qint32 oldSampleId = sample->ddId();
  // The sample is moved by 3 on purpose: a position worked out afresh would give oldSampleX, so
  // finding oldSampleX + 3 shows that the old sample's place was taken over.
  sample->setXPos(oldSampleX + 3);
  CreateHeatMapLegend(*dgm, "Cost", depictions({{"2", "65280"}}), kDepictFillColor);
  cost = rows(*dgm, "Cost");
  ASSERT_EQ(cost.size(), 1);
  sample = FindLegendSample(*dgm, "Cost");
  ASSERT_TRUE(sample);
  // A new id shows that the sample was deleted and created again, not just recoloured.
  EXPECT_NE(sample->ddId(), oldSampleId);
  EXPECT_EQ(sample->XPos(), oldSampleX + 3);
  EXPECT_EQ(sample->FillColor(), 65280);
  EXPECT_EQ(frame->YSize(), heightWithOne + 40);

  // Removing rows: the frame keeps contents while a row or a foreign symbol lies within.
  EXPECT_TRUE(LegendHasContents());
  // The Risk row stays behind, so the legend still has contents after this; they end with the
  // removal of that second row.
  RemoveHeatMapLegend("Cost");
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
  EXPECT_TRUE(rows(*dgm, "Cost").isEmpty());
  EXPECT_FALSE(FindLegendSample(*dgm, "Cost"));
  EXPECT_TRUE(LegendHasContents());
  RemoveHeatMapLegend("Risk");
  EXPECT_FALSE(LegendHasContents()) << "the frame and samples never count";
  // A symbol the legend did not make. At 20 by 20, with its right and bottom edges 5 inside the
  // frame's, it lies wholly within and counts as contents.
  SymbolPtr note = dgm->CreateSymbol("Kept", 11).ptr<Symbol>();
  ASSERT_TRUE(note);
  note->setXSize(20);
  note->setYSize(20);
  note->setXPos(frame->XPos() - 5);
  note->setYPos(frame->YPos() - 5);
  EXPECT_TRUE(LegendHasContents());
  // One unit past the frame's right edge is enough to stop it counting, although it still overlaps
  // the frame.
  note->setXPos(frame->XPos() + 1);
  EXPECT_FALSE(LegendHasContents());
  DeleteHeatMapLegend();
  EXPECT_FALSE(frameOf(*dgm));
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(HeatMapLegendTest, MasksNamesAndRowHeights) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  const QString longName = QString(80, 'N');
  struct Case {
    const char* name;
    QString analytic;
    qint32 mask;
    bool frame, row, sample;
  };
  // The order matters, since the cases share one diagram. "select only" expects no frame and must
  // run before the icon case creates one, and the second long name needs the row left by the
  // first.
  const Case cases[] = {
      {"select only", "Selected", kDepictSelect, false, false, false},
      {"icon", "Icon Only", kDepictIcon, true, true, false},
      {"icon and select", "Icon Select", kDepictIcon | kDepictSelect, true, true, false},
      {"fill and select", "Fill Select", kDepictFillColor | kDepictSelect, true, true, true},
      {"first of two long names", longName + "A", kDepictFillColor, true, true, true},
      {"second of two long names", longName + "B", kDepictFillColor, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same two depictions are passed in each case, so the mask alone decides what is drawn.
    // The icon file does not exist, and its row is still expected.
    CreateHeatMapLegend(*dgm, c.analytic, depictions({{"1", "missing.png"}, {"2", "255"}}), c.mask);
    EXPECT_EQ(bool(frameOf(*dgm)), c.frame);
    // Row names are cut to 80 characters. Both long names are 80 times N plus a last letter, so A
    // and B fall away and the two analytics meet in one row.
    const QString rowName = c.analytic.left(80);
    EXPECT_EQ(rows(*dgm, rowName).size(), c.row ? 1 : 0);
    EXPECT_EQ(bool(FindLegendSample(*dgm, rowName)), c.sample);
  }
  const QList<SymbolPtr> shared = rows(*dgm, longName);
  ASSERT_EQ(shared.size(), 1);
  // The description is not cut: it keeps all 81 characters and is overwritten by the later
  // analytic.
  EXPECT_EQ(shared[0]->GetProperty("Description"), longName + "B") << "the last analytic's full name";
  EXPECT_EQ(rows(*dgm, "Icon Only")[0]->GetProperty("SymDepiction"), "missing.png");
  EXPECT_EQ(rows(*dgm, "Icon Only")[0]->GetProperty("SymDepictionEdge"), "Left");
  EXPECT_EQ(rows(*dgm, "Icon Only")[0]->GetProperty("SymDepictionAlign"), "Center");
}

TEST_F(HeatMapLegendTest, FontAndPenDepictionsOnTheSample) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  struct Case {
    const char* name;
    const char* font;
    QString face;
    qint16 height;
    qint32 flags;
    qint32 colour;
  };
  // Heights are in tenths of a point, so SIZE 12 gives 120. The style bits are taken over as they
  // are (28 is 4, 8 and 16), and 64 is added when a colour other than 0 is given, making 2 into
  // 66. The parts may come in a different order, and a text without a face falls back to the
  // platform's font.
  const Case cases[] = {
      {"bold coloured", "<<<Selected Font>>>\r\nDejaVu Sans,SIZE,12,STYLE,2,COLOR,255", "DejaVu Sans", 120, 2 | 64, 255},
      {"italic underlined struck", "STYLE,28,SIZE,9", "", 90, 4 | 8 | 16, 0},
      {"no colour set", "COLOR,0,STYLE,0,SIZE,14", "", 140, 0, 0},
  };
  const QString platformFace = QFont().family();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString analytic = QString::fromLatin1(c.name);
    // Each case has a name of its own and so gets its own row and sample; the pen is the same
    // throughout, which shows that font and pen settings do not disturb each other.
    CreateHeatMapLegend(*dgm, analytic, depictions({{"4", c.font}, {"8", "COLOR,16711680,STYLE,1"}}),
                        kDepictFont | kDepictPen);
    const SymbolPtr sample = FindLegendSample(*dgm, analytic);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->name(), "A");
    EXPECT_EQ(sample->GetFontFace(0), c.face.isEmpty() ? platformFace : c.face);
    EXPECT_EQ(sample->GetFontHeight(0), c.height);
    EXPECT_EQ(sample->GetFontFlags(0), c.flags);
    // A colour of 0 counts as not set, so there is no particular font colour to expect.
    if (c.colour) {
      EXPECT_EQ(sample->FontColor(), c.colour);
    }
    EXPECT_EQ(sample->PenColor(), 16711680);
    EXPECT_EQ(sample->PenStyle(), 1);
    // The engine draws what the fields say.
    const auto* open = EngineState::instance().diagram(dgm->Handle());
    // Reads the engine's own record of the symbol, to show that the values reached what is drawn
    // and not just the object model's answer.
    const qx::engine::DiagramSymbol* drawn = open->document.symbol(sample->Handle());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->data.allFont.height, c.height);
    EXPECT_EQ(drawn->data.allFont.flags, c.flags);
  }
  // A height with a decimal point is rounded.
  const SymbolPtr sample = FindLegendSample(*dgm, "bold coloured");
  // Rounding halves to even would give 82 here; the expected 83 shows that the half goes up.
  sample->SetField(15, "82.5");
  EXPECT_EQ(sample->GetFontHeight(0), 83);
  // Text in hexadecimal is accepted as well: 0x64 is 100.
  sample->SetField(15, "0x0064");
  EXPECT_EQ(sample->GetFontHeight(0), 100);
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(HeatMapLegendTest, IsSymbolWithinByEdgesNameAndType) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  // With its right and bottom edges at 1100 and a size of 100, the outer symbol covers 1000 to
  // 1100 in both directions.
  SymbolPtr outer = dgm->CreateSymbol("Outer", kLegendFrameType).ptr<Symbol>();
  outer->setXSize(100);
  outer->setYSize(100);
  outer->setXPos(1100);
  outer->setYPos(1100);
  struct Case {
    const char* name;
    qint32 type, x, y, cx, cy;
    bool within;
  };
  // The limits are inclusive, so a symbol of exactly the same extent is within. "Left Out" starts
  // at 1090 - 95 = 995, before the outer edge at 1000, and "Right Out" ends at 1101, one past it.
  // The last two lie inside by position and are refused for their name or type alone.
  const Case cases[] = {
      {"Inside", 1, 1090, 1090, 50, 50, true},
      {"Edges", 1, 1100, 1100, 100, 100, true},
      {"Left Out", 1, 1090, 1090, 95, 50, false},
      {"Top Out", 1, 1090, 1090, 50, 95, false},
      {"Right Out", 1, 1101, 1090, 50, 50, false},
      {"Bottom Out", 1, 1090, 1101, 50, 50, false},
      {"Outer", 1, 1090, 1090, 50, 50, false},   // same name
      {"Sample", 2, 1090, 1090, 50, 50, false},  // same type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolPtr inner = dgm->CreateSymbol(c.name, c.type).ptr<Symbol>();
    inner->setXSize(c.cx);
    inner->setYSize(c.cy);
    inner->setXPos(c.x);
    inner->setYPos(c.y);
    EXPECT_EQ(IsSymbolWithin(*outer, *inner), c.within);
  }
}

TEST_F(HeatMapLegendTest, DuplicateCheckIsSwitchedOffAroundTheFill) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  qx::engine::CallJournal& journal = EngineState::instance().journal();
  struct Case {
    const char* name;
    bool checkOn;
    const char* failing;
  };
  // The failing case makes sure that the check comes back on when the fill breaks off, not just
  // after a full run.
  const Case cases[] = {
      {"check on", true, ""},
      {"check on, symbol call fails", true, "QXCreateSymbol"},
      {"check off", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode 0x10000 switches the duplicate check on and 0x20000 switches it off. This call comes
    // before the journal is cleared, so it is not among the modes counted below.
    QVariantList set{c.checkOn ? 0x10000 : 0x20000};
    ASSERT_EQ(ImfCall("QXSetIMFMode", set), 0);
    journal.clear();
    journal.setEnabled(true);
    if (*c.failing) FaultInjector::instance().failCall(QString::fromLatin1(c.failing), 73, 0, 100);
    CreateHeatMapLegend(*dgm, QString::fromLatin1(c.name), depictions({{"2", "255"}}), kDepictFillColor);
    // Cleared before the results are examined, so that the fault cannot touch the calls that
    // follow or the next case.
    FaultInjector::instance().clear();
    journal.setEnabled(false);
    QList<qint32> modes;
    // Collects the modes in the order they were set; the call's name is compared without regard to
    // case.
    for (const qx::engine::JournalEntry& e : journal.entries())
      if (e.call.compare("QXSetIMFMode", Qt::CaseInsensitive) == 0) modes << e.arguments.value(0).toInt();
    if (c.checkOn) {
      // Exactly one switch off and one switch back on, in that order, also when creating a symbol
      // fails.
      EXPECT_EQ(modes, (QList<qint32>{0x20000, 0x10000}));
      const QStringList calls = journal.calls();
      const qsizetype off = calls.indexOf(QRegularExpression("(?i)QXSetIMFMode"));
      const qsizetype on = calls.lastIndexOf(QRegularExpression("(?i)QXSetIMFMode"));
      // The first symbol call of the fill comes after the switch, the last before it.
      const qsizetype firstSymbol = calls.indexOf(QRegularExpression("(?i)QX\\w*Sym\\w*"), off);
      // indexOf gives -1 when no symbol call follows the switch, so this comparison also fails if
      // the fill never reached the engine.
      EXPECT_GT(firstSymbol, off);
      EXPECT_LT(calls.lastIndexOf(QRegularExpression("(?i)QX(Get|Set)SymAttribute\\w*|QXCreateSymbol\\w*")), on);
    } else {
      // A check that was already off is left alone; switching it on at the end would change the
      // setting the caller had chosen.
      EXPECT_TRUE(modes.isEmpty());
    }
    EXPECT_FALSE(ency->openObjectsAsReadOnly());
  }
}

TEST_F(HeatMapLegendTest, ReadOnlyDiagramTakesTheLegendWhileTheManagerIsLoaded) {
  auto dgm = show("Order Platform", 2, true);
  ASSERT_TRUE(dgm);
  ASSERT_TRUE(dgm->ReadOnly());
  // Without a loaded manager the read-only diagram is refused: no frame, one log line, and the
  // encyclopedia's read-only setting back at false.
  macroState().gHMManagerLoaded = false;
  CreateHeatMapLegend(*dgm, "Refused", depictions({{"2", "255"}}), kDepictFillColor);
  EXPECT_FALSE(frameOf(*dgm));
  EXPECT_EQ(log.size(), 1) << "the refusal is written to the heat-map log";
  EXPECT_FALSE(ency->openObjectsAsReadOnly());

  macroState().gHMManagerLoaded = true;
  // The analytic apply lets the engine edit the diagram opened read-only (its edit override).
  EngineState::instance().diagram(dgm->Handle())->view.insert(QStringLiteral("EditOverride"), true);
  // The refusal's line is dropped, so that the log printed on a failure below belongs to the
  // second attempt.
  log.clear();
  CreateHeatMapLegend(*dgm, "Made", depictions({{"2", "255"}}), kDepictFillColor);
  ASSERT_TRUE(frameOf(*dgm)) << log.join('\n').toStdString();
  EXPECT_EQ(rows(*dgm, "Made").size(), 1);
  EXPECT_TRUE(FindLegendSample(*dgm, "Made"));
  RemoveHeatMapLegend("Made");
  EXPECT_TRUE(rows(*dgm, "Made").isEmpty()) << "removed from a read-only diagram too";
}

// Makes a 16 by 16 icon of one solid colour in memory, so that the colour can be looked for later
// in the drawn window. The format is named because a buffer has no file name to take it from.
QByteArray pngOf(const QColor& colour) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  return bytes;
}

TEST_F(HeatMapLegendTest, DrawnExportedSavedAndReopened) {
  auto dgm = show("Order Platform", 2);
  ASSERT_TRUE(dgm);
  const qint32 id = dgm->ddId();
  // Stored among the encyclopedia's files before the legend is made, since the depiction refers to
  // the icon by its name alone.
  ASSERT_TRUE(EngineState::instance().encyclopedia()->files().write("legend-flag.png", pngOf(QColor(200, 0, 200))));
  // Counted before any legend symbol exists, as the base for the sum checked further down.
  const qint32 otherSymbols = qint32(EngineState::instance().diagram(dgm->Handle())->document.symbols().size());

  CreateHeatMapLegend(*dgm, "Cost per Order", depictions({{"2", "3355647"}}), kDepictFillColor);
  CreateHeatMapLegend(*dgm, "Late Deliveries",
                      depictions({{"4", "<<<Selected Font>>>\r\nDejaVu Sans,SIZE,12,STYLE,2,COLOR,255"}}), kDepictFont);
  CreateHeatMapLegend(*dgm, "Open Risks", depictions({{"8", "COLOR,32768,STYLE,49"}, {"2", "13434828"}}),
                      kDepictPen | kDepictFillColor);
  CreateHeatMapLegend(*dgm, "Flagged", depictions({{"1", "legend-flag.png"}}), kDepictIcon);
  // An icon that cannot be found is no error for the legend: the row is made and nothing is
  // logged.
  CreateHeatMapLegend(*dgm, "Broken Icon", depictions({{"1", "no such icon.png"}}), kDepictIcon);
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

  // Bad input: the sample of one row deleted behind the legend's back; the frame's font face a
  // text that names no font.
  SymbolPtr gone = FindLegendSample(*dgm, "Open Risks");
  ASSERT_TRUE(gone);
  gone->Delete();
  // The next legend call has to cope with this face while it works on the existing frame, and is
  // expected to log nothing.
  frameOf(*dgm)->SetField(14, "No Such Face ###");
  CreateHeatMapLegend(*dgm, "Open Risks", depictions({{"8", "COLOR,32768,STYLE,49"}, {"2", "13434828"}}),
                      kDepictPen | kDepictFillColor);
  EXPECT_TRUE(FindLegendSample(*dgm, "Open Risks")) << "made again";
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

  // The command that shows the depictions answers 0.
  EngineState::instance().setCurrentDiagram(dgm->Handle());
  QVariantList command{308};
  EXPECT_EQ(ImfCall("QXExecuteMenuCommand", command), 0);

  QApplication::processEvents();
  FQXDgmWnd* window = windowOf(dgm->Handle());
  ASSERT_TRUE(window);
  auto* view = window->QXDgmCtl1();
  const SymbolPtr frame = frameOf(*dgm);
  ASSERT_TRUE(frame);
  // The window gets its final size and its events are handled before the view is centred, because
  // a later resize would shift what is visible.
  form->resize(1280, 900);
  window->showMaximized();
  QApplication::processEvents();
  // Half the size is taken off the right and bottom edges to reach the middle: a right edge of
  // 1450 and a width of 400 give 1250. Dividing by 2.0 keeps the half of an odd size.
  view->centerOn(QPointF(frame->XPos() - frame->XSize() / 2.0, frame->YPos() - frame->YSize() / 2.0));
  QApplication::processEvents();
  const QImage shot = view->viewport()->grab().toImage();
  saveShot(shot, "heatmap-legend.png");
  // The icon's colour shows on the screen.
  bool iconShown = false;
  // Both loops stop at the first pixel of exactly the icon's colour; one is enough to show that
  // the icon was drawn.
  for (int y = 0; y < shot.height() && !iconShown; ++y)
    for (int x = 0; x < shot.width() && !iconShown; ++x) iconShown = shot.pixelColor(x, y) == QColor(200, 0, 200);
  EXPECT_TRUE(iconShown);

  // The SVG export holds the icon as an image; the broken one draws nothing.
  auto* open = EngineState::instance().diagram(dgm->Handle());
  ASSERT_TRUE(open);
  const QByteArray svg = qx::engine::DiagramExport(open->document, EngineState::instance().encyclopedia()->metamodel()).svg();
  EXPECT_EQ(svg.count("<image"), 1);
  const qint32 withLegend = qint32(open->document.symbols().size());
  // Rows: Cost per Order, Late Deliveries, Open Risks, Flagged and Broken Icon. Samples: the first
  // three, as a row with just an icon has none. The sum also shows that making Open Risks a second
  // time left no extra symbols.
  EXPECT_EQ(withLegend, otherSymbols + 1 + 5 + 3) << "the frame, five rows and three samples";

  // Saved, closed and opened again: the same legend.
  const qint32 frameX = frame->XPos(), frameY = frame->YPos(), frameW = frame->XSize(), frameH = frame->YSize();
  // The frame's position and size were copied as plain numbers just before, so the comparison does
  // not depend on symbols of a diagram that is then closed.
  dgm->Save();
  dgm->Hide();
  QApplication::processEvents();
  // A handle of 0 means the engine has let the diagram go, so what is read next comes from the
  // saved data and not from the open document.
  ASSERT_EQ(dgm->Handle(), 0);
  auto again = diagramById(id);
  again->SetReadOnly(false);
  again->Show();
  QApplication::processEvents();
  const SymbolPtr reopened = frameOf(*again);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->XPos(), frameX);
  EXPECT_EQ(reopened->YPos(), frameY);
  EXPECT_EQ(reopened->XSize(), frameW);
  EXPECT_EQ(reopened->YSize(), frameH);
  EXPECT_EQ(rows(*again, "Flagged").first()->GetProperty("SymDepiction"), "legend-flag.png");
  const SymbolPtr late = FindLegendSample(*again, "Late Deliveries");
  ASSERT_TRUE(late);
  // The same values as for SIZE 12, STYLE 2 with a colour: 66 for the flags and 120 for the height
  // have survived saving.
  EXPECT_EQ(late->GetFontFlags(0), 2 | 64);
  EXPECT_EQ(late->GetFontHeight(0), 120);
  auto* reopenedDoc = EngineState::instance().diagram(again->Handle());
  ASSERT_TRUE(reopenedDoc);
  EXPECT_EQ(qint32(reopenedDoc->document.symbols().size()), withLegend);
  // The icon is still the one image in the export, so its link to the stored file was saved, and
  // the broken icon still adds none.
  EXPECT_EQ(qx::engine::DiagramExport(reopenedDoc->document, EngineState::instance().encyclopedia()->metamodel())
                .svg()
                .count("<image"),
            1);
}

}  // namespace
}  // namespace qx::main::test
