/*
 * Moves the zoom between the toolbar combo and the services engine. On a click, the combo's text
 * is checked and normalised, packed by a parameter bag and sent to the engine for the active
 * diagram; a refused text brings a message and the combo is refilled from the engine. The way back
 * asks the engine for its view parameters, unpacks the percentage with another bag and writes it
 * to the combo.
 */
#include "main/commands/ZoomTools.h"
#include "main/commands/DiagramWindowCalls.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <exception>
#include <optional>

namespace qx::main {
namespace {

const QString kZoomTool = QStringLiteral("QXIDM_10033");
const QString kViewPercentage = QStringLiteral("ViewPercentage");
constexpr qint32 kLowestZoom = 10;
constexpr qint32 kHighestZoom = 1000;

// Turns a missing toolbar or tool into error 91, so callers use the result without a null test.
qx::com::Ptr<QXToolbarTool> zoomTool(QXToolbar* toolbar) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qx::com::Ptr<QXToolbarTool> tool = toolbar->Tools()->item(kZoomTool);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

// A whole number of a text as the platform converts it (blanks allowed, halves to even);
// none when it is no number or beyond 32 bits.
std::optional<qint32> wholeNumber(const QString& text) {
  try {
    return qx::vb::CLng(QVariant(text));
  } catch (const qx::com::ComError&) {
    return std::nullopt;
  }
}

qx::com::Ptr<qx::com::Object> newParamBag() { return qx::com::createObject(QLatin1String(kParamBagClass)); }

}  // namespace

void FillZoomCombo(QXToolbar* toolbar) {
  const qx::com::Ptr<QXToolbarTool> tool = zoomTool(toolbar);
  if (tool->CBListCount() != 0) return;
  for (const char* entry : {"200%", "100%", "75%", "50%"}) tool->CBListAddItem(QLatin1String(entry));
  for (const qint32 id : kZoomModeStrings) tool->CBListAddItem(LocalString(id));
  tool->setCBListIndex(2);
}

// Mode names are compared exactly and before any number is tried. The range is tested after
// rounding: with a point as decimal sign, "9.5%" becomes 10 and passes, while "9.4%" becomes 9 and
// is refused.
QString ZoomRequestText(const QString& comboText) {
  QString text = comboText;
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  for (const qint32 id : kZoomModeStrings)
    if (text == LocalString(id)) return text;
  const std::optional<qint32> n = wholeNumber(text);
  if (!n || *n < kLowestZoom || *n > kHighestZoom) return {};
  return QString::number(*n);
}

void ApplyZoom() {
  QString text;
  // Each step is guarded on its own, so a failure leaves that step's default and the next still
  // runs. A combo that can't be read leaves the text empty, which ends in the refusal branch.
  qx::com::ignoreAnyError([&] { text = zoomTool(mainToolbarCalls().MainToolbar())->Text(); });
  QString request;
  qx::com::ignoreAnyError([&] { request = ZoomRequestText(text); });
  if (!request.isEmpty()) {
    QString params;
    qx::com::ignoreAnyError([&] {
      // The bag writes its result into the third argument, so the list needs a name to be read
      // after the call.
      QVariantList args{kViewPercentage, request, QString()};
      qx::com::call(newParamBag(), "SetParamValue", args);
      params = args.value(2).toString();
    });
    qint32 hDgm = 0;
    qx::com::ignoreAnyError([&] { hDgm = ActiveDiagramWindowHandle(); });
    // The engine reports the change through DiagramViewChanged; its code is not examined.
    qx::com::ignoreAnyError([&] { qx::com::call(state().gServicesEngine, "SetDiagramViewParams", {hDgm, params}); });
    return;
  }
  // Guarded apart from the refill below, so that a message that fails to show still lets the combo
  // return to the diagram's zoom.
  qx::com::ignoreAnyError([] { ShowMessage(LocalString(kZoomRejectedMessage), qx::win::vbInformation); });
  qint32 hDgm = 0;
  qx::com::ignoreAnyError([&] { hDgm = ActiveDiagramWindowHandle(); });
  qx::com::ignoreAnyError([&] { ShowZoomPercentage(hDgm); });
}

// Failures of the engine, the bag or the toolbar reach the caller; ApplyZoom wraps the call for
// that reason. Both calls answer through their last argument.
void ShowZoomPercentage(qint32 hDgm) {
  QVariantList args{hDgm, QString()};
  if (qx::vb::CLng(qx::com::call(state().gServicesEngine, "GetDiagramViewParams", args)) != 0) return;
  QVariantList read{args.value(1).toString(), kViewPercentage, QString()};
  qx::com::call(newParamBag(), "GetParamValue", read);
  const std::optional<qint32> n = wholeNumber(read.value(2).toString());
  if (!n) return;
  zoomTool(mainToolbarCalls().MainToolbar())->setText(QString::number(*n) + QLatin1Char('%'));
}

namespace {
// The click is ignored because ApplyZoom reads the combo itself. The name must stay equal to
// kZoomTool.
constexpr CommandRow kZoomCommands[] = {
    {"QXIDM_10033", [](CommandClick&) { ApplyZoom(); }},
};
}  // namespace

CommandTable zoomCommands() { return kZoomCommands; }

}  // namespace qx::main
