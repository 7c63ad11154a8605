/*
 * Builds the toolbar bands of drawing tools for the active diagram type, fills them tool by tool
 * and puts them back. RebuildDrawMenu places one tool per call: a tool placed on its own becomes
 * the top tool, and later calls with newGroup gather under it in a popup that CreateDrawSubband
 * makes. The top tool must therefore come before its group, and drawMenuState carries it from call
 * to call. SetDrawMenuCaption and RefreshDrawBand exchange the general id_Draw popup and the one
 * of a diagram type, and RestoreDrawMenus undoes the whole.
 */
#include "main/menus/DrawBands.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"

#include <exception>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Ptr;

constexpr qint32 kStringIdsExhausted = 328;
constexpr qint32 kStringDrawCaption = 55218;
constexpr qint32 kStringCustomCategory = 431;
constexpr qint32 kFirstDrawToolId = 39001;
constexpr qint32 kLastDrawToolId = 59999;
constexpr qint32 kPopupBand = 2;
constexpr qint32 kToolbarBand = 0;
constexpr qint32 kBandStyleTools = 5;
constexpr qint32 kBandStyleSplit = 1;
constexpr qint32 kStylePicture = 2;

// The two names below begin with this one too, so a test by prefix has to except them.
const QString kDraw = QStringLiteral("id_Draw");
const QString kDrawLine = QStringLiteral("id_DrawLine");
const QString kDrawNode = QStringLiteral("id_DrawNode");

// Raises an error instead of giving null, so callers use the result unchecked. Inside
// ignoreComError a missing toolbar just ends the step.
QXToolbar* atb() {
  QXToolbar* toolbar = MainToolbar();
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return toolbar;
}

template <typename T>
T* require(T* object) {
  if (!object) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return object;
}

// Gives null when the lookup raises an error, including when there is no main toolbar.
QXToolbarBand* bandQuietly(const QString& name) {
  QXToolbarBand* band = nullptr;
  qx::com::ignoreComError([&] { band = atb()->Bands()->find(name); });
  return band;
}

Ptr<QXToolbarTool> mainTool(const QString& name) { return atb()->Tools()->lookup(QVariant(name)); }

QString activeTypeAndMode() { return QString::number(GetActiveDiagramType()) + GetSelectedModeText(); }

// The name joins type, mode and top command, so each combination has its own group: type 7, mode
// text "M" and command 299 give "TB_7MTB_299".
QString groupName(qint32 topCommandId) {
  return QStringLiteral("TB_") + activeTypeAndMode() + QStringLiteral("TB_") + QString::number(topCommandId);
}

qint32 firstRegularIndex(QXToolbarTools* tools) { return FindFirstRegularToolIndex(tools).toInt(); }

// Removes every instance of tools matching the test from every band, last to first.
template <class Test>
void removeFromEveryBand(Test&& test) {
  // The bands taken at once rather than each by its position (removing tools adds none).
  for (const QVariant& listed : atb()->Bands()->enumerate()) {
    QXToolbarTools* tools = require(qx::com::toPtr<QXToolbarBand>(listed).get())->Tools();
    // Removing a tool shifts those after it, so the walk runs backwards: after index 2 is removed,
    // indexes 1 and 0 still name the same tools.
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const QString name = tools->nameAt(i);
      if (!name.isEmpty() && test(name)) tools->Remove(QVariant(i));
    }
  }
}

// Takes every type's draw popup (a name after id_Draw other than the fixed bands') off every
// band and places the popup `perType` before each id_Draw, in one walk over the bands' tools,
// last to first (a band added on the way is still visited, after them).
void replaceDrawPopups(const QString& perType) {
  QXToolbar* toolbar = atb();
  Ptr<QXToolbarTool> popup;
  // When the popup cannot be found it stays null: the other types' popups are still removed, but
  // nothing is put in their place.
  qx::com::ignoreComError([&] { popup = toolbar->Tools()->lookup(QVariant(perType)); });
  QXToolbarBands* bands = toolbar->Bands();
  const QVariantList listed = bands->enumerate();
  // Count is read again on each round, so bands added meanwhile are reached; they lie beyond the
  // list taken at the start and are fetched by position.
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band = b < listed.size() ? qx::com::toPtr<QXToolbarBand>(listed[b]).get() : bands->Item(b);
    QXToolbarTools* tools = require(band)->Tools();
    // Going backwards also keeps the new popup from being visited. With id_Draw at 3, the popup
    // goes in at 3 and id_Draw moves to 4, and the walk goes on at 2.
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const QString name = tools->nameAt(i);
      if (!name.startsWith(kDraw)) continue;
      if (name == kDraw) {
        if (popup) tools->add(popup->toolID(), perType, true, false, true, i);
      } else if (name != kDrawLine && name != kDrawNode) {
        tools->Remove(QVariant(i));
      }
    }
  }
}

