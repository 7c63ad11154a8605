// The property dialog of a type: its pages (MetaPage) and control groups (MetaGroup), read
// through the type's MetaPages and MetaGroups, and the properties their controls edit.
#include "main/metamodel/tests/MetamodelFixture.h"

#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaGroup.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaPage.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using Controls = QMap<qint32, ScriptedQxdesign::Control>;

// Tests how the pages and groups of a property dialog find their properties: a range of controls
// is looked up in the design's control map, which gives a property number and a group number per
// control. SetUp installs scripted answers that read the fixture's fields when they are called, so
// a test fills starts, groupRanges, chapters and the control map before it asks for a page or
// group. item() builds the model on first use, and the helpers for pages, groups and own
// properties go through it. Resetting model makes the next helper call start from a fresh one,
// which the table tests do for each case.
class DialogTest : public MetamodelTest {
 protected:
  void SetUp() override {
    MetamodelTest::SetUp();
    QList<ScriptProperty> list;
    // P1 to P5 are the properties of class 3, item 1, the type item() returns. Higher numbers do
    // not exist, and the failure tests rely on that.
    for (int n = 1; n <= 5; ++n) list << ScriptProperty{QStringLiteral("P%1").arg(n)};
    script.properties[QStringLiteral("3:1")] = list;
    imf->answer("QXGetMetaDataMaxPages", [this](QVariantList& a) {
      a[2] = qint32(starts.size());
      return 0;
    });
    imf->answer("QXGetMetaDataPage", [this](QVariantList& a) {
      const qint32 n = a[2].toInt();
      a[3] = QStringLiteral("Page %1").arg(n);
      a[5] = QStringLiteral("Label %1").arg(n);
      a[11] = n == 1 ? 10 : 0;  // page 1 has two test strings
      a[12] = n == 1 ? 5 : 0;
      // Page numbers count from 1 and starts from 0: with {0, 5, 9}, page 2 starts at control 5.
      // value() yields 0 for a page past the end.
      a[13] = starts.value(n - 1);
      a[16] = n;
      return 0;
    });
    imf->answer("QXGetMetaDataPageTestString", [](QVariantList& a) {
      // The strings form a chain: number 10 gives "alpha" and leads to 11, which gives "beta" and
      // 0, the end.
      a[2] = a[0].toInt() == 10 ? QStringLiteral("alpha") : QStringLiteral("beta");
      a[1] = a[0].toInt() == 10 ? 11 : 0;
      return 0;
    });
    imf->answer("QXGetChaptersNewOrderValue", [this](QVariantList& a) {
      a[2] = chapters;
      return 0;
    });
    services->answer("GetControlCount", [this](QVariantList&) { return controlCount; });
    imf->answer("QXGetMetaDataMaxGroups", [this](QVariantList& a) {
      a[2] = qint32(groupRanges.size());
      return 0;
    });
    imf->answer("QXGetMetaDataGroup", [this](QVariantList& a) {
      const qint32 n = a[2].toInt();
      a[3] = QStringLiteral("G%1").arg(n);
      a[5] = QStringLiteral("Group %1").arg(n);
      a[7] = groupRanges.value(n - 1).first;
      a[8] = groupRanges.value(n - 1).second;
      a[9] = 2;
      return 0;
    });
  }
  Ptr<MetaItem> item() {
    // Kept between calls so that objects fetched by separate helper calls can be compared by
    // identity.
    if (!model) model = newModel();
    return model->metaClass(3)->metaItem(1);
  }
  Ptr<MetaPage> page(qint32 n) { return qx::com::toPtr<MetaPage>(item()->MetaPages()->Item(n)); }
  Ptr<MetaGroup> group(qint32 n) { return qx::com::toPtr<MetaGroup>(item()->MetaGroups()->Item(n)); }
  static QList<qint32> numbers(const Ptr<QXCollection>& c) {
    QList<qint32> list;
    for (qint32 i = 1; i <= c->Count(); ++i) list << qx::com::toPtr<MetaProperty>(c->Item(i))->PropertyNumber();
    return list;
  }
  static Ptr<MetaProperty> at(const Ptr<QXCollection>& c, qint32 i) { return qx::com::toPtr<MetaProperty>(c->Item(i)); }
  Ptr<MetaProperty> own(qint32 n) { return at(item()->MetaProperties(), n); }
  // Replaces the whole map of the type. A page or group whose read failed sees the new map on its
  // next read, without a model reset.
  void mapControls(const Controls& controls) { design->controls[QStringLiteral("3:1")] = controls; }

