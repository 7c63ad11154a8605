// The zoom, font, size and named-style combos on the real main window (offscreen) and its
// toolbar: the zoom command against a scripted view engine and a stand-in QXUI, the font sort
// and the once-per-run font list, the size and target combos after a load with the shipped
// and with a user toolbar file, and the named styles over the settings and a real IQXImf over a
// scripted engine library and IMF engine.
// The Symbol Style band's other handlers are a recording stand-in.
#include "main/commands/SymbolStyleCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/ZoomTools.h"
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

namespace qx::main::test {

// QXUI as far as the zoom uses it: the active diagram window, and the view change the engine
// reports (which rewrites the combo).
class ZoomQXUI : public QXUI {
  Q_OBJECT
 public:
  // Static because the factory set in SetUp makes a new ZoomQXUI whenever one is asked for; the
  // handle has to outlive the single instance. SetUp writes 4711 here, which is why the recorded
  // sets start with that number.
  static inline qint32 active = 0;
  qint32 GetActiveDiagramWindow() override { return active; }
  // The argument carries no zoom value. ShowZoomPercentage asks the services engine for it, so the
  // engine must already hold the new percentage when this is called.
  Q_INVOKABLE void DiagramViewChanged(qint32 hDgm) { ShowZoomPercentage(hDgm); }
};

// SetParamValue hands its result back through the third argument, so the list needs an empty slot
// there before the call. The text is built by the real parameter bag, which keeps the scripted
// engine's answers in the format that the zoom code reads.
QString paramText(const QString& key, const QString& value) {
  QVariantList a{key, value, QString()};
  qx::com::call(qx::com::createObject(QLatin1String(kParamBagClass)), "SetParamValue", a);
  return a.value(2).toString();
}

// The reverse of paramText, with the arguments the other way round: here the text comes first and
// the key second. The value again arrives in the third slot.
QString paramValue(const QString& text, const QString& key) {
  QVariantList a{text, key, QString()};
  qx::com::call(qx::com::createObject(QLatin1String(kParamBagClass)), "GetParamValue", a);
  return a.value(2).toString();
}

// The services engine's view members: every set is recorded as "<handle> <value>" and, when
// `follow` is on, taken as the new zoom and reported back as the engine does.
class ViewEngine : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList sets;
  QString percentage = QStringLiteral("100");
  // Return code of GetDiagramViewParams: 0 lets the zoom code use the percentage, and the 27 used
  // by one test makes it leave the combo alone.
  qint32 answer = 0;
  // Off by default, so a set is recorded but neither changes the percentage nor reaches the combo.
  // That lets a test see what the combo shows before an engine report.
  bool follow = false;
  // Fills the text even when the answer is a failure code. A caller that ignored the code would
  // therefore show the new percentage, and the test would notice.
  Q_INVOKABLE qint32 GetDiagramViewParams(qint32, QString& params) {
    params = paramText(QStringLiteral("ViewPercentage"), percentage);
    return answer;
  }
  // The value is unpacked from the parameter text before it is recorded, so a typed " 300 " that
  // the command sends as 300 for window 4711 appears in `sets` as "4711 300".
  Q_INVOKABLE qint32 SetDiagramViewParams(qint32 hDgm, const QString& params) {
    const QString value = paramValue(params, QStringLiteral("ViewPercentage"));
    sets << QStringLiteral("%1 %2").arg(hDgm).arg(value);
    if (follow) {
      // Stored before the report, because the report reads the percentage back through
      // GetDiagramViewParams; in the other order the combo would get the old zoom. The report runs
      // inside this call, so the combo is rewritten before ApplyZoom gets its answer.
      percentage = value;
      ZoomQXUI().DiagramViewChanged(hDgm);
    }
    return 0;
  }
};

