#pragma once
// The panes that follow the selection (properties, preview, referenced-by and object history).
// A selection notification only records the selection (SetPendingSelection, SetPendingRefBy);
// the main window's periodic tick clears gDetailFromActivation and then runs
// ProcessPendingSelection and ProcessPendingRefBy, so that any number of notifications between
// two ticks cost one refresh for the latest selection. A refresh lets window messages run; a
// notification arriving meanwhile asks the running refresh for one more pass instead of
// starting a nested one (for an unchanged selection only within the first second of the run).
//
// The notice operations blank the panes or fill them with a notice text. Every operation here
// ends quietly on an error.
#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

namespace qx::main {

class Diagram;

void SetPendingSelection(qint32 major, qint32 minor, qint32 id);
void SetPendingRefBy(qint32 id);
void ProcessPendingSelection();
void ProcessPendingRefBy();

void ShowPreviewMessage(const QString& text);
void BlankDetailPane();
void ClearReferencedByPane();
// Messages 593 / 588: nothing to show.
void ClearPanesNotice1();
// Messages 592 / 589.
void ClearPanesNotice2();
// Messages 591 / 590: the object was deleted.
void ClearPanesForDeletedObject();

// The properties pane shows the pending selection again (ChangeDetail of FDetail).
void ChangeDetailForPendingSelection();
// The properties pane refreshes its property editor (its form is made when it does not exist).
void RefreshPropertyEditor();

// The open encyclopedia's current diagram; null when none is open or it has no current diagram.
qx::com::Ptr<Diagram> CurrentDiagram();

}  // namespace qx::main
