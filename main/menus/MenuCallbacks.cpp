/*
 * Repeats the engine's menu changes on the toolbar's bands and tools. A callback turns the menu
 * handle into a band name and the item into a tool name, leaves early when there is nothing to
 * mirror, and then works in separately guarded steps, so one failure does not stop the next.
 * ProgramState holds the main menu handle and the current draw band names. DrawMenuState carries
 * what one append leaves for later ones, so the order in which items arrive matters. Menu resync
 * and context popups sit outside this step scheme and let errors through.
 */
#include "main/menus/MenuCallbacks.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/menus/DrawBands.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/com/ComError.h"

#include <exception>
#include <functional>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Ptr;

// A mask of two bits: tested with &, either grayed or disabled alone is enough to disable the
// tool.
constexpr qint32 MF_GRAYED_OR_DISABLED = 0x3;
constexpr qint32 MF_CHECKED = 0x8;
constexpr qint32 MF_POPUP = 0x10;
constexpr qint32 MF_BYPOSITION = 0x400;
constexpr qint32 MF_SEPARATOR = 0x800;
constexpr qint32 kDrawItemFlag = 0x10000;
constexpr qint32 kKeepItemsFlag = 0x20000;
constexpr qint32 kSymbolDepictionsCommand = 355;
constexpr qint32 kSplitPopupTool = 1;  // ControlType of a split button with a popup
constexpr qint32 kStringMainMenuBand = 55910;

const QString kDraw = QStringLiteral("id_Draw");
const QString kDrawLine = QStringLiteral("id_DrawLine");
const QString kDrawNode = QStringLiteral("id_DrawNode");

// The cast to unsigned keeps handles with the top bit set readable in the log: -1 prints as
// FFFFFFFF, not as a negative number.
QString hex(qint32 value) { return QString::number(quint32(value), 16).toUpper(); }
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString mainMenuBand() { return LocalString(kStringMainMenuBand); }

// Raises instead of returning null, so callers chain calls on the result without a test, and
// inside a step a missing toolbar ends just that step.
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

// A tool by its name (tool names are never plain numbers, so no position is looked for).
Ptr<QXToolbarTool> mainTool(const QString& name) { return atb()->Tools()->item(name); }
// Raises when the band is missing; bandQuietly is the variant for callers that can do without it.
QXToolbarBand* bandNamed(const QString& name) { return require(atb()->Bands()->Item(name)); }

// One engine callback: each step that fails writes the callback's log line (as it reads at
// that moment) and the callback goes on with the next step. The line's maker is kept as given
// (no function wrapper to allocate: the engine calls back once per menu item).
template <class LogLine>
class Callback {
 public:
  explicit Callback(LogLine logLine) : logLine_(std::move(logLine)) {}

  // Reports failure by its result, but the callbacks here ignore that and test the variables the
  // step was meant to fill, which keep their initial value when it fails early. Exceptions of
  // other types pass through.
  template <class F>
  bool step(F&& f) {
    try {
      f();
      return true;
    } catch (const ComError&) {
    } catch (const std::exception&) {
    }
    log();
    return false;
  }

 private:
  // Building the line asks the menus for the band name and can fail in turn, so a shorter line
  // stands in for it and the original failure still leaves a trace.
  void log() {
    QString line;
    try {
      line = logLine_();
    } catch (const ComError& e) {
      line = QStringLiteral("menu callback ERROR (log line: %1)").arg(e.description());
    } catch (const std::exception&) {
      line = QStringLiteral("menu callback ERROR");
    }
    WriteLog(line);
  }

  LogLine logLine_;
};

// The tools of the mirror change: gMenusDirty raised and tool clicks ignored for the life of
// the guard (SQXtbUpdating, cleared on every way out).
template <class C>
class MenuChange {
 public:
  // Only the updating flag is taken back by the destructor; gMenusDirty stays raised after the
  // guard is gone. Callbacks create the guard after their early returns on an unmirrored menu, so
  // such calls leave both flags alone.
  explicit MenuChange(C& callback) : callback_(callback) {
    state().gMenusDirty = true;
    callback_.step([] { mainToolbarCalls().SetToolbarUpdating(true); });
  }
  // Runs through step because an exception leaving a destructor would end the program.
  ~MenuChange() {
    callback_.step([] { mainToolbarCalls().SetToolbarUpdating(false); });
  }
  // A copy would clear the updating flag when it dies, while the first guard is still at work.
  MenuChange(const MenuChange&) = delete;
  MenuChange& operator=(const MenuChange&) = delete;

