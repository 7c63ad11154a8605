// The pen tools and the colour pickers of the Symbol Style toolbar: which tools are pens, the
// pen and colour values sent to the services engine, the recorded colour of each picker with
// its check marks and icon, the colour dialog's answers, and a value the parameter bag cannot
// write (nothing is sent).
#include "main/commandbars/tests/ToolbarFixture.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/PenCommands.h"

#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/engine/params/ParamText.h"

#include <QColor>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

// The colour dialog as the user answers it: a colour, or cancelled.
class ScriptedColourDialog : public qx::com::Object {
  Q_OBJECT
 public:
  // The answers are static because the class factory makes the dialog object itself and a test
  // never holds the instance. They keep their values from one test to the next, so a test sets
  // them before it opens the dialog.
  static inline qint32 colour = 0;
  static inline bool cancel = false;
  static inline QVariant started;
  // The starting colour is copied before the answer is built, so a test can check it even for a
  // cancelled dialog. A cancel is reported as -1 next to a colour that is still filled in, so the
  // caller has to look at bCanceled first.
  Q_INVOKABLE QVariant ShowColor2(qint32, const QVariant&, QVariant& c) {
    started = c;
    return QVariantMap{{"oSelectedColor", colour}, {"bCanceled", cancel ? -1 : 0}};
  }
};

// A parameter bag that cannot write one key.
class RefusingBag : public qx::com::Object {
  Q_OBJECT
 public:
  // While this is empty, a named key is never refused and the bag writes normally.
  static inline QString refused;
  // The refusal comes before the text is touched, so keys written earlier stay in it and the
  // caller is left with a half-filled bag and a false result.
  Q_INVOKABLE bool SetValue(const QString& key, const QString& value, QString& text) {
    if (key == refused) return false;
    return qx::engine::ParamText::set(key, value, &text);
  }
};

class PensColoursTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    // The recorder takes the place of the services engine and keeps each call with its arguments,
    // which sent() reads back later.
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    // The recorded colours are not held by the fixture, so they are reset both here and in
    // TearDown. Otherwise a colour chosen in one test would no longer count as "never stored" in
    // the next.
    ResetColorStates();
    setCurrentPen(0);
    atb->InitColorTable();
    atb->toolIdPool().setCounter(61000);
    for (const char* kind : {"FILL", "FONT", "PEN"})
      ASSERT_TRUE(atb->AddColorPicker(kind[1] == 'I' ? 10100 : kind[1] == 'O' ? 10101 : 10102,
                                      QStringLiteral("COLOR_") + kind, kind));
    selector = mainTool(10049, "QXIDM_10049", 2);
    // Calls recorded during set-up are dropped, so sent() holds only what the test itself causes.
    services->clear();
  }
  void TearDown() override {
    state().gServicesEngine.reset();
    ResetColorStates();
    ToolbarTest::TearDown();
  }

  // The style texts sent, each as "key=value" pairs in order.
  QStringList sent() {
    // Each SetSymbolStyle call becomes one string. The pairs follow the order of the key list
    // below, not the order in the sent text, so these tests do not fix the order in which the keys
    // are written.
    QStringList out;
    for (const auto& c : services->calls()) {
      if (c.member != "SetSymbolStyle") continue;
      const QString text = c.arguments.value(0).toString();
      QStringList pairs;
      for (const char* key : {"bSelectedSymbols", "PenStyle", "FillColor", "bFillAutomatic", "PenColor", "bPenAutomatic",
                              "FontColor", "FontColor_ForName", "FontColor_ForGC", "FontColor_ForOther", "bFontAutomatic"}) {
        QString v;
        // A key missing from the text is left out altogether. An expected string without PenColor
        // therefore also proves that no pen colour was sent.
        if (qx::engine::ParamText::get(text, key, &v)) pairs << QString(key) + "=" + v;
      }
      out << pairs.join(" ");
    }
    return out;
  }
  // The band supplies the names and their order, while the check mark is read from the toolbar's
  // own tool of that name. An unknown band gives an empty list, the same as a band with nothing
  // checked.
  QStringList checkedIn(const QString& band) {
    QStringList out;
    QXToolbarBand* b = bands()->find(band);
    for (qint32 i = 0; b && i < b->Tools()->Count(); ++i) {
      const QString name = b->Tools()->itemAt(i)->name();
      if (tools()->item(name)->Checked()) out << name;
    }
    return out;
  }
  Ptr<QXToolbarTool> tool(const QString& name) { return tools()->item(name); }
  // The bar along the bottom of a picker's icon.
  QColor barOf(const QString& picker) {
    // The icon is looked up by the picker's tool id and sampled at one pixel, column 8 of row 14.
    // A picker without an icon gives an invalid QColor, which differs from every colour expected
    // here.
    const auto sets = atb->iconCollection()->sets();
    const qint32 id = tool(picker)->toolID();
    if (!sets.contains(id) || sets[id].isEmpty()) return QColor();
    return sets[id].first().image.pixelColor(8, 14);
  }

  Ptr<qx::engine::RecordingServicesEngine> services;
  Ptr<QXToolbarTool> selector;
};

}  // namespace

