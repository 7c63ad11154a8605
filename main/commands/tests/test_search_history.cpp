// The search history in the settings section "Search" of the real settings file in the test's
// home, loaded into arrays, trimmed and saved from the main window's search combo.
#include "main/commands/SearchHistory.h"
#include "main/commands/SearchWhereText.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

const QString kSection = QStringLiteral("Search");
// An advanced query of two lines, as stored and as the combo shows it.
const QString kQuery = QStringLiteral("Name = 'Order'\r\nAND Type = 3");
// The mark <<QX!CR>> takes the place of the line break, so a query of two lines fits into one
// value of the settings file.
const QString kStoredQuery = QStringLiteral("Name = 'Order'<<QX!CR>>AND Type = 3");

// Each test starts with an empty combo and empty arrays. The arrays ids and texts run in parallel:
// ids holds the position of an advanced entry, counted from 1, and texts its full query. An id of
// 0 marks a slot without an entry.
class SearchHistoryTest : public MainWindowTest {
 protected:
  // The order matters: the toolbar is reached through the form, so the window is loaded first.
  // Clearing the combo and resetting the message boxes comes last, so a test sees only the entries
  // and messages it causes itself.
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    combo = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10036")).get();
    // A fatal failure in SetUp keeps the test body from running, so no test works with a null
    // combo.
    ASSERT_TRUE(combo);
    combo->CBListClear();
    qx::win::MessageBoxService::reset();
  }

  static void write(const QString& key, const QString& value) { WriteIni(kSection, key, value); }
  // The default shows an absent key. A key with an empty value gives it too, so the two cannot be
  // told apart here.
  static QString read(const QString& key) { return GetIni(kSection, key, QStringLiteral("<none>")); }
  void fillCombo(int count) {
    combo->CBListClear();
    for (int i = 1; i <= count; ++i) combo->CBListAddItem(QStringLiteral("search %1").arg(i));
  }

  QXToolbarTool* combo = nullptr;
  QStringList items;
  QList<qint32> ids;
  QStringList texts;
};

TEST_F(SearchHistoryTest, WithoutTheSectionTenEmptyEntriesAndOneEmptyAdvancedSlot) {
  LoadSearchHistory(items, ids, texts);
  EXPECT_EQ(items, QStringList(10));
  // The braces make a list of one element, 0; parentheses would make a list of no elements.
  EXPECT_EQ(ids, QList<qint32>{0});
  EXPECT_EQ(texts, QStringList{QString()});
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SearchHistoryTest, MaxItemsIsLimitedTo30AndEntriesLoadInPlace) {
  write("MaxItems", "50");
  // Keys count from 1 and the array from 0, so Item30 lands in items[29] and Item31 is beyond the
  // limit. The missing Item3 leaves an empty entry; later ones don't move up.
  for (int n : {1, 2, 30, 31}) write(QStringLiteral("Item%1").arg(n), QStringLiteral("text %1").arg(n));
  LoadSearchHistory(items, ids, texts);
  ASSERT_EQ(items.size(), 30);
  EXPECT_EQ(items[0], "text 1");
  EXPECT_EQ(items[1], "text 2");
  EXPECT_EQ(items[2], "");
  EXPECT_EQ(items[29], "text 30");
}

// At most one entry goes per call, and only when the list has reached the maximum: with 5 allowed,
// 7 entries become 6, not 4. Without the key the maximum is 10, and "50" counts as 30.
TEST_F(SearchHistoryTest, TrimmingMakesRoomForOneEntry) {
  const struct {
    const char* maxItems;  // nullptr: no key
    int entries, after;
  } cases[] = {{"50", 30, 29}, {"50", 29, 29}, {"5", 5, 4}, {"5", 7, 6}, {"5", 4, 4}, {nullptr, 10, 9}, {nullptr, 9, 9}};
  for (const auto& c : cases) {
    // The cases share one settings file. Writing an empty value makes the key read as absent,
    // which clears what the case before left.
    write("MaxItems", c.maxItems ? QString::fromLatin1(c.maxItems) : QString());
    fillCombo(c.entries);
    TrimSearchList(combo);
    EXPECT_EQ(combo->CBListCount(), c.after) << (c.maxItems ? c.maxItems : "none") << " with " << c.entries;
    EXPECT_EQ(combo->CBListItem(0), "search 1") << "the last entry goes";
  }
}

