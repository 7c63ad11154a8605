// The parts of a property definition that come as lists: its keying rules (KeyedBy), the
// types it may refer to (RefTypes) and its value list (List).
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaKeyedBy.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRefType.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/EventLog.h"
#include "platform/win/MessageBox.h"

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// Reads the list-like parts of a property definition against scripted engine answers and checks
// their content, their order and how often the engine is asked. Tests fill script, imf, design or
// services first and then call property(), which builds the model on first use and keeps it. Each
// part is built when first read and then stays with its property. The parts differ after a
// failure: KeyedBy and RefTypes start again on the next read, whereas a value list stays as far as
// it got. Two derived fixtures add the reference chain and the value list answers.
class MetaListsTest : public MetamodelTest {
 protected:
  // Property n of definition type 1 (script "3:1").
  Ptr<MetaProperty> property(qint32 n) {
    // The model is built once and kept, so properties scripted after the first call are not seen
    // unless model is reset. Positions count from 1.
    if (!model) model = newModel();
    return qx::com::toPtr<MetaProperty>(model->metaClass(3)->metaItem(1)->MetaProperties()->Item(n));
  }
  // The index is either a position counted from 1 or a key, such as the type name in the RefTypes
  // tests.
  template <typename T>
  static Ptr<T> at(const Ptr<QXCollection>& c, const QVariant& index) {
    return qx::com::toPtr<T>(c->Item(index));
  }
  // What CheckImfResult raises for a result code: its number directly followed by its text.
  static QString reportOf(qint32 rc) {
    try {
      CheckImfResult(rc);
    } catch (const qx::com::ComError& e) {
      return QString::number(e.number()) + e.description();
    }
    return {};
  }

  Ptr<MetaModel> model;
};

// ---- KeyedBy ---------------------------------------------------------------------------------

TEST_F(MetaListsTest, KeyedByFollowsTheChainOnce) {
  ScriptProperty chained{QStringLiteral("Owner"), 10, {}, 3, 2};
  // The chain starts at entry 5, which names 6 as its successor in a[6]; entry 6 answers 0 there
  // and so ends it.
  chained.keyedBy = 5;
  script.properties[QStringLiteral("3:1")] = {chained};
  bool failOnce = true;
  imf->answer("QXGetMetaDataKeyedBy", [&failOnce](QVariantList& a) {
    if (a[0].toInt() == 5) {
      a[1] = QStringLiteral("Entity");
      a[3] = QStringLiteral("Model");
      a[5] = 1;
      a[6] = 6;
      return 0;
    }
    // Entry 5 has already been read when entry 6 fails with 17, so the first build breaks off with
    // one rule made.
    if (failOnce) {
      failOnce = false;
      return 17;
    }
    a[1] = QStringLiteral("Table");
    a[3] = QString();
    a[5] = 7;
    a[6] = 0;
    return 0;
  });
  const Ptr<MetaProperty> p = property(1);
  // A build that fails half-way is not kept; the next read starts from an empty collection.
  EXPECT_THROW(p->KeyedBy(), qx::com::ComError);
  // A count of 2 shows that the rule from the broken build is gone; had it stayed, there would be
  // three.
  const Ptr<QXCollection> rules = p->KeyedBy();
  ASSERT_EQ(rules->Count(), 2);
  const Ptr<MetaKeyedBy> first = at<MetaKeyedBy>(rules, 1), second = at<MetaKeyedBy>(rules, 2);
  EXPECT_EQ(first->KeyedName(), QStringLiteral("Entity"));
  EXPECT_EQ(first->FromName(), QStringLiteral("Model"));
  EXPECT_TRUE(first->Qualifiable());
  EXPECT_EQ(second->KeyedName(), QStringLiteral("Table"));
  EXPECT_TRUE(second->Qualifiable());  // any non-zero value
  EXPECT_EQ(first->metaProperty().ptr<MetaProperty>(), p);
  // Taken after both builds, so the check below shows that a further read asks nothing.
  const qint32 calls = imfCount(QStringLiteral("QXGetMetaDataKeyedBy"));
  EXPECT_EQ(p->KeyedBy(), rules);
  EXPECT_EQ(imfCount(QStringLiteral("QXGetMetaDataKeyedBy")), calls);
}

