#pragma once
// A text link to one item of an encyclopedia, as Copy Link puts it on the clipboard and a drop
// on the program or the search box follows back: "qxmodeler:item?ency=<encyclopedia>&class=
// <item class>&type=<type>&id=<id>&name=<item name>", the texts percent-encoded. The name is
// only for people reading the link; the encyclopedia and the id find the item.
#include <QString>

#include <optional>

namespace qx::engine {

struct ItemLink {
  QString encyclopedia;  // the encyclopedia's display name
  qint32 itemClass = 0;  // 1 diagram, 3 definition
  qint32 type = 0;
  qint32 id = 0;
  QString name;
};

QString itemLinkText(const ItemLink& link);
// The link a text holds (surrounding blanks ignored); nothing for any other text or a link
// without an encyclopedia, a class of 1 to 3 or an id above 0.
std::optional<ItemLink> parseItemLink(const QString& text);

}  // namespace qx::engine
