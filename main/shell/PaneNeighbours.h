#pragma once
// What the main module's pane, selection and tool-state routines use of the parts of the
// program that are built apart from it: the pane forms by form class (the browser windows, the
// properties, referenced-by and preview panes), the generic dock window of QXUI.ShowGeneric,
// the object-history pane and the lifecycle-link provider flags. Each owner installs its part
// at start-up (setPaneNeighbours); tests install small forms of their own.
//
// Until one is installed: a form cannot be made (error 429), ShowGeneric raises 91, the
// history pane gets no selection (there is none to tell) and there are no lifecycle-link
// providers to report.
//
// The member contract of the pane forms (all called by name; controls are published as
// properties of type QWidget* or QObject*):
//   FBrowse       control ctlBrowse: CheckMenu(command, state), SetFocusToBrowserTree,
//                 Force_FocusChangeEvent, TabHasBrowser, TabHasDiagrams; sets
//                 gClassicExplorerLoaded while loaded
//   FViewBrowser  SetFocusToBrowserTree, Force_FocusChangeEvent, RefreshViewBrowser; control
//                 uctViewBrowserctl with the Boolean property ReadOnlyMode
//   FDetail       ChangeDetail(major, minor, id), ClearDetail(text), RefreshPropertyEditor;
//                 controls PropertyGrid1 (Clear), Frame1, ctlRTF, ctlImage (Picture)
//   FIsReferencedBy  ChangeReferencedBy(id), ClearRefBy(text)
//   frmDgmPreview ShowPreview(major, minor, id), ClearPane; controls Frame1 and ctlRTF; sets
//                 gPreviewPaneOpen while loaded
//   FGeneric, FGenericMDI  Title (text) and ctlUser (the hosted control)
#include <QString>
#include <QtGlobal>

#include <memory>

class QObject;
class QWidget;

namespace qx::main {

class FQXMain;
class QXDockSystem;

class PaneNeighbours {
 public:
  virtual ~PaneNeighbours() = default;

  // A new, loaded (not shown) instance of the form class; the caller docks it.
  virtual QWidget* NewForm(const QString& formClass);
  // QXUI.ShowGeneric: a generic dock window hosting a new control of that ProgID, titled.
  virtual QWidget* ShowGeneric(const QString& title, const QString& controlProgId);
  // Passes the selection (-1: none) to the docked object-history pane when there is one.
  virtual void NotifyHistoryPaneSelection(qint32 id);
  // Passes the configured lifecycle-link providers on to the engine's flags.
  virtual void RefreshOSLCProviderFlags();
};

// The installed implementation, or the stand-in described above when none is installed.
PaneNeighbours& paneNeighbours();

// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<PaneNeighbours> setPaneNeighbours(std::shared_ptr<PaneNeighbours> neighbours);

// The application-wide instance of a form class, made on first use (and again after it was
// destroyed).
QWidget* DefaultForm(const QString& formClass);
// That instance when it exists, else null (nothing is made).
QWidget* LoadedDefaultForm(const QString& formClass);

// The form's window class (qx::ui::windowClassName), or the class name of an object that is no
// window; "" for none.
QString FormClassOf(QObject* object);

// The main window and its docking system; 91 while there is none.
FQXMain& MainWindow();
QXDockSystem& MainDock();

// Lets pending window messages (timer ticks, events) run.
void DoEvents();

}  // namespace qx::main
