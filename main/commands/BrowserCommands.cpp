/*
 * Sends tool clicks to the classic explorer's browser pane and prepares the popup menu of the
 * browser windows. One fixed table turns a tool number into the code the pane understands, and a
 * click is sent only while the explorer form is visible. For the popup, a single pass over the
 * codes asks the pane about the commands, fills the matching entries and tidies the separators as
 * it goes. The caller's busy flag spans that pass, so a nested call returns without touching the
 * entries.
 */
#include "main/commands/BrowserCommands.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"

#include "platform/com/ComError.h"
#include "platform/ui/Pointer.h"
#include "platform/win/MessageBox.h"

#include <QScopeGuard>
#include <QWidget>

#include <array>
#include <bitset>
#include <utility>

namespace qx::main {
namespace {

// Tool number -> browser command code sent (-1: the tool has no code; the pane gets -1).
constexpr std::array<std::pair<qint32, qint32>, 19> kBrowserTools{{
    {738, 16},  {744, 28},  {745, 29},  {753, 9},   {754, 12}, {756, 15}, {757, 17},
    {759, 18},  {760, 19},  {761, 20},  {811, 34},  {822, 31}, {840, 32}, {842, 61},
    {843, 62},  {844, -1},  {845, -1},  {848, -1},  {10034, 8},
}};

constexpr qint32 kCodeReadOnly = 7;
constexpr qint32 kCodeProperties = 8;
constexpr qint32 kCodeShowNode = 19;
constexpr qint32 kCode39 = 39;

bool isRequirementsCode(qint32 code) { return code >= kFirstRequirementsCode && code <= kLastRequirementsCode; }

// Entry `index` of the array, or null when it cannot be made (passed over).
BrowserMenuEntry* takeEntry(BrowserMenuEntries* entries, qint32 index) {
  // A popup without a sub-menu passes null here, so callers need no test of their own.
  if (!entries) return nullptr;
  try {
    return &entries->Entry(index);
  } catch (const qx::com::ComError&) {
    return nullptr;
  }
}

void setPlaceholderVisible(BrowserMenuEntries* entries, bool visible) {
  if (BrowserMenuEntry* e = takeEntry(entries, kBrowserMenuPlaceholder)) e->Visible = visible;
}

// The last properties pane the docking system knows is visible. Without a main window there
// is no properties pane.
bool propertiesPaneVisible() {
  QXDockSystem* dock = nullptr;
  // Just the MainDock call is guarded; a ComError from the pane queries below goes on to the
  // caller.
  try {
    dock = mainWindowCalls().MainDock();
  } catch (const qx::com::ComError&) {
    return false;
  }
  if (!dock) return false;
  return dock->IsPaneVisible(dock->FindLastPaneByType(PaneTypeProperties));
}

}  // namespace

bool IsBrowserCommandID(qint32 id) {
  // Most tools' ids are below 1024: told by one bit (every pass asks for each tool).
  static const std::bitset<1024> low = [] {
    std::bitset<1024> bits;
    for (const auto& [tool, code] : kBrowserTools)
      if (tool >= 0 && tool < 1024) bits.set(size_t(tool));
    return bits;
  }();
  // Negative ids and those from 1024 up go to the table search, which in this table can find only
  // 10034.
  if (id >= 0 && id < 1024) return low.test(size_t(id));
  for (const auto& [tool, code] : kBrowserTools)
    if (tool == id) return true;
  return false;
}

qint32 BrowserCommandCodeOfTool(qint32 id) {
  for (const auto& [tool, code] : kBrowserTools)
    if (tool == id) return code;
  return -1;
}

// Code -1 is not in the list, so tools without a code and unknown numbers both give false. Tool
// 760 sends 19 and gives true; tool 738 sends 16 and gives false.
bool IsBrowserCommandCarriedOut(qint32 id) {
  static const QList<qint32> carried{7, 8, 11, 12, 19, 20, 31, 39};
  return carried.contains(BrowserCommandCodeOfTool(id));
}

bool ClassicExplorerShown() {
  const QWidget* form = commandBarsState().gClassicExplorerForm.data();
  return form && form->isVisible();
}

bool BrowserTakesTool(qint32 id) {
  return IsBrowserCommandID(id) && IsBrowserCommandCarriedOut(id) && ClassicExplorerShown();
}

// Does not ask whether the tree carries out the code; BrowserTakesTool is the test for that.
void RunBrowserCommand(qint32 id) {
  if (!ClassicExplorerShown()) return;
  QWidget* form = commandBarsState().gClassicExplorerForm.data();
  QObject* pane = paneOf<ClassicExplorerPane>(form).ctlBrowse();
  paneOf<ClassicBrowseControl>(pane).MenuActivated(qint16(BrowserCommandCodeOfTool(id)));
}

bool SetBrowserMenuState(QObject* pane, bool& busy, BrowserMenuEntries& entries, BrowserMenuEntry* submenu,
                         BrowserMenuEntries* submenuEntries) {
  // Leaves before the scope guard exists, so a nested call neither clears the outer call's flag
  // nor resets its pointer.
  if (busy) return false;
  busy = true;
  const qint16 pointer = qx::ui::screenMousePointer();
  qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
  // The pointer and the guard come back on every way out, or the popup never opens again.
  const auto restore = qScopeGuard([&] {
    qx::ui::setScreenMousePointer(pointer);
    busy = false;
  });
  if (!submenu) submenuEntries = nullptr;

  setPlaceholderVisible(&entries, true);
  setPlaceholderVisible(submenuEntries, true);
  if (submenu) submenu->Visible = false;

  const CommandsState& s = commandsState();
  // Starting at 0 hides a separator that comes before the first visible entry.
  qint32 separatorState = 0;  // >= 0: no visible entry since the last separator shown
  BrowserMenuEntry* pendingSeparator = nullptr;
  bool anyVisible = false;
  qint32 ordinaryUsed = 0;
  qint32 submenuUsed = 0;
  for (qint32 code = 0; code <= kLastPopupCode; ++code) {
    BrowserMenuEntry* e = nullptr;
    if (isRequirementsCode(code)) {
      if (submenu) e = takeEntry(submenuEntries, submenuUsed++);
    } else {
      // The index advances even when the entry cannot be made, so later codes keep their places:
      // code 12 is entry 12, and code 43 is entry 2 of the sub-menu.
      e = takeEntry(&entries, ordinaryUsed++);
    }
    if (!e) continue;

    bool shown = false;
    try {
      shown = paneOf<BrowserControl>(pane).MenuVisible(code);
    } catch (const qx::com::ComError&) {
      // One more try, since a single failure is tolerated.
      try {
        shown = paneOf<BrowserControl>(pane).MenuVisible(code);
      } catch (const qx::com::ComError&) {
        ShowMessage(LocalString(kMenuVisibleFailedText) + QString::number(code), qx::win::vbOKOnly);
        return false;
      }
    }
    e->Visible = shown;

    e->Checked = false;
    e->Enabled = true;
    e->Caption.clear();
    e->Caption = paneOf<BrowserControl>(pane).MenuText(code);
    if (e->Caption != u"-" && !e->Caption.isEmpty()) {
      // Separators and entries without a caption do not count towards showing the popup or its
      // sub-menu.
      anyVisible = anyVisible || e->Visible;
      if (submenu && isRequirementsCode(code)) submenu->Visible = submenu->Visible || e->Visible;
    }
    e->Enabled = paneOf<BrowserControl>(pane).MenuEnabled(code);
    switch (code) {
      case kCodeReadOnly: e->Checked = s.gOpenReadOnly; break;
      case kCodeProperties: e->Checked = propertiesPaneVisible(); break;
      case kCodeShowNode: e->Checked = s.gShowNodeEvents; break;
      case kCode39:
        e->Checked = s.gBrowserCommand39State;
        // Hidden before the separator test below, so this entry never counts as content between
        // two separators.
        e->Visible = false;
        break;
      default: e->Checked = paneOf<BrowserControl>(pane).MenuChecked(code);
    }

    // Example: for entry, separator, hidden entry, separator, entry, the first separator stores
    // its code, the second finds that code still there and is hidden, and the last entry sets the
    // state back to -1.
    if (e->Caption == u"-") {
      if (separatorState >= 0) {
        e->Visible = false;  // nothing shown since the last separator
      } else {
        separatorState = code;
        pendingSeparator = e;
      }
    } else if (e->Visible) {
      separatorState = -1;
      pendingSeparator = nullptr;
    }
  }
  if (pendingSeparator && separatorState >= 0) pendingSeparator->Visible = false;  // none at the end

  // The placeholders are hidden only past this point; the earlier ways out of the pass leave them
  // visible.
  if (!anyVisible) return false;
  setPlaceholderVisible(&entries, false);
  setPlaceholderVisible(submenuEntries, false);
  return true;
}

}  // namespace qx::main
