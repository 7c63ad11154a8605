/*
 * Normalises, checks, splits and compares stored-file names, turning "/" into "\" before the
 * safety check and the comparison so that both spellings get the same answer.
 */
#include "platform/engine/StoredFileName.h"

#include <QStringList>

namespace qx::engine {

QString normaliseStoredName(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return n;
}

bool isSafeStoredName(const QString& name) {
  const QString n = normaliseStoredName(name);
  if (n.isEmpty() || n.startsWith(QLatin1Char('\\'))) return false;
  // Also refuses a drive letter without a separator, such as "C:a.txt".
  if (n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].isLetter()) return false;
  if (n.contains(QChar(0))) return false;
  const QStringList parts = n.split(QLatin1Char('\\'));
  for (const QString& part : parts)
    if (part == QLatin1String("..")) return false;
  // "images\" splits into "images" and an empty last part, which is refused here.
  return isBareFileName(parts.last());
}

QString storedNameLeaf(const QString& name) {
  // Without a separator both searches give -1, so the whole name is returned.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
  return name.mid(cut + 1);
}

bool isBareFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool sameStoredName(const QString& a, const QString& b) {
  return normaliseStoredName(a).compare(normaliseStoredName(b), Qt::CaseInsensitive) == 0;
}

}  // namespace qx::engine
