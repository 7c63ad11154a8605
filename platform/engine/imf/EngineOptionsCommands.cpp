// The glossary, options, user-defined properties, locks and check-outs, the encyclopedia manager, spelling, help, and the commands that cannot work here with their reasons.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/options/OptionsWork.h"

namespace qx::engine {

namespace {

using namespace options;

// A command whose part is not in this build: never runs (its offReason says what is missing).
qint32 cannotRun(qint32) { return IME_NOPERMISSION; }

}  // namespace

EngineCommandTable optionsCommands() {
  static const EngineCommandRow rows[] = {
      // The glossary of the encyclopedia.
      {121, createGlossary, "encyclopedia writable diagram"},
      {123, updateGlossary, "encyclopedia writable diagram", noGlossary},
      {167, showGlossary, "encyclopedia"},
      {154, exportGlossary, "encyclopedia", noGlossary},
      {158, printGlossary, "encyclopedia", noGlossary},
      {353, glossaryOptions, ""},
      // Options over the program's settings.
      {316, optionsDialog, ""},
      {179, optionsDialog, ""},
      {189, optionsDialog, ""},
      {4023, optionsDialog, ""},
      {4026, optionsDialog, ""},
      {78, optionsDialog, "encyclopedia"},
      {424, optionsDialog, "encyclopedia"},
      {297, optionsDialog, ""},
      {180, optionsDialog, "encyclopedia"},
      {115, userProperties, "encyclopedia writable"},
      {116, userProperties, "encyclopedia writable"},
      {248, userProperties, "encyclopedia writable"},
      {249, importUserProperties, "encyclopedia writable"},
      // Locks, users and check-outs.
      {107, connectedUsers, "encyclopedia"},
      {114, encyclopediaLocks, "encyclopedia"},
      {338, lockReport, "encyclopedia"},
      {507, lockCommand, "encyclopedia writable", lockOffReason},
      {332, lockCommand, "encyclopedia writable", lockOffReason},
      {318, lockCommand, "encyclopedia writable", lockOffReason},
      {319, lockCommand, "encyclopedia writable", lockOffReason},
      {403, lockCommand, "encyclopedia writable", lockOffReason},
      {363, lockCommand, "encyclopedia writable", lockOffReason},
      {426, lockCommand, "encyclopedia writable", lockOffReason},
      // Spelling and help (Help Topics is the shell's: its help call opens the same window;
      // Customize and Reset Method Support are the command bars' own, Encyclopedia Manager the
      // repository dialogs component's, the planning tools and partition visualisation outside
      // programs').
      {798, spelling, "encyclopedia", spellingOffReason},
      {284, helpCommand, ""},
      {425, helpCommand, ""},
      // What this build has no part for.
      {241, cannotRun, "", missingPart},
      {200, cannotRun, "", missingPart},
      {346, cannotRun, "", missingPart},
      {196, cannotRun, "", missingPart},
      {225, cannotRun, "", missingPart},
      {227, cannotRun, "", missingPart},
      {223, cannotRun, "", missingPart},
      {126, cannotRun, "", missingPart},
      {127, cannotRun, "", missingPart},
      {401, cannotRun, "", missingPart},
      {39, cannotRun, "", missingPart},
      {280, cannotRun, "", missingPart},
  };
  return rows;
}

}  // namespace qx::engine
