#pragma once
// The settings the main program keeps in memory for the whole run. LoadSettings reads them
// once at start-up into their state (StartupSettingsState.h) and hands a few to their owners
// (the macro host container, the tip dialog, the Symbol Style commands); SaveSettings writes
// back those that change during a run, at shutdown. Errors of the settings calls pass to the caller; values
// read before a failure keep their new values.
//
// Keys: main section (string 55025) "IconBase", "BrowserUserFilters", "EnableClassicExplorer",
// "ShowPicturesInOpenDialog", "CheckEncyLocks", "SystemResourcesExit", "...Critical",
// "...Low", "QTEnabled", "QTNextLine", "IncludeJPEGinKestor", the hover key (string 56480),
// "<product name> version" and "XML_Encoding"; "Initial" Left, Top, Width, Height,
// WindowState; "Macros" LastMacroPath, OpenReadOnly, RunTemporaryAutoMacros,
// RunPermanentAutoMacros, BlockAutoMacros; "Toolbox" MaxSymbolSelectStyle; "QX BPMN"
// BPMNTempFolder.
#include <QtGlobal>

#include <functional>
#include <memory>

namespace qx::main {

void LoadSettings();
void SaveSettings();

// The tip dialog's "show tips at start-up" check box: LoadSettings sets it to 1 (ticked) or 0
// through this setter when the dialog has installed one; a dialog made later takes its state
// from gQTEnabled.
using TipCheckBoxSetter = std::function<void(qint32 value)>;
void setTipCheckBoxSetter(TipCheckBoxSetter setter);

// The macro host container's auto-macro switches, which the macro area keeps: LoadSettings sets
// them, SaveSettings reads back the one a run may change. The macro area installs them; while
// none are installed both routines fail with 429 when they reach them.
class AutoMacroSwitches {
 public:
  virtual ~AutoMacroSwitches() = default;
  virtual void SetAutoMacroSwitches(bool runTemporary, bool runPermanent, bool block) = 0;
  virtual bool RunTemporaryAutoMacros() = 0;
};
// Installs them (null: none); returns those installed before.
std::shared_ptr<AutoMacroSwitches> setAutoMacroSwitches(std::shared_ptr<AutoMacroSwitches> switches);

}  // namespace qx::main
