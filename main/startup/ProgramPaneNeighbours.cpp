/*
 * Makes pane forms from their class names and passes the other pane requests to the link, QXUI and
 * history code. NewForm is the centre: it matches the name, then builds and loads the form here,
 * builds it unloaded, or leaves the work to a maker function. Callers must know which forms come
 * unloaded, because loading those here as well would load them twice.
 */
#include "main/startup/ProgramPaneNeighbours.h"

#include "main/browser/FBrowse.h"
#include "main/browser/FDetail.h"
#include "main/browser/FGeneric.h"
#include "main/browser/FIsReferencedBy.h"
#include "main/browser/FViewBrowser.h"
#include "main/display/frmDgmPreview.h"
#include "main/display/frmPropCompare.h"
#include "main/history/HistoryPaneCalls.h"
#include "main/history/frmObjectHistory.h"
#include "main/links/OSLCUpdate.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/FGenericMDI.h"

#include "platform/com/Object.h"

#include <memory>

namespace qx::main {
namespace {

// A new form, loaded; a form that fails to load is not kept.
template <class Form>
QWidget* loaded() {
  // The unique_ptr deletes the form if Form_Load throws; release() runs only after a successful
  // load, and from then on the caller holds the form.
  auto form = std::make_unique<Form>();
  form->Form_Load();
  return form.release();
}

}  // namespace

void ProgramPaneNeighbours::RefreshOSLCProviderFlags() { oslc::RefreshOSLCProviderFlags(); }

// The comparison is exact, including case: "FDetail" is made here, while "fdetail" falls through
// to the base class.
QWidget* ProgramPaneNeighbours::NewForm(const QString& formClass) {
  if (formClass == u"FBrowse") return loaded<FBrowse>();
  if (formClass == u"FGeneric") return loaded<FGeneric>();
  if (formClass == u"FGenericMDI") return new FGenericMDI;  // it loads when it is first shown
  if (formClass == u"FDetail") return NewDetailForm();
  if (formClass == u"FIsReferencedBy") return NewReferencedByForm();
  if (formClass == u"FViewBrowser") return NewViewsExplorerForm();
  if (formClass == u"frmDgmPreview") return NewPreviewForm();
  if (formClass == u"frmPropCompare") return new frmPropCompare;  // it loads in StartGrid
  if (formClass == u"frmObjectHistory") return new frmObjectHistory;
  return PaneNeighbours::NewForm(formClass);
}

QWidget* ProgramPaneNeighbours::ShowGeneric(const QString& title, const QString& controlProgId) {
  // The call works on copies, so a change it makes to either string does not reach the caller.
  QString t = title, progId = controlProgId;
  const qx::com::ObjectRef control = qx::com::makePtr<QXUI>()->ShowGeneric(t, progId);
  return qobject_cast<QWidget*>(control.get());
}

void ProgramPaneNeighbours::NotifyHistoryPaneSelection(qint32 id) { qx::main::NotifyHistoryPaneSelection(id); }

}  // namespace qx::main
