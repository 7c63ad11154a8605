#pragma once
// What the tool, window and shutdown seams (ToolCalls.h, WindowCalls.h, ShutdownCalls.h) and the
// areas below the shell answer through the main window and the command areas, which stand on
// floors above this one: the shell fills this seam (main/shell/ShellCalls.cpp, installed when
// the program is loaded).
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class QXToolbar;
class QXToolbarTool;
class QXDockSystem;

// What the engine calls answer through the main window and the command areas, which stand on
// floors above this one: the shell fills this seam (main/shell/ShellCalls.cpp, installed when
// the program is loaded). Until it is filled the window's members raise 91 (no main window),
// MainToolbar answers null and MacroHostPresent False.
class ShellCalls {
 public:
  virtual ~ShellCalls() = default;
  virtual void ShowTool(const QString& toolName, bool visible) = 0;
  virtual void EnableTool(const QString& toolName, bool enable) = 0;
  virtual void SetToolChecked(const QString& toolName, bool checked) = 0;
  virtual void SetToolbarUpdating(bool updating) = 0;
  virtual bool CEPDisabled() = 0;
  virtual void UnloadMainForm() = 0;
  virtual void SetActiveDiagramForm(QWidget* form) = 0;
  virtual void CheckTool(const QString& toolName, bool check) = 0;
  virtual bool IsInternalToolID(qint32 toolId) = 0;
  virtual bool IsNonCommandToolID(qint32 toolId) = 0;
  virtual bool IsColorTool(const QString& toolName) = 0;
  virtual QString GetUserToolbarFile() = 0;
  virtual bool IsVersionGreater(const QString& first, const QString& second) = 0;
  virtual QString GetToolCaption(const QString& toolName, bool usEnglish) = 0;
  virtual void KillUserTBF() = 0;
  // The main window's toolbar (its ATB), null while there is no main window.
  virtual QXToolbar* MainToolbar() = 0;
  // The main window's macro host is there (bVBAPresent); False without a main window.
  virtual bool MacroHostPresent() = 0;
  // A line of the heat-map log (the main window's services); nothing without a main window.
  virtual void WriteHeatMapLog(const QString& text) = 0;

  // The main module's routines over the main window that the areas below the shell use: the
  // encyclopedia opens (EncyOpen.h), refreshing the view browsers, running a numbered command
  // (CommandRouting.h) and the main window's docking system (91 without a main window).
  virtual bool ReopenLastEncyclopedia(const QString& programFolder) = 0;
  virtual bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keepOverrideFlags,
                                      bool forceAutoCreate, qint32 forceEncyTypeTo, qint32 overrideFlags) = 0;
  virtual void RefreshViewBrowsers() = 0;
  virtual void ExecuteMenuCommand(qint32& commandId) = 0;
  virtual QXDockSystem* MainDock() = 0;
  // The main window's command dispatcher (ATB_Click) with a tool of its toolbar, exactly as a
  // click on it; and the main window's caption. 91 without a main window.
  virtual void ClickTool(QXToolbarTool* tool) = 0;
  // The engine command a click on the tool ends in (the dispatcher hands it to the engine);
  // 0 when the shell carries the tool out itself (the default: no main window).
  virtual qint32 EngineCommandOfTool(QXToolbarTool* tool);
  // The outside component (or another module's routine) a click on the tool starts when it is
  // not installed; "" when the tool needs none or it is there (the default).
  virtual QString MissingComponentOfTool(QXToolbarTool* tool);
  // Every tool name MissingComponentOfTool gives a component for (name -> component), worked
  // out at once for a walk through all the tools; none by default.
  virtual QMap<QString, QString> MissingComponents();
  virtual void SetMainCaption(const QString& caption) = 0;

  // The main window's active diagram form, else its active child form, as the Encyclopedia's
  // GetActiveDiagram reads it: a diagram window gives its control's engine diagram handle, a
  // generic child window its Tag; nothing for any other form, none, or no main window.
  struct ActiveDiagramWindow {
    bool diagramWindow = false;
    qint32 diagramHandle = 0;
    bool genericWindow = false;
    QString tag;
  };
  virtual ActiveDiagramWindow ActiveDiagramWindowInfo() = 0;
  // The external editor's window of the diagram focused (tag "VOX<id>"); False when none.
  virtual bool FocusExternalDiagramWindow(qint32 diagramId) = 0;
  // The main module's "open encyclopedia" command (EncyOpen.h; 91 without a main window), and
  // the clearing of the panes that show an item that was deleted (PendingSelection.h; nothing
  // without a main window, which has no panes to clear).
  virtual void OpenEncyclopediaCommand() = 0;
  virtual void ClearPanesForDeletedObject() = 0;

  // The diagram window (FQXDgmWnd or FQXDgmWnd2) whose control shows the engine diagram
  // handle, when visible: restored when minimised, its control focused and activated
  // (DgmActivate with the control's handle and True). False when there is no such window (the
  // default: no main window).
  virtual bool FocusDiagramWindow(qint32 diagramHandle);
  // The Vox editors' window of a diagram (QXUI.OpenExternalDiagram): 0 when it opened, with
  // its window handle; non-zero when it did not (the default: no Vox editors control). The
  // close does nothing when no such window is open.
  virtual qint32 OpenExternalDiagram(const QString& typeName, const QString& name, qint32 ddId, bool readOnly,
                                     qint32& hwnd);
  virtual void CloseExternalDiagram(qint32 ddId);
  // Unloads the main window's active child window, then gives the focus to the child that is
  // active next or, when none is left, to the main window (91 without a main window).
  virtual void CloseActiveChildWindow();
  // Switches on the main window's ReopenEncy timer: its next tick reopens the encyclopedia
  // (91 without a main window).
  virtual void EnableReopenEncy();
};

ShellCalls& shellCalls();
std::shared_ptr<ShellCalls> setShellCalls(std::shared_ptr<ShellCalls> calls);

}  // namespace qx::main