// The band's other handlers: every call in one journal.
class RecordingStyleCalls : public SymbolStyleCalls {
 public:
  QStringList calls;
  void LoadRecentFonts(QXToolbar*) override { calls << "LoadRecentFonts"; }
  // Only the picker and the flag are journalled, the flag as 0 or 1; the colour and the last
  // argument are dropped, so this journal cannot be used to check them.
  void SetColorToolState(QXToolbar*, const QString& picker, bool set, qint32, bool) override {
    calls << QStringLiteral("SetColorToolState %1 %2").arg(picker).arg(set);
  }
  void SelectPen(QXToolbar*, QXToolbarTool* pen) override { calls << "SelectPen " + pen->name(); }
  void ClearSymbolStyleTools(QXToolbar*) override { calls << "ClearSymbolStyleTools"; }
  void UpdateSymbolStyleToolStates(bool flag, const QString& band) override {
    calls << QStringLiteral("UpdateSymbolStyleToolStates %1 %2").arg(flag).arg(band);
  }
  // Joins the seven values with bars in parameter order, so a test can read back from the settings
  // what the filler passed. "Arial|1|1|37|0|0|0" is font Arial, size 1, flags 1, draw flags 37,
  // and 0 for reserved, colour and direction.
  QString BuildStyleText(const QString& font, qint16 size, qint32 flags, qint32 drawFlags, qint32 reserved,
                         qint32 colour, qint32& direction) override {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(font).arg(size).arg(flags).arg(drawFlags).arg(reserved).arg(colour).arg(direction);
  }
  // More than a recording: it also writes the settings entry and lists the name, because the tests
  // look for both after a fill. CBListFindItem gives 0 for a name that is not listed, and this
  // check keeps a repeated store from adding the name twice.
  void StoreNamedStyle(QXToolbar*, QXToolbarTool* combo, const QString& name, const QString& text) override {
    calls << "StoreNamedStyle " + name + " = " + text;
    WriteIni(QStringLiteral("NamedFontStyles"), name, text);
    if (combo->CBListFindItem(name) == 0) combo->CBListAddItem(name);
  }
};

// The metamodel's text settings of the two default kinds, by symbol minor type.
struct KindAnswer {
  QString fontOther, fontName;
  // Heights are in tenths of a point: 120 becomes size 12. A height of 0 ends up as size 1.
  qint32 heightOther = 0, heightName = 0;
};

// The metamodel as the Application's real IQXImf reads it: the item information from the engine
// library (its text settings of a kind, the draw-flag and direction attributes) and the
// product's symbol font from the IMF engine.
class StyleDesign : public QxdesignCalls {
 public:
  // A kind that is not in the table yields a default KindAnswer, with empty fonts and heights of
  // 0. Tests that set nothing here therefore run the font and size fallbacks during the window
  // load.
  QHash<qint32, KindAnswer> kinds;
  QString drawFlagsText = QStringLiteral("37");
  QString directionText = QStringLiteral("0");
  // Flags and colours differ between the name text (1 and 255) and the other text (2 and 65280),
  // so the two can be told apart in a result. The unnamed output parameters are not written and
  // keep whatever the caller put there.
  qint32 GetMetaItemInformation3(qint32, qint32 symbolType, qint32*, qint32*, qint32*, qint32*, qint32* flagsName,
                                 qint32* heightName, qint32*, qint32*, qint32* flagsOther, qint32* heightOther,
                                 qint32*, qint32* drawFlags, qint32*, qint32*, qint32*, qint32* colourName,
                                 qint32*, qint32* colourOther, char* fontName, qint32 fontNameSize, char*, qint32,
                                 char* fontOther, qint32 fontOtherSize) override {
    const KindAnswer k = kinds.value(symbolType);
    *flagsName = 1;
    *flagsOther = 2;
    *heightName = k.heightName;
    *heightOther = k.heightOther;
    *drawFlags = 0;
    *colourName = 255;
    *colourOther = 65280;
    write(fontName, fontNameSize, k.fontName);
    write(fontOther, fontOtherSize, k.fontOther);
    return 0;
  }
  // Attribute 15 is answered with the draw flags, and any other number with the direction. Both
  // travel as text, so the caller has to convert them to numbers.
  qint16 GetMetaItemInformation4(qint32, qint32, qint32, qint16 attribute, char* buffer, qint16 size) override {
    write(buffer, size, attribute == 15 ? drawFlagsText : directionText);
    return 0;
  }

 private:
  // A NUL-terminated text in a buffer of that size.
  static void write(char* buffer, qint32 size, const QString& text) {
    // Leaves one byte for the NUL, so `size` must be at least 1 even for an empty text. The cut is
    // made on UTF-8 bytes: a buffer of 4 takes at most 3 bytes of text.
    const QByteArray bytes = text.toUtf8().left(size - 1);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
  }
};

