#include "platform/com/Events.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"

#include <QMutex>
#include <QtDebug>

#include <vector>

namespace qx::com {
namespace {

QMutex g_reporterLock;
constexpr const char* kDynamicEventSource = "qxDynamicEventSource";

std::vector<EventSourceAdapter>& adapters() {
  static std::vector<EventSourceAdapter> list;
  return list;
}
EventErrorReporter g_reporter;

// Receives every signal of a source (as QSignalSpy does: a QObject whose qt_metacall takes
// method indexes past QObject's own) and hands it to a late-bound sink or a handler. The
// relay is a child of the sink (or context) object, so it dies with it and Qt drops its
// connections.
class EventRelay : public QObject {
 public:
  EventRelay(QObject* source, QObject* owner, QString prefix, EventHandler handler)
      : m_source(source), m_prefix(std::move(prefix)), m_handler(std::move(handler)) {
    setParent(owner);
    const QMetaObject* mo = source->metaObject();
    const int base = QObject::staticMetaObject.methodCount();
    for (int i = base; i < mo->methodCount(); ++i) {
      const QMetaMethod mm = mo->method(i);
      if (mm.methodType() != QMetaMethod::Signal) continue;
      Event e;
      e.name = QString::fromLatin1(mm.name());
      e.member = m_prefix + e.name;
      const QList<QByteArray> typeNames = mm.parameterTypes();
      for (int p = 0; p < mm.parameterCount(); ++p) {
        const bool byRef = typeNames.value(p).endsWith('&');
        // Qt keeps no meta-type for a reference parameter: take the referenced type by name.
        e.types << (byRef ? QMetaType::fromName(typeNames.value(p).chopped(1)) : mm.parameterMetaType(p));
        e.byRef << byRef;
      }
      QMetaObject::connect(source, i, this, base + int(m_events.size()), Qt::DirectConnection);
      m_events.push_back(std::move(e));
    }
  }

  QObject* source() const { return m_source; }

  int qt_metacall(QMetaObject::Call call, int id, void** a) override {
    id = QObject::qt_metacall(call, id, a);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id < int(m_events.size())) deliver(m_events[size_t(id)], a);
    return -1;
  }

 private:
  struct Event {
    QString name;
    QString member;
    QList<QMetaType> types;
    QList<bool> byRef;
    int handled = -1;  // late-bound sink: whether it has the member (-1: not looked up yet)
  };

  // The sink may end this connection while it runs (it disconnects itself, or its process
  // leaves the bus while it is being called): what the delivery still needs afterwards is
  // held in locals, and the relay is not touched once it is gone.
  void deliver(Event& event, void** a) {
    QObject* sink = parent();
    if (!m_handler) {
      if (!sink) return;
      if (event.handled < 0) event.handled = hasMember(sink, event.member) ? 1 : 0;
      if (!event.handled) return;
    }
    const QString name = event.name, member = event.member;
    const QList<QMetaType> types = event.types;
    const QList<bool> byRef = event.byRef;
    QVariantList args;
    args.reserve(types.size());
    for (int i = 0; i < types.size(); ++i) {
      if (types[i].id() == QMetaType::QVariant)
        args << *static_cast<const QVariant*>(a[i + 1]);
      else
        args << QVariant(types[i], a[i + 1]);
    }
    try {
      if (m_handler) {
        const EventHandler handler = m_handler;  // what it holds stays alive for the call
        handler(name, args);
      } else {
        call(sink, member, args);
      }
    } catch (...) {
      detail::reportCurrentEventException(name);
    }
    for (int i = 0; i < types.size(); ++i) {
      if (!byRef[i]) continue;
      if (types[i].id() == QMetaType::QVariant) {
        *static_cast<QVariant*>(a[i + 1]) = args[i];
        continue;
      }
      try {
        const QVariant v = convertTo(args[i], types[i]);
        types[i].destruct(a[i + 1]);
        types[i].construct(a[i + 1], v.constData());
      } catch (const ComError& err) {
        reportEventError(name, err);
      }
    }
  }

  QPointer<QObject> m_source;
  QString m_prefix;
  EventHandler m_handler;
  std::vector<Event> m_events;
};

}  // namespace

EventErrorReporter setEventErrorReporter(EventErrorReporter reporter) {
  QMutexLocker lock(&g_reporterLock);
  return std::exchange(g_reporter, std::move(reporter));
}

void reportEventError(const QString& event, const ComError& error) {
  EventErrorReporter reporter;
  {
    QMutexLocker lock(&g_reporterLock);
    reporter = g_reporter;
  }
  if (reporter)
    reporter(event, error);
  else
    qWarning("Event %s: a sink raised error %s", qPrintable(event), error.what());
}

namespace detail {
void reportCurrentEventException(const QString& event) {
  ErrObject err;
  err.captureCurrentException();
  reportEventError(event, err.toError());
}
}  // namespace detail

void EventConnection::disconnect() { delete m_relay.data(); }

void addEventSourceAdapter(EventSourceAdapter adapter) { adapters().push_back(std::move(adapter)); }

namespace {

// The source's own events when they are no signals (see Object::connectDynamicEvents); the
// keeper is marked with its source so that disconnectEvents finds it.
QObject* connectDynamic(QObject* source, QObject* context, const EventHandler& handler) {
  for (const EventSourceAdapter& adapter : adapters()) {
    if (QObject* keeper = adapter(source, context, handler)) {
      keeper->setProperty(kDynamicEventSource, QVariant::fromValue(quintptr(source)));
      return keeper;
    }
  }
  return nullptr;
}

}  // namespace

EventConnection connectEvents(QObject* source, QObject* sink, const QString& prefix) {
  if (!source || !sink) throw ComError(ObjectVariableNotSet);
  // A late-bound sink of dynamic events: event E calls its member prefix + E when it has one.
  auto lateBound = [sink = QPointer<QObject>(sink), prefix](const QString& event, QVariantList& args) {
    if (!sink || !hasMember(sink, prefix + event)) return;
    try {
      call(sink.data(), prefix + event, args);
    } catch (...) {
      detail::reportCurrentEventException(event);
    }
  };
  if (QObject* keeper = connectDynamic(source, sink, lateBound)) return EventConnection(keeper);
  return EventConnection(new EventRelay(source, sink, prefix, {}));
}

EventConnection connectEventHandler(QObject* source, QObject* context, EventHandler handler) {
  if (!source || !context) throw ComError(ObjectVariableNotSet);
  auto guarded = [handler](const QString& event, QVariantList& args) {
    try {
      handler(event, args);
    } catch (...) {
      detail::reportCurrentEventException(event);
    }
  };
  if (QObject* keeper = connectDynamic(source, context, guarded)) return EventConnection(keeper);
  return EventConnection(new EventRelay(source, context, {}, std::move(handler)));
}

void disconnectEvents(QObject* source, QObject* sink) {
  if (!sink) return;
  std::vector<EventRelay*> relays;
  for (QObject* child : sink->children())
    if (auto* relay = dynamic_cast<EventRelay*>(child); relay && relay->source() == source) relays.push_back(relay);
  std::vector<QPointer<QObject>> keepers;
  for (QObject* child : sink->children())
    if (child->property(kDynamicEventSource).value<quintptr>() == quintptr(source)) keepers.emplace_back(child);
  for (EventRelay* relay : relays) delete relay;
  for (const QPointer<QObject>& keeper : keepers) delete keeper.data();
}

}  // namespace qx::com
