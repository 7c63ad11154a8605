#pragma once
// The selected symbols of the active diagram window, as the engine's symbol events report them:
// the window's colSelectedSyms (newest first, keyed "<handle>:"), the selection and
// referenced-by id the panes follow, and the refresh of the Symbol Style band.
#include <QtGlobal>

namespace qx::main {

inline constexpr qint32 kSymbolSelected = 256;
inline constexpr qint32 kSymbolDeselected = 257;
inline constexpr qint32 kSymbolTransformed = 66;

// What the deselection of the last symbol leaves: the panes cleared and no referenced-by id
// (-2).
struct SelectionPanes {
  bool panesCleared = false;
  qint32 refById = 0;
};
SelectionPanes& selectionPanes();

// A symbol selected (256) or deselected (257) in a diagram; a symbol changed (66): the band
// shows the selection's style again and, when it is the one selected symbol, the panes show it
// again. Other event codes do nothing.
// Run-time errors of a step are passed over.
void ShowObjectIdentifier(qint32 diagram, qint32 symbol, qint32 event);

}  // namespace qx::main
