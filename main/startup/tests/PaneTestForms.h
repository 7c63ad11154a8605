#pragma once
// Small pane forms for the tests of the special panes, the selection refresh and closing
// windows: one form class that plays any pane form (its window class is given), publishes the
// controls of the pane-form contract (PaneNeighbours.h) and writes every member call into a
// shared journal ("FDetail ChangeDetail 1 5 7"); and the neighbours that make them.
#include "platform/com/Collection.h"
#include "platform/com/Object.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/shell/PaneNeighbours.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace qx::main::test {

// The journal of the test forms' member calls.
QStringList& formJournal();

// A control that records its calls under its owner's class and its own name.
class TestControl : public QWidget, public BrowserControl, public ClassicBrowseControl {
  Q_OBJECT
  Q_PROPERTY(bool TabHasBrowser MEMBER tabHasBrowser)
  Q_PROPERTY(bool TabHasDiagrams MEMBER tabHasDiagrams)
  Q_PROPERTY(bool ReadOnlyMode MEMBER readOnlyMode)
  Q_PROPERTY(qx::com::ObjectRef Picture READ picture WRITE setPicture)

 public:
  TestControl(const QString& owner, const QString& name, QWidget* parent);
  bool tabHasBrowser = true;
  bool tabHasDiagrams = true;
  bool readOnlyMode = false;
  qx::com::ObjectRef picture() const { return m_picture; }
  void setPicture(const qx::com::ObjectRef& p);

  Q_INVOKABLE void CheckMenu(qint16& command, bool& state) override;
  void SetFocusToBrowserTree() override;
  bool TabHasBrowser() const override { return tabHasBrowser; }
  bool TabHasDiagrams() const override { return tabHasDiagrams; }
  void Force_FocusChangeEvent() override;
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  // The popup's members are not part of the pane-form contract: they raise 438.
  bool MenuVisible(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool MenuEnabled(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool MenuChecked(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QString MenuText(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void MenuActivated(qint16) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  Q_INVOKABLE void Clear();

 private:
  void record(const QString& call);
  QString m_owner;
  qx::com::ObjectRef m_picture;
};

// The members of the pane interfaces that the pane-form contract leaves out raise 438, as a
// member the form lacks.
class TestForm : public QWidget,
                 public DetailPane,
                 public ReferencedByPane,
                 public PreviewPane,
                 public ClassicExplorerPane,
                 public ViewsExplorerPane,
                 public GenericWindow {
  Q_OBJECT
  Q_PROPERTY(QObject* ctlBrowse READ ctlBrowse)
  Q_PROPERTY(QObject* uctViewBrowserctl READ uctViewBrowserctl)
  Q_PROPERTY(QObject* ctlUser READ ctlUser)
  Q_PROPERTY(QString Title MEMBER title)

 public:
  explicit TestForm(const QString& windowClass);
  ~TestForm() override;
  QString windowClass;
  QString title;
  bool refuseUnload = false;
  // Runs inside ChangeDetail / ChangeReferencedBy (re-entry tests).
  std::function<void()> onChange;
  // Raised by ChangeDetail (0: none).
  int failChange = 0;

  TestControl* browser;
  TestControl* viewBrowser;
  TestControl* grid;
  QWidget* frame;
  QLineEdit* rtf;
  TestControl* image;
  QObject* user = nullptr;

  QObject* ctlBrowse() const override { return browser; }
  QObject* uctViewBrowserctl() const override { return viewBrowser; }
  QObject* propertyGrid1() const override { return grid; }
  QObject* frame1() const override { return frame; }
  QObject* ctlRTF() const override { return rtf; }
  QObject* ctlImage() const override { return image; }
  QObject* ctlUser() const override { return user; }
  QString Title() const override { return title; }

  void ChangeDetail(qint32 major, qint32 minor, qint32 id) override;
  void ClearDetail(const QString& text) override;
  void RefreshPropertyEditor() override;
  void ChangeReferencedBy(qint32 id) override;
  void ClearRefBy(const QString& text) override;
  void ShowPreview(qint32 major, qint32 minor, qint32 id) override;
  void ShowPicture(const QString&, const QString&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void ClearPane() override;
  void SetFocusToBrowserTree() override;
  void Force_FocusChangeEvent() override;
  void RefreshViewBrowser() override;
  void NewRequested(qint32&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void AutoRefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  Q_INVOKABLE void QueryUnload(QVariant& Cancel, QVariant& UnloadMode);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void record(const QString& call);
  void unloaded();
  bool m_unloaded = false;
};

// A diagram window (FQXDgmWnd) with its collection of selected symbols.
class TestDiagramForm : public QWidget, public DiagramWindowSelection {
  Q_OBJECT
 public:
  explicit TestDiagramForm(int selectedSymbols);
  QVariant selectedSymbols() const override { return qx::com::toVariant(m_selected); }

 private:
  qx::com::Ptr<qx::com::Collection> m_selected = qx::com::makePtr<qx::com::Collection>();
};

// A diagram object of the automation layer (QXType, ddId).
class TestDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  TestDiagram(qint32 t, qint32 i) : type(t) { SetDdId(i); }
  qint32 QXType() override { return type; }
  qint32 type;
};

// The open Encyclopedia object as far as these parts read it.
class TestEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qx::com::Ptr<TestDiagram> current;
  bool plainTextReferences = true;
  bool workspaces = false;
  bool IsCRRefPlainText() override { return plainTextReferences; }
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(current); }
  Q_INVOKABLE bool IsEncyWorkspaceEnabled() { return workspaces; }
};

// Makes TestForms; failNew[class] makes NewForm of that class raise that error number once.
// Generic windows of ShowGeneric are FGeneric TestForms with that title. The history pane's
// selections and the lifecycle-link refreshes go into the form journal.
class TestPaneNeighbours : public PaneNeighbours {
 public:
  QHash<QString, int> failNew;
  QList<QPointer<TestForm>> made;
  QWidget* NewForm(const QString& formClass) override;
  QWidget* ShowGeneric(const QString& title, const QString& controlProgId) override;
  void NotifyHistoryPaneSelection(qint32 id) override;
  void RefreshOSLCProviderFlags() override;
  // Deletes every form made.
  void deleteForms();
};

}  // namespace qx::main::test
