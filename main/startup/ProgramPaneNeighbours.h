#pragma once
// The pane forms the main module makes by form class (PaneNeighbours.h): the classic explorer
// FBrowse and the generic window FGeneric of the browser area, loaded and not shown, and the
// generic MDI child FGenericMDI, not yet loaded (it loads when shown); the properties,
// referenced-by and views-explorer panes and the preview pane frmDgmPreview (loaded); the
// generic dock window of QXUI.ShowGeneric. Other form classes keep the stand-in's answer (429)
// until their areas add them.
//
//   setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
#include "main/shell/PaneNeighbours.h"

namespace qx::main {

class ProgramPaneNeighbours : public PaneNeighbours {
 public:
  QWidget* NewForm(const QString& formClass) override;
  // QXUI.ShowGeneric: the hosted control, null when a window of that title was brought forward.
  QWidget* ShowGeneric(const QString& title, const QString& controlProgId) override;
  // The history module's own routine: the last docked object-history pane is told.
  void NotifyHistoryPaneSelection(qint32 id) override;
};

}  // namespace qx::main
