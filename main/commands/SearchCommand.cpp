/*
 * Runs the searches of the toolbar's search tools and keeps the combo's history in step with the
 * stored advanced queries. RunSearch is the entry: a scope tool only changes the checked scope,
 * while the combo, the search button and the advanced tool update and save the history, run a
 * query and pass the report to showResult. The tables from advancedSearches are shared by these
 * paths and pair a query with its place in the combo list, so code that moves a list entry must
 * move the positions too.
 */
#include "main/commands/SearchCommand.h"
#include "main/commands/ItemLinks.h"

#include "main/commands/CreateReport.h"
#include "main/commands/ReportDisplayCalls.h"
#include "main/commands/ReportEditorCalls.h"
#include "main/commands/SearchReportCalls.h"
#include "main/commands/SearchWhereText.h"
#include "main/commands/ToolStates.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win/MessageBox.h"

#include <QGuiApplication>

#include <utility>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Ptr;

const QString kCombo = QStringLiteral("QXIDM_10036");
const QString kSearchButton = QStringLiteral("QXIDM_10037");
const QString kAdvancedSearch = QStringLiteral("QXIDM_10042");
const QString kScopeAll = QStringLiteral("QXIDM_10038");
const QString kScopeDefault = QStringLiteral("QXIDM_10040");
const QString kSearchContext = QStringLiteral("id_SearchContext");
const QString kSearchBand = QStringLiteral("Search");
const QString kSection = QStringLiteral("Search");
const QString kAdvSearchKey = QStringLiteral("AdvSearch");
const QString kLineBreakMark = QStringLiteral("<<QX!CR>>");
const QString kCrLf = QStringLiteral("\r\n");

constexpr qint32 kStringFailed = 530;
constexpr qint32 kStringSearching = 540;
constexpr qint32 kStringSearchError = 543;
// The engine's answer for a report that lists nothing, and what the user is told then.
constexpr qint32 kEmptyReport = 211;
constexpr qint32 kStringNothingMatches = 59100;
constexpr qint32 kStringHeading = 544;
constexpr qint32 kStringPrompt = 546;
constexpr qint16 kHourglass = 11;
constexpr qint32 kLargestQuery = 32768;

// The scope tools in the order in which the current scope is looked for, with their scope.
struct ScopeTool {
  const char* name;
  qint32 scope;
};
constexpr ScopeTool kScopeOrder[] = {{"QXIDM_10038", 0}, {"QXIDM_10039", 1}, {"QXIDM_10057", 3},
                                     {"QXIDM_10058", 4}, {"QXIDM_10059", 5}, {"QXIDM_10064", 6}};
// The order in which a new scope unchecks all seven.
constexpr const char* kUncheckOrder[] = {"QXIDM_10038", "QXIDM_10039", "QXIDM_10057", "QXIDM_10058",
                                         "QXIDM_10059", "QXIDM_10064", "QXIDM_10040"};

std::shared_ptr<SearchHistoryCalls>& installedHistory() {
  static std::shared_ptr<SearchHistoryCalls> calls;
  return calls;
}

