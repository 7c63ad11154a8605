// A definition's data XML, its related items and export, and the relational property lists
// (OfCollection), over the engine's own objects and a fresh copy of the sample with the
// engine's metamodel seen through a keyed stand-in.
#include "main/objectmodel/tests/DataXmlFakes.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/OfCollection.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/FaultInjection.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>

#include <functional>

namespace qx::main::test {
namespace {

constexpr qint32 kBase = qx::com::vbObjectError;

struct Raised {
  qint32 number = 0;
  QString source, description;
};
// Catches ComError only. A call that succeeds gives number 0 and empty texts, so comparing the
// number with 0 is the test for success.
Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}

class DataXmlTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    // The base comes first because it provides ency, which receives the metamodel at the end of
    // this method.
    EncyclopediaTest::SetUp();
    state().gServicesEngine = NewServicesEngine();
    metaModel = qx::com::makePtr<XMetaModel>();
    metaModel->adjust = [this](qint32 itemClass, qint32 type, XMetaProperty& p) {
      // The Attributes of an Entity name each attribute by its Entity (the owner's name) and
      // its own typed name.
      if (itemClass == 3 && type == typeNumber(3, "Entity") && p.name == QLatin1String("Attributes")) {
        auto keyed = qx::com::makePtr<KeyedList>();
        // Two segments make up the full name: Entity is filled from the owner's Name and Name from
        // the typed text, marked "*". Typing Number on the Customer entity therefore gives
        // "Customer.Number".
        auto entity = qx::com::makePtr<XKeyedBy>();
        entity->keyedName = "Entity";
        entity->fromName = "Name";
        auto own = qx::com::makePtr<XKeyedBy>();
        own->keyedName = "Name";
        own->fromName = "*";
        keyed->add("Entity", qx::com::toVariant(entity));
        keyed->add("Name", qx::com::toVariant(own));
        p.keyedBy = qx::com::ObjectRef(keyed);
      }
      // The hook is read at each call, not copied, so a test may replace adjust halfway and the
      // properties fetched from then on follow the new rule.
      if (adjust) adjust(itemClass, type, p);
    };
    ency->SetMetaModel(metaModel);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, before the base fixture goes.
    state().gServicesEngine.reset();
    EncyclopediaTest::TearDown();
  }

  qx::com::Ptr<Definition> customer() { return lookup(idOf("Entity", "Customer")); }
  // Asks the definition for the collection anew at each call. Tests rely on this to see the text
  // SetProperty stored, or the effect of a changed adjust hook, which a list fetched earlier would
  // not show.
  qx::com::Ptr<OfCollection> attributesOf(const qx::com::Ptr<Definition>& d) {
    return qx::com::ptrCast<OfCollection>(qx::com::Ptr<qx::com::Object>(d->GetPropertyAsCollection("Attributes").object()));
  }
  static QStringList namesOf(const qx::com::Ptr<OfCollection>& list) {
    QStringList names;
    for (const QVariant& item : list->NewEnum()) names << qx::com::get(item, "name").toString();
    return names;
  }

  qx::com::Ptr<XMetaModel> metaModel;
  // Empty unless a test sets it, which is why it is tested before the call.
  std::function<void(qint32, qint32, XMetaProperty&)> adjust;
};

// ---- data document ------------------------------------------------------------------------------

TEST_F(DataXmlTest, DataDocumentIsEscapedAndHoldsEveryPropertyInMetamodelOrder) {
  // Holds the characters that matter in XML. Ampersand, quotes and angle brackets must be escaped,
  // while the apostrophe stays as it is because the attribute is delimited by double quotes.
  QString name = "A&B \"q\" <x> it's";
  qint32 type = typeNumber(3, "Entity");
  auto made = qx::com::ptrCast<Definition>(qx::com::Ptr<qx::com::Object>(ency->CreateDefinition(name, type).object()));
  ASSERT_TRUE(made);
  // Saved first, since the ddId attribute expected in the head exists only after Save.
  made->Save();
  const QString head = QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-16\" ?><QXEdit ddId=\"%1\" Name=\"A&amp;B &quot;q&quot; "
                           "&lt;x&gt; it's\" Class=\"3\" Type=\"%2\" TypeName=\"Entity\">")
                           .arg(made->ddId())
                           .arg(type);
  QString expected = head;
  const QVariantList props = qx::com::enumerate(qx::com::get(made->MetaItem(), "MetaProperties"));
  // Guards the loop below: with no properties the expected text would shrink to the two tags and
  // the order would go untested.
  ASSERT_GT(props.size(), 2);
  // The expected text is joined from GetPropertyAsXML in metamodel order. This pins the order and
  // completeness of the document, not the wording of a single property.
  for (const QVariant& p : props) expected += made->GetPropertyAsXML(qx::com::get(p, "name").toString());
  EXPECT_EQ(made->GetDataAsXML(), expected + "</QXEdit>");

  // A type without properties: the two tags with nothing between them.
  metaModel->noProperties = true;
  EXPECT_EQ(made->GetDataAsXML(), head + "</QXEdit>");
}

