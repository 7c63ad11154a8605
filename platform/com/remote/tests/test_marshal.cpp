// Marshalling: every kind of automation value goes through a real bus and comes back as it was
// (nested arrays and object references included); errors keep number, source and description.
#include "platform/com/remote/Marshal.h"
#include "platform/com/remote/tests/PrivateBus.h"

#include "platform/com/Variant.h"

#include <QDBusArgument>
#include <QDBusVirtualObject>
#include <QPoint>

#include <functional>

#include <gtest/gtest.h>

using namespace qx::com;
using namespace qx::com::remote;

namespace {

// Answers Echo with the arguments it was given, Fail with an error reply, Never not at all.
class Echo : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Echo")) {
      // The arguments go back as they arrived, without a pass through fromWire or toWire, so what
      // the tests decode is the sender's own encoding after two trips over the bus.
      QDBusMessage reply = message.createReply(message.arguments());
      connection.send(reply);
    } else if (message.member() == QLatin1String("Fail")) {
      connection.send(errorReply(message, ComError(vbObjectError + 513, "No such diagram", "QXModeler.Test")));
    }
    // True also for a member that got no reply: QtDBus then sends no unknown-method error of its
    // own, and a call to Never runs into its timeout.
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

class Object1 : public Object {};

// Objects as the test's own addresses: what is sent is looked up again on the way back.
class TestMapper : public ObjectMapper {
 public:
  // The path carries the object's position counted from 1, and objectAt subtracts 1 again: the
  // first object becomes /Automation/1 and is found at index 0. An object sent twice gets two
  // entries, both leading to the same pointer.
  ObjectAddress addressOf(const ObjectRef& object) override {
    objects << object;
    return {"svc", QStringLiteral("/Automation/%1").arg(objects.size()), "Object1"};
  }
  ObjectRef objectAt(const ObjectAddress& address) override {
    received << address;
    // A path that does not end in a number gives index -1, for which value() returns an empty
    // reference instead of reading out of range.
    return objects.value(address.path.section('/', -1).toInt() - 1);
  }
  QList<ObjectRef> objects;
  QList<ObjectAddress> received;
};

// Equal in kind and value, arrays and lists element by element.
bool same(const QVariant& a, const QVariant& b) {
  // The type is compared first because QVariant's == converts between numbers: an int 1 equals a
  // double 1.0 there, which would hide a value that changed its kind on the way.
  if (a.metaType() != b.metaType()) return false;
  if (isArray(a)) {
    const SafeArray x = a.value<SafeArray>(), y = b.value<SafeArray>();
    if (x.bounds != y.bounds || x.values.size() != y.values.size()) return false;
    for (qsizetype i = 0; i < x.values.size(); ++i)
      if (!same(x.values[i], y.values[i])) return false;
    return true;
  }
  // Lists are walked here and not left to ==, which would compare their elements with the same
  // number conversions.
  if (a.metaType().id() == QMetaType::QVariantList) {
    const QVariantList x = a.toList(), y = b.toList();
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i)
      if (!same(x[i], y[i])) return false;
    return true;
  }
  // Nothing more to compare for these kinds; the type check above has decided. Objects, next, are
  // equal only if they are the same instance.
  if (isNull(a) || isMissing(a) || !a.isValid()) return true;
  if (isObject(a)) return toObjectRef(a).get() == toObjectRef(b).get();
  return a == b;
}