class StyleApplication : public qx::main::Application {
  Q_OBJECT
 public:
  StyleApplication() : qx::main::Application(nullptr) {
    // The answer goes into the argument slots that the caller reads back, counted from 0: the font
    // name in 1 and its size in 3. The lambda reads the members when it is called, so a test can
    // change symbolFont between two fills without a new application.
    imfEngine->answer("QXGetQXFont", [this](QVariantList& a) {
      a[1] = symbolFont;
      a[3] = symbolFontSize;
      return 0;
    });
  }

  QString symbolFont;
  qint32 symbolFontSize = 0;
  // Must be declared before `imf`: members are initialised in declaration order, and `imf` is
  // built over this engine. Both exist by the time the constructor body scripts the answer.
  qx::com::Ptr<qx::engine::RecordingImfEngine> imfEngine = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  qx::com::Ptr<IQXImf> imf = iqximfOver(imfEngine);
  // Only "iqximf" is served; any other name gets an empty reference.
  qx::com::ObjectRef Interface(const QString& name) override {
    return name == u"iqximf" ? qx::com::ObjectRef(imf) : qx::com::ObjectRef();
  }
};

// The neighbours of the main window, with the real combo fillers.
class ComboNeighbours : public RecordingNeighbours {
 public:
  // The base call keeps the journal entry that the load tests compare, then the real filler does
  // the work. The qx::main:: qualification is needed, since the bare name would find this member
  // and call itself without end. The other three overrides follow the same pattern.
  void FillFontSizeCombo(QXToolbar* t) override {
    RecordingNeighbours::FillFontSizeCombo(t);
    qx::main::FillFontSizeCombo(t);
  }
  void FillZoomCombo(QXToolbar* t) override {
    RecordingNeighbours::FillZoomCombo(t);
    qx::main::FillZoomCombo(t);
  }
  void FillNamedStyleCombo(QXToolbar* t) override {
    RecordingNeighbours::FillNamedStyleCombo(t);
    qx::main::FillNamedStyleCombo(t);
  }
  void FillFontCombo(QXToolbar* t) override {
    RecordingNeighbours::FillFontCombo(t);
    qx::main::FillFontCombo(t);
  }
};

namespace {

class SymbolStyleCombosTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Replaced before the base SetUp runs, so that whatever the base does with `neighbours`
    // already meets the version with the real fillers.
    neighbours = std::make_shared<ComboNeighbours>();
    MainWindowTest::SetUp();
    previousCalls = setSymbolStyleCalls(styleCalls);
    previousQXUI = setQXUIFactory([] { return qx::com::Ptr<QXUI>(new ZoomQXUI); });
    ZoomQXUI::active = 4711;
    state().gServicesEngine = engine;
    objectModelState().gApplication = application;
    state().gAppRunning = true;  // IQXImf's members check it
    previousDesign = setQxdesignCalls(design);
    fontReads = 0;
    // The font list is kept for the whole process. Without this reset a test would inherit the
    // list of the one before it, and fontReads would stay 0.
    ResetScreenFonts();
    setScreenFontSource([this] {
      ++fontReads;
      // Deliberately unsorted, with two spellings of one name and an "@" entry, so that both the
      // order and the keeping of "Arial" next to "arial" show in the result.
      return QStringList{"arial", "Zapf", "@Gothic", "Arial", "Courier"};
    });
  }
  void TearDown() override {
    setQxdesignCalls(previousDesign);
    // The source captures this fixture, so it must be gone before the fixture is destroyed. The
    // reset that follows also drops the list it produced, so the next test does not see these
    // names.
    setScreenFontSource(nullptr);
    ResetScreenFonts();
    state().gServicesEngine.reset();
    objectModelState().gApplication.reset();
    setQXUIFactory(previousQXUI);
    setSymbolStyleCalls(previousCalls);
    MainWindowTest::TearDown();
  }

  static qx::com::Ptr<QXToolbarTool> tool(const QString& name) {
    return mainToolbarCalls().MainToolbar()->Tools()->item(name);
  }
  // Takes the tool from the band's own collection instead of the toolbar's. The tests read combo
  // widths from this one.
  static qx::com::Ptr<QXToolbarTool> bandTool(const QString& name) {
    return mainToolbarCalls().MainToolbar()->Bands()->find(QStringLiteral("Symbol Style"))->Tools()->item(name);
  }
  static QStringList entries(const qx::com::Ptr<QXToolbarTool>& combo) {
    QStringList list;
    for (qint32 i = 0; i < combo->CBListCount(); ++i) list << combo->CBListItem(i);
    return list;
  }
  // Measures with the combo's own window handle, as the expected widths depend on the font used
  // there. No texts give 0.
  static qint32 widest(const qx::com::Ptr<QXToolbarTool>& combo, const QStringList& texts) {
    qint32 w = 0;
    for (const QString& t : texts) w = std::max(w, MeasureComboEntry(combo->CBHwnd(), t));
    return w;
  }

  std::shared_ptr<RecordingStyleCalls> styleCalls = std::make_shared<RecordingStyleCalls>();
  std::shared_ptr<SymbolStyleCalls> previousCalls;
  QXUIFactory previousQXUI;
  qx::com::Ptr<ViewEngine> engine = qx::com::makePtr<ViewEngine>();
  qx::com::Ptr<StyleApplication> application = qx::com::makePtr<StyleApplication>();
  std::shared_ptr<StyleDesign> design = std::make_shared<StyleDesign>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  int fontReads = 0;
};

