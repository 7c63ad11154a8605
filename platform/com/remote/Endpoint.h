#pragma once
// One process's side of cross-process automation on a D-Bus connection: it exports the objects
// it hands out and makes proxies for the objects others hand to it.
//
// Serving: setFactory() answers CreateObject(progId) at kRootPath; every object handed out
// (a result, a by-reference argument, an event argument) is exported once, at one path under
// kRootPath, and keeps a count per peer: each time it is handed to a peer counts one, the
// peer's Release(n) gives them back, and a peer that leaves the bus gives back all of its own
// (and its event connections end). An object is kept while some peer counts it. Only objects
// handed out are reachable; a call is served only for a peer of this process's own user id
// (looked up once per sender; the lookup can be replaced).
//   Invoke(s member, u kind, av args, u byRefMask) -> (v result, av new values of the masked
//   arguments); a put's value is the last argument. Release(u count). Advise(v sink) -> u cookie:
//   every event of the object is then called on the sink by name, by reference. Unadvise(u cookie).
// Calling: createObject() asks a server's factory and gives a proxy (RemoteObject); there is
// one proxy per remote object in a process, so identity holds. A call waits with the caller's
// events going on, so calls and events arriving meanwhile are served, for at most callTimeout()
// milliseconds (then RPC_E_TIMEOUT is raised); a process without an application object (a plain
// native caller) has no events to run and waits for the reply alone. limitWaits() bounds the
// waits of all calls together (a process that is closing does not wait on a hung peer).
// An event handed to a peer's sink (a client's handler) waits kEventCallTimeoutMs at most: a
// client that hangs in its handler holds the event that long, then the event goes on without it
// (RPC_E_TIMEOUT, reported as an event's error).
// A peer may leave while it is being called (while it handles an event): the call fails with
// RPC_E_DISCONNECTED and the event connections it held end once their calls have unwound.
// Argument values are never logged.
#include "platform/com/Object.h"
#include "platform/com/remote/Marshal.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace qx::com::remote {

inline constexpr const char* kRootPath = "/Automation";
inline constexpr const char* kFactoryInterface = "QXModeler.Automation";
inline constexpr const char* kObjectInterface = "QXModeler.Automation.Object";
// How long an event waits for a peer's handler at most, in milliseconds.
inline constexpr int kEventCallTimeoutMs = 5000;

class RemoteObject;
class Endpoint;

// The object mapping of the values exchanged with one peer.
class PeerMapper : public ObjectMapper {
 public:
  // pinning: the objects sent stay exported until the mapper ends, whatever the peer releases
  // meanwhile (the answer of a call may name them again while the peer's Release of its proxy,
  // sent after that answer, is served first here).
  PeerMapper(Endpoint* endpoint, QString peer, bool pinning = false);
  ~PeerMapper() override;
  ObjectAddress addressOf(const ObjectRef& object) override;
  ObjectRef objectAt(const ObjectAddress& address) override;

 private:
  QPointer<Endpoint> m_endpoint;
  QString m_peer;
  bool m_pinning;
  QStringList m_pinned;
};

class Endpoint : public QObject {
  Q_OBJECT
 public:
  // Registers the endpoint's objects on the connection.
  explicit Endpoint(const QDBusConnection& connection, QObject* parent = nullptr);
  ~Endpoint() override;

  QDBusConnection connection() const { return m_connection; }
  QString uniqueName() const { return m_uniqueName; }

  // What CreateObject(progId) makes for a peer; it raises (e.g. 429) for classes not served.
  using Factory = std::function<ObjectRef(const QString& progId)>;
  void setFactory(Factory factory);
  // The user id of a peer's process, or none when it cannot be told (refused).
  using UidLookup = std::function<std::optional<uint>(const QString& sender)>;
  void setUidLookup(UidLookup lookup);  // null: the bus's own answer
  // True when the sender (a unique bus name) runs as this process's user: the check every call
  // passes; a refusal is logged once per sender. Other services on the connection ask it too.
  bool admitted(const QString& sender);

  // A new object made by the factory of the process owning `service`, as a proxy.
  ObjectRef createObject(const QString& service, const QString& progId);
  void setCallTimeout(int milliseconds) { m_timeout = milliseconds; }
  int callTimeout() const { return m_timeout; }
  // From now on the calls of this endpoint wait, all together, until the deadline at most;
  // once it has passed a call fails at once with RPC_E_TIMEOUT. QDeadlineTimer::Forever lifts
  // the bound.
  void limitWaits(QDeadlineTimer deadline) { m_waitDeadline = deadline; }
  QDeadlineTimer waitLimit() const { return m_waitDeadline; }

