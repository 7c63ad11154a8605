/*
 * Carries calls between objects of different processes over D-Bus, with both ends in one class.
 * Incoming messages pass from Dispatcher through handle(), which checks the sender, to serve(),
 * which finds the target in m_exports, calls it and replies. Outgoing calls start in RemoteObject,
 * are packed by Endpoint::invoke() and wait in callRemote(), whose event loop may bring handle()
 * in again. The code therefore expects re-entry: tables are changed before objects are destroyed,
 * and Busy keeps a retired endpoint alive until its calls unwind. PeerMapper translates object
 * references for both directions.
 */
#include "platform/com/remote/Endpoint.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QtDebug>

#include <unistd.h>

#include <utility>
#include <vector>

namespace qx::com::remote {
namespace {

QString proxyKey(const QString& service, const QString& path) { return service + QLatin1Char('\n') + path; }

// Names the peer being handled for the time of one handling; a nested handling (a call served
// while a call of this process waits) names its own and gives the outer one back.
class PeerScope {
 public:
  // The exchange stores the new peer and keeps the old one in a single step, so scopes nest like a
  // stack: A, then B inside it, then A again when B's scope ends.
  PeerScope(QString& slot, const QString& peer) : m_slot(slot), m_previous(std::exchange(slot, peer)) {}
  ~PeerScope() { m_slot = m_previous; }
  PeerScope(const PeerScope&) = delete;
  PeerScope& operator=(const PeerScope&) = delete;

 private:
  QString& m_slot;
  QString m_previous;
};

QDBusMessage methodCall(const ObjectAddress& address, const char* member) {
  QDBusMessage call = QDBusMessage::createMethodCall(address.service, address.path,
                                                     QString::fromLatin1(kObjectInterface), QString::fromLatin1(member));
  // Without this the bus could launch an activatable service to receive the call. A peer that has
  // gone must give an error instead, since a fresh process would not know the object path.
  call.setAutoStartService(false);
  return call;
}

// Proxies' events go to the remote object (registered when this library loads).
const bool g_adapterInstalled = [] {
  // The adapter answers null for a source that is not a proxy, which leaves local objects alone.
  addEventSourceAdapter([](QObject* source, QObject* context, EventHandler handler) -> QObject* {
    auto* proxy = qobject_cast<RemoteObject*>(source);
    return proxy ? proxy->connectEvents(context, std::move(handler)) : nullptr;
  });
  return true;
}();

[[noreturn]] void disconnected() {
  throw ComError(RPC_E_DISCONNECTED, QStringLiteral("The object invoked has disconnected from its clients"));
}

// The client's end of an event connection: the server calls it by event name, by reference.
class EventSink : public Object {
 public:
  explicit EventSink(std::function<void(const QString&, QVariantList&)> handler) : m_handler(std::move(handler)) {}

  // The arguments are copied into a list for the handler and copied back afterwards, which gives
  // the handler by-reference arguments. serve() in this process then returns the changed values to
  // the server that raised the event.
  bool invokeDynamic(const QString& name, CallKind, QVariant* const* argv, int argc, const QVariant*,
                     QVariant& result) override {
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) args << *argv[i];
    const auto handler = m_handler;  // the sink may be released while its handler runs
    handler(name, args);
    // Both bounds are needed because the handler gets the list itself and may shorten it;
    // arguments it removed keep their old values.
    for (int i = 0; i < argc && i < args.size(); ++i) *argv[i] = args[i];
    result = QVariant();
    return true;
  }
  bool hasDynamicMember(const QString&) const override { return true; }

 private:
  std::function<void(const QString&, QVariantList&)> m_handler;
};

// Keeps an event connection of a proxy; ends it (Unadvise) when deleted.
class EventKeeper : public QObject {
 public:
  EventKeeper(QObject* context, Ptr<Object> source, Ptr<Object> sink, quint32 cookie)
      : m_source(std::move(source)), m_sink(std::move(sink)), m_cookie(cookie) {
    // Being a child of the context ties the connection to it: deleting the context deletes the
    // keeper, which sends Unadvise.
    setParent(context);
  }
  ~EventKeeper() override {
    // The cast holds because RemoteObject::connectEvents() creates the keeper with itself as the
    // source. m_source keeps that proxy alive until this body is done, so its address is still
    // valid here.
    auto* proxy = static_cast<RemoteObject*>(m_source.get());
    if (Endpoint* endpoint = proxy->endpoint()) {
      QDBusMessage call = methodCall(proxy->address(), "Unadvise");
      call << m_cookie;
      // Sent without waiting for an answer, so a destructor neither blocks nor runs an event loop.
      endpoint->connection().send(call);
    }
  }

