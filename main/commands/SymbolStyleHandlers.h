#pragma once
// The Symbol Style band's handlers that are built (colour pickers, pens, style texts and the
// named-style store), installed as the combo fillers' SymbolStyleCalls. The recent-font list and
// the band's tool states keep the stand-in's answers until their handlers are built.
namespace qx::main {

void InstallSymbolStyleHandlers();

}  // namespace qx::main
