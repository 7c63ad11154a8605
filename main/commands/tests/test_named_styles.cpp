// Named text styles on a toolbar with no window: a style text put on the Symbol Style band and
// applied through the band's handlers (recorded, in order, with the two flags as each call saw
// them); one symbol given a style directly over fake Symbol and Diagram objects (the selection
// always given back); and the five named-style commands with scripted name and list dialogs
// and scripted message-box answers, over the real settings file.
#include "main/commandbars/tests/ToolbarFixture.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/NamedStyleCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/TextStyleText.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/params/ParamText.h"
#include "platform/ui/PromptDialogs.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::ui::PromptService;
using qx::win::MessageBoxService;

namespace {

// Lets each test choose between a bidirectional and an ordinary build at run time. SetUp installs
// one instance through setQxdesignCalls, and the table rows then flip its flag between calls.
class BidiSwitch : public QxdesignCalls {
 public:
  bool bidi = false;
  // True is returned as -1, the Automation convention for a true Boolean, rather than 1.
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? -1 : 0; }
};

// ---- fakes of the object model and the services engine for ApplyTextStyleToSymbols ---------

class FakeDiagram;

// Stands for a symbol on the diagram. Each font setter adds a line to a journal shared with the
// diagram and the services engine, so a test can check the order of calls across all three.
// Selection is not kept here: the symbol asks its diagram.
class FakeSymbol : public qx::main::Symbol {
  Q_OBJECT
 public:
  QString label;
  // Neither this pointer nor diagram is owned, and the setters use both without a null test. The
  // test must fill them in before the symbol is used and keep their targets alive.
  QStringList* journal = nullptr;
  FakeDiagram* diagram = nullptr;
  qint32 colour = -1;
  bool Selected() override;
  void setSelected(bool on) override;
  qint32 FontColor() override { return colour; }
  void setFontColor(qint32 c) override {
    // The colour is kept as well as logged, so FontColor reads back what was set. The log writes
    // it in base 16: a style field of FF00 appears as ff00.
    colour = c;
    *journal << QStringLiteral("%1.FontColor %2").arg(label).arg(c, 0, 16);
  }
  void SetFontFace(const QString& name, qint32 forText) override {
    *journal << QStringLiteral("%1.SetFontFace %2 %3").arg(label, name).arg(forText);
  }
  void SetFontHeight(qint16 height, qint32 forText) override {
    *journal << QStringLiteral("%1.SetFontHeight %2 %3").arg(label).arg(height).arg(forText);
  }
  void SetFontFlags(qint32 flags, qint32 forText) override {
    *journal << QStringLiteral("%1.SetFontFlags %2 %3").arg(label).arg(flags).arg(forText);
  }
};

// Holds the selection as a plain list of symbols it does not own. Replacing or clearing the whole
// selection is journalled, but selecting a single symbol through its Selected property is not, so
// that step leaves no line in the expected journals.
class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  QList<FakeSymbol*> selection;
  QStringList* journal = nullptr;
  qx::com::ObjectRef SelectedSymbols() override {
    // A new collection is built on every read, so a caller that keeps it still has the old
    // selection after ClearSelection has emptied the list.
    auto list = qx::com::makePtr<qx::com::Collection>();
    for (FakeSymbol* s : selection) list->Add(qx::com::toVariant(qx::com::ObjectRef(s)));
    return qx::com::ObjectRef(list);
  }
  void SelectedSymbols(const qx::com::ObjectRef& symbols) override {
    // The list is emptied first because setting Selected on a symbol can add it but never takes
    // others out. Without this, a symbol selected in the meantime would stay beside the restored
    // ones.
    selection.clear();
    // Selection goes through the symbol's Selected property, which ends in FakeSymbol::setSelected
    // and appends to this same list. The order of the collection therefore becomes the order of
    // the selection.
    for (const QVariant& s : qx::com::enumerate(qx::com::toVariant(symbols)))
      qx::com::put(s, "Selected", true);
    *journal << QStringLiteral("SelectedSymbols set");
  }
  void ClearSelection() override {
    selection.clear();
    *journal << QStringLiteral("ClearSelection");
  }
  QStringList selected() const {
    QStringList out;
    for (FakeSymbol* s : selection) out << s->label;
    return out;
  }
};