 private:
  Ptr<Object> m_source;
  Ptr<Object> m_sink;
  quint32 m_cookie;
};

}  // namespace

// ---- the bus side ------------------------------------------------------------------------------

class Endpoint::Dispatcher : public QDBusVirtualObject {
 public:
  explicit Dispatcher(Endpoint* endpoint) : m_endpoint(endpoint) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    return m_endpoint->handle(message);
  }
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"QXModeler.Automation\">"
        "<method name=\"CreateObject\"><arg name=\"progId\" type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"out\"/></method></interface>"
        "<interface name=\"QXModeler.Automation.Object\">"
        "<method name=\"Invoke\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"kind\" type=\"u\" direction=\"in\"/><arg name=\"args\" type=\"av\" direction=\"in\"/>"
        "<arg name=\"byRefMask\" type=\"u\" direction=\"in\"/><arg name=\"result\" type=\"v\" direction=\"out\"/>"
        "<arg name=\"byRef\" type=\"av\" direction=\"out\"/></method>"
        "<method name=\"Release\"><arg name=\"count\" type=\"u\" direction=\"in\"/></method>"
        "<method name=\"Advise\"><arg name=\"sink\" type=\"v\" direction=\"in\"/>"
        "<arg name=\"cookie\" type=\"u\" direction=\"out\"/></method>"
        "<method name=\"Unadvise\"><arg name=\"cookie\" type=\"u\" direction=\"in\"/></method></interface>");
  }

 private:
  Endpoint* m_endpoint;
};

PeerMapper::PeerMapper(Endpoint* endpoint, QString peer, bool pinning)
    : m_endpoint(endpoint), m_peer(std::move(peer)), m_pinning(pinning) {}
// The endpoint is held by a QPointer, so a mapper that outlives it finds null and has nothing left
// to unpin.
PeerMapper::~PeerMapper() {
  if (!m_pinned.isEmpty() && m_endpoint) m_endpoint->unpin(m_pinned);
}
ObjectAddress PeerMapper::addressOf(const ObjectRef& object) {
  if (!m_endpoint) disconnected();
  return m_endpoint->exportFor(object, m_peer, m_pinning ? &m_pinned : nullptr);
}
ObjectRef PeerMapper::objectAt(const ObjectAddress& address) {
  if (!m_endpoint) disconnected();
  return m_endpoint->importFrom(address);
}

