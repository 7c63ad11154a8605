#pragma once
// A click on an add-in's tool (an extension tool): the tool's extension record names the macro
// that the add-in registered for its tools; the click is packed into an array of six values and
// handed to that macro by reference:
//   0 no value, 1 the add-in's tool number, 2 the control type,
//   3 the tool's state: Checked (types 0 and 1), Text (2 and 3, combo and edit), Caption (4),
//   4 the record's cached text before the click (types 2 and 3; "" otherwise),
//   5 False; a macro of a combo or edit tool sets True to have the cached text written into
//     the tool, otherwise the tool's text goes into the record.
// Other control types run nothing. After a run the tool states are refreshed on the main
// window's next tick (gMenusDirty). A tool without a record raises 91; failures inside the
// macro are the macro runner's to report.
namespace qx::main {

class QXToolbar;
class QXToolbarTool;

void RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool);

}  // namespace qx::main