// The rows sit on the edges of the range: 10022 and 10031 are the first and last of the ten, 10021
// and 10032 lie just outside it, and 10050 is the separate eleventh.
TEST_F(PensColoursTest, PenToolsAreTheTenPensAndTheEleventh) {
  const struct {
    const char* name;
    bool pen;
  } rows[] = {{"QXIDM_10022", true},  {"QXIDM_10031", true},  {"QXIDM_10050", true}, {"QXIDM_10021", false},
              {"QXIDM_10032", false}, {"QXIDM_10049", false}, {"QXIDM_x", false}};
  qint32 id = 20000;
  for (const auto& r : rows) {
    // A tool that the toolbar already has is reused, and only a missing one is created with the
    // next free id of this test.
    Ptr<QXToolbarTool> t = tools()->item(r.name) ? tools()->item(r.name) : mainTool(id++, r.name);
    EXPECT_EQ(IsPenTool(atb.get(), t.get()), r.pen) << r.name;
  }
}

// Within the range the pen number is the tool number less 10022, so 10024 gives 2 and 10031 gives
// 9. Tool 10050 gives 10, and a name outside these, such as PENTOOL, falls back to pen 1.
TEST_F(PensColoursTest, SelectPenSendsThePenNumberOfTheTool) {
  const struct {
    const char* name;
    const char* sent;
  } rows[] = {{"QXIDM_10022", "0"}, {"QXIDM_10024", "2"}, {"QXIDM_10031", "9"}, {"QXIDM_10050", "10"}, {"PENTOOL", "1"},
              {"QXIDM_pen", "1"}};
  qint32 id = 20000;
  for (const auto& r : rows) {
    services->clear();
    Ptr<QXToolbarTool> t = mainTool(id++, r.name);
    SelectPen(atb.get(), t.get());
    EXPECT_EQ(sent(), QStringList{QString("bSelectedSymbols=True PenStyle=") + r.sent}) << r.name;
  }
  // The popup itself sends the current pen again.
  services->clear();
  // The last row of the loop, QXIDM_pen, left pen 1 as the current pen, which is why PenStyle=1 is
  // expected here.
  ApplyPenToSelection();
  EXPECT_EQ(sent(), QStringList{"bSelectedSymbols=True PenStyle=1"});
}

