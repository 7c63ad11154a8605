/*
 * Sends each event to one destination: the installed sink, else the file named by QX_EVENT_LOG,
 * else syslog. The sink is process-wide state behind a mutex; the recorder installs one that
 * appends to a list it shares with the sink, under that list's own mutex.
 */
#include "platform/win/EventLog.h"

#include <QFile>
#include <QMutex>

#include <syslog.h>

namespace qx::win {
namespace {

struct State {
  QMutex mutex;
  EventLogSink sink;
};

// Never destroyed: teardowns that run from the exit handlers still log.
State& state() {
  static State& s = *new State;
  return s;
}

int priority(EventType type) {
  switch (type) {
    case EventType::Error: return LOG_ERR;
    case EventType::Warning: return LOG_WARNING;
    default: return LOG_INFO;
  }
}

}  // namespace

void LogEvent(const QString& message, EventType type) {
  // The sink is copied under the lock and called after its release, so a sink may itself log or
  // replace the sink without deadlocking on this non-recursive mutex.
  EventLogSink sink;
  {
    QMutexLocker lock(&state().mutex);
    sink = state().sink;
  }
  if (sink) {
    sink(type, message);
    return;
  }
  // A machine without a system log (a container, a test) names a file in its place.
  if (const QString file = qEnvironmentVariable("QX_EVENT_LOG"); !file.isEmpty()) {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
      f.write(QByteArray::number(int(type)) + ' ' + message.toUtf8() + '\n');
    return;
  }
  ::syslog(LOG_USER | priority(type), "%s", message.toUtf8().constData());
}

void setEventLogSink(EventLogSink sink) {
  QMutexLocker lock(&state().mutex);
  state().sink = std::move(sink);
}

struct RecordingEventLog::Shared {
  mutable QMutex mutex;
  QList<EventLogEntry> entries;
};

RecordingEventLog::RecordingEventLog() : shared_(std::make_shared<Shared>()) {
  // A logging thread may still hold a copy of the sink after the recorder is gone; the weak
  // pointer then yields null and the event is dropped.
  std::weak_ptr<Shared> weak = shared_;
  setEventLogSink([weak](EventType type, const QString& message) {
    if (auto s = weak.lock()) {
      QMutexLocker lock(&s->mutex);
      s->entries.append(EventLogEntry{type, message});
    }
  });
}

RecordingEventLog::~RecordingEventLog() { setEventLogSink({}); }

QList<EventLogEntry> RecordingEventLog::entries() const {
  QMutexLocker lock(&shared_->mutex);
  return shared_->entries;
}

}  // namespace qx::win
