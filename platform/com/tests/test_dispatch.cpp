// Late-bound calls: names in any case, by-reference and optional arguments, properties,
// default members, conversions and the errors a late-bound caller sees.
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "testsupport/ComErrors.h"
#include "platform/com/Dispatch.h"
#include "platform/com/tests/Printers.h"

#include <gtest/gtest.h>

using namespace qx::com;

namespace {

// Gives late-bound calls a target and checks what comes back. Sample's methods and properties
// cover the parameter kinds: by value, typed and variant by reference, optional, object and array.
// The tests reach them by name through call, get, put and putRef, which find the member in Qt's
// meta-object, convert the arguments, run the member and write by-reference values back. That
// lookup needs the moc output included at the end. Each test makes its own Sample, and tables pair
// a call with its expected value or error number.
class Sample : public Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Value")
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(int Size READ Size WRITE setSize)
  Q_PROPERTY(QVariant Tag READ Tag WRITE setTag)
  Q_PROPERTY(int Fixed READ Fixed)
  Q_PROPERTY(qx::com::ObjectRef Owner READ Owner WRITE setOwner)
  Q_PROPERTY(qx::com::ObjectRef Children READ Children)

 public:
  // Two different children, so that Children(2) can be told from Children(1).
  Sample() { m_children->Add(QStringLiteral("first")), m_children->Add(QStringLiteral("second")); }

  // Gives the new total twice, as the result and through the reference, so a test can check the
  // return value and the write-back apart.
  Q_INVOKABLE int AddTo(int amount, QVariant& total) {
    total = total.toInt() + amount;
    return total.toInt();
  }
  // The parameter is a real int&, so the caller's variant must be converted to an int before the
  // call and filled from that int afterwards.
  Q_INVOKABLE void Twice(int& value) { value *= 2; }
  // b is optional and may be Missing; sep is optional at the end.
  Q_INVOKABLE QString Join(const QVariant& a, const QVariant& b = QVariant(), const QString& sep = QStringLiteral(",")) {
    // An empty variant and Missing both count as "left out", and then sep plays no part: a,
    // Missing and "-" give just "a".
    if (!b.isValid() || isMissing(b)) return a.toString();
    return a.toString() + sep + b.toString();
  }
  Q_INVOKABLE double Half(double x) { return x / 2; }
  // A short ends at 32767, which makes 70000 an overflow and not a type mismatch.
  Q_INVOKABLE int Small(short x) { return x; }
  Q_INVOKABLE bool Flag(bool b) { return b; }
  Q_INVOKABLE QString Text(const QString& s) { return s; }
  Q_INVOKABLE int Long(int n) { return n; }
  Q_INVOKABLE QDateTime When(const QDateTime& d) { return d; }
  // Hands out a plain pointer; the late-bound caller must get a counted reference made from it.
  Q_INVOKABLE Sample* Self() { return this; }
  // Nothing arrives here as a null pointer. An object of another class must be refused before the
  // call, since the body reads m_name directly.
  Q_INVOKABLE QString Describe(Sample* other) { return other ? other->m_name : QStringLiteral("none"); }
  // The lower bound is 1, so 3 is the last valid index and gives 30.
  Q_INVOKABLE qx::com::SafeArray Numbers() const { return SafeArray({10, 20, 30}, 1); }
  // The default member, as the class info names it. Without an index it answers the name; with one
  // it answers the value stored there, or an empty variant if there is none.
  Q_INVOKABLE QVariant Value(const QVariant& index = QVariant()) const {
    return index.isValid() ? m_values.value(index.toInt()) : QVariant(m_name);
  }
  // The put side of Value: the index comes first and the new value last, so s(3) = "x" arrives as
  // 3, "x".
  Q_INVOKABLE void put_Value(const QVariant& index, const QVariant& v) { m_values[index.toInt()] = v; }

  QString Name() const { return m_name; }
  void setName(const QString& n) { m_name = n; }
  int Size() const { return m_size; }
  void setSize(int s) { m_size = s; }
  QVariant Tag() const { return m_tag; }
  void setTag(const QVariant& t) { m_tag = t; }
  // The property has no WRITE function, so a put finds no member to set.
  int Fixed() const { return 7; }
  ObjectRef Owner() const { return m_owner; }
  void setOwner(const ObjectRef& o) { m_owner = o; }
  ObjectRef Children() const { return m_children; }

