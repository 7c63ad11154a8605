// Menus with the Windows read results the shell relies on.
#include "platform/win/Menus.h"

#include <gtest/gtest.h>

using namespace qx::win;

namespace {

// A main menu with a popup "File" (two commands and a separator) and a popup "Edit" holding
// a popup "Dialogs" with one command.
struct Menus {
  HMENU main = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu(), dialogs = CreatePopupMenu();
  Menus() {
    AppendMenu(file, MF_STRING, 101, "&Open");
    AppendMenu(file, MF_SEPARATOR, 0, "");
    AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Close");
    AppendMenu(dialogs, MF_STRING, 600, "Entity...");
    AppendMenu(edit, MF_POPUP, dialogs, "Edit &Dialogs");
    AppendMenu(main, MF_POPUP, file, "&File");
    AppendMenu(main, MF_POPUP, edit, "&Edit");
  }
  // Destroying the main menu takes its attached popups with it, down to Dialogs inside Edit, so a
  // popup that a test detaches has to be attached again or it outlives the fixture.
  ~Menus() { DestroyMenu(main); }
};

}  // namespace

TEST(Menus, ReadByPositionWithTheEdgeResults) {
  Menus m;
  EXPECT_EQ(GetMenuItemCount(m.main), 2);
  EXPECT_EQ(GetMenuItemCount(0), -1);
  EXPECT_EQ(GetMenuItemCount(12345), -1);
  EXPECT_EQ(GetSubMenu(m.main, 0), m.file);
  EXPECT_EQ(GetSubMenu(m.file, 0), 0u);   // a command
  EXPECT_EQ(GetSubMenu(m.main, 9), 0u);   // past the end
  EXPECT_EQ(GetMenuItemID(m.file, 0), 101u);
  EXPECT_EQ(GetMenuItemID(m.main, 0), UINT(-1));  // a popup
  EXPECT_EQ(GetMenuItemID(m.file, 9), UINT(-1));
  EXPECT_EQ(GetMenuState(m.file, 2, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(GetMenuState(m.file, 1, MF_BYPOSITION), MF_SEPARATOR);
  // The flags sit in the low byte and the item count above it: File has three items, the separator
  // included, so the result is 0x300 | 0x10 = 0x310.
  EXPECT_EQ(GetMenuState(m.main, 0, MF_BYPOSITION), MF_POPUP | (3u << 8));  // a popup's item count
  EXPECT_EQ(GetMenuState(m.file, 7, MF_BYPOSITION), UINT(-1));
  QString text;
  EXPECT_EQ(GetMenuString(m.file, 0, &text, 254, MF_BYPOSITION), 5);
  EXPECT_EQ(text, "&Open");
  // The size counts the closing NUL, so 3 leaves room for two characters; the & is an ordinary
  // character here.
  EXPECT_EQ(GetMenuString(m.file, 0, &text, 3, MF_BYPOSITION), 2);
  EXPECT_EQ(text, "&O");
  EXPECT_EQ(GetMenuString(m.file, 1, &text, 254, MF_BYPOSITION), 0);  // no text
  EXPECT_EQ(GetMenuString(m.file, 9, &text, 254, MF_BYPOSITION), 0);
}

TEST(Menus, CommandsAreFoundInPopups) {
  Menus m;
  // The search goes down two levels, from main to Edit to Dialogs. MF_STRING is 0, so a plain
  // enabled item reads as 0 and a missing one needs UINT(-1) to be told apart.
  EXPECT_EQ(GetMenuState(m.main, 600, MF_BYCOMMAND), MF_STRING);
  EXPECT_EQ(GetMenuState(m.main, 4242, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(EnableMenuItem(m.main, 600, MF_GRAYED), 0);  // the previous state
  EXPECT_EQ(GetMenuState(m.dialogs, 0, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(m.main, 101, MF_CHECKED), 0u);
  // The answer is the state before the call, here the check mark set one line earlier.
  EXPECT_EQ(CheckMenuItem(m.main, 101, MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(m.main, 4242, MF_CHECKED), DWORD(-1));
  EXPECT_EQ(EnableMenuItem(m.main, 4242, MF_GRAYED), -1);
  ASSERT_TRUE(ModifyMenu(m.main, 101, MF_STRING, 103, "&Reopen"));
  EXPECT_EQ(GetMenuItemID(m.file, 0), 103u);
  ASSERT_TRUE(InsertMenu(m.file, 0, MF_BYPOSITION, 100, "&New"));
  // By command, the new item goes in front of 102 in the popup that holds it, not into main. File
  // is then 100, 103, separator, 99, 102, which puts 99 at position 3.
  ASSERT_TRUE(InsertMenu(m.main, 102, MF_BYCOMMAND, 99, "Before close"));
  EXPECT_EQ(GetMenuItemID(m.file, 0), 100u);
  EXPECT_EQ(GetMenuItemID(m.file, 3), 99u);
  EXPECT_FALSE(AppendMenu(m.file, MF_POPUP, 424242, "no such popup"));
}

TEST(Menus, RemoveKeepsAPopupDeleteDestroysIt) {
  Menus m;
  ASSERT_TRUE(RemoveMenu(m.edit, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(m.dialogs));
  EXPECT_EQ(GetMenuItemCount(m.edit), 0);
  // Attached again, Dialogs belongs to Edit once more, so deleting Edit below reaches it too.
  ASSERT_TRUE(AppendMenu(m.edit, MF_POPUP, m.dialogs, "again"));
  ASSERT_TRUE(DeleteMenu(m.main, 1, MF_BYPOSITION));  // Edit, and with it Dialogs
  EXPECT_FALSE(IsMenu(m.edit));
  EXPECT_FALSE(IsMenu(m.dialogs));
  EXPECT_FALSE(DeleteMenu(m.main, 5, MF_BYPOSITION));
  EXPECT_TRUE(DestroyMenu(m.file));
  EXPECT_FALSE(DestroyMenu(m.file));
}