Ptr<QXToolbarTool> toolOf(QXToolbar* toolbar, const QString& name) {
  // A missing toolbar or tool is raised as an error, so callers need no null test of their own;
  // those that can do without the tool catch the error.
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  Ptr<QXToolbarTool> tool = toolbar->Tools()->item(name);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

Ptr<QXToolbarTool> searchContextTool(QXToolbar* toolbar) {
  QXToolbarBand* band = toolbar->Bands()->Item(kSearchBand);
  if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  Ptr<QXToolbarTool> tool = band->Tools()->item(kSearchContext);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

// Marks "id_SearchContext" of the main window's toolbar for enabling or disabling.
void markSearchContext(bool enable) { EnableTool(MainTool(kSearchContext).get(), enable); }

void showSearching() { SetStatusPanelTextEx(1, LocalString(kStringSearching), kStatusBackColour, kStatusTextColour); }
void clearStatus() { SetStatusPanelTextEx(1, QString(), kStatusBackColour, kStatusBackColour); }

QString readSetting(const QString& key, qint32 length) {
  QVariant value = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting", {key, qx::com::byRef(value), length, kSection});
  return value.toString();
}

void writeSetting(const QString& key, const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {key, value, kSection});
}

void rememberAdvancedQuery(const QString& query) {
  QString stored = query;
  // Line breaks are stored as marks, so "a", CR LF, "b" is kept as a<<QX!CR>>b; advancedSearch
  // turns the marks back before editing.
  writeSetting(kAdvSearchKey, stored.replace(kCrLf, kLineBreakMark));
}

void showResult(const QString& report, const QString& heading) {
  QString error;
  // The output window's own concern when the report cannot be shown.
  reportDisplayCalls().LoadGridFromReportXML(report, false, heading, error);
}

QString heading(const QString& caption, const QString& text) {
  return FormatLocalString(LocalString(kStringHeading), {caption, text});
}

// The heading's text, converted for right-to-left display when it reads that way.
QString headingText(const QString& text) {
  if (!qxdesign().bIsBiDirectionalLanguageVersion()) return text;
  QByteArray ansi = text.toUtf8();
  // The terminator is appended by hand and counted in the size handed on, so a text of 3 bytes is
  // passed with size 4.
  ansi.append('\0');
  if (!qxdesign().bIsRightToLeftTextDir(ansi.data(), qint32(ansi.size()), 0)) return text;
  QString converted = text;
  searchReportCalls().ConvertFromLeftToRight(converted);
  return converted;
}

void runAdvancedQuery(const QString& query) {
  QString report;
  // An error here leaves before showResult, so no result is shown for a query that failed.
  searchReportCalls().ExecuteReportQuery(report, query);
  showResult(report, heading(QString(), BuildWhereText(query)));
}

void shiftUsedSlots() {
  // Position 0 marks a free slot and must stay 0; the others move down because a new entry goes in
  // at 1, so {2, 0, 4} becomes {3, 0, 5}.
  for (qint32& position : advancedSearches().positions)
    if (position != 0) ++position;
}

// The combo or the search button: the combo's text, searched in the current scope, or the
// stored query of the advanced entry it names.
QString& lastSearched() {
  static QString text;
  return text;
}

void searchComboText(QXToolbar* toolbar) {
  const Ptr<QXToolbarTool> combo = toolOf(toolbar, kCombo);
  // Blank text is no search: the history stays as it is and any earlier status text is removed.
  if (qx::vb::Trim(combo->Text()).isEmpty()) {
    clearStatus();
    return;
  }
  const QString text = combo->Text();
  // A link copied from an item (Copy Link) opens that item rather than searching for its text.
  if (IsItemLink(text)) {
    clearStatus();
    FollowItemLink(text);
    return;
  }
  // Set after the blank and link exits but before the search runs, so LastSearchText gives this
  // text even when the search then fails.
  lastSearched() = text;
  AdvancedSearchTables& tables = advancedSearches();
  bool advanced = false;
  qsizetype slot = -1;
  if (combo->CanItemBeAdded(text)) {
    shiftUsedSlots();
    searchHistoryCalls().TrimSearchList(combo.get());
    combo->CBListAddItemAtTop(text);
  } else {
    // The entry's own position: the list index would be stale when the text was typed.
    const qint32 found = combo->CBListFindItem(text);
    for (qsizetype k = 0; k < tables.positions.size(); ++k) {
      qint32& position = tables.positions[k];
      if (position == 0) continue;
      // Moving an entry to the top pushes down only those above it: with found at 3, {3, 1, 5}
      // becomes {1, 2, 5}. The slot that held 3 also shows that the text is an advanced entry, and
      // its index finds the query in scripts.
      if (position == found) {
        position = 1;
        advanced = true;
        slot = k;
      } else if (position < found) {
        ++position;
      }
    }
    combo->MoveItemToTop(text);
  }
  // Saved before the query runs, so the entry stays in the history when the search fails.
  searchHistoryCalls().SaveSearchHistory(combo.get(), tables.positions, tables.scripts);
  combo->setToolTipText(combo->Text());
  showSearching();

  if (advanced) {
    const QString query = tables.scripts.value(slot);
    rememberAdvancedQuery(query);
    // This nested call takes the scope branch of RunSearch, which returns without searching, so
    // the recursion ends there. The scope popup is disabled next, since a stored query runs
    // without a scope.
    RunSearch(toolbar, toolOf(toolbar, kScopeAll).get());
    markSearchContext(false);
    runAdvancedQuery(query);
  } else {
    // The scope popup and the first scope test fall back to scope 0 on failure.
    try {
      markSearchContext(true);
    } catch (const ComError&) {
    }
    // Scope 2 belongs to QXIDM_10040, which is left out of kScopeOrder: it is what remains when
    // none of the listed tools is checked.
    qint32 scope = 2;
    QString caption;
    bool found = false;
    for (const ScopeTool& candidate : kScopeOrder) {
      const QString name = QString::fromLatin1(candidate.name);
      // Only the first scope forgives errors: if its tool cannot be read, the search goes on in
      // scope 0, with an empty caption if that cannot be read either. An error from a later tool
      // leaves the function and ends the search in RunSearch.
      if (candidate.scope == 0) {
        try {
          const Ptr<QXToolbarTool> all = toolOf(toolbar, name);
          if (all->Checked()) {
            found = true;
            caption = all->Caption();
          }
        } catch (const ComError&) {
          found = true;
          try {
            caption = toolOf(toolbar, name)->Caption();
          } catch (const ComError&) {
          }
        }
        if (found) {
          scope = 0;
          break;
        }
        continue;
      }
      const Ptr<QXToolbarTool> scopeTool = toolOf(toolbar, name);
      if (scopeTool->Checked()) {
        scope = candidate.scope;
        caption = scopeTool->Caption();
        found = true;
        break;
      }
    }
    if (!found) caption = toolOf(toolbar, kScopeDefault)->Caption();
    // The heading names the scope as a title, without the menu's accelerator mark.
    caption = StripAccelerator(caption);
    if (!caption.isEmpty()) caption += QStringLiteral(" - ");

    const QString script = BuildAdvancedSearchReport(scope, text);
    // The script is built for every scope, so an empty one ends the search even where only the
    // text would be sent.
    if (script.isEmpty()) {
      clearStatus();
      return;
    }
    QString report;
    // Scopes 5 and 6 run the built script, while 0 to 4 send the plain text with the scope number
    // and leave the script unused.
    if (scope == 5 || scope == 6) {
      try {
        searchReportCalls().ExecuteReportScript(report, script);
      } catch (const ComError& e) {
        // A search of the active diagram's items that finds none is no failure: the user is
        // told nothing matches.
        if (e.number() != ImfErrorNumber(kEmptyReport)) throw;
        // The status is cleared here because this return bypasses the clearing at the end; the
        // errors rethrown above get their status text from RunSearch.
        clearStatus();
        ShowMessage(FormatLocalString(LocalString(kStringNothingMatches), {text}), qx::win::vbInformation, QString());
        return;
      }
    } else {
      searchReportCalls().ExecuteSimpleSearch(report, text, qint16(scope));
    }
    showResult(report, heading(caption, headingText(text)));
  }
  clearStatus();
}

// A scope tool: it alone is checked and its picture goes onto the scope popup. Every step that
// fails is skipped.
void selectScope(QXToolbar* toolbar, QXToolbarTool* tool) {
  // All seven are cleared before the chosen tool is checked; the other way round, the loop would
  // clear it again.
  for (const char* name : kUncheckOrder) {
    try {
      toolOf(toolbar, QString::fromLatin1(name))->setChecked(false);
    } catch (const ComError&) {
    }
  }
  qint32 picture = 0;
  try {
    const Ptr<QXToolbarTool> main = toolOf(toolbar, tool->name());
    picture = main->iconID();
    // A tool without an icon of its own is shown by its tool ID. If the lookup fails, picture
    // stays 0 and is still handed to SetPicture.
    if (picture == 0) picture = main->toolID();
  } catch (const ComError&) {
  }
  try {
    tool->setChecked(true);
  } catch (const ComError&) {
  }
  try {
    searchContextTool(toolbar)->SetPicture(picture);
  } catch (const ComError&) {
  }
}

// The advanced search: the report editor on the last query, then the confirmed query run.
void advancedSearch(QXToolbar* toolbar) {
  const Ptr<QXToolbarTool> combo = toolOf(toolbar, kCombo);
  const QString current = readSetting(kAdvSearchKey, kLargestQuery).replace(kLineBreakMark, kCrLf);
  QString query;
  const qint32 answer = EditInternalReport(0, 1, 0, current, query, kLargestQuery);
  // Only answer 1 with some text goes on; leaving here keeps the stored query, the history and the
  // scope as they were.
  if (answer != 1 || query.isEmpty()) {
    clearStatus();
    return;
  }
  showSearching();
  // Written before the run, so a query that fails is offered again the next time the editor opens.
  rememberAdvancedQuery(query);

  // The combo lists this text instead of the query itself, so the slot filled below is the link
  // from the entry back to its query.
  const QString summary = BuildWhereText(query);
  AdvancedSearchTables& tables = advancedSearches();
  if (combo->CanItemBeAdded(summary)) {
    searchHistoryCalls().TrimSearchList(combo.get());
    combo->CBListAddItemAtTop(summary);
    combo->setCBListIndex(1);
    // The shift must come before the new slot is filled, or the new entry's own position 1 would
    // become 2. With {1, 0} the shift gives {2, 0}, the free slot at index 1 is taken and the
    // result is {2, 1}.
    shiftUsedSlots();
    qsizetype slot = tables.positions.indexOf(0);
    if (slot < 0) {
      slot = tables.positions.size();
      // Both lists grow together, since one index addresses a slot's position in the first and its
      // query in the second.
      tables.positions.append(0);
      tables.scripts.append(QString());
    }
    tables.positions[slot] = combo->CBListIndex();
    tables.scripts[slot] = query;
  } else {
    combo->setCBListIndex(combo->CBListFindItem(summary));
    const qint32 at = combo->CBListIndex();
    for (qsizetype k = 0; k < tables.positions.size(); ++k) {
      qint32& position = tables.positions[k];
      if (position == 0) continue;
      // The slot is kept and its query replaced, so this entry runs the query confirmed last. The
      // positions move as they do in searchComboText.
      if (position == at) {
        position = 1;
        tables.scripts[k] = query;
      } else if (position < at) {
        ++position;
      }
    }
    combo->MoveItemToTop(summary);
  }
  searchHistoryCalls().SaveSearchHistory(combo.get(), tables.positions, tables.scripts);
  combo->setText(summary);
  combo->setToolTipText(combo->Text());

  RunSearch(toolbar, toolOf(toolbar, kScopeAll).get());
  markSearchContext(false);
  runAdvancedQuery(query);
  clearStatus();
}

bool isScopeTool(const QString& name) {
  // kUncheckOrder serves as the list because it also holds QXIDM_10040, which kScopeOrder lacks.
  for (const char* scope : kUncheckOrder)
    if (name == QLatin1String(scope)) return true;
  return false;
}

// Puts the application's mouse pointer back when the search ends, however it ends.
class PointerRestore {
 public:
  PointerRestore() {
    try {
      if (!searchReportCalls().MousePointer(saved_)) return;
      searchReportCalls().SetMousePointer(kHourglass);
      // Set only after the pointer has been read and changed, so the destructor never writes back
      // a value that was not read. In a nested RunSearch the inner object normally saves and
      // restores the hourglass, leaving the original pointer to the outer one.
      armed_ = true;
    } catch (const ComError&) {
    }
  }
  ~PointerRestore() {
    if (!armed_) return;
    // An exception leaving a destructor would end the program, so the error is dropped.
    try {
      searchReportCalls().SetMousePointer(saved_);
    } catch (const ComError&) {
    }
  }
  PointerRestore(const PointerRestore&) = delete;
  PointerRestore& operator=(const PointerRestore&) = delete;

 private:
  qint16 saved_ = 0;
  bool armed_ = false;
};

}  // namespace

