#pragma once
// The draw-menu state of the menu building: which bands and popups the draw-menu machinery
// made, and the stereotype groups of the draw tools. One object for the program; the draw-band
// and draw-menu routines fill it, the tool removal and the enable callback read it, and tests
// begin from an empty one with resetDrawMenuState().
//
// Both maps are string-keyed and enumerate in insertion order (Scripting.Dictionary, binary
// comparison); the order matters where a routine walks them.
#include "platform/com/Dictionary.h"
#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class QXToolbarBand;
class QXToolbarTool;

struct DrawMenuState {
  // Key: diagram type in decimal + mode text + tool name; item: the command id (Long) of the
  // top-level tool of the stereotype group the tool belongs to. Null until the draw bands are
  // first built, and again after they are dropped.
  qx::com::Ptr<qx::com::Dictionary> gDrawToolIds;
  // The names of the bands and popups the draw-menu machinery made, each mapped to itself.
  // Null until first used (DrawBandNames() makes it).
  qx::com::Ptr<qx::com::Dictionary> gDrawBandNames;

  // The build state of the draw band being filled by the engine's appends (DrawBands.h).
  QString gDrawTopTool;            // the current stereotype top-level tool
  QString gDrawSubBand;            // the sub-band of the open stereotype group; "" when none
  qint32 gDrawTopCommandId = 0;    // the command id of the current top-level tool
  qint32 gNextDrawToolId = 39001;  // the tool id of the next group popup (39001 to 59999)
  bool gDrawIdsExhaustedShown = false;
  qint32 gPendingPictureToolId = 0;  // a draw popup still to take its first sub-tool's picture
  QString gPendingPictureBand;       // the band that popup lies in
  qx::com::Ptr<QXToolbarTool> gPendingTopTool;  // the popup still to take its group's command
  // The append callback's own: the top-level tool of the current group has been swapped for
  // the group's popup tool (once per run of stereotype variants).
  bool gDrawTopToolSwapped = false;
  // The diagram type whose draw menu the engine is filling (0: the active one).
  qint32 gDrawMenuDiagramType = 0;
};

DrawMenuState& drawMenuState();
// Back to the start: neither map exists.
void resetDrawMenuState();

// gDrawBandNames, made empty on first use.
qx::com::Dictionary& DrawBandNames();
// True when the name is in gDrawBandNames (false while it does not exist).
bool IsDrawBandName(const QString& name);

// The key of a draw tool in gDrawToolIds for the active diagram: its type in decimal, the
// selected mode text and the tool name, joined without separators.
QString DrawToolKey(const QString& toolName);
// The command id gDrawToolIds holds under the key; 0 for a key it does not hold or when it does
// not exist. Never fails and adds nothing.
qint32 DrawToolGroupId(const QString& key);

// The draw sub-band registered for the key (DrawToolKey of a draw tool): the band
// "TB_" + active diagram type + mode text + "TB_" + the group's command id of the main window's
// toolbar. Null when the key has no group or there is no such band. Never fails.
QXToolbarBand* FindDrawSubBand(const QString& key);

}  // namespace qx::main
