/*
 * Carries heat-map log lines to where they are kept and looks after the appended text file.
 * WriteHeatMapLog gives a line to the sink or, without one, to the main window's calls, while
 * AppendHeatMapLogLine goes straight to the file through writeLine. The sink and the file record
 * are function-local statics shared across the process. Lines reach the file only between a
 * successful OpenHeatMapLog and the matching close, so folder and clock overrides must be set
 * before opening.
 */
#include "main/heatmaps/HeatMapLog.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/MainWindowCalls.h"

#include "contracts/SpecialFolders.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <memory>
#include <utility>

namespace qx::main::heatmaps {
namespace {

// Handed out by reference so that setHeatMapLogSink can swap the stored function in place.
HeatMapLogSink& sink() {
  static HeatMapLogSink s;
  return s;
}

struct LogFile {
  std::unique_ptr<QFile> file;  // open for appending while logging is on
  std::function<QString()> folder;
  std::function<QDateTime()> clock;
};

LogFile& logFile() {
  static LogFile f;
  return f;
}

const QString& frameLine() {
  static const QString line(80, u'=');
  return line;
}

// A failure of the utilities call surfaces as a ComError, which OpenHeatMapLog turns into "logging
// off".
QString logFolder() {
  if (logFile().folder) return logFile().folder();
  return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXLocalAppData, false})
      .toString();
}

// The first character of a locale pattern that is not a letter: its separator.
QChar separatorOf(const QString& pattern, QChar fallback) {
  // Quotes and blanks are passed over as well as letters: "dd.MM.yyyy" gives ".", "HH:mm:ss" gives
  // ":". A pattern with nothing else in it gives the fallback.
  for (QChar c : pattern)
    if (!c.isLetter() && c != u'\'' && !c.isSpace()) return c;
  return fallback;
}

void writeLine(const QString& text) {
  QFile* file = logFile().file.get();
  if (!file) return;
  // Flushing per line keeps the file current if the program ends abruptly. A failed write or flush
  // drops the file, so later lines return at the check above until the log is opened again.
  if (file->write((text + QStringLiteral("\r\n")).toUtf8()) < 0 || !file->flush()) logFile().file.reset();
}

}  // namespace

void WriteHeatMapLog(const QString& text) {
  if (sink())
    sink()(text);
  else
    mainWindowCalls().WriteHeatMapLog(text);
}

HeatMapLogSink setHeatMapLogSink(HeatMapLogSink s) { return std::exchange(sink(), std::move(s)); }

void OpenHeatMapLog() {
  LogFile& log = logFile();
  // Dropped before the switch is read, so that each early return below leaves logging off, even if
  // a file was still open.
  log.file.reset();
  try {
    if (!GetIniBool(MainSection(), QStringLiteral("LogHeatMapManager"), QStringLiteral("N"))) return;
    const QString folder = logFolder();
    if (folder.isEmpty()) return;
    auto file = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("HMLog.txt")));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) return;
    log.file = std::move(file);
  } catch (const qx::com::ComError&) {
    return;
  }
  const QDateTime now = log.clock ? log.clock() : QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  const QChar date = separatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
  const QChar time = separatorOf(locale.timeFormat(QLocale::LongFormat), u':');
  // The separators stand in quotes so that QDateTime takes them literally: with "." and ":" the
  // pattern is dd'.'MM'.'yyyy HH':'mm':'ss.
  const QString pattern = QStringLiteral("dd'%1'MM'%1'yyyy HH'%2'mm'%2'ss").arg(date, time);
  writeLine(frameLine());
  writeLine(QStringLiteral("Starting time ") + now.toString(pattern));
}

void CloseHeatMapLog() {
  if (!logFile().file) return;
  // writeLine may itself drop the file on failure; the reset after it then has nothing left to do.
  writeLine(frameLine());
  logFile().file.reset();
}

void AppendHeatMapLogLine(const QString& text) { writeLine(text); }

bool HeatMapLogOpen() { return bool(logFile().file); }

void setHeatMapLogFolder(std::function<QString()> folder) { logFile().folder = std::move(folder); }
void setHeatMapLogClock(std::function<QDateTime()> clock) { logFile().clock = std::move(clock); }

QString GetLocaleDateTimeFormat() { return QString(); }

QString FormatActivityTime(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  QString text = locale.toString(when.date(), QLocale::ShortFormat);
  // 14:30 adds a blank and the long time; 00:00:00.000 leaves the date alone.
  if (when.time() != QTime(0, 0)) text += u' ' + locale.toString(when.time(), QLocale::LongFormat);
  return text;
}

}  // namespace qx::main::heatmaps
