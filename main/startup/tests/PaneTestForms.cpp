/*
 * Stands in for the pane forms and their controls and turns the calls they take into lines of one
 * shared journal, so a test can compare the order of calls across several forms as a plain string
 * list. The neighbours make the forms on request and keep only weak pointers to them. Making a
 * form and unloading it also move the program's pane flags, so code that reads those flags sees
 * the panes come and go.
 */
#include "main/startup/tests/PaneTestForms.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>

namespace qx::main::test {

// The list is built on first use and outlives the forms that write to it, so entries stay until a
// test clears them.
QStringList& formJournal() {
  static QStringList journal;
  return journal;
}

// The stored prefix joins both names: the grid of an FDetail form writes "FDetail PropertyGrid1
// Clear".
TestControl::TestControl(const QString& owner, const QString& name, QWidget* parent)
    : QWidget(parent), m_owner(owner + u' ' + name) {}

void TestControl::setPicture(const qx::com::ObjectRef& p) {
  m_picture = p;
  record(QStringLiteral("Picture %1").arg(p.isNothing() ? QStringLiteral("Nothing") : QStringLiteral("set")));
}

// Both arguments come by reference but are only recorded, so the caller's menu state stays as it
// was passed in.
void TestControl::CheckMenu(qint16& command, bool& state) {
  record(QStringLiteral("CheckMenu %1 %2").arg(command).arg(state ? 1 : 0));
}
void TestControl::SetFocusToBrowserTree() { record(QStringLiteral("SetFocusToBrowserTree")); }
void TestControl::Force_FocusChangeEvent() { record(QStringLiteral("Force_FocusChangeEvent")); }
void TestControl::Clear() { record(QStringLiteral("Clear")); }
void TestControl::record(const QString& call) { formJournal() << m_owner + u' ' + call; }

TestForm::TestForm(const QString& cls)
    : windowClass(cls),
      browser(new TestControl(cls, QStringLiteral("ctlBrowse"), this)),
      viewBrowser(new TestControl(cls, QStringLiteral("uctViewBrowserctl"), this)),
      grid(new TestControl(cls, QStringLiteral("PropertyGrid1"), this)),
      frame(new QWidget(this)),
      rtf(new QLineEdit(this)),
      image(new TestControl(cls, QStringLiteral("ctlImage"), this)) {
  setProperty(qx::ui::kWindowClassProperty, cls);
  setAttribute(Qt::WA_DeleteOnClose);
  rtf->hide();
  // Only these two classes raise their flag on construction; the properties and referenced-by
  // flags are cleared in unloaded() but never set here.
  if (cls == u"FBrowse") commandBarsState().gClassicExplorerLoaded = true;
  if (cls == u"frmDgmPreview") objectModelState().gPreviewPaneOpen = true;
}

// Covers a form that is deleted without being closed: its flag still falls, but no "Unload" entry
// is written.
TestForm::~TestForm() { unloaded(); }

void TestForm::unloaded() {
  // A closed form comes here again when it is destroyed. Without the guard that second pass could
  // clear a flag that a newer form of the same class has raised in between.
  if (m_unloaded) return;
  m_unloaded = true;
  if (windowClass == u"FBrowse") commandBarsState().gClassicExplorerLoaded = false;
  if (windowClass == u"frmDgmPreview") objectModelState().gPreviewPaneOpen = false;
  if (windowClass == u"FDetail") commandBarsState().gPropertiesPaneOpen = false;
  if (windowClass == u"FIsReferencedBy") commandBarsState().gReferencedByPaneOpen = false;
}

void TestForm::closeEvent(QCloseEvent* event) {
  record(QStringLiteral("Unload"));
  unloaded();
  event->accept();
}

// The entry is written first, so a call that fails or re-enters is still in the journal, ahead of
// anything it causes. With an uneditable detail, (1, 5, 7) on FDetail gives "FDetail ChangeDetail
// 1 5 7 editable 0". A set failChange raises before onChange can run.
void TestForm::ChangeDetail(qint32 major, qint32 minor, qint32 id) {
  record(QStringLiteral("ChangeDetail %1 %2 %3 editable %4")
             .arg(major)
             .arg(minor)
             .arg(id)
             .arg(browserState().gDetailEditable ? 1 : 0));
  if (failChange) qx::com::raiseError(failChange);
  if (onChange) onChange();
}
void TestForm::ClearDetail(const QString& text) { record(QStringLiteral("ClearDetail ") + text); }
void TestForm::RefreshPropertyEditor() { record(QStringLiteral("RefreshPropertyEditor")); }
void TestForm::ChangeReferencedBy(qint32 id) {
  record(QStringLiteral("ChangeReferencedBy %1").arg(id));
  if (onChange) onChange();
}
void TestForm::ClearRefBy(const QString& text) { record(QStringLiteral("ClearRefBy ") + text); }
void TestForm::ShowPreview(qint32 major, qint32 minor, qint32 id) {
  record(QStringLiteral("ShowPreview %1 %2 %3").arg(major).arg(minor).arg(id));
}
void TestForm::ClearPane() { record(QStringLiteral("ClearPane")); }
void TestForm::SetFocusToBrowserTree() { record(QStringLiteral("SetFocusToBrowserTree")); }
void TestForm::Force_FocusChangeEvent() { record(QStringLiteral("Force_FocusChangeEvent")); }
void TestForm::RefreshViewBrowser() { record(QStringLiteral("RefreshViewBrowser")); }
void TestForm::QueryUnload(QVariant& Cancel, QVariant& UnloadMode) {
  record(QStringLiteral("QueryUnload %1").arg(qx::vb::CLng(UnloadMode)));
  // -1 is True in Visual Basic; without a refusal Cancel keeps the value the caller gave it.
  if (refuseUnload) Cancel = -1;
}
void TestForm::record(const QString& call) { formJournal() << windowClass + u' ' + call; }

TestDiagramForm::TestDiagramForm(int selectedSymbols) {
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FQXDgmWnd"));
  // The symbols are plain integers: a count of 3 puts in 0, 1 and 2, and a count of 0 leaves the
  // collection empty.
  for (int i = 0; i < selectedSymbols; ++i) m_selected->Add(i);
}

QWidget* TestPaneNeighbours::NewForm(const QString& formClass) {
  // take() removes the entry as it reads it, so the next request for that class succeeds; a class
  // with no entry gives 0 and raises nothing. On an error no form is made and no "Load" is
  // written.
  if (const int number = failNew.take(formClass)) qx::com::raiseError(number, QStringLiteral("cannot load"), formClass);
  auto* form = new TestForm(formClass);
  made << form;
  formJournal() << formClass + QStringLiteral(" Load");
  return form;
}

QWidget* TestPaneNeighbours::ShowGeneric(const QString& title, const QString& controlProgId) {
  formJournal() << QStringLiteral("ShowGeneric %1 %2").arg(title, controlProgId);
  // The program id goes into the journal alone: the form's user control stays null, and failNew is
  // not consulted.
  auto* form = new TestForm(QStringLiteral("FGeneric"));
  form->title = title;
  made << form;
  return form;
}

void TestPaneNeighbours::NotifyHistoryPaneSelection(qint32 id) { formJournal() << QStringLiteral("History %1").arg(id); }

void TestPaneNeighbours::RefreshOSLCProviderFlags() { formJournal() << QStringLiteral("RefreshOSLCProviderFlags"); }

void TestPaneNeighbours::deleteForms() {
  // A form that closed itself has already nulled its QPointer, and deleting null does nothing.
  for (const QPointer<TestForm>& f : made) delete f.data();
  made.clear();
}

}  // namespace qx::main::test
