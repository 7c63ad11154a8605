// The services engine: the view parameters of a diagram window. The zoom ("ViewPercentage")
// is the diagram control's: a whole percentage from 10 to 1000, or one of the zoom modes,
// which fit the diagram, its width, its height or the selected symbols into the window. After
// a change the control reports DiagramViewChanged to the shell.
#include "platform/engine/diagram/DiagramModes.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/params/ParamText.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>

namespace qx::engine {

using namespace services;

namespace {

const QString kViewPercentage = QStringLiteral("ViewPercentage");
using Fit = DiagramView::Fit;

// The zoom modes by the names the shell's zoom combo lists.
bool fitOfName(const QString& name, Fit* fit) {
  static const QList<QPair<QString, Fit>> modes{{QStringLiteral("Fit Page"), Fit::Page},
                                                {QStringLiteral("Fit Width"), Fit::Width},
                                                {QStringLiteral("Fit Height"), Fit::Height},
                                                {QStringLiteral("Fit Selection"), Fit::Selection}};
  for (const auto& [text, mode] : modes)
    if (name.trimmed().compare(text, Qt::CaseInsensitive) == 0) {
      *fit = mode;
      return true;
    }
  return false;
}

}  // namespace

qint32 ServicesEngine::impl_GetDiagramViewParams(qint32 hDgm, QString& param) {
  param.clear();
  DiagramView* view = DiagramView::ofDiagram(hDgm);
  if (!view) return IME_DIAGBADHANDLE;
  ParamText::set(kViewPercentage, QString::number(view->zoom()), &param);
  return IME_OK;
}

qint32 ServicesEngine::impl_SetDiagramViewParams(qint32 hDgm, const QString& param) {
  DiagramView* view = DiagramView::ofDiagram(hDgm);
  if (!view) return IME_DIAGBADHANDLE;
  QString value;
  if (!ParamText::get(param, kViewPercentage, &value)) return IME_INVALIDVALUE;
  Fit fit;
  qint32 percent = 0;
  if (fitOfName(value, &fit)) {
    percent = view->fittedZoom(fit);
  } else {
    bool number = false;
    percent = value.trimmed().toInt(&number);
    if (!number) return IME_INVALIDVALUE;
  }
  // The control refuses what lies outside 10 to 1000; it reports a change it made.
  return view->setZoom(percent) ? IME_OK : IME_INVALIDVALUE;
}

// The mode the user chose for the diagram is the shell's (its Modes combo): the diagram is put
// into it, its view drawn again and its Draw popup made with the draw tools of that mode.
qint32 ServicesEngine::impl_DiagramModeChanged(qint32 hDgm, qint32 QXType) {
  OpenDiagram* d = hDgm > 0 ? state().diagram(hDgm) : nullptr;
  if (!d) return IME_DIAGBADHANDLE;
  if (d->document.type() != QXType) return IME_INVALIDVALUE;
  const QString mode = state().callHost(QStringLiteral("GetSelectedModeText")).toString();
  Error err;
  if (!DiagramModes::setMode(hDgm, mode, &err)) return code(err, IME_DIAGBADHANDLE);
  if (state().currentDiagram() == hDgm) EngineMenus::instance().diagramModeChanged(hDgm);
  return IME_OK;
}

// The two switches of an apply run, kept with the open diagram's view parameters: the edit
// override lets the symbol and property calls change a diagram open read-only (DiagramOps and
// the property calls read "EditOverride"), the drop mode makes the diagram take a report
// dropped on it (DropFromBroswer508) as a selection.
namespace {

qint32 setViewSwitch(qint32 hDgm, const QString& key, qint32 flag) {
  OpenDiagram* d = hDgm > 0 ? state().diagram(hDgm) : nullptr;
  if (!d) return IME_DIAGBADHANDLE;
  if (flag != 0) d->view.insert(key, true);
  else d->view.remove(key);
  return IME_OK;
}

}  // namespace

qint32 ServicesEngine::impl_SetDiagramEditOverride(qint32& hDgm, qint32 flag) {
  return setViewSwitch(hDgm, QStringLiteral("EditOverride"), flag);
}

qint32 ServicesEngine::impl_SetDiagramDropMode(qint32& hDgm, qint32 flag) {
  return setViewSwitch(hDgm, QStringLiteral("DropMode"), flag);
}

// The heat-map manager raises the flag around the command it runs in the diagram; the flag is
// kept with the open diagram (and goes with it when it closes).
qint32 ServicesEngine::impl_SetDiagramCommandFlag(qint32& hDgm, qint32 flag) {
  OpenDiagram* d = hDgm > 0 ? state().diagram(hDgm) : nullptr;
  if (!d) return IME_DIAGBADHANDLE;
  d->view.insert(QStringLiteral("CommandFlag"), flag != 0);
  return IME_OK;
}

}  // namespace qx::engine