QString LastSearchText() { return lastSearched(); }

AdvancedSearchTables& advancedSearches() {
  // Starts with one free slot. Positions count from 1 in the combo list, and both lists must keep
  // the same length.
  static AdvancedSearchTables tables{{0}, {QString()}};
  return tables;
}

void SearchHistoryCalls::LoadSearchHistory(QStringList&, QList<qint32>&, QStringList&) {}
void SearchHistoryCalls::TrimSearchList(QXToolbarTool*) {}
void SearchHistoryCalls::SaveSearchHistory(QXToolbarTool*, const QList<qint32>&, const QStringList&) {}

SearchHistoryCalls& searchHistoryCalls() {
  static SearchHistoryCalls none;
  // The default object neither loads nor saves, so searches work without an installed history, but
  // their entries last only as long as the program runs.
  return installedHistory() ? *installedHistory() : none;
}

std::shared_ptr<SearchHistoryCalls> setSearchHistoryCalls(std::shared_ptr<SearchHistoryCalls> calls) {
  return std::exchange(installedHistory(), std::move(calls));
}

void RunSearch(QXToolbar* toolbar, QXToolbarTool* tool) {
  PointerRestore pointer;
  const QString name = tool ? tool->name() : QString();
  // This stands outside the try because selectScope handles its own ComErrors. A null tool has an
  // empty name, matches no branch and so does nothing.
  if (isScopeTool(name)) {
    selectScope(toolbar, tool);
    return;
  }
  try {
    if (name == kCombo || name == kSearchButton)
      searchComboText(toolbar);
    else if (name == kAdvancedSearch)
      advancedSearch(toolbar);
  } catch (const ComError&) {
    // Steps already done (history saved, "AdvSearch" written, scope reset) stay done.
    SetStatusPanelTextEx(1, LocalString(kStringFailed), kStatusBackColour, kStatusTextColour);
    ShowMessage(LocalString(kStringSearchError), qx::win::vbInformation, QString());
  }
}