  Ptr<MetaModel> model;
  QList<qint32> starts;
  qint32 controlCount = 0;
  QString chapters;
  // First and last control of each group, both inclusive, so {0, 0} covers one control.
  QList<QPair<qint32, qint32>> groupRanges;
};

// ---- MetaPage --------------------------------------------------------------------------------

TEST_F(DialogTest, PagePropertiesByControlRange) {
  // Controls 0..11 map to properties 1..5 in turn, group 0.
  Controls all;
  // Controls 0 to 4 give properties 1 to 5, and control 5 starts again at 1. Page 2 of {0, 5, 9}
  // covers controls 5 to 8 and so lists 1, 2, 3, 4.
  for (qint32 i = 0; i < 12; ++i) all[i] = {i % 5 + 1, 0};
  Controls gap = all;
  gap.remove(7);
  Controls high = all;
  // 32771 is 32768 + 3, so with bit 15 removed control 6 means property 3 instead of its usual 2.
  high[6] = {32771, 0};
  const struct {
    const char* name;
    QList<qint32> starts;
    qint32 page;
    qint32 controlCount;
    Controls controls;
    QList<qint32> expected;
  } cases[] = {
      {"middle page", {0, 5, 9}, 2, 12, all, {1, 2, 3, 4}},
      {"last page asks the control count", {0, 5, 9}, 3, 12, all, {5, 1, 2}},
      {"unmapped control ends the list", {0, 5, 9}, 2, 12, gap, {1, 2}},
      {"bit 15 is masked", {0, 5, 9}, 2, 12, high, {1, 3, 3, 4}},
      {"empty range", {0, 5, 5}, 2, 12, all, {}},
  };
  for (const auto& c : cases) {
    // The page list is read once per type, so a new model is needed for the changed starts to
    // count.
    model.reset();
    starts = c.starts;
    controlCount = c.controlCount;
    mapControls(c.controls);
    const qint32 before = servicesCount(QStringLiteral("GetControlCount"));
    const Ptr<MetaPage> p = page(c.page);
    const Ptr<QXCollection> properties = p->MetaProperties();
    EXPECT_EQ(numbers(properties), c.expected) << c.name;
    // A page ends where the next one starts. The last page has no successor and asks for the
    // control count, once; the difference is taken because the call log runs on across cases.
    EXPECT_EQ(servicesCount(QStringLiteral("GetControlCount")) - before, c.page == qint32(c.starts.size()) ? 1 : 0)
        << c.name;
    EXPECT_EQ(p->MetaProperties(), properties) << c.name;
  }
}

// Both pages map a control to property 3 but with different groups. One object can hold only one
// group number, so the order of reading, not the page order, decides who gets the original.
TEST_F(DialogTest, FirstReaderClaimsAPropertyLaterPagesGetCopies) {
  starts = {0, 1};
  controlCount = 2;
  mapControls({{0, {3, 1}}, {1, {3, 2}}});
  // The second page is read first: it gets the type's own object with its group.
  const Ptr<QXCollection> second = page(2)->MetaProperties();
  ASSERT_EQ(second->Count(), 1);
  EXPECT_EQ(at(second, 1), own(3));
  EXPECT_EQ(own(3)->GroupNumber(), 2);
  const Ptr<QXCollection> first = page(1)->MetaProperties();
  ASSERT_EQ(first->Count(), 1);
  const Ptr<MetaProperty> copy = at(first, 1);
  EXPECT_NE(copy, own(3));
  EXPECT_EQ(copy->GroupNumber(), 1);
  EXPECT_EQ(copy->name(), QStringLiteral("P3"));
  EXPECT_EQ(copy->PropertyNumber(), 3);
  EXPECT_EQ(copy->metaItem().ptr<MetaItem>(), item());
  // Giving the copy group 1 must leave the claim of page 2 on the original untouched.
  EXPECT_EQ(own(3)->GroupNumber(), 2);
}

