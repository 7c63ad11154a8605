/*
 * Converts automation values to D-Bus arguments and back, and ComErrors to error replies and back.
 * toWire and fromWire handle one value each; list and array elements return to them through
 * writeList and readList, so values nest. Kinds without a D-Bus type of their own become a
 * structure whose first field, a tag, selects the branch in fromStructure. Values that cannot be
 * converted raise TypeMismatch through cannotCross.
 */
#include "platform/com/remote/Marshal.h"

#include "platform/com/Variant.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <limits>

namespace qx::com::remote {
namespace {

// Tags of the structured kinds.
enum Tag : quint32 { TagEmpty = 0, TagNull, TagMissing, TagNothing, TagSingle, TagDate, TagArray, TagList, TagObject };

QVariant tagged(Tag tag) {
  QDBusArgument a;
  a.beginStructure();
  a << quint32(tag);
  a.endStructure();
  return QVariant::fromValue(a);
}

void writeList(QDBusArgument& a, const QVariantList& values, ObjectMapper* mapper) {
  // Naming the element type gives an empty list the signature av too, which readList insists on.
  a.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const QVariant& v : values) a << QDBusVariant(toWire(v, mapper));
  a.endArray();
}

[[noreturn]] void cannotCross() {
  throw ComError(TypeMismatch, QStringLiteral("This value cannot be passed to another process"));
}

// A peer decides what a message holds: each field is read only when it is there with the
// D-Bus type expected (the bus library ends the process on a read of another type).
void expect(const QDBusArgument& a, QLatin1StringView signature) {
  // Too few fields are caught by atEnd: a Single carrying just its tag is refused when its double
  // is due.
  if (a.atEnd() || a.currentSignature() != signature) cannotCross();
}

template <typename T>
T read(const QDBusArgument& a, QLatin1StringView signature) {
  expect(a, signature);
  T value{};
  a >> value;
  return value;
}

// Leaves the structure or array entered, also when its decoding raises: the reader's state
// for it is freed and the argument stays usable.
class Leave {
 public:
  // Create it right after the matching begin call; it holds a reference, so the argument must
  // outlive it.
  Leave(const QDBusArgument& a, bool array) : a_(a), array_(array) {}
  ~Leave() { array_ ? a_.endArray() : a_.endStructure(); }
  Leave(const Leave&) = delete;
  Leave& operator=(const Leave&) = delete;

 private:
  const QDBusArgument& a_;
  bool array_;
};

QVariantList readList(const QDBusArgument& a, ObjectMapper* mapper) {
  expect(a, QLatin1StringView("av"));
  QVariantList out;
  a.beginArray();
  const Leave leave(a, true);
  while (!a.atEnd()) {
    QDBusVariant v;
    a >> v;
    out << fromWire(v.variant(), mapper);
  }
  return out;
}

QVariant fromStructure(const QDBusArgument& a, ObjectMapper* mapper) {
  if (a.currentType() != QDBusArgument::StructureType) cannotCross();
  a.beginStructure();
  // Fields beyond those the tag calls for are left unread, so a structure with extra ones still
  // decodes.
  const Leave leave(a, false);
  const quint32 tag = read<quint32>(a, QLatin1StringView("u"));
  QVariant out;
  // Tag values follow the enum's order: a tag inserted before others shifts them, and a peer with
  // the former order would read different kinds.
  switch (tag) {
    case TagEmpty: break;
    case TagNull: out = null(); break;
    case TagMissing: out = missing(); break;
    case TagNothing: out = nothing(); break;
    case TagSingle: out = QVariant(float(read<double>(a, QLatin1StringView("d")))); break;
    case TagDate: {
      const qint64 ms = read<qint64>(a, QLatin1StringView("x"));
      // The smallest qint64 marks an invalid date, matching toWire. Other values give the same
      // instant in local time, since the sender's zone does not travel.
      out = ms == std::numeric_limits<qint64>::min() ? QVariant(QDateTime()) : QVariant(QDateTime::fromMSecsSinceEpoch(ms));
      break;
    }
    case TagArray: {
      const QList<int> dims = read<QList<int>>(a, QLatin1StringView("ai"));
      // Bounds come in pairs: [0, 2, 1, 3] means lower bound 0 with 2 elements and lower bound 1
      // with 3, so 6 elements in total.
      if (dims.size() % 2 != 0) cannotCross();
      SafeArray array;
      // No array that crosses holds more elements than a message can.
      qint64 total = dims.isEmpty() ? 0 : 1;
      for (qsizetype i = 0; i + 1 < dims.size(); i += 2) {
        const qint64 count = dims[i + 1];
        // Dividing first keeps the product within qint32: with total at 65536, a count of 65536 is
        // refused because 2147483647 / 65536 is 32767. A count of 0 skips the division and makes
        // the total 0.
        if (count < 0 || (count > 0 && total > std::numeric_limits<qint32>::max() / count)) cannotCross();
        array.bounds.append({dims[i], dims[i + 1]});
        total *= count;
      }
      array.values = readList(a, mapper);
      // The peer states dimensions and elements separately, so they must agree; without dimensions
      // there must be no elements.
      if (array.values.size() != total) cannotCross();
      out = QVariant::fromValue(array);
      break;
    }
    case TagList: out = readList(a, mapper); break;
    case TagObject: {
      ObjectAddress address;
      address.service = read<QString>(a, QLatin1StringView("s"));
      address.path = read<QDBusObjectPath>(a, QLatin1StringView("o")).path();
      address.className = read<QString>(a, QLatin1StringView("s"));
      out = QVariant::fromValue(mapper ? mapper->objectAt(address) : ObjectRef());
      break;
    }
    default: cannotCross();
  }
  return out;
}

}  // namespace