TEST_F(SymbolStyleCombosTest, ZoomTextsReachTheEngineOrAreRejected) {
  loadWindow();
  const qx::com::Ptr<QXToolbarTool> zoom = tool("QXIDM_10033");
  ASSERT_TRUE(zoom);
  EXPECT_EQ(entries(zoom), QStringList({"200%", "100%", "75%", "50%", LocalString(399), LocalString(400),
                                        LocalString(401), LocalString(402)}));
  EXPECT_EQ(zoom->Text(), "100%");

  struct Case {
    QString typed;
    QString sent;  // "" = rejected with message 394
  };
  // One trailing percent sign and outer spaces are dropped, and 10 to 1000 is accepted with both
  // ends included: "10%" goes out as 10, while "9%" and "1001" are refused. A second percent sign
  // is not dropped, so "150%%" is no number. The four worded entries pass through as text, even
  // with a percent sign added.
  const QList<Case> cases = {
      {"150", "150"}, {" 150 ", "150"}, {"150%", "150"}, {"150%%", ""}, {"9%", ""},
      {"10%", "10"},  {"1000%", "1000"}, {"1001", ""},  {"%", ""},      {"", ""},
      {"abc", ""},    {"150.5", "150"},  {LocalString(399), LocalString(399)},
      {LocalString(400) + "%", LocalString(400)}, {LocalString(401), LocalString(401)},
      {LocalString(402), LocalString(402)},
  };
  engine->percentage = "1500";  // what the engine reports is shown unchanged, even beyond 1000
  for (const Case& c : cases) {
    engine->sets.clear();
    qx::win::MessageBoxService::reset();
    zoom->setText(c.typed);
    ApplyZoom();
    if (c.sent.isEmpty()) {
      EXPECT_TRUE(engine->sets.isEmpty()) << c.typed.toStdString();
      EXPECT_EQ(messages(), QStringList({LocalString(394)})) << c.typed.toStdString();
      // The mask 0xF0 keeps the icon bits of the message box style, and 64 is the information
      // icon. Taking value(0) instead of the first element keeps the check from crashing when no
      // message was recorded.
      EXPECT_EQ(qx::win::MessageBoxService::recorded().value(0).request.style & 0xF0, 64);
      // After a refusal the typed text is replaced by the engine's percentage. 1500 differs from
      // every typed value, so a combo that was left alone cannot pass.
      EXPECT_EQ(zoom->Text(), "1500%") << c.typed.toStdString();
    } else {
      EXPECT_EQ(engine->sets, QStringList({"4711 " + c.sent})) << c.typed.toStdString();
      EXPECT_TRUE(messages().isEmpty()) << c.typed.toStdString();
    }
  }
}