// SetDataAsXML takes its text by reference and writes marks into it. It returns true even when
// elements fail, so a caller has to look for ExceptionCode in the text to learn of a failure.
TEST_F(DataXmlTest, SetDataAsXmlAppliesElementsAndMarksTheFailedOnes) {
  const auto def = customer();
  const QString description = "Description";
  struct Case {
    const char* element;
    const char* mark;  // expected ExceptionCode, "" for no mark
  };
  // A missing name or value is marked 94, but a name that is present and empty is passed over
  // without a mark. Removing id 1, which the list does not hold, is no failure either, while the
  // id "abc" is marked 13. A "*" accepts any negative code.
  const Case cases[] = {
      {R"(<QXProperty QXPrpValue="x"/>)", "94"},
      {R"(<QXProperty QXPrpName="" QXPrpValue="x"/>)", ""},
      {R"(<QXProperty QXPrpName="Description"/>)", "94"},
      {R"(<QXProperty QXPrpName="Description" QXPrpValue="v" QXPrpModification="Other"/>)", ""},
      {R"(<QXProperty QXPrpName="Attributes" QXPrpValue="999999" QXPrpModification="AddDDID"/>)", "*"},
      {R"(<QXProperty QXPrpName="Attributes" QXPrpValue="1" QXPrpModification="RemoveDDID"/>)", ""},
      {R"(<QXProperty QXPrpName="Attributes" QXPrpValue="abc" QXPrpModification="RemoveDDID"/>)", "13"},
      {R"(<QXProperty QXPrpName="Expected Rows" QXPrpValue="many"/>)", "*"},
  };
  for (const Case& c : cases) {
    // Reset for each case because the flag must be the same after the call as before it. The true
    // setting is tried further down, so a version that always cleared the flag would fail there.
    ency->setOpenObjectsAsReadOnly(false);
    const QString before = def->GetProperty("Attributes");
    QString data = QStringLiteral("<QXEdit>") + QString::fromUtf8(c.element) + QStringLiteral("</QXEdit>");
    const QString original = data;
    EXPECT_TRUE(def->SetDataAsXML(data)) << c.element;
    EXPECT_FALSE(ency->openObjectsAsReadOnly()) << c.element;
    // None of the elements may alter the stored list, neither the ones that fail nor the ones that
    // ask for nothing.
    EXPECT_EQ(def->GetProperty("Attributes"), before) << c.element;
    // Wrapped in QByteArray to compare the characters. A plain const char* comparison would
    // compare addresses.
    if (QByteArray(c.mark).isEmpty()) {
      EXPECT_EQ(data, original) << c.element;
      continue;
    }
    EXPECT_TRUE(data.contains("ExceptionMessage=\"")) << data.toStdString();
    // Errors based on vbObjectError are negative as 32-bit numbers, so a leading minus sign is
    // enough to recognise one without fixing its value.
    if (QByteArray(c.mark) == "*") EXPECT_TRUE(data.contains("ExceptionCode=\"-")) << data.toStdString();
    else EXPECT_TRUE(data.contains(QStringLiteral("ExceptionCode=\"%1\"").arg(c.mark))) << data.toStdString();
  }

  // Line feeds: a bare LF becomes CR LF, a CR LF pair stays; deeper elements are ignored and
  // the other elements still applied after a failing one.
  QString data = QStringLiteral(
      "<Any><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\"many\"/>"
      "<QXProperty QXPrpName=\"Description\" QXPrpValue=\"a&#10;b&#13;&#10;c\"/>"
      "<Deeper><QXProperty QXPrpName=\"Description\" QXPrpValue=\"deep\"/></Deeper></Any>");
  ency->setOpenObjectsAsReadOnly(true);
  EXPECT_TRUE(def->SetDataAsXML(data));
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
  EXPECT_EQ(def->GetProperty(description), "a\r\nb\r\nc");
  // Only the "many" element fails, so exactly one mark may appear, and the description stored
  // above shows that the elements after it were still applied.
  EXPECT_EQ(data.count("ExceptionCode"), 1) << data.toStdString();
}

