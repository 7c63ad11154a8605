#pragma once
// The heat-map log: the one entry through which every heat-map routine writes its lines. The
// lines go to the sink set here; without one they go to the main window's heat-map log, which
// appends them to HMLog.txt while the manager is open and the setting "LogHeatMapManager" is on.
//
// HMLog.txt lives in the product's local application-data folder, is UTF-8 with CR LF line
// ends, and is only ever appended to: each opening of the manager adds a block framed by two
// lines of 80 "=", the first followed by "Starting time " and the date and time.
#include <QDateTime>
#include <QString>

#include <functional>

namespace qx::main::heatmaps {

using HeatMapLogSink = std::function<void(const QString&)>;

void WriteHeatMapLog(const QString& text);
// Sets the sink (empty: the main window's log again) and gives back the previous one.
HeatMapLogSink setHeatMapLogSink(HeatMapLogSink sink);

// Reads the switch and, when it is on, opens HMLog.txt for appending and writes the block's
// head. Any failure leaves logging off, silently, until the next opening.
void OpenHeatMapLog();
// Writes the block's closing line and closes the file; nothing when it is not open.
void CloseHeatMapLog();
// Appends one line to the open file; nothing while logging is off.
void AppendHeatMapLogLine(const QString& text);
// True while HMLog.txt is open.
bool HeatMapLogOpen();

// Where the file goes and what time it is; empty functions give the product's local
// application-data folder and the current time (tests set their own).
void setHeatMapLogFolder(std::function<QString()> folder);
void setHeatMapLogClock(std::function<QDateTime()> clock);

// The pattern activity time stamps are formatted with: empty, which stands for the locale's
// general date-time form (FormatActivityTime).
QString GetLocaleDateTimeFormat();
// A date and time in the locale's general form: the short date, a blank and the long time; the
// time is left out at midnight exactly.
QString FormatActivityTime(const QDateTime& when);

}  // namespace qx::main::heatmaps
