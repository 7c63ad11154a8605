// The Symbol Style band on the real main window (offscreen) over a scripted services engine,
// application and IMF engine: the selection's common style shown on the band, the font, size,
// emphasis, alignment and direction tools applied, the band's enabled states, the recent fonts
// at the top of the font combo, the symbol selection list the engine's events keep, and the
// symbol-type style command.
#include "main/commands/SymbolStyleCombos.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/TextStyleText.h"
#include "main/commands/ZoomTools.h"
#include "main/commands/ToolStates.h"
#include "main/shell/SymbolSelection.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/menus/MenusState.h"

#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/params/ParamText.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// Pairs are written in the order given, through the same ParamText calls that valueOf() reads
// with, so the tests never spell out the text format themselves.
QString styleText(const QList<QPair<QString, QString>>& values) {
  QString text;
  for (const auto& [k, v] : values) qx::engine::ParamText::set(k, v, &text);
  return text;
}

// A missing key gives "<absent>" instead of an empty string, so a key sent with an empty value can
// still be told from one not sent at all. sentPairs() relies on this difference.
QString valueOf(const QString& text, const QString& key) {
  QString v;
  return qx::engine::ParamText::get(text, key, &v) ? v : QStringLiteral("<absent>");
}

// The services engine: each symbol's style text (answer 0) or a refusal; what is applied.
class StyleEngine : public qx::com::Object {
  Q_OBJECT
 public:
  // Keyed by symbol handle. A handle without an entry is refused, which is how the tests get an
  // unreadable symbol: 9 has no style in the tests that select it.
  QHash<qint32, QString> styles;
  QList<qint32> refused;
  // Filled before the answer is decided, so refused requests count too. The selection limit test
  // uses it to prove that 50 symbols cause no read at all.
  QList<qint32> asked;
  QStringList sent;
  QStringList typeStyles;
  // The answer goes out both as the return value and through rc, and a refusal also empties param,
  // so no style from an earlier call can linger in the caller's variable. The diagram handle must
  // be 77, the one CurrentDiagram carries.
  Q_INVOKABLE qint32 GetSymbolStyle(qint32 hDgm, qint32 hSym, QString& param, qint32& rc) {
    asked << hSym;
    rc = hDgm == 77 && styles.contains(hSym) && !refused.contains(hSym) ? 0 : 1;
    param = rc == 0 ? styles.value(hSym) : QString();
    return rc;
  }
  // Records the text and accepts it, but leaves styles as it was. A later read therefore still
  // gives the old values: after a size is applied to kBoldName, the engine goes on answering
  // FontHeight 10.
  Q_INVOKABLE qint32 SetSymbolStyle(const QString& param, qint32& rc) {
    sent << param;
    return rc = 0;
  }
  // Type and style text are joined with one space, so a call for type 23 is recorded as "23 "
  // followed by the unchanged style text.
  Q_INVOKABLE qint32 SetSymbolTypeStyle(qint32 type, const QString& param, qint32& rc) {
    typeStyles << QStringLiteral("%1 %2").arg(type).arg(param);
    return rc = 0;
  }
  Q_INVOKABLE qint32 QueryCommandState(qint32, const QString&, qint32& flags) {
    flags = 0x60;
    return 0;
  }
};

// The current diagram, open with handle 77.
class CurrentDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  // GetSymbolStyle of the scripted engine refuses other handles, so this number and the 77 there
  // must change together.
  CurrentDiagram() { SetHandle(77); }
};

class StyleEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // A new diagram object is made on each call. That works because callers depend on the handle,
  // which is the same in all of them, and not on the object's identity.
  qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(qx::com::makePtr<CurrentDiagram>()); }
};

class StyleApplication : public qx::main::Application {
  Q_OBJECT
 public:
  StyleApplication() : qx::main::Application(nullptr) {}