// The popup tool of gDrawMenuBand, made when missing (caption string 55218, its band hidden
// and fixed).
void makeDrawPopup(const QString& name) {
  qint32 id = 0;
  Ptr<QXToolbarTool> tool;
  // CreateMenuTool fills in id and tool, and the band is then made under the same id. When it
  // returns false, the caption and the band are left alone.
  if (CreateMenuTool(atb(), true, -1, name, QString(), QStringLiteral("General"), QString(), id, tool)) {
    tool->setCaption(LocalString(kStringDrawCaption));
    qx::com::ignoreComError([&] {
      QXToolbarBand* band = require(atb()->Bands()->Add(name, kPopupBand, id, kBandStyleTools));
      band->setCustomizable(false);
      band->setVisible(false);
      band->setCloseable(false);
    });
  }
}

// The main window's SQXtbUpdating for the life of the guard; its clearing cannot fail.
struct ToolbarUpdating {
  ToolbarUpdating() {
    try {
      mainToolbarCalls().SetToolbarUpdating(true);
    } catch (const ComError&) {
    }
  }
  // An exception that leaves a destructor ends the program, so the error is dropped here.
  ~ToolbarUpdating() {
    try {
      mainToolbarCalls().SetToolbarUpdating(false);
    } catch (const ComError&) {
    }
  }
};

}  // namespace

void CreateDrawBands() {
  if (menusState().gDrawBandsCreated) return;
  QXToolbarBand* band = bandQuietly(menusState().gDrawToolbarBand);
  if (!band) band = require(atb()->Bands()->Add(menusState().gDrawToolbarBand, kToolbarBand, 0, kBandStyleTools));
  band->setVisible(menusState().gShowDrawToolbox);
  SetInitialToolStates(true);
  commandBarsState().gMenusDirty = true;
  // Set last, so that when a step above raises an error the next call runs again; it then finds
  // the band and does not add a second one.
  menusState().gDrawBandsCreated = true;
}

void CreateDrawSubband(const QString& bandName, bool checked) {
  DrawMenuState& d = drawMenuState();
  // The group's popup is already in place. RebuildDrawMenu clears this name when it places a new
  // top tool, so the first tool of a group builds the popup and the others share it.
  if (!d.gDrawSubBand.isEmpty()) return;
  WriteLog(QStringLiteral("Creating Draw subband active form is unknown"));
  QXToolbar* toolbar = atb();
  QXToolbarTools* tools = require(toolbar->Bands()->Item(bandName))->Tools();
  // The popup takes the top tool's place in the band. The position is worked out after the
  // removal, since that shifts the tools behind it. When no tool stands at that position, for
  // example 0 in an emptied band, -1 is passed to Insert instead.
  tools->Remove(QVariant(d.gDrawTopTool));
  qint32 position = firstRegularIndex(tools);
  if (tools->Count() <= position) position = -1;
  const QString group = groupName(d.gDrawTopCommandId);
  if (!BandExists(toolbar->Bands(), group)) {
    QXToolbarBand* sub = require(toolbar->Bands()->Add(group, kPopupBand, d.gNextDrawToolId, kBandStyleSplit));
    sub->setIsCustomizable(false);
    const Ptr<QXToolbarTool> top = require(mainTool(d.gDrawTopTool).get());
    // The top tool becomes the first entry of its own group; RebuildDrawMenu later copies the
    // picture of entry 0.
    sub->Tools()->Insert(-1, top.get());
    sub->setCaption(top->Caption());
    if (!d.gDrawToolIds) d.gDrawToolIds = qx::com::makePtr<qx::com::Dictionary>();
    d.gDrawToolIds->Add(activeTypeAndMode() + d.gDrawTopTool, d.gDrawTopCommandId);
    if (ToolExists(toolbar->Tools(), group)) {
      if (commandLineOptions().gQAReporting)
        ShowMessage(QStringLiteral("The stereotype top level tool already exists. This could be an error."));
    } else {
      // The popup tool has the same id as the band made above, so the counter moves on only after
      // both have used it. It stops at 59999 and does not leave the range, and the message about
      // this is shown once.
      toolbar->Tools()->add(d.gNextDrawToolId, group, true, false);
      if (d.gNextDrawToolId < kLastDrawToolId) {
        ++d.gNextDrawToolId;
      } else if (!d.gDrawIdsExhaustedShown) {
        d.gDrawIdsExhaustedShown = true;
        ShowMessage(LocalString(kStringIdsExhausted), 16);
      }
    }
    const Ptr<QXToolbarTool> popup = require(mainTool(group).get());
    popup->setEnabled(true);
    popup->setChecked(checked);
    popup->setSubBand(sub);
    popup->setCaption(top->Caption());
    popup->setToolTipText(top->ToolTipText());
    popup->SetPicture(QVariant(d.gDrawTopCommandId));
  }
  if (!ToolExists(toolbar->Tools(), group))
    ShowMessage(QStringLiteral("The stereotype top level tool is missing. This could be an error."));
  const Ptr<QXToolbarTool> popup = require(mainTool(group).get());
  popup->setVisible(false);
  ShowTool(toolbar, popup.get(), true);
  tools->Insert(position, popup.get());
  // The command is set on the instance found in the band, so that the popup there carries the top
  // tool's command.
  const Ptr<QXToolbarTool> placed = tools->lookup(QVariant(group));
  require(placed.get())->setExecCommandID(QString::number(d.gDrawTopCommandId));
  // From here on the group stands for the top tool. The top command id stays as it was, because
  // later tools of the group are filed under it.
  d.gDrawTopTool = group;
  d.gDrawSubBand = group;
}