TEST_F(DataXmlTest, ListModificationsAddAndRemoveRelatedDefinitions) {
  // Attributes named by their own typed name only: the related items are opened read-only
  // here, so nothing is copied onto them.
  adjust = [this](qint32 itemClass, qint32 type, XMetaProperty& p) {
    // The Attribute's own Entity property stops being a key here, to match the shorter name rule
    // set below for the list.
    if (itemClass == 3 && type == typeNumber(3, "Attribute") && p.name == QLatin1String("Entity")) p.key = false;
    if (p.name != QLatin1String("Attributes")) return;
    auto keyed = qx::com::makePtr<KeyedList>();
    auto own = qx::com::makePtr<XKeyedBy>();
    own->keyedName = "Name";
    own->fromName = "*";
    keyed->add("Name", qx::com::toVariant(own));
    // Replaces the two-segment rule that the fixture has already put on this property.
    p.keyedBy = qx::com::ObjectRef(keyed);
  };
  const auto def = customer();
  const qint32 number = idOf("Attribute", "Customer.Number");
  const qint32 total = idOf("Attribute", "Order.Total");
  // Stops the test early if the sample has no such attribute, since an AddDDID with id 0 would
  // prove nothing.
  ASSERT_NE(total, 0);
  QString data = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Attributes\" QXPrpValue=\"%1\" "
                                "QXPrpModification=\"RemoveDDID\"/><QXProperty QXPrpName=\"Attributes\" "
                                "QXPrpValue=\"%2\" QXPrpModification=\"AddDDID\"/></QXEdit>")
                     .arg(number)
                     .arg(total);
  EXPECT_TRUE(def->SetDataAsXML(data));
  EXPECT_FALSE(data.contains("Exception")) << data.toStdString();
  // The elements are applied one after the other: Customer.Number leaves the front of the list and
  // Order.Total is added at the end, while the two in between keep their order.
  EXPECT_EQ(namesOf(attributesOf(def)), QStringList({"Customer.Name", "Customer.Credit Limit", "Order.Total"}));
}

TEST_F(DataXmlTest, TextThatIsNotXmlIsRefusedAndExternalEntitiesAreNotRead) {
  const auto def = customer();
  const QString before = def->GetProperty("Description");
  QString data = "not <xml";
  // Text that cannot be parsed is the case that returns false, and it comes back unchanged.
  // Failing elements in readable XML return true and are marked instead.
  EXPECT_FALSE(def->SetDataAsXML(data));
  EXPECT_EQ(data, "not <xml");

  const QString secretPath = qx::test::testRoot() + "/dataxml-secret.txt";
  QFile secret(secretPath);
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOP-SECRET");
  secret.close();
  // The entity is tried in two places. XML does not allow a reference to an external entity inside
  // an attribute value, so the first document is malformed in itself. The second is well formed up
  // to the reference in the element content and so gets further.
  for (const QString& value : {QStringLiteral("&x;"), QStringLiteral("v")}) {
    QString doc = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE QXEdit [<!ENTITY x SYSTEM \"file://%1\">]>"
                                 "<QXEdit><QXProperty QXPrpName=\"Description\" QXPrpValue=\"%2\"/>"
                                 "<QXProperty QXPrpName=\"Nope Nope\" QXPrpValue=\"x\"/>&x;</QXEdit>")
                      .arg(secretPath, value);
    // The result is not checked, because refusing the document and ignoring the entity are both
    // acceptable. What counts is that the file's text reaches neither the returned document nor
    // the stored property.
    def->SetDataAsXML(doc);
    EXPECT_FALSE(doc.contains("TOP-SECRET"));
    EXPECT_FALSE(def->GetProperty("Description").contains("TOP-SECRET"));
  }
  QFile::remove(secretPath);
}

// ---- related items and export ----------------------------------------------------------------