  Ptr<StyleEncyclopedia> ency = qx::com::makePtr<StyleEncyclopedia>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

// The IMF engine: fields 42 (identity) and 0 (type), the definition, "Object Identifier".
class SelectionImf : public qx::com::Object {
  Q_OBJECT
 public:
  // Both are text, as the engine hands fields out. That lets a test put "x" in type to play a
  // symbol whose type is no number.
  QString identity = QStringLiteral("4242"), type = QStringLiteral("23"), objectIdentifier;
  qint32 definition = 0;  // 0: none found
  // The diagram and symbol handles are ignored, so all symbols share one identity and type. A
  // field other than 42 and 0 gives an empty text and still answers 0, which means success.
  Q_INVOKABLE qint32 QXGetSymbolField(qint32&, qint32&, qint32 field, QString& value, qint32) {
    value = field == 42 ? identity : field == 0 ? type : QString();
    return 0;
  }
  // Here 0 plays two parts: it is the id written and the sign that nothing was found, answered
  // with 1. A test that wants a definition must use a nonzero id such as 31.
  Q_INVOKABLE qint32 QXGetSymbolDefinition(qint32&, qint32&, qint32& id) {
    id = definition;
    return definition ? 0 : 1;
  }
  // The attribute's name is not looked at: whichever attribute is asked for, the answer is
  // objectIdentifier.
  Q_INVOKABLE qint32 QXGetSymAttribute(qint32&, qint32&, const QString&, QString& value, qint32) {
    value = objectIdentifier;
    return 0;
  }
};

// A diagram window with its list of selected symbols.
class SelectionForm : public FakeDiagramForm, public DiagramWindowSelection {
  Q_OBJECT
 public:
  SelectionForm() : FakeDiagramForm(QStringLiteral("FQXDgmWnd")) {}
  // The list is fetched at the moment of the call, so it is fine for select() to replace the whole
  // collection between two uses of the band.
  QVariant selectedSymbols() const override { return qx::com::toVariant(list); }
  Ptr<qx::com::Collection> list = qx::com::makePtr<qx::com::Collection>();
};

// The referenced-by pane: the notices it is cleared with.
class FakeReferencedByPane : public QWidget, public ReferencedByPane {
  Q_OBJECT
 public:
  QStringList cleared;
  // Raises an error, so a test that registers this pane and then reaches this call notices it
  // instead of passing silently.
  void ChangeReferencedBy(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void ClearRefBy(const QString& text) override { cleared << text; }
};

class BidiSwitch : public QxdesignCalls {
 public:
  bool bidi = false;
  // True is -1 and false is 0, the COM convention for a 16-bit Boolean.
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? -1 : 0; }
};

class SymbolStyleToolbarTest : public MainWindowTest {
 protected:
  // The order matters. The design calls are in place before the window loads, the toolbar is taken
  // from the loaded form, and the font source is set before FillFontCombo reads the fonts. The
  // message recorder is reset last, so that a test starts with no messages from the setup.
  void SetUp() override {
    MainWindowTest::SetUp();
    previousDesign = setQxdesignCalls(design);
    loadWindow();
    atb = form->ATB();
    ProgramState& s = state();
    s.gServicesEngine = engine;
    objectModelState().gApplication = application;
    s.gImfEngine = imf;
    // Reaching this number already counts as too many: 49 selected symbols are read, 50 are not.
    // The tests on the limit use exactly these two counts.
    startupSettings().gMaxSymbolSelectStyle = 50;
    // The fixture owns this window and deletes it in TearDown. The QPointer turns null if the
    // window is destroyed earlier, and deleting null does nothing.
    window = new SelectionForm;
    form->setActiveDiagramForm(window);
    ResetScreenFonts();
    // The names are not in alphabetical order, while RecentFontsHeadTheFontList expects Arial,
    // Courier, Tahoma. The sorting of the combo is thereby tested as well.
    setScreenFontSource([] { return QStringList{"Courier", "Arial", "Tahoma"}; });
    FillFontCombo(atb);
    FillFontSizeCombo(atb);
    qx::win::MessageBoxService::reset();
  }
  // The engines, the application, the font source, the style flags and the design calls are global
  // and would leak into the next test. The window is taken off the form before it is deleted, so
  // the form does not keep a pointer to a dead window.
  void TearDown() override {
    setScreenFontSource(nullptr);
    ResetScreenFonts();
    ProgramState& s = state();
    s.gServicesEngine.reset();
    objectModelState().gApplication.reset();
    s.gImfEngine.reset();
    if (form) form->setActiveDiagramForm(nullptr);
    delete window;
    // Two tests raise a flag here, ApplyCheckedState or SkipRecentFonts, and leave the lowering to
    // this line.
    symbolStyleFlags() = {};
    setQxdesignCalls(previousDesign);
    MainWindowTest::TearDown();
  }

  // The result can be null for a name the toolbar lacks. The helpers below check for that, and
  // tests working from a table of names assert it before use.
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  // Selects the symbols, newest first as the window keeps them.
  void select(const QList<qint32>& symbols) {
    window->list = qx::com::makePtr<qx::com::Collection>();
    // The key is the handle followed by a colon, so symbol 5 is found under "5:". The symbol event
    // test looks its entries up in the same form.
    for (qint32 s : symbols) window->list->Add(s, QString::number(s) + ":");
  }
  // Gives handles 1 to count the same style, so whatever the band shows afterwards depends on the
  // number of symbols and not on differences between them.
  void selectMany(qint32 count, const QString& style) {
    QList<qint32> symbols;
    for (qint32 i = 1; i <= count; ++i) {
      symbols << i;
      engine->styles[i] = style;
    }
    select(symbols);
  }
  // The names come out in the order of this list, so expected lists must follow it: bold, italic,
  // underline, then left, centre, right, then left-to-right, contextual, right-to-left.
  QStringList checkedTools() const {
    QStringList out;
    for (const char* n : {"QXIDM_10012", "QXIDM_10013", "QXIDM_10014", "QXIDM_10015", "QXIDM_10016", "QXIDM_10017",
                          "QXIDM_10044", "QXIDM_10045", "QXIDM_10046"})
      if (tool(n) && tool(n)->Checked()) out << n;
    return out;
  }
  // Takes away just the pending bits and keeps a tool's other update flags. The menus' dirty flag
  // is lowered too, so a test can see whether the next call raises it.
  void clearMarks() {
    for (qint32 i = 0; i < atb->Tools()->Count(); ++i) {
      const Ptr<QXToolbarTool> t = atb->Tools()->itemAt(i);
      t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits);
    }
    commandBarsState().gMenusDirty = false;
  }
  // Tools marked for enabling ("+name") or disabling ("-name"), in the toolbar's order.
  QStringList marks(const QStringList& names) const {
    QStringList out;
    // Entries follow the order of the names passed in. A name without a tool adds nothing, and a
    // tool with both bits set would add two entries, so a contradictory marking shows up.
    for (const QString& n : names) {
      const Ptr<QXToolbarTool> t = tool(n);
      if (!t) continue;
      if (t->UpdateFlags() & kToolEnablePending) out << "+" + n;
      if (t->UpdateFlags() & kToolDisablePending) out << "-" + n;
    }
    return out;
  }
  // Gives one line per text sent, with the keys in the fixed order of this list, so the order
  // inside the sent text does not matter. A key that is not listed here stays invisible: a test
  // for a further key must add it, or the check will pass without seeing it.
  QStringList sentPairs() const {
    QStringList out;
    for (const QString& text : engine->sent) {
      QStringList pairs;
      for (const char* k : {"bSelectedSymbols", "FontName", "FontHeight", "FontBold", "FontBold_ForName", "FontItalic",
                            "FontItalic_ForOther", "FontUnderline", "FontName_ForGC", "TextStyle", "TextDirection",
                            "PenStyle"})
        if (valueOf(text, k) != "<absent>") pairs << QString(k) + "=" + valueOf(text, k);
      out << pairs.join(" ");
    }
    return out;
  }
  static QStringList messageTexts() {
    QStringList out;
    for (const auto& r : qx::win::MessageBoxService::recorded()) out << r.request.text;
    return out;
  }
  // Reads the combo through the "Symbol Style" band's own tools, and includes the heading lines as
  // well as the font names.
  QStringList fontList() const {
    const Ptr<QXToolbarTool> combo = atb->Bands()->find("Symbol Style")->Tools()->item("QXIDM_10010");
    QStringList out;
    for (qint32 i = 0; i < combo->CBListCount(); ++i) out << combo->CBListItem(i);
    return out;
  }
  static void storeRecent(const QString& value) {
    qx::com::call(QXUtilitiesObject(), "QXSetSetting", {QString(kRecentFontsKey), value, MainSection()});
  }
  static QString recent() {
    // The value comes back through v, which is passed by reference; what the call itself returns
    // is not used.
    QVariant v = QString();
    qx::com::call(QXUtilitiesObject(), "QXGetSetting", {QString(kRecentFontsKey), qx::com::byRef(v), 5000, MainSection()});
    return v.toString();
  }