// Defined after FakeDiagram because the body needs the complete class, which is only declared
// ahead of FakeSymbol.
bool FakeSymbol::Selected() { return diagram->selection.contains(this); }
void FakeSymbol::setSelected(bool on) {
  // Selecting a symbol twice leaves one entry. Passing false changes nothing, so a symbol leaves
  // the selection only when the diagram's list is cleared or replaced.
  if (on && !Selected()) diagram->selection << this;
}

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // Null until a test sets it, which stands for an encyclopedia with no current diagram.
  qx::com::ObjectRef current;
  qx::com::ObjectRef GetCurrentDiagram() override { return current; }
};

class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

  Ptr<FakeEncyclopedia> ency = qx::com::makePtr<FakeEncyclopedia>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

// The services engine: what SetSymbolStyle was sent, as the symbols selected then see it.
class FakeServices : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList* journal = nullptr;
  FakeDiagram* diagram = nullptr;
  bool fail = false;
  // The parameters arrive as one text. Only keys present in it are journalled, so a style without
  // an alignment shows no TextStyle at all rather than an empty one. The selected labels are read
  // at the moment of the call, which proves which symbols the engine would have styled.
  Q_INVOKABLE void SetSymbolStyle(const QString& params, QVariant& rc) {
    QStringList pairs;
    for (const char* key : {"bSelectedSymbols", "TextStyle", "TextDirection"}) {
      QString v;
      if (qx::engine::ParamText::get(params, key, &v)) pairs << QString(key) + "=" + v;
    }
    *journal << QStringLiteral("SetSymbolStyle [%1] on %2").arg(pairs.join(' '), diagram->selected().join(','));
    // Raised after the journal line is written, so a failed call still appears in the expected
    // order. rc is then left unset.
    if (fail) qx::com::raiseError(5, QStringLiteral("engine busy"));
    rc = 0;
  }
};

