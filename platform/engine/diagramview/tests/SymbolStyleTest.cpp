// Styles applied through the services engine to the selected symbols of the current diagram
// shown in its window: each key lands in its field of the selected symbols only, a bad value
// changes nothing, the change is one undo step; and the name is drawn in its alignment.
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/params/ParamText.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

// Drives SetSymbolStyle and GetSymbolStyle by dispatch calls on a services object, against three
// symbols in a diagram shown in a live view. The fixture opens a sample copy, has a scripted host
// callback supply the view, then creates the symbols. Style tests select some symbols, send a
// parameter text and compare the live document with copies taken beforehand, because references
// into the document would show the change on both sides. The alignment test bypasses the services
// object and measures the pixels that the painter produces.
constexpr qint32 kProcess = 1, kTask = 23;

class SymbolStyleTest : public ::testing::Test {
 protected:
  // The order matters: the host and its callback answer must be in place before the diagram window
  // is created, since that answer fills window_ and view_. A failed ASSERT here skips the test
  // body, but TearDown still runs.
  void SetUp() override {
    state().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    Error err;
    // Plays the shell's part: builds a real window around the view and hands the view's handle
    // back through the first argument, with 0 as the return value.
    host_.answer("OpenDiagramWindowCallback", [this](QVariantList& args) {
      window_ = new QWidget;
      auto* layout = new QVBoxLayout(window_);
      view_ = new DiagramView(window_);
      layout->addWidget(view_);
      window_->resize(700, 400);
      window_->show();
      args[0] = qint32(qx::ui::handleOf(view_));
      return QVariant(0);
    });
    h_ = DiagramWindows::create("Styles", kProcess, 0, &err);
    ASSERT_TRUE(h_) << err.message.toStdString();
    for (int i = 0; i < 3; ++i) {
      // Left edges fall at 40, 220 and 400 with a width of 140, so neighbouring symbols stay 40
      // apart.
      tasks_ << DiagramOps::createSymbol(h_, kTask, QStringLiteral("Task %1").arg(i), QRect(40 + 180 * i, 40, 140, 70), &err);
      ASSERT_TRUE(tasks_.last()) << err.message.toStdString();
    }
    // SetSymbolStyle is given no diagram handle, so setStyle depends on this diagram being the
    // current one.
    ASSERT_EQ(state().currentDiagram(), h_);
    services_ = qx::com::createObject(QStringLiteral("{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}"));
    ASSERT_TRUE(services_);
  }
  // The services object is released before the engine state is reset, and the window goes last. If
  // SetUp stopped before a window existed, window_ is still null and the delete does nothing.
  void TearDown() override {
    services_.reset();
    state().reset();
    delete window_;
  }

  static EngineState& state() { return EngineState::instance(); }
  DiagramDocument& doc() { return state().diagram(h_)->document; }
  // Returns a reference into the live document, so a test that needs the earlier state must copy
  // it.
  const DiagramSymbol& symbol(int i) { return *doc().symbol(tasks_[i]); }
  // Copies the symbols in creation order, so index i matches tasks_[i] when compared after a
  // change.
  QList<DiagramSymbol> all() {
    QList<DiagramSymbol> out;
    for (qint32 t : tasks_) out << *doc().symbol(t);
    return out;
  }
  // SetSymbolStyle with the pairs (after "bSelectedSymbols" = "True" unless told); its code.
  qint32 setStyle(const QList<QPair<QString, QString>>& pairs, bool selected = true) {
    QString text;
    if (selected) ParamText::set("bSelectedSymbols", "True", &text);
    for (const auto& [k, v] : pairs) ParamText::set(k, v, &text);
    // Starts at a failure value, so a call that never writes its result cannot pass for success.
    QVariant rc = -1;
    qx::com::call(services_, "SetSymbolStyle", {text, qx::com::byRef(rc)});
    return rc.toInt();
  }

  RecordingEngineHost host_;
  QWidget* window_ = nullptr;
  // Owned by window_ through Qt's parent relation, so it is never deleted separately.
  DiagramView* view_ = nullptr;
  qint32 h_ = 0;
  QList<qint32> tasks_;
  qx::com::Ptr<qx::com::Object> services_;
};

}  // namespace

