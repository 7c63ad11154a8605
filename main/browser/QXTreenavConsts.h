#pragma once
// The browser command codes of the tree-browser control and the menu ids (the N of the tool
// QXIDM_<N>) that stand for them on the command bars, both ways; and the codes of the QUILL
// popup of the browser windows.
#include <QtGlobal>

namespace qx::main {

// The menu id of a browser command code; -1 when the code has none.
qint32 BrowserCommandToMenuID(qint32 code);
// The browser command code of a menu id; -1 for ids that are not translated back (829, 832,
// 834, 837, 900) and for any id without a code.
qint32 MenuIDToBrowserCommand(qint32 id);
// True exactly for the codes 41 to 49: item k of the QUILL popup stands for code 41 + k.
bool IsQUILLMenuCommand(qint16& code);

}  // namespace qx::main
