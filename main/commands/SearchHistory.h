#pragma once
// The search history of the search combo, kept in the settings section "Search" of the product
// settings file: "MaxItems" (how many entries, default 10, at most 30), "Item1" ... (the
// entries' texts; an advanced entry's full query with each line break written as
// "<<QX!CR>>") and "Adv" (the 1-based item numbers of the advanced entries, separated by ",").
// An advanced entry shows in the combo as its one-line display form (BuildWhereText); its
// full text is held beside the combo in the search's advanced tables (advancedSearches()).
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::main {

class QXToolbarTool;

// The maximum number of entries and its default.
inline constexpr qint32 kSearchHistoryLimit = 30;
inline constexpr qint32 kSearchHistoryDefault = 10;

// Loads the history: items gets one slot per entry (the maximum's count, empty where nothing
// is stored; left as it was when the maximum is 0), advancedIds and advancedTexts one slot per
// number of "Adv" (0 and "" for a number outside the items; a single empty slot when there is
// no advanced entry). An advanced entry's item becomes its display form. An error (a
// "MaxItems" that is no number) is shown to the user and ends the load: what was loaded
// stays.
void LoadSearchHistory(QStringList& items, QList<qint32>& advancedIds, QStringList& advancedTexts);

// Makes room for one new entry: a combo that holds the maximum number of entries or more loses
// its last one (only one). Errors reach the caller.
void TrimSearchList(QXToolbarTool* combo);

// Writes the combo's entries as the history, then the full texts of the advanced entries over
// their display forms and the list of their numbers. An error ends the save quietly: what was
// written stays.
void SaveSearchHistory(QXToolbarTool* combo, const QList<qint32>& advancedIds, const QStringList& advancedTexts);

// Makes these routines the search toolbar's history (setSearchHistoryCalls).
void InstallSearchHistory();

}  // namespace qx::main