  std::shared_ptr<BidiSwitch> design = std::make_shared<BidiSwitch>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  Ptr<StyleEngine> engine = qx::com::makePtr<StyleEngine>();
  Ptr<StyleApplication> application = qx::com::makePtr<StyleApplication>();
  Ptr<SelectionImf> imf = qx::com::makePtr<SelectionImf>();
  QXToolbar* atb = nullptr;
  QPointer<SelectionForm> window;
};

// The plain, name and GC keys hold different fonts and sizes (Arial 10, Tahoma 14, Courier 8), and
// bold is FALSE plain but TRUE for the name. Reading the wrong part's keys thus gives a visibly
// different result.
const QString kBoldName = styleText({{"FontName", "Arial"}, {"FontHeight", "10"}, {"FontBold", "FALSE"},
                                     {"FontItalic", "TRUE"}, {"FontUnderline", "FALSE"},
                                     {"FontName_ForName", "Tahoma"}, {"FontHeight_ForName", "14"},
                                     {"FontBold_ForName", "TRUE"}, {"FontName_ForGC", "Courier"},
                                     {"FontHeight_ForGC", "8"}, {"TextStyle", "Right"}, {"TextDirection", "RTL"}});

// Part 0 is the odd one: it reads the plain keys but writes with "_ForOther". Part -1 reads and
// writes the plain keys and is also the result for an empty or unknown selector text, such as
// "Name texts " here.
TEST_F(SymbolStyleToolbarTest, TextPartChoosesTheKeysReadAndWritten) {
  const struct {
    QString selector;
    qint16 part;
    const char* read;
    const char* written;
  } rows[] = {{LocalString(852), 1, "_ForName", "_ForName"}, {LocalString(853), 2, "_ForGC", "_ForGC"},
              {LocalString(854), 0, "", "_ForOther"},      {LocalString(855), -1, "", ""},
              {"", -1, "", ""},                           {"Name texts ", -1, "", ""}};
  for (const auto& r : rows) {
    tool("QXIDM_10049")->setText(r.selector);
    EXPECT_EQ(StyleTextPart(atb), r.part) << r.selector.toStdString();
    EXPECT_EQ(ReadSuffix(r.part), r.read);
    EXPECT_EQ(WrittenSuffix(r.part), r.written);
  }
}

