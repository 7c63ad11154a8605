// The Encyclopedia's item members: creating definitions (type check, failures with their
// texts, direct creation), the result lists it hands out, the engine's current diagram,
// activating a diagram, renaming and the relation metric.
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"
#include "main/objectmodel/tests/QXObjectsFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <functional>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// Exercises the Encyclopedia members that create, list, activate, rename and relate items. Most
// tests work on the sample encyclopedia that the fixture opens; the current-diagram tests and part
// of the metric test put a recording engine with prepared answers in its place. raisedBy turns a
// raised error into a Raised value, so number, source and text can be checked one by one, and
// engineCallsDuring shows which engine calls a member made. Expected error numbers are offsets
// from this base.
constexpr qint32 kBase = qx::com::vbObjectError;

struct Raised {
  qint32 number = 0;
  QString source, description;
};
// Returns number 0 and empty texts when nothing is raised. Only ComError is caught; another
// exception would escape and fail the test.
Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}

// Gives 0 when the metamodel has no type of the class, which the caller rules out before using the
// result.
qint32 maxType(qint32 itemClass) {
  qint32 highest = 0;
  for (const qx::engine::MetaType* t : EngineState::instance().encyclopedia()->metamodel().types(itemClass))
    highest = std::max(highest, t->number);
  return highest;
}

TEST_F(EncyclopediaTest, CreateDefinitionChecksTheTypeAgainstTheMetadataMaximum) {
  useMainStrings({{73, QStringLiteral("Invalid type.")}});
  const qint32 highest = maxType(3);
  ASSERT_GT(highest, 0);
  QString name = QStringLiteral("Brand new");
  // One above the maximum is the lowest number that must be refused, so this and the highest type
  // below test both sides of the limit.
  qint32 tooHigh = highest + 1;
  Raised r;
  // raisedBy sits inside, so the error is caught before it can cut short the recording of engine
  // calls.
  const QStringList calls = engineCallsDuring([&] { r = raisedBy([&] { ency->CreateDefinition(name, tooHigh); }); });
  EXPECT_EQ(r.number, kBase + 8207);
  EXPECT_TRUE(r.source.endsWith("Encyclopedia.CreateDefinition")) << r.source.toStdString();
  EXPECT_EQ(r.description, "Invalid type.");
  // The type check has to come before creation: no QXCreate call may have reached the engine.
  for (const QString& call : calls) EXPECT_FALSE(call.startsWith("QXCreate")) << call.toStdString();

  // The highest type itself is accepted (whatever the engine then says of the name).
  qint32 highestType = highest;
  QString other = QStringLiteral("Brand new at the top");
  r = raisedBy([&] { ency->CreateDefinition(other, highestType); });
  // Also holds when the creation succeeds, since r.number is then 0.
  EXPECT_NE(r.number, kBase + 8207);
}

TEST_F(EncyclopediaTest, CreateDefinitionOfADuplicateNamePutsString801BeforeTheEnginesText) {
  useMainStrings({{801, QStringLiteral("The name is in use: ")}});
  // Cached and direct creation must report a duplicate in the same way, with the offset 4096 + 62
  // = 4158.
  for (const bool direct : {false, true}) {
    ency->SetDirectCreate(direct);
    QString name = QStringLiteral("Order to Cash");
    qint32 type = typeNumber(3, QStringLiteral("Process"));
    const Raised r = raisedBy([&] { ency->CreateDefinition(name, type); });
    EXPECT_EQ(r.number, kBase + 4096 + 62) << "direct " << direct;
    EXPECT_TRUE(r.source.endsWith("Encyclopedia.CreateDefinition")) << r.source.toStdString();
    EXPECT_TRUE(r.description.startsWith("The name is in use: ")) << r.description.toStdString();
    EXPECT_GT(r.description.size(), QStringLiteral("The name is in use: ").size()) << "the engine error's text follows";
    // A refused creation must not leave a wrapper in the cache.
    EXPECT_EQ(ency->DefinitionCount(), 0);
  }
}