TEST_F(SymbolStyleCombosTest, TheComboFollowsTheEngineOnlyWhenItReportsAChange) {
  loadWindow();
  const qx::com::Ptr<QXToolbarTool> zoom = tool("QXIDM_10033");
  zoom->setText("250%");
  ApplyZoom();
  EXPECT_EQ(zoom->Text(), "250%") << "the combo keeps the typed text until the engine reports";
  engine->follow = true;
  zoom->setText(" 300 ");
  ApplyZoom();
  EXPECT_EQ(zoom->Text(), "300%");

  // An engine that fails, or a value that is no number, changes nothing.
  engine->answer = 27;
  // Differs from the 300 on show, so the next check fails if the percentage is used in spite of
  // the error code.
  engine->percentage = "400";
  ShowZoomPercentage(4711);
  EXPECT_EQ(zoom->Text(), "300%");
  engine->answer = 0;
  engine->percentage = LocalString(399);
  ShowZoomPercentage(4711);
  EXPECT_EQ(zoom->Text(), "300%");
  // The limits for typed zooms do not apply to reports: 7 is below 10 and is still shown, with its
  // spaces removed.
  engine->percentage = " 7 ";
  ShowZoomPercentage(4711);
  EXPECT_EQ(zoom->Text(), "7%");
}

TEST_F(SymbolStyleCombosTest, FontsSortByCodeUnitAndAreReadOncePerRun) {
  struct Case {
    QStringList in, out;
  };
  // Code unit order puts digits before "@", then capitals, the underscore and small letters,
  // whatever the locale. Hence "Arial" comes before "arial", and "B" before "a".
  const QList<Case> cases = {
      {{"arial", "Arial"}, {"Arial", "arial"}},
      {{"Arial", "@x"}, {"@x", "Arial"}},
      {{"b", "B", "a", "A", "_", "0"}, {"0", "A", "B", "_", "a", "b"}},
      {{"same", "same", "same"}, {"same", "same", "same"}},
      {{"one"}, {"one"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    QStringList list = c.in;
    // Both bounds are inclusive. For the empty list they are 0 and -1, which the sort has to
    // accept without touching an element.
    QuickSortStrings(list, 0, qint32(list.size()) - 1);
    EXPECT_EQ(list, c.out) << c.in.join(',').toStdString();
  }
  // Far beyond the 16-bit bounds of old.
  QStringList many;
  // Starts in descending order. The numbers are padded to six digits so that text order equals
  // number order; unpadded, "F10" would sort before "F9".
  for (int i = 40000; i > 0; --i) many << QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0'));
  QuickSortStrings(many, 0, qint32(many.size()) - 1);
  EXPECT_EQ(many.first(), "F000001");
  EXPECT_EQ(many.last(), "F040000");
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));

  loadWindow();  // the load fills the font combo once
  EXPECT_EQ(fontReads, 1);
  EXPECT_EQ(ScreenFonts(), QStringList({"@Gothic", "Arial", "Courier", "Zapf", "arial"}));
  FillFontCombo(mainToolbarCalls().MainToolbar());
  EXPECT_EQ(fontReads, 1) << "a second call reuses the loaded list";
  // Only the screen's fonts are kept between fills. The recent fonts are loaded again each time,
  // once for the window load and once for the direct call.
  EXPECT_EQ(styleCalls->calls.count("LoadRecentFonts"), 2);
}

