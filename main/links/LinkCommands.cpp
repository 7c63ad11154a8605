#include "main/links/LinkCommands.h"

#include "main/links/OSLCUpdate.h"

namespace qx::main::oslc {

CommandTable linkCommands() {
  using C = CommandClick;
  static constexpr CommandRow rows[] = {
      // Providers, change management and the global configuration.
      {"QXIDM_825", [](C&) { ConfigureOSLCProviders(); }},
      {"QXIDM_10054", [](C&) { ConfigureOSLCChangeManagement(); }},
      {"QXIDM_921", [](C&) { SelectOSLCGlobalConfiguration(); }},
      // Links of the selected symbols and of the active diagram.
      {"QXIDM_826", [](C&) { CreateSymbolCMLinks(); }},
      {"QXIDM_827", [](C&) { CreateDiagramCMLink(); }},
      {"QXIDM_828", [](C&) { CreateSymbolAMLinks(); }},
      {"QXIDM_829", [](C&) { CreateDiagramAMLink(); }},
      {"QXIDM_831", [](C&) { CreateSymbolRMLinks(); }},
      {"QXIDM_832", [](C&) { CreateDiagramRMLink(); }},
      {"QXIDM_833", [](C&) { ShowSymbolIncomingOSLCLinks(); }},
      {"QXIDM_834", [](C&) { ShowDiagramIncomingOSLCLinks(); }},
      {"QXIDM_836", [](C&) { RemoveSymbolOSLCLinks(); }},
      {"QXIDM_837", [](C&) { RemoveDiagramOSLCLinks(); }},
      // The recent links menu.
      {"QXIDM_900", [](C&) { ClearRecentOSLCLinks(); }},
  };
  return rows;
}

}  // namespace qx::main::oslc
