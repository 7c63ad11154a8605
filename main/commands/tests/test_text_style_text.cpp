// The style text of the Symbol Style toolbar and the named styles kept in the settings:
// composing it from engine values and from the toolbar's state, finding a stored style for a
// text (an exact match before a font-and-size match, deleted styles never, only what the
// 2,048-character section buffer holds), reading, storing and listing named styles.
#include "main/commandbars/tests/ToolbarFixture.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/TextStyleText.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/Dispatch.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

class BidiSwitch : public QxdesignCalls {
 public:
  bool bidi = false;
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? -1 : 0; }
};

class TextStyleTextTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    previous = setQxdesignCalls(design);
    ResetColorStates();
    combo = mainTool(10060, "QXIDM_10060", 2);
  }
  void TearDown() override {
    setQxdesignCalls(previous);
    ResetColorStates();
    ToolbarTest::TearDown();
  }
  static void store(const QString& name, const QString& text) {
    qx::com::call(QXUtilitiesObject(), "QXSetSetting", {name, text, QString(kNamedFontStylesSection)});
  }
  QStringList comboItems() {
    QStringList out;
    for (qint32 i = 0; i < combo->CBListCount(); ++i) out << combo->CBListItem(i);
    return out;
  }
  // The Symbol Style tools that GetCurrentTextStyle reads, in a given state.
  void styleTools(const QString& font, const QString& size, const QStringList& checkedNames) {
    Ptr<QXToolbarTool> f = mainTool(10010, "QXIDM_10010", 2), s = mainTool(10011, "QXIDM_10011", 2);
    f->CBListAddItem("Arial");
    f->CBListAddItem(font);
    f->setCBListIndex(2);
    s->CBListAddItem(size);
    s->setCBListIndex(1);
    for (qint32 id : {10012, 10013, 10014, 10015, 10016, 10017, 10044, 10045, 10046}) {
      const QString name = QString("QXIDM_%1").arg(id);
      mainTool(id, name)->setChecked(checkedNames.contains(name));
    }
  }

  std::shared_ptr<BidiSwitch> design = std::make_shared<BidiSwitch>();
  std::shared_ptr<QxdesignCalls> previous;
  Ptr<QXToolbarTool> combo;
};

}  // namespace

TEST_F(TextStyleTextTest, MeasureStyleNameWritesTheNineFields) {
  const struct {
    qint32 fontFlags, align, direction;
    bool automatic, bidi;
    qint32 colour;
    const char* text;
  } rows[] = {
      {2, 1, 0, false, false, 0, "Arial,10,Bold,,,Left,False,0,"},
      {4 | 8 | 16, 2 | 0x400, 0, false, false, 0xFF, "Arial,10,,Italic,Underline,Center,False,FF,"},
      {0, 0x400, 0, true, false, 0xABCDEF, "Arial,10,,,,Left,True,ABCDEF,"},
      {0, 0x1000, 0, false, false, 0, "Arial,10,,,,Right,False,0,"},
      {0, 0, 3, false, false, 0, "Arial,10,,,,,False,0,"},  // not bidirectional: no direction
      {0, 0, 3, false, true, 0, "Arial,10,,,,,False,0,CONTEXTUAL"},
      {0, 0, 1, false, true, 0, "Arial,10,,,,,False,0,LTR"},
      {0, 0, 2, false, true, 0, "Arial,10,,,,,False,0,RTL"},
      {0, 0, 0, false, true, 0, "Arial,10,,,,,False,0,"},
  };
  for (const auto& r : rows) {
    design->bidi = r.bidi;
    EXPECT_EQ(MeasureStyleName("Arial", 10, r.fontFlags, r.align, r.automatic, r.colour, r.direction), r.text) << r.text;
  }
}

TEST_F(TextStyleTextTest, TheCurrentStyleComesFromTheToolStates) {
  styleTools("Tahoma", "12", {"QXIDM_10012", "QXIDM_10014", "QXIDM_10016", "QXIDM_10017", "QXIDM_10046"});
  EXPECT_EQ(GetCurrentTextStyle(atb.get()), "Tahoma,12,Bold,,Underline,Center,True,0,");
  design->bidi = true;
  atb->InitColorTable();
  SetColorToolState(atb.get(), "COLOR_FONT", true, 0x00FF00, false);
  EXPECT_EQ(GetCurrentTextStyle(atb.get()), "Tahoma,12,Bold,,Underline,Center,False,FF00,RTL");
  // A font and size that are not in the lists: the texts the combos show.
  tools()->item("QXIDM_10010")->setText("Not Installed");
  tools()->item("QXIDM_10011")->setText("11");
  EXPECT_EQ(GetCurrentTextStyle(atb.get()), "Not Installed,11,Bold,,Underline,Center,False,FF00,RTL");
}