TEST_F(PensColoursTest, AKindNeverStoredIsAutomaticWithItsDefault) {
  const struct {
    const char* name;
    qint32 colour;
    const char* kind;
    const char* suffix;
  } rows[] = {{"COLOR_FILL", 0xFFFFFF, "FILL", ""}, {"COLOR_FONT_3", 0, "FONT", "3"}, {"COLOR_PEN_AUTOMATIC", 0, "PEN", "AUTOMATIC"}};
  for (const auto& r : rows) {
    // The outputs start at values the parser must overwrite. -1 is not an expected colour, and
    // automatic starts false where true is expected.
    qint32 colour = -1, defaultColour = -1;
    bool automatic = false;
    QString kind, suffix;
    ParseColorToolName(r.name, colour, automatic, defaultColour, kind, suffix);
    EXPECT_TRUE(automatic) << r.name;
    EXPECT_EQ(colour, r.colour) << r.name;
    EXPECT_EQ(defaultColour, r.colour) << r.name;
    EXPECT_EQ(kind, r.kind);
    EXPECT_EQ(suffix, r.suffix);
  }
  // A recorded colour that equals the default is still a chosen colour, not automatic.
  SetColorToolState(atb.get(), "COLOR_FILL", true, 0xFFFFFF, false);
  // The starting values are again the opposite of the expected ones, so an output left unwritten
  // would fail the test.
  qint32 colour = 0, defaultColour = 0;
  bool automatic = true;
  QString kind, suffix;
  ParseColorToolName("COLOR_FILL", colour, automatic, defaultColour, kind, suffix);
  EXPECT_FALSE(automatic);
  EXPECT_EQ(colour, 0xFFFFFF);
}

TEST_F(PensColoursTest, PaletteAutomaticAndThePickerItself) {
  // Palette entry 14 of the fill picker: white recorded, checked alone, drawn, sent.
  EXPECT_TRUE(RunColorCommand(atb.get(), tool("COLOR_FILL_14").get()));
  EXPECT_EQ(checkedIn("COLOR_FILL"), QStringList{"COLOR_FILL_14"});
  EXPECT_EQ(barOf("COLOR_FILL"), QColor(Qt::white));
  // 16777215 is 0xFFFFFF, which is also the fill default. Choosing it from the palette still sends
  // bFillAutomatic=FALSE.
  EXPECT_EQ(sent(), QStringList{"bSelectedSymbols=True FillColor=16777215 bFillAutomatic=FALSE"});

  // Entry 4 (red) of the pen picker, then its automatic entry.
  services->clear();
  // Colours carry red in the lowest byte, so the 255 sent for this entry is pure red and not blue.
  EXPECT_TRUE(RunColorCommand(atb.get(), tool("COLOR_PEN_4").get()));
  EXPECT_EQ(barOf("COLOR_PEN"), QColor(Qt::red));
  EXPECT_TRUE(RunColorCommand(atb.get(), tool("COLOR_PEN_AUTOMATIC").get()));
  EXPECT_EQ(checkedIn("COLOR_PEN"), QStringList{"COLOR_PEN_AUTOMATIC"});
  EXPECT_EQ(barOf("COLOR_PEN"), QColor(Qt::black));
  // Both sends are listed because the recorder is cleared only before the first. The automatic
  // entry sends the default colour 0 together with the TRUE flag.
  EXPECT_EQ(sent(), (QStringList{"bSelectedSymbols=True PenColor=255 bPenAutomatic=FALSE",
                                 "bSelectedSymbols=True PenColor=0 bPenAutomatic=TRUE"}));

  // The font picker itself while the selector names the GC texts: the recorded colour again.
  RunColorCommand(atb.get(), tool("COLOR_FONT_2").get());
  // Choosing entry 2 has already sent its colour once. Clearing here leaves only what the picker
  // itself sends.
  services->clear();
  // The key follows the selector's text: with this string the colour goes out as FontColor_ForGC,
  // and none of the other font keys may appear.
  selector->setText(LocalString(853));
  // The result is false although a style is sent, so it cannot be read as "nothing happened".
  // 32768 is 0x008000, the dark green recorded by entry 2.
  EXPECT_FALSE(RunColorCommand(atb.get(), tool("COLOR_FONT").get()));
  EXPECT_EQ(sent(), QStringList{"bSelectedSymbols=True FontColor_ForGC=32768 bFontAutomatic=FALSE"});

  // A suffix past the palette does nothing.
  services->clear();
  EXPECT_FALSE(RunColorCommand(atb.get(), mainTool(20000, "COLOR_FILL_15").get()));
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(checkedIn("COLOR_FILL"), QStringList{"COLOR_FILL_14"});
}