TEST_F(SymbolStyleCombosTest, ShippedToolbarFileFillsSizeAndTargetCombosOnce) {
  loadWindow();
  EXPECT_EQ(neighbours->only({"Fill"}), QStringList({"FillFontSizeCombo", "FillZoomCombo", "FillNamedStyleCombo", "FillFontCombo"}));
  const qx::com::Ptr<QXToolbarTool> target = bandTool("QXIDM_10049");
  const qx::com::Ptr<QXToolbarTool> sizes = tool("QXIDM_10011");
  ASSERT_TRUE(target && sizes);
  const QStringList targets{LocalString(855), LocalString(852), LocalString(853), LocalString(854)};
  EXPECT_EQ(entries(target), targets);
  EXPECT_EQ(tool("QXIDM_10049")->Text(), LocalString(855));
  // Guards the next check: if nothing could be measured, the width would merely have to equal that
  // of a scroll bar.
  EXPECT_GT(widest(target, targets), 0);
  EXPECT_EQ(target->CBWidth(), widest(target, targets) + VerticalScrollBarWidth());
  EXPECT_EQ(entries(sizes).size(), 16);
  EXPECT_EQ(entries(sizes).first(), "8");
  EXPECT_EQ(entries(sizes).last(), "72");
  EXPECT_EQ(sizes->Text(), "9");
  // Only the first six calls are compared, since the later fillers add entries such as
  // LoadRecentFonts to the same journal.
  EXPECT_EQ(styleCalls->calls.mid(0, 6),
            QStringList({"SetColorToolState COLOR_PEN 0", "SetColorToolState COLOR_FILL 0",
                         "SetColorToolState COLOR_FONT 0", "SelectPen QXIDM_10023", "ClearSymbolStyleTools",
                         "UpdateSymbolStyleToolStates 0 Symbol Style"}));

  // Filled lists are left as they are.
  sizes->setText("14");
  // A second fill must neither append the sizes again, which would give 32 entries, nor put the
  // text back to 9.
  FillFontSizeCombo(mainToolbarCalls().MainToolbar());
  EXPECT_EQ(entries(sizes).size(), 16);
  EXPECT_EQ(entries(target), targets);
  EXPECT_EQ(sizes->Text(), "14");

  // The command bars' update pass shows the tools' texts in their controls.
  form->show();
  mainToolbarCalls().MainToolbar()->setUpdate(true);
  QTest::qWait(600);
  const QString shot = QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath())).filePath("symbol-style-band.png");
  EXPECT_TRUE(qx::ui::saveScreenshot(form, shot));
}

TEST_F(SymbolStyleCombosTest, UserToolbarFileKeepsItsLists) {
  loadWindow();
  tool("QXIDM_10011")->CBListRemoveLastItem();  // the user's sizes end at 48
  tool("QXIDM_10033")->CBListClear();
  tool("QXIDM_10033")->CBListAddItem("33%");
  startedWithEncyclopedia();
  ASSERT_TRUE(closeWindow());
  ASSERT_TRUE(QFile::exists(userToolbarFile()));

  // Both journals still hold the calls of the first load; cleared here, they show what the second
  // load does by itself.
  neighbours->journal.clear();
  styleCalls->calls.clear();
  state().gStartupDone = false;
  loadWindow();
  // The sizes and zooms come back from the user's file, so their fillers are not called. Styles
  // and fonts are filled anyway, as their sources are the settings and the screen.
  EXPECT_EQ(neighbours->only({"Fill"}), QStringList({"FillNamedStyleCombo", "FillFontCombo"}));
  EXPECT_EQ(entries(tool("QXIDM_10011")).size(), 15);
  EXPECT_EQ(entries(tool("QXIDM_10011")).last(), "48");
  EXPECT_EQ(entries(tool("QXIDM_10033")), QStringList({"33%"}));
  EXPECT_FALSE(styleCalls->calls.contains("ClearSymbolStyleTools"));
}

