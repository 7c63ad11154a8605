#pragma once
// Engine menus mirrored on the main window's command bars: every engine menu (a menu handle of
// the menu table) is shown as a band and every item as a tool of the main tool collection.
//
// Names: a command item is "QXIDM_" + its command id (id 252 gives "" and is never mirrored); a
// popup item is "id_" + its normalised text, and the band of its menu carries the same name; a
// popup below the engine's draw menus whose "id_" band does not exist (yet) is named per
// diagram type and mode ("id_" + type + mode text + text); a separator is "separator".
//
// Tools are placed through InsertToolInBand, which marks them to be shown (the pending-update
// pass shows them) and sets the placed mark 0x40; a tool with that mark is not placed twice.
// Band and tool lookups that may fail count as "not found"; any other command-bar error reaches
// the caller (the engine menu callbacks log it).
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class QXToolbar;
class QXToolbarBand;
class QXToolbarTool;
class QXToolbarTools;

// ---- naming ---------------------------------------------------------------------------------
// True when the handles are equal (valid or not) or target is the menu of a popup anywhere below
// menu.
bool IsSubMenuOf(qint32 menu, qint32 target);
// The tool name of one item: with MF_BYPOSITION in flags item is a 0-based position, else the
// command id itself. A popup (id -1, also a position past the end) gives "id_" + normalised text.
QString GetMenuItemToolName(qint32 menu, qint32 item, qint32 flags);
// "QXIDM_" + id in decimal; "" for 252.
QString ToolNameFromID(qint32 id);
// The name of the band that mirrors target, a popup's menu somewhere below root; "" when not
// found (the root itself included). Callers pass gEngineMainMenu and false.
QString GetMenuBandName(qint32 root, qint32 target, bool drawMenu = false);

// ---- placement ------------------------------------------------------------------------------
// Puts the tool into the named band of the main toolbar at the 0-based position (-1 or past the
// end: at the end), hidden and marked to be shown. In the main-menu band the tool takes the
// category of string 46061; a tool outside the custom category (string 431) gets the placed
// mark. A band that is not there raises.
void InsertToolInBand(const QString& bandName, qint32 position, QXToolbarTool* tool);
// Places a tool in front of the tool named beforeName (at the top or the end when beforeName is
// empty). True when placed or already placed (then only marked to be shown); False when the
// before-tool was not found, reported with -QAReporting. In a tool-check run force becomes True
// when the band does not hold the tool yet.
bool InsertInMenuExt(QXToolbar* toolbar, QXToolbarBand* band, const QString& beforeName, QXToolbarTool* tool,
                     bool atTop, bool moveSeparator, bool& force);
// Inserts the tool in front of the first tool named beforeName in the band or, depth first, in
// the sub-bands of its popup tools. With moveSeparator (top level only) a separator mark of the
// found tool (and the separator shown in front of it) moves to the inserted one. False when not
// found.
bool InsertToolBefore(QXToolbar* toolbar, QXToolbarBand* band, const QString& beforeName, QXToolbarTool* tool,
                      bool moveSeparator = false);
// Puts an instance of the main tool newName in front of every tool named beforeName in every
// band of the main toolbar. Always False.
bool InsertToolBeforeEach(const QString& newName, const QString& beforeName);
// Every instance of the named tool in every band of the toolbar gets the caption.
void SetToolCaptionInBands(QXToolbar* toolbar, const QString& name, const QString& caption);

// ---- whole menus ----------------------------------------------------------------------------
// Mirrors every item of the engine menu into the named band, popups recursively into their own
// bands: tools are created (CreateMenuTool), checked and marked enabled or disabled from the
// item's state, placed at the end when new, and marked to be shown; a separator marks the next
// newly placed tool (0x1) and shows in front of its instance on the band. AddMenuItem only
// forwards.
void AddMenuItemToBand(QXToolbar* toolbar, const QString& bandName, qint32 menu);
void AddMenuItem(QXToolbar* toolbar, const QString& bandName, qint32 menu);
// Takes the mirror of the menu's items away, recursively: a popup that is in the main-menu band
// is marked disabled, any other tool hidden. With a filter ("id_" + normalised text) only the
// first matching item (and what is below it) is processed. The band name is not read.
void RemoveMenuItemFromBand(QXToolbar* toolbar, const QString& bandName, qint32 menu, const QString& filter);

// ---- tool creation --------------------------------------------------------------------------
// Creates (or refreshes) the tool `name` of the main tool collection. toolId -1 takes a fresh
// internal id, -2 a fresh macro tool id. A popup tool gets a sub-band of its name (band style 1
// with split, else 5) and the picture given (if any). A new tool's caption is the caption up to
// its first Tab, its tooltip that without accelerator marks. An existing tool is refreshed
// (caption unless popup, or for -2 unless it has one; tooltip; enabled) and answers False when
// it carries the placed mark; a popup whose band name is taken answers False and makes nothing
// (outputs untouched). Errors making a plain tool are logged ("ToolbarError1 - sSubID = name")
// and the steps go on.
bool CreateMenuTool(QXToolbar* toolbar, bool popup, qint32 toolId, const QString& name, const QString& caption,
                    const QString& category, const QString& picture, qint32& resultId,
                    qx::com::Ptr<QXToolbarTool>& resultTool, bool split = false);
// The number of leading draw tools ("TB_"), internal tools and draw-menu popups of the
// collection; empty for no collection.
QVariant FindFirstRegularToolIndex(QXToolbarTools* tools);
// The first tool with that id whose sub-band holds a tool takes the picture of that sub-band's
// first tool.
void CopyFirstSubToolPicture(QXToolbarTools* tools, qint32 toolId);
// Re-creates the command tool of uID ("QXIDM_" + uID) with the caption, the tooltip (the caption
// when empty, handed back) and the category of string 431; its picture is the clone tool's when
// a clone name is given (none: style 1), else the picture object. Failing steps are logged
// ("Error creating custom tool - CreateCustomTool1 - uID = id") and the steps go on.
void CreateCustomTool1(qint32 uID, const QString& caption, QString& toolTip, const QVariant& picture,
                       const QString& cloneName);

}  // namespace qx::main
