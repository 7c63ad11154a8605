#pragma once
// What the floors below the shell ask of the main window's toolbar and its tools, which stand
// on floors above this one: one concern of the shell's seam (ShellCalls.h), filled by the main
// window (MainWindowShellCalls, main/shell/MainWindowShellCalls.h). Until it is filled the
// members that need the main window raise 91 (no main window), MainToolbar answers null.
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

class MainToolbarCalls {
 public:
  virtual ~MainToolbarCalls() = default;
  virtual void ShowTool(const QString& toolName, bool visible) = 0;
  virtual void EnableTool(const QString& toolName, bool enable) = 0;
  virtual void SetToolChecked(const QString& toolName, bool checked) = 0;
  virtual void SetToolbarUpdating(bool updating) = 0;
  virtual bool CEPDisabled() = 0;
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
  // The main window's command dispatcher (ATB_Click) with a tool of its toolbar, exactly as a
  // click on it (91 without a main window).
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
  // Why a tool whose outside component is missing cannot work, in the user's words, for the
  // tools that say it their own way ("" for the others: the general text stands).
  virtual QString MissingComponentReason(QXToolbarTool* tool);
};

// The installed implementation, or the one without a main window when none is installed.
MainToolbarCalls& mainToolbarCalls();
// Installs an implementation of this concern alone (null: none); returns the one installed before.
std::shared_ptr<MainToolbarCalls> setMainToolbarCalls(std::shared_ptr<MainToolbarCalls> calls);

}  // namespace qx::main