// Builds the tools that the named-style code reads and writes, with no window. A style is a
// comma-separated text of nine fields: font, size, Bold, Italic, Underline, alignment, automatic
// colour, colour in hexadecimal, and direction. Tests set the band with bandState, run a command
// with run, then look at the band, the combo, the settings and the scripted dialogs.
class NamedStylesTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    // The previous object is kept so that TearDown can put it back; the setting is global and
    // would otherwise reach later tests.
    previousDesign = setQxdesignCalls(design);
    PromptService::setPresenter({});
    PromptService::reset();
    ResetColorStates();
    atb->InitColorTable();
    atb->toolIdPool().setCounter(61000);
    ASSERT_TRUE(atb->AddColorPicker(10101, QStringLiteral("COLOR_FONT"), QStringLiteral("FONT")));
    font = mainTool(10010, "QXIDM_10010", 2);
    size = mainTool(10011, "QXIDM_10011", 2);
    for (qint32 id : {10012, 10013, 10014, 10015, 10016, 10017, 10044, 10045, 10046})
      mainTool(id, QString("QXIDM_%1").arg(id));
    for (qint32 id : {10063, 10065, 10066, 10068}) mainTool(id, QString("QXIDM_%1").arg(id));
    combo = mainTool(10060, "QXIDM_10060", 2);
    toolbarBand("Symbol Style", {"QXIDM_10010", "QXIDM_10011", "QXIDM_10060"});
    // The third font has a comma in its name, the character that separates the fields of a style
    // text. AFontNameWithACommaIsNeverStored relies on it.
    for (const char* f : {"Arial", "Tahoma", "Odd, Font"}) font->CBListAddItem(f);
    for (const char* s : {"8", "10", "12"}) size->CBListAddItem(s);
    // This is the band that the member current describes as text: Tahoma and 12, then Italic,
    // Underline and Center from the three checked buttons, with QXIDM_10012 unchecked and so no
    // Bold. Change one and the other must follow.
    bandState("Tahoma", "12", {"QXIDM_10013", "QXIDM_10014", "QXIDM_10016"});
    // Colour 0 and not automatic, which gives the fields "False,0" in current.
    SetColorToolState(atb.get(), "COLOR_FONT", true, 0, false);
  }
  void TearDown() override {
    // The recording handlers capture the fixture, and some capture locals of a test body, so they
    // are dropped before anything else can call them.
    setNamedStyleHandlers({});
    // Both flags are global, so they are cleared here in case a test ended while one was set.
    symbolStyleFlags() = {};
    PromptService::reset();
    ResetColorStates();
    setQxdesignCalls(previousDesign);
    ToolbarTest::TearDown();
  }

  // The band as a user left it: the font and size chosen, these buttons checked.
  void bandState(const QString& f, const QString& s, const QStringList& checked) {
    font->setCBListIndex(font->CBListFindItem(f));
    size->setCBListIndex(size->CBListFindItem(s));
    for (qint32 id : {10012, 10013, 10014, 10015, 10016, 10017, 10044, 10045, 10046}) {
      const QString name = QString("QXIDM_%1").arg(id);
      // Every button is written, not just the checked ones, so nothing carries over from an
      // earlier row.
      tools()->item(name)->setChecked(checked.contains(name));
    }
  }
  QStringList checkedButtons() {
    QStringList out;
    // The ids are walked in ascending order, so expected lists must be written in that order too.
    for (qint32 id : {10012, 10013, 10014, 10015, 10016, 10017, 10044, 10045, 10046})
      if (tools()->item(QString("QXIDM_%1").arg(id))->Checked()) out << QString::number(id);
    return out;
  }
  QStringList entries() {
    QStringList out;
    for (qint32 i = 0; i < combo->CBListCount(); ++i) out << combo->CBListItem(i);
    return out;
  }
  // Every handler call of ApplyNamedStyle, with the flags it saw: "S" SkipRecentFonts, "C"
  // ApplyCheckedState.
  void recordHandlers() {
    // The flags are read when a handler runs, not when it is installed; this is how a test sees
    // that each flag covers exactly the calls it is meant for.
    const auto flags = [] {
      QString f;
      if (symbolStyleFlags().SkipRecentFonts) f += 'S';
      if (symbolStyleFlags().ApplyCheckedState) f += 'C';
      return f.isEmpty() ? QString() : " [" + f + "]";
    };
    // All five handlers are replaced by recorders that leave the band alone. Any change to the
    // band seen afterwards was therefore made by ApplyNamedStyle itself.
    NamedStyleHandlers h;
    h.applySymbolStyle = [this, flags](QXToolbar*, QXToolbarTool* t) { calls << "ApplySymbolStyle " + t->name() + flags(); };
    h.applyTextAlignment = [this, flags](QXToolbar*, QXToolbarTool* t) { calls << "ApplyTextAlignment " + t->name() + flags(); };
    h.setColorToolState = [this](QXToolbar*, const QString& n, bool s, qint32 c, bool a) {
      calls << QStringLiteral("SetColorToolState %1 %2 %3 %4").arg(n).arg(s).arg(c, 0, 16).arg(a);
    };
    h.applyColorToSelection = [this](QXToolbar*, const QString& n) { calls << "ApplyColorToSelection " + n; };
    h.runColorCommand = [this](QXToolbar*, QXToolbarTool* t) { calls << "RunColorCommand " + t->name(); };
    setNamedStyleHandlers(h);
  }
  void run(const char* toolName) {
    // A named variable is needed because ManageNamedStyles replaces the caller's pointer, as the
    // check after the call shows.
    QXToolbarTool* tool = tools()->item(QLatin1String(toolName)).get();
    ManageNamedStyles(atb.get(), tool);
    EXPECT_EQ(tool, combo.get()) << toolName << ": the caller's tool is the combo afterwards";
  }
  static QString stored(const QString& name) { return GetIni(kNamedFontStylesSection, name); }
  static void store(const QString& name, const QString& text) { WriteIni(kNamedFontStylesSection, name, text); }
  // The two built-in styles, stored as the combo filler leaves them.
  void storeBuiltIns() {
    // The names come from the string table, so the tests look them up by id instead of spelling
    // them out.
    store(LocalString(859), "Arial,8,,,,Left,False,0,");
    store(LocalString(861), "Arial,10,Bold,,,Left,False,0,");
  }
  static QStringList prompts() {
    QStringList out;
    for (const auto& r : PromptService::recorded()) out << r.request.prompt;
    return out;
  }

  std::shared_ptr<BidiSwitch> design = std::make_shared<BidiSwitch>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  Ptr<QXToolbarTool> font, size, combo;
  QStringList calls;
  // The band as SetUp leaves it, written as a style text. The last field is empty because there is
  // no text direction.
  const QString current = QStringLiteral("Tahoma,12,,Italic,Underline,Center,False,0,");
};

}  // namespace

