// Putting the program state back between test cases: resetProgramState clears the run-wide
// state and every floor's own state, whichever of them a case reached first.
#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/dialogs/DialogsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/macros/MacroState.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/ShellState.h"
#include "main/startup/StartupState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::main;

namespace {

// Checks that one call of resetProgramState returns the state of every listed part of the program
// to its empty value. Each row sets one field to something other than its default and has a test
// for the default, such as gQTNextLine going from 7 back to 0. All rows are set before the single
// reset, so a part that the reset leaves out shows up under its own name. The whole round is then
// repeated.
TEST(ProgramStateReset, EveryFloorsStateIsPutBack) {
  // A part with state of its own needs a row here to be covered. Its value must differ from the
  // default, or the check would pass without any reset.
  const struct {
    const char* name;
    std::function<void()> set;
    std::function<bool()> cleared;
  } cases[] = {
      {"program", [] { state().gStartupDone = true; }, [] { return !state().gStartupDone; }},
      {"command line", [] { commandLineOptions().gLSUser = QStringLiteral("u"); },
       [] { return commandLineOptions().gLSUser.isEmpty(); }},
      {"start-up settings", [] { startupSettings().gQTNextLine = 7; }, [] { return startupSettings().gQTNextLine == 0; }},
      {"command bars", [] { commandBarsState().gMenusDirty = true; }, [] { return !commandBarsState().gMenusDirty; }},
      {"dialogs", [] { dialogsState().gTipCount = 3; }, [] { return dialogsState().gTipCount == 0; }},
      {"commands", [] { commandsState().gActivatedChildKind = 2; },
       [] { return commandsState().gActivatedChildKind == 0; }},
      {"menus", [] { menusState().AppendedTools.insert(QStringLiteral("QXIDM_1")); },
       [] { return menusState().AppendedTools.isEmpty(); }},
      {"macros", [] { macroState().gNextMacroToolId = 31000; }, [] { return macroState().gNextMacroToolId == 0; }},
      {"object model", [] { objectModelState().gEventsSuppressed = true; },
       [] { return !objectModelState().gEventsSuppressed; }},
      {"browser", [] { browserState().gBrowserTabsFile = QStringLiteral("tabs.xml"); },
       [] { return browserState().gBrowserTabsFile.isEmpty(); }},
      {"shell", [] { shellState().gPendingToolId = 164; }, [] { return shellState().gPendingToolId == 0; }},
      {"start-up", [] { startupState().endExitCode = 1; }, [] { return startupState().endExitCode == 0; }},
  };
  for (const auto& c : cases) c.set();
  resetProgramState();
  for (const auto& c : cases) EXPECT_TRUE(c.cleared()) << c.name;
  // Set again after the reset, each is put back by the next one as well.
  for (const auto& c : cases) c.set();
  // Guards against a reset that works only the first time, for instance one that loses track of a
  // part once it has been cleared.
  resetProgramState();
  for (const auto& c : cases) EXPECT_TRUE(c.cleared()) << c.name;
}

}  // namespace
