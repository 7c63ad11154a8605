/*
 * Reads one locale's UTF-8 table file into a hash from id to text, one line per entry. load checks
 * the locale code before filePath puts it into a file name, so a text such as "../x" never becomes
 * a path. An invalid locale or a file that cannot be opened gives null, while a bad line or a
 * repeated id costs just that line.
 */
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

namespace qx::res {
namespace {

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Undoes the escapes of a table text; false for an unknown escape or a lone backslash.
bool unescape(QStringView raw, QString& out) {
  out.clear();
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c != u'\\') {
      out += c;
      continue;
    }
    // Steps onto the character after the backslash, so the loop's own increment goes on behind the
    // pair; a text ending in a lone backslash stops here.
    if (++i == raw.size()) return false;
    switch (raw[i].unicode()) {
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'0': out += QChar(0); break;
      case u'\\': out += u'\\'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

bool isValidLocale(const QString& locale) {
  if (locale.isEmpty() || locale.size() > 4) return false;
  for (QChar c : locale)
    if (!isHexDigit(c)) return false;
  return true;
}

QString StringTable::filePath(const QString& programFolder, const QString& locale) {
  QString folder = programFolder;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QDir(folder).filePath(QStringLiteral("data/strings/") + locale.toLower() + QStringLiteral(".txt"));
}

std::shared_ptr<const StringTable> StringTable::load(const QString& programFolder, const QString& locale) {
  if (!isValidLocale(locale) || programFolder.isEmpty()) return nullptr;
  const QString path = filePath(programFolder, locale);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  auto table = std::make_shared<StringTable>();
  const QString content = QString::fromUtf8(file.readAll());
  int lineNumber = 0;
  for (QStringView line : QStringView(content).split(u'\n')) {
    ++lineNumber;
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    bool isNumber = false;
    // With no tab (-1) or a tab in front (0) isNumber stays false and the line is skipped below; a
    // signed id such as "-7" converts.
    const qint32 id = tab > 0 ? line.left(tab).toInt(&isNumber) : 0;
    QString text;
    if (!isNumber || !unescape(line.mid(tab + 1), text)) {
      qWarning("%s:%d: not a string-table entry, skipped", qPrintable(path), lineNumber);
      continue;
    }
    // Checked after unescaping, so a malformed first line for an id does not block a later good
    // one.
    if (table->m_texts.contains(id)) {
      qWarning("%s:%d: string id %d is given twice, the first entry counts", qPrintable(path), lineNumber, id);
      continue;
    }
    table->m_texts.insert(id, text);
  }
  return table;
}

}  // namespace qx::res