TEST_F(DataXmlTest, RelatedObjectsAreReadOnlyWhenAskedAndExportAnswersItsErrors) {
  const auto def = customer();
  // Fetching the related objects must not cause one recorded engine call, and the calls are listed
  // in the message if it does.
  const QStringList calls = engineCallsDuring([&] { def->GetRelatedObjects(27); });
  EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

  QString text;
  EXPECT_TRUE(def->GetXML(text));
  EXPECT_TRUE(text.contains("<QXItem DDID=\"" + QString::number(def->ddId()) + "\"")) << text.toStdString();
  EXPECT_TRUE(text.contains("Name=\"Customer\""));
  // The xml property and GetXML give the same text. They differ on failure: with the export
  // failing, xml answers an empty string and raises nothing.
  EXPECT_EQ(def->xml(), text);

  qx::engine::FaultInjector::instance().failCall("ExportItemXML", 60);
  EXPECT_EQ(def->xml(), "");

  QString name = "Unsaved One";
  qint32 type = typeNumber(3, "Entity");
  // Created but not saved, so it has no id to export or to search relations by. Both members
  // refuse it with 8195.
  auto unsaved = qx::com::ptrCast<Definition>(qx::com::Ptr<qx::com::Object>(ency->CreateDefinition(name, type).object()));
  const Raised r = raisedBy([&] { unsaved->GetXML(text); });
  EXPECT_EQ(r.number, kBase + 8195);
  EXPECT_TRUE(r.description.startsWith(LocalString(54) + LocalString(52))) << r.description.toStdString();
  EXPECT_EQ(raisedBy([&] { unsaved->GetRelatedObjects(27); }).number, kBase + 8195);
}

// ---- OfCollection --------------------------------------------------------------------------------

TEST(OfCollectionText, CleanNameStripsDecorations) {
  // Leading blanks, slashes and an "@" with its number are dropped, with or without a blank after
  // the number. The name then ends at the first blank, slash or plus sign. A quoted name keeps its
  // quotes and the blanks inside them, so "A B" survives whole.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"@12 Name", "Name"},
      {"@12Name", "Name"},
      {"  //Name", "Name"},
      {"Name rest", "Name"},
      {"\"A B\" rest", "\"A B\""},
      {"Name/other", "Name"},
      {"Name+", "Name"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OfCollection::CleanName(c.in), c.out) << c.in;
}

TEST_F(DataXmlTest, ListIsReadFromThePropertyAndWrittenBackAsTheStoredText) {
  const auto def = customer();
  const auto list = attributesOf(def);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->name(), "Attributes");
  EXPECT_EQ(namesOf(list), QStringList({"Customer.Number", "Customer.Name", "Customer.Credit Limit"}));

  // Positions count from 1, so this removes Customer.Name, the second of the three.
  list->Remove(2);
  list->SetProperty();
  // A second list is read from the definition, so its names show what SetProperty stored and not
  // what the first list holds in memory.
  const auto again = attributesOf(def);
  EXPECT_EQ(namesOf(again), QStringList({"Customer.Number", "Customer.Credit Limit"}))
      << def->GetProperty("Attributes").toStdString();
  // In this list form the stored text closes with a line break after its last item as well.
  EXPECT_TRUE(def->GetProperty("Attributes").endsWith("\r\n")) << def->GetProperty("Attributes").toStdString();

  // Adding by typed text: the owner's name is the inherited first segment.
  QVariant typed = QStringLiteral("@3 Name");
  // The "@3 " in front is dropped and the owner's name joined on, giving Customer.Name, which
  // already exists. The second argument is the position to insert before, so the item becomes the
  // first.
  const qx::com::ObjectRef added = again->Add(typed, 1);
  EXPECT_EQ(qx::com::get(added, "name").toString(), "Customer.Name");
  EXPECT_EQ(namesOf(again), QStringList({"Customer.Name", "Customer.Number", "Customer.Credit Limit"}));
  // A name that does not exist is created and saved.
  QVariant fresh = QStringLiteral("Email");
  // Here the second argument is left empty and the third gives the position to insert after. After
  // position 1 means second place, which is index 1 in the zero-based name list checked next.
  again->Add(fresh, QVariant(), 1);
  EXPECT_EQ(namesOf(again).at(1), "Customer.Email");
  EXPECT_NE(idOf("Attribute", "Customer.Email"), 0);
  again->SetProperty();
  // Writes the list and reads it back, which also shows that the newly created attribute can be
  // found again from the stored text.
  EXPECT_EQ(namesOf(attributesOf(def)), namesOf(again));
}

