// Counted objects, weak references, object references in variants, and the variant states.
#include "platform/com/Object.h"
#include "platform/com/tests/Printers.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

using namespace qx::com;

namespace {

// Writes true through the caller's pointer when it is destroyed, so a test can learn of the
// deletion without touching the dead object. The flag must outlive the object.
class Tracked : public Object {
  Q_OBJECT
 public:
  explicit Tracked(bool* deleted, QObject* parent = nullptr) : Object(parent), m_deleted(deleted) {}
  ~Tracked() override { *m_deleted = true; }

 private:
  bool* m_deleted;
};

TEST(Object, LastReferenceDeletesAndWeakReferencesNotice) {
  bool deleted = false;
  Ptr<Tracked> a = makePtr<Tracked>(&deleted);
  WeakPtr<Tracked> weak = a;
  QVariant v = toVariant(a);
  Ptr<Object> b = a;
  // The three holders are a, the variant v and b; the weak reference adds nothing to the count.
  EXPECT_EQ(a->refCount(), 3);
  EXPECT_EQ(weak.lock().get(), a.get());
  a.reset();
  b.reset();
  EXPECT_FALSE(deleted);  // the variant still holds it
  EXPECT_FALSE(weak.expired());
  // Overwriting the variant gives up the last reference, so the object is deleted within this
  // assignment and the flag can be read on the next line.
  v = QVariant();
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(weak.lock(), nullptr);
}

TEST(Object, ParentOwnsAnObjectCountingNeverDeletes) {
  bool deleted = false;
  // The Ptr in the inner block takes the count up and back to zero, yet the object lives on
  // because its QObject parent owns it. Deleting the parent deletes its children.
  auto* parent = new QObject;
  { Ptr<Tracked> p(new Tracked(&deleted, parent)); }
  EXPECT_FALSE(deleted);
  delete parent;
  EXPECT_TRUE(deleted);
}

TEST(ObjectRef, GuardsPlainQObjectsAndCountsObjects) {
  auto* plain = new QObject;
  ObjectRef ref(plain);
  QVariant v = toVariant(ref);
  EXPECT_EQ(toObjectRef(v).get(), plain);
  // A plain QObject is not a counted Object, so object() has nothing to give although get()
  // returns the pointer.
  EXPECT_EQ(ref.object(), nullptr);
  delete plain;
  EXPECT_TRUE(isNothing(v));  // a deleted QObject reads as Nothing

  bool deleted = false;
  auto* counted = new Tracked(&deleted);
  // The cast hides the counted type from the compiler. The count of 1 shows that the reference
  // still finds it at run time and takes a share, which is why clearing the reference below
  // deletes the object.
  ObjectRef viaQObject(static_cast<QObject*>(counted));
  EXPECT_EQ(counted->refCount(), 1);
  EXPECT_EQ(viaQObject.ptr<Tracked>().get(), counted);
  EXPECT_EQ(toObjectRef(toVariant(viaQObject)), viaQObject);
  viaQObject = nullptr;
  EXPECT_TRUE(deleted);
}

// Each value answers to its own test alone, except that Nothing also counts as an object. Zero and
// empty text answer to none.
TEST(Variant, EmptyNullNothingAndMissingStayApart) {
  const struct {
    const char* name;
    QVariant value;
    bool empty, null, nothing, missing, object;
  } cases[] = {
      {"Empty", empty(), true, false, false, false, false},
      {"Null", null(), false, true, false, false, false},
      {"Nothing", nothing(), false, false, true, false, true},
      {"Missing", missing(), false, false, false, true, false},
      {"zero", QVariant(0), false, false, false, false, false},
      {"empty text", QVariant(QString()), false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isEmpty(c.value), c.empty);
    EXPECT_EQ(isNull(c.value), c.null);
    EXPECT_EQ(isNothing(c.value), c.nothing);
    EXPECT_EQ(isMissing(c.value), c.missing);
    EXPECT_EQ(isObject(c.value), c.object);
  }
  EXPECT_NE(nothing(), null());
  EXPECT_EQ(nothing(), nothing());
  EXPECT_EQ(missing(), missing());
}

TEST(Variant, SafeArrayKeepsItsBounds) {
  const SafeArray a({QStringLiteral("x"), QStringLiteral("y")}, 1);
  EXPECT_EQ(a.lbound(), 1);
  EXPECT_EQ(a.ubound(), 2);
  const QVariant v = QVariant::fromValue(a);
  ASSERT_TRUE(isArray(v));
  EXPECT_EQ(v.value<SafeArray>(), a);
  // With a lower bound of 1, index 2 lies at offset 2 - 1 = 1. Index 0 is below the bound and
  // gives -1.
  EXPECT_EQ(a.offset({2}), 1);
  EXPECT_EQ(a.offset({0}), -1);
  EXPECT_EQ(QVariant(QByteArray("\x01\x02", 2)).toByteArray().size(), 2);  // byte arrays are QByteArray
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day, counted
// forward also for negative numbers: -1.25 is one day back, 29 December, plus a quarter day,
// 06:00.
TEST(Variant, OleDates) {
  const struct {
    double number;
    QDateTime date;
  } cases[] = {
      {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
      {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
      {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
      {45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(fromOleDate(c.number), c.date);
    EXPECT_DOUBLE_EQ(toOleDate(c.date), c.number);
  }
}

}  // namespace

#include "test_object.moc"