TEST_F(SymbolStyleToolbarTest, FontToolsSendWhatTheCasesSay) {
  engine->styles[5] = kBoldName;
  struct Case {
    QString selector, toolName, font, size;
    QStringList sent;
    QStringList messages;
    // Rows that leave this out work on symbol 5, which has kBoldName. A trailing {} means no
    // selection, and {6} selects a symbol whose style is refused.
    QList<qint32> selection = {5};
  };
  // The first row reads FontBold_ForName=TRUE and sends FALSE. The second has part 0, so it reads
  // the plain FontItalic=TRUE and writes FontItalic_ForOther=FALSE. Sizes 1638 and 12 pass; 1639
  // and 0 are numbers out of range (message 393), while "x" and the empty text are no numbers
  // (message 392). A rejected size still sends a text, holding just bSelectedSymbols.
  const QList<Case> cases = {
      {LocalString(852), "QXIDM_10012", "Arial", "9", {"bSelectedSymbols=True FontBold_ForName=FALSE"}, {}},
      {LocalString(854), "QXIDM_10013", "Arial", "9", {"bSelectedSymbols=True FontItalic_ForOther=FALSE"}, {}},
      {LocalString(855), "QXIDM_10010", "Tahoma", "9", {"bSelectedSymbols=True FontName=Tahoma"}, {}},
      {LocalString(853), "QXIDM_10010", "Courier", "9", {"bSelectedSymbols=True FontName_ForGC=Courier"}, {}},
      {"", "QXIDM_10011", "Arial", "12", {"bSelectedSymbols=True FontHeight=12"}, {}},
      {"", "QXIDM_10011", "Arial", "1638", {"bSelectedSymbols=True FontHeight=1638"}, {}},
      {"", "QXIDM_10011", "Arial", "1639", {"bSelectedSymbols=True"}, {LocalString(393)}},
      {"", "QXIDM_10011", "Arial", "0", {"bSelectedSymbols=True"}, {LocalString(393)}},
      {"", "QXIDM_10011", "Arial", "x", {"bSelectedSymbols=True"}, {LocalString(392)}},
      {"", "QXIDM_10011", "Arial", "", {"bSelectedSymbols=True"}, {LocalString(392)}},
      // a heading line of the font list: only the selection's style shown again
      {"", "QXIDM_10012", LocalString(847), "9", {}, {}},
      {"", "QXIDM_10011", LocalString(848), "9", {}, {}},
      // no selection: nothing; the first symbol's style refused: nothing
      {"", "QXIDM_10012", "Arial", "9", {}, {}, {}},
      {"", "QXIDM_10012", "Arial", "9", {}, {}, {6}},
      {"", "QXIDM_10018", "Arial", "9", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toolName.toStdString() + " " + c.selector.toStdString() + " " + c.font.toStdString() + " " +
                 c.size.toStdString());
    engine->sent.clear();
    qx::win::MessageBoxService::reset();
    select(c.selection);
    // All three texts are set again for each row, because applying a style can change them: a
    // heading line, for one, is replaced by the selection's font.
    tool("QXIDM_10049")->setText(c.selector);
    tool("QXIDM_10010")->setText(c.font);
    tool("QXIDM_10011")->setText(c.size);
    const Ptr<QXToolbarTool> clicked = tool(c.toolName);
    ASSERT_TRUE(clicked);
    ApplySymbolStyle(atb, clicked.get());
    EXPECT_EQ(sentPairs(), c.sent);
    EXPECT_EQ(messageTexts(), c.messages);
  }
  // The heading line put the selection's font back (the plain keys: the selector shows "").
  select({5});
  tool("QXIDM_10010")->setText(LocalString(847));
  ApplySymbolStyle(atb, tool("QXIDM_10012").get());
  EXPECT_EQ(tool("QXIDM_10010")->Text(), "Arial");
  // A size refused: the selection's real size is shown again.
  tool("QXIDM_10011")->setText("1639");
  ApplySymbolStyle(atb, tool("QXIDM_10011").get());
  // The engine still holds FontHeight 10, since the scripted SetSymbolStyle changes no stored
  // style.
  EXPECT_EQ(tool("QXIDM_10011")->Text(), "10");
}

TEST_F(SymbolStyleToolbarTest, EmphasisTurnsTheFirstSymbolsValueOverOrSendsTheCheckedState) {
  engine->styles[5] = kBoldName;
  select({5});
  tool("QXIDM_10049")->setText(LocalString(852));
  // The tool is checked by hand and must end up unchecked: the new value is the opposite of what
  // the first symbol's style says (TRUE becomes FALSE), and the tool is then set to match.
  tool("QXIDM_10012")->setChecked(true);
  ApplySymbolStyle(atb, tool("QXIDM_10012").get());
  EXPECT_FALSE(tool("QXIDM_10012")->Checked()) << "FontBold_ForName read TRUE";
  tool("QXIDM_10049")->setText(LocalString(855));
  ApplySymbolStyle(atb, tool("QXIDM_10012").get());
  EXPECT_TRUE(tool("QXIDM_10012")->Checked()) << "FontBold read FALSE";

  engine->sent.clear();
  // With this flag raised, the tool's own state is what gets sent: checked gives TRUE.
  symbolStyleFlags().ApplyCheckedState = true;
  tool("QXIDM_10014")->setChecked(true);
  ApplySymbolStyle(atb, tool("QXIDM_10014").get());
  EXPECT_EQ(sentPairs(), QStringList{"bSelectedSymbols=True FontUnderline=TRUE"});
  EXPECT_TRUE(tool("QXIDM_10014")->Checked());
}

// The change goes out for 49 and for 50 symbols alike; what differs is the band afterwards. At 49
// the size stays "12" although the stored style says 10, so the style is not read again after
// applying.
TEST_F(SymbolStyleToolbarTest, TheSelectionLimitEmptiesTheBandAfterTheChangeIsSent) {
  for (qint32 count : {49, 50}) {
    selectMany(count, kBoldName);
    engine->sent.clear();
    tool("QXIDM_10010")->setText("Arial");
    tool("QXIDM_10011")->setText("12");
    ApplySymbolStyle(atb, tool("QXIDM_10011").get());
    EXPECT_EQ(sentPairs(), QStringList{"bSelectedSymbols=True FontHeight=12"}) << count;
    EXPECT_EQ(tool("QXIDM_10011")->Text(), count == 50 ? "" : "12") << count;
    // Set again because at 50 the call before has emptied the combo, and the alignment command
    // must be seen emptying it by itself.
    tool("QXIDM_10011")->setText("12");
    ApplyTextAlignment(atb, tool("QXIDM_10017").get());
    EXPECT_EQ(tool("QXIDM_10011")->Text(), count == 50 ? "" : "12") << count;
  }
}

