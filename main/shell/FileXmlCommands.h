#pragma once
// File > Import and File > Export: XML files (or an asset) and BPMN archives, through the
// explorers' own import and export commands.
class QWidget;

namespace qx::main {

// Exports what the user has chosen: the items selected in the active views explorer, else the
// diagram of the active diagram window; says what to choose when there is neither.
void RunFileExport(QWidget* activePane, bool bpmn);
// Imports XML files or an asset (bpmn false), or a BPMN archive.
void RunFileImport(bool bpmn);

}  // namespace qx::main
