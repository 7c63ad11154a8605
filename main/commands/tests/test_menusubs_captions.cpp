// The caption keys of band and tool names, the context-band test and the reading of an engine
// menu item's text.
#include "main/tests/MainTestSupport.h"
#include "main/commands/Menusubs.h"

#include "platform/win/Menus.h"

using namespace qx::main;

TEST(MenusubsCaptions, NormaliseAndStripRemoveTheMarksInOrder) {
  const struct {
    const char* caption;
    const char* normalised;
    const char* stripped;
  } cases[] = {
      {"&Save As...", "SaveAs", "Save As..."},
      {"Print (Preview)", "PrintPreview", "Print (Preview)"},
      {"[Form]", "Form", "[Form]"},
      // The three-character mark goes as a whole before single brackets, G and apostrophe too.
      {"a[G'b", "ab", "ab"},
      {"x[G'Ii|]y", "xy", "xy"},
      {"[Ii|]", "", "["},
      {"a&&b", "ab", "ab"},
      // A removal that joins two halves of a mark removes the joined mark too.
      {"..&.", "", "..."},
      {"Ii|Ii|]]", "", ""},
      {"", "", ""},
      {"Keep Case", "KeepCase", "Keep Case"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormaliseCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.normalised)) << c.caption;
    EXPECT_EQ(StripAccelerator(QString::fromUtf8(c.caption)), QString::fromUtf8(c.stripped)) << c.caption;
  }
}

TEST(MenusubsCaptions, RemoveSubstringSearchesAgainFromTheStart) {
  const struct {
    const char* text;
    const char* part;
    const char* result;
  } cases[] = {
      {"aabb", "ab", ""},
      {"aaabbb", "ab", ""},
      {"a&&b", "&", "ab"},
      {"", "&", ""},
      {"abcabc", "abc", ""},
      {"xaabby", "ab", "xy"},
      {"ABab", "ab", "AB"},  // exact: the case counts
      {"text", "", "text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveSubstring(QString::fromUtf8(c.text), QString::fromUtf8(c.part)), QString::fromUtf8(c.result))
        << c.text << " - " << c.part;
}

TEST(MenusubsCaptions, ContextBandsAreTheTwoByExactName) {
  EXPECT_TRUE(IsContextMenuBand("id_SYMCONTEXT"));
  EXPECT_TRUE(IsContextMenuBand("id_DGMCONTEXT"));
  EXPECT_FALSE(IsContextMenuBand("id_symcontext"));
  EXPECT_FALSE(IsContextMenuBand("id_File"));
  EXPECT_FALSE(IsContextMenuBand(""));
}

TEST(MenusubsCaptions, MenuItemTextByPosition) {
  using namespace qx::win;
  const HMENU menu = CreatePopupMenu();
  const HMENU sub = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 101, "&Open...");
  AppendMenu(menu, MF_SEPARATOR, 0, QString());
  AppendMenu(menu, MF_POPUP, sub, "&Recent");
  AppendMenu(menu, MF_STRING, 102, QString(300, u'x'));
  EXPECT_EQ(GetMenuItemText(qint32(menu), 0), "&Open...");
  EXPECT_EQ(GetMenuItemText(qint32(menu), 1), "");
  EXPECT_EQ(GetMenuItemText(qint32(menu), 2), "&Recent");
  EXPECT_EQ(GetMenuItemText(qint32(menu), 3), QString(253, u'x'));  // the buffer's limit
  EXPECT_EQ(GetMenuItemText(qint32(menu), 4), "");                  // past the end
  EXPECT_EQ(GetMenuItemText(qint32(menu), -1), "");
  DestroyMenu(menu);
  EXPECT_EQ(GetMenuItemText(qint32(menu), 0), "");  // a handle no longer valid
}