TEST_F(MetaListsTest, KeyedByWithoutChain) {
  // Definition type 2 ("Attribute") has key properties A and B around a plain one.
  ScriptProperty a{QStringLiteral("A")}, x{QStringLiteral("X")}, b{QStringLiteral("B")};
  // Only A and B are marked as keys, so X must not turn up among the rules.
  a.key = 1;
  b.key = 1;
  script.properties[QStringLiteral("3:2")] = {a, x, b};
  script.properties[QStringLiteral("3:1")] = {{QStringLiteral("Ref"), 10, {}, 3, 2},
                                              {QStringLiteral("Notes"), 1},
                                              {QStringLiteral("Refs"), 8, {}, 3, 2}};
  // Without a chain the rules come from the definition type referred to: its key properties in
  // their order, then "Name". Property 2 refers to no type and gets an empty collection.
  const struct {
    qint32 property;
    QStringList names;
  } cases[] = {
      {1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Name")}},
      {2, {}},
      {3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Name")}},
  };
  for (const auto& c : cases) {
    const Ptr<MetaProperty> p = property(c.property);
    const Ptr<QXCollection> rules = p->KeyedBy();
    QStringList names;
    for (qint32 i = 1; i <= rules->Count(); ++i) {
      const Ptr<MetaKeyedBy> rule = at<MetaKeyedBy>(rules, i);
      names << rule->KeyedName();
      EXPECT_EQ(rule->FromName(), QString());
      EXPECT_TRUE(rule->Qualifiable());
      EXPECT_EQ(rule->metaProperty().ptr<MetaProperty>(), p);
    }
    EXPECT_EQ(names, c.names) << c.property;
    // The empty collection of property 2 is kept as well, not made anew on each read.
    EXPECT_EQ(p->KeyedBy(), rules);
  }
  EXPECT_EQ(imfCount(QStringLiteral("QXGetMetaDataKeyedBy")), 0);
}

TEST_F(MetaListsTest, KeyedByOutlivingItsPropertyReadsNothing) {
  auto rule = qx::com::makePtr<MetaKeyedBy>();
  {
    auto p = qx::com::makePtr<MetaProperty>();
    // The rule must not keep its property alive. The property keeps its rules, so an owning
    // reference back would form a cycle and neither would be released.
    rule->SetParentMetaProperty(p.get());
    EXPECT_FALSE(qx::com::isNothing(qx::com::toVariant(rule->metaProperty())));
  }
  EXPECT_TRUE(qx::com::isNothing(qx::com::toVariant(rule->metaProperty())));
}

// ---- RefTypes --------------------------------------------------------------------------------

class RefTypesTest : public MetaListsTest {
 protected:
  void SetUp() override {
    MetaListsTest::SetUp();
    script.types[3] << QStringLiteral("Entity");  // type 5: a second "Entity"
    ScriptProperty ref{QStringLiteral("Ref"), 10, {}, 3, 1};
    ref.refTypes = 1;
    script.properties[QStringLiteral("3:1")] = {ref};
    // Each entry holds a type, the next entry and a result code. The walk 1, 2, 3, 4 meets the
    // types 1, 5, 2 and 4 and ends at the 0; with type 2 unreadable, 1, 5 and 4 remain.
    design->refTypeChain[1] = {1, 2, 0};
    design->refTypeChain[2] = {5, 3, 0};
    design->refTypeChain[3] = {2, 4, 0};  // its name cannot be read
    design->refTypeChain[4] = {4, 0, 0};
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override {
    // The quiet mode test installs a sink that refers to a list local to that test, so it has to
    // go before anything else writes an event.
    qx::win::setEventLogSink({});
    qx::win::MessageBoxService::reset();
    MetaListsTest::TearDown();
  }
  // The reference property; the name of definition type 2 cannot be read from now on.
  Ptr<MetaProperty> refProperty() {
    // The property is fetched before the failure is switched on, so building the model and finding
    // the property are not hit by it.
    const Ptr<MetaProperty> p = property(1);
    script.failTypeName = QStringLiteral("3:2");
    return p;
  }
  void expectTypes(const Ptr<QXCollection>& types) {
    // Four chain entries give three items, and the skipped one leaves no gap: type 4 moves up to
    // position 3.
    ASSERT_EQ(types->Count(), 3);
    EXPECT_EQ(at<MetaRefType>(types, 1)->RefType(), 1);
    EXPECT_EQ(at<MetaRefType>(types, 2)->RefType(), 5);
    EXPECT_EQ(at<MetaRefType>(types, 2)->RefTypeName(), QStringLiteral("Entity"));
    EXPECT_EQ(at<MetaRefType>(types, 3)->RefType(), 4);
    // The repeated name stays unkeyed: the key reaches the first.
    EXPECT_EQ(at<MetaRefType>(types, QStringLiteral("Entity"))->RefType(), 1);
    EXPECT_EQ(at<MetaRefType>(types, QStringLiteral("Process"))->RefType(), 4);
  }
};

TEST_F(RefTypesTest, FailingEntryIsReportedInABoxAndSkipped) {
  const Ptr<MetaProperty> p = refProperty();
  const Ptr<QXCollection> types = p->RefTypes();
  expectTypes(types);
  const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  // The unreadable type name yields result code 17, and the box shows the same number and text
  // that CheckImfResult would raise for it.
  EXPECT_EQ(boxes[0].request.text, reportOf(17));
  EXPECT_EQ(boxes[0].request.style, qx::win::vbOKOnly);
  EXPECT_EQ(p->RefTypes(), types);
  // A skipped entry does not count as a failed build: the collection is kept, and the second read
  // neither walks the chain again nor shows another box.
  EXPECT_EQ(design->calls.count(QStringLiteral("GetMetaDataRefType 1")), 1);
}

TEST_F(RefTypesTest, QuietModeWritesTheReportToTheLog) {
  QStringList events;
  qx::win::setEventLogSink([&events](qx::win::EventType, const QString& line) { events << line; });
  state().gQuietMode = true;
  state().gAppLogging = true;
  const Ptr<MetaProperty> p = refProperty();
  expectTypes(p->RefTypes());
  // Both flags go back before the ASSERT below, which can leave the test early.
  state().gQuietMode = false;
  state().gAppLogging = false;
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events[0].contains(reportOf(17))) << events[0].toStdString();
}

TEST_F(RefTypesTest, ChainFailureRaisesAndLeavesItUnbuilt) {
  // Here the chain entry itself fails, not the name of its type. The walk cannot go on without the
  // link to the next entry, so the error is raised instead of being reported and skipped.
  design->refTypeChain[2].rc = 18;
  const Ptr<MetaProperty> p = refProperty();
  EXPECT_THROW(p->RefTypes(), qx::com::ComError);
  design->refTypeChain[2].rc = 0;
  // Entry 1 was read before the failure; finding exactly three types now shows that nothing of
  // that attempt was left behind.
  expectTypes(p->RefTypes());
}

// ---- List ------------------------------------------------------------------------------------

class ValueListTest : public MetaListsTest {
 protected:
  void SetUp() override {
    MetaListsTest::SetUp();
    // These services report in two places, the returned code and the last argument, and success
    // means 0 in both. The count is read from the fixture at call time, so a test can change it
    // before the list is built.
    services->answer("GetValueListHeader", [this](QVariantList& a) {
      a[1] = QStringLiteral("Colours");
      a[2] = count;
      a[3] = 70;
      a.last() = 0;
      return 0;
    });
    services->answer("GetValueListItemText", [](QVariantList& a) {
      a[2] = QStringLiteral("V%1").arg(a[1].toInt());
      a.last() = 0;
      return 0;
    });
    services->answer("GetValueListItemFillColor", [](QVariantList& a) {
      // Leaves the argument as it came in, to show that a value without a colour does not take
      // over the one before it.
      if (a[1].toInt() != 1) a[2] = 100 + a[1].toInt();  // nothing written for value 1
      a.last() = 0;
      return 0;
    });
    services->answer("GetValueListItemDiagramImage", [](QVariantList& a) {
      // Adds blanks around the name and puts the incoming content of the argument behind it, as if
      // only the start of a buffer had been overwritten. The list must still give plain "d0.png".
      if (a[1].toInt() != 1) a[2] = QStringLiteral("  d%1.png   ").arg(a[1].toInt()) + a[2].toString();
      a.last() = 0;
      return 0;
    });
    services->answer("GetValueListItemMenuImage", [](QVariantList& a) {
      a[2] = QStringLiteral(" m%1 ").arg(a[1].toInt());
      a.last() = 0;
      return 0;
    });
    services->answer("GetValueListItemMode", [](QVariantList& a) {
      a[2] = QStringLiteral("   mode %1 ").arg(a[1].toInt());
      // A 99 here does not stop the build, whereas 44 in the same place of the menu image call
      // does in a later test.
      a.last() = 99;  // ignored
      return 0;
    });
  }
  Ptr<MetaProperty> listProperty(qint32 editFlags) {
    ScriptProperty p{QStringLiteral("Colour")};
    p.editFlags = editFlags;
    p.valueList = 7;
    script.properties[QStringLiteral("3:1")] = {p};
    // Forces property() to build a new model from the properties just scripted; otherwise a second
    // call would return the property of the earlier model.
    model.reset();
    return property(1);
  }
  qint32 count = 3;
};

TEST_F(ValueListTest, EditFlagsChooseTheList) {
  // Either of the bits 2 and 4 selects a value list, and 6 has both; 8 and 0 have neither, so List
  // answers Nothing.
  const struct {
    qint32 flags;
    bool list;
  } cases[] = {{2, true}, {4, true}, {6, true}, {8, false}, {0, false}};
  for (const auto& c : cases) {
    const Ptr<MetaProperty> p = listProperty(c.flags);
    const qx::com::ObjectRef first = p->List();
    EXPECT_EQ(!first.isNothing(), c.list) << c.flags;
    EXPECT_EQ(p->List().ptr<MetaList>(), first.ptr<MetaList>()) << c.flags;
  }
  // Three of the five cases have a list, and each asks for its header once although List is read
  // twice.
  EXPECT_EQ(servicesCount(QStringLiteral("GetValueListHeader")), 3);
}

TEST_F(ValueListTest, ItemsReadBack) {
  const Ptr<MetaList> list = listProperty(2)->List().ptr<MetaList>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ListName(), QStringLiteral("Colours"));
  ASSERT_EQ(list->ListCount(), 3);
  // Clients count from 1 and the service from 0, so item 1 is "V0" and item 3 is "V2".
  EXPECT_EQ(list->ListItemValue(1), QStringLiteral("V0"));
  EXPECT_EQ(list->ListItemValue(3), QStringLiteral("V2"));
  EXPECT_EQ(list->ListItemValueFillColor(1), 100);
  // Item 2 is the service's value 1, for which no colour was written: it reads 0 and not the 100
  // of the item before. Its diagram image is empty for the same reason.
  EXPECT_EQ(list->ListItemValueFillColor(2), 0);
  EXPECT_EQ(list->ListItemValueDiagramImage(1), QStringLiteral("d0.png"));
  EXPECT_EQ(list->ListItemValueDiagramImage(2), QString());
  EXPECT_EQ(list->ListItemValueMenuImage(3), QStringLiteral("m2"));
  EXPECT_EQ(list->ListItemValueMode(2), QStringLiteral("mode 1"));
  // With three items the valid range is 1 to 3; these are the values just outside it and a
  // negative one. Error 9 is the Basic "subscript out of range".
  for (qint32 index : {0, 4, -1}) {
    try {
      list->ListItemValueMode(index);
      ADD_FAILURE() << index;
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), 9) << index;
    }
    EXPECT_THROW(list->ListItemValue(index), qx::com::ComError);
    EXPECT_THROW(list->ListItemValueFillColor(index), qx::com::ComError);
  }
  // By name, as clients call it.
  EXPECT_EQ(qx::com::call(qx::com::ObjectRef(list), "ListItemValue", {2}).toString(), QStringLiteral("V1"));
}

