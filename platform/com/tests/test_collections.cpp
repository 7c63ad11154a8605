// VB's Collection and Scripting.Dictionary: keys, order and the errors VB raises.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "testsupport/ComErrors.h"
#include "platform/com/Dictionary.h"
#include "platform/com/Dispatch.h"
#include "platform/com/tests/Printers.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qx::com;

namespace {

using qx::test::errorOf;

// Exercises the VB-style Collection and Dictionary, first by direct C++ calls and then by name
// through call, get and put. Each test builds its own object, so nothing carries over between
// tests, but the steps inside a test build on each other and depend on their order. Tables pair an
// input with the expected result or error number, and errorOf yields the number a call raises.
// After refused calls the contents are read again, because a failed call must leave the object as
// it was.
QString s(const char* text) { return QString::fromLatin1(text); }

TEST(Collection, KeysAndOrder) {
  Ptr<Collection> c = makePtr<Collection>();
  c->Add(s("b"), s("KeyB"));
  c->Add(s("d"));
  // Positions count from 1. The list is b, d here, so the item goes in front of b and gives a, b,
  // d.
  c->Add(s("a"), s("KeyA"), 1);            // before position 1
  // The empty third argument leaves Before out, so only After counts: c lands behind b and gives
  // a, b, c, d.
  c->Add(s("c"), s("KeyC"), {}, s("keyb"));  // after key "KeyB", any case
  // An empty variant and missing() both mean "not given", for the key and for Before.
  c->Add(s("e"), {}, missing(), 4);         // after position 4
  EXPECT_EQ(c->items(), (QVariantList{s("a"), s("b"), s("c"), s("d"), s("e")}));
  EXPECT_EQ(c->Count(), 5);
  EXPECT_EQ(c->Item(s("KEYC")), QVariant(s("c")));
  EXPECT_EQ(c->Item(2), QVariant(s("b")));
  // 2.5 lies halfway between 2 and 3 and goes to the even 2, so it finds b; rounding up would find
  // c.
  EXPECT_EQ(c->Item(2.5), QVariant(s("b")));  // rounds half to even
}

TEST(Collection, RemoveByKeyAndIndexKeepsOrder) {
  Ptr<Collection> c = makePtr<Collection>();
  for (const char* k : {"a", "b", "c", "d"}) c->Add(s(k), s(k));
  c->Remove(s("B"));
  // Positions close up after a removal: without b the list is a, c, d, so 3 now names d.
  c->Remove(3);
  EXPECT_EQ(c->items(), (QVariantList{s("a"), s("c")}));
  EXPECT_FALSE(c->containsKey(s("b")));
  // This Add would raise KeyAlreadyAssociated if Remove had dropped the item but not its key.
  c->Add(s("b2"), s("b"));  // the key is free again
  EXPECT_EQ(c->Item(3), QVariant(s("b2")));
}

TEST(Collection, KeysMatchAsCaseFoldedText) {
  // The texts are UTF-16 because the Kelvin sign does not fit the Latin-1 that s() reads. Several
  // pairs are tried in both directions, so folding must work on the stored key as well as on the
  // one asked for.
  const struct {
    const char16_t* stored;
    const char16_t* asked;
    bool found;
  } cases[] = {
      {u"Key1", u"kEY1", true},
      {u"Key1", u"Key2", false},
      {u"Key", u"Keys", false},
      {u"\u00c4rger", u"\u00e4RGER", true},  // beyond ASCII
      {u"\u212a", u"k", true},               // the Kelvin sign folds to an ASCII letter
      {u"k", u"\u212a", true},
      {u"\u00c4", u"A", false},
      {u"aB\u00c4", u"Ab\u00e4", true},  // ASCII units before the first other one
      {u"xB\u00c4", u"Ab\u00e4", false},
      {u"a\u212a", u"AK", true},
      {u"AK", u"a\u212a", true},
      {u"b\u212a", u"AK", false},
  };
  for (const auto& t : cases) {
    Ptr<Collection> c = makePtr<Collection>();
    c->Add(s("x"), QString::fromUtf16(t.stored));
    const QString asked = QString::fromUtf16(t.asked);
    EXPECT_EQ(c->containsKey(asked), t.found) << asked.toStdString();
    // find answers with a pointer to the stored value, null when the key is absent, and must agree
    // with containsKey.
    EXPECT_EQ(c->find(asked) != nullptr, t.found) << asked.toStdString();
    if (t.found) {
      EXPECT_EQ(*c->find(asked), QVariant(s("x")));
      EXPECT_EQ(c->Item(asked), QVariant(s("x")));
      // A key that is equal after folding counts as taken. The Count of 0 after a single Remove
      // shows that this refused Add left no second item behind.
      EXPECT_EQ(errorOf([&] { c->Add(s("y"), asked); }), KeyAlreadyAssociated);
      c->Remove(asked);
      EXPECT_EQ(c->Count(), 0);
    }
  }
}

TEST(Collection, ReorderTakesEachPositionOnceAndDropsTheKeys) {
  // Orders refused for three items: too short, 1 taken twice while 2 is left out, 3 past the last
  // zero-based position, and a negative position.
  const QList<QList<qsizetype>> refused = {{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}};
  for (const auto& order : refused) {
    Ptr<Collection> c = makePtr<Collection>();
    for (const char* k : {"a", "b", "c"}) c->Add(s(k), s(k));
    EXPECT_THROW(c->reorder(order), ComError) << order.size();
    EXPECT_EQ(c->items(), (QVariantList{s("a"), s("b"), s("c")}));  // left as it was
    EXPECT_TRUE(c->containsKey(s("b")));
  }
  Ptr<Collection> c = makePtr<Collection>();
  for (const char* k : {"a", "b", "c"}) c->Add(s(k), s(k));
  // Entry n names the old zero-based position of the item that moves to n, unlike Item, which
  // counts from 1. From a, b, c the order 2, 0, 1 takes c, then a, then b.
  c->reorder({2, 0, 1});
  EXPECT_EQ(c->items(), (QVariantList{s("c"), s("a"), s("b")}));
  EXPECT_FALSE(c->containsKey(s("a")));
  c->Add(s("a2"), s("a"));  // the keys are free again
  EXPECT_EQ(c->Item(s("A")), QVariant(s("a2")));
}

// Callers keep things per position while the generation stays: it moves at every change (to a
// number no collection had), and only then.
TEST(Collection, GenerationMovesAtEveryChangeOnly) {
  Ptr<Collection> c = makePtr<Collection>();
  // Holds the numbers met so far, the starting one included, so a change that falls back to an
  // earlier number fails too.
  QSet<quint64> seen{c->generation()};
  const auto changes = [&](const char* what, auto&& change) {
    change();
    EXPECT_FALSE(seen.contains(c->generation())) << what;
    seen.insert(c->generation());
  };
  changes("add", [&] { c->Add(s("a"), s("a")); });
  changes("add before", [&] { c->Add(s("b"), s("b"), 1); });
  // Adding b before position 1 gave b, a; this turns it into a, b. The Remove below then takes a,
  // which leaves b for the lookups that follow.
  changes("reorder", [&] { c->reorder({1, 0}); });
  changes("remove", [&] { c->Remove(1); });
  const quint64 now = c->generation();
  c->Item(1);
  c->find(s("b"));
  EXPECT_THROW(c->Remove(5), ComError);
  EXPECT_THROW(c->reorder({0, 0}), ComError);
  EXPECT_EQ(c->generation(), now);  // reads and refused changes leave it
  c->Add(s("x"), s("k"));
  const quint64 added = c->generation();
  EXPECT_THROW(c->Add(s("y"), s("K")), ComError);  // the key is taken
  EXPECT_EQ(c->generation(), added);
  // A collection made after another ended starts from a number of its own.
  const quint64 last = c->generation();
  // Ends the first collection before the next is made, so a new object that happens to get the
  // same memory must still show a different number.
  c.reset();
  EXPECT_FALSE(seen.contains(makePtr<Collection>()->generation()));
  // The number after the last Add was not put into seen, so it is compared on its own.
  EXPECT_NE(makePtr<Collection>()->generation(), last);
}

TEST(Collection, ErrorsAsVbRaisesThem) {
  Ptr<Collection> c = makePtr<Collection>();
  c->Add(s("a"), s("Key"));
  c->Add(s("b"));
  // All cases run on one collection of two items, so 3 is the first position past the end. A text
  // is looked up as a key and fails with InvalidProcedureCall; a number is a position and fails
  // with SubscriptOutOfRange. 1e30 fits no integer type, so it must be refused without a plain
  // cast.
  const struct {
    const char* what;
    std::function<void()> f;
    int number;
  } cases[] = {
      {"duplicate key, other case", [&] { c->Add(s("x"), s("KEY")); }, KeyAlreadyAssociated},
      {"missing key", [&] { c->Item(s("nokey")); }, InvalidProcedureCall},
      {"digits are a key, not a position", [&] { c->Item(s("1")); }, InvalidProcedureCall},
      {"index 0", [&] { c->Item(0); }, SubscriptOutOfRange},
      {"index past the end", [&] { c->Item(3); }, SubscriptOutOfRange},
      {"huge index", [&] { c->Item(1e30); }, SubscriptOutOfRange},
      {"object as index", [&] { c->Item(toVariant(c)); }, InvalidProcedureCall},
      {"Empty as index", [&] { c->Item(QVariant()); }, InvalidProcedureCall},
      {"number as key", [&] { c->Add(s("x"), 5); }, TypeMismatch},
      {"Before and After", [&] { c->Add(s("x"), {}, 1, 1); }, InvalidProcedureCall},
      {"Before out of range", [&] { c->Add(s("x"), {}, 5); }, SubscriptOutOfRange},
      {"After missing key", [&] { c->Add(s("x"), {}, {}, s("nokey")); }, InvalidProcedureCall},
      {"remove missing key", [&] { c->Remove(s("nokey")); }, InvalidProcedureCall},
      {"remove past the end", [&] { c->Remove(9); }, SubscriptOutOfRange},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(errorOf(k.f), k.number);
  }
  EXPECT_EQ(c->items(), (QVariantList{s("a"), s("b")}));  // failed calls changed nothing
}

TEST(Collection, LateBound) {
  Ptr<Collection> c = makePtr<Collection>();
  call(c, "add", {s("a"), s("k")});
  // The two missing() values hold the places of Key and Before, so "k" arrives as After.
  call(c, "ADD", {s("b"), missing(), missing(), s("k")});  // Add "b", , , "k"
  EXPECT_EQ(get(c, "count"), QVariant(2));
  // An empty member name calls the default member, here Item.
  EXPECT_EQ(call(c, {}, {2}), QVariant(s("b")));  // c(2)
  EXPECT_EQ(call(c, {}, {s("K")}), QVariant(s("a")));
  EXPECT_EQ(enumerate(toVariant(c)), (QVariantList{s("a"), s("b")}));
}

TEST(Dictionary, CompareModes) {
  // added is the key stored and looked the one asked for. VB's True is -1, so those two are one
  // key, while Null and Empty are two different ones.
  const struct {
    int mode;
    QVariant added;
    QVariant looked;
    bool exists;
  } cases[] = {
      {Dictionary::BinaryCompare, s("Key"), s("Key"), true},
      {Dictionary::BinaryCompare, s("Key"), s("KEY"), false},
      {Dictionary::TextCompare, s("Key"), s("kEY"), true},
      {Dictionary::DatabaseCompare, s("Key"), s("KEY"), true},
      {Dictionary::TextCompare, 1, s("1"), false},  // numbers and texts are different keys
      {Dictionary::BinaryCompare, 1, 1.0, true},    // numbers compare by value
      {Dictionary::BinaryCompare, true, -1, true},
      {Dictionary::BinaryCompare, QVariant(), QVariant(), true},
      {Dictionary::BinaryCompare, null(), QVariant(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.looked.toString().toStdString());
    Ptr<Dictionary> d = makePtr<Dictionary>();
    // The mode has to come before the first Add: a dictionary that holds items refuses to change
    // it.
    d->setCompareMode(c.mode);
    d->Add(c.added, s("item"));
    EXPECT_EQ(d->Exists(c.looked), c.exists);
  }
}

TEST(Dictionary, OrderKeysItemsAndRename) {
  Ptr<Dictionary> d = makePtr<Dictionary>();
  d->Add(s("b"), 2);
  d->Add(s("a"), 1);
  d->put_Item(s("c"), 3);  // a put of a missing key adds it
  // A put on an existing key replaces the value and keeps the place, so b stays first, and its new
  // name z does too.
  d->put_Item(s("b"), 20);
  d->put_Key(s("b"), s("z"));  // renamed in place
  const SafeArray keys = d->Keys();
  EXPECT_EQ(keys.lbound(), 0);
  EXPECT_EQ(keys.values, (QVariantList{s("z"), s("a"), s("c")}));
  EXPECT_EQ(d->Items().values, (QVariantList{20, 1, 3}));
  EXPECT_EQ(d->Items().lbound(), 0);
  EXPECT_EQ(d->Item(s("missing")), QVariant());  // reading a missing key adds it
  // Three keys were put in; the fourth comes from the read above.
  EXPECT_EQ(d->Count(), 4);
  d->Remove(s("a"));
  EXPECT_EQ(d->keys(), (QVariantList{s("z"), s("c"), s("missing")}));
  d->RemoveAll();
  EXPECT_EQ(d->Count(), 0);
  Ptr<Dictionary> other = makePtr<Dictionary>();
  d->Add(toVariant(other), 1);  // objects are keys by identity
  EXPECT_TRUE(d->Exists(toVariant(other)));
  // A second dictionary, just as empty, is not found: contents play no part in matching objects.
  EXPECT_FALSE(d->Exists(toVariant(makePtr<Dictionary>())));
}

TEST(Dictionary, ErrorsAsTheScriptingRuntimeRaisesThem) {
  Ptr<Dictionary> d = makePtr<Dictionary>();
  d->Add(s("a"), 1);
  d->Add(s("b"), 2);
  // A missing key raises ElementNotFound here, where Collection raises InvalidProcedureCall.
  const struct {
    const char* what;
    std::function<void()> f;
    int number;
  } cases[] = {
      {"duplicate key", [&] { d->Add(s("a"), 3); }, KeyAlreadyAssociated},
      {"remove missing key", [&] { d->Remove(s("x")); }, ElementNotFound},
      {"rename missing key", [&] { d->put_Key(s("x"), s("y")); }, ElementNotFound},
      {"rename to a used key", [&] { d->put_Key(s("a"), s("b")); }, KeyAlreadyAssociated},
      {"compare mode with items", [&] { d->setCompareMode(Dictionary::TextCompare); }, InvalidProcedureCall},
      {"array as key", [&] { d->Add(QVariant::fromValue(SafeArray({1})), 1); }, TypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.f), c.number);
  }
  EXPECT_EQ(d->keys(), (QVariantList{s("a"), s("b")}));
  EXPECT_EQ(ComError(ElementNotFound).description(), s("Element not found"));
}

TEST(Dictionary, LateBoundThroughItsProgId) {
  Ptr<Object> d = createObject(s("scripting.dictionary"));
  // Mode 1 makes keys match in any case, which the lookups of "KEY", "key" and "RENAMED" below
  // rely on.
  put(d, "CompareMode", 1);
  call(d, "Add", {s("Key"), 1});
  // In a put by name the new value comes first and the arguments of the member follow as a list.
  put(d, "item", 2, {s("KEY")});  // d.Item("KEY") = 2
  put(d, {}, 3, {s("other")});     // d("other") = 3
  // The list names the old key and the value is the new one; the entry keeps its first place and
  // its item 2.
  put(d, "Key", s("renamed"), {s("key")});
  EXPECT_EQ(call(d, {}, {s("RENAMED")}), QVariant(2));
  EXPECT_EQ(get(d, "Count"), QVariant(2));
  EXPECT_EQ(call(d, "exists", {s("other")}), QVariant(true));
  const QVariant keys = call(d, "Keys");
  ASSERT_TRUE(isArray(keys));
  EXPECT_EQ(keys.value<SafeArray>().values, (QVariantList{s("renamed"), s("other")}));
  // Keys takes no argument itself, so 1 is applied to the array it returns, which starts at 0: the
  // second key.
  EXPECT_EQ(get(d, "Keys", {1}), QVariant(s("other")));  // d.Keys(1)
  EXPECT_EQ(errorOf([&] { get(d, "Key"); }), DISP_E_MEMBERNOTFOUND);  // Key is put-only
  EXPECT_EQ(errorOf([&] { put(d, "CompareMode", 0); }), InvalidProcedureCall);
  EXPECT_EQ(enumerate(toVariant(d)), (QVariantList{s("renamed"), s("other")}));
}

}  // namespace