TEST_F(SymbolStyleTest, EachKeyLandsInItsFieldOfTheSelectedSymbolsOnly) {
  using Check = std::function<bool(const DiagramSymbol&)>;
  // Rows run in order on the same symbols and their effects add up, so order counts: the name
  // font's height of 110 comes from the FontHeight of 11 in the same row, and the last alignment
  // and direction rows decide what is read back at the end. Heights are stored in tenths of a
  // point, 12 becoming 120. In the font flags bold is 2, italic 4 and underline 8, so masking with
  // 14 must leave 6.
  const struct {
    QList<QPair<QString, QString>> pairs;
    Check check;
  } rows[] = {
      {{{"FillColor", "255"}}, [](const DiagramSymbol& s) { return s.data.fill == SymbolColour{true, 255}; }},
      {{{"FillColor", "65280"}, {"bFillAutomatic", "TRUE"}},
       [](const DiagramSymbol& s) { return s.data.fill == SymbolColour{false, 65280}; }},
      {{{"PenColor", "16711680"}, {"bPenAutomatic", "FALSE"}},
       [](const DiagramSymbol& s) { return s.data.pen == SymbolColour{true, 0xFF0000}; }},
      {{{"PenStyle", "10"}}, [](const DiagramSymbol& s) { return s.data.penStyle == 5; }},  // no line
      {{{"PenStyle", "2"}}, [](const DiagramSymbol& s) { return s.data.penStyle == 64; }},  // thick
      {{{"PenStyle", "9"}}, [](const DiagramSymbol& s) { return s.data.penStyle == (64 | 2); }},  // thick dotted
      {{{"FontName", "Courier"}}, [](const DiagramSymbol& s) { return s.data.allFont.face == "Courier"; }},
      {{{"FontHeight", "12"}}, [](const DiagramSymbol& s) { return s.data.allFont.height == 120; }},
      {{{"FontBold", "TRUE"}, {"FontItalic", "TRUE"}, {"FontUnderline", "FALSE"}},
       [](const DiagramSymbol& s) { return (s.data.allFont.flags & 14) == 6; }},
      // A part without its own font starts from the symbol's and keeps the rest of it.
      {{{"FontHeight", "11"}, {"FontName_ForName", "Serif"}},
       [](const DiagramSymbol& s) { return s.data.nameFont.face == "Serif" && s.data.nameFont.height == 110; }},
      {{{"FontHeight_ForGC", "14"}}, [](const DiagramSymbol& s) { return s.data.gcFont.height == 140; }},
      {{{"FontBold_ForOther", "TRUE"}}, [](const DiagramSymbol& s) { return (s.data.otherFont.flags & 2) == 2; }},
      {{{"FontColor", "255"}, {"bFontAutomatic", "FALSE"}},
       [](const DiagramSymbol& s) { return s.data.font == SymbolColour{true, 255}; }},
      {{{"FontColor_ForGC", "128"}, {"bFontAutomatic", "FALSE"}},
       [](const DiagramSymbol& s) { return s.fields.value(1002) == "1 128"; }},
      {{{"TextStyle", "Right"}}, [](const DiagramSymbol& s) { return textAlignment(s.data.textStyle) == 4; }},
      {{{"TextStyle", "Left"}}, [](const DiagramSymbol& s) { return textAlignment(s.data.textStyle) == 1; }},
      {{{"TextDirection", "CONTEXTUAL"}}, [](const DiagramSymbol& s) { return s.data.textDirection == 3; }},
      {{{"TextDirection", "RTL"}}, [](const DiagramSymbol& s) { return s.data.textDirection == 2; }},
  };
  // Leaves out the middle symbol, which then serves as the control for each row.
  DiagramOps::setSelection(h_, {tasks_[0], tasks_[2]});
  for (const auto& r : rows) {
    const DiagramSymbol middle = symbol(1);
    EXPECT_EQ(setStyle(r.pairs), 0) << r.pairs.first().first.toStdString();
    EXPECT_TRUE(r.check(symbol(0))) << r.pairs.first().first.toStdString();
    EXPECT_TRUE(r.check(symbol(2))) << r.pairs.first().first.toStdString();
    EXPECT_TRUE(symbol(1).data == middle.data && symbol(1).fields == middle.fields) << r.pairs.first().first.toStdString();
  }
  // GetSymbolStyle reads the alignment and direction back in their texts.
  QVariant param = QString(), rc = -1;
  qx::com::call(services_, "GetSymbolStyle", {h_, tasks_[0], qx::com::byRef(param), qx::com::byRef(rc)});
  QString align, direction;
  ParamText::get(param.toString(), "TextStyle", &align);
  ParamText::get(param.toString(), "TextDirection", &direction);
  EXPECT_EQ(align, "Left");
  EXPECT_EQ(direction, "RTL");
}

