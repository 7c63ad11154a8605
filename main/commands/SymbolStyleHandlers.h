#pragma once
// The Symbol Style band's handlers (recent fonts, clearing and tool states, colour pickers,
// pens, style texts and the named-style store), installed as the combo fillers'
// SymbolStyleCalls.
namespace qx::main {

void InstallSymbolStyleHandlers();

}  // namespace qx::main
