/*
 * Independent helpers that share no state: each computes its answer from its arguments, the system
 * or the user's profile at the moment of the call. Version texts are split into parts and compared
 * as numbers, separators are read and replaced as a pair when they clash, and the command line is
 * rebuilt from the list of arguments.
 */
#include "native/exports/UtilityFunctions.h"

#include "platform/win/Profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QUuid>

#include <limits>

namespace qx::native {

namespace {

// The value of a version part's leading digits (a huge number stays huge rather than
// wrapping); 0 when it starts with no digit.
quint64 partValue(const QString& part) {
  quint64 value = 0;
  for (const QChar c : part) {
    if (c < u'0' || c > u'9') break;
    const quint64 digit = quint64(c.unicode() - u'0');
    // The test comes before the multiplication, since the product itself could wrap. With
    // 1844674407370955161 read so far, a next digit 5 still fits exactly, while a 6 gives the
    // maximum, which further digits leave unchanged.
    value = value > (std::numeric_limits<quint64>::max() - digit) / 10 ? std::numeric_limits<quint64>::max()
                                                                        : value * 10 + digit;
  }
  return value;
}

QStringList versionParts(const QString& version) {
  QStringList parts = version.split(u'.');
  if (parts.size() == 3) parts.insert(2, QStringLiteral("0"));
  return parts;
}

QByteArray readSeparator(const char* key, const char* defaultValue) {
  // Three bytes and the NUL.
  char buffer[4] = {};
  qx::win::GetPrivateProfileStringA("INTL", key, defaultValue, buffer, sizeof buffer, "win.ini");
  return QByteArray(buffer);
}

QString quotedArgument(const QString& argument) {
  if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t')) return argument;
  return u'"' + argument + u'"';
}

}  // namespace

QByteArray GuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1(); }

// The first unequal part decides; the number of parts counts only after that. "10.2" against
// "10.2.0" compares 10 and 2 as equal, then gives -1, because the second has been widened to four
// parts.
std::int32_t QXVersionCheck(const QString& version1, const QString& version2) {
  const QStringList first = versionParts(version1);
  const QStringList second = versionParts(version2);
  const qsizetype common = qMin(first.size(), second.size());
  for (qsizetype i = 0; i < common; ++i) {
    const quint64 a = partValue(first.at(i));
    const quint64 b = partValue(second.at(i));
    if (a != b) return a < b ? -1 : 1;
  }
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

std::int32_t GetInternationalSeparators(QByteArray* decimalSeparator, QByteArray* listSeparator) {
  QByteArray decimal = readSeparator("sDecimal", ".");
  QByteArray list = readSeparator("sList", ",");
  // With "," as the decimal separator and no list entry, both would be ",", so the pair is reset
  // together. Two empty values count as equal too and are also reset.
  if (decimal.left(1) == list.left(1)) {
    decimal = ".";
    list = ",";
  }
  if (decimalSeparator) *decimalSeparator = decimal;
  if (listSeparator) *listSeparator = list;
  return 1;
}

QString ProcessCommandLine() {
  QStringList arguments;
  QFile file(QStringLiteral("/proc/self/cmdline"));
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray content = file.readAll();
    // The system ends each argument with a NUL, so splitting without this step would add an empty
    // argument at the end. Only one NUL is removed, which keeps a last argument that really is
    // empty.
    if (content.endsWith('\0')) content.chop(1);
    for (const QByteArray& argument : content.split('\0')) arguments << QString::fromLocal8Bit(argument);
  } else if (QCoreApplication::instance()) {
    arguments = QCoreApplication::arguments();
  }
  QStringList quoted;
  for (const QString& argument : std::as_const(arguments)) quoted << quotedArgument(argument);
  return quoted.join(u' ');
}

}  // namespace qx::native
