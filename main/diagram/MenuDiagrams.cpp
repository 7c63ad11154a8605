// The menus' seam for the open encyclopedia's diagrams (MenuDiagramCalls.h), filled with the
// Encyclopedia and Diagram classes when the program's code loads; ObjectModelDiagrams.cpp, which
// every program links, pulls this file in.
#include "main/diagram/Diagram.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/menus/MenuDiagramCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/Dispatch.h"

namespace qx::main {
namespace {

// Answers each question afresh from the encyclopedia in objectModelState() and keeps nothing
// between calls, so a closed or replaced encyclopedia shows at once.
class ProgramMenuDiagrams final : public MenuDiagramCalls {
 public:
  // The result tells three cases apart: nullopt for no current diagram, a value without
  // hasModeProperty, and one without hasList. The type, default and read-only flag are filled only
  // after the list is found.
  std::optional<DiagramModes> CurrentDiagramModes() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    if (!ency) return std::nullopt;
    const qx::com::ObjectRef current = ency->GetCurrentDiagram();
    if (current.isNothing()) return std::nullopt;
    Diagram& diagram = wrapperOf<Diagram>(current);
    DiagramModes modes;
    // The type's metamodel item and its properties are read by name.
    const QVariant metaItem = qx::com::toVariant(diagram.MetaItem());
    qx::com::ObjectRef modeProperty;
    for (const QVariant& property : qx::com::enumerate(qx::com::get(metaItem, "MetaProperties"))) {
      // The first property that answers true wins. The name is a run-time string, so no compiler
      // checks its spelling against the property object's.
      if (qx::com::get(property, "ModePorperty").toBool()) {
        modeProperty = qx::com::toObjectRef(property);
        break;
      }
    }
    if (modeProperty.isNothing()) return modes;
    modes.hasModeProperty = true;
    const qx::com::ObjectRef list = qx::com::toObjectRef(qx::com::get(modeProperty, "List"));
    if (list.isNothing()) return modes;
    modes.hasList = true;
    const qint32 count = qx::com::get(list, "ListCount").toInt();
    // List items count from 1: a ListCount of 3 asks for items 1, 2 and 3, and 0 leaves the modes
    // empty with hasList still true.
    for (qint32 i = 1; i <= count; ++i) modes.modes << qx::com::call(list, "ListItemValue", {i}).toString();
    modes.type = qint16(diagram.QXType());
    modes.defaultMode = qx::com::get(modeProperty, "Default").toString();
    modes.readOnly = diagram.ReadOnly();
    return modes;
  }

  qint32 ActiveDiagramType() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    if (!ency) return 0;
    const qx::com::ObjectRef active = ency->GetActiveDiagram();
    if (active.isNothing()) return 0;
    return wrapperOf<Diagram>(active).QXType();
  }

  bool IsCRRefPlainText() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    return ency && ency->IsCRRefPlainText();
  }
};

// The comma expression installs the calls during static initialisation; true merely gives the
// constant a value.
const bool g_menuDiagramsInstalled = (setMenuDiagramCalls(std::make_shared<ProgramMenuDiagrams>()), true);

}  // namespace
}  // namespace qx::main

extern "C" void qx_main_menu_diagrams_anchor() {}