// With the shipped texts, which end in a full stop: the engine's text follows after a blank.
TEST_F(EncyclopediaTest, ARefusedNameReadsAsOurSentenceThenTheEnginesAfterABlank) {
  // The last column is the number of the string that has to lead the message. A name of two blanks
  // counts as empty, and 300 characters are too many.
  const struct {
    const char* what;
    QString name;
    qint32 text;
  } cases[] = {
      {"a name in use", QStringLiteral("Order to Cash"), 801},
      {"an empty name", QStringLiteral("  "), 802},
      {"a name too long", QString(300, u'x'), 800},
  };
  // The start of the engine's part: string 352 and an opening bracket. What follows differs by
  // case and is not compared.
  const QString engineText = LocalString(352) + QStringLiteral(" (");
  for (const bool direct : {false, true}) {
    ency->SetDirectCreate(direct);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (direct ? ", direct" : ""));
      QString name = c.name;
      qint32 type = typeNumber(3, QStringLiteral("Process"));
      const Raised r = raisedBy([&] { ency->CreateDefinition(name, type); });
      const QString lead = LocalString(c.text);
      // The blank is expected after a full stop, so the test first makes sure that the shipped
      // text ends in one. The test above uses a lead that brings its own blank.
      ASSERT_TRUE(lead.endsWith(u'.')) << lead.toStdString();
      EXPECT_TRUE(r.description.startsWith(lead + u' ' + engineText)) << r.description.toStdString();
    }
  }
}

TEST_F(EncyclopediaTest, DirectCreationLeavesTheWrapperUncached) {
  ency->SetDirectCreate(true);
  QString name = QStringLiteral("Made directly");
  qint32 type = typeNumber(3, QStringLiteral("Process"));
  qx::com::Ptr<Definition> def = ency->CreateDefinition(name, type).ptr<Definition>();
  ASSERT_TRUE(def);
  EXPECT_NE(def->Handle(), 0);
  EXPECT_FALSE(def->ReadOnly());
  EXPECT_EQ(def->QXClass(), 3);
  // The wrapper is open and writable but not in the cache, so def is what keeps it alive here.
  EXPECT_EQ(ency->DefinitionCount(), 0);
}

TEST_F(EncyclopediaTest, ListMembersHandOutUnreadListsOfTheirKind) {
  QString pattern = QStringLiteral("Order*");
  // A definition type's number also serves for the filtered diagrams, because that list is made
  // but not read.
  qint32 type = typeNumber(3, QStringLiteral("Process"));
  const struct {
    const char* what;
    std::function<qx::com::ObjectRef()> make;
  } cases[] = {
      {"GetAllDefinitions", [&] { return ency->GetAllDefinitions(); }},
      {"GetFilteredDefinitions", [&] { return ency->GetFilteredDefinitions(pattern, type); }},
      {"GetAllDiagrams", [&] { return ency->GetAllDiagrams(); }},
      {"GetFilteredDiagrams", [&] { return ency->GetFilteredDiagrams(pattern, type); }},
  };
  for (const auto& c : cases) {
    qx::com::ObjectRef list;
    // Making a list must not touch the engine; reading is left to a later call such as ReadAll.
    const QStringList calls = engineCallsDuring([&] { list = c.make(); });
    EXPECT_TRUE(calls.isEmpty()) << c.what << ": " << calls.join(' ').toStdString();
    ASSERT_TRUE(list.as<QXObjects>()) << c.what;
    EXPECT_EQ(qx::com::get(list, "Count").toInt(), 0) << c.what;
    // Count 0 alone could mean a list that was read and found empty; Complete being False shows
    // that it has not been read.
    EXPECT_FALSE(qx::com::get(list, "Complete").toBool()) << c.what;
  }
  // The filtered definitions read what the filter selects.
  qx::com::Ptr<QXObjects> list = ency->GetFilteredDefinitions(pattern, type).ptr<QXObjects>();
  list->ReadAll();
  // Without at least one entry the loop below would pass without checking anything.
  ASSERT_GE(list->Count(), 1);
  for (const QVariant& v : list->NewEnum()) EXPECT_TRUE(qx::com::get(v, "name").toString().startsWith("Order"));
}

// The engine's current diagram 42 under handle 5, held read-only or writable.
class CurrentDiagramTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    EncyclopediaTest::SetUp();
    imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    // Replaced after the base setup, which has already made ency with the fixture's own engine.
    state().gImfEngine = imf;
    // Answers write output arguments in place and return the engine's code, 0 for success; here
    // the handle 5 goes into the first argument.
    imf->answer("QXGetCurrentDiagram", [](QVariantList& a) {
      a[0] = 5;
      return 0;
    });
    // The second argument is the field number. Field 14 is answered with the identity 42, other
    // fields with the letter in readOnly. The member is read at the time of the call, so a test
    // can change it after SetUp.
    imf->answer("QXGetDiagramField", [this](QVariantList& a) {
      a[2] = a[1].toInt() == 14 ? QStringLiteral("42") : readOnly;
      return 0;
    });
    imf->answer("QXFindWindowById", 1);
  }
  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  QString readOnly = QStringLiteral("F");
};