// Refusals differ by cause: 8216 for an item already in the list, 8207 for a definition of the
// wrong type and 8194 for an object that is not a definition. None of them may change the count.
TEST_F(DataXmlTest, AddRefusesWhatTheListCannotHold) {
  const auto def = customer();
  const auto list = attributesOf(def);
  QVariant same = qx::com::toVariant(lookup(idOf("Attribute", "Customer.Number")));
  Raised r = raisedBy([&] { list->Add(same); });
  EXPECT_EQ(r.number, kBase + 8216);
  EXPECT_EQ(r.description, "Item is already referenced.");
  QVariant entity = qx::com::toVariant(lookup(idOf("Entity", "Order")));
  EXPECT_EQ(raisedBy([&] { list->Add(entity); }).number, kBase + 8207);
  QVariant notAnItem = qx::com::toVariant(qx::com::makePtr<KeyedList>());
  EXPECT_EQ(raisedBy([&] { list->Add(notAnItem); }).number, kBase + 8194);
  EXPECT_EQ(list->Count(), 3);

  // A "OneOf" list holds one item; "ExpressionOf" cannot be written back.
  adjust = [](qint32, qint32, XMetaProperty& p) {
    if (p.name == QLatin1String("Attributes")) p.editType = "OneOf";
  };
  // The list has to be fetched again, as the edit type comes from the property and the earlier
  // list was read before the change.
  const auto one = attributesOf(def);
  QVariant other = qx::com::toVariant(lookup(idOf("Attribute", "Order.Total")));
  EXPECT_EQ(raisedBy([&] { one->Add(other); }).number, kBase + 8203);
  // Makes room: the refusal above came from the items already there, and after Clear the same kind
  // of Add succeeds.
  one->Clear();
  QVariant n = qx::com::toVariant(lookup(idOf("Attribute", "Customer.Number")));
  one->Add(n);
  one->SetProperty();
  // A single item is stored as its quoted name without a line break after it, unlike the list
  // form.
  EXPECT_EQ(def->GetProperty("Attributes"), "\"Customer.Number\"");
  one->Clear();
  one->SetProperty();
  EXPECT_EQ(def->GetProperty("Attributes"), "");
  adjust = [](qint32, qint32, XMetaProperty& p) {
    if (p.name == QLatin1String("Attributes")) p.editType = "ExpressionOf";
  };
  // Fetching the list and writing it both run inside raisedBy, so the check holds whichever of the
  // two steps refuses the "ExpressionOf" type.
  const Raised x = raisedBy([&] { attributesOf(def)->SetProperty(); });
  EXPECT_EQ(x.number, kBase + 8204);
  EXPECT_EQ(x.description, qx::com::ComError(x.number, LocalString(97)).description());
}

TEST_F(DataXmlTest, HeteroListsTakeTypedLinesAndCheckEachPart) {
  adjust = [this](qint32, qint32, XMetaProperty& p) {
    if (p.name != QLatin1String("Attributes")) return;
    p.editType = "HeteroListOf";
    // Attribute is the one type this list accepts, which is why the Entity line in the table below
    // is refused although Customer exists.
    auto refs = qx::com::makePtr<KeyedList>();
    auto attribute = qx::com::makePtr<XRefType>();
    attribute->refType = typeNumber(3, "Attribute");
    refs->add("Attribute", qx::com::toVariant(attribute));
    p.refTypes = qx::com::ObjectRef(refs);
  };
  const auto def = customer();
  const auto list = attributesOf(def);
  // A typed line has the form class, type and name, joined by colons. The rows break one part at a
  // time: too few parts, an unknown class, a class the list does not take, a missing name, an
  // unknown type, a type not allowed and an item already present.
  const struct {
    const char* text;
    qint32 number;
    // Number of the string placed before the typed line in the description. With 0 only the error
    // number is compared.
    qint32 string;
  } refused[] = {
      {"Definition", 8202, 354},
      {"Nope:Attribute:x", 8202, 355},
      {"Diagram:Process:x", 8202, 356},
      {"Definition:Attribute", 8207, 357},
      {"Definition:Nope:x", 8207, 358},
      {"Definition:Entity:Customer", 8207, 359},
      {"Definition:Attribute:Customer.Number", 8216, 0},
  };
  for (const auto& c : refused) {
    QVariant item = QString::fromUtf8(c.text);
    const Raised r = raisedBy([&] { list->Add(item); });
    EXPECT_EQ(r.number, kBase + c.number) << c.text;
    if (c.string)
      EXPECT_EQ(r.description, qx::com::ComError(r.number, LocalString(c.string) + c.text).description()) << c.text;
  }
  EXPECT_EQ(list->Count(), 3);
  list->Remove(3);
  list->SetProperty();
  const QString stored = def->GetProperty("Attributes");
  EXPECT_TRUE(stored.startsWith("Definition:Attribute:")) << stored.toStdString();
  // Two items remain and each one is closed by a line break, so the count of breaks equals the
  // count of items.
  EXPECT_EQ(stored.count("\r\n"), 2) << stored.toStdString();
}

