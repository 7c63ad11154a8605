// Item links: what Copy Link writes is read back whole, whatever the names hold, and any other
// text is no link.
#include "platform/engine/ItemLink.h"

#include <gtest/gtest.h>

using namespace qx::engine;

TEST(ItemLink, AWrittenLinkReadsBackWholeWhateverTheNamesHold) {
  // The names hold the link's own separators (&, =, ?, #, %, +), text outside ASCII and a tab.
  // 2147483647 is the largest 32-bit id, and the last link has no name.
  const ItemLink links[] = {
      {QStringLiteral("Sample"), 1, 1, 16, QStringLiteral("Order to Cash")},
      {QStringLiteral("A & B = C?"), 3, 23, 2147483647, QStringLiteral("50% off #1 + more")},
      {QStringLiteral("Ünïcode 模型"), 3, 7, 5, QStringLiteral("名前\twith tab")},
      {QStringLiteral("Sample"), 1, 1, 16, QString()},
  };
  for (const ItemLink& link : links) {
    const QString text = itemLinkText(link);
    // Some names contain spaces, so this holds only if they are encoded.
    EXPECT_FALSE(text.contains(u' ')) << text.toStdString();
    // Blanks and a line end around the link, as pasted text often has, must not matter.
    const std::optional<ItemLink> read = parseItemLink(QStringLiteral("  ") + text + QStringLiteral("\n"));
    ASSERT_TRUE(read.has_value()) << text.toStdString();
    EXPECT_EQ(read->encyclopedia, link.encyclopedia);
    EXPECT_EQ(read->itemClass, link.itemClass);
    EXPECT_EQ(read->type, link.type);
    EXPECT_EQ(read->id, link.id);
    EXPECT_EQ(read->name, link.name);
  }
}

TEST(ItemLink, OtherTextsAreNoLinks) {
  // Each text breaks one rule: the scheme, a required field, a class from 1 to 3, or a positive id
  // that fits 32 bits.
  const char* texts[] = {
      "",
      "Order to Cash",
      "https://example.org/item?ency=Sample&class=1&id=16",
      "qxmodeler:item",
      "qxmodeler:item?class=1&type=1&id=16",             // no encyclopedia
      "qxmodeler:item?ency=Sample&class=0&type=1&id=16",  // no class
      "qxmodeler:item?ency=Sample&class=4&type=1&id=16",
      "qxmodeler:item?ency=Sample&class=1&type=1&id=0",  // no id
      "qxmodeler:item?ency=Sample&class=1&type=1&id=-5",
      "qxmodeler:item?ency=Sample&class=1&type=1&id=99999999999",
      "qxmodeler:item?ency=Sample&class=x&type=1&id=16",
  };
  for (const char* text : texts) EXPECT_FALSE(parseItemLink(QString::fromUtf8(text)).has_value()) << text;
  // A huge text is not read.
  EXPECT_FALSE(parseItemLink(QStringLiteral("qxmodeler:item?ency=Sample&class=1&type=1&id=16&name=") + QString(100000, u'x'))
                   .has_value());
}