 private:
  // Held by reference, so the Callback must be declared before the guard and outlive it.
  C& callback_;
};

// The band that mirrors hMenu; "" for a menu that is not mirrored.
QString bandOf(qint32 hMenu) {
  const ProgramState& s = state();
  if (hMenu == s.gEngineMainMenu) return mainMenuBand();
  return GetMenuBandName(s.gEngineMainMenu, hMenu, false);
}

QString bandNameForLog(qint32 hMenu) { return GetMenuBandName(state().gEngineMainMenu, hMenu, false); }

// The band an item of the band goes into: the engine's Draw popup fills gDrawMenuBand, switched
// to the per-type band first when draw menus are cached.
QString targetOf(const QString& band) {
  ProgramState& s = state();
  if (band != kDraw) return band;
  // This call may replace gDrawMenuBand. As s is a reference, the return below reads the name
  // after the switch.
  if (s.gDrawMenuBand == kDraw) SetDrawMenuCaption(drawMenuState().gDrawMenuDiagramType, GetSelectedModeText());
  return s.gDrawMenuBand;
}

// Translates the engine's Draw popup to the band now standing for it and leaves other names as
// they are. Unlike targetOf it never triggers the switch.
QString drawName(const QString& name) { return name == kDraw ? state().gDrawMenuBand : name; }

// The stereotype group of a draw tool name for the active diagram type and mode; 0 when none.
qint32 groupIdOf(const QString& name) { return DrawToolGroupId(DrawToolKey(name)); }

// Type 2, mode text M and group 7 give TB_2MTB_7. The same name is used for the group's band and
// for its popup tool, so both are found through it.
QString groupNameOf(qint32 groupId) {
  return QStringLiteral("TB_") + QString::number(GetActiveDiagramType()) + GetSelectedModeText() +
         QStringLiteral("TB_") + QString::number(groupId);
}

// The group's popup tool in a band: on the band itself, else below its popups.
Ptr<QXToolbarTool> groupPopupIn(QXToolbarBand* band, const QString& group) {
  Ptr<QXToolbarTool> popup;
  try {
    popup = band->Tools()->lookup(QVariant(group));
  } catch (const ComError&) {
  }
  if (!popup) popup = band->findToolInSubBands(group, nullptr, true);
  return popup;
}

QXToolbarBand* bandQuietly(const QString& name) {
  try {
    return atb()->Bands()->find(name);
  } catch (const ComError&) {
    return nullptr;
  }
}

// The draw bands whose tools a checked drawing tool competes with.
QList<QXToolbarBand*> drawBands() {
  QList<QXToolbarBand*> bands;
  for (const QString& name : {state().gDrawMenuBand, state().gDrawToolbarBand})
    if (QXToolbarBand* band = bandQuietly(name)) bands << band;
  return bands;
}

// QXIDM_355 gives 355. Names with another prefix, such as the id_ names of popups, give 0, and so
// does a rest that is not a number.
qint32 commandIdOfName(const QString& name) {
  if (!name.startsWith(QLatin1String("QXIDM_"))) return 0;
  return name.mid(6).toInt();
}

// The tools still in a group: the keys of gDrawToolIds for the active type and mode that name
// the group's command.
bool groupHasTools(qint32 groupId) {
  const Ptr<qx::com::Dictionary> ids = drawMenuState().gDrawToolIds;
  if (!ids) return false;
  const QString prefix = QString::number(GetActiveDiagramType()) + GetSelectedModeText();
  for (const QVariant& key : ids->keys())
    if (key.toString().startsWith(prefix) && ids->value(key).toInt() == groupId) return true;
  return false;
}

