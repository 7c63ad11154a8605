/*
 * Cuts text results to the caller's maximum, strips quotes from names, and reports created,
 * deleted and re-keyed items to the host before refreshing the views.
 */
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine::imf {

void setText(QString& out, const QString& value, qint32 max) {
  if (max <= 0) {
    out.clear();
    return;
  }
  if (value.size() <= max) {
    out = value;
    return;
  }
  qsizetype n = max;
  if (value.at(n - 1).isHighSurrogate()) --n;  // never half a character
  out = value.left(n);
}

QString unquoted(const QString& name) {
  // The size check keeps a lone quote character, which both starts and ends with a quote, from
  // counting as a quoted pair.
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
    return name.mid(1, name.size() - 2);
  return name;
}

namespace {
void refreshViews() {
  // The callback is optional: while it is null, nothing is refreshed.
  if (void (*refresh)() = session().refreshTreeView) refresh();
}
}  // namespace

void notifyNewObject(qint32 ddId) {
  state().callHost(QStringLiteral("AdjustForNewObject"), {ddId});
  refreshViews();
}

void notifyDeletedObject(qint32 ddId) {
  state().callHost(QStringLiteral("AdjustForDeletedObject"), {ddId});
  state().callHost(QStringLiteral("AdjustForDeletedObjectDDID"), {ddId});
  refreshViews();
}

void notifyRekeyedObject(qint32 oldId, qint32 newId) {
  state().callHost(QStringLiteral("AdjustForRekeyedObject"), {oldId, newId});
  refreshViews();
}

}  // namespace qx::engine::imf
