// QXUtilities.QuickSort over clsSortData objects: key order as VB compares variants in text
// mode, bounds, and the errors that reach the caller.
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UtilsTestSupport.h"
#include "utils/general/clsSortData.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

// An array of clsSortData made through the ProgID, with Data = the original position.
QVariant arrayOf(const QVariantList& keys, int lower = 0) {
  QVariantList items;
  for (int i = 0; i < keys.size(); ++i) {
    Ptr<qx::com::Object> item = qx::com::createObject(QStringLiteral("QXUtils.clsSortData"));
    qx::com::put(item, "Key", keys[i]);
    // Positions count from 0 even when the array's lower bound is 1, so Data can be used directly
    // as an index into the list of keys.
    qx::com::put(item, "Data", i);
    items << qx::com::toVariant(item);
  }
  return QVariant::fromValue(qx::com::SafeArray(items, lower));
}

QVariantList keysOf(const QVariant& array) {
  QVariantList keys;
  for (const QVariant& item : qx::com::enumerate(array)) keys << qx::com::get(item, "Key");
  return keys;
}

QVariantList dataOf(const QVariant& array) {
  QVariantList data;
  for (const QVariant& item : qx::com::enumerate(array)) data << qx::com::get(item, "Data");
  return data;
}

// The array goes by reference because the sort rearranges the caller's own array and returns
// nothing. The default bounds 0 and 0 ask for the whole array.
void quickSort(QVariant& array, int left = 0, int right = 0) {
  Ptr<qx::com::Object> u = qx::com::createObject(QStringLiteral("QXUtils.QXUtilities"));
  qx::com::call(u, "QuickSort", {qx::com::byRef(array), left, right});
}

using SortTest = UtilsTest;

// Keys that are texts are compared as texts even when they look like numbers: "10" and "100" come
// before "9" because 1 is below 9, while the numbers 9, 10 and 100 sort by value.
TEST_F(SortTest, OrdersByKeyAsVariantsCompareInTextMode) {
  const struct {
    const char* name;
    QVariantList keys;
    QVariantList sorted;
  } cases[] = {
      {"one element", {QStringLiteral("x")}, {QStringLiteral("x")}},
      {"letter case ignored", {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")},
       {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}},
      {"numbers", {10, 9, 100}, {9, 10, 100}},
      {"numeric texts", {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")},
       {QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("9")}},
      {"numbers before texts", {QStringLiteral("a"), 3, 1.5}, {1.5, 3, QStringLiteral("a")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVariant array = arrayOf(c.keys);
    quickSort(array);
    EXPECT_EQ(keysOf(array), c.sorted);
  }
}

TEST_F(SortTest, DataTravelsWithItsKeyOverManyElements) {
  QVariantList keys;
  // 503 is prime and does not divide 7919, so the 500 keys are all different and well mixed: 0,
  // 374, 245 and so on. A key can thus stand for exactly one original position.
  for (int i = 0; i < 500; ++i) keys << (i * 7919) % 503;
  QVariant array = arrayOf(keys, 1);
  quickSort(array);
  const QVariantList sorted = keysOf(array);
  const QVariantList data = dataOf(array);
  for (int i = 0; i < 500; ++i) {
    if (i > 0) {
      EXPECT_LE(sorted[i - 1].toInt(), sorted[i].toInt());
    }
    // Data names the place the key had before the sort, so this fails as soon as a key and its
    // datum are separated.
    EXPECT_EQ(keys[data[i].toInt()], sorted[i]);
  }
  // The sort must give back an array with the same lower bound, not one renumbered from 0.
  EXPECT_EQ(array.value<qx::com::SafeArray>().lbound(), 1);
}

TEST_F(SortTest, BoundsLimitTheSortAndZeroMeansTheWholeArray) {
  const QVariantList keys{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  QVariant array = arrayOf(keys);
  // Positions 2 to 5 hold 7, 6, 5, 4 and become 4, 5, 6, 7; the elements on either side must not
  // move.
  quickSort(array, 2, 5);
  EXPECT_EQ(keysOf(array), (QVariantList{9, 8, 4, 5, 6, 7, 3, 2, 1, 0}));
  quickSort(array, 7, 0);  // right bound 0: everything, whatever the left bound
  EXPECT_EQ(keysOf(array), (QVariantList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SortTest, EqualKeysEndInSomeOrderWithoutError) {
  QVariant array = arrayOf({1, 1, 1, 1, 1, 1, 1});
  quickSort(array);
  QVariantList data = dataOf(array);
  // The order among equal keys is not promised, so the data are sorted before the comparison.
  // Finding 0 to 6 once each shows that no element was lost or doubled.
  std::sort(data.begin(), data.end(), [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
  EXPECT_EQ(data, (QVariantList{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(SortTest, ErrorsReachTheCaller) {
  QVariant empty = QVariant::fromValue(qx::com::SafeArray(QVariantList{}));
  // An empty array has no element for even the default bounds to name, so the sort raises an error
  // and does not return quietly.
  EXPECT_EQ(errorOf([&] { quickSort(empty); }), qx::com::SubscriptOutOfRange);
  QVariant notObjects = QVariant::fromValue(qx::com::SafeArray(QVariantList{1, 2}));
  // Plain numbers have no Key to read. The test asks only for some error, not for a certain
  // number.
  EXPECT_NE(errorOf([&] { quickSort(notObjects); }), 0);
  QVariant noArray = 5;
  EXPECT_EQ(errorOf([&] { quickSort(noArray); }), qx::com::TypeMismatch);
  QVariant array = arrayOf({3, 2, 1});
  // The three elements have the positions 0 to 2, so the right bound 7 lies outside the array.
  EXPECT_EQ(errorOf([&] { quickSort(array, 1, 7); }), qx::com::SubscriptOutOfRange);
}

}  // namespace
