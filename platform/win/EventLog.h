#pragma once
// The event log that quiet runs write to: the system log (syslog), or a sink installed in
// its place, such as the recording sink that tests read.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qx::win {

// Event types with the values of the Windows (and VB LogEvent) constants.
enum class EventType { Error = 1, Warning = 2, Information = 4 };

// Writes one event: to syslog (the program's name as ident, LOG_USER, priority by type)
// unless a sink is installed. When the environment variable QX_EVENT_LOG names a file, the
// event is appended there instead, one line each: the type's number, a blank, the message.
void LogEvent(const QString& message, EventType type = EventType::Information);

using EventLogSink = std::function<void(EventType, const QString&)>;
// Installs a sink in place of syslog; an empty sink restores syslog.
void setEventLogSink(EventLogSink sink);

struct EventLogEntry {
  EventType type;
  QString message;
};

// A sink that keeps every event in memory while it lives (for tests).
class RecordingEventLog {
 public:
  RecordingEventLog();
  ~RecordingEventLog();
  RecordingEventLog(const RecordingEventLog&) = delete;
  RecordingEventLog& operator=(const RecordingEventLog&) = delete;

  QList<EventLogEntry> entries() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace qx::win