// Take calls for A alone, then B and C with newGroup, then D alone. A is placed and becomes the
// top tool. B makes the popup, which replaces A in the band and holds A and B. C finds the popup
// and joins it. D is placed beside it, becomes the new top tool and clears gDrawSubBand, so the
// next group gets its own popup.
void RebuildDrawMenu(const QString& bandName, qint32 commandId, bool checked, bool, bool newGroup) {
  DrawMenuState& d = drawMenuState();
  const QString name = ToolNameFromID(commandId);
  // Without a dictionary the numbering starts again at 39001. RestoreDrawMenus drops the
  // dictionary when the menus are not cached.
  if (!d.gDrawToolIds) {
    d.gDrawToolIds = qx::com::makePtr<qx::com::Dictionary>();
    d.gNextDrawToolId = kFirstDrawToolId;
  }
  QXToolbar* toolbar = atb();
  QXToolbarTools* tools = require(toolbar->Bands()->Item(bandName))->Tools();
  qint32 position = firstRegularIndex(tools);
  if (commandLineOptions().gQAReporting && commandId == 299 && position >= 1)
    ShowMessage(QStringLiteral("The drawing menu is being redrawn, but there are drawing tools already in it.\r\n"
                               "This could be an error"));
  // In this band tools are added at the end, not at the first regular position.
  if (bandName == kDrawLine) position = tools->Count();
  bool placed = false;
  if (newGroup) {
    // Must come first: it sets gDrawSubBand, which the lines below use to find the group's band.
    CreateDrawSubband(bandName, checked);
    const Ptr<QXToolbarTool> tool = require(mainTool(name).get());
    if (tool->Style() != kStylePicture)
      qx::com::ignoreComError([&] {
        QXToolbarBand* sub = require(toolbar->Bands()->Item(d.gDrawSubBand));
        tool->CopyPicture(require(sub->Tools()->itemAt(0).get()));
      });
    QXToolbarTools* subTools = require(toolbar->Bands()->Item(d.gDrawSubBand))->Tools();
    Ptr<QXToolbarTool> inSub;
    // The lookup raises an error when the tool is not there. Ignoring it leaves inSub null, which
    // means that the tool must be inserted.
    qx::com::ignoreComError([&] { inSub = subTools->lookup(QVariant(name)); });
    if (!inSub) subTools->Insert(-1, tool.get());
    tool->setChecked(checked);
    tool->setEnabled(true);
    const QString key = activeTypeAndMode() + name;
    // A tool filed before under this type and mode is moved to the present top command.
    if (d.gDrawToolIds->Exists(key))
      d.gDrawToolIds->put_Item(key, d.gDrawTopCommandId);
    else
      d.gDrawToolIds->Add(key, d.gDrawTopCommandId);
    placed = true;
  } else if (IsInternalToolID(commandId)) {
    const Ptr<QXToolbarTool> tool = require(mainTool(name).get());
    tool->setVisible(false);
    tool->setChecked(checked);
    tool->setEnabled(true);
    ShowTool(toolbar, tool.get(), true);
    Ptr<QXToolbarTool> inBand;
    qx::com::ignoreComError([&] { inBand = tools->lookup(QVariant(name)); });
    if (!inBand) tools->Insert(position, tool.get());
    SetToolSeparatorFlag(require(tools->lookup(QVariant(name)).get()), true);
    d.gDrawTopTool = name;
    d.gDrawTopCommandId = commandId;
    d.gDrawSubBand.clear();
    placed = true;
  }
  // A command that is neither in a group nor an internal tool places nothing, and the waiting
  // picture is kept for a later call.
  if (!placed || d.gPendingPictureToolId == 0) return;
  CopyFirstSubToolPicture(require(toolbar->Bands()->Item(d.gPendingPictureBand))->Tools(), d.gPendingPictureToolId);
  // A picture waiting for one of the id_Draw bands is copied into the main drawing band as well.
  if (d.gPendingPictureBand.startsWith(kDraw))
    CopyFirstSubToolPicture(require(toolbar->Bands()->Item(menusState().gDrawToolbarBand))->Tools(),
                            d.gPendingPictureToolId);
  // The waiting values are cleared once used, so the copy is made once. The waiting popup first
  // gets the command of the current top tool.
  d.gPendingPictureToolId = 0;
  if (d.gPendingTopTool) d.gPendingTopTool->setExecCommandID(QString::number(d.gDrawTopCommandId));
  d.gPendingTopTool = nullptr;
  d.gPendingPictureBand.clear();
}

