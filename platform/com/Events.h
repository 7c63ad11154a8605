#pragma once
// Events (connection points) in our terms.
//
// A source declares its events as Qt signals; by-reference arguments are declared as
// references (QVariant&, int&, bool&, ...) so that the sinks' answers reach the raiser:
//
//   class Application : public qx::com::Object {
//     Q_OBJECT
//   signals:
//     void EncyAboutToChange(QVariant& Cancel);
//     void EncyOpen(const QString& name);
//   };
//   QVariant cancel = 0;
//   emit app->EncyAboutToChange(cancel);     // every sink has run; cancel holds the answer
//
// Raising is synchronous: each connected sink runs in connection order before emit returns
// (sinks live in the source's thread, as COM's single-threaded objects do). A sink is dropped
// when its object is destroyed, e.g. when a counted sink's last reference is released.
// Sinks:
//   - C++ callables: connectEvent(source, &Source::Signal, context, handler); the handler
//     takes all of the event's arguments (QVariant& for a by-reference QVariant); it is
//     dropped with the context object. (A plain QObject::connect works too, but a handler
//     that throws through Qt's signal delivery is undefined behaviour; connectEvent catches.)
//   - late-bound objects: connectEvents(source, sink, "Application_") calls the sink's member
//     Application_<Event> by name (any case) with the event's arguments, by reference; events
//     the sink has no member for are skipped. Dropped with the sink.
//   - generic handlers: connectEventHandler(source, context, fn(name, args)) receive every
//     event by name; changes to args come back as by-reference answers.
// As with COM connection points, an error a sink raises does not reach the raiser: it goes
// to the event error reporter (a warning in the log by default) and the next sink runs.
#include "platform/com/ComError.h"

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace qx::com {

// Called with the event's name and the error when a sink raises one.
using EventErrorReporter = std::function<void(const QString& event, const ComError& error)>;
// Replaces the reporter (null restores the default, a log warning); returns the previous one.
EventErrorReporter setEventErrorReporter(EventErrorReporter reporter);
// Hands an error of a sink to the reporter (for sinks implemented outside this layer).
void reportEventError(const QString& event, const ComError& error);

namespace detail {
void reportCurrentEventException(const QString& event);
}

// Connects a C++ callable to one event of the source. The connection is dropped when the
// context object is destroyed.
template <class Source, class Signal, class Handler>
QMetaObject::Connection connectEvent(const Source* source, Signal signal, const QObject* context,
                                     Handler handler) {
  const QString event = QString::fromLatin1(QMetaMethod::fromSignal(signal).name());
  return QObject::connect(
      source, signal, context,
      [h = std::move(handler), event](auto&&... args) {
        try {
          h(std::forward<decltype(args)>(args)...);
        } catch (...) {
          detail::reportCurrentEventException(event);
        }
      },
      Qt::DirectConnection);
}

// A connection of a late-bound sink or a generic handler to all events of a source.
class EventConnection {
 public:
  EventConnection() = default;
  explicit EventConnection(QObject* relay) : m_relay(relay) {}
  bool isConnected() const { return !m_relay.isNull(); }
  void disconnect();

 private:
  QPointer<QObject> m_relay;
};

// Connects a late-bound sink: event E of the source calls the sink's member prefix + E.
EventConnection connectEvents(QObject* source, QObject* sink, const QString& prefix = {});

using EventHandler = std::function<void(const QString& event, QVariantList& args)>;
// Connects a handler that receives every event of the source by name.
EventConnection connectEventHandler(QObject* source, QObject* context, EventHandler handler);

// Drops every connection made by connectEvents / connectEventHandler from source to sink.
void disconnectEvents(QObject* source, QObject* sink);

// Sources whose events are no signals of theirs (a proxy for an object in another process): an
// adapter that knows the source connects handler to all of its events and returns the
// connection's keeper, a new child of context whose deletion ends it; null for other sources.
// connectEvents and connectEventHandler ask the adapters before the signals.
using EventSourceAdapter = std::function<QObject*(QObject* source, QObject* context, EventHandler handler)>;
void addEventSourceAdapter(EventSourceAdapter adapter);

}  // namespace qx::com