TEST_F(NamedStylesTest, ApplyNamedStylePutsTheStyleOnTheBandAndCallsTheHandlersInOrder) {
  recordHandlers();
  // The calls shared by every complete style: the font with SkipRecentFonts set, the size with
  // neither flag, then the three emphasis buttons with ApplyCheckedState set. The emphasis
  // handlers are called even for a style without emphasis, so that an unchecked button takes
  // effect too.
  const QStringList common = {"ApplySymbolStyle QXIDM_10010 [S]", "ApplySymbolStyle QXIDM_10011",
                              "ApplySymbolStyle QXIDM_10012 [C]", "ApplySymbolStyle QXIDM_10013 [C]",
                              "ApplySymbolStyle QXIDM_10014 [C]"};
  // In the first row, "Arial,10,Bold,,Underline,Right,False,FF00," checks 10012, 10014 and 10017,
  // and Right replaces the Center that was checked before. In the RTL row, 10046 is passed to the
  // alignment handler but is not checked by ApplyNamedStyle. The last row splits into five fields,
  // so Bold reaches the band while Center stays and no handler runs.
  const struct {
    const char* text;
    bool bidi;
    QStringList checked;  // buttons checked afterwards
    QStringList calls;
  } rows[] = {
      {"Arial,10,Bold,,Underline,Right,False,FF00,", false, {"10012", "10014", "10017"},
       QStringList{"SetColorToolState COLOR_FONT 1 ff00 0", "ApplyColorToSelection COLOR_FONT"} + common +
           QStringList{"ApplyTextAlignment QXIDM_10017", "RunColorCommand COLOR_FONT"}},
      // No alignment: the buttons keep their state and none is applied; an automatic colour.
      {"Arial,10,,,,,True,0,", false, {"10016"},
       QStringList{"SetColorToolState COLOR_FONT 1 0 1", "ApplyColorToSelection COLOR_FONT"} + common +
           QStringList{"RunColorCommand COLOR_FONT"}},
      // A direction in a bidirectional build, after the colour; an unreadable colour is 0.
      {"Arial,10,,,,Left,False,zz,RTL", true, {"10015"},
       QStringList{"SetColorToolState COLOR_FONT 1 0 0", "ApplyColorToSelection COLOR_FONT"} + common +
           QStringList{"ApplyTextAlignment QXIDM_10015", "RunColorCommand COLOR_FONT", "ApplyTextAlignment QXIDM_10046"}},
      // Not bidirectional: field 9 is ignored.
      {"Arial,10,,,,Left,False,0,RTL", false, {"10015"},
       QStringList{"SetColorToolState COLOR_FONT 1 0 0", "ApplyColorToSelection COLOR_FONT"} + common +
           QStringList{"ApplyTextAlignment QXIDM_10015", "RunColorCommand COLOR_FONT"}},
      // Too short: the band takes what was read before the missing field; nothing is applied.
      {"Arial,10,Bold,,", false, {"10012", "10016"}, {}},
  };
  for (const auto& r : rows) {
    // Each row starts from a font, size and alignment that differ from those in its text, so a
    // value left untouched can be told from one that was applied.
    bandState("Tahoma", "12", {"QXIDM_10016"});
    design->bidi = r.bidi;
    calls.clear();
    ApplyNamedStyle(atb.get(), r.text);
    EXPECT_EQ(calls, r.calls) << r.text;
    EXPECT_EQ(checkedButtons(), r.checked) << r.text;
    EXPECT_EQ(font->Text(), "Arial") << r.text;
    EXPECT_EQ(size->Text(), "10") << r.text;
    EXPECT_FALSE(symbolStyleFlags().SkipRecentFonts || symbolStyleFlags().ApplyCheckedState) << r.text;
  }

  // An empty text: nothing at all.
  calls.clear();
  bandState("Tahoma", "12", {"QXIDM_10016"});
  ApplyNamedStyle(atb.get(), "");
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(font->Text(), "Tahoma");
}