// Unlike ApplySymbolStyle, ApplyTextAlignment sends its text even with nothing selected. The last
// row passes the bold tool, which is neither alignment nor direction, and gets a text without a
// style key.
TEST_F(SymbolStyleToolbarTest, AlignmentAndDirectionAreSentWhateverIsSelected) {
  select({});
  const struct {
    const char* tool;
    const char* sent;
  } rows[] = {{"QXIDM_10015", "bSelectedSymbols=True TextStyle=Left"},
              {"QXIDM_10016", "bSelectedSymbols=True TextStyle=Center"},
              {"QXIDM_10017", "bSelectedSymbols=True TextStyle=Right"},
              {"QXIDM_10044", "bSelectedSymbols=True TextDirection=LTR"},
              {"QXIDM_10045", "bSelectedSymbols=True TextDirection=CONTEXTUAL"},
              {"QXIDM_10046", "bSelectedSymbols=True TextDirection=RTL"},
              {"QXIDM_10012", "bSelectedSymbols=True"}};
  for (const auto& r : rows) {
    engine->sent.clear();
    ASSERT_TRUE(tool(r.tool)) << r.tool;
    ApplyTextAlignment(atb, tool(r.tool).get());
    EXPECT_EQ(sentPairs(), QStringList{r.sent}) << r.tool;
  }
}

TEST_F(SymbolStyleToolbarTest, ToolStatesFollowTheBand) {
  const QStringList band = {"QXIDM_10049", "QXIDM_10010", "QXIDM_10017", "QXIDM_10044", "QXIDM_35", "QXIDM_10032",
                            "QXIDM_10060"};
  clearMarks();
  // An empty selector must be filled with the text of LocalString(855) when the band is enabled,
  // which the check further down confirms.
  tool("QXIDM_10049")->setText("");
  UpdateSymbolStyleToolStates(true, "Symbol Style");
  QStringList m = marks(band);
  EXPECT_FALSE(m.contains("+QXIDM_35") || m.contains("-QXIDM_35")) << m.join(" ").toStdString();
  EXPECT_TRUE(m.contains("+QXIDM_10010") && m.contains("+QXIDM_10044") && m.contains("+QXIDM_10032"))
      << m.join(" ").toStdString();
  EXPECT_EQ(tool("QXIDM_10049")->Text(), LocalString(855));
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  clearMarks();
  // QXIDM_35 is treated unevenly: enabling the band leaves it unmarked, as checked above, while
  // disabling the band marks it for disabling too.
  UpdateSymbolStyleToolStates(false, "Symbol Style");
  m = marks(band);
  EXPECT_TRUE(m.contains("-QXIDM_10010") && m.contains("-QXIDM_10060")) << m.join(" ").toStdString();
  if (tool("QXIDM_35")) {
    EXPECT_TRUE(m.contains("-QXIDM_35")) << m.join(" ").toStdString();
  }
  // The colour pickers follow: every tool of their bands.
  QXToolbarBand* fill = atb->Bands()->find("COLOR_FILL");
  ASSERT_TRUE(fill);
  const Ptr<QXToolbarTool> entry = tool(fill->Tools()->itemAt(0)->name());
  EXPECT_TRUE(entry->UpdateFlags() & kToolDisablePending);

  clearMarks();
  // A band name that is not found must change nothing, so neither a tool nor the menus' dirty flag
  // may be touched.
  UpdateSymbolStyleToolStates(true, "No Such Band");
  EXPECT_TRUE(marks(band).isEmpty());
  EXPECT_FALSE(commandBarsState().gMenusDirty);
}

TEST_F(SymbolStyleToolbarTest, DirectionToolsOnlyInBidirectionalBuilds) {
  engine->styles[5] = kBoldName;
  select({5});
  for (bool bidi : {false, true}) {
    design->bidi = bidi;
    // Index 10 is the last digit of the name, so QXIDM_10044 starts out checked and the other two
    // unchecked. Without bidirectional support the clearing must skip the direction tools, and
    // that one then stays checked.
    for (const char* n : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}) tool(n)->setChecked(n[10] == '4');
    ClearSymbolStyleTools(atb);
    EXPECT_EQ(tool("QXIDM_10044")->Checked(), !bidi);
    clearMarks();
    EnableSymbolStyleTools(atb, true);
    EXPECT_EQ(marks({"QXIDM_10045"}), bidi ? QStringList{"+QXIDM_10045"} : QStringList{});
    // kBoldName has TextDirection RTL, so QXIDM_10046 becomes checked if the build is
    // bidirectional and is left unchecked if not.
    UpdateSymbolStyleToolbar(atb);
    EXPECT_EQ(tool("QXIDM_10046")->Checked(), bidi) << "RTL shown only in bidirectional builds";
  }
}

