/*
 * Turns the pending bits in each toolbar tool's update flags into its enabled, checked and visible
 * states, and prepares the search combo, the symbol style band and the user toolbar file's path.
 * ApplyPendingToolUpdates walks the tools and hands each to applyTool, which settles the three
 * pairs in a fixed order and then clears the bits, so a tool costs nothing until a new bit is set.
 * The global dirty and due flags decide whether the toolbar is touched, so setting a tool's bits
 * alone does not start a pass.
 */
#include "reduced/ReducedMenus.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandsState.h"
#include "main/commands/MatrixCommands.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"

namespace qx::main::reduced {
namespace {

constexpr qint32 kStringSearchPrompt = 546;
constexpr qint32 kStringUserToolbarFile = 55905;
constexpr qint32 kStringToolbarFileEnding = 55906;

// Which of a pair of pending bits asks for a change: -1 the first (off), 1 the second (on), 0
// neither or both.
int requested(qint32 flags, qint32 off, qint32 on) {
  const bool offSet = flags & off, onSet = flags & on;
  // Contradictory requests cancel out: with both bits set the two values compare equal, the result
  // is 0, no case matches and the tool keeps its state.
  return offSet == onSet ? 0 : (offSet ? -1 : 1);
}

void applyTool(QXToolbar* atb, QXToolbarTool* tool) {
  const qint32 pending = tool->UpdateFlags();
  if (!(pending & kToolPendingBits)) return;
  // Each step reads the flags again: it sees what the step before it wrote.
  switch (requested(pending, kToolDisablePending, kToolEnablePending)) {
    case -1:
      // The last pair with a request decides whether the tool is queried below. Disable with check
      // clears the verify bit here and sets it again in the next switch, so the query runs; enable
      // with uncheck ends with it cleared.
      tool->setUpdateFlags(tool->UpdateFlags() & ~kToolVerifyPending);
      tool->setEnabled(false);
      break;
    case 1:
      tool->setUpdateFlags(tool->UpdateFlags() | kToolVerifyPending);
      tool->setEnabled(true);
      break;
  }
  switch (requested(pending, kToolUncheckPending, kToolCheckPending)) {
    case -1:
      tool->setUpdateFlags(tool->UpdateFlags() & ~kToolVerifyPending);
      tool->setChecked(false);
      break;
    case 1:
      tool->setUpdateFlags(tool->UpdateFlags() | kToolVerifyPending);
      tool->setChecked(true);
      break;
  }
  switch (requested(pending, kToolHidePending, kToolShowPending)) {
    case -1:
      RemoveToolFromBands(atb, tool->name(), false, false);
      commandBarsState().gMenuUpdateBusy = true;  // the removal ends its own hold; the pass keeps its own
      tool->setUpdateFlags(tool->UpdateFlags() & ~kToolVerifyPending);
      break;
    case 1:
      tool->setUpdateFlags(tool->UpdateFlags() | kToolVerifyPending);
      tool->setVisible(true);
      break;
  }
  if ((tool->UpdateFlags() & kToolVerifyPending) && !IsMacroToolID(tool->toolID())) {
    // Starting from 0 means an unanswered query lacks both state bits. The answer can only take
    // away: nothing here enables or shows a tool.
    qint32 answer = 0;
    GetCommandState(kQueryCommand, QString::number(tool->toolID()), answer, tool);
    if (!(answer & kCommandStateEnabled)) tool->setEnabled(false);
    if (!(answer & kCommandStateShown)) tool->setVisible(false);
  }
  // An error thrown earlier skips this clearing, so the requests stay for a later pass.
  tool->setUpdateFlags(tool->UpdateFlags() & ~kToolPendingBits);
}

}  // namespace

void ApplyPendingToolUpdates() {
  ProgramState& s = state();
  commandBarsState().gMenuUpdateBusy = true;
  // A pass that fails must not leave the tick held for good: the in-update flag always goes.
  struct Release {
    ~Release() { commandBarsState().gMenuUpdateBusy = false; }
  } release;
  const auto clearFlags = [&s] {
    commandBarsState().gMenusDirty = false;
    menusState().gMenusDue = false;
    menusState().gMenusDelayed = false;
    commandBarsState().gMenuUpdateBusy = false;
  };
  // A due pass without a main toolbar takes the same early exit as one with nothing due.
  QXToolbar* atb = (commandBarsState().gMenusDirty || menusState().gMenusDue) ? MainToolbar() : nullptr;
  if (!atb) {
    clearFlags();
    return;
  }
  atb->RecalcLayout();
  // No symbol selection, matrix or editing window exists here: their refreshes have nothing to do.
  menusState().gSymbolStyleRefreshDue = false;
  commandsState().gActivatedChildKind = 0;
  QXToolbarTools* tools = atb->Tools();
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    // With 10 tools, if handling index 9 removes three, the next index 8 is beyond the 7 left and
    // becomes 6; an emptied list gives -1 and ends the loop.
    if (i >= tools->Count()) i = tools->Count() - 1;  // a tool may have gone
    if (i < 0) break;
    if (const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i)) applyTool(atb, tool.get());
  }
  // Runs after the loop so that these tools end enabled even if a pending disable or the state
  // query has just turned them off.
  for (const char* name : {"id_Window", "QXIDM_500", "QXIDM_501", "QXIDM_502", "QXIDM_503", "QXIDM_506", "QXIDM_504"})
    if (const qx::com::Ptr<QXToolbarTool> tool = tools->item(QString::fromLatin1(name))) tool->setEnabled(true);
  atb->setUpdate(true);
  clearFlags();
}

void InitSearchTools(QXToolbar* toolbar) {
  if (!toolbar) return;
  // An error part-way keeps the steps already made, such as an emptied list without the prompt.
  qx::com::ignoreComError([toolbar] {
    QXToolbarTools* tools = toolbar->Tools();
    if (const qx::com::Ptr<QXToolbarTool> search = tools->item(QStringLiteral("QXIDM_10036"))) {
      search->setIgnoreControlText(false);
      search->CBListClear();
      search->setText(LocalString(kStringSearchPrompt));
      search->setToolTipText(search->Text());
    }
    tools->item(QStringLiteral("QXIDM_10038"));  // no search runs here
  });
}

void InitSymbolStyleBand(QXToolbar* toolbar) {
  // The band is addressed by name; only the two matrix calls use the toolbar argument.
  UpdateSymbolStyleToolStates(false, QStringLiteral("Symbol Style"));
  EnableMatrixTools(toolbar, false);
  EnableMatrixViewTools(toolbar);
}

QString GetUserToolbarFile() {
  // Only builds the path; whether the file exists is not checked here.
  return GetAppPath() + u'/' + LocalString(kStringUserToolbarFile) + LocalString(kStringToolbarFileEnding);
}

}  // namespace qx::main::reduced