// Two connections to one private bus in this process: server holds the echo object, client calls
// it. Without a bus, SetUp skips and no test body runs.
class Marshal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no private session bus";
    server = bus.connect();
    client = bus.connect();
    ASSERT_TRUE(server.registerVirtualObject("/Echo", &echo));
  }
  QDBusMessage send(const char* member, const QVariantList& args, int timeout = 10000) {
    QDBusMessage call = QDBusMessage::createMethodCall(server.baseService(), "/Echo", "test.Echo", member);
    call.setArguments(args);
    // BlockWithGui keeps the event loop running during the wait. The echo object lives in this
    // same thread, so a plain blocking call would keep it from answering.
    return client.call(call, QDBus::BlockWithGui, timeout);
  }
  // The value sent as a variant and as an element of an `av` list, read back both ways.
  void roundTrip(const QVariant& value) {
    // One mapper both writes and reads, since only the one that gave out an object's path can find
    // the object again.
    TestMapper mapper;
    const QDBusMessage reply = send("Echo", {QVariant::fromValue(QDBusVariant(toWire(value, &mapper))),
                                             QVariant(listToWire({value, value}, &mapper))});
    // A failed ASSERT leaves only this helper, so the loop over the cases goes on with the next
    // kind.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariant back = fromWire(reply.arguments().value(0), &mapper);
    EXPECT_TRUE(same(value, back)) << value.typeName() << " came back as " << back.typeName();
    const QVariantList list = listFromWire(reply.arguments().value(1), &mapper);
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(same(value, list[1])) << value.typeName() << " in a list came back as " << list[1].typeName();
  }

  test::PrivateBus bus;
  Echo echo;
  QDBusConnection server{QString()};
  QDBusConnection client{QString()};
};

TEST_F(Marshal, EveryKindComesBackAsItWent) {
  const Ptr<Object1> object = makePtr<Object1>();
  SafeArray grid;
  // Each pair is a lower bound and a count: 2 rows from -1 and 3 columns from 1 make the 6 values
  // below.
  grid.bounds = {{-1, 2}, {1, 3}};
  grid.values = {1, "two", 3.5, QVariant(), null(), true};
  SafeArray nested({QVariant::fromValue(grid), QVariantList{1, "x"}, QVariant::fromValue(SafeArray({}, 5))}, 1);
  // The values sit at the edges of their kinds. The smallest Long is written as a subtraction
  // because 2147483648 does not fit an int. The date lies before day zero of automation dates, 30
  // December 1899, where the day is negative but the time still counts forward: 06:00 on the 29th
  // is -1.25. The byte array has an explicit length because it starts with a zero byte.
  const struct {
    const char* name;
    QVariant value;
  } cases[] = {
      {"Empty", QVariant()},
      {"Null", null()},
      {"Missing", missing()},
      {"Nothing", nothing()},
      {"Boolean", true},
      {"Byte", QVariant::fromValue(uchar(200))},
      {"Integer", QVariant::fromValue(short(-32768))},
      {"Long", -2147483647 - 1},
      {"LongLong", QVariant::fromValue(qlonglong(1) << 60)},
      {"Single", QVariant::fromValue(1.5f)},
      {"Double", -0.1},
      {"Date", QVariant(QDateTime(QDate(1899, 12, 29), QTime(6, 0, 0, 7)))},
      {"String", QStringLiteral("Grüße \"quoted\"\n\tend")},
      {"empty String", QString("")},
      {"byte array", QByteArray("\0\1\xff", 3)},
      {"array with bounds", QVariant::fromValue(grid)},
      {"nested arrays", QVariant::fromValue(nested)},
      {"list", QVariantList{1, QVariantList{}, "a"}},
      {"object", toVariant(object)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    roundTrip(c.value);
  }
}

TEST_F(Marshal, ObjectsTravelAsTheirOwnersAddress) {
  const Ptr<Object1> object = makePtr<Object1>();
  TestMapper mapper;
  const QDBusMessage reply = send("Echo", {QVariant::fromValue(QDBusVariant(toWire(toVariant(object), &mapper)))});
  // Decoded only for its effect on the mapper, which records the address it is asked for; the
  // object itself is not needed.
  fromWire(reply.arguments().value(0), &mapper);
  ASSERT_EQ(mapper.received.size(), 1);
  EXPECT_EQ(mapper.received[0].service, "svc");
  EXPECT_EQ(mapper.received[0].path, "/Automation/1");
  EXPECT_EQ(mapper.received[0].className, "Object1");
}

TEST_F(Marshal, ValuesThatCannotCrossRaiseTypeMismatch) {
  try {
    toWire(QVariant::fromValue(QPoint(1, 2)), nullptr);
    FAIL() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), TypeMismatch);
  }
}