TEST_F(TextStyleTextTest, ReadNamedStyleFindsExactBeforeFontAndSize) {
  store("Gone", "Arial,10,,,,,False,0,");
  store("Gone", "");  // deleted: the key stays with an empty value
  store("A", "Arial,10,,,,,False,0,");
  store("B", "Arial,10,Bold,,,,False,0,");
  store("C", "Verdana,8,,,,Right,False,0,");
  const struct {
    const char* text;
    const char* name;
  } rows[] = {
      {"Arial,10,Bold,,,,False,0,", "B"},   // exact wins over the earlier font-and-size match
      {"Arial,10,,Italic,,,False,0,", "A"}, // font and size: the first in the file
      {"Verdana,8,,,,Right,False,0,", "C"},
      {"Verdana,9,,,,Right,False,0,", ""},
      {"arial,10,,,,,False,0,", ""},         // case counts
      {"Arial", ""},                         // fewer than two fields
  };
  for (const auto& r : rows) EXPECT_EQ(ReadNamedStyle(atb.get(), r.text), r.name) << r.text;
  EXPECT_EQ(ReadNamedStyle(atb.get(), ""), "");  // a deleted style never matches
}

TEST_F(TextStyleTextTest, StylesBeyondTheSectionBufferAreNotSeen) {
  // 32 characters an entry with its NUL: 80 entries fill 2,560 characters.
  for (int i = 0; i < 80; ++i) store(QString("Style %1").arg(i, 2, 10, QChar('0')), QString("Font%1,10,,,,,False,0,").arg(i, 2, 10, QChar('0')));
  EXPECT_EQ(ReadNamedStyle(atb.get(), "Font01,10,,,,,False,0,"), "Style 01");
  EXPECT_EQ(ReadNamedStyle(atb.get(), "Font60,10,,,,,False,0,"), "Style 60");
  EXPECT_EQ(ReadNamedStyle(atb.get(), "Font79,10,,,,,False,0,"), "");
  EXPECT_EQ(NamedStylesSection("Style 79"), "Font79,10,,,,,False,0,");  // read by its key, it is there
}

TEST_F(TextStyleTextTest, SectionReadsStoredStylesOnly) {
  store("Kept", "Arial,10,,,,,False,0,");
  store("Deleted", "Arial,11,,,,,False,0,");
  store("Deleted", "");
  EXPECT_EQ(NamedStylesSection("Kept"), "Arial,10,,,,,False,0,");
  EXPECT_EQ(NamedStylesSection("Deleted"), "");
  EXPECT_EQ(NamedStylesSection("Never"), "");
  store("Long", QString(300, 'x'));
  EXPECT_EQ(NamedStylesSection("Long").size(), 255);
}

TEST_F(TextStyleTextTest, AddingAStyleAgainReplacesItsTextAndListsItOnce) {
  styleTools("Tahoma", "12", {"QXIDM_10013"});
  AddNamedStyleToCombo(atb.get(), combo.get(), "Mine");
  EXPECT_EQ(NamedStylesSection("Mine"), "Tahoma,12,,Italic,,,True,0,");
  tools()->item("QXIDM_10013")->setChecked(false);
  tools()->item("QXIDM_10012")->setChecked(true);
  AddNamedStyleToCombo(atb.get(), combo.get(), "Mine");
  EXPECT_EQ(NamedStylesSection("Mine"), "Tahoma,12,Bold,,,,True,0,");
  LoadNamedStylesCombo(atb.get(), combo.get(), "Builtin", "Arial,9,,,,,False,0,");
  LoadNamedStylesCombo(atb.get(), combo.get(), "Builtin", "Arial,8,,,,,False,0,");
  EXPECT_EQ(NamedStylesSection("Builtin"), "Arial,8,,,,,False,0,");
  EXPECT_EQ(comboItems(), (QStringList{"Mine", "Builtin"}));
}