void SetDrawMenuCaption(qint32 diagramType, const QString& modeText) {
  MenusState& s = menusState();
  if (!s.gCacheDrawMenus) return;
  // Errors are ignored as a block: the first one skips the steps after it, and the caller is not
  // told.
  qx::com::ignoreComError([&] {
    // The popup is made first (that reads no band's tools), then one walk over the bands takes
    // every other type's popup out and puts this one before each id_Draw.
    s.gDrawMenuBand = kDraw + QString::number(diagramType) + modeText;
    makeDrawPopup(s.gDrawMenuBand);
    replaceDrawPopups(s.gDrawMenuBand);
    // id_Draw is hidden, not removed: it marks the place where the next type's popup goes in.
    ShowTool(atb(), QVariant(kDraw), false);
  });
}

void RefreshDrawBand() {
  MenusState& s = menusState();
  if (s.gDrawMenuBand == kDraw) return;
  qx::com::ignoreComError([&] {
    // The order matters. The type's popup marks the place, so id_Draw is first taken out
    // everywhere, then put before each such popup, and only then are the popups removed. Removing
    // them first would lose the places.
    removeFromEveryBand([](const QString& n) { return n == kDraw; });
    const QString perType = s.gDrawMenuBand;
    InsertToolBeforeEach(kDraw, perType);
    removeFromEveryBand([&](const QString& n) { return n == perType; });
    // Changed only after the exchange has succeeded. After an error the old name remains, and the
    // next call tries again instead of returning at the top.
    s.gDrawMenuBand = kDraw;
    makeDrawPopup(kDraw);
    require(mainTool(kDraw).get())->setVisible(true);
  });
}

void RestoreDrawMenus() {
  if (!menusState().gDrawBandsCreated) return;
  // Made after the early return, so the main window is told of an update only when there is one,
  // and told of its end however the function is left.
  const ToolbarUpdating updating;
  // With cached menus the popups, their ids and the band names are kept for the next diagram.
  // Otherwise all of them go, and the tool ids start over.
  if (!menusState().gCacheDrawMenus) {
    RestoreBandFromBackup(kDraw);
    ClearDrawMenuCache();
    drawMenuState().gDrawToolIds = nullptr;
    DrawBandNames().RemoveAll();
  }
  for (const QString& band : {menusState().gDrawToolbarBand, kDrawLine, kDrawNode}) RestoreBandFromBackup(band);
  RefreshDrawBand();
  // Lets the next CreateDrawBands do its work again; until then a second restore returns at once.
  menusState().gDrawBandsCreated = false;
  commandBarsState().gMenusDirty = true;
}

void ResetDrawMenus() { RestoreDrawMenus(); }

void ClearDrawMenuTools() {
  QXToolbarTools* tools = atb()->Tools();
  // The category is compared as text in the user's language, so it finds tools whose category was
  // set from this same string.
  const QString custom = LocalString(kStringCustomCategory);
  // Backwards, because each removal shifts the tools behind it.
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    const Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (tool && tool->Category() == custom) tools->Remove(QVariant(tool->name()));
  }
}

}  // namespace qx::main
