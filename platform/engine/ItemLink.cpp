/*
 * Turns an item link into a single line of text and back, with the same scheme, path and key names
 * on both sides so that a written link can be read again.
 */
#include "platform/engine/ItemLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace qx::engine {

namespace {
const QString kScheme = QStringLiteral("qxmodeler");
const QString kPath = QStringLiteral("item");
}  // namespace

QString itemLinkText(const ItemLink& link) {
  QUrlQuery query;
  // Encoded before it enters the query, so that the & of a name like "A&B" goes in as %26 and
  // cannot end the value early.
  const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  query.addQueryItem(QStringLiteral("ency"), encoded(link.encyclopedia));
  query.addQueryItem(QStringLiteral("class"), QString::number(link.itemClass));
  query.addQueryItem(QStringLiteral("type"), QString::number(link.type));
  query.addQueryItem(QStringLiteral("id"), QString::number(link.id));
  query.addQueryItem(QStringLiteral("name"), encoded(link.name));
  return kScheme + u':' + kPath + u'?' + query.query(QUrl::FullyEncoded);
}

std::optional<ItemLink> parseItemLink(const QString& text) {
  const QString trimmed = text.trimmed();
  const QString prefix = kScheme + u':' + kPath + u'?';
  // The limit counts characters after trimming, and the scheme and path match in either case.
  if (!trimmed.startsWith(prefix, Qt::CaseInsensitive) || trimmed.size() > 4096) return std::nullopt;
  const QUrlQuery query(trimmed.mid(prefix.size()));
  const auto number = [&query](const char* key) {
    bool ok = false;
    const qint32 n = query.queryItemValue(QLatin1String(key)).toInt(&ok);
    // A missing or unreadable number becomes 0, which the check below refuses for class and id but
    // accepts for type.
    return ok ? n : 0;
  };
  ItemLink link;
  link.encyclopedia = query.queryItemValue(QStringLiteral("ency"), QUrl::FullyDecoded);
  link.itemClass = number("class");
  link.type = number("type");
  link.id = number("id");
  link.name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
  if (link.encyclopedia.isEmpty() || link.itemClass < 1 || link.itemClass > 3 || link.id <= 0) return std::nullopt;
  return link;
}

}  // namespace qx::engine