TEST_F(CurrentDiagramTest, ReadOnlyGivesANewWrapperEachTime) {
  readOnly = QStringLiteral("T");
  qx::com::ObjectRef first = ency->GetCurrentDiagram();
  qx::com::ObjectRef second = ency->GetCurrentDiagram();
  ASSERT_TRUE(first && second);
  // Both wrappers are held at once, so different pointers prove that the second call did not reuse
  // the first one.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(qx::com::get(first, "ddId").toInt(), 42);
  EXPECT_EQ(qx::com::get(first, "Handle").toInt(), 5);
  // Read-only wrappers of the current diagram stay out of the cache, which is why each call makes
  // its own.
  EXPECT_EQ(ency->DiagramCount(), 0);
  EXPECT_TRUE(FakeDiagram::calls().contains("OpenDiagram 42 5"));
}

TEST_F(CurrentDiagramTest, WritableGivesTheCachedWrapperAndKeepsTheOpeningMode) {
  for (const bool mode : {true, false}) {
    ency->setOpenObjectsAsReadOnly(mode);
    // The log is shared by all fake diagrams; clearing it makes sure that the AfterDiagramOpened
    // found below belongs to this round.
    FakeDiagram::calls().clear();
    qx::com::ObjectRef first = ency->GetCurrentDiagram();
    qx::com::ObjectRef second = ency->GetCurrentDiagram();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(qx::com::call(first, "GetKeySuffix").toString(), "W") << "taken writable";
    // The letter is W in both rounds, even with the public flag set to read-only, and the flag
    // must have its old value afterwards.
    EXPECT_EQ(ency->openObjectsAsReadOnly(), mode);
    EXPECT_TRUE(FakeDiagram::calls().contains("AfterDiagramOpened 42 5")) << "a wrapper with no handle is bound";
  }
}

TEST_F(CurrentDiagramTest, NoCurrentDiagramOrUnreadableFieldsGiveNothing) {
  imf->answer("QXGetCurrentDiagram", 1);
  EXPECT_TRUE(ency->GetCurrentDiagram().isNothing());
  // Replaces the failing answer: the engine now reports success, and the field reads fail with
  // code 3 instead.
  imf->answer("QXGetCurrentDiagram", 0);
  imf->answer("QXGetDiagramField", 3);
  EXPECT_TRUE(ency->GetCurrentDiagram().isNothing());
}

// QXUI as far as SetActiveDiagram uses it: the window it activates answers with its handle.
class FakeQXUI : public QXUI {
  Q_OBJECT
 public:
  // Static because the factory makes the FakeQXUI objects and the test has no instance to set;
  // they all share this one value.
  static qint32& activeHandle() {
    static qint32 h = 0;
    return h;
  }
  // Gives the handle back when it is the active one and 0 otherwise, which SetActiveDiagram turns
  // into True or False.
  qint32 SetActiveDiagramWindow(qint32 handle) override { return handle == activeHandle() ? handle : 0; }
};

TEST_F(CurrentDiagramTest, SetActiveDiagramByWindowHandleOrExternalEditor) {
  // The earlier factory is kept and put back at the end, so later tests do not get the fake.
  const QXUIFactory previousQXUI = setQXUIFactory([] { return qx::com::Ptr<QXUI>(new FakeQXUI); });
  auto dgm = qx::com::makePtr<FakeDiagram>();
  dgm->id = 42;
  qx::com::ObjectRef ref(dgm);
  dgm->handle = 7;
  FakeQXUI::activeHandle() = 7;
  EXPECT_TRUE(ency->SetActiveDiagram(ref));
  // The diagram still has handle 7, so the fake answers 0 and the result is False.
  FakeQXUI::activeHandle() = 8;
  EXPECT_FALSE(ency->SetActiveDiagram(ref));
  // Not in a window and not of an external editor's type: False (no main window here).
  dgm->handle = 0;
  // Handle 0 leads to the question whether an external editor owns the type; 0 in the second
  // argument says no.
  imf->answer("QXIsThisaVOXDiagramType", [](QVariantList& a) {
    a[1] = 0;
    return 0;
  });
  EXPECT_FALSE(ency->SetActiveDiagram(ref));
  setQXUIFactory(previousQXUI);
}

