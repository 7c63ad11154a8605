#pragma once
// The handle of the active diagram window as the program's QXUI answers it (its
// GetActiveDiagramWindow), which stands on the object model's floor above this one: the object
// model fills this seam (main/objectmodel/QXUI.cpp, with a QXUI made for each question).
#include <QtGlobal>

#include <functional>

namespace qx::main {

using ActiveDiagramWindowQuery = std::function<qint32()>;

// The active diagram window's handle, 0 when none. Until the seam is filled there is no QXUI to
// ask: 429, as the creation of a class that nobody registered.
qint32 ActiveDiagramWindowHandle();
// Installs the query (null: none); returns the one installed before.
ActiveDiagramWindowQuery setActiveDiagramWindowQuery(ActiveDiagramWindowQuery query);

}  // namespace qx::main
