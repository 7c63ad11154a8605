#pragma once
// The main window's tests: the installed program's toolbar definition file and tool pictures in
// the test's program folder, an engine that records its calls but lets the main window answer
// its own requests, recording neighbours (main module, menu building, command handlers,
// automation layer, browser panes, tool check) writing into one journal, and a main window
// made, registered as gMainForm and loaded as start-up would.
#include "main/shell/FQXMain.h"
#include "main/tests/MainTestSupport.h"
#include "main/shell/MainWindowServices.h"
#include "main/commandbars/ToolCheckHooks.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QStringList>

#include <functional>
#include <memory>

namespace qx::main::test {

// The recording engine, except that the window's own requests and the command handlers'
// services reach the main window and their modules, as in the program.
class ShellEngine : public RecordingEngine {
 public:
  QString GetUserToolbarFile() override { return EngineCalls::GetUserToolbarFile(); }
  void KillUserTBF() override { EngineCalls::KillUserTBF(); }
  bool CEPDisabled() override { return EngineCalls::CEPDisabled(); }
  void SetToolbarUpdating(bool updating) override { EngineCalls::SetToolbarUpdating(updating); }
  void SetToolChecked(const QString& name, bool checked) override { EngineCalls::SetToolChecked(name, checked); }
  QString GetToolCaption(const QString& name, bool usEnglish) override {
    return EngineCalls::GetToolCaption(name, usEnglish);
  }
  bool IsInternalToolID(qint32 id) override { return EngineCalls::IsInternalToolID(id); }
  bool IsVersionGreater(const QString& a, const QString& b) override { return EngineCalls::IsVersionGreater(a, b); }
};

// The neighbours of the main window: each call goes into the journal by name (with its
// arguments: "CloseAllWindows 1 1", "HideBandTools 0", "RefreshPopupBandTools id_Edit 0");
// onCall runs after the call is recorded; failing makes the named call raise E_FAIL.
class RecordingNeighbours : public MainWindowServices, public ToolCheckHooks {
 public:
  QStringList journal;
  std::function<void(const QString& call)> onCall;
  QStringList failing;
  bool refuseClose = false;

