// A symbol's format: given in parts, brought back to its type's look, and written to and read
// back from a format file unchanged.
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Takes symbol formats through the format file and through applying and resetting on a symbol.
// SetUp makes an encyclopedia with one process diagram; symbol() creates a node in it, and
// unusual() supplies a format to tell apart from the type's look, which comes from the metamodel.
// The apply and reset tests work on copies of the symbol and compare through formatOf().
class SymbolFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ency = newEncyclopedia(QString("%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(ency);
    // The state gets the address of a fixture member. TearDown resets the state while that member
    // still exists.
    state().setHost(&host_);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(ency)));
    Error err;
    dgm_ = state().createDiagram("Formats", kProcessDiagram, 0, &err);
    ASSERT_TRUE(dgm_) << text(err);
  }
  void TearDown() override { state().reset(); }
  static EngineState& state() { return EngineState::instance(); }
  const Metamodel& metamodel() { return state().encyclopedia()->metamodel(); }
  DiagramSymbol symbol(qint32 type) {
    Error err;
    const qint32 h = DiagramOps::createSymbol(dgm_, type, "Task", QRect(40, 40, 120, 80), &err);
    EXPECT_TRUE(h) << text(err);
    // Returns a copy, so applying a format to it leaves the symbol in the diagram's document
    // alone.
    return *state().diagram(dgm_)->document.symbol(h);
  }

  // A format with every part away from the type's look.
  static SymbolFormat unusual() {
    SymbolFormat f;
    f.font = SymbolFont{QStringLiteral("Serif"), 125, 1 | 2 | 8 | 16};  // 1: the type's own flag, kept
    f.fontColour = SymbolColour{true, 0x0000FF};
    f.pen = SymbolColour{true, 0x123456};
    f.penStyle = penStyleOf(3, 4);
    f.fromArrow = true;
    f.toArrow = true;
    f.fill = SymbolColour{true, 0xABCDEF};
    f.fillKind = FillKind::Gradient;
    f.fillColour2 = 0x010203;
    f.width = 333;
    f.height = 44;
    f.labelPlace = LabelPlace::Right;
    f.textAlign = 4;
    f.shadow = true;
    return f;
  }

  RecordingEngineHost host_;
  qint32 dgm_ = 0;
};

TEST_F(SymbolFormatTest, AFormatFileReadsBackWhatWasWritten) {
  FormatFile file;
  file.types.insert(kTaskSymbol, unusual());
  // A type whose symbols keep the type's font (no face, no size of their own) and its colours.
  SymbolFormat plain = typeFormat(*metamodel().type(kSymbolClass, kStartEvent));
  // Cleared after the copy from the type, so the font is the one part that has no value of its own
  // while the colours stay as the type has them.
  plain.font = SymbolFont{};
  file.types.insert(kStartEvent, plain);
  // Writing and reading both get the metamodel, which is where a type's own font can be found when
  // the format names none.
  const QByteArray text = formatFileText(file, metamodel());
  FormatFile back;
  QString why;
  ASSERT_TRUE(parseFormatFile(text, metamodel(), &back, &why)) << why.toStdString() << "\n" << text.toStdString();
  EXPECT_EQ(back.types.value(kTaskSymbol), unusual());
  // An empty font comes back filled in with the type's face and height. The start event's format
  // is therefore compared with the type's font and not with what was put into the file.
  const SymbolFont typeFont = typeFormat(*metamodel().type(kSymbolClass, kStartEvent)).font;
  EXPECT_EQ(back.types.value(kStartEvent).font.face, typeFont.face);
  EXPECT_EQ(back.types.value(kStartEvent).font.height, typeFont.height);
}

TEST_F(SymbolFormatTest, EachPartChangesItsOwnAndResetBringsBackTheTypesLook) {
  const DiagramSymbol start = symbol(kTaskSymbol);
  const SymbolFormat before = formatOf(start);
  const SymbolFormat wanted = unusual();
  struct Case {
    qint32 part;
    std::function<bool(const SymbolFormat&)> changed;  // the part taken, the rest as before
  };
  // Each check looks for the wanted value of its own part and for the old value of at least one
  // neighbouring part. The text position case, for example, wants the label on the right and the
  // alignment 4, and fails if the shadow came along too.
  const QList<Case> cases{
      {kFormatFont, [&](const SymbolFormat& f) { return f.font == wanted.font && f.fill == before.fill; }},
      {kFormatColours, [&](const SymbolFormat& f) { return f.fill == wanted.fill && f.fillKind == FillKind::Gradient && f.font == before.font; }},
      {kFormatLineStyle, [&](const SymbolFormat& f) { return f.penStyle == wanted.penStyle && f.pen == before.pen; }},
      {kFormatSize, [&](const SymbolFormat& f) { return f.width == 333 && f.height == 44 && f.penStyle == before.penStyle; }},
      {kFormatTextPosition, [&](const SymbolFormat& f) { return f.labelPlace == LabelPlace::Right && f.textAlign == 4 && !f.shadow; }},
      {kFormatShadow, [&](const SymbolFormat& f) { return f.shadow && f.labelPlace == before.labelPlace; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each part. Applied one after another to the same symbol, the parts would
    // add up and the checks for untouched neighbours would fail.
    DiagramSymbol s = start;
    applyFormat(s, wanted, c.part);
    EXPECT_TRUE(c.changed(formatOf(s))) << "part " << c.part;
  }
  // A new size keeps the node's centre.
  DiagramSymbol sized = start;
  // The new size is 333 by 44, so a resize that held the top left corner in place would shift the
  // centre and fail here.
  applyFormat(sized, wanted, kFormatSize);
  EXPECT_EQ(symbolRect(sized.data).center(), symbolRect(start.data).center());
  // Everything given, then reset: the type's look again, rotation and flipping gone.
  DiagramSymbol s = start;
  applyFormat(s, wanted, kFormatAll);
  // unusual() sets neither rotation nor flipping, so both are put straight into the symbol's
  // fields, and after the reset their keys must be gone, not merely empty.
  s.fields.insert(kFmtFldRotation, QStringLiteral("90"));
  s.fields.insert(kFmtFldFlip, QStringLiteral("h"));
  const MetaType& type = *metamodel().type(kSymbolClass, kTaskSymbol);
  resetFormat(s, type, kFormatAll);
  // The comparison is with the look computed from the type, not with the format the symbol had
  // when it was created.
  EXPECT_EQ(formatOf(s), typeFormat(type));
  EXPECT_FALSE(s.fields.contains(kFmtFldRotation));
  EXPECT_FALSE(s.fields.contains(kFmtFldFlip));
}

}  // namespace