 signals:
  // Signals stand in the meta-object beside the invokable methods, yet a call by name must not
  // reach them.
  void Changed();

 private:
  QString m_name = QStringLiteral("sample");
  int m_size = 0;
  QVariant m_tag;
  ObjectRef m_owner;
  Ptr<Collection> m_children = makePtr<Collection>();
  QHash<int, QVariant> m_values;
};

// A class with no default member and nothing to enumerate, for the calls that must be refused.
class Other : public Object {
  Q_OBJECT
};

using qx::test::errorOf;

TEST(Dispatch, CallByNameInAnyCaseWritesByReferenceArgumentBack) {
  for (const char* name : {"AddTo", "addto", "ADDTO", "aDdTo"}) {
    SCOPED_TRACE(name);
    Ptr<Sample> s = makePtr<Sample>();
    QVariant total = 10;
    QVariant amount = 5;
    // 10 + 5 gives 15 as the result, and byRef carries the same 15 back into total.
    EXPECT_EQ(call(s, QLatin1String(name), {amount, byRef(total)}), QVariant(15));
    EXPECT_EQ(total, QVariant(15));
    EXPECT_EQ(amount, QVariant(5));
    // A value not passed by reference stays as it was.
    QVariant untouched = 1;
    // Here the method adds 1 to a copy, so its result 2 does not reach the variable.
    call(s, QString::fromLatin1(name), {1, untouched});
    EXPECT_EQ(untouched, QVariant(1));
    // The list form passes every argument by reference.
    QVariantList args{2, 3};
    // The list is a named variable because the answers are written into it: 2 is added to 3, and 5
    // replaces the second element.
    call(s, QString::fromLatin1(name), args);
    EXPECT_EQ(args.at(1), QVariant(5));
  }
}

TEST(Dispatch, TypedByReferenceParameterWritesConvertedValueBack) {
  Ptr<Sample> s = makePtr<Sample>();
  QVariant v = 21;
  call(s, "TWICE", {byRef(v)});
  EXPECT_EQ(v, QVariant(42));
  QVariant text = QStringLiteral("4");  // converted for the call, the answer comes back as a number
  call(s, "twice", {byRef(text)});
  EXPECT_EQ(text, QVariant(8));
}

TEST(Dispatch, PropertyPutAndGetByName) {
  struct Case {
    const char* put;
    QVariant value;
    const char* get;
    QVariant expected;
  };
  // The value is converted to the declared type of the property. True becomes "True" for the text
  // Name but -1 for the integer Size. 2.5 and 3.5 together show rounding to even, since plain
  // truncation would give 2 and 3. Tag is a variant, so Null and Missing pass through unchanged.
  const Case cases[] = {
      {"Name", QStringLiteral("abc"), "NAME", QStringLiteral("abc")},
      {"name", 12, "Name", QStringLiteral("12")},
      {"name", 2.5, "Name", QStringLiteral("2.5")},
      {"name", true, "Name", QStringLiteral("True")},
      {"SIZE", QStringLiteral(" 42 "), "size", 42},
      {"Size", 2.5, "Size", 2},  // doubles round half to even
      {"Size", 3.5, "Size", 4},
      {"Size", true, "Size", -1},
      {"Size", QVariant(), "Size", 0},
      {"Tag", null(), "tag", null()},
      {"Tag", missing(), "tag", missing()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put);
    // A fresh object for each case, so a put that did nothing cannot pass on the value of the case
    // before.
    Ptr<Sample> s = makePtr<Sample>();
    put(s, QLatin1String(c.put), c.value);
    EXPECT_EQ(get(s, QLatin1String(c.get)), c.expected);
  }
}

TEST(Dispatch, PutRefStoresTheObjectAndRefusesOtherValues) {
  Ptr<Sample> s = makePtr<Sample>();
  Ptr<Sample> owner = makePtr<Sample>();
  putRef(s, "owner", toVariant(owner));
  // Compares addresses: the property must give back the same object, not an equal one.
  EXPECT_EQ(toObjectRef(get(s, "Owner")).get(), owner.get());
  // Nothing is a valid object value and empties the reference; a plain number such as 5 is
  // refused.
  putRef(s, "Owner", nothing());
  EXPECT_TRUE(isNothing(get(s, "Owner")));
  EXPECT_EQ(errorOf([&] { putRef(s, "Owner", 5); }), ObjectRequired);
}