TEST_F(SymbolStyleTest, TheStyleReadBackNamesTheFontTheSymbolIsDrawnIn) {
  // Reads one key from a full style text; the value stays empty if the key is not found.
  const auto read = [&](qint32 symbol, const char* key) {
    QVariant param = QString(), rc = -1;
    qx::com::call(services_, "GetSymbolStyle", {h_, symbol, qx::com::byRef(param), qx::com::byRef(rc)});
    QString value;
    ParamText::get(param.toString(), key, &value);
    return value;
  };
  // No font of its own: the program's font at 9 points, for every part.
  const QString programFont = QGuiApplication::font().family();
  for (const char* suffix : {"", "_ForName", "_ForGC"}) {
    EXPECT_EQ(read(tasks_[1], (QString("FontName") + suffix).toUtf8()), programFont) << suffix;
    EXPECT_EQ(read(tasks_[1], (QString("FontHeight") + suffix).toUtf8()), "9") << suffix;
  }
  // Bold on its own keeps the drawn face and size; a part follows the symbol until it has its own.
  DiagramOps::setSelection(h_, {tasks_[1]});
  ASSERT_EQ(setStyle({{"FontBold", "TRUE"}}), 0);
  EXPECT_EQ(read(tasks_[1], "FontName"), programFont);
  EXPECT_EQ(read(tasks_[1], "FontBold_ForName"), "TRUE");
  ASSERT_EQ(setStyle({{"FontName", "Courier"}, {"FontHeight_ForGC", "14"}}), 0);
  EXPECT_EQ(read(tasks_[1], "FontName_ForName"), "Courier");
  EXPECT_EQ(read(tasks_[1], "FontHeight_ForGC"), "14");
  // Only the GC part was given a height, so the name part still shows the symbol's own 9 points.
  EXPECT_EQ(read(tasks_[1], "FontHeight_ForName"), "9");
}

