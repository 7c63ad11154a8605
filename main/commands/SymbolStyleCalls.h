#pragma once
// What the combo fillers of the Symbol Style band need of the band's other handlers: the
// recent-font list, the colour pickers, the pens, the band's tool states and the named-style
// store. Their owner installs its implementation at start-up (setSymbolStyleCalls); tests
// install a recording one.
//
// Until one is installed every call does nothing and BuildStyleText answers "": the band then
// keeps what its toolbar file gave it, and the load of the main window goes on.
#include <QString>

#include <memory>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

class SymbolStyleCalls {
 public:
  virtual ~SymbolStyleCalls() = default;

  // Rebuilds the font combo "QXIDM_10010" from the recent fonts and ScreenFonts().
  virtual void LoadRecentFonts(QXToolbar* toolbar);
  // With setFlag False shows the picker's current colour again (colour arguments unused).
  virtual void SetColorToolState(QXToolbar* toolbar, const QString& picker, bool setFlag, qint32 colour,
                                 bool automatic);
  // Makes the pen of that pen tool current ("QXIDM_10023" is pen 1).
  virtual void SelectPen(QXToolbar* toolbar, QXToolbarTool* penTool);
  // Empties the font and size combos and unchecks the emphasis and alignment tools.
  virtual void ClearSymbolStyleTools(QXToolbar* toolbar);
  virtual void UpdateSymbolStyleToolStates(bool flag, const QString& bandName);
  // The style text of a named style with these attributes, as section "NamedFontStyles"
  // stores it.
  virtual QString BuildStyleText(const QString& fontName, qint16 size, qint32 fontFlags, qint32 textDrawFlags,
                                 qint32 reserved, qint32 fontColour, qint32& textDirection);
  // Stores name = style text in "NamedFontStyles" and lists the name in the combo when it is
  // not there yet.
  virtual void StoreNamedStyle(QXToolbar* toolbar, QXToolbarTool* combo, const QString& name,
                               const QString& styleText);
};

// The installed implementation, or the stand-in described above.
SymbolStyleCalls& symbolStyleCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<SymbolStyleCalls> setSymbolStyleCalls(std::shared_ptr<SymbolStyleCalls> calls);

}  // namespace qx::main
