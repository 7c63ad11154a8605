/*
 * Keeps the macro state of the process and makes its host container on first demand.
 * ContainerSwitches stores nothing itself but reads and writes the container's flags, so it
 * follows a container made after a reset.
 */
#include "main/macros/MacroState.h"

#include "main/infrastructure/ProgramState.h"

namespace qx::main {
namespace {

// Assigning a fresh state drops its hold on the container; the next EnsureHostContainer makes a
// new one with all switches false.
void resetMacroState() { macroState() = MacroState{}; }

class ContainerSwitches final : public AutoMacroSwitches {
 public:
  void SetAutoMacroSwitches(bool runTemporary, bool runPermanent, bool block) override {
    const qx::com::Ptr<macros::HostContainer> container = EnsureHostContainer();
    container->bRunTemporaryAutoMacros = runTemporary;
    container->bRunPermanentAutoMacros = runPermanent;
    container->bBlockAutoMacros = block;
  }
  bool RunTemporaryAutoMacros() override { return EnsureHostContainer()->bRunTemporaryAutoMacros; }
};

}  // namespace

MacroState& macroState() {
  // The program state is made first so that it outlives this one.
  static MacroState& s = []() -> MacroState& {
    state();
    // Registered once, since the initializer of a static runs a single time.
    addStateReset(&resetMacroState);
    static MacroState made;
    return made;
  }();
  return s;
}

qx::com::Ptr<macros::HostContainer> EnsureHostContainer() {
  MacroState& s = macroState();
  if (!s.gHostContainer) s.gHostContainer = qx::com::makePtr<macros::HostContainer>();
  return s.gHostContainer;
}

std::shared_ptr<AutoMacroSwitches> hostContainerSwitches() { return std::make_shared<ContainerSwitches>(); }

}  // namespace qx::main
