// PLACEHOLDER until the restore commands are merged: the popup offers no restore entry and
// command 165 does nothing. Delete this file when RestoreSelectedVersions and
// CanRestoreSelection get their real bodies.
#include "main/history/frmObjectHistory.h"

namespace qx::main {

void frmObjectHistory::RestoreSelectedVersions() {}

bool frmObjectHistory::CanRestoreSelection() { return false; }

}  // namespace qx::main
