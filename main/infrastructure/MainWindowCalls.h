#pragma once
// What the floors below the shell ask of the main window and its child windows, which stand on
// floors above this one: one concern of the shell's seam (ShellCalls.h), filled by the main
// window (MainWindowShellCalls, main/shell/MainWindowShellCalls.h). Until it is filled the
// members that need the main window raise 91 (no main window); the unload does nothing,
// MacroHostPresent answers False and the heat-map log takes no line.
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::main {

class QXDockSystem;

class MainWindowCalls {
 public:
  virtual ~MainWindowCalls() = default;
  virtual void UnloadMainForm() = 0;
  virtual void SetActiveDiagramForm(QWidget* form) = 0;
  // The main window's caption (91 without a main window).
  virtual void SetMainCaption(const QString& caption) = 0;
  // The main window's docking system (91 without a main window).
  virtual QXDockSystem* MainDock() = 0;
  // The main window's macro host is there (bVBAPresent); False without a main window.
  virtual bool MacroHostPresent() = 0;
  // A line of the heat-map log (the main window's services); nothing without a main window.
  virtual void WriteHeatMapLog(const QString& text) = 0;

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

// The installed implementation, or the one without a main window when none is installed.
MainWindowCalls& mainWindowCalls();
// Installs an implementation of this concern alone (null: none); returns the one installed before.
std::shared_ptr<MainWindowCalls> setMainWindowCalls(std::shared_ptr<MainWindowCalls> calls);

}  // namespace qx::main
