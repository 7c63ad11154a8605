#pragma once
// What the Symbol Style band and the named styles need of the main Application, its
// encyclopedia, the current diagram and its symbols. The object model and the diagrams sit above
// the command areas; the program's start-up installs its implementation
// (setSymbolStyleObjects, main/shell/CommandObjectCalls.h); tests may install their own. A diagram or symbol handed in is one the
// object model made (Nothing, or an object of another kind, raises 91).
//
// Until one is installed there is no Application: every call raises 91.
#include "platform/com/Object.h"

#include <QString>

#include <memory>

namespace qx::main {

class SymbolStyleObjects {
 public:
  virtual ~SymbolStyleObjects() = default;

  // Application.Encyclopedia.GetCurrentDiagram().Handle; 91 when one of them is missing.
  virtual qint32 CurrentDiagramHandle();
  // Application.Interface("iqximf"): the Application's IMF interface object; 91 without an
  // Application.
  virtual qx::com::ObjectRef ImfInterface();
  // Application.Encyclopedia.GetCurrentDiagram(): Nothing when there is none; 91 without an
  // Application or encyclopedia.
  virtual qx::com::ObjectRef CurrentDiagram();

  // The diagram's selection (Diagram.SelectedSymbols), set back to a list it gave, and cleared.
  virtual qx::com::ObjectRef SelectedSymbols(const qx::com::ObjectRef& diagram);
  virtual void SetSelectedSymbols(const qx::com::ObjectRef& diagram, const qx::com::ObjectRef& symbols);
  virtual void ClearSelection(const qx::com::ObjectRef& diagram);

  // Symbol.SetFontFace, SetFontHeight (a height outside the Integer range raises 6) and
  // SetFontFlags for that text.
  virtual void SetSymbolFontFace(const qx::com::ObjectRef& symbol, const QString& face, qint32 textFor);
  virtual void SetSymbolFontHeight(const qx::com::ObjectRef& symbol, qint32 height, qint32 textFor);
  virtual void SetSymbolFontFlags(const qx::com::ObjectRef& symbol, qint32 flags, qint32 textFor);
  // Symbol.Selected = True.
  virtual void SelectSymbol(const qx::com::ObjectRef& symbol);
  // Symbol.FontColor.
  virtual void SetSymbolFontColor(const qx::com::ObjectRef& symbol, qint32 colour);
};

// The installed implementation, or the stand-in described above.
SymbolStyleObjects& symbolStyleObjects();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<SymbolStyleObjects> setSymbolStyleObjects(std::shared_ptr<SymbolStyleObjects> objects);

}  // namespace qx::main
