// The engine's editing commands on the active diagram: they run on the diagram's window.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace editcommands {

using namespace imf;

namespace {

qint32 runDiagramEditCommand(qint32 command) {
  DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  if (!view) return IME_NOPERMISSION;
  bool done = true;
  switch (command) {
    case kCommandUndo: view->undo(); break;
    case kCommandRedo: view->redo(); break;
    case kCommandCut: done = view->cutSelection(); break;
    case kCommandCopy: done = view->copySelection(); break;
    case kCommandPaste: done = view->paste(); break;
    case kCommandDelete: done = view->deleteSelection(); break;
    case kCommandSelectAll: view->selectAll(); break;
    default: return IME_INVALIDVALUE;
  }
  // A change the diagram refuses (read-only, against the metamodel's rules) did not run.
  return done ? IME_OK : IME_NOPERMISSION;
}

constexpr EngineCommandRow kDiagramEditCommands[] = {
    {kCommandUndo, runDiagramEditCommand},   {kCommandRedo, runDiagramEditCommand},
    {kCommandCut, runDiagramEditCommand},    {kCommandCopy, runDiagramEditCommand},
    {kCommandPaste, runDiagramEditCommand},  {kCommandDelete, runDiagramEditCommand},
    {kCommandSelectAll, runDiagramEditCommand},
};

}  // namespace

}  // namespace editcommands

EngineCommandTable diagramEditCommands() { return editcommands::kDiagramEditCommands; }

}  // namespace qx::engine
