// Identity numbers: positive, distinct among live holders, given back with their holder and
// not handed out again at once.
#include "platform/com/HandleTable.h"
#include "platform/com/Identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace qx::com;

namespace {

TEST(IdentityNumber, DistinctPositiveNumbersThatAreNotReusedAtOnce) {
  const qsizetype before = liveIdentityNumbers();
  std::vector<std::unique_ptr<IdentityNumber>> held;
  std::set<quint32> seen;
  for (int i = 0; i < 50; ++i) {
    held.push_back(std::make_unique<IdentityNumber>());
    const quint32 n = held.back()->value();
    EXPECT_TRUE(HandleRanges::Identity.contains(n)) << n;
    EXPECT_GT(qint32(n), 0);
    EXPECT_TRUE(seen.insert(n).second) << "number given twice: " << n;
  }
  EXPECT_EQ(liveIdentityNumbers(), before + 50);
  // Released numbers stay unused while fresh ones are handed out.
  const quint32 released = held.front()->value();
  held.erase(held.begin());
  EXPECT_EQ(liveIdentityNumbers(), before + 49);
  for (int i = 0; i < 20; ++i) {
    IdentityNumber fresh;
    EXPECT_NE(fresh.value(), released);
    EXPECT_TRUE(seen.insert(fresh.value()).second) << fresh.value();
  }
  held.clear();
  EXPECT_EQ(liveIdentityNumbers(), before);
}

}  // namespace