TEST_F(SymbolStyleTest, BadValuesAndMissingTargetsChangeNothing) {
  DiagramOps::setSelection(h_, {tasks_[0], tasks_[1]});
  const QList<DiagramSymbol> before = all();
  // Several values sit just outside a range: 16777216 is one above 0xFFFFFF, the largest 24-bit
  // colour.
  const QList<QList<QPair<QString, QString>>> bad = {
      {{"FontHeight", "0"}},         {{"FontHeight", "1639"}},     {{"FontHeight", "ten"}},
      {{"PenStyle", "11"}},          {{"TextStyle", "Middle"}},    {{"TextDirection", "UP"}},
      {{"FillColor", "-1"}},         {{"FillColor", "16777216"}},  {{"bFillAutomatic", "maybe"}},
      {{"FontName", ""}},            {{"FontBold_ForName", "x"}},
      // A good value beside a bad one is not applied either.
      {{"FillColor", "255"}, {"PenStyle", "-1"}},
  };
  for (const auto& pairs : bad) {
    // Messages name the last pair because in the two-pair row that is the bad one.
    EXPECT_NE(setStyle(pairs), 0) << pairs.last().first.toStdString() << "=" << pairs.last().second.toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(symbol(i).data == before[i].data) << pairs.last().first.toStdString();
  }
  // Not addressed to the selection: nothing to apply to.
  EXPECT_NE(setStyle({{"FillColor", "255"}}, false), 0);
  // No selection: nothing changes, and that is no failure.
  DiagramOps::clearSelection(h_);
  EXPECT_EQ(setStyle({{"FillColor", "255"}}), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(symbol(i).data == before[i].data);
  // Covers the whole test: neither the refused calls nor the one without a selection left an undo
  // step.
  EXPECT_EQ(view_->undoStack()->count(), 0);
}

TEST_F(SymbolStyleTest, OneUndoStepRestoresEverySymbolAndTheShellHearsEach) {
  DiagramOps::setSelection(h_, {tasks_[0], tasks_[1]});
  const QList<DiagramSymbol> before = all();
  const int steps = view_->undoStack()->count();
  // Drops the calls recorded during setup and selection, so the count below covers this one style
  // change.
  host_.clear();
  ASSERT_EQ(setStyle({{"FillColor", "255"}, {"bFillAutomatic", "FALSE"}, {"PenStyle", "2"}}), 0);
  EXPECT_EQ(view_->undoStack()->count(), steps + 1);
  int transformed = 0;
  for (const auto& c : host_.calls())
    if (c.member == "SymbolEvent" && c.arguments.value(3).toInt() == kSymEventTransformed) ++transformed;
  // One event for each selected symbol, not one for each of the three keys.
  EXPECT_EQ(transformed, 2);
  // The view draws the new look.
  EXPECT_EQ(symbol(0).data.fill, (SymbolColour{true, 255}));
  // Red is the low byte of a stored colour, so 255 is pure red.
  EXPECT_EQ(view_->item(tasks_[0])->look().brush.color(), QColor(255, 0, 0));
  view_->undo();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(symbol(i).data == before[i].data) << i;
  EXPECT_NE(view_->item(tasks_[0])->look().brush.color(), QColor(255, 0, 0));
  view_->redo();
  EXPECT_EQ(symbol(0).data.fill, (SymbolColour{true, 255}));
  EXPECT_EQ(symbol(1).data.penStyle, 64);
}

// The name is drawn where its alignment puts it, also in a right-to-left text.
TEST_F(SymbolStyleTest, NamesAreDrawnInTheirAlignment) {
  const DiagramPainter painter(state().encyclopedia()->store().metamodel());
  // Flag 2 wins over 0x400, which alone gives left. The last two rows show that a direction does
  // not mirror an explicit alignment.
  const struct {
    qint32 textFlags, direction;
    int expected;  // -1 left part, 0 middle, 1 right part
  } rows[] = {{0, 0, 0}, {1, 0, -1}, {0x400, 0, -1}, {2 | 0x400, 0, 0}, {4, 0, 1}, {0x1000, 0, 1}, {1, 2, -1}, {4, 3, 1}};
  for (const auto& r : rows) {
    // Works on a copy, so the open diagram keeps its own style.
    DiagramSymbol s = symbol(0);
    s.record.item.name = "Ab";
    s.data.textStyle = r.textFlags;
    s.data.textDirection = r.direction;
    setSymbolRect(s.data, QRect(0, 0, 300, 60));
    // Black text with white fill and outline on a white image leaves the name as the only source
    // of dark pixels.
    s.data.font = SymbolColour{true, 0};
    s.data.fill = SymbolColour{true, 0xFFFFFF};
    s.data.pen = SymbolColour{true, 0xFFFFFF};
    const SymbolLook look = painter.lookOf(s);
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner scope ends the painter before the image is read.
      QPainter p(&image);
      painter.paintNode(p, s, look);
    }
    // Start values lie outside the image, so the first dark pixel replaces both.
    int left = 300, right = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 300; ++x)
        if (qGray(image.pixel(x, y)) < 128) left = std::min(left, x), right = std::max(right, x);
    // Must come before the midpoint: with nothing drawn, (300 - 1) / 2 gives 149, which would pass
    // as centred.
    ASSERT_GE(right, 0) << r.textFlags;
    const int middle = (left + right) / 2;
    // Splits the 300-pixel width into thirds; 100 and 200 themselves count as the middle.
    const int found = middle < 100 ? -1 : middle > 200 ? 1 : 0;
    EXPECT_EQ(found, r.expected) << r.textFlags << " " << r.direction << " at " << middle;
  }
}