void InitSearchTools(QXToolbar* toolbar) {
  try {
    Ptr<QXToolbarTool> combo;
    try {
      combo = toolbar->Tools()->item(kCombo);
    } catch (const ComError&) {
    }
    // A toolbar without the combo skips the history but still gets its scope set below.
    if (combo) {
      combo->setIgnoreControlText(false);
      combo->CBListClear();
      QStringList items;
      AdvancedSearchTables& tables = advancedSearches();
      searchHistoryCalls().LoadSearchHistory(items, tables.positions, tables.scripts);
      // Runs backwards because each item goes in at the top: for a, b, c the insertions are c, b,
      // a, and a ends up first.
      for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (!items.at(i).isEmpty()) combo->CBListAddItemAtTop(items.at(i));
      combo->setText(LocalString(kStringPrompt));
      combo->setToolTipText(LocalString(kStringPrompt));
    }
    RunSearch(toolbar, toolOf(toolbar, kScopeAll).get());
  } catch (const ComError&) {
    // The start-up goes on: what was done so far stays.
  }
}

bool IsSearchContextTool(const QString& toolName) {
  // Covers the scope popup, the combo, the search button, the seven scope tools and the advanced
  // search.
  static const QStringList names = {kSearchContext,          QStringLiteral("QXIDM_10036"), QStringLiteral("QXIDM_10037"),
                                    QStringLiteral("QXIDM_10038"), QStringLiteral("QXIDM_10039"), QStringLiteral("QXIDM_10057"),
                                    QStringLiteral("QXIDM_10058"), QStringLiteral("QXIDM_10059"), QStringLiteral("QXIDM_10064"),
                                    QStringLiteral("QXIDM_10040"), QStringLiteral("QXIDM_10042")};
  return names.contains(toolName, Qt::CaseSensitive);
}