// Group 0 makes no claim, so no copy is needed and both pages list the very same object.
TEST_F(DialogTest, GroupZeroSharesTheOwnObject) {
  starts = {0, 1};
  controlCount = 2;
  mapControls({{0, {3, 0}}, {1, {3, 0}}});
  EXPECT_EQ(at(page(1)->MetaProperties(), 1), own(3));
  EXPECT_EQ(at(page(2)->MetaProperties(), 1), own(3));
}

TEST_F(DialogTest, FailedPageReadStartsAgainFromEmpty) {
  starts = {0};
  controlCount = 3;
  mapControls({{0, {1, 1}}, {1, {2, 1}}, {2, {9, 1}}});  // property 9 does not exist
  const Ptr<MetaPage> p = page(1);
  EXPECT_THROW(p->MetaProperties(), qx::com::ComError);
  // Control 0 had already led to property 1 with group 1 when control 2 failed, yet the group
  // number must not stick.
  EXPECT_EQ(own(1)->GroupNumber(), 0);  // the failed read claims nothing
  mapControls({{0, {1, 1}}, {1, {2, 1}}, {2, {4, 1}}});
  const Ptr<QXCollection> properties = p->MetaProperties();
  EXPECT_EQ(numbers(properties), (QList<qint32>{1, 2, 4}));
  // Had the failed read left a claim behind, the page would get a copy here instead of the type's
  // own object.
  EXPECT_EQ(at(properties, 1), own(1));
}

TEST_F(DialogTest, PageValuesAndTestStrings) {
  starts = {0, 4};
  const Ptr<MetaPage> first = page(1), second = page(2);
  EXPECT_EQ(first->PageName(), QStringLiteral("Page 1"));
  EXPECT_EQ(first->PageLabel(), QStringLiteral("Label 1"));
  EXPECT_TRUE(first->StartsChapter());
  EXPECT_FALSE(second->StartsChapter());
  EXPECT_EQ(second->Cols(), 2);
  EXPECT_EQ(second->StartIndex(), 4);
  EXPECT_EQ(first->metaItem().ptr<MetaItem>(), item());
  // Entry 0 is an empty string, so the real test strings count from 1.
  EXPECT_EQ(first->TestString(), (QStringList{QString(), QStringLiteral("alpha"), QStringLiteral("beta")}));
  EXPECT_EQ(first->TestString().size(), 3);
  // TestString() ran twice but the log shows one call per string: the second result came from the
  // kept list.
  EXPECT_EQ(imfCount(QStringLiteral("QXGetMetaDataPageTestString")), 2);
  EXPECT_EQ(second->TestString(), QStringList{QString()});
  EXPECT_EQ(qx::com::get(qx::com::ObjectRef(second), "PageName").toString(), QStringLiteral("Page 2"));
}

TEST_F(DialogTest, ChapterOrderPutsNamedPagesLast) {
  starts = {0, 1, 2};
  // Pages named here move behind the others, which keep their order: 1, 2, 3 becomes 2, 3, 1.
  // Quotes around a name are dropped, and "Page 9", which matches no page, has no effect.
  chapters = QStringLiteral("\"Page 1\", Page 9");
  const Ptr<QXCollection> pages = item()->MetaPages();
  QStringList names;
  for (qint32 i = 1; i <= pages->Count(); ++i) names << qx::com::toPtr<MetaPage>(pages->Item(i))->PageName();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Page 2"), QStringLiteral("Page 3"), QStringLiteral("Page 1")}));
  EXPECT_EQ(item()->MetaPages(), pages);
  EXPECT_EQ(imfCount(QStringLiteral("QXGetMetaDataMaxPages")), 1);
}