// What a peer may send in place of a value: a tagged structure whose fields are missing or of
// another type, an array whose dimensions overflow or do not match its elements, a list of
// something other than variants. Each is refused with TypeMismatch, as a value and in a list.
TEST_F(Marshal, MalformedValuesFromAPeerRaiseTypeMismatch) {
  // Builds the wire form by hand, field by field, because these shapes are meant to differ from
  // what toWire sends.
  const auto structure = [](const std::function<void(QDBusArgument&)>& fields) {
    QDBusArgument a;
    a.beginStructure();
    fields(a);
    a.endStructure();
    return QVariant::fromValue(a);
  };
  const auto variants = [](QDBusArgument& a, const QVariantList& values) {
    // The element type is named so that an array without elements still has the signature `av`.
    a.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QVariant& v : values) a << QDBusVariant(v);
    a.endArray();
  };
  QDBusArgument strings;
  strings << QStringList{"a", "b"};
  const struct {
    const char* name;
    QVariant value;
  } cases[] = {
      {"Single without its number", structure([](QDBusArgument& a) { a << quint32(4); })},
      {"Single with a text", structure([](QDBusArgument& a) { a << quint32(4) << QString("1.5"); })},
      {"Date with a list", structure([&](QDBusArgument& a) { a << quint32(5); variants(a, {1}); })},
      {"tag as a text", structure([](QDBusArgument& a) { a << QString("6"); })},
      {"array without dimensions", structure([](QDBusArgument& a) { a << quint32(6); })},
      {"array whose count overflows",
       structure([&](QDBusArgument& a) {
         // Two counts of 2147483647 multiply to about 4.6e18, which still fits in 64 signed bits;
         // the third one overflows them.
         a << quint32(6) << QList<int>{0, 2147483647, 0, 2147483647, 0, 2147483647};
         variants(a, {});
       })},
      {"array with a negative count inside",
       structure([&](QDBusArgument& a) {
         // The outer array is well formed, one element from 0, so the refusal has to come from
         // decoding the element inside it.
         a << quint32(6) << QList<int>{0, 1};
         variants(a, {QVariant::fromValue(QDBusVariant(structure([](QDBusArgument& b) {
           b << quint32(6) << QList<int>{0, -1};
         })))});
       })},
      {"array with a lone bound", structure([&](QDBusArgument& a) { a << quint32(6) << QList<int>{1}; variants(a, {}); })},
      {"list of texts", structure([](QDBusArgument& a) { a << quint32(7) << QStringList{"a"}; })},
      {"object without its path", structure([](QDBusArgument& a) { a << quint32(8) << QString("svc"); })},
      {"unknown tag", structure([](QDBusArgument& a) { a << quint32(99) << 1.0; })},
      {"array of texts", QVariant::fromValue(strings)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMapper mapper;
    // Each shape travels inside a variant and bare, and both arrivals go through both decoders:
    // four refusals per case.
    const QDBusMessage reply = send("Echo", {QVariant::fromValue(QDBusVariant(c.value)), c.value});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    for (const QVariant& received : reply.arguments()) {
      for (const bool asList : {false, true}) {
        try {
          // The casts to void give both branches one type, as the conditional operator requires.
          asList ? (void)listFromWire(received, &mapper) : (void)fromWire(received, &mapper);
          ADD_FAILURE() << "decoded" << (asList ? " as a list" : "");
        } catch (const ComError& e) {
          EXPECT_EQ(e.number(), TypeMismatch);
        }
      }
    }
  }
}

TEST_F(Marshal, ErrorsKeepNumberSourceAndDescription) {
  const ComError e = errorFromReply(send("Fail", {}));
  EXPECT_EQ(e.number(), vbObjectError + 513);
  EXPECT_EQ(e.source(), "QXModeler.Test");
  EXPECT_EQ(e.description(), "No such diagram");
}

TEST_F(Marshal, BusFailuresBecomeComErrors) {
  // Echo leaves this member unanswered, so the 200 ms run out.
  EXPECT_EQ(errorFromReply(send("Never", {}, 200)).number(), RPC_E_TIMEOUT);
  QDBusMessage call = QDBusMessage::createMethodCall(":1.9999", "/Echo", "test.Echo", "Echo");
  // Without this the bus could try to start a service for the name; the call must simply find
  // nobody there.
  call.setAutoStartService(false);
  EXPECT_EQ(errorFromReply(client.call(call, QDBus::BlockWithGui, 5000)).number(), RPC_E_DISCONNECTED);
}

}  // namespace