// Remove and delete share all but the stereotype groups.
qint32 removeOrDelete(const char* procName, qint32 hMenu, qint32 uPosition, qint32 uFlags, bool deleting) {
  ProgramState& s = state();
  QString band, name;
  Callback cb([&] {
    return QLatin1String(procName) + QStringLiteral(" ERROR hMenuID:") + band + QStringLiteral(" ID:") + name +
           QStringLiteral(" flags:") + hex(uFlags) + QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' +
           QString::number(uPosition) + QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  // A failed lookup leaves band empty, so it ends the same way as a menu that is not mirrored,
  // only with a log line.
  cb.step([&] { band = bandOf(hMenu); });
  if (band.isEmpty()) return 0;
  cb.step([&] { name = GetMenuItemToolName(hMenu, uPosition, uFlags); });
  if (name.isEmpty()) return 0;
  name = drawName(name);
  qint32 groupId = 0;
  // Looked up for deletes only. A remove keeps 0 and takes the plain path below, which leaves
  // gDrawToolIds and the group's popup untouched.
  if (deleting) groupId = groupIdOf(name);
  const MenuChange change(cb);
  if (groupId != 0) {
    const QString group = groupNameOf(groupId);
    // The result is not used: the call is there to log a missing group band, and the steps after
    // it run either way.
    cb.step([&] { bandNamed(group); });
    cb.step([&] { ShowTool(atb(), QVariant(name), false); });
    // The key has to go before groupHasTools is asked, or the deleted tool would keep its own
    // group alive. With two tools in a group, the first delete leaves one key and the popup stays;
    // the second leaves none and the popup is hidden.
    cb.step([&] {
      const Ptr<qx::com::Dictionary> ids = drawMenuState().gDrawToolIds;
      require(ids.get())->Remove(DrawToolKey(name));
    });
    cb.step([&] {
      if (!groupHasTools(groupId)) ShowTool(atb(), QVariant(group), false);
    });
    return 0;
  }
  const bool inMainMenu = band == mainMenuBand();
  cb.step([&] {
    if (inMainMenu && ToolExists(bandNamed(band)->Tools(), name))
      EnableTool(mainTool(name).get(), false);  // a top-level menu stays, grayed
    else
      ShowTool(atb(), QVariant(name), false);
  });
  // The draw menu is tested first: deleting it from the main menu restores the draw bands whatever
  // the keep flag says. In the other cases the flag decides whether the items are taken out of the
  // band.
  cb.step([&] {
    if (inMainMenu && name == s.gDrawMenuBand)
      RestoreDrawMenus();
    else if (!(uFlags & kKeepItemsFlag))
      RemoveMenuItemFromBand(atb(), name, hMenu, name);
  });
  return 0;
}

}  // namespace

qint32 Insert_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem, const QString& text) {
  ProgramState& s = state();
  const bool popup = uFlags & MF_POPUP;
  // A command id lives in the low word, so 0x10003 becomes 3. A popup passes its own menu handle
  // here, which must stay whole.
  if (!popup) uIDNewItem &= 0xFFFF;
  // With no main menu known yet, the menu of this insert becomes the root against which bandOf and
  // the other callbacks measure their handles.
  if (s.gEngineMainMenu == 0) s.gEngineMainMenu = hMenu;
  // Declared ahead of the Callback because its log line reads them by reference; values not yet
  // found show up as empty text.
  QString band, target, before, name, caption;
  Callback cb([&] {
    return QStringLiteral("Insert_Menu_Proc ERROR ") + text + u' ' + name + u' ' + QString::number(uIDNewItem) + u' ' +
           before + QStringLiteral(" flags:") + hex(uFlags) + QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' +
           QString::number(uPosition) + QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  cb.step([&] { band = bandOf(hMenu); });
  if (band.isEmpty()) return 0;
  target = band;
  // target already holds band, so a failure here falls back to the unswitched band.
  cb.step([&] { target = targetOf(band); });
  cb.step([&] {
    // The item is already in the menu at uPosition, so the one it was put in front of has moved on
    // by one: after an insert at 2, the neighbour is read at 3. Without the position flag
    // uPosition is the neighbour's command id and gives the name directly.
    before = (uFlags & MF_BYPOSITION) ? GetMenuItemToolName(hMenu, uPosition + 1, uFlags) : ToolNameFromID(uPosition);
  });
  // Without a neighbour there is no place to insert at, so the callback ends before any tool is
  // changed.
  if (before.isEmpty()) return 0;
  if (popup) {
    name = QStringLiteral("id_") + NormaliseCaption(text);
  } else {
    name = ToolNameFromID(uIDNewItem);
    caption = text;
  }
  const MenuChange change(cb);
  bool place = false;
  qint32 toolId = 0;
  Ptr<QXToolbarTool> tool;
  cb.step([&] {
    // The result says whether the tool still has to be placed in a band; it stays false when the
    // call fails, which skips the placing. Popups pass -1 because they have no command id.
    place = CreateMenuTool(atb(), popup, popup ? -1 : uIDNewItem, name, caption, QStringLiteral("General"), QString(),
                           toolId, tool, false);
  });
  // Popups also get their content mirrored, from the menu handle kept whole above.
  if (popup && !(uFlags & kKeepItemsFlag)) cb.step([&] { AddMenuItem(atb(), name, uIDNewItem); });
  if (place) {
    cb.step([&] { require(mainTool(name).get())->setCaption(text); });
    if (uFlags & MF_BYPOSITION) {
      qint32 position = -1;
      cb.step([&] { position = FindToolIndexByName(bandNamed(target)->Tools(), before); });
      cb.step([&] { InsertToolInBand(target, position, tool.get()); });
    } else {
      cb.step([&] { InsertToolBefore(atb(), bandNamed(target), before, tool.get(), false); });
    }
  }
  // Runs even when nothing was placed, so a tool that an earlier remove only hid is shown again.
  cb.step([&] { ShowTool(atb(), QVariant(name), true); });
  if (uFlags & MF_GRAYED_OR_DISABLED) cb.step([&] { EnableTool(mainTool(name).get(), false); });
  return 0;
}

qint32 Append_Menu_Proc(qint32 hMenu, qint32 uFlags, qint32 uIDNewItem, const QString& text) {
  ProgramState& s = state();
  DrawMenuState& d = drawMenuState();
  qint32 position = -1;
  const bool popup = uFlags & MF_POPUP;
  // Must be read before the mask below drops the high word: 0x20015 has high word 2 and is a
  // variant, and its command id is then 0x15. For popups the value is a handle, so its high word
  // says nothing.
  const bool variant = !popup && (quint32(uIDNewItem) >> 16) != 0;
  if (!popup) uIDNewItem &= 0xFFFF;
  QString band, target, name, caption;
  qint32 toolId = 0;
  Callback cb([&] {
    return QStringLiteral("Append_Menu_Proc ERROR ") + text + u' ' + name + u' ' + QString::number(uIDNewItem) +
           QString::number(toolId) + QStringLiteral(" flags:") + hex(uFlags) + QStringLiteral(" hMenu:") + hex(hMenu) +
           QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  cb.step([&] { band = bandOf(hMenu); });
  if (band.isEmpty()) return 0;
  target = band;
  cb.step([&] { target = targetOf(band); });
  const bool drawFlag = uFlags & kDrawItemFlag;
  if (popup) {
    name = QStringLiteral("id_") + NormaliseCaption(text);
    if (drawFlag) {
      // The Draw popup takes the name of the current draw band, while the line and node popups
      // keep their fixed names. Other draw popups get type and mode in the name, so each
      // combination has its own: type 2, mode M and the normalised caption Shapes give
      // id_2MShapes.
      if (name == kDraw) {
        name = s.gDrawMenuBand;
      } else if (name != kDrawLine && name != kDrawNode) {
        name = QStringLiteral("id_") + QString::number(GetActiveDiagramType()) + GetSelectedModeText() +
               NormaliseCaption(text);
      }
      qx::com::Dictionary& names = DrawBandNames();
      if (!names.Exists(name)) names.Add(name, name);
    }
  } else {
    caption = text;
    if (uIDNewItem == 0 && (uFlags & MF_SEPARATOR)) {
      // The next draw item appended to the band takes the separator over.
      try {
        QXToolbarTools* tools = bandNamed(target)->Tools();
        // On an empty band there is no tool to carry the flag, so the separator is dropped. Errors
        // here are swallowed without a log line.
        if (tools->Count() > 0) {
          const Ptr<QXToolbarTool> last = tools->itemAt(tools->Count() - 1);
          last->setUpdateFlags(last->UpdateFlags() | kToolSeparatorAfter);
        }
      } catch (const ComError&) {
      }
      return 0;
    }
    name = ToolNameFromID(uIDNewItem);
  }
  const MenuChange change(cb);
  const bool drawPopup = popup && drawFlag;
  bool place = false;
  Ptr<QXToolbarTool> tool;
  cb.step([&] {
    place = CreateMenuTool(atb(), popup, popup ? -1 : uIDNewItem, name, caption, QStringLiteral("General"), QString(),
                           toolId, tool, drawPopup);
  });
  if (popup) cb.step([&] { AddMenuItem(atb(), name, uIDNewItem); });
  const bool lineOrNode = band == kDrawLine || band == kDrawNode;
  // Draw items go through placing even when CreateMenuTool reports nothing to place, and so do
  // internal tools appended to the line and node popups.
  if (place || drawFlag || (lineOrNode && IsInternalToolID(uIDNewItem))) {
    // A split draw popup runs the command in its ExecCommandID when clicked.
    s.AppendedTools.insert(name);
    // Stays null when the band is missing; the steps below either test it or let require turn it
    // into a logged failure.
    QXToolbarTools* tools = nullptr;
    cb.step([&] { tools = bandNamed(target)->Tools(); });
    cb.step([&] {
      require(tool.get())->setCaption(text);
      tool->setIsDrawMenuPopup(drawPopup);
      if (drawPopup) {
        tool->setStyle(3);
        tool->setToolTipText(tool->Caption());
      }
    });
    QString rememberedTop;
    if (band == kDraw || lineOrNode || drawFlag) {
      bool pendingSeparator = false;
      // Takes the separator flag off the band's last tool and hands it to RebuildDrawMenu as an
      // argument, so the same separator is not left at the old place as well.
      cb.step([&] {
        if (!tools || tools->Count() == 0) return;
        const Ptr<QXToolbarTool> last = tools->itemAt(tools->Count() - 1);
        if (last->UpdateFlags() & kToolSeparatorAfter) {
          last->setUpdateFlags(last->UpdateFlags() & ~kToolSeparatorAfter);
          pendingSeparator = true;
        }
      });
      // Copied before the bands are created and rebuilt, so the tool removed further down is the
      // top tool as it stood on entry.
      if (variant && !d.gDrawTopToolSwapped) rememberedTop = d.gDrawTopTool;
      cb.step([&] { CreateDrawBands(); });
      if (band == kDraw) {
        cb.step([&] { RebuildDrawMenu(s.gDrawToolbarBand, uIDNewItem, false, pendingSeparator, variant); });
        if (drawPopup) {
          cb.step([&] {
            QXToolbarTools* toolbox = bandNamed(s.gDrawToolbarBand)->Tools();
            InsertToolInBand(s.gDrawToolbarBand, FindFirstRegularToolIndex(toolbox).toInt(), tool.get());
            d.gPendingPictureToolId = tool->toolID();
            d.gPendingPictureBand = target;
          });
        }
      } else if (drawFlag) {
        cb.step([&] { RebuildDrawMenu(band, uIDNewItem, false, pendingSeparator, variant); });
      }
      // Counted after the rebuild, which may have changed the band. The Draw and line popups grow
      // at the end; other draw bands take the tool in front of their first regular tool.
      cb.step([&] {
        position = (band == kDraw || band == kDrawLine) ? require(tools)->Count()
                                                         : FindFirstRegularToolIndex(require(tools)).toInt();
      });
    }
    if (drawPopup) {
      cb.step([&] {
        d.gPendingPictureToolId = require(tool.get())->toolID();
        d.gPendingTopTool = tool;
        d.gPendingPictureBand = target;
      });
    }
    if ((band == kDraw || drawPopup) && variant) {
      // Only the first variant of a run swaps the top tool for the tool named by gDrawSubBand;
      // later ones find the flag set and insert nothing here.
      if (!d.gDrawTopToolSwapped) {
        d.gDrawTopToolSwapped = true;
        cb.step([&] { require(tools)->Remove(QVariant(rememberedTop)); });
        // The removal shortens the band by one, so the position moves with it. With 5 tools and
        // position 5, 4 tools remain, position 4 is past the last index and becomes -1. Position 2
        // becomes 1 and stays valid.
        --position;
        cb.step([&] {
          if (position >= require(tools)->Count()) position = -1;
        });
        cb.step([&] { InsertToolInBand(target, position, require(mainTool(d.gDrawSubBand).get())); });
      }
    } else if (band == kDraw || drawPopup || !drawFlag) {
      cb.step([&] { InsertToolInBand(target, position, tool.get()); });
    }
    // Moves a separator one tool further: with position 5, the flag is cleared at index 3 and set
    // at index 4. Positions up to 1, including -1, have no tool two places back and are left
    // alone.
    cb.step([&] {
      if (position <= 1 || !tools) return;
      const Ptr<QXToolbarTool> beforeLast = tools->itemAt(position - 2);
      if (!beforeLast || !(beforeLast->UpdateFlags() & kToolSeparatorAfter)) return;
      beforeLast->setUpdateFlags(beforeLast->UpdateFlags() & ~kToolSeparatorAfter);
      SetToolSeparatorFlag(require(tools->itemAt(position - 1).get()), true);
    });
  } else if (band == kDraw) {
    // Known already: moved to the end of the draw popup.
    cb.step([&] {
      QXToolbarTools* tools = bandNamed(target)->Tools();
      tools->Remove(QVariant(name));
      InsertToolInBand(target, bandNamed(kDraw)->Tools()->Count(), require(tool.get()));
    });
  }
  // A popup or ordinary command ends the run of variants, so the next variant swaps again. A
  // separator has returned earlier and does not end the run.
  if (!variant) d.gDrawTopToolSwapped = false;
  cb.step([&] { ShowTool(atb(), QVariant(name), true); });
  if (uFlags & MF_GRAYED_OR_DISABLED) cb.step([&] { EnableTool(mainTool(name).get(), false); });
  return 0;
}

qint32 Modify_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem, const QString& text) {
  ProgramState& s = state();
  // The engine gets its own flags back on each exit; only the enabling branch adds a bit.
  qint32 result = uFlags;
  // Phase number for the log line: 1 while the old name is read, 2 while the tool is looked up, 3
  // while it is changed.
  qint32 attempting = 1;
  bool toolNotFound = false;
  const bool popup = uFlags & MF_POPUP;
  if (!popup) uIDNewItem &= 0xFFFF;
  if (!IsSubMenuOf(s.gEngineMainMenu, hMenu)) return result;
  QString newName = popup ? QStringLiteral("id_") + NormaliseCaption(text) : ToolNameFromID(uIDNewItem);
  newName = drawName(newName);
  Callback cb([&] {
    return QStringLiteral("Modify_Menu_Proc ERROR ") + newName + u' ' + text + u' ' + ToolNameFromID(uIDNewItem) +
           QStringLiteral(" flags:") + hex(uFlags) + QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' +
           QString::number(uPosition) + QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu) +
           QStringLiteral(", iAttempting=") + QString::number(attempting) + QStringLiteral(", bToolNotFound=") +
           boolText(toolNotFound);
  });
  const MenuChange change(cb);
  // Only in QA runs is the item's present name compared with the new one. The message does not
  // stop the change, but an item without a name ends the callback here.
  if (s.gQAReporting) {
    QString oldName;
    cb.step([&] { oldName = GetMenuItemToolName(hMenu, uPosition, uFlags); });
    if (oldName.isEmpty()) return result;
    if (oldName != newName)
      cb.step([&] {
        ShowMessage(QStringLiteral("A tool with ID=") + oldName + QStringLiteral(" is having its ID change to ") +
                    newName + QStringLiteral("\r\nThis should not be allowed!"));
      });
  }
  attempting = 2;
  Ptr<QXToolbarTool> tool;
  cb.step([&] { tool = mainTool(newName); });
  // Only feeds the log line. The steps below still run, and those that need the tool fail one by
  // one through require.
  toolNotFound = !tool;
  attempting = 3;
  // Drops the shortcut: Open, Tab, Ctrl+O leaves Open.
  const QString caption = text.section(QLatin1Char('\t'), 0, 0);
  if (popup) {
    cb.step([&] {
      // A popup's caption is filled in only while it is empty, whereas a command's caption below
      // follows the engine whenever it differs.
      if (require(tool.get())->Caption().isEmpty() && !caption.isEmpty()) {
        tool->setCaption(caption);
        SetToolCaptionInBands(atb(), newName, caption);
      }
    });
    cb.step([&] { require(tool.get())->setSubBand(bandNamed(newName)); });
    cb.step([&] { AddMenuItem(atb(), newName, uIDNewItem); });
  } else {
    cb.step([&] {
      if (require(tool.get())->Caption() != caption) {
        tool->setCaption(caption);
        SetToolCaptionInBands(atb(), newName, caption);
      }
    });
    if (uFlags & MF_GRAYED_OR_DISABLED) {
      cb.step([&] { EnableTool(tool.get(), false); });
    } else {
      cb.step([&] {
        // Both gray bits are clear in this branch, so the added bit cannot be confused with one
        // the engine sent: 0x400 comes back as 0x401.
        if (!EnableTool(tool.get(), true)) result |= 0x1;
      });
    }
  }
  return result;
}

qint32 Remove_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  return removeOrDelete("Remove_Menu_Proc", hMenu, uPosition, uFlags, false);
}

qint32 Delete_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  return removeOrDelete("Delete_Menu_Proc", hMenu, uPosition, uFlags, true);
}