class Endpoint::Busy {
 public:
  explicit Busy(Endpoint& endpoint) : m_endpoint(endpoint) { ++m_endpoint.m_busy; }
  // With two calls nested, the inner one takes the count from 2 to 1 and leaves the endpoint; the
  // outer one reaches 0 and deletes it if retire() was called meanwhile. Nothing may touch the
  // endpoint after that.
  ~Busy() {
    if (--m_endpoint.m_busy == 0 && m_endpoint.m_retired) delete &m_endpoint;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Endpoint& m_endpoint;
};

Endpoint::Endpoint(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_uniqueName(connection.baseService()),
      m_dispatcher(std::make_unique<Dispatcher>(this)) {
  // SubPath sends messages for the root and every path below it to the one dispatcher, so
  // exporting an object is just an entry in m_exports and needs no registration on the bus.
  if (!m_connection.registerVirtualObject(QString::fromLatin1(kRootPath), m_dispatcher.get(),
                                          QDBusConnection::SubPath))
    qWarning("Automation: the objects' path cannot be registered on the bus");
  m_watcher = new QDBusServiceWatcher(this);
  m_watcher->setConnection(m_connection);
  m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &Endpoint::dropPeer);
}

Endpoint::~Endpoint() { shutDown(); }

// Runs twice for an endpoint retired during a call, from retire() and again from the destructor;
// the second run finds empty tables. Both tables are moved into locals before anything is
// destroyed, because ending a context or an object can run code that comes back into this
// endpoint. The exported objects are let go when the locals end, after m_pathOf has been cleared.
void Endpoint::shutDown() {
  m_connection.unregisterObject(QString::fromLatin1(kRootPath), QDBusConnection::UnregisterTree);
  const auto advices = std::exchange(m_advices, {});
  for (const Advice& a : advices) delete a.context.data();
  const auto exports = std::exchange(m_exports, {});
  m_pathOf.clear();
}

void Endpoint::retire() {
  if (m_busy == 0) {
    delete this;
    return;
  }
  // Set before shutDown(), so code that runs while objects are destroyed already finds the
  // endpoint retired, and handle() answers later messages with RPC_E_DISCONNECTED.
  m_retired = true;
  shutDown();
}

void Endpoint::setFactory(Factory factory) { m_factory = std::move(factory); }

void Endpoint::setUidLookup(UidLookup lookup) {
  // Earlier verdicts came from the previous lookup, so they are dropped and each sender is asked
  // about again.
  m_uidLookup = std::move(lookup);
  m_admitted.clear();
}

// An object that was not exported has no path, the empty path has no export, and the result is 0.
// The pointer comparison keeps an entry for another object from being counted.
int Endpoint::referencesOf(QObject* object, const QString& peer) const {
  const auto e = m_exports.value(m_pathOf.value(object));
  return e && e->object.get() == object ? e->references.value(peer) : 0;
}

// Both verdicts are cached, so the lookup and the warning happen once per sender until dropPeer()
// or setUidLookup() forgets it. A user id that cannot be found out counts as a refusal.
bool Endpoint::admitted(const QString& sender) {
  if (auto it = m_admitted.constFind(sender); it != m_admitted.constEnd()) return *it;
  std::optional<uint> uid;
  if (m_uidLookup) {
    uid = m_uidLookup(sender);
  } else if (QDBusConnectionInterface* bus = m_connection.interface()) {
    const QDBusReply<uint> reply = bus->serviceUid(sender);
    if (reply.isValid()) uid = reply.value();
  }
  const bool ok = uid && *uid == uint(::getuid());
  if (!ok) qWarning("Automation: calls of %s are refused (not of this user)", qPrintable(sender));
  m_admitted.insert(sender, ok);
  return ok;
}

// Calling this again for a watched peer costs nothing, so exportFor() and Advise call it each
// time. The peer goes into m_watched first; the queued check below looks there, so a peer already
// dropped by then is not dropped twice.
void Endpoint::watch(const QString& peer) {
  if (peer.isEmpty() || m_watched.contains(peer)) return;
  m_watched.insert(peer);
  m_watcher->addWatchedService(peer);
  // A peer that left before the watch reached the bus gives no further notice, and its objects
  // would stay here for good. The bus answers this question after it has taken the watch: a
  // peer already gone is dropped once the current call is done.
  if (QDBusConnectionInterface* bus = m_connection.interface()) {
    const QDBusReply<bool> reply = bus->isServiceRegistered(peer);
    if (reply.isValid() && !reply.value())
      QMetaObject::invokeMethod(
          this, [this, peer] { if (m_watched.contains(peer)) dropPeer(peer); }, Qt::QueuedConnection);
  }
}

// Returning false leaves a message to Qt's own handling. The slash in the prefix test matters:
// /Automation/7 belongs to this endpoint, /Automation7 does not.
bool Endpoint::handle(const QDBusMessage& message) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  const QString root = QString::fromLatin1(kRootPath);
  if (message.path() != root && !message.path().startsWith(root + QLatin1Char('/'))) return false;
  // Taken before anything is served, since the called object may retire the endpoint; the members
  // used for the reply and in the catch block then still exist.
  const Busy busy(*this);
  if (m_retired) {
    if (message.isReplyRequired())
      m_connection.send(errorReply(
          message, ComError(RPC_E_DISCONNECTED, QStringLiteral("The object invoked has disconnected from its clients"))));
    return true;
  }
  try {
    if (!admitted(message.service())) throw ComError(E_ACCESSDENIED, QStringLiteral("Access is denied"));
    // Entered after the admission check, so currentPeer() does not name a refused sender.
    const PeerScope scope(m_currentPeer, message.service());
    serve(message);
  } catch (const ComError& e) {
    if (message.isReplyRequired()) m_connection.send(errorReply(message, e));
  }
  return true;
}

