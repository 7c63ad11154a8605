#include "main/infrastructure/KorvanePortal.h"
#include "main/infrastructure/ApplicationCalls.h"

#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/xml/Document.h"

#include <QRegularExpression>

namespace qx::main {
namespace {

const QString kServerInfoFile = QStringLiteral("KorvaneServerInfo");
const QString kPortalPath = QStringLiteral("/korvane8/cgi-bin/korvane.cgi?b_action=xts.run&m=portal/welcome/welcome.xts");

bool isWebAddress(const QString& address) {
  return (address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
          address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) &&
         IsOpenableTarget(address);
}

}  // namespace

bool HasKorvaneServerInfo() {
  // Any failure (no encyclopedia, no engine) means "no link".
  try {
    QVariant exists = qint32(0);
    const qint32 rc = qx::vb::CLng(qx::com::call(state().gImfEngine, "QXFilexExists",
                                                 {kServerInfoFile, QString(), qx::com::byRef(exists)}));
    return rc == 0 && qx::vb::CLng(exists) != 0;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

void BuildKorvanePortalAddress(QString& address) {
  address.clear();
  QString text;
  try {
    text = applicationCalls().Encyclopedia()->ReadTextFile(kServerInfoFile);
  } catch (const qx::com::ComError&) {
    return;  // no encyclopedia or no file: no address
  }
  // The default document fetches nothing from outside: no external entity, no external DTD.
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.loadXML(text)) return;
  document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
  const qx::xml::Node server = document.selectSingleNode(QStringLiteral("//ServerName"));
  const qx::xml::Node port = document.selectSingleNode(QStringLiteral("//PortNumber"));
  if (server.isNull() || port.isNull()) return;
  // Repository text decides the address: only a host name or address and a numeric port are
  // taken (no user information, path, blanks or second scheme slipped into either element).
  static const QRegularExpression hostPattern(QStringLiteral("^([A-Za-z0-9](?:[A-Za-z0-9.\\-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])$"));
  static const QRegularExpression portPattern(QStringLiteral("^[0-9]{1,5}$"));
  if (!hostPattern.match(server.text()).hasMatch() || !portPattern.match(port.text()).hasMatch()) return;
  const QString built = QStringLiteral("http://") + server.text() + u':' + port.text() + kPortalPath;
  if (isWebAddress(built)) address = built;
}

bool OpenURL(const QString& address) {
  QString target = address;
  if (!target.startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) target.prepend(QStringLiteral("http://"));
  if (!isWebAddress(target)) return false;
  return ShellOpen(target);
}

}  // namespace qx::main
