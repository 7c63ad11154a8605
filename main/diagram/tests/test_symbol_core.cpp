// Symbol against the recording IMF engine and a real Diagram: the members over the wrapper's
// states with their errors, the definition's answers while the diagram is not open, the field
// codings through GetField/SetField, the colour table, the quiet create's mode sequence, the
// read-only opening of the definition, and the parent diagram marked modified.
#include "main/diagram/tests/SymbolFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QScopeGuard>

#include <functional>

namespace qx::main::test {
namespace {


// What a member gives in one state: a value, or an error with its procedure and string id.
struct Outcome {
  // Left invalid for members that return nothing; the test then checks only that no error was
  // raised.
  QVariant value;
  // 0 means success. A number from 1 to 65535 is written without kBase, which the test adds; any
  // other number is compared as it stands.
  qint32 error = 0;
  // The procedure without the prefix that stands before it in the raised source. Null leaves both
  // source and description unchecked, as for errors that come from an engine result.
  const char* source = nullptr;
  // Id of the message, looked up through LocalString to build the expected description.
  qint32 text = 0;
};
Outcome ok(const QVariant& v) { return {v}; }
Outcome err(qint32 number, const char* source, qint32 text) { return {{}, number, source, text}; }

// Runs each row in all six states on a new wrapper. The procedure named in an error is not always
// the member called: AuditID and GetFontHeight fail as Symbol.GetField, and FillColorEnabled fails
// as Symbol.FillColor except where the diagram is not open.
TEST_F(SymbolTest, MembersOverTheStatesAnswerOrRaiseAsSpecified) {
  // Differs from the type 7 that the open symbol reports, so the QXType row shows which object
  // answered: 7 from the symbol itself, 4 from its definition.
  definitionType = 4;
  struct Row {
    const char* member;
    std::function<QVariant(Symbol*)> use;
    // Indexed with the State value, so the order of the outcomes must match the order of that
    // enum.
    Outcome at[StateCount];  // new, bound, open, defined, closed, detached
  };
  // Expected where the wrapper has nothing to ask: no parent diagram, or, for members such as
  // name, neither an open symbol nor a definition.
  auto invalid = [](const char* src) { return err(8194, src, 105); };
  // Expected in the defined state for members that need the symbol itself, since the definition
  // holds no position, size or colour for them.
  auto notOpen = [](const char* src) { return err(8198, src, 106); };
  // The rows that expect kBase + 4096 + 3 show how an engine result is raised: result 3 is added
  // to kBase + 4096. Handle is 42 only in the open state; a wrapper that works through its
  // definition keeps 0 there.
  const QList<Row> rows = {
      {"Handle", [](Symbol* s) { return QVariant(s->Handle()); }, {ok(0), ok(0), ok(42), ok(0), ok(0), ok(0)}},
      {"QXClass", [](Symbol* s) { return QVariant(s->QXClass()); }, {ok(2), ok(2), ok(2), ok(2), ok(2), ok(2)}},
      {"ddId", [](Symbol* s) { return QVariant(s->ddId()); },
       {invalid("Symbol.ddId"), ok(0), ok(5), ok(5), ok(5), invalid("Symbol.ddId")}},
      {"Diagram", [](Symbol* s) { return QVariant(!s->diagram().isNothing()); },
       {invalid("Symbol.Diagram"), ok(true), ok(true), ok(true), ok(true), invalid("Symbol.Diagram")}},
      {"Encyclopedia", [](Symbol* s) { return QVariant(!s->encyclopedia().isNothing()); },
       {invalid("Symbol.Encyclopedia"), ok(true), ok(true), ok(true), ok(true), invalid("Symbol.Encyclopedia")}},
      {"Definition", [](Symbol* s) { return qx::com::get(s->definition(), "ddId"); },
       {invalid("Symbol.Definition"), ok(701), ok(700), ok(701), ok(701), invalid("Symbol.Definition")}},
      {"name", [](Symbol* s) { return QVariant(s->name()); },
       {invalid("Symbol.Name"), invalid("Symbol.Name"), ok("Open name"), ok("Closed name"), invalid("Symbol.Name"),
        invalid("Symbol.Name")}},
      {"QXType", [](Symbol* s) { return QVariant(s->QXType()); },
       {invalid("Symbol.QXType"), invalid("Symbol.QXType"), ok(7), ok(4), invalid("Symbol.QXType"),
        invalid("Symbol.QXType")}},
      {"TypeName", [](Symbol* s) { return QVariant(s->TypeName()); },
       {invalid("Symbol.TypeName"), invalid("Symbol.TypeName"), ok("Process"), ok("Process"),
        invalid("Symbol.TypeName"), invalid("Symbol.TypeName")}},
      {"AuditID", [](Symbol* s) { return QVariant(s->AuditID()); },
       {invalid("Symbol.GetField"), invalid("Symbol.GetField"), ok("ENGINEER"), ok("AUDITOR"),
        invalid("Symbol.GetField"), invalid("Symbol.GetField")}},
      {"GetField 2", [](Symbol* s) { return QVariant(s->GetField(2)); },
       {invalid("Symbol.GetField"), invalid("Symbol.GetField"), ok("120 45"), notOpen("Symbol.GetField"),
        invalid("Symbol.GetField"), invalid("Symbol.GetField")}},
      {"SetField 2", [](Symbol* s) { s->SetField(2, QStringLiteral("1 2")); return QVariant(); },
       {invalid("Symbol.SetField"), invalid("Symbol.SetField"), ok({}), notOpen("Symbol.SetField"),
        invalid("Symbol.SetField"), invalid("Symbol.SetField")}},
      {"XPos", [](Symbol* s) { return QVariant(s->XPos()); },
       {invalid("Symbol.XPos"), invalid("Symbol.XPos"), ok(120), notOpen("Symbol.XPos"), invalid("Symbol.XPos"),
        invalid("Symbol.XPos")}},
      {"YSize let", [](Symbol* s) { s->setYSize(80); return QVariant(); },
       {invalid("Symbol.YSize"), invalid("Symbol.YSize"), ok({}), notOpen("Symbol.YSize"), invalid("Symbol.YSize"),
        invalid("Symbol.YSize")}},
      {"ArrowAtEnd", [](Symbol* s) { return QVariant(s->ArrowAtEnd()); },
       {invalid("Symbol.ArrowAtEnd"), invalid("Symbol.ArrowAtEnd"), err(kBase + 4096 + 3, nullptr, 0),
        notOpen("Symbol.ArrowAtEnd"), invalid("Symbol.ArrowAtEnd"), invalid("Symbol.ArrowAtEnd")}},
      {"FillColor", [](Symbol* s) { return QVariant(s->FillColor()); },
       {invalid("Symbol.FillColor"), invalid("Symbol.FillColor"), ok(0), notOpen("Symbol.FillColor"),
        invalid("Symbol.FillColor"), invalid("Symbol.FillColor")}},
      {"FillColorEnabled", [](Symbol* s) { return QVariant(s->FillColorEnabled()); },
       {invalid("Symbol.FillColor"), invalid("Symbol.FillColor"), ok(false), notOpen("Symbol.FillColorEnabled"),
        invalid("Symbol.FillColor"), invalid("Symbol.FillColor")}},
      {"PenColorEnabled let", [](Symbol* s) { s->setPenColorEnabled(true); return QVariant(); },
       {invalid("Symbol.PenColorEnabled"), invalid("Symbol.PenColorEnabled"), ok({}),
        notOpen("Symbol.PenColorEnabled"), invalid("Symbol.PenColorEnabled"), invalid("Symbol.PenColorEnabled")}},
      {"FontColor", [](Symbol* s) { return QVariant(s->FontColor()); },
       {invalid("Symbol.FontColor"), invalid("Symbol.FontColor"), ok(0), notOpen("Symbol.FontColor"),
        invalid("Symbol.FontColor"), invalid("Symbol.FontColor")}},
      {"GetFontHeight", [](Symbol* s) { return QVariant(s->GetFontHeight(FONT_FOR_NAME)); },
       {invalid("Symbol.GetField"), invalid("Symbol.GetField"), err(kBase + 4096 + 3, nullptr, 0),
        notOpen("Symbol.GetField"), invalid("Symbol.GetField"), invalid("Symbol.GetField")}},
      {"SetFontFace", [](Symbol* s) { s->SetFontFace(QStringLiteral("Arial"), FONT_FOR_ALL); return QVariant(); },
       {invalid("Symbol.SetField"), invalid("Symbol.SetField"), ok({}), notOpen("Symbol.SetField"),
        invalid("Symbol.SetField"), invalid("Symbol.SetField")}},
      // The key suffix keeps its odd procedure name and string.
      {"GetKeySuffix", [](Symbol* s) { return QVariant(s->GetKeySuffix()); },
       {err(8194, "Diagram.ReadOnly", 56), err(8194, "Diagram.ReadOnly", 56), ok("W"), ok("R"),
        err(8194, "Diagram.ReadOnly", 56), err(8194, "Diagram.ReadOnly", 56)}},
  };
  // Rows such as "SetField 2" and "YSize let" write symbol fields. Putting this copy back before
  // each row keeps the reads of later rows, such as "120 45" from field 2, independent of row
  // order.
  const QMap<qint32, QString> fields = symbolFields;
  for (int st = 0; st < StateCount; ++st) {
    for (const Row& row : rows) {
      symbolFields = fields;
      // Built again for each row, so a member that changes the wrapper cannot alter the state the
      // next row is tested in.
      qx::com::Ptr<Symbol> sym = inState(State(st));
      const std::string where = std::string(row.member) + " in state " + stateName(State(st));
      const Outcome& want = row.at[st];
      QVariant got;
      // raisedBy hands back the error as a value, with number 0 when nothing was raised; got then
      // holds the member's answer.
      const Raised r = raisedBy([&] { got = row.use(sym.get()); });
      if (want.error == 0) {
        EXPECT_EQ(r.number, 0) << where << ": " << r.source.toStdString() << " " << r.description.toStdString();
        if (want.value.isValid()) EXPECT_EQ(got, want.value) << where;
        continue;
      }
      // Turns 8194 into kBase + 8194, while the rows that already include kBase are to pass
      // through unchanged.
      const qint32 number = want.error > 0 && want.error < 65536 ? kBase + want.error : want.error;
      EXPECT_EQ(r.number, number) << where;
      if (want.source) {
        // The leading dot makes the comparison start at a whole part of the source, so a longer
        // name that merely ends in the same letters does not match.
        EXPECT_TRUE(r.source.endsWith(QLatin1String(".") + QLatin1String(want.source)))
            << where << ": " << r.source.toStdString();
        EXPECT_EQ(r.description, describedAs(number, LocalString(want.text))) << where;
      }
    }
  }
}

// The bound state has a parent diagram but no ddId, so the parent check passes and the id check
// raises 8195.
TEST_F(SymbolTest, OpenSymbolWithoutAnIdRaisesBeforeAnyEngineCall) {
  qx::com::Ptr<Symbol> sym = inState(Bound);
  // Clears what setting up the state recorded; the empty journal below then speaks for OpenSymbol
  // alone.
  imf->clear();
  const Raised r = raisedBy([&] { sym->OpenSymbol(); });
  EXPECT_EQ(r.number, kBase + 8195);
  EXPECT_TRUE(r.source.endsWith(QLatin1String(".Symbol.OpenSymbol"))) << r.source.toStdString();
  EXPECT_EQ(r.description, describedAs(kBase + 8195, LocalString(109)));
  EXPECT_TRUE(imf->members().isEmpty()) << imf->members().join(QLatin1Char(' ')).toStdString();
  // A detached wrapper fails its parent check first.
  auto lone = qx::com::makePtr<Symbol>();
  // This wrapper has no id either, so getting 8194 instead of 8195 proves the order of the two
  // checks.
  EXPECT_EQ(raisedBy([&] { lone->OpenSymbol(); }).number, kBase + 8194);
}

// In the defined state GetField and SetField translate the symbol's field number and go to the
// definition. Symbol field 23, for example, is read and written as definition field 7.
TEST_F(SymbolTest, TheNineMappedFieldsAnswerThroughTheDefinition) {
  qx::com::Ptr<Symbol> sym = inState(Defined);
  ASSERT_TRUE(sym->definitionObject());
  EXPECT_EQ(sym->definitionObject()->QXClass(), 2);
  EXPECT_TRUE(sym->definitionObject()->ReadOnly());
  const QMap<qint32, qint32> mapped = {{0, 9}, {23, 7}, {40, 10}, {41, 3}, {42, 4}, {44, 11}, {79, 6}, {80, 1}, {81, 8}};
  for (auto it = mapped.cbegin(); it != mapped.cend(); ++it) {
    // Every definition field gets a text of its own, so reading a wrong field gives a wrong text
    // and not a chance match.
    definitionFields[it.value()] = QStringLiteral("value of %1").arg(it.value());
    imf->clear();
    EXPECT_EQ(sym->GetField(it.key()), QStringLiteral("value of %1").arg(it.value())) << it.key();
    // Asserted, because the next lines index the first call. It also shows that one read costs a
    // single engine call.
    ASSERT_EQ(imf->calls().size(), 1) << it.key();
    EXPECT_EQ(imf->calls()[0].member, QStringLiteral("QXGetDefinitionField"));
    EXPECT_EQ(imf->calls()[0].arguments[1].toInt(), it.value()) << it.key();
  }
  imf->clear();
  sym->SetField(23, QStringLiteral("Renamed"));
  ASSERT_EQ(imf->members(), QStringList{QStringLiteral("QXSetDefinitionField")});
  EXPECT_EQ(imf->calls()[0].arguments[1].toInt(), 7);
  EXPECT_FALSE(dgm->isModified()) << "a definition's field is not the diagram's change";
}

// Opening through a closed diagram makes the definition read-only even though the encyclopedia's
// mode is off. The mode must be off again afterwards, both when the engine opens the definition
// and when it fails.
TEST_F(SymbolTest, OpenedDefinitionPutsTheReadOnlyModeBackOnEveryPath) {
  for (const bool fails : {false, true}) {
    // Set on each pass, so a mode left on by the first pass could not be mistaken for one left by
    // the second.
    ency->setOpenObjectsAsReadOnly(false);
    // The second argument is filled in on both paths; the result alone, 0 or 25, tells success
    // from failure.
    imf->answer("QXOpenDefinition", [fails](QVariantList& a) {
      a[1] = 600;
      return fails ? 25 : 0;
    });
    // A new diagram and a new wrapper for each pass, so the failing pass does not start with the
    // definition the first one holds.
    dgm = bound(kClosedDiagram);
    qx::com::Ptr<Symbol> sym = boundTo(dgm);
    sym->SetDdId(kSymbolId);
    // Catches the error of the failing pass, which lets the mode be checked after it.
    const Raised r = raisedBy([&] { sym->OpenSymbol(); });
    EXPECT_EQ(r.number != 0, fails);
    EXPECT_FALSE(ency->openObjectsAsReadOnly()) << "fails=" << fails;
    if (!fails) {
      ASSERT_TRUE(sym->definitionObject());
      EXPECT_TRUE(sym->definitionObject()->ReadOnly()) << "opened read-only whatever the mode was";
    }
  }
}

TEST_F(SymbolTest, FieldCodingsThroughGetFieldAndSetField) {
  qx::com::Ptr<Symbol> sym = inState(Open);
  struct Case {
    const char* what;
    // Replaces all symbol fields before the call, so a field missing here is missing for the
    // member too.
    QMap<qint32, QString> before;
    std::function<QVariant(Symbol*)> use;
    // Invalid for the setters, whose lambdas return an invalid QVariant that must compare equal to
    // it.
    QVariant result;
    qint32 writtenField;  // -1: nothing written
    QString written;
  };
  // Arrows and tunnels are written to one field and read from another: ArrowAtEnd writes 10 and
  // reads 87, ArrowAtStart 8 and 86, TunnelAtStart 6 and 88, TunnelAtEnd 11 and 89. The written
  // "0x0001" would read as false, as the TunnelAtStart row shows. The pair setters work on one
  // field, so XPos -10 over "120 45" writes "-10 45" and keeps the Y half.
  const QList<Case> cases = {
      {"XPos let", {{2, "120 45"}}, [](Symbol* s) { s->setXPos(-10); return QVariant(); }, {}, 2, "-10 45"},
      {"YPos let", {{2, "120 45"}}, [](Symbol* s) { s->setYPos(7); return QVariant(); }, {}, 2, "120 7"},
      {"YSize let", {{3, "200 60"}}, [](Symbol* s) { s->setYSize(80); return QVariant(); }, {}, 3, "200 80"},
      {"XSize let", {{3, "200 60"}}, [](Symbol* s) { s->setXSize(90); return QVariant(); }, {}, 3, "90 60"},
      {"YPos", {{2, "120 -45"}}, [](Symbol* s) { return QVariant(s->YPos()); }, -45, -1, {}},
      {"XSize", {{3, "200 60"}}, [](Symbol* s) { return QVariant(s->XSize()); }, 200, -1, {}},
      {"ArrowAtEnd let", {}, [](Symbol* s) { s->setArrowAtEnd(true); return QVariant(); }, {}, 10, "0x0001"},
      {"ArrowAtStart let", {}, [](Symbol* s) { s->setArrowAtStart(false); return QVariant(); }, {}, 8, "0x0000"},
      {"TunnelAtStart let", {}, [](Symbol* s) { s->setTunnelAtStart(false); return QVariant(); }, {}, 6, "0x0000"},
      {"TunnelAtEnd let", {}, [](Symbol* s) { s->setTunnelAtEnd(true); return QVariant(); }, {}, 11, "0x0001"},
      {"ArrowAtEnd", {{87, "T"}}, [](Symbol* s) { return QVariant(s->ArrowAtEnd()); }, true, -1, {}},
      {"ArrowAtStart", {{86, "-1"}}, [](Symbol* s) { return QVariant(s->ArrowAtStart()); }, true, -1, {}},
      {"TunnelAtStart", {{88, "0x0001"}}, [](Symbol* s) { return QVariant(s->TunnelAtStart()); }, false, -1, {}},
      {"TunnelAtEnd", {{89, "1"}}, [](Symbol* s) { return QVariant(s->TunnelAtEnd()); }, true, -1, {}},
      {"LineStyle let", {}, [](Symbol* s) { s->setLineStyle(LSAUTOSTROR); return QVariant(); }, {}, 51, "0x13"},
      {"LineStyle 13", {{51, "13"}}, [](Symbol* s) { return QVariant(s->LineStyle()); }, 19, -1, {}},
      {"LineStyle 0X13", {{51, "0X13"}}, [](Symbol* s) { return QVariant(s->LineStyle()); }, 19, -1, {}},
      {"PenStyle let", {}, [](Symbol* s) { s->setPenStyle(PENSOLID); return QVariant(); }, {}, 12, "0x0"},
      {"FromCardinality", {{7, "0x5"}}, [](Symbol* s) { return QVariant(s->FromCardinality()); }, 5, -1, {}},
      {"ToCardinality let", {}, [](Symbol* s) { s->setToCardinality(CARDINALITYONEMULT); return QVariant(); }, {}, 9, "0x3"},
      {"SetFontHeight name", {}, [](Symbol* s) { s->SetFontHeight(10, FONT_FOR_NAME); return QVariant(); }, {}, 127, "0x000A"},
      {"SetFontHeight -1 all", {}, [](Symbol* s) { s->SetFontHeight(-1, FONT_FOR_ALL); return QVariant(); }, {}, 15, "0xFFFF"},
      {"GetFontHeight other", {{133, "0xFFFF"}}, [](Symbol* s) { return QVariant(s->GetFontHeight(FONT_FOR_OTHER)); }, -1, -1, {}},
      {"SetFontFlags GC", {}, [](Symbol* s) { s->SetFontFlags(SFTBOLD + SFTITALIC, FONT_FOR_GC); return QVariant(); }, {}, 131, "0x0006"},
      {"GetFontFlags GC", {{131, "0x0006"}}, [](Symbol* s) { return QVariant(s->GetFontFlags(FONT_FOR_GC)); }, 6, -1, {}},
      {"GetFontFlags no prefix", {{16, "0006"}}, [](Symbol* s) { return QVariant(s->GetFontFlags(FONT_FOR_ALL)); }, 0, -1, {}},
      {"SetFontFace part 7", {}, [](Symbol* s) { s->SetFontFace(QStringLiteral("Serif"), 7); return QVariant(); }, {}, 14, "Serif"},
      {"GetFontFace other", {{132, "Mono"}}, [](Symbol* s) { return QVariant(s->GetFontFace(FONT_FOR_OTHER)); }, "Mono", -1, {}},
  };
  for (const Case& c : cases) {
    symbolFields = c.before;
    imf->clear();
    EXPECT_EQ(c.use(sym.get()), c.result) << c.what;
    // called filters the journal by parts of member names, so "SetSymbolField" finds
    // QXSetSymbolField.
    const QStringList sets = called({QStringLiteral("SetSymbolField")});
    if (c.writtenField < 0) {
      EXPECT_TRUE(sets.isEmpty()) << c.what;
      continue;
    }
    // Comparing the whole list shows that a setter writes once, even where it had to read the pair
    // first.
    ASSERT_EQ(sets, QStringList{QStringLiteral("QXSetSymbolField")}) << c.what;
    // Takes the last call because a pair setter reads the field before it writes; no engine call
    // may follow the write.
    const auto& call = imf->calls().last();
    EXPECT_EQ(call.arguments[0].toInt(), kDiagramHandle) << c.what;
    EXPECT_EQ(call.arguments[1].toInt(), kSymbolHandle) << c.what;
    EXPECT_EQ(call.arguments[2].toInt(), c.writtenField) << c.what;
    EXPECT_EQ(call.arguments[3].toString(), c.written) << c.what;
  }
  // A pair without a blank is a type mismatch, and nothing is written.
  symbolFields = {{2, "120"}};
  imf->clear();
  // The mismatch arrives as plain 13, without the kBase that the wrapper's own errors carry.
  EXPECT_EQ(raisedBy([&] { sym->setXPos(1); }).number, 13);
  EXPECT_EQ(raisedBy([&] { sym->YPos(); }).number, 13);
  EXPECT_TRUE(called({QStringLiteral("SetSymbolField")}).isEmpty());
}

TEST_F(SymbolTest, ColourTable) {
  qx::com::Ptr<Symbol> sym = inState(Open);
  // A disabled colour reads 0; setting one enables it.
  colours[QStringLiteral("Fill")] = {0, 10, 20, 30};
  // If it were enabled, 10, 20, 30 would read as 0x1E140A; the enabled value of 0 is what turns
  // the answer into 0.
  EXPECT_EQ(sym->FillColor(), 0);
  EXPECT_FALSE(sym->FillColorEnabled());
  sym->setFillColor(0x123456);
  EXPECT_EQ(colours[QStringLiteral("Fill")].enabled, 1);
  EXPECT_EQ(sym->FillColor(), 0x123456);
  // Enable false then true keeps the components.
  sym->setFillColorEnabled(false);
  // The 0 comes from the flag alone. The components are still stored, which the read after
  // enabling again confirms.
  EXPECT_EQ(sym->FillColor(), 0);
  sym->setFillColorEnabled(true);
  EXPECT_EQ(sym->FillColor(), 0x123456);
  // A top byte set (a system colour) is dropped.
  sym->setPenColor(qint32(0x80FF0010));
  // From 0x80FF0010 the 0x80 is lost. The remaining bytes are blue 0xFF, green 0x00 and red 0x10,
  // lowest byte last.
  EXPECT_EQ(sym->PenColor(), 0xFF0010);
  const symbolcoding::Colour pen = colours[QStringLiteral("Pen")];
  EXPECT_EQ(pen.red, 0x10);
  EXPECT_EQ(pen.green, 0x00);
  EXPECT_EQ(pen.blue, 0xFF);
  sym->setFontColor(0x0000FF);
  EXPECT_EQ(sym->FontColor(), 0x0000FF);
  // The engine's calls carry the diagram and symbol handles and the components in order.
  const auto& last = imf->calls().last();
  EXPECT_EQ(last.member, QStringLiteral("QXGetSymbolFontColor"));
  EXPECT_EQ(last.arguments[0].toInt(), kDiagramHandle);
  EXPECT_EQ(last.arguments[1].toInt(), kSymbolHandle);

  // The second call of an Enabled let is skipped when the first fails.
  for (const char* member : {"FillColorEnabled", "PenColorEnabled"}) {
    // Makes the engine's colour reads fail with result 9. An Enabled setter reads the colour
    // first, to keep its components, and then writes it back with the new flag.
    getColourResult = 9;
    imf->clear();
    // Set by name through the dispatch interface, which lets one loop serve both properties.
    const Raised r = raisedBy([&] { qx::com::put(sym, member, false); });
    EXPECT_EQ(r.number, kBase + 4096 + 9) << member;
    // Matches any member with QXSetSymbol in its name, so a write to either colour would show.
    // Writing after a failed read would store components that were never fetched.
    EXPECT_TRUE(called({QStringLiteral("QXSetSymbol")}).isEmpty()) << member;
    EXPECT_EQ(called({QStringLiteral("QXGetSymbol")}).size(), 1) << member;
    getColourResult = 0;
  }
}

// On a quiet diagram the symbol is created with QXCreateSymbolDGX. If the engine's mode has the
// 0x40 bit, that call is enclosed by two mode changes; without the bit the mode is read and left
// alone. Each case runs with a successful and a failing create.
TEST_F(SymbolTest, QuietCreateTurnsTheDuplicateCheckBackOnOnEveryPath) {
  // Makes a new quiet diagram for each row. CreateQuiet puts it in DGX mode, which is what sends
  // CreateSymbol down the quiet path.
  auto quietDiagram = [&] {
    dgm = qx::com::makePtr<Diagram>();
    dgm->SetQXClass(1);
    dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
    diagramFields[14] = QStringLiteral("12");
    diagramFields[21] = QStringLiteral("4");
    dgm->CreateQuiet(QStringLiteral("Quiet"), 4);
    EXPECT_TRUE(dgm->DGXMode());
  };
  // The third row has 0x2 without 0x40, so a test for any nonzero mode in place of the one bit
  // would fail there.
  const struct {
    qint32 mode;
    qint32 result;
    QStringList members;
  } rows[] = {
      {0x40, 0, {"QXGetIMFMode", "QXSetIMFMode", "QXCreateSymbolDGX", "QXSetIMFMode"}},
      {0x40 | 0x2, 77, {"QXGetIMFMode", "QXSetIMFMode", "QXCreateSymbolDGX", "QXSetIMFMode"}},
      {0x2, 0, {"QXGetIMFMode", "QXCreateSymbolDGX"}},
      {0x2, 77, {"QXGetIMFMode", "QXCreateSymbolDGX"}},
  };
  for (const auto& row : rows) {
    quietDiagram();
    // Mode and result are set after the diagram exists, so they act on the symbol's create and not
    // on the diagram's.
    imfMode = row.mode;
    createSymbolResult = row.result;
    qx::com::Ptr<Symbol> sym = boundTo(dgm);
    // Drops the calls that made the diagram, which may not count in the journal below.
    imf->clear();
    const Raised r = raisedBy([&] { sym->CreateSymbol(QStringLiteral("New"), 7); });
    // Result 77 is raised as kBase + 4096 + 77; result 0 raises nothing.
    EXPECT_EQ(r.number, row.result ? kBase + 4096 + row.result : 0);
    // Keeps mode and create calls in the order they were made and leaves out the others.
    const QStringList journal = called({QStringLiteral("IMFMode"), QStringLiteral("CreateSymbol")});
    EXPECT_EQ(journal, row.members) << "mode " << row.mode << " result " << row.result;
    QList<qint32> modes;
    for (const auto& c : imf->calls())
      if (c.member == QLatin1String("QXSetIMFMode")) modes << c.arguments[0].toInt();
    // 0x20000 goes out before the create and 0x10000 after it, in the failing row as well. The
    // second is the one that turns the check back on, so it has to be sent before the error leaves
    // CreateSymbol.
    if (row.mode & 0x40) EXPECT_EQ(modes, (QList<qint32>{0x20000, 0x10000}));
    // The wrapper's own create path: the ordinary call on a windowed diagram, no mode calls.
  }
  dgm = bound(kOpenDiagram);
  // The last row left 77 here, which would make this create fail.
  createSymbolResult = 0;
  qx::com::Ptr<Symbol> sym = boundTo(dgm);
  imf->clear();
  sym->CreateSymbol(QStringLiteral("New"), 7);
  EXPECT_EQ(called({QStringLiteral("IMFMode"), QStringLiteral("CreateSymbol")}), QStringList{QStringLiteral("QXCreateSymbol")});
  // The wrapper takes over the handle the engine gave, and from then on answers as an open symbol,
  // hence the key suffix "W" below.
  EXPECT_EQ(sym->Handle(), createdSymbolHandle);
  EXPECT_EQ(sym->GetDdId(), 0) << "the stored ddId stays 0";
  EXPECT_EQ(sym->ddId(), 5) << "the identity the engine reports";
  EXPECT_EQ(sym->GetKeySuffix(), QStringLiteral("W"));
}

// The wrapper has a parent, so the error is 8198 for a diagram that is not open and not 8194 for a
// missing one. The check comes before the create call.
TEST_F(SymbolTest, CreateOnADiagramThatIsNotOpenCreatesNothing) {
  dgm = bound(kClosedDiagram);
  qx::com::Ptr<Symbol> sym = boundTo(dgm);
  imf->clear();
  const Raised r = raisedBy([&] { sym->CreateSymbol(QStringLiteral("New"), 7); });
  EXPECT_EQ(r.number, kBase + 8198);
  EXPECT_TRUE(r.source.endsWith(QLatin1String(".Symbol.CreateSymbol")));
  EXPECT_TRUE(called({QStringLiteral("CreateSymbol")}).isEmpty());
}

TEST_F(SymbolTest, CreateSetsEveryFlaggedDefault) {
  // Owner has the 8 in its flags and true as third argument, Notes has neither. Only Owner's
  // default may be written.
  setMetaProperties({property(QStringLiteral("Owner"), 8 | 1, true, QStringLiteral("Nobody")),
                     property(QStringLiteral("Notes"), 1, false, QStringLiteral("never"))});
  // A value that is already there shows that the default replaces it and does not just fill a gap.
  symbolAttributes[QStringLiteral("Owner")] = QStringLiteral("Someone");
  dgm = bound(kOpenDiagram);
  qx::com::Ptr<Symbol> sym = boundTo(dgm);
  sym->CreateSymbol(QStringLiteral("New"), 7);
  EXPECT_EQ(symbolAttributes.value(QStringLiteral("Owner")), QStringLiteral("Nobody")) << "set whatever it held";
  EXPECT_FALSE(symbolAttributes.contains(QStringLiteral("Notes")));
}

TEST_F(SymbolTest, EachChangingMemberMarksTheParentDiagramModified) {
  const struct {
    const char* what;
    std::function<void(Symbol*)> change;
  } rows[] = {
      {"SetField", [](Symbol* s) { s->SetField(2, QStringLiteral("1 2")); }},
      {"XPos", [](Symbol* s) { s->setXPos(3); }},
      {"ArrowAtEnd", [](Symbol* s) { s->setArrowAtEnd(true); }},
      {"LineStyle", [](Symbol* s) { s->setLineStyle(LSARC); }},
      {"FillColor", [](Symbol* s) { s->setFillColor(1); }},
      {"FillColorEnabled", [](Symbol* s) { s->setFillColorEnabled(true); }},
      {"PenColor", [](Symbol* s) { s->setPenColor(1); }},
      {"PenColorEnabled", [](Symbol* s) { s->setPenColorEnabled(false); }},
      {"FontColor", [](Symbol* s) { s->setFontColor(1); }},
      {"SetFontFace", [](Symbol* s) { s->SetFontFace(QStringLiteral("Serif"), FONT_FOR_NAME); }},
      {"SetFontHeight", [](Symbol* s) { s->SetFontHeight(12, FONT_FOR_NAME); }},
      {"SetFontFlags", [](Symbol* s) { s->SetFontFlags(SFTBOLD, FONT_FOR_NAME); }},
      {"SetProperty", [](Symbol* s) { s->SetProperty(QStringLiteral("Owner"), QStringLiteral("Me")); }},
  };
  // The modified state stays on once set, so a shared diagram would hide a member that fails to
  // set it. Each row therefore starts from a new open symbol.
  for (const auto& row : rows) {
    qx::com::Ptr<Symbol> sym = inState(Open);
    // Without this check a diagram that was modified from the start would let the row pass for
    // nothing.
    ASSERT_FALSE(dgm->isModified()) << row.what;
    row.change(sym.get());
    EXPECT_TRUE(dgm->isModified()) << row.what;
  }
  // Reads leave it alone; so does a create that fails.
  qx::com::Ptr<Symbol> sym = inState(Open);
  sym->XPos();
  sym->FillColor();
  // FONT_FOR_ALL reads its height from field 15. Without a value there GetFontHeight would raise,
  // as the open state in the first table shows.
  symbolFields[15] = QStringLiteral("0x005A");
  sym->GetFontHeight(FONT_FOR_ALL);
  EXPECT_FALSE(dgm->isModified());
  createSymbolResult = 3;
  dgm = bound(kOpenDiagram);
  qx::com::Ptr<Symbol> failed = boundTo(dgm);
  EXPECT_NE(raisedBy([&] { failed->CreateSymbol(QStringLiteral("x"), 7); }).number, 0);
  EXPECT_FALSE(dgm->isModified());
  createSymbolResult = 0;
  // Uses the same diagram as the failed create, so the modified state seen next is due to the
  // successful create alone.
  qx::com::Ptr<Symbol> created = boundTo(dgm);
  created->CreateSymbol(QStringLiteral("x"), 7);
  EXPECT_TRUE(dgm->isModified());
}

// The cache does not keep a symbol alive. A symbol that ends removes its own entry and closes
// itself in the engine, and releasing the diagram's symbols closes and detaches wrappers that
// others still hold.
TEST_F(SymbolTest, TheDiagramsCacheDetachesAndTheEndRemovesTheEntry) {
  qx::com::Ptr<Symbol> sym = inState(Open);
  dgm->AddSymbolToCollection(qx::com::ObjectRef(sym));
  // The key begins with the suffix W of an open symbol and ends with its handle in hexadecimal: 42
  // is 002A.
  EXPECT_EQ(sym->GetCacheKey(), QStringLiteral("WFFFF002A"));
  EXPECT_EQ(dgm->FindSymbolByHandle(kSymbolHandle).get(), sym.get());
  EXPECT_EQ(dgm->symbolCount(), 1);
  imf->clear();
  // Drops the last reference. Had the cache counted as an owner, the symbol would live on and no
  // QXCloseSymbol would be recorded.
  sym.reset();
  EXPECT_EQ(dgm->symbolCount(), 0) << "an ended symbol leaves the cache";
  EXPECT_EQ(imf->members(), QStringList{QStringLiteral("QXCloseSymbol")});

  sym = inState(Open);
  dgm->AddSymbolToCollection(qx::com::ObjectRef(sym));
  imf->clear();
  // The test still holds sym, so the wrapper outlives this call, but without handle or parent.
  // QXClass needs neither and goes on answering 2.
  dgm->ReleaseSymbols();
  EXPECT_EQ(imf->members(), QStringList{QStringLiteral("QXCloseSymbol")});
  EXPECT_EQ(sym->Handle(), 0);
  EXPECT_EQ(sym->QXClass(), 2);
  EXPECT_EQ(raisedBy([&] { sym->name(); }).number, kBase + 8194);
  EXPECT_FALSE(sym->parentDiagram());
  // The encyclopedia's end is noticed: the wrapper is detached.
  sym = inState(Open);
  ency->CloseEncyclopedia();
  // Gives up the fixture's own reference, so nothing after this point in the test can use ency.
  ency.reset();
  EXPECT_EQ(raisedBy([&] { sym->ddId(); }).number, kBase + 8194);
}

TEST_F(SymbolTest, ReleaseOfABoundOrOrphanedWrapper) {
  qx::com::Ptr<Symbol> sym = inState(Bound);
  imf->clear();
  // A bound wrapper has neither handle nor definition, so releasing it is allowed and reaches no
  // engine member.
  EXPECT_EQ(raisedBy([&] { sym->ReleaseSymbol(); }).number, 0);
  EXPECT_TRUE(imf->members().isEmpty());
  // A handle given while the diagram is not open stays; only the definition goes.
  dgm = bound(kClosedDiagram);
  sym = boundTo(dgm);
  sym->SetDdId(kSymbolId);
  // The diagram is closed, so this opens the definition and leaves the symbol's handle at 0.
  sym->OpenSymbol();
  sym->SetHandle(9);
  imf->clear();
  // The definition is let go, but handle 9 is neither cleared nor closed, because the parent
  // diagram is not open.
  sym->ReleaseSymbol();
  EXPECT_EQ(sym->Handle(), 9);
  EXPECT_FALSE(sym->definitionObject());
  EXPECT_TRUE(called({QStringLiteral("CloseSymbol")}).isEmpty());
}

// Sameness is decided by ddId and not by object. The second definition also has id 5, so the first
// one is kept; the one with id 6 replaces it.
TEST_F(SymbolTest, SetDefinitionObjectKeepsTheOneItHoldsForTheSameItem) {
  qx::com::Ptr<Symbol> sym = inState(Bound);
  auto first = qx::com::makePtr<Definition>();
  first->SetDdId(5);
  auto second = qx::com::makePtr<Definition>();
  second->SetDdId(5);
  auto other = qx::com::makePtr<Definition>();
  other->SetDdId(6);
  sym->SetDefinitionObject(qx::com::ObjectRef(first));
  sym->SetDefinitionObject(qx::com::ObjectRef(second));
  EXPECT_EQ(sym->definitionObject().get(), first.get());
  sym->SetDefinitionObject(qx::com::ObjectRef(other));
  EXPECT_EQ(sym->definitionObject().get(), other.get());
}

// qxdesign's rectangle, scripted: what the wrapper passes and hands back.
class ScriptedRect : public QxdesignCalls {
 public:
  // One entry for each call: diagram handle, symbol handle and the single flag as it arrived.
  QList<QList<qint32>> calls;
  // Gives four different coordinates and a result of 17, so a swapped corner or a changed return
  // value would show in the test.
  qint32 GetSymNameTextRectWhenInsideSymbol(qint32 hDgm, qint32 hSym, qint32* l, qint32* t, qint32* r, qint32* b,
                                            qint16 single) override {
    calls << QList<qint32>{hDgm, hSym, single};
    *l = 1;
    *t = 2;
    *r = 3;
    *b = 4;
    return 17;
  }
};

TEST_F(SymbolTest, NameTextRectComesFromQxdesignUnchanged) {
  auto rect = std::make_shared<ScriptedRect>();
  auto previous = setQxdesignCalls(rect);
  // Puts the earlier implementation back however the test ends, including the early return of a
  // failed ASSERT; otherwise later tests would get the scripted one.
  const auto restore = qScopeGuard([&] { setQxdesignCalls(previous); });
  qx::com::Ptr<Symbol> sym = inState(Open);
  // These start at 0, so the 1 to 4 found afterwards must have been written through the
  // references.
  QVariant l = 0, t = 0, r = 0, b = 0;
  // Goes through the dispatch interface, so the coordinates must make the way back into the
  // caller's variants and not just into native integers.
  const QVariant result = qx::com::call(sym, "GetNameTextRect",
                                        {qx::com::byRef(l), qx::com::byRef(t), qx::com::byRef(r), qx::com::byRef(b), true});
  EXPECT_EQ(result.toInt(), 17);
  EXPECT_EQ(QList<qint32>({l.toInt(), t.toInt(), r.toInt(), b.toInt()}), QList<qint32>({1, 2, 3, 4}));
  ASSERT_EQ(rect->calls.size(), 1);
  // The true passed above reaches qxdesign as -1, the 16-bit form of a Visual Basic True, and not
  // as 1.
  EXPECT_EQ(rect->calls[0], QList<qint32>({kDiagramHandle, kSymbolHandle, -1}));
  // A detached wrapper fails reading its diagram.
  sym = inState(Detached);
  qint32 a = 0, c = 0, d = 0, e = 0;
  const Raised raised = raisedBy([&] { sym->GetNameTextRect(a, c, d, e, false); });
  EXPECT_EQ(raised.number, kBase + 8194);
  // GetNameTextRect has no state error of its own here: the failure comes from reading the diagram
  // and keeps that procedure's name.
  EXPECT_TRUE(raised.source.endsWith(QLatin1String(".Symbol.Diagram")));
}

}  // namespace
}  // namespace qx::main::test