TEST(Dispatch, ErrorsALateBoundCallerSees) {
  Ptr<Sample> s = makePtr<Sample>();
  struct Case {
    const char* what;
    std::function<void()> f;
    int number;
  };
  // The cases go from finding the member, through the argument count and the conversions, to the
  // target itself. deleteLater and objectName do exist in QObject's meta-object, so the lookup
  // must leave out what QObject declares. Missing in front of a real argument keeps its place, and
  // a typed parameter cannot take it.
  const Case cases[] = {
      {"unknown method", [&] { call(s, "NoSuchThing"); }, DISP_E_MEMBERNOTFOUND},
      {"unknown property", [&] { get(s, "NoSuchThing"); }, DISP_E_MEMBERNOTFOUND},
      {"unknown put", [&] { put(s, "NoSuchThing", 1); }, DISP_E_MEMBERNOTFOUND},
      {"read-only property", [&] { put(s, "Fixed", 1); }, DISP_E_MEMBERNOTFOUND},
      {"signal", [&] { call(s, "Changed"); }, DISP_E_MEMBERNOTFOUND},
      {"QObject member", [&] { call(s, "deleteLater"); }, DISP_E_MEMBERNOTFOUND},
      {"QObject property", [&] { get(s, "objectName"); }, DISP_E_MEMBERNOTFOUND},
      {"too few", [&] { call(s, "AddTo", {1}); }, DISP_E_BADPARAMCOUNT},
      {"too many", [&] { call(s, "AddTo", {1, 2, 3}); }, DISP_E_BADPARAMCOUNT},
      {"none for a property", [&] { get(s, "Size", {1}); }, DISP_E_BADPARAMCOUNT},
      {"text for a number", [&] { call(s, "Half", {QStringLiteral("abc")}); }, TypeMismatch},
      {"text put", [&] { put(s, "Size", QStringLiteral("abc")); }, TypeMismatch},
      {"object for a number", [&] { call(s, "Half", {toVariant(s)}); }, TypeMismatch},
      {"array for a number", [&] { call(s, "Half", {SafeArray({1})}); }, TypeMismatch},
      {"array for a text", [&] { put(s, "Name", QVariant::fromValue(SafeArray({1}))); }, TypeMismatch},
      {"wrong class of object", [&] { call(s, "Describe", {toVariant(makePtr<Other>())}); }, TypeMismatch},
      {"text for a boolean", [&] { call(s, "Flag", {QStringLiteral("maybe")}); }, TypeMismatch},
      {"overflow", [&] { call(s, "Small", {70000}); }, Overflow},
      {"Null", [&] { call(s, "Half", {null()}); }, InvalidUseOfNull},
      {"Missing for a typed parameter", [&] { call(s, "Half", {missing()}); }, DISP_E_PARAMNOTOPTIONAL},
      {"Missing before others, typed", [&] { call(s, "AddTo", {missing(), 1}); }, DISP_E_PARAMNOTOPTIONAL},
      {"more than the longest", [&] { call(s, "Join", {1, 2, 3, 4}); }, DISP_E_BADPARAMCOUNT},
      {"on Nothing", [&] { call(nothing(), "Name"); }, ObjectVariableNotSet},
      {"on a number", [&] { call(QVariant(5), "Name"); }, ObjectRequired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.f), c.number);
  }
  try {
    call(s, "noSuchThing");
  } catch (const ComError& e) {
    // The source joins the class name and the member as the caller spelled it.
    EXPECT_EQ(e.source(), QStringLiteral("Sample.noSuchThing"));
    EXPECT_EQ(e.hresult(), DISP_E_MEMBERNOTFOUND);
  }
}