TEST_F(SymbolStyleToolbarTest, TheBandShowsWhatTheSelectedSymbolsShare) {
  const QString a = styleText({{"FontName", "Arial"}, {"FontHeight", "10"}, {"FontBold", "TRUE"}, {"FontItalic", "TRUE"},
                               {"FontUnderline", "FALSE"}, {"TextStyle", "Center"}, {"TextDirection", "LTR"}});
  const QString b = styleText({{"FontName", "Tahoma"}, {"FontHeight", "10"}, {"FontBold", "FALSE"}, {"FontItalic", "TRUE"},
                               {"FontUnderline", "FALSE"}, {"TextStyle", "Center"}});
  const QString noKeys = styleText({{"FontHeight", "10"}});
  const QString lower = styleText({{"FontName", "Arial"}, {"TextStyle", "center"}});
  // Handle 9 has no style and is refused. Symbol 5 has the same style as 1, so selecting both
  // tests the effect of the count alone.
  engine->styles = {{1, a}, {2, b}, {3, noKeys}, {4, lower}, {5, a}};
  struct Case {
    const char* what;
    QList<qint32> selection;
    QString font, size;
    QStringList checked;
  };
  // With 1 and 2 selected, Arial against Tahoma empties the font and TRUE against FALSE unchecks
  // bold, while the shared size 10, italic and centring remain. Symbol 3 lacks the font key and
  // does not count as a difference. LTR from the first style is not listed as checked because the
  // design calls report no bidirectional build.
  const QList<Case> cases = {
      {"one symbol", {1}, "Arial", "10", {"QXIDM_10012", "QXIDM_10013", "QXIDM_10016"}},
      {"names and bold differ", {1, 2}, "", "10", {"QXIDM_10013", "QXIDM_10016"}},
      {"either order", {2, 1}, "", "10", {"QXIDM_10013", "QXIDM_10016"}},
      {"absent keys keep the value", {1, 3}, "Arial", "10", {"QXIDM_10012", "QXIDM_10013", "QXIDM_10016"}},
      {"centre in small letters checks nothing", {4}, "Arial", "", {}},
      {"a refused symbol takes no part", {1, 9}, "Arial", "10", {"QXIDM_10012", "QXIDM_10013", "QXIDM_10016"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selection);
    UpdateSymbolStyleToolbar(atb);
    EXPECT_EQ(tool("QXIDM_10010")->Text(), c.font);
    EXPECT_EQ(tool("QXIDM_10011")->Text(), c.size);
    EXPECT_EQ(checkedTools(), c.checked);
    // Whatever the update does to the window or the cursor while it reads, both must be back to
    // normal afterwards, or the user would be left with a window that takes no input or a wrong
    // cursor.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // One symbol: the type command is enabled; two: disabled.
  clearMarks();
  select({1});
  UpdateSymbolStyleToolbar(atb);
  EXPECT_EQ(marks({"QXIDM_10032", "QXIDM_10010"}), QStringList({"+QXIDM_10032", "+QXIDM_10010"}));
  clearMarks();
  select({1, 5});
  UpdateSymbolStyleToolbar(atb);
  EXPECT_EQ(marks({"QXIDM_10032"}), QStringList{"-QXIDM_10032"});
  // The first symbol's style refused: the band keeps what it showed.
  tool("QXIDM_10010")->setText("Kept");
  // The order decides: with 1 before 9 the refused symbol was merely passed over, but with 9 first
  // the whole update stops, though 1 could be read.
  select({9, 1});
  UpdateSymbolStyleToolbar(atb);
  EXPECT_EQ(tool("QXIDM_10010")->Text(), "Kept");
}

TEST_F(SymbolStyleToolbarTest, FortyNineSymbolsAreReadFiftyAreNotNoneEmptiesAndDisables) {
  const QString a = styleText({{"FontName", "Arial"}, {"FontHeight", "10"}});
  selectMany(49, a);
  engine->asked.clear();
  UpdateSymbolStyleToolbar(atb);
  EXPECT_EQ(engine->asked.size(), 49);
  EXPECT_EQ(tool("QXIDM_10010")->Text(), "Arial");
  EXPECT_TRUE(form->isEnabled());

  // The band still shows "Arial" from the 49 symbols, so an empty font afterwards proves that it
  // was cleared. The tools stay enabled, as a change can still be sent to such a selection.
  selectMany(50, a);
  engine->asked.clear();
  clearMarks();
  UpdateSymbolStyleToolbar(atb);
  EXPECT_TRUE(engine->asked.isEmpty());
  EXPECT_EQ(tool("QXIDM_10010")->Text(), "");
  EXPECT_EQ(marks({"QXIDM_10010"}), QStringList{"+QXIDM_10010"});

  // Gives the band something to lose, as the step before left the font empty. With nothing
  // selected it must be emptied and disabled as well.
  tool("QXIDM_10010")->setText("Arial");
  tool("QXIDM_10012")->setChecked(true);
  select({});
  clearMarks();
  UpdateSymbolStyleToolbar(atb);
  EXPECT_EQ(tool("QXIDM_10010")->Text(), "");
  EXPECT_FALSE(tool("QXIDM_10012")->Checked());
  EXPECT_EQ(marks({"QXIDM_10010", "QXIDM_10032"}), QStringList({"-QXIDM_10010", "-QXIDM_10032"}));
}

TEST_F(SymbolStyleToolbarTest, RecentFontsHeadTheFontList) {
  const QString head = LocalString(847), tail = LocalString(848);
  const QStringList screen = {"Arial", "Courier", "Tahoma"};
  const Ptr<QXToolbarTool> combo = atb->Bands()->find("Symbol Style")->Tools()->item("QXIDM_10010");
  // Five fields are taken from the stored text. Of A to G the first five appear, but in
  // ",A,B,C,D,E," the empty first field uses up a place and is then dropped, leaving A to D.
  // Blanks around a name are trimmed, and the final comma may be missing. Without any recent font
  // the two heading lines are left out too.
  const struct {
    QString stored;
    QStringList top;
  } rows[] = {
      {"", {}},
      {"Arial,Tahoma,", {head, "Arial", "Tahoma", tail}},
      {"A,B,C,D,E,F,G,", {head, "A", "B", "C", "D", "E", tail}},
      {",A,B,C,D,E,", {head, "A", "B", "C", "D", tail}},
      {" Arial , Tahoma,", {head, "Arial", "Tahoma", tail}},
      {"Arial,Tahoma", {head, "Arial", "Tahoma", tail}},
  };
  for (const auto& r : rows) {
    storeRecent(r.stored);
    tool("QXIDM_10010")->setText("Tahoma");
    LoadRecentFonts(atb);
    // The recent fonts are shown in addition to the full list, so Arial and Tahoma then appear
    // twice.
    EXPECT_EQ(fontList(), r.top + screen) << r.stored.toStdString();
    EXPECT_EQ(tool("QXIDM_10010")->Text(), "Tahoma");
  }
  qint32 widest = 0;
  // The expected width is measured from the font names, without the two heading lines, plus room
  // for the scroll bar.
  for (const QString& name : screen) widest = std::max(widest, MeasureComboEntry(combo->CBHwnd(), name));
  EXPECT_EQ(combo->CBWidth(), widest + VerticalScrollBarWidth());
}

TEST_F(SymbolStyleToolbarTest, AppliedFontsGoToTheFrontOfTheRecentList) {
  engine->styles[5] = kBoldName;
  select({5});
  storeRecent("Arial,Tahoma,");
  // Tahoma moves from second place to the front without leaving a duplicate, and Courier is put
  // before both. "A,B" is sent to the symbols but not remembered, since a comma separates the
  // names in the stored list.
  const struct {
    const char* font;
    const char* after;
  } rows[] = {{"Tahoma", "Tahoma,Arial,"}, {"Courier", "Courier,Tahoma,Arial,"}, {"A,B", "Courier,Tahoma,Arial,"}};
  for (const auto& r : rows) {
    engine->sent.clear();
    tool("QXIDM_10010")->setText(r.font);
    ApplySymbolStyle(atb, tool("QXIDM_10010").get());
    EXPECT_EQ(recent(), r.after) << r.font;
    EXPECT_EQ(sentPairs(), QStringList{QString("bSelectedSymbols=True FontName=") + r.font}) << r.font;
  }
  EXPECT_EQ(fontList().mid(0, 5), QStringList({LocalString(847), "Courier", "Tahoma", "Arial", LocalString(848)}));
  // While a named style is applied the list stays.
  symbolStyleFlags().SkipRecentFonts = true;
  tool("QXIDM_10010")->setText("Arial");
  ApplySymbolStyle(atb, tool("QXIDM_10010").get());
  EXPECT_EQ(recent(), "Courier,Tahoma,Arial,");
}

TEST_F(SymbolStyleToolbarTest, SymbolEventsKeepTheSelectionNewestFirst) {
  select({});
  selectionPanes() = {};
  ProgramState& s = state();
  menusState().gSymbolStyleRefreshDue = false;
  // With no definition found, the id has to come from the "Object Identifier" attribute, here
  // 1234.
  imf->definition = 0;
  imf->objectIdentifier = "1234";
  ShowObjectIdentifier(77, 5, kSymbolSelected);
  EXPECT_EQ(s.gPendingSelection.Major, 2);
  EXPECT_EQ(s.gPendingSelection.Minor, 23);
  EXPECT_EQ(s.gPendingSelection.Id, 4242);
  EXPECT_EQ(s.gPendingSelection.RefById, 1234) << "the Object Identifier";
  // A second selected symbol means there is no longer one symbol to describe, so type and id fall
  // back to 0 and -1 while Major stays 2.
  ShowObjectIdentifier(77, 9, kSymbolSelected);
  ASSERT_EQ(window->list->Count(), 2);
  // The collection counts from 1, so Item(1) is the symbol selected last.
  EXPECT_EQ(window->list->Item(1).toInt(), 9);
  EXPECT_EQ(window->list->Item("9:").toInt(), 9);
  EXPECT_EQ(window->list->Item("5:").toInt(), 5);
  EXPECT_EQ(s.gPendingSelection.Major, 2);
  EXPECT_EQ(s.gPendingSelection.Minor, 0);
  EXPECT_EQ(s.gPendingSelection.Id, -1);
  EXPECT_TRUE(menusState().gSymbolStyleRefreshDue);

  ShowObjectIdentifier(77, 9, kSymbolDeselected);
  ShowObjectIdentifier(77, 42, kSymbolDeselected);  // not listed: ignored
  EXPECT_EQ(window->list->Count(), 1);
  EXPECT_FALSE(selectionPanes().panesCleared);
  // This takes away the last selected symbol. Removing 9 above left symbol 5 in the list, so the
  // panes had to stay as they were until now.
  ShowObjectIdentifier(77, 5, kSymbolDeselected);
  EXPECT_TRUE(selectionPanes().panesCleared);
  EXPECT_EQ(selectionPanes().refById, -2);

  // A definition found gives its id; an identifier that is no number clears the pane.
  imf->definition = 31;
  ShowObjectIdentifier(77, 5, kSymbolSelected);
  EXPECT_EQ(s.gPendingSelection.RefById, 31);
  // Empties the list again, so that the next event is once more the selection of a single symbol.
  ShowObjectIdentifier(77, 5, kSymbolDeselected);
  imf->definition = 0;
  imf->objectIdentifier = "ABC";
  // Clears the 31 left from the step before; otherwise the check for 0 below could not show that
  // "ABC" sets no id.
  s.gPendingSelection.RefById = 0;
  FakeReferencedByPane pane;
  browserState().defaultForms.insert(QStringLiteral("FIsReferencedBy"), &pane);
  ShowObjectIdentifier(77, 5, kSymbolSelected);
  // The table holds a plain pointer to a local object, so the entry is removed right after the
  // call and before the pane goes out of scope.
  browserState().defaultForms.remove(QStringLiteral("FIsReferencedBy"));
  EXPECT_EQ(s.gPendingSelection.RefById, 0);
  EXPECT_EQ(pane.cleared, QStringList{LocalString(740)});
}

TEST_F(SymbolStyleToolbarTest, TheTypeStyleCommandNeedsExactlyOneReadableSymbol) {
  engine->styles[5] = kBoldName;
  engine->styles[6] = kBoldName;
  const struct {
    QList<qint32> selection;
    QString type;
    bool sent;
  } rows[] = {{{}, "23", false}, {{5, 6}, "23", false}, {{9}, "23", false}, {{5}, "x", false}, {{5}, "23", true}};
  // The rows fail for one reason at a time: nothing selected, two symbols, a refused style, a type
  // that is no number. In the last row the style text must arrive exactly as it was read, with all
  // its keys.
  for (const auto& r : rows) {
    engine->typeStyles.clear();
    select(r.selection);
    imf->type = r.type;
    RunSelectedSymbolCommand(atb);
    EXPECT_EQ(engine->typeStyles, r.sent ? QStringList{"23 " + kBoldName} : QStringList{});
  }
}

// Clicked, the band's tools carry out their commands: the main window's dispatcher finds them in
// the command tables of the band's areas (symbol style, named styles, pens, zoom).
TEST_F(SymbolStyleToolbarTest, ClickedToolsRunTheirCommands) {
  state().gStartupDone = true;
  state().gHoldBackUI = false;
  engine->styles[5] = kBoldName;
  const Ptr<QXToolbarTool> named = tool("QXIDM_10060");
  ASSERT_TRUE(named);
  // The selector row puts Tahoma in the font combo and expects Arial back, because choosing a text
  // part shows the selection's style again. The alignment row checks centre beforehand, since a
  // click on left must also uncheck it.
  const struct {
    const char* tool;
    std::function<void()> arrange;
    QStringList sent;      // the styles sent to the selection
    QStringList messages;  // the messages shown
    std::function<bool()> done;
  } cases[] = {
      {"QXIDM_10011", [this] { tool("QXIDM_10011")->setText("12"); }, {"bSelectedSymbols=True FontHeight=12"}, {}, nullptr},
      {"QXIDM_10015", [this] { tool("QXIDM_10016")->setChecked(true); }, {"bSelectedSymbols=True TextStyle=Left"}, {},
       [this] { return tool("QXIDM_10015")->Checked() && !tool("QXIDM_10016")->Checked(); }},
      {"QXIDM_10049", [this] { tool("QXIDM_10010")->setText("Tahoma"); }, {}, {},
       [this] { return tool("QXIDM_10010")->Text() == "Arial"; }},
      {"QXIDM_10032", [this] { engine->typeStyles.clear(); }, {}, {},
       [this] { return engine->typeStyles == QStringList{"23 " + kBoldName}; }},
      {"id_Pens", [] { setCurrentPen(3); }, {"bSelectedSymbols=True PenStyle=3"}, {}, nullptr},
      {"QXIDM_10033", [this] { tool("QXIDM_10033")->setText("many"); }, {}, {LocalString(kZoomRejectedMessage)}, nullptr},
      {"QXIDM_10066",
       [&] {
         // The entry must be in the named styles combo and be its current one before the click, as
         // the style is then stored under that name.
         named->CBListAddItem("Mine");
         named->setCBListIndex(named->CBListFindItem("Mine"));
       },
       {}, {}, [] { return !GetIni(kNamedFontStylesSection, "Mine").isEmpty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    select({5});
    const Ptr<QXToolbarTool> clicked = tool(c.tool);
    ASSERT_TRUE(clicked);
    if (c.arrange) c.arrange();
    // Cleared after arrange has run, so whatever the preparation sent or showed is not counted as
    // the work of the click.
    engine->sent.clear();
    qx::win::MessageBoxService::reset();
    form->ATB_Click(clicked.get());
    EXPECT_EQ(sentPairs(), c.sent);
    EXPECT_EQ(messageTexts(), c.messages);
    if (c.done) EXPECT_TRUE(c.done());
    // The flag was lowered before the loop; a click that left it raised would hold the interface
    // back for the next one.
    EXPECT_FALSE(state().gHoldBackUI);
  }
  // The pen is not part of what TearDown resets, so the value 3 set in the table is undone here.
  setCurrentPen(0);
}

}  // namespace
}  // namespace qx::main::test

#include "test_symbol_style_toolbar.moc"
