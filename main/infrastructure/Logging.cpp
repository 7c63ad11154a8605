#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ShellVariant.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Timing.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/com/Dispatch.h"
#include "platform/win/EventLog.h"
#include "platform/win/Paths.h"

#include <QDir>
#include <QFile>

namespace qx::main {
namespace {

constexpr qint32 kSwitchLength = 255;

// Whether logging is on, and the folder the value names (empty when it names none).
struct LogSwitch {
  bool on = false;
  bool folderGiven = false;
  QString folder;
};

LogSwitch readLogSwitch() {
  QVariant value = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {QStringLiteral("Log"), qx::com::byRef(value), kSwitchLength, MainSection()});
  const QString text = value.toString();
  LogSwitch s;
  s.on = text.left(1).toLower() == u"y" || state().gAppLogging;
  const qsizetype comma = text.indexOf(u',');
  if (comma >= 0) {
    s.folderGiven = true;
    s.folder = text.mid(comma + 1);
  }
  return s;
}

QString logFilePath(const QString& folder) {
  return qx::win::toDiskPath(folder + u'\\' + LocalString(55030));
}

QString now() { return qx::vb::CStr(QVariant(qx::vb::Now())); }

// The user's state folder for the program ($XDG_STATE_HOME/qxmodeler), where the log goes when
// the folder the settings name cannot be written (an installed program's folder).
QString stateLogFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/qxmodeler");
}

void appendLine(const QString& folder, const QString& line) {
  const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
  QFile file(logFilePath(folder));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    const QString fallback = stateLogFolder();
    if (!QDir().mkpath(fallback)) return;
    file.setFileName(QDir(fallback).filePath(LocalString(55030)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  }
  file.write(bytes);
}

}  // namespace

void WriteLog(QString (*make)(void* context), void* context) {
  // The reduced shell keeps no log.
  if (reducedShell()) return;
  const LogSwitch logSwitch = readLogSwitch();
  TimingState& timing = state().timing;
  if (!timing.processClockStarted) {
    InitTiming(timing.processStartCount);
    timing.processClockStarted = true;
  }
  if (!logSwitch.on) return;
  // The program folder is looked up only for a line that is written.
  const QString folder = logSwitch.folderGiven ? logSwitch.folder : GetAppPath();
  // From here a failure only loses the line.
  try {
    const QString line =
        FormatLocalString(LocalString(405), {now(), GetElapsedTimeText(), state().gVersionText, make(context)});
    if (state().gQuietMode)
      qx::win::LogEvent(line, qx::win::EventType::Information);
    else
      appendLine(folder, line);
  } catch (...) {
  }
}

void WriteLog(const QString& message) {
  WriteLog([&] { return message; });
}

void WriteLogLine(const QString& message) {
  if (reducedShell()) return;
  try {
    QString folder = GetAppPath();
    const LogSwitch logSwitch = readLogSwitch();
    if (!logSwitch.on) return;
    if (logSwitch.folderGiven) folder = logSwitch.folder;
    appendLine(folder, now() + u' ' + state().gVersionText + u' ' + message);
  } catch (...) {
    // The short writer never reports a failure: the line is lost.
  }
}

}  // namespace qx::main
