#pragma once
// Ending macros whose reason to run has gone: the program is asked to close, or the automation
// client a macro runs for leaves the bus. Each running macro then gets error 18 ("Execution
// interrupted") at every statement it reaches until its run has returned, so a handler cannot
// keep it going; such an end is logged, not shown (nobody waits for its report). The user's
// own break (Ctrl+Break, Escape in the main window, the editor's Stop) is the macro host's and
// stops a macro once, as On Error may take it.
#include <QString>

#include <functional>

namespace qx::vba {
class VBProject;
}

namespace qx::main::macros {

// True while a macro of the host's projects runs.
bool AnyMacroRunning();
// Ends every running macro of the host's projects.
void EndRunningMacros();
// True while macros run whose end EndRunningMacros has asked for.
bool MacroEndAsked();
// The user asks to close the program while a macro runs: asks whether to stop it (string 425).
// Yes ends the running macros (the close is to follow once they have returned) and gives True;
// No gives False.
bool ConfirmCloseWhileMacroRuns();
// Ends the runs made for that automation client (its unique bus name).
void EndMacrosRunFor(const QString& client);

// The automation client whose call is being served (its unique bus name), empty when none: a
// run started meanwhile is made for it. The automation server sets it (null: none).
void setMacroCallerLookup(std::function<QString()> lookup);
// The client a run started now would be made for (empty: none, the user's own run).
QString CurrentMacroCaller();

// Held for the time of one run of a host project: notes the client the run is made for, and
// whether the run was ended from outside.
class MacroRun {
 public:
  explicit MacroRun(qx::vba::VBProject* project);
  ~MacroRun();
  MacroRun(const MacroRun&) = delete;
  MacroRun& operator=(const MacroRun&) = delete;

  // The run was ended by EndRunningMacros or EndMacrosRunFor.
  bool ended() const { return m_ended; }

 private:
  friend void EndRunningMacros();
  friend void EndMacrosRunFor(const QString& client);
  qx::vba::VBProject* m_project;
  QString m_client;
  bool m_ended = false;
};

}  // namespace qx::main::macros