qint32 Check_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  ProgramState& s = state();
  if (!IsSubMenuOf(s.gEngineMainMenu, hMenu)) return 0;
  QString name;
  Callback cb([&] {
    return QStringLiteral("Check_Menu_Proc ERROR ") + name + QStringLiteral(" flags:") + hex(uFlags) +
           QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' + QString::number(uPosition) +
           QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  cb.step([&] { name = GetMenuItemToolName(hMenu, uPosition, uFlags); });
  if (name.isEmpty()) return 0;
  const qint32 commandId = commandIdOfName(name);
  const bool checking = uFlags & MF_CHECKED;
  const bool drawTool = checking && IsInternalToolID(commandId);
  const MenuChange change(cb);
  if (drawTool) {
    // Clears the old choice in the draw bands first; done after the checks below, it would wipe
    // out the new one as well.
    for (QXToolbarBand* band : drawBands())
      cb.step([&] {
        QVariant collected;
        band->UncheckAll(-1, false, 2, collected);
      });
  }
  Ptr<QXToolbarTool> tool;
  cb.step([&] { tool = mainTool(name); });
  if (drawTool) {
    for (QXToolbarBand* band : drawBands())
      cb.step([&] {
        Ptr<QXToolbarTool> holder;
        // Nothing to do when the band does not hold the tool below a popup, or when the tool found
        // is the checked one itself and not a popup holding it.
        if (!band->findToolInSubBands(name, &holder, false) || !holder || holder->name() == name) return;
        holder->CopyPicture(require(tool.get()));
        // A split popup shows the drawing tool chosen last: its caption too, where captions
        // stand for pictures.
        if (holder->ControlType() == kSplitPopupTool) {
          for (const Ptr<QXToolbarTool>& shown : {holder, mainTool(holder->name())}) {
            if (!shown) continue;
            shown->setCaption(tool->Caption());
            shown->setToolTipText(tool->ToolTipText());
          }
        }
        // From here on a click on the popup runs the command just chosen.
        if (IsInternalToolID(holder->toolID())) {
          holder->setExecCommandID(QString::number(commandId));
          holder->Checked2(QVariant(true), true);
        }
      });
  }
  const qint32 groupId = groupIdOf(name);
  if (checking) {
    if (groupId != 0) {
      const QString group = groupNameOf(groupId);
      // Each draw band has its own popup for the group, so picture, texts and command are set per
      // band; a band without the popup costs one log line and the other band is still served.
      for (QXToolbarBand* band : drawBands())
        cb.step([&] {
          const Ptr<QXToolbarTool> popup = require(groupPopupIn(band, group).get());
          popup->CopyPicture(require(tool.get()));
          popup->setToolTipText(tool->ToolTipText());
          popup->setCaption(tool->Caption());
          popup->setExecCommandID(QString::number(commandId));
          CheckTool(popup.get(), true);
        });
      cb.step([&] {
        const Ptr<QXToolbarTool> main = require(mainTool(group).get());
        main->setChecked(true);
        // The popup's own tool too: the bands show its caption.
        main->setCaption(tool->Caption());
        main->setToolTipText(tool->ToolTipText());
      });
    }
    cb.step([&] {
      require(tool.get())->setChecked(true);
      CheckTool(tool.get(), true);
    });
  } else {
    cb.step([&] {
      require(tool.get())->setChecked(false);
      CheckTool(tool.get(), false);
    });
    // The group popup's check is taken off at the toolbar's tool only; its picture, texts and
    // command stay, so it goes on offering the last choice.
    if (groupId != 0) cb.step([&] { require(mainTool(groupNameOf(groupId)).get())->setChecked(false); });
  }
  // A second tool shows the state of this command. It copies the tool after both branches, so it
  // follows checking and unchecking alike.
  if (commandId == kSymbolDepictionsCommand)
    cb.step([&] {
      require(mainTool(QStringLiteral("id_SymbolDepictions")).get())->setChecked(require(tool.get())->Checked());
    });
  return 0;
}

qint32 Enable_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  ProgramState& s = state();
  qint32 result = uFlags;
  if (!IsSubMenuOf(s.gEngineMainMenu, hMenu)) return result;
  QString name;
  Callback cb([&] {
    return QStringLiteral("Enable_Menu_Proc ERROR ") + name + QStringLiteral(" flags:") + hex(uFlags) +
           QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' + QString::number(uPosition) +
           QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  cb.step([&] { name = GetMenuItemToolName(hMenu, uPosition, uFlags); });
  if (name.isEmpty()) return result;
  const MenuChange change(cb);
  if (uFlags & MF_GRAYED_OR_DISABLED) {
    Ptr<QXToolbarTool> tool;
    // Having no tool to gray is no failure, so nothing is logged; the enabling branch does log it.
    try {
      tool = mainTool(name);
    } catch (const ComError&) {
    }
    if (tool) {
      cb.step([&] { EnableTool(tool.get(), false); });
      // Graying one internal tool also grays the popup of the draw group it belongs to.
      cb.step([&] {
        if (!IsInternalToolID(tool->toolID())) return;
        if (QXToolbarBand* group = FindDrawSubBand(DrawToolKey(name)))
          EnableTool(mainTool(group->BandName()).get(), false);
      });
    }
  } else {
    // Declared outside the step because the group step below needs it, and runs only if the tool
    // was found and enabled.
    Ptr<QXToolbarTool> tool;
    cb.step([&] {
      tool = mainTool(name);
      if (!EnableTool(tool.get(), true)) result |= 0x1;
    });
    // The split popup of a stereotype group comes back with its tools (disabling took it along).
    if (tool && !(result & 0x1) && IsInternalToolID(tool->toolID()))
      cb.step([&] {
        if (QXToolbarBand* group = FindDrawSubBand(DrawToolKey(name)))
          EnableTool(mainTool(group->BandName()).get(), true);
      });
  }
  return result;
}

qint32 Show_Menu_Proc(qint32 hMenu, qint32 uPosition, qint32 bShow) {
  ProgramState& s = state();
  if (!IsSubMenuOf(s.gEngineMainMenu, hMenu)) return 0;
  QString name;
  Callback cb([&] {
    return QStringLiteral("Show_Menu_Proc ERROR ") + name + QStringLiteral(" bshow:") + boolText(bShow != 0) +
           QStringLiteral(" hMenu,pos:") + hex(hMenu) + u',' + QString::number(uPosition) +
           QStringLiteral(" GethMenuID:") + bandNameForLog(hMenu);
  });
  // Flags of 0 lack the position bit, so uPosition is read as a command id.
  cb.step([&] { name = GetMenuItemToolName(hMenu, uPosition, 0); });
  if (name.isEmpty()) return 0;
  name = drawName(name);
  const MenuChange change(cb);
  cb.step([&] { ShowTool(atb(), require(mainTool(name).get()), bShow != 0); });
  return 0;
}

qint32 NullInsertMenuProc(qint32, qint32, qint32, qint32, const QString&) { return 0; }
qint32 NullAppendMenuProc(qint32, qint32, qint32, const QString&) { return 0; }
qint32 NullRemoveMenuProc(qint32, qint32, qint32) { return 0; }

void ResyncMainMenu(const std::function<void()>& raiseMenuEvents) {
  ProgramState& s = state();
  if (s.gDrawBandsCreated) RestoreDrawMenus();
  // No step guards these calls: if mirroring fails, the events are not raised and the layout is
  // not recalculated.
  AddMenuItem(atb(), mainMenuBand(), s.gEngineMainMenu);
  if (raiseMenuEvents) raiseMenuEvents();
  atb()->RecalcLayout();
}

qint32 ShowContextMenu(const QString& popupName, qint32, qint32, qint32) {
  ProgramState& s = state();
  // Set up before the name is checked, so the destructor resets the flag on the early return and
  // on an exception too.
  struct Showing {
    Showing() { state().gContextMenuShowing = true; }
    ~Showing() { state().gContextMenuShowing = false; }
  } const showing;
  if (!IsContextMenuBand(popupName)) return 0;
  s.gMenusDirty = true;
  ApplyPendingToolUpdates();
  return atb()->ShowBandAsPopup(popupName) ? -1 : 0;
}

}  // namespace qx::main
