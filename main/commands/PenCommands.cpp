/*
 * Keeps one current pen number for the whole program and sends it to the selected symbols as a
 * style. SelectPen turns the clicked tool's name into that number, stores it and then calls
 * ApplyPenToSelection, which reads it back, so the store must come first.
 */
#include "main/commands/PenCommands.h"

#include "main/commands/ColorCommands.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

qint32& currentPen() {
  static qint32 pen = 0;
  return pen;
}

}  // namespace

qint32 CurrentPen() { return currentPen(); }
void setCurrentPen(qint32 pen) { currentPen() = pen; }

bool IsPenTool(QXToolbar*, QXToolbarTool* tool) {
  // The first six characters are skipped, so QXIDM_10025 is tested as 10025; Val reads text that
  // is no number as 0, which falls outside both tests.
  const double n = qx::vb::Val(tool->name().mid(6));
  return (n >= 10022 && n <= 10031) || n == 10050;
}

void SelectPen(QXToolbar* atb, QXToolbarTool* tool) {
  if (!tool) return;
  // Errors of a step are passed over: the popup keeps its icon, the pen is still applied.
  try {
    if (QXToolbarBand* band = atb ? atb->Bands()->find(QStringLiteral("Symbol Style")) : nullptr)
      if (const qx::com::Ptr<QXToolbarTool> popup = band->Tools()->item(QStringLiteral("id_Pens")))
        popup->SetPicture(tool->toolID());
  } catch (const qx::com::ComError&) {
  }
  qint32 pen = 1;
  const QString name = tool->name();
  const qsizetype bar = name.indexOf(QLatin1Char('_'));
  if (bar >= 0) {
    try {
      const qint32 number = qx::vb::CLng(name.mid(bar + 1));
      // QXIDM_10025 gives 3 and QXIDM_10050 gives 10; a name without an underscore skips this and
      // leaves pen at 1.
      pen = number == 10050 ? 10 : number - 10022;
    } catch (const qx::com::ComError&) {
      pen = 1;  // not a number: the default pen
    }
  }
  currentPen() = pen;
  ApplyPenToSelection();
}

void ApplyPenToSelection() {
  try {
    SendStyleToSelection({{QStringLiteral("PenStyle"), QString::number(currentPen())}});
  } catch (const qx::com::ComError&) {
  }
}

namespace {
constexpr CommandRow kPenCommands[] = {
    {"id_Pens", [](CommandClick&) { ApplyPenToSelection(); }},
};
}  // namespace

CommandTable penCommands() { return kPenCommands; }

}  // namespace qx::main
