#pragma once
// The pieces of the toolbar files that work on their XML alone: finding elements by an
// attribute value, the version text and the copy-aside name of a rejected user toolbar file,
// the shortcut grammar of tool definitions, and the two edits the loader makes on a user
// toolbar file before the command bars get it (macro tools renumbered, run-time controls
// dropped).
//
// Names and titles found in the files (tool names, bar titles, band names) can hold any
// character, an apostrophe among them: elements are selected by a fixed path and their
// attribute is compared here, never spliced into an XPath expression.
#include "platform/com/ComError.h"

#include "platform/xml/Document.h"
#include "platform/xml/Error.h"
#include "platform/xml/Node.h"

#include <QList>
#include <QString>

namespace qx::main {

// ---- selecting -----------------------------------------------------------------------------

// The elements that the fixed path selects from the context and whose attribute equals the
// value exactly, in document order.
QList<qx::xml::Node> ElementsWhere(const qx::xml::Node& context, const QString& path, const QString& attribute,
                                   const QString& value);
// The first of them; an empty node when there is none.
qx::xml::Node FirstElementWhere(const qx::xml::Node& context, const QString& path, const QString& attribute,
                                const QString& value);
// The catalogue of designed controls of a designer state: its Control elements.
QList<qx::xml::Node> CatalogueControls(const qx::xml::Node& document);

// An error caught while a toolbar file is read or written, as a COM error: a COM error as it
// is; an error of the XML layer as 91 for an empty node, otherwise E_FAIL with its message.
qx::com::ComError AsComError(const std::exception& error);

// Holds user-interface updates back (gUIHeldBack) while a toolbar file is loaded or saved,
// and lets them go again on every way out, so that the menu timer applies tool updates
// afterwards whatever happened.
class ToolbarUpdateHold {
 public:
  ToolbarUpdateHold();
  ~ToolbarUpdateHold() { release(); }
  void release();
  ToolbarUpdateHold(const ToolbarUpdateHold&) = delete;
  ToolbarUpdateHold& operator=(const ToolbarUpdateHold&) = delete;
};

// ---- version controls ----------------------------------------------------------------------

// The version text of the running program: "V", major, "_", minor, "_", third number.
QString ProgramVersionText();
// True for a version text of the form "V<n>_<n>_<n>" (decimal digits only).
bool IsWellFormedVersionText(const QString& text);
// Where a rejected user toolbar file is copied: its path, ".", and the version caption found
// in it when that is a well-formed version text, else a fixed suffix. Never a path in
// another folder.
QString RejectedCopyPath(const QString& path, const QString& versionCaption);

// ---- shortcuts -----------------------------------------------------------------------------

// A key binding of the ShortcutKey grammar: modifier flags (16 Alt, 8 Control, 4 Shift) and a
// virtual-key code (0: no key).
struct ShortcutBinding {
  qint32 flags = 0;
  qint32 key = 0;
};
// Parts separated by "+", compared without regard to case: ALT, CONTROL and SHIFT add their
// flags, DELETE is 46, F1 to F12 are 112 to 123, any other part gives the code of its first
// character in upper case; of several keys the last counts.
ShortcutBinding ParseShortcutText(const QString& text);
// The extra bindings an F1 shortcut gets before its own: Control+Shift and Control combined
// with its flags.
QList<ShortcutBinding> F1CompanionBindings(const ShortcutBinding& binding);

// ---- macro tools and run-time controls ------------------------------------------------------

// The macro tools ("MAC_" names) that stand on a bar keep their ids, in every control and in
// their icon set; one whose id lies outside the macro tool-id pool (31000 to 39000) or belongs
// to a tool before it gets a new id from the macro host's pool, never one kept. The macro tools
// that stand only in the catalogue go, with the pop-up bar titled with their name and their
// icon sets. Errors (a macro control whose Id is not numeric, a failing pool) reach the caller.
void RenumberMacroTools(qx::xml::Document& document);
// Drops the controls with shell-internal ids (and the pop-up bars they open) from the bars
// titled "id_Draw", "id_DrawLine", "id_DrawNode", "Draw" and "Controls": the menu building
// makes them anew at run time.
void StripRuntimeControls(qx::xml::Document& document);
void StripRuntimeControlsOfBar(qx::xml::Document& document, const QString& title);

}  // namespace qx::main