bool FindAdvancedSearchIndex(qint32 position, qint32& slot) {
  const QList<qint32>& positions = advancedSearches().positions;
  // An empty table raises error 9 instead of answering false. The table starts with one slot, so
  // this happens only after the list has been emptied through its reference.
  if (positions.isEmpty()) throw ComError(9, QStringLiteral("Subscript out of range"));
  for (qsizetype k = 0; k < positions.size(); ++k) {
    // Position 0 is refused because it marks free slots and would otherwise match the first of
    // them. When nothing matches, slot is left untouched.
    if (positions.at(k) == position && position > 0) {
      slot = qint32(k);
      return true;
    }
  }
  return false;
}

bool SearchComboKeyDown(qint32 virtualKey, QXToolbarTool* combo) {
  // queryKeyboardModifiers asks for the keys held at this moment, not those recorded with the last
  // event Qt handled.
  return SearchComboKeyDown(virtualKey, combo, QGuiApplication::queryKeyboardModifiers());
}

bool SearchComboKeyDown(qint32 key, QXToolbarTool* combo, Qt::KeyboardModifiers held) {
  const bool alt = held.testFlag(Qt::AltModifier);
  const bool ctrl = held.testFlag(Qt::ControlModifier);
  // Picks out keys that leave the text as it is, such as the arrows and F1 to F12. Ctrl+V and
  // Ctrl+X are not among them, because they change it.
  const auto ignored = [&] {
    if (key == 0x09 && !alt && !ctrl) return true;
    if (key == 0x28 || key == 0x26 || key == 0x21 || key == 0x22) return true;
    if (key == 0x10 || key == 0x11 || key == 0x12) return true;
    if (alt || (ctrl && key != 0x56 && key != 0x58 && key != 0x09 && key != 0x20)) return true;
    if (key == 0x25 || key == 0x27 || key == 0x24 || key == 0x23 || key == 0x2D) return true;
    if (key == 0x90 || key == 0x1B || key == 0x14) return true;
    if (key == 0x5B || key == 0x5C || key == 0x5D || key == 0x13 || key == 0x0D) return true;
    return key >= 0x70 && key <= 0x7B;
  };
  if (ignored() || !combo) return false;
  qint32 slot = 0;
  // An advanced search leaves the scope popup disabled. Editing such an entry makes way for a
  // plain text search, which uses a scope, so the popup is enabled again.
  if (FindAdvancedSearchIndex(combo->CBListIndex(), slot)) markSearchContext(true);
  return false;
}

}  // namespace qx::main