void Endpoint::serve(const QDBusMessage& message) {
  const QString peer = message.service();
  const QString member = message.member();
  const QVariantList in = message.arguments();
  // Not pinning: objects sent in the reply are held by the count that exportFor() adds for the
  // peer.
  PeerMapper mapper(this, peer);
  QDBusMessage reply = message.createReply();

  if (message.path() == QLatin1String(kRootPath)) {
    if (member != QLatin1String("CreateObject") || in.size() != 1) throw ComError(DISP_E_MEMBERNOTFOUND);
    const QString progId = in[0].toString();
    if (!m_factory) throw ComError(CantCreateObject, {}, progId);
    const ObjectRef object = m_factory(progId);
    if (object.isNothing()) throw ComError(CantCreateObject, {}, progId);
    // Marshalling the object exports it and counts one reference for the peer, which keeps it once
    // this function's own reference is gone.
    reply << QVariant::fromValue(QDBusVariant(toWire(QVariant::fromValue(object), &mapper)));
  } else {
    const std::shared_ptr<Export> e = m_exports.value(message.path());
    if (!e || e->object.isNothing()) disconnected();
    const ObjectRef target = e->object;  // kept for the call, whatever it releases
    if (member == QLatin1String("Invoke") && in.size() == 4) {
      const quint32 kind = in[1].toUInt();
      // The number comes from the peer, so it is checked against the last enumerator before it is
      // cast to CallKind.
      if (kind > quint32(CallKind::PutRef)) throw ComError(E_INVALIDARG);
      QVariantList values = listFromWire(in[2], &mapper);
      const quint32 mask = in[3].toUInt();
      QVariant value;
      const bool put = kind == quint32(CallKind::Put) || kind == quint32(CallKind::PutRef);
      // The value is taken off before argv is built, so the target sees just the real arguments: a
      // put sent with [index, value] is invoked with one argument and the value apart.
      if (put) {
        if (values.isEmpty()) throw ComError(DISP_E_BADPARAMCOUNT);
        value = values.takeLast();
      }
      std::vector<QVariant*> argv;
      argv.reserve(size_t(values.size()));
      // These pointers go into the elements of values, so the list must not grow, shrink or be
      // copied and then changed until the results have been read back.
      for (QVariant& v : values) argv.push_back(&v);
      const QVariant result = qx::com::invoke(target.get(), in[0].toString(), CallKind(kind), argv.data(),
                                              int(argv.size()), put ? &value : nullptr);
      QVariantList outs;
      // Returns the arguments whose bits are set, packed in order: a mask of 5 (binary 101) with
      // three arguments gives the first and the third. The limit of 32 is the width of the mask; a
      // larger shift would be undefined.
      for (qsizetype i = 0; i < values.size() && i < 32; ++i)
        if (mask & (1u << i)) outs << toWire(values[i], &mapper);
      reply << QVariant::fromValue(QDBusVariant(toWire(result, &mapper))) << QVariant(outs);
    } else if (member == QLatin1String("Release") && in.size() == 1) {
      // Capped at INT_MAX so that a large unsigned count cannot turn negative in the conversion
      // and raise the count in release().
      release(message.path(), peer, int(qMin<quint32>(in[0].toUInt(), quint32(INT_MAX))));
    } else if (member == QLatin1String("Advise") && in.size() == 1) {
      const Ptr<Object> sink = toPtr<Object>(fromWire(in[0], &mapper));
      if (!sink) throw ComError(ObjectRequired);
      // A handler that never returns holds the event a bounded time only.
      if (auto* proxy = qobject_cast<RemoteObject*>(sink.get())) proxy->setCallTimeout(kEventCallTimeoutMs);
      // The context owns the event connection and the lambda holds the sink, so deleting the
      // context ends the events. Its parent is the endpoint, and m_advices keeps it findable by
      // cookie.
      auto* context = new QObject(this);
      connectEventHandler(target.get(), context, [sink](const QString& event, QVariantList& args) {
        call(sink.get(), event, args);
      });
      const quint32 cookie = m_nextCookie++;
      m_advices.insert(cookie, Advice{peer, context});
      // Needed even if the peer holds no exported object, so that its departure still ends this
      // connection.
      watch(peer);
      reply << cookie;
    } else if (member == QLatin1String("Unadvise") && in.size() == 1) {
      const auto it = m_advices.find(in[0].toUInt());
      // A cookie ends a connection just for the peer that made it; an unknown or foreign one is
      // ignored and still gets a normal reply. The entry is erased before the context is deleted,
      // because the deletion may release the sink's proxy and run further code.
      if (it != m_advices.end() && it->peer == peer) {
        QPointer<QObject> context = it->context;
        m_advices.erase(it);
        delete context.data();
      }
    } else {
      throw ComError(DISP_E_MEMBERNOTFOUND);
    }
  }
  if (message.isReplyRequired()) m_connection.send(reply);
}

