#pragma once
// What the object-history module offers code outside its pane: telling the docked pane about
// the selected item, and the words for the values of the image columns of a grid (option-button
// states and merge-change marks), which the grouping grid shows in its group header rows.
#include <QString>
#include <QtGlobal>

namespace qx::main {

// What the history module asks of the object-history pane form (docked as pane type 11).
class HistorySelectionPane {
 public:
  virtual ~HistorySelectionPane() = default;
  // The selected item changed to this id (-1: nothing selected).
  virtual void SelectedItemChanged(qint32 id) = 0;
};

// Tells the last object-history pane of the main window's docking system about the selection.
// Returns at once while no history pane is open (gObjectHistoryPaneOpen). Errors of the
// docking system reach the caller: with the flag set and no pane, the form look-up raises 5.
void NotifyHistoryPaneSelection(qint32 id);

// The caption of a merge-change image cell: values 1 to 3 their own texts, any other the
// "no change" text. The four texts are fetched on the first call and kept for the process.
QString GetMergeChangeColumnCaption(qint32 value);
// The caption of an option-button image cell: values 1 to 3 their own texts, any other the
// first text. Kept as the merge-change captions are.
QString GetOptionButtonColumnCaption(qint32 value);

// Forgets the kept captions, so that a test can watch them being fetched.
void ResetHistoryColumnCaptionsForTesting();

}  // namespace qx::main
