/*
 * Keeps the usage-report settings and builds the XML usage document from them. The Startup section
 * holds the user's choice, the report id and the date of the last report; ToolUsage holds the
 * counters. SaveUsageChoice fills the Startup entries, UsageReportDue reads them to decide whether
 * a report is due, and BuildUsageDocument gathers the id, program version and counters.
 * BuildUsageDocument does not look at the user's choice, so a caller has to ask UsageReportDue
 * first.
 */
#include "main/shell/UsageReport.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/vb/App.h"
#include "platform/win/VbSettings.h"
#include "platform/xml/Document.h"

#include "platform/vb/Conversions.h"
#include "platform/com/ComError.h"

#include <QRandomGenerator>

#include <limits>

namespace qx::main {
namespace {

const QString kStartup = QStringLiteral("Startup");
const QString kToolUsage = QStringLiteral("ToolUsage");
constexpr qint32 kStringApplication = 55898;
constexpr qint64 kDaysBetweenReports = 13;

// Accepts only the digits 0 to 9, so empty text, "-5" and "1.5" fail. The value is never
// converted, so its length cannot overflow anything.
bool isDecimalCount(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

QString GetUsageSetting(const QString& section, const QString& key, const QString& defaultValue) {
  return qx::win::GetSetting(LocalString(kStringApplication), section, key, defaultValue);
}

void SaveUsageSetting(const QString& section, const QString& key, const QString& value) {
  qx::win::SaveSetting(LocalString(kStringApplication), section, key, value);
}

QString UsageDateText(QDate date) { return date.toString(Qt::ISODate); }

QDate ReadUsageDate(const QString& text) {
  const QString trimmed = text.trimmed();
  // ISO is tried first because it reads the same under any regional setting, which the short date
  // format does not.
  const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
  if (iso.isValid()) return iso;
  // The older form: the date as the program wrote it in the short date format.
  try {
    if (!qx::vb::IsDate(trimmed)) return {};
    return qx::vb::CDate(trimmed).date();
  } catch (const qx::com::ComError&) {
    return {};
  }
}

bool UsageReportDue(QDate today) {
  // Anything but exactly "T", including a missing entry, counts as no consent.
  if (GetUsageSetting(kStartup, QStringLiteral("CEP"), QStringLiteral("F")) != u"T") return false;
  // A missing date reads as today, which gives 0 days and so no report.
  const QString stored = GetUsageSetting(kStartup, QStringLiteral("CEPDate"), UsageDateText(today));
  const QDate last = ReadUsageDate(stored);
  // A date that cannot be read sends nothing, as an absent one does.
  if (!last.isValid()) return false;
  // 13 days are not enough and 14 are; a stored date in the future gives a negative number and is
  // not due.
  return last.daysTo(today) > kDaysBetweenReports;
}

QString BuildUsageDocument() {
  qx::xml::Document doc = qx::xml::Document::create();
  doc.setAsync(false);
  qx::xml::Node root = doc.createElement(QStringLiteral("usagedata"));
  doc.setDocumentElement(root);
  const auto append = [&doc](qx::xml::Node& parent, const QString& name, const QString& text) {
    qx::xml::Node element = doc.createElement(name);
    if (!text.isEmpty()) element.setText(text);
    parent.appendChild(element);
    return element;
  };
  append(root, QStringLiteral("product"), QStringLiteral("qx"));
  // Only the random report id identifies the user; anything else stored there is not sent.
  QString id = GetUsageSetting(kStartup, QStringLiteral("CEPID"), QStringLiteral("0"));
  if (!isDecimalCount(id)) id = QStringLiteral("0");
  append(root, QStringLiteral("userid"), id);
  append(root, QStringLiteral("version"), QStringLiteral("%1.%2.%3")
                                              .arg(qx::vb::App::Major())
                                              .arg(qx::vb::App::Minor())
                                              .arg(qx::vb::App::Revision()));
  qx::xml::Node features = append(root, QStringLiteral("features"), QString());
  const auto counters = qx::win::GetAllSettings(LocalString(kStringApplication), kToolUsage);
  if (counters) {
    // AppTime is kept in this same section, so the running time is listed as a feature like the
    // tool counters.
    for (const auto& [key, value] : *counters) {
      if (!isDecimalCount(value)) continue;  // not a counter
      qx::xml::Node feature = append(features, QStringLiteral("feature"), QString());
      feature.setAttribute(QStringLiteral("name"), key);
      feature.setAttribute(QStringLiteral("count"), value);
    }
  }
  return doc.xml();
}

void AddSecondsToAppTime(qint64 seconds) {
  try {
    const qint32 stored = qx::vb::CLng(GetUsageSetting(kToolUsage, QStringLiteral("AppTime"), QStringLiteral("0")));
    // Added in 64 bits so that the range test can work: 2147483647 plus 1 gives 2147483648, which
    // is over the limit, and the stored total stays as it is.
    const qint64 sum = qint64(stored) + seconds;
    if (sum > std::numeric_limits<qint32>::max() || sum < std::numeric_limits<qint32>::min()) return;
    SaveUsageSetting(kToolUsage, QStringLiteral("AppTime"), QString::number(sum));
  } catch (const qx::com::ComError&) {
    // Not a number: left as it is.
  }
}

void SaveUsageChoice(bool optIn, QDate today) {
  SaveUsageSetting(kStartup, QStringLiteral("CEP"), optIn ? QStringLiteral("T") : QStringLiteral("F"));
  // An existing id is kept whatever the choice. The upper bound is exclusive, so a new id has
  // eight digits, 10000000 to 99999999, and passes isDecimalCount.
  if (GetUsageSetting(kStartup, QStringLiteral("CEPID"), QString()).isEmpty())
    SaveUsageSetting(kStartup, QStringLiteral("CEPID"),
                     QString::number(QRandomGenerator::global()->bounded(10000000, 100000000)));
  // Dated 13 days back, the entry is not yet due today but is tomorrow, at 14 days. An existing
  // date is kept, so saving the choice again does not bring a report forward.
  if (GetUsageSetting(kStartup, QStringLiteral("CEPDate"), QString()).isEmpty())
    SaveUsageSetting(kStartup, QStringLiteral("CEPDate"), UsageDateText(today.addDays(-kDaysBetweenReports)));
}

}  // namespace qx::main
