// QXCollection: adding with and without keys (a repeated key keeps both entries), reading by
// position and by key in any case, removing, enumerating, and the errors of the inner
// collection reaching the caller unchanged.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {
namespace {

using qx::com::makePtr;
using qx::com::Object;
using qx::com::ObjectRef;
using qx::com::Ptr;

// Gives the number of the object error fn raised, or 0 when it raised none. Exceptions of other
// types are not caught and fail the test.
qint32 errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

Object* objectIn(const QVariant& v) { return qx::com::toObjectRef(v).object(); }

TEST(QXCollectionTest, SameKeyTwiceKeepsBothAndTheKeyReachesTheFirst) {
  auto coll = makePtr<QXCollection>();
  auto a = makePtr<Object>();
  auto b = makePtr<Object>();
  auto c = makePtr<Object>();
  EXPECT_EQ(objectIn(coll->Add(qx::com::toVariant(a), "K")), a.get());
  EXPECT_EQ(objectIn(coll->Add(qx::com::toVariant(b), "k")), b.get());  // same key in other case
  // No key is given, so this entry can be reached by position or by enumeration only.
  coll->add(ObjectRef(c));
  ASSERT_EQ(coll->Count(), 3);
  EXPECT_EQ(objectIn(coll->Item("K")), a.get());
  // Positions count from 1, so Item(2) is b, which the key "K" cannot reach because a holds it
  // first. The list from NewEnum counts from 0, so b is all[1] there.
  EXPECT_EQ(objectIn(coll->Item(2)), b.get());
  const QVariantList all = coll->NewEnum();
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(objectIn(all[0]), a.get());
  EXPECT_EQ(objectIn(all[1]), b.get());
  EXPECT_EQ(objectIn(all[2]), c.get());
}

TEST(QXCollectionTest, LateBoundMembersAndKeysInOtherCase) {
  auto coll = makePtr<QXCollection>();
  auto a = makePtr<Object>();
  coll->add(ObjectRef(a), "Entity");
  EXPECT_EQ(qx::com::get(coll, "Count").toInt(), 1);
  // The empty member name calls the default member, so this is the late-bound form of
  // coll("ENTITY").
  EXPECT_EQ(objectIn(qx::com::call(coll, {}, {"ENTITY"})), a.get());  // default member
  EXPECT_EQ(objectIn(qx::com::get(coll, "Item", {"entity"})), a.get());
  const QVariantList visited = qx::com::enumerate(qx::com::toVariant(coll));
  ASSERT_EQ(visited.size(), 1);
  EXPECT_EQ(objectIn(visited[0]), a.get());
  EXPECT_EQ(qx::com::get(coll, "NewEnum").toList().size(), 1);
}

TEST(QXCollectionTest, EmptyCollectionAndErrorsPassThrough) {
  auto coll = makePtr<QXCollection>();
  EXPECT_EQ(coll->Count(), 0);
  EXPECT_TRUE(coll->NewEnum().isEmpty());
  EXPECT_TRUE(qx::com::enumerate(qx::com::toVariant(coll)).isEmpty());
  // The number tells how the lookup failed: 9 for a position outside 1 to Count, 5 for a key that
  // is not there. Remove keeps to the same two numbers.
  EXPECT_EQ(errorOf([&] { coll->Item(1); }), 9);
  EXPECT_EQ(errorOf([&] { coll->Item("x"); }), 5);

  auto a = makePtr<Object>();
  auto b = makePtr<Object>();
  coll->add(ObjectRef(a), "a");
  coll->add(ObjectRef(b), "b");
  EXPECT_EQ(errorOf([&] { coll->Item(0); }), 9);
  EXPECT_EQ(errorOf([&] { coll->Item(3); }), 9);
  EXPECT_EQ(errorOf([&] { coll->Remove(3); }), 9);
  EXPECT_EQ(errorOf([&] { coll->Remove("c"); }), 5);
  // The key "a" is matched in the other case. After the removal b moves up from position 2 to
  // position 1, which the next lines rely on.
  coll->Remove("A");
  ASSERT_EQ(coll->Count(), 1);
  EXPECT_EQ(objectIn(coll->Item(1)), b.get());
  coll->Remove(1);
  EXPECT_EQ(coll->Count(), 0);
}

}  // namespace
}  // namespace qx::main::test