QVariant toWire(const QVariant& value, ObjectMapper* mapper) {
  if (!value.isValid()) return tagged(TagEmpty);
  if (isNull(value)) return tagged(TagNull);
  if (isMissing(value)) return tagged(TagMissing);
  const QMetaType type = value.metaType();
  switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return value;
    // The width of long differs between platforms, so it travels as 64 bits and comes back as
    // LongLong.
    case QMetaType::Long: return QVariant(qlonglong(value.toLongLong()));
    case QMetaType::ULong: return QVariant(qulonglong(value.toULongLong()));
    case QMetaType::Char:
    case QMetaType::SChar: return QVariant(short(value.toInt()));
    case QMetaType::Float: {
      QDBusArgument a;
      a.beginStructure();
      // Widening to double is exact, so the receiver's narrowing restores the same float; the tag
      // keeps it apart from a Double.
      a << quint32(TagSingle) << double(value.toFloat());
      a.endStructure();
      return QVariant::fromValue(a);
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      QDBusArgument a;
      a.beginStructure();
      a << quint32(TagDate) << (dt.isValid() ? dt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
      a.endStructure();
      return QVariant::fromValue(a);
    }
    case QMetaType::QVariantList:
    // A string list takes the same route and arrives as a QVariantList, not as a QStringList.
    case QMetaType::QStringList: {
      QDBusArgument a;
      a.beginStructure();
      a << quint32(TagList);
      writeList(a, value.toList(), mapper);
      a.endStructure();
      return QVariant::fromValue(a);
    }
    default: break;
  }
  if (isArray(value)) {
    const SafeArray array = value.value<SafeArray>();
    QList<int> dims;
    for (const SafeArray::Bound& b : array.bounds) dims << b.lower << b.count;
    QDBusArgument a;
    a.beginStructure();
    a << quint32(TagArray) << dims;
    writeList(a, array.values, mapper);
    a.endStructure();
    return QVariant::fromValue(a);
  }
  if (isObject(value)) {
    const ObjectRef ref = value.value<ObjectRef>();
    const ObjectAddress address = ref.isNothing() || !mapper ? ObjectAddress() : mapper->addressOf(ref);
    // A reference to nothing, a null mapper and an address without a path all end here, since a
    // D-Bus object path cannot be empty.
    if (address.isNothing()) return tagged(TagNothing);
    QDBusArgument a;
    a.beginStructure();
    a << quint32(TagObject) << address.service << QDBusObjectPath(address.path) << address.className;
    a.endStructure();
    return QVariant::fromValue(a);
  }
  if (type.flags() & QMetaType::IsEnumeration) return QVariant(value.toInt());
  cannotCross();
}

QVariant fromWire(const QVariant& received, ObjectMapper* mapper) {
  const int id = received.metaType().id();
  if (id == qMetaTypeId<QDBusVariant>()) return fromWire(received.value<QDBusVariant>().variant(), mapper);
  if (id == qMetaTypeId<QDBusArgument>()) return fromStructure(received.value<QDBusArgument>(), mapper);
  switch (id) {
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return received;
    // Types the bus can carry but toWire never sends bare, such as an object path, are refused.
    default: cannotCross();
  }
}

QVariantList listToWire(const QVariantList& values, ObjectMapper* mapper) {
  QVariantList out;
  out.reserve(values.size());
  for (const QVariant& v : values) out << toWire(v, mapper);
  return out;
}

QVariantList listFromWire(const QVariant& received, ObjectMapper* mapper) {
  // The list may arrive still undecoded or already as a QVariantList; both forms are accepted, and
  // one refused element fails the whole list.
  if (received.metaType().id() == qMetaTypeId<QDBusArgument>()) {
    const QDBusArgument a = received.value<QDBusArgument>();
    return readList(a, mapper);
  }
  if (received.metaType().id() == QMetaType::QVariantList) {
    QVariantList out;
    for (const QVariant& v : received.toList()) out << fromWire(v, mapper);
    return out;
  }
  cannotCross();
}

QDBusMessage errorReply(const QDBusMessage& call, const ComError& error) {
  QDBusMessage reply = call.createErrorReply(QString::fromLatin1(kErrorName), error.description());
  // createErrorReply stores the description as the first argument, so errorFromReply finds it at
  // 0, the number at 1 and the source at 2.
  reply << qint32(error.number()) << error.source();
  return reply;
}

ComError errorFromReply(const QDBusMessage& reply) {
  const QVariantList args = reply.arguments();
  // A reply with this name but fewer than three arguments is treated like an error of the bus and
  // ends as RPC_E_DISCONNECTED.
  if (reply.errorName() == QLatin1String(kErrorName) && args.size() >= 3)
    return ComError(args[1].toInt(), args[0].toString(), args[2].toString());
  switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
      // The bus answers a call whose callee left with NoReply too; that is no time-out.
      if (reply.errorMessage().contains(QLatin1String("disconnected"), Qt::CaseInsensitive)) break;
      return ComError(RPC_E_TIMEOUT, QStringLiteral("The call timed out"));
    case QDBusError::Timeout:
    case QDBusError::TimedOut: return ComError(RPC_E_TIMEOUT, QStringLiteral("The call timed out"));
    case QDBusError::AccessDenied: return ComError(E_ACCESSDENIED, QStringLiteral("Access is denied"));
    default: break;
  }
  return ComError(RPC_E_DISCONNECTED, QStringLiteral("The object invoked has disconnected from its clients"));
}

}  // namespace qx::com::remote
