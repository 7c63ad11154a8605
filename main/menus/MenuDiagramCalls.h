#pragma once
// What the menus read of the open encyclopedia's diagrams, whose classes (the Encyclopedia, the
// Diagram and the metamodel) stand on floors above this one: the current diagram's modes for the
// Modes band, the active diagram's type for the names of the draw bands and tools, and how the
// encyclopedia stores change-request references. The diagram area fills the seam
// (EncyclopediaMenuDiagrams, main/diagram/EncyclopediaMenuDiagrams.h), installed by the program's
// start-up; tests may install their own.
// Until it is filled the menus see no open encyclopedia.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace qx::main {

// The current diagram as the Modes band shows it: the first property of its type marked as the
// mode property, that property's values and default, and (read only when the property has a
// value list) the diagram's type and read-only state.
struct DiagramModes {
  bool hasModeProperty = false;
  bool hasList = false;
  QStringList modes;
  QString defaultMode;
  qint16 type = 0;
  bool readOnly = false;
  // The mode the diagram itself is in (the value of its mode property), empty when it has none.
  QString diagramMode;
};

class MenuDiagramCalls {
 public:
  virtual ~MenuDiagramCalls() = default;
  // The modes of the open encyclopedia's current diagram; none without an open encyclopedia or
  // a current diagram. A read that fails raises.
  virtual std::optional<DiagramModes> CurrentDiagramModes();
  // The type of the open encyclopedia's active diagram; 0 without either. A read that fails
  // raises.
  virtual qint32 ActiveDiagramType();
  // True when the open encyclopedia stores change-request references as plain text; False
  // without one.
  virtual bool IsCRRefPlainText();
};

// The installed implementation, or the stand-in described above.
MenuDiagramCalls& menuDiagramCalls();
// Installs an implementation (null: the stand-in); returns the one installed before.
std::shared_ptr<MenuDiagramCalls> setMenuDiagramCalls(std::shared_ptr<MenuDiagramCalls> calls);

}  // namespace qx::main
