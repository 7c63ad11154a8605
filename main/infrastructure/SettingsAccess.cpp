/*
 * Reads and writes text settings through the QXDUtilsVB object; the boolean pair is layered on the
 * text pair, so WriteIniBool obeys the same reduced-shell check as WriteIni.
 */
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellVariant.h"

#include "main/infrastructure/AppObjects.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

namespace qx::main {
namespace {

constexpr qint32 kReadBufferSize = 255;

}  // namespace

QString GetIni(const QString& section, const QString& key, const QString& defaultValue) {
  QVariant buffer = QString(kReadBufferSize, u' ');
  const qint32 copied = qx::vb::CLng(qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingNTS",
                                                   {section, key, defaultValue, qx::com::byRef(buffer),
                                                    kReadBufferSize, QString()}));
  // A count below 1 yields the caller's default unchanged.
  if (copied < 1) return defaultValue;
  const QString text = buffer.toString();
  // The buffer went in filled with spaces, so the value ends at the first NUL.
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

bool GetIniBool(const QString& section, const QString& key, const QString& defaultValue) {
  // Only the first letter counts, in either case: "yes" and "True" give true, "1" and empty text
  // false. The default passes the same test.
  const QString first = GetIni(section, key, defaultValue).left(1).toUpper();
  return first == u"Y" || first == u"T";
}

void WriteIni(const QString& section, const QString& key, const QString& value) {
  // The reduced shell stores no setting.
  if (reducedShell()) return;
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_WriteSetting", {section, key, value, QString()});
}

void WriteIniBool(const QString& section, const QString& key, bool value) {
  WriteIni(section, key, value ? QStringLiteral("T") : QStringLiteral("F"));
}

}  // namespace qx::main
