#pragma once
// The pane forms the main module makes by form class (PaneNeighbours.h): the classic explorer
// FBrowse and the generic window FGeneric of the browser area, loaded and not shown. Other form
// classes keep the stand-in's answer (429) until their areas add them.
//
//   setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
#include "main/shell/PaneNeighbours.h"

namespace qx::main {

class ProgramPaneNeighbours : public PaneNeighbours {
 public:
  QWidget* NewForm(const QString& formClass) override;
};

}  // namespace qx::main