TEST_F(NamedStylesTest, AFailingHandlerEndsTheApplyWithBothFlagsCleared) {
  recordHandlers();
  // Setting handlers returns the ones they replace, so h now holds the recorders and each round
  // can wrap them.
  NamedStyleHandlers h = setNamedStyleHandlers({});
  // The two tools fail at different stages: QXIDM_10010 while SkipRecentFonts is set, QXIDM_10013
  // while ApplyCheckedState is set. Each flag's clearing is thus tested on its own error path.
  for (const char* failing : {"QXIDM_10010", "QXIDM_10013"}) {
    NamedStyleHandlers mine = h;
    mine.applySymbolStyle = [&, failing](QXToolbar* t, QXToolbarTool* tool) {
      // Recorded before the error is raised, so the failing call is the last entry in calls.
      h.applySymbolStyle(t, tool);
      if (tool->name() == QLatin1String(failing)) qx::com::raiseError(5);
    };
    setNamedStyleHandlers(mine);
    calls.clear();
    // Nothing here catches the error, so it must end inside ApplyNamedStyle for the checks below
    // to run.
    ApplyNamedStyle(atb.get(), "Arial,10,Bold,Italic,,Left,False,0,");
    // The second word of an entry is the tool name: "ApplySymbolStyle QXIDM_10013 [C]" gives
    // QXIDM_10013.
    EXPECT_EQ(calls.last().section(' ', 1, 1), failing);
    EXPECT_FALSE(calls.join(',').contains("RunColorCommand")) << failing;
    EXPECT_FALSE(symbolStyleFlags().SkipRecentFonts) << failing;
    EXPECT_FALSE(symbolStyleFlags().ApplyCheckedState) << failing;
  }
}

// The engine call works on selected symbols, so styling C alone means making it the whole
// selection for that call and then restoring A and B. The journal checks this order: font
// properties straight on C, the selection cleared, the engine call on C, the selection set back,
// and the colour last.
TEST_F(NamedStylesTest, ApplyTextStyleToSymbolsStylesTheOneSymbolAndGivesTheSelectionBack) {
  QStringList journal;
  const auto diagram = qx::com::makePtr<FakeDiagram>();
  diagram->journal = &journal;
  QList<Ptr<FakeSymbol>> symbols;
  for (const char* label : {"A", "B", "C"}) {
    auto s = qx::com::makePtr<FakeSymbol>();
    s->label = label;
    s->journal = &journal;
    s->diagram = diagram.get();
    symbols << s;
  }
  const auto app = qx::com::makePtr<FakeApplication>();
  app->ency->current = qx::com::ObjectRef(diagram);
  objectModelState().gApplication = app;
  const auto services = qx::com::makePtr<FakeServices>();
  services->journal = &journal;
  services->diagram = diagram.get();
  state().gServicesEngine = services;

  // Heights are in tenths: 10.5 gives 105, and 12.25 gives 122.5, which becomes 122. Bold with
  // Underline gives flags 10, and adding Italic gives 14. The five-field row and the failing row
  // both end without a FontColor line, yet both still restore the selection.
  const struct {
    const char* text;
    bool bidi, fail;
    QStringList journal;
  } rows[] = {
      {"Arial,10.5,Bold,,Underline,Right,False,FF00,", false, false,
       {"C.SetFontFace Arial 0", "C.SetFontHeight 105 0", "C.SetFontFlags 10 0", "ClearSelection",
        "SetSymbolStyle [bSelectedSymbols=True TextStyle=Right] on C", "SelectedSymbols set", "C.FontColor ff00"}},
      // Tenths rounded half to even; all three emphases; a direction in a bidirectional build.
      {"Tahoma,12.25,Bold,Italic,Underline,Center,True,0,CONTEXTUAL", true, false,
       {"C.SetFontFace Tahoma 0", "C.SetFontHeight 122 0", "C.SetFontFlags 14 0", "ClearSelection",
        "SetSymbolStyle [bSelectedSymbols=True TextStyle=Center TextDirection=CONTEXTUAL] on C", "SelectedSymbols set",
        "C.FontColor 0"}},
      // No direction in other builds; an unreadable size is 0.
      {"Tahoma,big,,,,Left,False,0,RTL", false, false,
       {"C.SetFontFace Tahoma 0", "C.SetFontHeight 0 0", "C.SetFontFlags 0 0", "ClearSelection",
        "SetSymbolStyle [bSelectedSymbols=True TextStyle=Left] on C", "SelectedSymbols set", "C.FontColor 0"}},
      // Five fields: no alignment, and it ends after the engine call.
      {"Arial,9,,,", false, false,
       {"C.SetFontFace Arial 0", "C.SetFontHeight 90 0", "C.SetFontFlags 0 0", "ClearSelection",
        "SetSymbolStyle [bSelectedSymbols=True] on C", "SelectedSymbols set"}},
      // The engine call fails: the selection still comes back.
      {"Arial,9,,,,Left,False,FF,", false, true,
       {"C.SetFontFace Arial 0", "C.SetFontHeight 90 0", "C.SetFontFlags 0 0", "ClearSelection",
        "SetSymbolStyle [bSelectedSymbols=True TextStyle=Left] on C", "SelectedSymbols set"}},
  };
  for (const auto& r : rows) {
    // The user's selection leaves out C, so any trace of C in it after the call would show.
    diagram->selection = {symbols[0].get(), symbols[1].get()};
    design->bidi = r.bidi;
    services->fail = r.fail;
    journal.clear();
    ApplyTextStyleToSymbols(qx::com::ObjectRef(symbols[2]), r.text, 0);
    EXPECT_EQ(journal, r.journal) << r.text;
    EXPECT_EQ(diagram->selected(), (QStringList{"A", "B"})) << r.text << ": the user's selection, as found";
  }

  // Nothing without a text, a symbol or a current diagram.
  journal.clear();
  ApplyTextStyleToSymbols(qx::com::ObjectRef(symbols[2]), "", 0);
  ApplyTextStyleToSymbols(qx::com::ObjectRef(), "Arial,9,,,,Left,False,FF,", 0);
  app->ency->current = qx::com::ObjectRef();
  ApplyTextStyleToSymbols(qx::com::ObjectRef(symbols[2]), "Arial,9,,,,Left,False,FF,", 0);
  EXPECT_TRUE(journal.isEmpty()) << journal.join('\n').toStdString();
  // The services object points at this test's journal and diagram, so the globals must let go of
  // the fakes before those locals disappear.
  objectModelState().gApplication.reset();
  state().gServicesEngine.reset();
}