TEST_F(PensColoursTest, MoreColoursTakesTheDialogsAnswerAndACancelChangesNothing) {
  qx::com::unregisterClass("QXUtils.QXCommonDlg");
  qx::com::registerClass("QXUtils.QXCommonDlg", [] { return Ptr<qx::com::Object>(new ScriptedColourDialog); });
  // Entry 4 records 255, the colour the dialog must be opened with.
  RunColorCommand(atb.get(), tool("COLOR_FILL_4").get());
  services->clear();

  ScriptedColourDialog::cancel = true;
  // The dialog offers a new colour even while it reports a cancel, so the test would notice a
  // caller that takes the colour without looking at the flag.
  ScriptedColourDialog::colour = 0x123456;
  EXPECT_FALSE(RunColorCommand(atb.get(), tool("COLOR_FILL_MORECOLOR").get()));
  EXPECT_EQ(ScriptedColourDialog::started.toInt(), 255);  // starts from the recorded colour
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(checkedIn("COLOR_FILL"), QStringList{"COLOR_FILL_4"});

  // A colour of no palette entry: every entry unchecked, the colour recorded and sent.
  ScriptedColourDialog::cancel = false;
  EXPECT_TRUE(RunColorCommand(atb.get(), tool("COLOR_FILL_MORECOLOR").get()));
  EXPECT_TRUE(checkedIn("COLOR_FILL").isEmpty());
  // 0x123456 splits from the low byte upwards into red 0x56, green 0x34 and blue 0x12. In decimal
  // it is the 1193046 sent below.
  EXPECT_EQ(barOf("COLOR_FILL"), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(sent(), QStringList{"bSelectedSymbols=True FillColor=1193046 bFillAutomatic=FALSE"});
  qx::com::unregisterClass("QXUtils.QXCommonDlg");
}

TEST_F(PensColoursTest, ShowingTheStateAgainIgnoresTheColourGiven) {
  SetColorToolState(atb.get(), "COLOR_FILL", true, 255, false);
  // With the last argument true, the suffix 3 and the green given here are both ignored and the
  // recorded 255 is shown again.
  SetColorToolState(atb.get(), "COLOR_FILL_3", false, 0x00FF00, true);
  // The first call named only the picker, yet entry 4 is checked: the mark goes to the entry whose
  // colour equals the recorded one.
  EXPECT_EQ(checkedIn("COLOR_FILL"), QStringList{"COLOR_FILL_4"});
  EXPECT_EQ(barOf("COLOR_FILL"), QColor(Qt::red));
  qint32 colour = 0, defaultColour = 0;
  bool automatic = true;
  QString kind, suffix;
  ParseColorToolName("COLOR_FILL", colour, automatic, defaultColour, kind, suffix);
  EXPECT_FALSE(automatic);
  EXPECT_EQ(colour, 255);
  // Setting the state changes the toolbar only. Sending the colour is a separate step that
  // RunColorCommand takes.
  EXPECT_TRUE(sent().isEmpty());
}

TEST_F(PensColoursTest, AValueTheBagCannotWriteSendsNothing) {
  // The fake is registered under the class id of the parameter bag, so code that creates its bag
  // by that id gets this one.
  qx::com::registerClass("Test.RefusingBag", [] { return Ptr<qx::com::Object>(new RefusingBag); },
                         QUuid(QLatin1String(kParamBagClass)));
  // This key goes with the colour value, so the case covers a bag that accepts some keys and
  // refuses another. Such a partly filled bag must not be sent.
  RefusingBag::refused = "bFillAutomatic";
  RunColorCommand(atb.get(), tool("COLOR_FILL_4").get());
  EXPECT_TRUE(sent().isEmpty());
  RefusingBag::refused = "PenStyle";
  ApplyPenToSelection();
  EXPECT_TRUE(sent().isEmpty());
  // With nothing refused the same bag works, which shows that the refusals caused the silence
  // above. The pen is still 0 from SetUp.
  RefusingBag::refused.clear();
  ApplyPenToSelection();
  EXPECT_EQ(sent(), QStringList{"bSelectedSymbols=True PenStyle=0"});
  qx::com::unregisterClass("Test.RefusingBag");
}

#include "test_pens_colours.moc"