TEST(Dispatch, OptionalArgumentsMayBeLeftOutOrMissing) {
  Ptr<Sample> s = makePtr<Sample>();
  const QString a = QStringLiteral("a"), b = QStringLiteral("b"), dash = QStringLiteral("-");
  // Missing in the middle reaches the QVariant parameter; trailing Missing ones drop out.
  const struct {
    // In a, Missing, "-" the Missing one keeps its place because an argument follows it, and Join
    // answers "a". In a, b, Missing it is last and drops out, so sep falls back to its default and
    // the result is "a,b".
    QVariantList args;
    QString expected;
  } cases[] = {
      {{a}, QStringLiteral("a")},
      {{a, b}, QStringLiteral("a,b")},
      {{a, b, dash}, QStringLiteral("a-b")},
      {{a, missing(), dash}, QStringLiteral("a")},
      {{a, b, missing()}, QStringLiteral("a,b")},
      {{a, missing(), missing()}, QStringLiteral("a")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // A copy, because the list form writes back into its arguments and the table is const.
    QVariantList args = c.args;
    EXPECT_EQ(call(s, "join", args), QVariant(c.expected));
  }
}

TEST(Dispatch, DefaultMemberAndArgumentsAppliedToAParameterlessMember) {
  Ptr<Sample> s = makePtr<Sample>();
  // No name and no arguments reach Value without an index, which answers the object's name.
  EXPECT_EQ(call(s, {}), QVariant(QStringLiteral("sample")));
  // Goes to put_Value with the index 3; the reads below find "x" there, through the pointer and
  // through a variant alike.
  put(s, {}, QStringLiteral("x"), {3});  // s(3) = "x"
  EXPECT_EQ(call(s, {}, {3}), QVariant(QStringLiteral("x")));
  EXPECT_EQ(get(toVariant(s), "", {3}), QVariant(QStringLiteral("x")));
  // s.Children(2): the collection's default member; s.Numbers(3): the array's element.
  EXPECT_EQ(get(s, "children", {2}), QVariant(QStringLiteral("second")));
  // Numbers takes no parameters, so the argument indexes the array it returned, which runs from 1
  // to 3.
  EXPECT_EQ(call(s, "Numbers", {3}), QVariant(30));
  EXPECT_EQ(errorOf([&] { call(s, "Numbers", {4}); }), SubscriptOutOfRange);
  Ptr<Other> o = makePtr<Other>();
  EXPECT_EQ(errorOf([&] { call(o, {}); }), DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, ObjectsComeBackAsReferences) {
  Ptr<Sample> s = makePtr<Sample>();
  const QVariant self = call(s, "Self");
  ASSERT_TRUE(isObject(self));
  EXPECT_EQ(toObjectRef(self).get(), s.get());
  // A count of 1 would mean that the variant does not keep the object alive, and 3 that a
  // reference was taken and not given back.
  EXPECT_EQ(s->refCount(), 2);  // s and the variant
  Ptr<Sample> other = makePtr<Sample>();
  other->setName(QStringLiteral("other"));
  EXPECT_EQ(call(s, "Describe", {toVariant(other)}), QVariant(QStringLiteral("other")));
  EXPECT_EQ(call(s, "Describe", {nothing()}), QVariant(QStringLiteral("none")));
  EXPECT_TRUE(hasMember(s.get(), "describe"));
  // One letter more than a real member: names must match whole, apart from case.
  EXPECT_FALSE(hasMember(s.get(), "describes"));
  EXPECT_EQ(className(s.get()), QStringLiteral("Sample"));
}

TEST(Dispatch, ConvertToFollowsVbRules) {
  struct Case {
    QVariant from;
    QMetaType to;
    QVariant expected;
  };
  // Halves go to the even neighbour on both sides of zero and for numbers read from text: -2.5
  // gives -2 and "3.5" gives 4. Empty becomes the blank value of the target type: an empty text,
  // 0.0 or Nothing.
  const Case cases[] = {
      {2.5, QMetaType::fromType<int>(), 2},
      {-2.5, QMetaType::fromType<int>(), -2},
      {QStringLiteral("3.5"), QMetaType::fromType<int>(), 4},
      {true, QMetaType::fromType<int>(), -1},
      {QStringLiteral("True"), QMetaType::fromType<bool>(), true},
      {QStringLiteral("0"), QMetaType::fromType<bool>(), false},
      {QVariant(), QMetaType::fromType<QString>(), QString()},
      {QVariant(), QMetaType::fromType<double>(), 0.0},
      {1e20, QMetaType::fromType<QString>(), QStringLiteral("1E+20")},
      {0.1, QMetaType::fromType<QString>(), QStringLiteral("0.1")},
      {QVariant(qint64(5)), QMetaType::fromType<QString>(), QStringLiteral("5")},
      {QVariantList{1, 2}, QMetaType::fromType<SafeArray>(), QVariant::fromValue(SafeArray({1, 2}))},
      {QVariant(), QMetaType::fromType<ObjectRef>(), nothing()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toString().toStdString() + " -> " + c.to.name());
    EXPECT_EQ(convertTo(c.from, c.to), c.expected);
  }
  // Out-of-range numbers must raise and not wrap: 40000 is above the 32767 of a short, and -1
  // would turn into 255 as an unsigned byte.
  EXPECT_EQ(errorOf([] { convertTo(40000, QMetaType::fromType<short>()); }), Overflow);
  EXPECT_EQ(errorOf([] { convertTo(-1, QMetaType::fromType<uchar>()); }), Overflow);
  EXPECT_EQ(errorOf([] { convertTo(QStringLiteral("x"), QMetaType::fromType<QByteArray>()); }), TypeMismatch);
}

// Late-bound arguments follow VB's conversion functions: CStr, CLng, CDbl, CDate, CBool.
TEST(Dispatch, ArgumentsConvertAsVbsConversionFunctions) {
  Ptr<Sample> s = makePtr<Sample>();
  const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 5, 9));
  // A time of midnight is left out of the text of a date. 5 March 2024 has the serial number
  // 45356, as the noon case 45356.5 shows; 14:05:09 adds about 0.59, so Long rounds up to 45357.
  // "&H10" is hexadecimal for 16, and Half makes 8 of it.
  const struct {
    const char* member;
    QVariant argument;
    QVariant expected;
  } cases[] = {
      {"Text", afternoon, QStringLiteral("3/5/2024 2:05:09 PM")},
      {"Text", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("3/5/2024")},
      {"Text", true, QStringLiteral("True")},
      {"Text", 1e-5, QStringLiteral("1E-05")},
      {"Long", QStringLiteral("1,000"), 1000},
      {"Long", QStringLiteral("&HFF"), 255},
      {"Long", QStringLiteral(" 2.5 "), 2},
      {"Long", QStringLiteral("1E3"), 1000},
      {"Long", afternoon, 45357},  // the date's serial number, rounded
      {"Half", QStringLiteral("1,000.5"), 500.25},
      {"Half", QStringLiteral("&H10"), 8.0},
      {"When", QStringLiteral("3/5/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
      {"When", QStringLiteral("3/5/2024 2:05:09 PM"), afternoon},
      {"When", 45356.5, QDateTime(QDate(2024, 3, 5), QTime(12, 0))},
      {"Flag", QStringLiteral(" false "), false},
      {"Flag", QStringLiteral("-1"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.argument.toString().toStdString());
    EXPECT_EQ(call(s, c.member, {c.argument}), c.expected);
  }
  // "nan" and "inf" need a refusal of their own, since common number parsers accept them.
  // "3000000000" is a well-formed number above the int limit of 2147483647, hence Overflow and not
  // TypeMismatch.
  const struct {
    const char* member;
    QVariant argument;
    int error;
  } failures[] = {
      {"Half", QStringLiteral("nan"), TypeMismatch},
      {"Half", QStringLiteral("inf"), TypeMismatch},
      {"Long", QStringLiteral("12abc"), TypeMismatch},
      {"Long", QStringLiteral("3000000000"), Overflow},
      {"When", QStringLiteral("not a date"), TypeMismatch},
      {"Text", null(), InvalidUseOfNull},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string(f.member) + " " + f.argument.toString().toStdString());
    EXPECT_EQ(errorOf([&] { call(s, f.member, {f.argument}); }), f.error);
  }
}

TEST(Dispatch, EnumerateVisitsArraysAndCollections) {
  // The lower bound of 5 has no effect on the walk: both elements come, in order.
  EXPECT_EQ(enumerate(QVariant::fromValue(SafeArray({1, 2}, 5))), (QVariantList{1, 2}));
  Ptr<Collection> c = makePtr<Collection>();
  c->Add(QStringLiteral("a"));
  c->Add(QStringLiteral("b"));
  EXPECT_EQ(enumerate(toVariant(c)), (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
  // Three refusals with three errors: an object that offers no enumeration, no object at all, and
  // a value that is neither array nor object.
  EXPECT_EQ(errorOf([] { enumerate(toVariant(makePtr<Other>())); }), ObjectDoesntSupport);
  EXPECT_EQ(errorOf([] { enumerate(nothing()); }), ObjectVariableNotSet);
  EXPECT_EQ(errorOf([] { enumerate(5); }), TypeMismatch);
}

}  // namespace

#include "test_dispatch.moc"