TEST_F(NamedStylesTest, ANewStyleAsksUntilANameIsStoredOrTheUserStops) {
  storeBuiltIns();
  const QString a = LocalString(859), b = LocalString(861);
  store("Mine", "Arial,8,,,,,False,0,");
  // Dialog and box answers are used up in turn, so each list must match the path through the loop.
  // In the last row four names are refused, each with message 865, and the fifth, "  Note  ", is
  // stored without its spaces: five dialogs, four boxes. A null name means no style is stored; a
  // null mine means "Mine" was overwritten and is checked through name instead.
  const struct {
    const char* what;
    QList<qx::ui::PromptAnswer> names;  // the name dialog's answers, in turn
    QList<int> boxes;                   // the message boxes' answers, in turn
    QStringList messages;               // ids of the texts shown
    const char* name;                   // the style then stored with the current text
    const char* mine;                   // what "Mine" holds afterwards
  } rows[] = {
      {"empty, OK, then a name", {{true, "", 0}, {true, "Note", 0}}, {qx::win::vbOK}, {"857"}, "Note", "Arial,8,,,,,False,0,"},
      {"empty, Cancel", {{true, "  ", 0}}, {qx::win::vbCancel}, {"857"}, nullptr, "Arial,8,,,,,False,0,"},
      {"the dialog cancelled", {{}}, {}, {}, nullptr, "Arial,8,,,,,False,0,"},
      {"existing, Yes", {{true, "Mine", 0}}, {qx::win::vbYes}, {"858 Mine"}, "Mine", nullptr},
      {"existing, No, then another", {{true, "Mine", 0}, {true, "Note", 0}}, {qx::win::vbNo}, {"858 Mine"}, "Note",
       "Arial,8,,,,,False,0,"},
      {"existing, Cancel", {{true, "Mine", 0}}, {qx::win::vbCancel}, {"858 Mine"}, nullptr, "Arial,8,,,,,False,0,"},
      {"existing in another case: asked with the stored name", {{true, "MINE", 0}}, {qx::win::vbYes}, {"858 Mine"},
       "Mine", nullptr},
      {"names the settings cannot keep, then one trimmed", {{true, "A=B", 0}, {true, "[x]", 0}, {true, ";x", 0},
       {true, "a\nb", 0}, {true, "  Note  ", 0}}, {}, {"865", "865", "865", "865"}, "Note", "Arial,8,,,,,False,0,"},
  };
  for (const auto& r : rows) {
    // Earlier rows may have overwritten "Mine" or created "Note", so both are put back; an empty
    // text makes "Note" count as not stored.
    store("Mine", "Arial,8,,,,,False,0,");
    store("Note", "");
    MessageBoxService::reset();
    PromptService::reset();
    combo->CBListClear();
    for (const QString& n : {a, b, QString("Mine")}) combo->CBListAddItem(n);
    for (const auto& answer : r.names) PromptService::queueAnswer(answer);
    MessageBoxService::queueAnswers(r.boxes);
    run("QXIDM_10063");

    QStringList shown;
    for (const auto& box : MessageBoxService::recorded()) {
      EXPECT_EQ(box.request.title, LocalString(55023));
      for (qint32 id : {857, 865}) if (box.request.text == LocalString(id)) shown << QString::number(id);
      // Text 858 has the style name filled in. The comparison uses "Mine" even where the user
      // typed "MINE", so the question must show the stored spelling.
      if (box.request.text == FormatLocalString(LocalString(858), {"Mine"})) shown << "858 Mine";
    }
    EXPECT_EQ(shown, r.messages) << r.what;
    EXPECT_EQ(PromptService::recorded().size(), r.names.size()) << r.what << ": one name dialog an attempt";
    for (const auto& p : PromptService::recorded()) {
      EXPECT_EQ(p.request.caption, LocalString(55023));
      EXPECT_EQ(p.request.prompt, LocalString(856));
      EXPECT_EQ(p.request.okText, LocalString(45613));
      EXPECT_EQ(p.request.cancelText, LocalString(45614));
    }
    if (r.name) EXPECT_EQ(stored(r.name), current) << r.what;
    if (r.mine) EXPECT_EQ(stored("Mine"), r.mine) << r.what;
    // When "Note" was not the name to store, it must still be empty, which catches a style saved
    // under a name from a different attempt.
    if (!r.name || QString(r.name) != "Note") EXPECT_EQ(stored("Note"), "") << r.what;
    // Refilled from the settings in every case: stored names only, each once.
    QStringList expected{a, b, "Mine"};
    if (r.name && QString(r.name) == "Note") expected << "Note";
    // Both lists are sorted because the order in which the refill reads the settings is not part
    // of this test.
    QStringList sorted = entries();
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected) << r.what;
  }
}

