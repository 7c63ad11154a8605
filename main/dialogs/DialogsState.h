#pragma once
// The dialogs' program-wide state: the tips of the day counted at start-up. One instance per
// process, reached through dialogsState(); it is put back to empty with the program state
// (resetProgramState).
#include <QtGlobal>

namespace qx::main {

struct DialogsState {
  // ---- tips of the day (QTips.h)
  qint32 gTipCount = 0;  // tips in the tips file, counted once at start-up
};

// The one instance.
DialogsState& dialogsState();

}  // namespace qx::main
