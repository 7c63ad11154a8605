#pragma once
// Automation values on the D-Bus wire. A value travels as one D-Bus variant: the plain kinds as
// the matching D-Bus type (Boolean b, Byte y, Integer n, Long i, x, u, q, t, Double d, String s,
// byte arrays ay), the kinds D-Bus has no type for as a structure whose first field is a tag:
//   Empty (u), Null (u), Missing (u), Nothing (u), Single (ud), Date (ux: milliseconds since the
//   epoch), array (u ai av: lower bound and count per dimension, then the elements in storage
//   order), list (u av), object (u s o s: the owner's unique bus name, the object's path and its
//   class name).
// Object references go through an ObjectMapper: the side that sends one exports it (or names the
// proxy's own address), the side that receives one gets its own object back or a proxy.
// ComError travels as an error reply named kErrorName: the description as the message, then the
// number and the source.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qx::com::remote {

inline constexpr const char* kErrorName = "QXModeler.Automation.Error";

// Where an object lives: the unique bus name of its owner and its path there.
struct ObjectAddress {
  QString service;
  QString path;
  QString className;
  bool isNothing() const { return path.isEmpty(); }
};

class ObjectMapper {
 public:
  virtual ~ObjectMapper() = default;
  // The address to send for an object (exporting it when it is one of ours).
  virtual ObjectAddress addressOf(const ObjectRef& object) = 0;
  // The object for an address received (ours, or a proxy for another's).
  virtual ObjectRef objectAt(const ObjectAddress& address) = 0;
};

// One value for the wire (what goes inside a D-Bus variant). Types that cannot cross raise 13.
QVariant toWire(const QVariant& value, ObjectMapper* mapper);
// The value a received D-Bus argument holds: a QDBusVariant, a plain value or a QDBusArgument.
QVariant fromWire(const QVariant& received, ObjectMapper* mapper);

// A list of values as an `av` argument, and back.
QVariantList listToWire(const QVariantList& values, ObjectMapper* mapper);
QVariantList listFromWire(const QVariant& received, ObjectMapper* mapper);

// The error reply to a call for a ComError, and the ComError an error reply stands for. Errors of
// the bus itself map to COM's: no reply in time -> RPC_E_TIMEOUT, a peer or object that is gone
// -> RPC_E_DISCONNECTED, a refused caller -> E_ACCESSDENIED.
QDBusMessage errorReply(const QDBusMessage& call, const ComError& error);
ComError errorFromReply(const QDBusMessage& reply);

inline constexpr HRESULT RPC_E_DISCONNECTED = makeHResult(0x80010108);
inline constexpr HRESULT RPC_E_TIMEOUT = makeHResult(0x8001011F);

}  // namespace qx::com::remote
