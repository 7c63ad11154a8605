#pragma once
// The search toolbar (band "Search"): the search combo "QXIDM_10036" whose list is the search
// history, the search button, the seven scope tools under the popup "id_SearchContext" and the
// advanced search. RunSearch handles every one of these tools; the helpers around it prepare
// the combo at start-up, tell the dispatcher which tools are search tools, summarise report
// queries and watch the keys typed into the combo.
//
// A search ends in a new output window (ReportDisplayCalls.h) that shows the result report
// under heading 544. Simple searches go to Application.ExecuteSimpleSearch; the scopes of
// current items (5 and 6) and every advanced query run as report scripts through the open
// Encyclopedia.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <memory>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// The advanced entries of the search history: slot k holds the 1-based list position of one
// advanced entry (0: a free slot) and its report query, lines ended by CR LF. Both tables have
// the same bounds; they never shrink.
struct AdvancedSearchTables {
  QList<qint32> positions;
  QStringList scripts;
};
AdvancedSearchTables& advancedSearches();

// The search-history routines of the command-handler module (section "Search" of the product
// settings). The history module installs its implementation; until then nothing is loaded,
// trimmed or saved.
class SearchHistoryCalls {
 public:
  virtual ~SearchHistoryCalls() = default;
  // Fills items (element 0 = history item 1) and the two advanced tables.
  virtual void LoadSearchHistory(QStringList& items, QList<qint32>& positions, QStringList& scripts);
  // Makes room for one more entry at the top of the combo.
  virtual void TrimSearchList(QXToolbarTool* combo);
  // Writes the combo's list and the advanced entries back.
  virtual void SaveSearchHistory(QXToolbarTool* combo, const QList<qint32>& positions, const QStringList& scripts);
};
SearchHistoryCalls& searchHistoryCalls();
std::shared_ptr<SearchHistoryCalls> setSearchHistoryCalls(std::shared_ptr<SearchHistoryCalls> calls);

// Runs the search tool that was clicked (see the header comment); any other tool does nothing.
// The application's mouse pointer and status panel 1 are restored on every way out; a failing
// search shows string 530 in panel 1 and message 543.
void RunSearch(QXToolbar* toolbar, QXToolbarTool* tool);

// The text of the last search the search box ran ("" before the first); Find Next and Find
// Previous look for it in the active diagram.
QString LastSearchText();

// Prepares the search combo at start-up (history, prompt 546) and selects scope 0.
void InitSearchTools(QXToolbar* toolbar);

// True for the names of the search toolbar's tools (exact case).
bool IsSearchContextTool(const QString& toolName);

// The slot of the advanced entry at that list position; False when none (positions of 0 or
// less never match). An advanced table without slots raises 9.
bool FindAdvancedSearchIndex(qint32 position, qint32& slot);

// Watches a key typed into the search combo: a key that edits the text of a selected advanced
// entry marks "id_SearchContext" for enabling. Always False (the key goes on to the combo).
// The first form reads the Shift, Ctrl and Alt keys from the keyboard.
bool SearchComboKeyDown(qint32 virtualKey, QXToolbarTool* combo);
bool SearchComboKeyDown(qint32 virtualKey, QXToolbarTool* combo, Qt::KeyboardModifiers held);

}  // namespace qx::main
