// The menus' seam for the open encyclopedia's diagrams (MenuDiagramCalls.h), filled with the
// Encyclopedia and Diagram classes; installed by the program's start-up.
#include "main/diagram/EncyclopediaMenuDiagrams.h"

#include "main/diagram/Diagram.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/menus/MenuDiagramCalls.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// Answers the menus from the encyclopedia in objectModelState, looked up afresh on each call
// because nothing is stored here. Without an encyclopedia each member returns a neutral value
// instead of raising.
class EncyclopediaMenuDiagrams final : public MenuDiagramCalls {
 public:
  // The result comes in stages: nullopt without a current diagram, then hasModeProperty, then
  // hasList. When it returns early, the remaining fields keep their defaults, so the flags should
  // be tested before the values are used.
  std::optional<DiagramModes> CurrentDiagramModes() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    if (!ency) return std::nullopt;
    const qx::com::ObjectRef current = ency->GetCurrentDiagram();
    if (current.isNothing()) return std::nullopt;
    Diagram& diagram = wrapperOf<Diagram>(current);
    DiagramModes modes;
    qx::com::Ptr<MetaProperty> modeProperty;
    for (const qx::com::Ptr<MetaProperty>& property : wrapperOf<MetaItem>(diagram.MetaItem()).propertyList()) {
      // The first property with a non-zero value wins; later ones are not looked at.
      if (property->ModePorperty() != 0) {
        modeProperty = property;
        break;
      }
    }
    if (!modeProperty) return modes;
    modes.hasModeProperty = true;
    const qx::com::Ptr<MetaList> list = modeProperty->List().ptr<MetaList>();
    if (!list) return modes;
    modes.hasList = true;
    const qint32 count = list->ListCount();
    // List items count from 1, so a count of 3 reads items 1, 2 and 3.
    for (qint32 i = 1; i <= count; ++i) modes.modes << list->ListItemValue(i);
    modes.type = qint16(diagram.QXType());
    modes.defaultMode = modeProperty->Default();
    modes.readOnly = diagram.ReadOnly();
    // This read has its own try so that a failure costs only diagramMode; the list, type, default
    // and read-only state are already set.
    try {
      modes.diagramMode = diagram.GetProperty(modeProperty->name()).trimmed();
    } catch (const qx::com::ComError&) {
      // A diagram whose value cannot be read keeps no mode of its own.
    }
    return modes;
  }

  // Zero stands for both no encyclopedia and no active diagram. It asks for the active diagram,
  // whereas CurrentDiagramModes asks for the current one.
  qint32 ActiveDiagramType() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    if (!ency) return 0;
    const qx::com::ObjectRef active = ency->GetActiveDiagram();
    if (active.isNothing()) return 0;
    return wrapperOf<Diagram>(active).QXType();
  }

  bool IsCRRefPlainText() override {
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    // The pointer is tested first, so no open encyclopedia simply gives false.
    return ency && ency->IsCRRefPlainText();
  }
};

}  // namespace

void InstallEncyclopediaMenuDiagrams() { setMenuDiagramCalls(std::make_shared<EncyclopediaMenuDiagrams>()); }

}  // namespace qx::main