TEST_F(NamedStylesTest, TheFirstStyleBecomesCurrentAndRedefiningTheCurrentOneAsksNothing) {
  // The combo was never filled: the new style is its only entry and becomes current.
  PromptService::queueTyped("Note");
  store(LocalString(859), "Arial,8,,,,Left,False,0,");
  store(LocalString(861), "Arial,10,Bold,,,Left,False,0,");
  run("QXIDM_10063");
  EXPECT_EQ(combo->Text(), "Note");
  EXPECT_EQ(stored("Note"), current);

  // QXIDM_10066 with a current entry stores the band's style under it without a dialog.
  bandState("Arial", "8", {"QXIDM_10012"});
  PromptService::reset();
  run("QXIDM_10066");
  EXPECT_TRUE(PromptService::recorded().isEmpty());
  // No alignment button is checked, so the sixth field is empty; Bold is the only emphasis.
  EXPECT_EQ(stored("Note"), "Arial,8,Bold,,,,False,0,");

  // Without a current entry it asks for a name, as a new style does.
  combo->setText("");
  PromptService::queueTyped("Other");
  run("QXIDM_10066");
  EXPECT_EQ(prompts(), QStringList{LocalString(856)});
  EXPECT_EQ(stored("Other"), "Arial,8,Bold,,,,False,0,");
}

// Stored as it stands, "Odd, Font" would split into two fields and move each later one along by
// one: the size would be read as " Font". The three commands listed are those that write the
// band's style.
TEST_F(NamedStylesTest, AFontNameWithACommaIsNeverStored) {
  storeBuiltIns();
  combo->CBListAddItem("Note");
  combo->setText("Note");
  store("Note", "Arial,8,,,,,False,0,");
  bandState("Odd, Font", "12", {});
  for (const char* command : {"QXIDM_10063", "QXIDM_10066", "QXIDM_10068"}) {
    MessageBoxService::reset();
    PromptService::reset();
    // Answers are queued although no dialog is expected, so a command that did ask would go on to
    // store something, and the checks on "Note" and "Odd" would show it.
    PromptService::queueTyped("Odd");
    PromptService::queueChosen("Note", 3);
    run(command);
    EXPECT_EQ(messages(), QStringList{LocalString(864)}) << command;
    EXPECT_TRUE(PromptService::recorded().isEmpty()) << command << ": refused before any dialog";
    EXPECT_EQ(stored("Note"), "Arial,8,,,,,False,0,") << command;
    EXPECT_EQ(stored("Odd"), "") << command;
  }
}