TEST_F(ValueListTest, EmptyHeaderMakesNoItemCalls) {
  // A negative count is treated like 0: the name from the header is kept, and no value is asked
  // for.
  for (qint32 n : {0, -1}) {
    count = n;
    const Ptr<MetaList> list = listProperty(4)->List().ptr<MetaList>();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListName(), QStringLiteral("Colours"));
  }
  EXPECT_EQ(servicesCount(QStringLiteral("GetValueListItemText")), 0);
  EXPECT_EQ(servicesCount(QStringLiteral("GetValueListItemMode")), 0);
}

TEST_F(ValueListTest, FailedListStaysWithItsProperty) {
  services->answer("GetValueListItemMenuImage", [](QVariantList& a) {
    // Fails through the last argument while the call itself returns 0, and only at the second
    // value.
    a.last() = a[1].toInt() == 1 ? 44 : 0;
    return 0;
  });
  const Ptr<MetaProperty> p = listProperty(2);
  EXPECT_THROW(p->List(), qx::com::ComError);
  // The second read neither raises nor builds again; it hands out the list that was left partly
  // filled.
  const Ptr<MetaList> list = p->List().ptr<MetaList>();
  ASSERT_TRUE(list);
  // Two and not one: the text of the second value was already in the list when its menu image
  // failed.
  EXPECT_EQ(list->ListCount(), 2);  // the values read before the failure
  EXPECT_EQ(servicesCount(QStringLiteral("GetValueListHeader")), 1);
}

TEST_F(ValueListTest, ClientMadeListIsEmpty) {
  // A list created by its registered name has no property behind it, so it has to work without a
  // header: no name, a count of 0, and even index 1 out of range.
  const Ptr<MetaList> list = qx::com::createObject<MetaList>("QXModeler.MetaList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->ListName(), QString());
  EXPECT_EQ(qx::com::createObject(QUuid(QStringLiteral("{8396CD28-424E-4D38-B871-71EB757D6631}"))).get() != nullptr, true);
  EXPECT_THROW(list->ListItemValue(1), qx::com::ComError);
}

}  // namespace
}  // namespace qx::main::test