  // Ends the service (nothing is served any more, the objects handed out and the event
  // connections are given back) and deletes the endpoint: at once, or, while a call of it is
  // under way further up the stack (a call being served, or a call of this process waiting),
  // when the last of them has returned. Use it instead of delete from code that may run inside
  // such a call.
  void retire();

  // The peer whose call or departure the endpoint is handling at this moment (its unique bus
  // name); empty outside of that. Lets an object that ends by a release name who released it.
  QString currentPeer() const { return m_currentPeer; }

  // How many objects are exported now, and the count a peer holds on one of them.
  int exportCount() const { return int(m_exports.size()); }
  int referencesOf(QObject* object, const QString& peer) const;

  // Internal: the calls of proxies and event keepers.
  QVariant invoke(RemoteObject& proxy, const QString& member, CallKind kind, QVariant* const* argv, int argc,
                  const QVariant* value);
  // Waits `timeout` ms at most (-1: callTimeout()).
  QDBusMessage callRemote(QDBusMessage call, int timeout = -1);
  void proxyEnded(RemoteObject* proxy, const QString& service, const QString& path, int received);
  ObjectAddress exportFor(const ObjectRef& object, const QString& peer, QStringList* pinned = nullptr);
  void unpin(const QStringList& paths);
  ObjectRef importFrom(const ObjectAddress& address);

 signals:
  // A peer that held objects or event connections left the bus (after its references went).
  void peerLeft(const QString& peer);

 private:
  struct Export {
    ObjectRef object;
    QString className;
    QHash<QString, int> references;  // per peer
    int pins = 0;                    // calls under way that sent it
  };
  struct Advice {
    QString peer;
    QPointer<QObject> context;  // owns the event connection
  };
  class Dispatcher;
  friend class Dispatcher;
  friend class RemoteObject;

  bool handle(const QDBusMessage& message);
  void serve(const QDBusMessage& message);
  void watch(const QString& peer);
  void release(const QString& path, const QString& peer, int count);
  void dropIfUnused(const QString& path);
  void dropPeer(const QString& peer);

  QDBusConnection m_connection;
  QString m_uniqueName;
  std::unique_ptr<Dispatcher> m_dispatcher;
  QDBusServiceWatcher* m_watcher = nullptr;
  // Counts a call under way (served or waited for); the last one to return deletes a retired
  // endpoint. Declared first in a function, so that it is the last of its locals to go.
  class Busy;
  friend class Busy;
  void shutDown();

  Factory m_factory;
  UidLookup m_uidLookup;
  int m_timeout = 60000;
  QDeadlineTimer m_waitDeadline{QDeadlineTimer::Forever};
  int m_busy = 0;
  bool m_retired = false;
  quint64 m_nextPath = 1;
  quint32 m_nextCookie = 1;
  QHash<QString, std::shared_ptr<Export>> m_exports;  // by path
  QHash<QObject*, QString> m_pathOf;
  QHash<QString, bool> m_admitted;                     // by sender
  QSet<QString> m_watched;
  QHash<quint32, Advice> m_advices;                    // by cookie
  QHash<QString, QPointer<RemoteObject>> m_proxies;    // by service + path
  QString m_currentPeer;                               // see currentPeer()
};

// A proxy for an object of another process: calls by name go to it (Object's dynamic members),
// className() gives the remote class, qx::com::connectEvents / connectEventHandler advise it.
class RemoteObject : public Object {
  Q_OBJECT
 public:
  RemoteObject(Endpoint* endpoint, ObjectAddress address);
  ~RemoteObject() override;

  const ObjectAddress& address() const { return m_address; }
  Endpoint* endpoint() const { return m_endpoint; }
  // One more reference received from the owner (given back when the proxy ends).
  void received() { ++m_received; }
  // How long a call of this proxy waits at most (-1: the endpoint's callTimeout()); an event
  // sink's proxy waits kEventCallTimeoutMs.
  void setCallTimeout(int milliseconds) { m_callTimeout = milliseconds; }
  int callTimeout() const { return m_callTimeout; }

  bool invokeDynamic(const QString& name, CallKind kind, QVariant* const* argv, int argc, const QVariant* value,
                     QVariant& result) override;
  bool hasDynamicMember(const QString& name) const override;
  QString dynamicClassName() const override;
  // Advises the object: its events call handler (an event source adapter, see Events.h).
  QObject* connectEvents(QObject* context, std::function<void(const QString& event, QVariantList& args)> handler);

 private:
  QPointer<Endpoint> m_endpoint;
  ObjectAddress m_address;
  int m_received = 0;
  int m_callTimeout = -1;
};

}  // namespace qx::com::remote