TEST_F(NamedStylesTest, DeleteOffersNoBuiltInStyleAndRedefineOffersEvery) {
  storeBuiltIns();
  const QString a = LocalString(859), b = LocalString(861);
  store("Mine", "Arial,8,,,,,False,0,");
  store("Same", current);
  combo->CBListClear();
  // The built-in names sit at positions 1 and 3 on purpose, so leaving them out of the delete list
  // makes gaps in its numbers.
  for (const QString& n : {a, QString("Mine"), b, QString("Same")}) combo->CBListAddItem(n);
  combo->setText("Mine");

  // Cancelled lists change nothing.
  for (const char* command : {"QXIDM_10065", "QXIDM_10068"}) {
    PromptService::reset();
    PromptService::queueCancel();
    run(command);
    EXPECT_EQ(entries(), (QStringList{a, "Mine", b, "Same"})) << command;
    EXPECT_EQ(stored("Mine"), "Arial,8,,,,,False,0,") << command;
    EXPECT_EQ(combo->Text(), "Mine") << command;
  }

  // Redefine: every entry, numbered from 1; the chosen style takes the band's style.
  PromptService::reset();
  PromptService::queueChosen(a, 1);
  run("QXIDM_10068");
  ASSERT_EQ(PromptService::recorded().size(), 1);
  auto request = PromptService::recorded()[0].request;
  EXPECT_EQ(request.prompt, LocalString(862));
  // The list opens on the combo's current text.
  EXPECT_EQ(request.initial, "Mine");
  EXPECT_EQ(request.items, (QList<QPair<QString, qint32>>{{a, 1}, {"Mine", 2}, {b, 3}, {"Same", 4}}));
  EXPECT_EQ(stored(a), current);
  EXPECT_EQ(entries(), (QStringList{a, "Mine", b, "Same"}));

  // Delete: the built-in styles left out, the numbers those of the combo.
  store(a, "Arial,8,,,,Left,False,0,");
  PromptService::reset();
  PromptService::queueChosen("Mine", 2);
  run("QXIDM_10065");
  ASSERT_EQ(PromptService::recorded().size(), 1);
  request = PromptService::recorded()[0].request;
  EXPECT_EQ(request.prompt, LocalString(860));
  EXPECT_EQ(request.caption, LocalString(55023));
  // The numbers 2 and 4 are kept, not renumbered to 1 and 2, since an answer's number is a
  // position in the combo; renumbering would make the choice point at another style.
  EXPECT_EQ(request.items, (QList<QPair<QString, qint32>>{{"Mine", 2}, {"Same", 4}}));
  EXPECT_EQ(stored("Mine"), "") << "the key stays, written empty";
  EXPECT_EQ(entries(), (QStringList{a, b, "Same"}));
  EXPECT_EQ(combo->Text(), "Same") << "the stored style that matches the band";

  // A list answer with no number is no choice.
  PromptService::reset();
  // The name is valid and the answer is not a cancel, yet the 0 alone must keep the style from
  // being deleted.
  PromptService::queueChosen("Same", 0);
  run("QXIDM_10065");
  EXPECT_EQ(stored("Same"), current);
}

TEST_F(NamedStylesTest, ChoosingANameAppliesItsStoredStyleUnlessItWasDeleted) {
  recordHandlers();
  storeBuiltIns();
  store("Note", "Arial,10,Bold,,,Right,False,0,");
  combo->CBListAddItem("Note");
  combo->setText("Note");
  run("QXIDM_10060");
  EXPECT_EQ(font->Text(), "Arial");
  EXPECT_EQ(checkedButtons(), (QStringList{"10012", "10017"}));
  EXPECT_TRUE(calls.contains("ApplyTextAlignment QXIDM_10017"));

  // Deleted in the settings after the combo was filled: nothing changes.
  store("Note", "");
  // The band is moved away from the style just applied; otherwise applying it again would leave no
  // difference to see.
  bandState("Tahoma", "12", {"QXIDM_10016"});
  calls.clear();
  run("QXIDM_10060");
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(font->Text(), "Tahoma");

  // Other tools are not the named-style commands: nothing, the tool stays.
  QXToolbarTool* other = tools()->item("QXIDM_10012").get();
  // A copy is passed, so a replaced pointer can be compared with the original.
  QXToolbarTool* tool = other;
  ManageNamedStyles(atb.get(), tool);
  EXPECT_EQ(tool, other);
  EXPECT_TRUE(calls.isEmpty());
}

#include "test_named_styles.moc"
