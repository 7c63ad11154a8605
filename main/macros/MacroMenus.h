#pragma once
// Macro items in the main window's menus, for automation clients (the macro-menu members of
// Application and Dizuv): macro items before an item or at the top of a menu, popups of their
// own, separators, pictures, help ids, and hiding an item again. Menus are bands of the
// toolbar: a menu title names the band "id_" + its normalised caption or, failing that, the
// macro popup band "MAC_POPUP_" + its upper-case normalised caption. Every item is a macro tool
// (MacroTools.h) of the macro category with an id from the pool; placements are marked and
// carried out by the pending tool updates.
//
// Every argument is by reference and left as it was, except "#TOP#" as the before-caption
// (insert at the top), which comes back empty. Nothing raises: failures give -1.
#include <QString>
#include <QVariant>

namespace qx::main {
class QXToolbar;
}

namespace qx::main::macros {

// 0 when the item was placed in the menu, else -1 (no such menu: the tool is only marked
// shown). With an empty tag the macro's own tool is used when it exists (renamed everywhere to
// the caption); otherwise the tool "MAC_<name>:<caption>" carries the tag as its macro
// argument.
qint32 InsertMacroItemInMenu(QString& MacroName, QString& MacroItemCaption, QString& InMenuTitleCaption,
                             QString& BeforeMenuItemCaption, QString& Tag, bool& bAfterSeparator, bool& bPopup);
qint32 InsertPopupMenuItemInMenu(QString& PopUpName, QString& InMenuTitleCaption, QString& BeforeMenuItemCaption,
                                 bool& bAfterSeparator);
// 0 after making the popup (a popup of that name never placed in a menu is replaced); -1 for
// an empty name or on an error.
qint32 CreatePopUpMenu(QString& PopUpName, QString& BmpFileName);
// The popup, its band and the band's tools go for good: DeleteMacroTool's result.
qint32 RemovePopUpMenu(QString& PopUpName);
// Hides the macro tool (id 31000 to 39000) with that caption; other tools are left alone.
// Always -1.
qint32 RemoveItemFromMenu(QString& ItemCaption, QString& FromMenuTitleCaption);
// 0 when the menu holds an item with that caption (marked to start a group when the flag
// converts to True; False leaves a mark in place), else -1.
qint32 SetSeparatorBefore(QString& ItemCaption, QString& FromMenuTitleCaption, QVariant& bHasSeparator);
// The macro's own tool takes its picture from the file (a missing tool is ignored).
qint32 AssignBitmapToMacroTool(QString& MacroName, QString& BmpFileName);
// With a caption the tool "MAC_<name>:<caption>" (made when missing, not placed), else the
// macro's own tool, takes the help context id.
qint32 AssignHelpIdToMacroTool(QString& MacroName, qint32& HelpId, QString& Caption);
// Every instance of the named tool in every band takes the caption.
void FindMacroMenuTool(QXToolbar* toolbar, const QString& toolName, const QString& caption);

}  // namespace qx::main::macros
