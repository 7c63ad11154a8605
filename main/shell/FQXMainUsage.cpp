// The main window's part of the usage report: the connection at load when a report is due,
// the document once connected, the date once it is sent, and the session's seconds at unload.
// No reply is read; a failed connection is left alone and the next load tries again.
#include "main/shell/FQXMain.h"

#include "main/infrastructure/MainStrings.h"
#include "main/shell/UsageReport.h"

#include "platform/com/ComError.h"
#include "platform/win/Winsock.h"

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kStringReportHost = 55901;
constexpr qint32 kReportPort = 187;

}  // namespace

void FQXMain::StartUsageReport() {
  if (m_cepDisabled) return;
  if (!UsageReportDue(QDate::currentDate())) return;
  m_winsock->Close();
  m_winsock->Connect(LocalString(kStringReportHost), kReportPort);
}

void FQXMain::Winsock_Connect() { SendUsageData(); }

void FQXMain::SendUsageData() {
  QString document;
  try {
    document = BuildUsageDocument();
  } catch (const std::exception&) {
    return;  // nothing is sent; the connection is left as it is
  }
  if (m_winsock->State() == qx::win::Winsock::sckConnected) m_winsock->SendData(document.toUtf8());
}

void FQXMain::Winsock_SendComplete() {
  SaveUsageSetting(QStringLiteral("Startup"), QStringLiteral("CEPDate"), UsageDateText(QDate::currentDate()));
  m_winsock->Close();
}

void FQXMain::AddSessionTimeToUsage() {
  if (m_cepDisabled || !m_startTime.isValid()) return;
  AddSecondsToAppTime(m_startTime.secsTo(QDateTime::currentDateTime()));
}

}  // namespace qx::main