TEST_F(DataXmlTest, FullKeyedNameJoinsInheritedAndTypedSegments) {
  const auto def = customer();
  const auto list = attributesOf(def);
  EXPECT_EQ(list->GetFullKeyedName("Number"), "Customer.Number");
  // A dot inside quotes belongs to the name and does not split it into segments.
  EXPECT_EQ(list->GetFullKeyedName("\"a.b\""), "Customer.\"a.b\"");
  adjust = [](qint32, qint32, XMetaProperty& p) {
    if (p.name != QLatin1String("Attributes")) return;
    auto keyed = qx::com::makePtr<KeyedList>();
    for (const char* k : {"Entity", "Name"}) {
      auto e = qx::com::makePtr<XKeyedBy>();
      e->keyedName = k;
      // Both segments are now typed and nothing is taken from the owner. "Order.Total" supplies
      // the two, whereas "Order" alone leaves one segment missing and raises 8204.
      e->fromName = "*";
      keyed->add(k, qx::com::toVariant(e));
    }
    p.keyedBy = qx::com::ObjectRef(keyed);
  };
  const auto typed = attributesOf(def);
  EXPECT_EQ(typed->GetFullKeyedName("Order.Total"), "Order.Total");
  const Raised r = raisedBy([&] { typed->GetFullKeyedName("Order"); });
  EXPECT_EQ(r.number, kBase + 8204);
  EXPECT_EQ(r.description, qx::com::ComError(r.number, LocalString(99)).description());
  // Without a "Name" entry the last step has nothing to join.
  adjust = [](qint32, qint32, XMetaProperty& p) {
    if (p.name != QLatin1String("Attributes")) return;
    auto keyed = qx::com::makePtr<KeyedList>();
    auto e = qx::com::makePtr<XKeyedBy>();
    e->keyedName = "Entity";
    e->fromName = "*";
    keyed->add("Entity", qx::com::toVariant(e));
    p.keyedBy = qx::com::ObjectRef(keyed);
  };
  // The error is the bare number 5, without kBase, so it does not belong to the object model's own
  // range. A caller that tests only for kBase offsets would miss it.
  EXPECT_EQ(raisedBy([&] { attributesOf(def)->GetFullKeyedName("x"); }).number, 5);
}

TEST_F(DataXmlTest, TranslateKeywordFollowsTheLocaleSetting) {
  const QString local = LocalString(56001);
  // Locale 409 and an empty setting both leave the keyword as it is.
  for (const char* locale : {"409", ""}) {
    qx::com::call(QXUtilitiesObject(), "QXSetSetting", {"Locale", locale, "Modelhall"});
    EXPECT_EQ(OfCollection::TranslateKeyword(local), local) << locale;
  }
  // With 407 the text of string 56001 is exchanged for string 492. A word that is not this keyword
  // passes through unchanged, as "Other" does.
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {"Locale", "407", "Modelhall"});
  EXPECT_EQ(OfCollection::TranslateKeyword(local), LocalString(492));
  EXPECT_EQ(OfCollection::TranslateKeyword("Other"), "Other");
  // Emptied again because the setting is kept by the utilities object and not by the test, so
  // later tests would otherwise run under 407.
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {"Locale", "", "Modelhall"});
}

}  // namespace
}  // namespace qx::main::test
