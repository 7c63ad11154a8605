// libFuzzer target of the automation values' decoding on the session bus: D-Bus arguments
// generated from the input (plain values, variants, tagged structures with any fields, arrays,
// nested to some depth) travel as a real message over a peer-to-peer connection inside this
// process, and the receiving side decodes each argument as a value and as a list. Any argument
// either decodes or raises a ComError; nothing else happens.
#include "platform/com/remote/Marshal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qx::com;
using namespace qx::com::remote;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Every address is an object that is not there.
class NoObjects : public ObjectMapper {
 public:
  ObjectAddress addressOf(const ObjectRef&) override { return {}; }
  ObjectRef objectAt(const ObjectAddress&) override { return {}; }
};

template <typename F>
void decodes(F&& decode) {
  try {
    decode();
  } catch (const ComError&) {
    // Refused with the automation error: what the promise allows.
  } catch (...) {
    fail("a received argument raised something other than a ComError");
  }
}

// Decodes the arguments of "Decode"; "Ping" says that what was sent before it has been handled.
class Receiver : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.member() == QLatin1String("Decode")) {
      NoObjects mapper;
      for (const QVariant& argument : message.arguments()) {
        decodes([&] { (void)fromWire(argument, &mapper); });
        decodes([&] { (void)listFromWire(argument, &mapper); });
      }
    } else if (message.member() == QLatin1String("Ping")) {
      pinged.release();
    }
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
  QSemaphore pinged;
};

// The input read as choices.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  quint8 byte() { return empty() ? 0 : data_[at_++]; }
  quint32 u32() {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  qint64 i64() { return (qint64(u32()) << 32) | u32(); }
  QString text() {
    const int n = byte() % 16;
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'a' + byte() % 26);
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

QVariant value(Bytes& in, int depth);

// One field of a structure or element of an array, of a type the input chooses.
void field(QDBusArgument& a, Bytes& in, int depth) {
  switch (in.byte() % 13) {
    case 0: a << in.u32(); break;
    case 1: a << qint32(in.u32()); break;
    case 2: a << in.i64(); break;
    case 3: {
      const qint64 bits = in.i64();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      a << d;
      break;
    }
    case 4: a << in.text(); break;
    case 5: a << QDBusObjectPath(QStringLiteral("/") + in.text()); break;
    case 6: {
      QList<int> dims;
      for (int n = in.byte() % 12; n > 0; --n) dims << qint32(in.u32());
      a << dims;
      break;
    }
    case 7: {
      a.beginArray(QMetaType::fromType<QDBusVariant>());
      for (int n = depth > 0 ? in.byte() % 4 : 0; n > 0; --n) a << QDBusVariant(value(in, depth - 1));
      a.endArray();
      break;
    }
    case 8:
      if (depth > 0) {
        a.beginStructure();
        a << quint32(in.byte() % 10);
        for (int n = in.byte() % 4; n > 0; --n) field(a, in, depth - 1);
        a.endStructure();
      } else {
        a << quint32(0);
      }
      break;
    case 9: a << QByteArray(in.byte() % 8, char(in.byte())); break;
    case 10: a << bool(in.byte() & 1); break;
    case 11: a << QStringList{in.text(), in.text()}; break;
    default: a << QDBusVariant(depth > 0 ? value(in, depth - 1) : QVariant(in.u32()));
  }
}

// A value as a message argument or inside a variant.
QVariant value(Bytes& in, int depth) {
  const quint8 kind = in.byte();
  switch (kind % 8) {
    case 0: return QVariant(qint32(in.u32()));
    case 1: return QVariant(in.text());
    case 2: return QVariant(double(in.i64()));
    case 3: return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/") + in.text()));
    case 4: return QVariant::fromValue(QDBusVariant(depth > 0 ? value(in, depth - 1) : QVariant(in.text())));
    case 5: {
      // A tagged structure: usually a known tag, with the fields the input chooses.
      QDBusArgument a;
      a.beginStructure();
      a << quint32((kind >> 3) < 28 ? (kind >> 3) % 10 : in.u32());
      for (int n = in.byte() % 5; n > 0; --n) field(a, in, depth);
      a.endStructure();
      return QVariant::fromValue(a);
    }
    case 6: {
      // An array of some element type.
      QDBusArgument a;
      field(a, in, depth);
      return QVariant::fromValue(a);
    }
    default: return QVariant(qulonglong(in.i64()));
  }
}

QDBusConnection* client = nullptr;
Receiver* receiver = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir folder;
  static QDBusServer server(QStringLiteral("unix:dir=") + folder.path());
  if (!server.isConnected()) fail("the peer-to-peer server does not listen");
  server.setAnonymousAuthenticationAllowed(true);
  receiver = new Receiver;
  static std::atomic<bool> connected{false};
  QObject::connect(&server, &QDBusServer::newConnection, [](const QDBusConnection& connection) {
    QDBusConnection peer(connection);
    if (!peer.registerVirtualObject(QStringLiteral("/Fuzz"), receiver)) fail("the receiver cannot be registered");
    connected = true;
  });
  client = new QDBusConnection(QDBusConnection::connectToPeer(server.address(), QStringLiteral("fuzz")));
  while (!connected) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (!client->isConnected()) fail("the peer-to-peer connection failed");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  QVariantList arguments;
  while (!in.empty() && arguments.size() < 8) arguments << value(in, 3);
  QDBusMessage decode = QDBusMessage::createMethodCall(QString(), QStringLiteral("/Fuzz"), QString(), QStringLiteral("Decode"));
  decode.setArguments(arguments);
  // A message the sending side refuses (an argument it cannot write) is not sent.
  client->send(decode);
  if (!client->send(QDBusMessage::createMethodCall(QString(), QStringLiteral("/Fuzz"), QString(), QStringLiteral("Ping"))))
    fail("the connection was lost");
  while (!receiver->pinged.tryAcquire(1, 5)) QCoreApplication::processEvents();
  return 0;
}