// Taking the smaller number keeps the count from going below zero: a peer holding 3 that releases
// 5 ends at 0. Unknown paths and peers without a count are ignored, as a release may arrive after
// the export has gone.
void Endpoint::release(const QString& path, const QString& peer, int count) {
  std::shared_ptr<Export> e = m_exports.value(path);
  if (!e) return;
  auto it = e->references.find(peer);
  if (it == e->references.end()) return;
  *it -= qMin(*it, count);
  if (*it <= 0) e->references.erase(it);
  dropIfUnused(path);
}

// An export goes when no peer counts it and no call under way pins it. Both release() and unpin()
// come here, so whichever of the two happens last removes it.
void Endpoint::dropIfUnused(const QString& path) {
  std::shared_ptr<Export> e = m_exports.value(path);
  if (!e || !e->references.isEmpty() || e->pins > 0) return;
  m_exports.remove(path);
  // The object may have been exported again under a newer path; that mapping must stay.
  if (m_pathOf.value(e->object.get()) == path) m_pathOf.remove(e->object.get());
  // e goes here: the last reference of the object may end it.
}

void Endpoint::unpin(const QStringList& paths) {
  for (const QString& path : paths) {
    // The export may be missing here, as shutDown() empties the table while calls are still
    // unwinding.
    if (const std::shared_ptr<Export> e = m_exports.value(path)) --e->pins;
    dropIfUnused(path);
  }
}

