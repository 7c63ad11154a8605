/*
 * Joins the combo fillers to the code behind the band's other tools, so that the fillers reach it
 * through an interface. One object without state of its own passes the calls on to free functions,
 * and InstallSymbolStyleHandlers makes it the installed one.
 */
#include "main/commands/SymbolStyleHandlers.h"

#include "main/commands/ColorCommands.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleCalls.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/TextStyleText.h"

namespace qx::main {

namespace {

class ProgramSymbolStyleCalls : public SymbolStyleCalls {
 public:
  void SetColorToolState(QXToolbar* toolbar, const QString& picker, bool setFlag, qint32 colour,
                         bool automatic) override {
    // The qx::main:: prefix is needed here: inside the class the plain name finds the member,
    // which would then call itself without end. The same holds for the other overrides that share
    // a function's name.
    qx::main::SetColorToolState(toolbar, picker, setFlag, colour, automatic);
  }
  void SelectPen(QXToolbar* toolbar, QXToolbarTool* penTool) override { qx::main::SelectPen(toolbar, penTool); }
  void LoadRecentFonts(QXToolbar* toolbar) override { qx::main::LoadRecentFonts(toolbar); }
  void ClearSymbolStyleTools(QXToolbar* toolbar) override { qx::main::ClearSymbolStyleTools(toolbar); }
  void UpdateSymbolStyleToolStates(bool flag, const QString& bandName) override {
    qx::main::UpdateSymbolStyleToolStates(flag, bandName);
  }
  // The fifth value is the automatic-colour flag of the style text.
  QString BuildStyleText(const QString& fontName, qint16 size, qint32 fontFlags, qint32 textDrawFlags,
                         qint32 automaticColour, qint32 fontColour, qint32& textDirection) override {
    // The flag arrives as a number and becomes a bool here, so 1 and -1 both count as automatic.
    return MeasureStyleName(fontName, size, fontFlags, textDrawFlags, automaticColour != 0, fontColour, textDirection);
  }
  void StoreNamedStyle(QXToolbar* toolbar, QXToolbarTool* combo, const QString& name,
                       const QString& styleText) override {
    LoadNamedStylesCombo(toolbar, combo, name, styleText);
  }
};

}  // namespace

void InstallSymbolStyleHandlers() { setSymbolStyleCalls(std::make_shared<ProgramSymbolStyleCalls>()); }

}  // namespace qx::main