// Objects made through the class registry have no owning type, so their values must be readable as
// defaults instead of failing.
TEST_F(DialogTest, ClientMadePageAndGroupAreEmpty) {
  const Ptr<MetaPage> p = qx::com::createObject<MetaPage>("QXModeler.MetaPage");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->PageNumber(), 0);
  EXPECT_EQ(p->PageName(), QString());
  EXPECT_FALSE(p->StartsChapter());
  EXPECT_EQ(p->TestString(), QStringList{QString()});
  EXPECT_TRUE(p->metaProperties().isNothing());
  EXPECT_TRUE(p->metaItem().isNothing());
  EXPECT_TRUE(qx::com::createObject(QUuid(QStringLiteral("{4A395EA1-20C0-415C-A06F-4C7FD884785F}"))));
  const Ptr<MetaGroup> g = qx::com::createObject<MetaGroup>("QXModeler.MetaGroup");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GroupNumber(), 0);
  EXPECT_TRUE(g->metaProperties().isNothing());
}

TEST_F(DialogTest, ReleasedOwnerReadsNothing) {
  starts = {0};
  groupRanges = {{0, 0}};
  const Ptr<MetaPage> p = page(1);
  const Ptr<MetaGroup> g = group(1);
  // Both the fixture and app->ency refer to the model, so both must let go. The page and group
  // still held here must not keep their type alive.
  model.reset();
  app->ency->SetMetaModel(nullptr);
  EXPECT_TRUE(p->metaItem().isNothing());
  EXPECT_TRUE(g->metaItem().isNothing());
}

// ---- MetaGroup -------------------------------------------------------------------------------

TEST_F(DialogTest, GroupPropertiesByControlRange) {
  const struct {
    const char* name;
    qint32 first, last;
    Controls controls;
    QList<qint32> expected;
  } cases[] = {
      {"last below first", 3, 2, {{2, {1, 0}}, {3, {2, 0}}}, {}},
      {"whole range", 0, 2, {{0, {1, 0}}, {1, {2, 0}}, {2, {5, 0}}}, {1, 2, 5}},
      {"stops at the first unmapped control", 0, 3, {{0, {1, 0}}, {2, {2, 0}}}, {1}},
      {"a property two controls map is listed twice", 0, 1, {{0, {4, 0}}, {1, {4, 0}}}, {4, 4}},
      {"bit 15 is masked", 0, 0, {{0, {32770, 0}}}, {2}},
  };
  for (const auto& c : cases) {
    model.reset();
    groupRanges = {{c.first, c.last}};
    mapControls(c.controls);
    // Cleared per case so that the check below sees only the lookups of this group.
    design->calls.clear();
    const Ptr<MetaGroup> g = group(1);
    const Ptr<QXCollection> properties = g->MetaProperties();
    EXPECT_EQ(numbers(properties), c.expected) << c.name;
    // Controls 2 and 3 are both mapped in this case, so the empty list must come from comparing
    // the bounds, before a control is looked up.
    if (c.last < c.first) {
      EXPECT_TRUE(design->calls.filter(QStringLiteral("GetXControlIndex")).isEmpty()) << c.name;
    }
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(at(properties, 1), own(c.expected[0])) << c.name;
    }
    EXPECT_EQ(g->MetaProperties(), properties) << c.name;
  }
}

TEST_F(DialogTest, FailedGroupReadDoesNotRepeatEntries) {
  groupRanges = {{0, 1}, {2, 2}};
  mapControls({{0, {1, 0}}, {1, {8, 0}}});  // property 8 does not exist
  const Ptr<MetaGroup> g = group(1);
  EXPECT_EQ(g->GroupName(), QStringLiteral("G1"));
  EXPECT_EQ(g->GroupLabel(), QStringLiteral("Group 1"));
  EXPECT_EQ(g->Cols(), 2);
  EXPECT_EQ(g->metaItem().ptr<MetaItem>(), item());
  EXPECT_EQ(item()->MetaGroups()->Count(), 2);
  EXPECT_THROW(g->MetaProperties(), qx::com::ComError);
  mapControls({{0, {1, 0}}, {1, {2, 0}}});
  // Property 1 was found before the failure. If the partial list had been kept, this read would
  // give 1, 1, 2.
  EXPECT_EQ(numbers(g->MetaProperties()), (QList<qint32>{1, 2}));
}

}  // namespace
}  // namespace qx::main::test
