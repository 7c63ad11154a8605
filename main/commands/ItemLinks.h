#pragma once
// Following the item links that Copy Link puts on the clipboard ("qxmodeler:item?..."): a link
// dropped on the main window or typed into the search box opens the item it names (a diagram
// in its window, a definition in its dialog) when it names an item of the open encyclopedia.
#include <QString>

namespace qx::main {

// Whether the text is such a link.
bool IsItemLink(const QString& text);
// Opens the item the link names; a link of another encyclopedia, or to an item that is not
// there, is refused with a message that says so. False when the text is no link or the item was
// not opened.
bool FollowItemLink(const QString& text);

}  // namespace qx::main