// Works in two phases: the tables are brought up to date first, and what they held is destroyed
// afterwards. Destroying inside the loops could change the tables through re-entry and invalidate
// the iterators.
void Endpoint::dropPeer(const QString& peer) {
  const PeerScope scope(m_currentPeer, peer);
  std::vector<std::shared_ptr<Export>> ended;
  for (auto it = m_exports.begin(); it != m_exports.end();) {
    (*it)->references.remove(peer);
    if ((*it)->references.isEmpty() && (*it)->pins == 0) {
      if (m_pathOf.value((*it)->object.get()) == it.key()) m_pathOf.remove((*it)->object.get());
      // Holds the last reference past the loop, so the object's destructor runs from ended.clear()
      // below.
      ended.push_back(*it);
      it = m_exports.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<QPointer<QObject>> contexts;
  for (auto it = m_advices.begin(); it != m_advices.end();) {
    if (it->peer == peer) {
      contexts.push_back(it->context);
      it = m_advices.erase(it);
    } else {
      ++it;
    }
  }
  // Forgetting the verdict and the watch keeps the tables from growing with each client that comes
  // and goes.
  m_admitted.remove(peer);
  m_watched.remove(peer);
  m_watcher->removeWatchedService(peer);
  for (const QPointer<QObject>& c : contexts) delete c.data();
  // The objects end before the signal, so a receiver of peerLeft finds them already gone, while
  // currentPeer() still names the peer.
  ended.clear();
  emit peerLeft(peer);
}

// ---- object references -------------------------------------------------------------------------

ObjectAddress Endpoint::exportFor(const ObjectRef& object, const QString& peer, QStringList* pinned) {
  QObject* obj = object.get();
  // A proxy travels as the address of its real owner, so the receiver calls that process directly;
  // nothing is exported or counted here.
  if (auto* proxy = qobject_cast<RemoteObject*>(obj)) return proxy->address();
  std::shared_ptr<Export> e;
  QString path = m_pathOf.value(obj);
  if (!path.isEmpty()) e = m_exports.value(path);
  if (!e || e->object.get() != obj) {
    // Paths are numbered upwards (/Automation/1, /Automation/2) and not reused, so a late Release
    // for an old path cannot hit a newer object.
    path = QString::fromLatin1(kRootPath) + QStringLiteral("/%1").arg(m_nextPath++);
    e = std::make_shared<Export>(Export{object, qx::com::className(obj), {}});
    m_exports.insert(path, e);
    m_pathOf.insert(obj, path);
  }
  // A peer's first reference starts from the 0 that the hash inserts. Handing the same object over
  // three times gives 3, matching the three received() calls on the peer's proxy.
  ++e->references[peer];
  if (pinned) {
    ++e->pins;
    pinned->append(path);
  }
  watch(peer);
  return {m_uniqueName, path, e->className};
}

ObjectRef Endpoint::importFrom(const ObjectAddress& address) {
  // An address of this endpoint comes back as the original object, not as a proxy to itself, so
  // identity survives a round trip through a peer.
  if (address.service == m_uniqueName) {
    const std::shared_ptr<Export> e = m_exports.value(address.path);
    if (!e || e->object.isNothing()) disconnected();
    return e->object;
  }
  const QString key = proxyKey(address.service, address.path);
  RemoteObject* proxy = m_proxies.value(key).data();
  // A proxy that is terminating cannot be handed out again. The new one takes over its key, and
  // proxyEnded() compares pointers so that the old one does not remove the new entry.
  if (!proxy || proxy->isTerminating()) {
    proxy = new RemoteObject(this, address);
    m_proxies.insert(key, proxy);
  }
  // Counted on each import, for a known proxy too, because the owner added one for each time it
  // sent the object.
  proxy->received();
  return ObjectRef(static_cast<Object*>(proxy));
}

// Called from the proxy's destructor while its address is still intact. The whole count goes back
// in one message, so a proxy received three times sends Release(3) and the owner's count falls to
// zero.
void Endpoint::proxyEnded(RemoteObject* proxy, const QString& service, const QString& path, int received) {
  const QString key = proxyKey(service, path);
  if (m_proxies.value(key).data() == proxy) m_proxies.remove(key);
  if (received <= 0 || !m_connection.isConnected()) return;
  QDBusMessage call = methodCall(proxy->address(), "Release");
  call << quint32(received);
  m_connection.send(call);
}

QDBusMessage Endpoint::callRemote(QDBusMessage call, int callTimeout) {
  call.setAutoStartService(false);
  // The caller's events go on while it waits, so the peer may call back into it. The wait is
  // made here rather than by the blocking call with events: that one could miss a reply that
  // came before it was ready to hear it, and then waited for good, past its own time-out.
  // A watcher made on a call already answered still reports it.
  int timeout = callTimeout >= 0 ? callTimeout : m_timeout;
  // The shorter limit wins: with the default of 60000 ms and 2000 ms left until the deadline, the
  // call waits 2000 ms.
  if (!m_waitDeadline.isForever()) {
    const qint64 left = m_waitDeadline.remainingTime();
    if (left <= 0) throw ComError(RPC_E_TIMEOUT, QStringLiteral("The call timed out"));
    timeout = int(qMin<qint64>(timeout, left));
  }
  QDBusPendingCall pending = m_connection.asyncCall(call, timeout);
  if (!QCoreApplication::instance()) {
    // A caller without an application object (a plain native program) has no event loop: it
    // can serve nothing meanwhile, so it waits for the reply alone, bounded by the call's time.
    pending.waitForFinished();
  } else if (!pending.isFinished()) {
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // User input is held back during the wait, while bus messages, timers and other events are
    // handled. The test before exec() is needed because a watcher already finished would not quit
    // the loop again.
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  const QDBusMessage reply = pending.reply();
  if (reply.type() != QDBusMessage::ReplyMessage) throw errorFromReply(reply);
  return reply;
}

// The reply's sender is used for the mapper because `service` may be a well-known name, while
// peers are tracked by their unique bus names.
ObjectRef Endpoint::createObject(const QString& service, const QString& progId) {
  const Busy busy(*this);
  QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kRootPath),
                                                     QString::fromLatin1(kFactoryInterface),
                                                     QStringLiteral("CreateObject"));
  call << progId;
  const QDBusMessage reply = callRemote(call);
  PeerMapper mapper(this, reply.service());
  return toObjectRef(fromWire(reply.arguments().value(0), &mapper));
}

// The pinning mapper lives until the results are unpacked, so an argument object that the callee
// names in its answer is still exported when objectAt() looks it up. If the call raises, the
// caller's variables are left as they were.
QVariant Endpoint::invoke(RemoteObject& proxy, const QString& member, CallKind kind, QVariant* const* argv, int argc,
                          const QVariant* value) {
  const Busy busy(*this);
  PeerMapper mapper(this, proxy.address().service, true);
  QVariantList args;
  args.reserve(argc + 1);
  // Arguments go in their order and a put's value follows last, where serve() takes it off again.
  for (int i = 0; i < argc; ++i) args << toWire(*argv[i], &mapper);
  if (value) args << toWire(*value, &mapper);
  // Every argument is by reference: the callee's changes come back to the caller's variables.
  const quint32 mask = argc >= 32 ? ~0u : ((1u << argc) - 1);
  QDBusMessage call = methodCall(proxy.address(), "Invoke");
  call << member << quint32(kind) << QVariant(args) << mask;
  const QDBusMessage reply = callRemote(call, proxy.callTimeout());
  const QVariantList out = reply.arguments();
  // An Invoke answer has two parts, the result and the by-reference values; anything shorter is
  // treated as a lost connection.
  if (out.size() < 2) disconnected();
  const QVariant result = fromWire(out[0], &mapper);
  const QVariantList byRef = listFromWire(out[1], &mapper);
  // Values return by position, which works because the mask has no gaps. With 40 arguments the
  // first 32 are updated and the other eight keep their values.
  for (int i = 0; i < argc && i < byRef.size(); ++i) *argv[i] = byRef[i];
  return result;
}

// ---- proxies -----------------------------------------------------------------------------------

RemoteObject::RemoteObject(Endpoint* endpoint, ObjectAddress address)
    : m_endpoint(endpoint), m_address(std::move(address)) {}

// The endpoint may be gone first; the QPointer is then null and no Release is sent.
RemoteObject::~RemoteObject() {
  if (m_endpoint) m_endpoint->proxyEnded(this, m_address.service, m_address.path, m_received);
}

// Returns true for any name, as the owner decides whether the member exists; an unknown one comes
// back as an exception from Endpoint::invoke().
bool RemoteObject::invokeDynamic(const QString& name, CallKind kind, QVariant* const* argv, int argc,
                                 const QVariant* value, QVariant& result) {
  if (!m_endpoint) disconnected();
  result = m_endpoint->invoke(*this, name, kind, argv, argc, value);
  return true;
}

// Answered without asking the owner, so a yes here does not promise that a call will succeed.
bool RemoteObject::hasDynamicMember(const QString&) const { return true; }

QString RemoteObject::dynamicClassName() const { return m_address.className; }

// Exports a local sink to the object's owner, sends Advise and returns the keeper that will undo
// it. The keeper also holds the sink, which has to live as long as events may arrive.
QObject* RemoteObject::connectEvents(QObject* context, std::function<void(const QString& event, QVariantList& args)> handler) {
  if (!m_endpoint) disconnected();
  QDBusMessage reply;
  Ptr<Object> sink = makePtr<EventSink>(std::move(handler));
  {
    Endpoint& endpoint = *m_endpoint;
    // The inner block ends this guard before the keeper is made. If the endpoint was retired
    // during the wait, it is deleted at that point, which is why m_endpoint is tested again
    // afterwards.
    const Endpoint::Busy busy(endpoint);
    PeerMapper mapper(&endpoint, m_address.service, true);
    QDBusMessage call = methodCall(m_address, "Advise");
    call << QVariant::fromValue(QDBusVariant(toWire(toVariant(sink), &mapper)));
    reply = endpoint.callRemote(call);
  }
  if (!m_endpoint) disconnected();
  return new EventKeeper(context, Ptr<Object>(this), std::move(sink), reply.arguments().value(0).toUInt());
}

}  // namespace qx::com::remote