TEST_F(EncyclopediaTest, RenameItemRefusesAFrozenOrMissingItem) {
  const qint32 id = idOf("Process", "Order to Cash");
  {
    // The block ends the wrapper before RenameItem runs, so the refusal comes from the frozen mark
    // and not from a wrapper still held here.
    qx::com::Ptr<Definition> def = lookup(id);
    qx::com::put(def, "Frozen", true);
  }
  EXPECT_FALSE(ency->RenameItem(id, QStringLiteral("Renamed")));
  // idOf gives 0 for a name that is not found.
  EXPECT_EQ(idOf("Process", "Renamed"), 0);
  EXPECT_NE(idOf("Process", "Order to Cash"), 0) << "the name is unchanged";
  // An unknown identity is answered with False, not with an error.
  EXPECT_FALSE(ency->RenameItem(987654, QStringLiteral("Nothing there")));
  // The public opening mode must be as it was, even after refused renames.
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
}

TEST_F(EncyclopediaTest, RenameItemRenamesAnItemItCanLock) {
  const qint32 id = idOf("Process", "Order to Cash");
  ASSERT_NE(id, 0);
  EXPECT_TRUE(ency->RenameItem(id, QStringLiteral("Order to Payment")));
  // The same identity under the new name shows that the item was renamed in place, not copied.
  EXPECT_EQ(idOf("Process", "Order to Payment"), id);
  EXPECT_EQ(idOf("Process", "Order to Cash"), 0);
}

TEST_F(EncyclopediaTest, RelationMetricNeedsTwoObjectsAndAsksFor4000Characters) {
  useMainStrings({{182, QStringLiteral("Both objects are needed.")}});
  QVariant nothing = qx::com::nothing();
  QVariant some = qx::com::toVariant(lookup(idOf("Process", "Order to Cash")));
  QVariant notAnObject = 5;
  // Nothing and a plain number are refused alike, as the first or as the second object.
  for (auto* pair : {&nothing, &notAnObject}) {
    const Raised r = raisedBy([&] { ency->GetRelationMetric(some, *pair, 0, 1, 19); });
    EXPECT_EQ(r.number, kBase + 8194);
    EXPECT_TRUE(r.source.endsWith("Encyclopedia.GetRelationMetric")) << r.source.toStdString();
    EXPECT_EQ(r.description, "Both objects are needed.");
    const Raised reversed = raisedBy([&] { ency->GetRelationMetric(*pair, some, 0, 1, 19); });
    EXPECT_EQ(reversed.number, kBase + 8194);
  }

  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  // Replaced only now, because the lookup above needs the fixture's engine to open a real
  // definition.
  state().gImfEngine = imf;
  imf->answer("QXGetRelationMetricValue", [](QVariantList& a) {
    // The result text goes into the ninth argument; the blanks around it must be gone in what the
    // caller gets, "12".
    a[8] = QStringLiteral("  12  ");
    return 0;
  });
  // A character count of 0 stands for the default: the engine must see 4000, both as the count and
  // as its tenth argument. The other two values pass through unchanged.
  QVariant fieldType = 78, chars = 0, decimals = 2;
  QVariant other = qx::com::toVariant(qx::com::makePtr<FakeDiagram>());
  EXPECT_EQ(qx::com::call(ency, "GetRelationMetric",
                          {qx::com::byRef(some), qx::com::byRef(other), 3, 2, 30, qx::com::byRef(fieldType),
                           qx::com::byRef(chars), qx::com::byRef(decimals)})
                .toString(),
            "12");
  const QVariantList args = imf->calls().last().arguments;
  EXPECT_EQ(args[5].toInt(), 78);
  EXPECT_EQ(args[6].toInt(), 4000);
  EXPECT_EQ(args[7].toInt(), 2);
  EXPECT_EQ(args[9].toInt(), 4000);
  // Without the optional arguments: the automatic field type and 4000 characters.
  qx::com::call(ency, "GetRelationMetric", {qx::com::byRef(some), qx::com::byRef(other), 3, 2, 30});
  EXPECT_EQ(imf->calls().last().arguments[5].toInt(), 65);
  EXPECT_EQ(imf->calls().last().arguments[6].toInt(), 4000);
  // The variables still hold the definition's wrapper, which closes through the recording engine
  // when they go; 0 lets that close succeed.
  imf->answer("QXCloseDefinition", 0);
}

}  // namespace
}  // namespace qx::main::test

#include "test_encyclopedia_items.moc"
