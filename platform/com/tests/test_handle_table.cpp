// The one handle table: numbers within the kind's range only, never 0 or negative, reuse only
// after a full cycle, kinds that never overlap.
#include "platform/com/HandleTable.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace qx::com;

namespace {

TEST(HandleTable, NumbersComeInTurnAndReturnOnlyAfterAFullCycle) {
  HandleTable<QString> table({5, 8});
  EXPECT_EQ(table.add("a"), 5u);
  EXPECT_EQ(table.add("b"), 6u);
  ASSERT_TRUE(table.remove(5));
  EXPECT_EQ(table.find(5), nullptr);                // released: unknown at once
  EXPECT_EQ(table.add("c"), 7u);                    // not 5 again yet
  EXPECT_EQ(table.add("d"), 8u);
  EXPECT_EQ(table.add("e"), 5u);                    // the cycle is through: 5 comes round
  EXPECT_EQ(table.add("f"), 0u);                    // every number in use
  ASSERT_TRUE(table.remove(7));
  EXPECT_EQ(table.add("g"), 7u);                    // 6 is still in use and skipped
  EXPECT_EQ(*table.find(6), "b");
  EXPECT_EQ(table.size(), 4);
}

TEST(HandleTable, HandlesOutsideTheRangeAreNeverFound) {
  HandleTable<int> table(HandleRanges::Window);
  const quint32 h = table.add(1);
  EXPECT_TRUE(HandleRanges::Window.contains(h));
  for (quint64 foreign : {quint64(0), quint64(h) - HandleRanges::Window.first, quint64(h) + 0x100000000ull,
                          quint64(HandleRanges::Drawing.first), quint64(0xFFFFFFFFu)}) {
    EXPECT_EQ(table.find(foreign), nullptr) << foreign;
    EXPECT_FALSE(table.remove(foreign)) << foreign;
  }
  EXPECT_NE(table.find(h), nullptr);

  // At the end of a range the numbers go back to its start, never through 0 or negative values.
  HandleTable<int> top({0x7FFFFFFE, 0x7FFFFFFF});
  std::vector<quint32> seen;
  for (int i = 0; i < 4; ++i) {
    const quint32 n = top.add(i);
    seen.push_back(n);
    top.remove(n);
  }
  EXPECT_EQ(seen, (std::vector<quint32>{0x7FFFFFFE, 0x7FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFF}));
}

TEST(HandleTable, KindsHaveDisjointRangesOfPositiveNumbers) {
  const std::vector<HandleRange> all(HandleRanges::kAll);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_GT(all[i].first, 0u);
    EXPECT_LE(all[i].first, all[i].last);
    EXPECT_LE(all[i].last, 0x7FFFFFFFu);
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_TRUE(all[i].last < all[j].first || all[j].last < all[i].first) << i << " and " << j;
  }
}

}  // namespace
