#pragma once
// The usage report's settings and document: the per-user sections "Startup" (the user's choice
// CEP, the report id CEPID and the date of the last report CEPDate) and "ToolUsage" (the
// counters) under the application name of string 55898. The main window decides at load
// whether a report is due, sends the document and adds the session's seconds at unload; the
// feedback dialog records the user's choice.
//
// The report carries only the counters (keys whose value is a decimal count) and the random
// report id; it goes out only when the user opted in. CEPDate is kept as yyyy-mm-dd; a date
// in the older short form (m/d/yyyy) is still read.
#include <QDate>
#include <QString>

namespace qx::main {

// A setting of the usage report's application.
QString GetUsageSetting(const QString& section, const QString& key, const QString& defaultValue);
void SaveUsageSetting(const QString& section, const QString& key, const QString& value);

// CEPDate as written; the date a stored text stands for (null when it is not a date).
QString UsageDateText(QDate date);
QDate ReadUsageDate(const QString& text);

// True when the user opted in (CEP exactly "T") and the last report (CEPDate, today when
// absent) lies more than 13 days before `today`.
bool UsageReportDue(QDate today);

// The report document: usagedata with product, userid, version and the features in the order
// the store lists them; no XML declaration. Raises on a failure to build it.
QString BuildUsageDocument();

// The session's seconds added to the counter AppTime; a value that cannot be read or a sum past
// 2147483647 leaves it unchanged.
void AddSecondsToAppTime(qint64 seconds);

// The feedback dialog's OK: CEP from the choice; a new random eight-digit CEPID and a CEPDate
// thirteen days before `today` when they are not set yet.
void SaveUsageChoice(bool optIn, QDate today);

}  // namespace qx::main