  void UpdateEncyclopediaToolStates() override { record("UpdateEncyclopediaToolStates"); }
  bool CloseAllWindows(bool saveSpecialPanes, bool saveActive) override {
    record(QStringLiteral("CloseAllWindows %1 %2").arg(saveSpecialPanes).arg(saveActive));
    return refuseClose;
  }
  void EndMain() override { record("EndMain"); }
  void SetInitialToolStates(bool diagram) override { record(QStringLiteral("SetInitialToolStates %1").arg(diagram)); }
  void ApplyPendingToolUpdates() override { record("ApplyPendingToolUpdates"); }
  void ClearDrawMenuTools() override { record("ClearDrawMenuTools"); }
  void ClearDrawMenuCache() override { record("ClearDrawMenuCache"); }
  void ResetDrawMenus() override { record("ResetDrawMenus"); }
  void HideBandTools(bool keep) override { record(QStringLiteral("HideBandTools %1").arg(keep)); }
  void FillFontSizeCombo(QXToolbar*) override { record("FillFontSizeCombo"); }
  void FillZoomCombo(QXToolbar*) override { record("FillZoomCombo"); }
  void FillNamedStyleCombo(QXToolbar*) override { record("FillNamedStyleCombo"); }
  void FillFontCombo(QXToolbar*) override { record("FillFontCombo"); }
  void InitSearchTools(QXToolbar*) override { record("InitSearchTools"); }
  qint16 RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst) override;
  void RaiseShutDown() override { record("RaiseShutDown"); }
  void LoadMainMenu() override { record("LoadMainMenu"); }
  void LoadToolsMenu() override { record("LoadToolsMenu"); }
  void LoadReportsMenu() override { record("LoadReportsMenu"); }
  void UnloadReferencedByPane() override { record("UnloadReferencedByPane"); }
  // What the periodic tick and the child windows ask of the main module, the browser panes and
  // the heat maps goes to tickJournal ("OpenViewsExplorer 0", "ClearDetail <text>",
  // "OpenDiagramTimed 1 5 ", "WriteHeatMapLog <text>"), so that a tick firing while another
  // test runs its event loop leaves `journal` alone. newRequestedDialog makes the new-object
  // dialog; heatMapManager answers HeatMapManager.
  QStringList tickJournal;
  std::function<QObject*()> newRequestedDialog;
  QObject* heatMapManager = nullptr;
  void ProcessPendingSelection() override { tickJournal << "ProcessPendingSelection"; }
  void SetSelectionPending() override { tickJournal << "SetSelectionPending"; }
  void ProcessPendingRefBy() override { tickJournal << "ProcessPendingRefBy"; }
  void OpenClassicExplorer(qint32 hwnd) override { tickJournal << QStringLiteral("OpenClassicExplorer %1").arg(hwnd); }
  void OpenViewsExplorer(qint32 hwnd) override { tickJournal << QStringLiteral("OpenViewsExplorer %1").arg(hwnd); }
  void OpenPropertiesPane() override { tickJournal << "OpenPropertiesPane"; }
  void SelectPropertiesPane() override { tickJournal << "SelectPropertiesPane"; }
  void CloseExplorers() override { tickJournal << "CloseExplorers"; }
  void ProcessPendingDrop() override { tickJournal << "ProcessPendingDrop"; }
  void ClearPreviewPane() override { tickJournal << "ClearPreviewPane"; }
  void ClearDetail(const QString& text) override { tickJournal << "ClearDetail " + text; }
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override {
    tickJournal << QStringLiteral("OpenDiagramTimed %1 %2 %3").arg(kind).arg(type).arg(name);
  }
  QObject* CreateNewRequestedDialog() override { return newRequestedDialog ? newRequestedDialog() : nullptr; }
  void WriteHeatMapLog(const QString& text) override { tickJournal << "WriteHeatMapLog " + text; }
  QObject* HeatMapManager() override { return heatMapManager; }
  // The tick journal's entries that start with one of the prefixes, in order.
  QStringList tickOnly(const QStringList& prefixes) const;

  void StartToolCheck(const QString& file) override { record("StartToolCheck " + file); }
  void FinishToolCheck(const QString& file) override { record("FinishToolCheck " + file); }

  // The journal's entries that start with one of the prefixes, in order.
  QStringList only(const QStringList& prefixes) const;

 private:
  void record(const QString& call);
};

// A window that plays a diagram window of a class (FQXDgmWnd, FQXDgmWnd2) by its window class
// only, with a child in place of its diagram control.
class FakeDiagramForm : public QWidget {
  Q_OBJECT
 public:
  explicit FakeDiagramForm(const QString& windowClass);
  QWidget* control() const { return m_control; }

 private:
  QWidget* m_control;
};

class MainWindowTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new main window, registered as gMainForm (the one before is deleted).
  FQXMain* makeWindow();
  // A new window, loaded.
  FQXMain* loadWindow();
  // Start-up has finished with an encyclopedia open: a close then saves the toolbar file.
  void startedWithEncyclopedia();
  // Closes the window the way the close box does; true when it closed.
  bool closeWindow();

  QString definitionFile() const;
  QString userToolbarFile() const;
  static QStringList messages();
  static QString log();
  // Saves a picture of the window (or the picture) under the test's folder and, when
  // QX_SCREENSHOTS names a folder, there too.
  static void saveShot(QWidget* w, const QString& name);
  static void saveShot(const QImage& shot, const QString& name);

  std::shared_ptr<ShellEngine> shell = std::make_shared<ShellEngine>();
  std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
  QPointer<FQXMain> form;
};

}  // namespace qx::main::test