TEST_F(SearchHistoryTest, AdvancedEntriesGetTheirFullTextAndTheComboTheirOneLineForm) {
  write("MaxItems", "5");
  write("Item1", "plain");
  write("Item2", kStoredQuery);
  // Adv lists positions counted from 1. Position 2 takes its query from Item2; 7 keeps its slot,
  // but as id 0 with an empty text.
  write("Adv", "2,7");
  LoadSearchHistory(items, ids, texts);
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0], "plain");
  EXPECT_EQ(items[1], BuildWhereText(kQuery));
  EXPECT_FALSE(items[1].contains(u'\n'));
  EXPECT_EQ(ids, QList<qint32>({2, 0})) << "7 lies outside the five entries";
  EXPECT_EQ(texts, QStringList({kQuery, QString()}));
}

TEST_F(SearchHistoryTest, SavingWritesTheFullTextOfAdvancedEntriesAndReadsBack) {
  const struct {
    const char* name;
    QString query;  // as the search holds it
  } cases[] = {
      {"carriage return and line feed", kQuery},
      {"line feed alone", QStringLiteral("Name = 'Order'\nAND Type = 3")},
  };
  for (const auto& c : cases) {
    combo->CBListClear();
    combo->CBListAddItem("plain");
    combo->CBListAddItem(BuildWhereText(c.query));
    // Slot 0 is unused, so only position 2 reaches Adv. Item2 gets the query from the texts, not
    // the combo's entry.
    SaveSearchHistory(combo, {0, 2}, {QString(), c.query});
    EXPECT_EQ(read("Item1"), "plain") << c.name;
    EXPECT_EQ(read("Item2"), kStoredQuery) << c.name;
    EXPECT_EQ(read("Adv"), "2") << c.name;
    // And back after a restart.
    LoadSearchHistory(items, ids, texts);
    EXPECT_EQ(items.mid(0, 2), QStringList({"plain", BuildWhereText(kQuery)})) << c.name;
    EXPECT_EQ(ids, QList<qint32>{2}) << c.name;
    // Both kinds of line break are stored as the same mark and come back as carriage return and
    // line feed, so the expected text is kQuery even for the query with a line feed alone.
    EXPECT_EQ(texts, QStringList{kQuery}) << c.name;
  }
  // No advanced entry: the list is written empty.
  SaveSearchHistory(combo, {0}, {QString()});
  EXPECT_EQ(read("Adv"), "<none>") << "an empty value reads as absent";
}

TEST_F(SearchHistoryTest, AMaxItemsThatIsNoNumberIsShownAndEndsTheLoad) {
  QString description;
  try {
    // The expected message is taken from the conversion itself, so the test doesn't depend on its
    // wording.
    qx::vb::CLng(QStringLiteral("ten"));
  } catch (const qx::com::ComError& e) {
    description = e.description();
  }
  ASSERT_FALSE(description.isEmpty());
  write("MaxItems", "ten");
  write("Item1", "kept out");
  write("Adv", "1");
  // Values set beforehand tell arrays left alone from arrays that were cleared or filled before
  // the load ended.
  items = {"as passed"};
  ids = {4};
  texts = {"as passed"};
  LoadSearchHistory(items, ids, texts);
  EXPECT_EQ(messages(), QStringList{description});
  EXPECT_EQ(items, QStringList{"as passed"});
  EXPECT_EQ(ids, QList<qint32>{4});
  EXPECT_EQ(texts, QStringList{"as passed"});
}

}  // namespace
}  // namespace qx::main::test
