/*
 * Holds the one installed link to the object model and supplies the behaviour for the time before
 * there is one. symbolStyleObjects hands out the installed object or a shared fallback whose
 * methods raise 91, so callers need no null check.
 */
#include "main/commands/SymbolStyleObjects.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<SymbolStyleObjects>& installed() {
  static std::shared_ptr<SymbolStyleObjects> objects;
  return objects;
}

// Being [[noreturn]], it lets the methods below that have a result type do without a return
// statement.
[[noreturn]] void notSet() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

qint32 SymbolStyleObjects::CurrentDiagramHandle() { notSet(); }
qx::com::ObjectRef SymbolStyleObjects::ImfInterface() { notSet(); }
qx::com::ObjectRef SymbolStyleObjects::CurrentDiagram() { notSet(); }
qx::com::ObjectRef SymbolStyleObjects::SelectedSymbols(const qx::com::ObjectRef&) { notSet(); }
void SymbolStyleObjects::SetSelectedSymbols(const qx::com::ObjectRef&, const qx::com::ObjectRef&) { notSet(); }
void SymbolStyleObjects::ClearSelection(const qx::com::ObjectRef&) { notSet(); }
void SymbolStyleObjects::SetSymbolFontFace(const qx::com::ObjectRef&, const QString&, qint32) { notSet(); }
void SymbolStyleObjects::SetSymbolFontHeight(const qx::com::ObjectRef&, qint32, qint32) { notSet(); }
void SymbolStyleObjects::SetSymbolFontFlags(const qx::com::ObjectRef&, qint32, qint32) { notSet(); }
void SymbolStyleObjects::SelectSymbol(const qx::com::ObjectRef&) { notSet(); }
void SymbolStyleObjects::SetSymbolFontColor(const qx::com::ObjectRef&, qint32) { notSet(); }

SymbolStyleObjects& symbolStyleObjects() {
  static SymbolStyleObjects none;
  // The reference is good while that object stays installed or its pointer is held elsewhere.
  return installed() ? *installed() : none;
}

std::shared_ptr<SymbolStyleObjects> setSymbolStyleObjects(std::shared_ptr<SymbolStyleObjects> objects) {
  return std::exchange(installed(), std::move(objects));
}

}  // namespace qx::main