TEST_F(SymbolStyleCombosTest, NamedStylesListTheSectionAndMakeTheDefaults) {
  loadWindow();
  const qx::com::Ptr<QXToolbarTool> combo = tool("QXIDM_10060");
  ASSERT_TRUE(combo);
  const QString a = LocalString(859), b = LocalString(861);

  // The load met an empty section: both defaults made from the metamodel and stored.
  EXPECT_EQ(entries(combo), QStringList({a, b}));
  EXPECT_EQ(combo->Text(), "");
  // No kind is set in StyleDesign and the product font is empty, so the name falls back to Arial
  // and the height of 0 becomes size 1. The 37 is the draw flag text of StyleDesign.
  EXPECT_EQ(GetIni("NamedFontStyles", a), "Arial|1|1|37|0|0|0");
  EXPECT_GE(bandTool("QXIDM_10060")->CBWidth(), kNamedStyleMinimumWidth);

  // Entries with an empty value are skipped; the text survives when it names a listed style.
  WriteIni("NamedFontStyles", "Empty", "");
  WriteIni("NamedFontStyles", "Mine", "x");
  styleCalls->calls.clear();
  combo->setText("Mine");
  FillNamedStyleCombo(mainToolbarCalls().MainToolbar());
  EXPECT_EQ(entries(combo), QStringList({a, b, "Mine"}));
  EXPECT_EQ(combo->Text(), "Mine");
  EXPECT_FALSE(styleCalls->calls.join(',').contains("StoreNamedStyle")) << "defaults already stored";
  combo->setText("Gone");
  FillNamedStyleCombo(mainToolbarCalls().MainToolbar());
  EXPECT_EQ(combo->Text(), "");

  // A wide name widens the combo to it plus a scroll bar.
  const QString wide(60, QLatin1Char('W'));
  WriteIni("NamedFontStyles", wide, "x");
  FillNamedStyleCombo(mainToolbarCalls().MainToolbar());
  const qint32 w = MeasureComboEntry(bandTool("QXIDM_10060")->CBHwnd(), wide);
  // Shows that the name, and not the minimum width, decides the next check.
  EXPECT_GT(w, kNamedStyleMinimumWidth);
  EXPECT_EQ(bandTool("QXIDM_10060")->CBWidth(), w + VerticalScrollBarWidth());
}

TEST(NamedStyleSection, EntriesWithoutAValueOrEqualsSignAreLeftOut) {
  struct Case {
    QString section;
    QStringList names;
  };
  // Kept as a character and joined in, because a literal containing a NUL would end there when
  // converted to QString.
  const QChar nul(0);
  // Each entry ends with a NUL and is split at its first equals sign. In the third case A is
  // listed, B has no sign, C has no value, and D keeps "x=y" as its value. "F==" counts because
  // its value is a second equals sign.
  const QList<Case> cases = {
      {"", {}},
      {QString("A=1") + nul, {"A"}},
      {QString("A=1") + nul + "B" + nul + "C=" + nul + "D=x=y" + nul, {"A", "D"}},
      {QString("=v") + nul + "E=e", {""}},  // an empty name is listed; text after the last NUL is not
      {QString("F==") + nul, {"F"}},
  };
  for (const Case& c : cases) EXPECT_EQ(NamedStyleNames(c.section), c.names) << c.section.toStdString();
}

TEST_F(SymbolStyleCombosTest, DefaultStylesFallBackForFontsAndRoundHeights) {
  loadWindow();
  struct Case {
    const char* what;
    KindAnswer kind;
    QString symbolFont;
    qint32 symbolFontSize;
    QString expected;  // font|size
  };
  // The order is the other text's font, the name text's font, the product's symbol font, then
  // Arial; a font of blanks counts as none. The size follows the source that was used, so Tahoma
  // takes 85 and not 95. Halves go to the even number: 95 is 9.5 and gives 10, while 85 is 8.5 and
  // gives 8.
  const QList<Case> cases = {
      {"other text's font", {"Verdana", "Tahoma", 95, 85}, "", 0, "Verdana|10"},
      {"name text's font", {"", "Tahoma", 95, 85}, "", 0, "Tahoma|8"},
      {"product symbol font", {"", "", 95, 85}, "Symbolic", 120, "Symbolic|12"},
      {"no font at all", {"", "", 0, 0}, "  ", 0, "Arial|1"},
      {"height 0", {"Verdana", "", 0, 0}, "", 0, "Verdana|1"},
      {"height 85", {"Verdana", "", 85, 0}, "", 0, "Verdana|8"},
  };
  const QString a = LocalString(859);
  for (const Case& c : cases) {
    // Both kinds get the same answer, so the case does not depend on which of them belongs to the
    // style that is read back.
    design->kinds[2] = c.kind;
    design->kinds[1] = c.kind;
    application->symbolFont = c.symbolFont;
    application->symbolFontSize = c.symbolFontSize;
    // An entry without a value counts as missing, which makes the next fill build this default
    // again from the case's answers.
    WriteIni("NamedFontStyles", a, "");
    styleCalls->calls.clear();
    FillNamedStyleCombo(mainToolbarCalls().MainToolbar());
    const QString stored = GetIni("NamedFontStyles", a);
    EXPECT_EQ(stored.section('|', 0, 1), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_symbol_style_combos.moc"
