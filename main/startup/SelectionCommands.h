#pragma once
// The commands a browser runs on its selected items: the encyclopedia dialog's item check,
// verification, relation assertion and CSV export through the engine library, and user macros
// from the pick lists of the macro projects "ExplorerMacros" (once per item) and
// "SymbolMacros" (once per argument).
//
// items: the browser's collection of selected items, each answering Id, Class (major type) and
// Type (minor type). Results are by reference: the engine operations set them to whether the
// engine succeeded (False on any error); the macro runs set them to False on an error and
// otherwise leave them as given. Nothing is shown or logged by these operations. The pick lists
// and the symbol macros are the macro floor's (main/macros/MacroPickLists.h).
#include "main/macros/MacroPickLists.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace qx::main {

// Sets stop to True when the encyclopedia dialog component refuses an item of major type 3,
// minor type 798 (its item query answers 0); an error ends the walk with stop as it was.
void CheckBrowserItems(const QVariant& items, bool& stop);
// VerifyEncySelectedItems (mode 1 when `mode` is not 0, else 0).
void VerifySelectedItems(const QVariant& items, qint16 mode, bool& result);
// AssertRelsForSelectedItems.
void AssertRelationsOfSelection(const QVariant& items, bool& result);
// ExportCSVForSelectedItems with one "id,major,minor" line per item.
void ExportSelectionToCsv(const QVariant& items, bool& result);
// Pick list of the explorer macros (message 846) next to the mouse; the chosen macro runs
// through QXUI.ExecuteMacro once per item, with the item's id as decimal text.
void RunExplorerMacro(const QVariant& items, bool& result);
}  // namespace qx::main
