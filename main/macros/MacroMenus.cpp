/*
 * Places macro tools and macro popups in the toolbar's menu bands and changes their separators,
 * pictures and help ids. The menu calls first resolve a title to a band, then a caption to a tool
 * name, and work on the tool or its instance from there. Tools are shared by name: a macro has one
 * plain tool, plus a separate tool for each caption that needs its own argument or help id.
 * Helpers raise ComError when an object is missing, and the public functions that can meet this
 * catch it and return -1.
 */
#include "main/macros/MacroMenus.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/macros/MacroTools.h"
#include "main/menus/MenuMirror.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::Ptr;

constexpr qint32 kStringMacroCategory = 410;
constexpr qint32 kMacroToolIdRequest = -2;
const QString kTop = QStringLiteral("#TOP#");

QXToolbar* requireToolbar() {
  QXToolbar* atb = MainToolbar();
  if (!atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return atb;
}

// Turns a null pointer into a ComError, so that the callers' handlers end in -1 instead of a null
// dereference.
template <class T>
T* require(T* object) {
  if (!object) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return object;
}

// The band of a menu title: "id_" + the normalised title, else the macro popup band of that
// title. -1 when neither exists. For a popup band, popupNotPlaced tells whether the popup's
// own tool exists without the menu mark.
qint32 findMenuBand(QXToolbar* atb, const QString& title, bool& popupNotPlaced) {
  popupNotPlaced = false;
  const qint32 index = FindMenuBandIndex(atb, QStringLiteral("id_") + NormaliseCaption(title));
  if (index >= 0) return index;
  const QString popupName = MacroPopupName(title);
  const qint32 popupIndex = FindMenuBandIndex(atb, popupName);
  if (popupIndex >= 0) {
    // Looked up among all the toolbar's tools, not in a band, because a popup can exist with its
    // own band before any menu shows it. The insertion later takes this finding as its force
    // argument.
    const Ptr<QXToolbarTool> popup = atb->Tools()->lookup(QVariant(popupName));
    popupNotPlaced = popup && !(popup->UpdateFlags() & kToolPlacedInBand);
  }
  return popupIndex;
}

// The instance of the named tool in the band or, depth first, in the sub-bands of its popups.
Ptr<QXToolbarTool> findInstance(QXToolbar* atb, QXToolbarBand* band, const QString& name, int depth = 0) {
  // The depth limit ends the search when popups' sub-bands lead back to one another, which would
  // otherwise recurse without end.
  if (!band || depth > 16) return {};
  QXToolbarTools* tools = band->Tools();
  for (qint32 i = 0; i < tools->Count(); ++i) {
    const Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    // A tool is compared before its sub-band is entered, so an item ahead of or at a popup wins
    // over one inside it.
    if (tool->name() == name) return tool;
    const QString sub = tool->SubBandName();
    if (sub.isEmpty()) continue;
    if (Ptr<QXToolbarTool> found = findInstance(atb, atb->Bands()->find(sub), name, depth + 1)) return found;
  }
  return {};
}

void markGroupStart(QXToolbarTool* instance) {
  SetToolSeparatorFlag(instance, true);
  // The begin-group mark goes only on an instance that is not the main tool; the separator flag is
  // set on either.
  if (!instance->isMain()) instance->setBeginGroup(true);
}

// The tagged tool of a macro: looked up, made when missing (id from the pool, macro category).
Ptr<QXToolbarTool> taggedTool(QXToolbar* atb, const QString& macroName, const QString& caption, bool popup) {
  const QString name = MacroToolName(macroName, caption);
  Ptr<QXToolbarTool> tool;
  // A raised error and a null result both count as a missing tool, and either leads to making it
  // below.
  try {
    tool = atb->Tools()->lookup(QVariant(name));
  } catch (const ComError&) {
  }
  if (!tool) {
    qint32 id = 0;
    Ptr<QXToolbarTool> made;
    CreateMenuTool(atb, popup, kMacroToolIdRequest, name, caption, LocalString(kStringMacroCategory), QString(), id,
                   made);
    // Fetched again by name, so the tool returned is the one registered in the toolbar; if that
    // fails, require raises.
    tool = atb->Tools()->lookup(QVariant(name));
  }
  return Ptr<QXToolbarTool>(require(tool.get()));
}

}  // namespace

qint32 InsertMacroItemInMenu(QString& MacroName, QString& MacroItemCaption, QString& InMenuTitleCaption,
                             QString& BeforeMenuItemCaption, QString& Tag, bool& bAfterSeparator, bool& bPopup) {
  try {
    bool atTop = false;
    // The marker is cleared before captions are compared, so it is never searched for as an item;
    // atTop carries the request from here on.
    if (BeforeMenuItemCaption == kTop) {
      BeforeMenuItemCaption.clear();
      atTop = true;
    }
    QXToolbar* atb = requireToolbar();
    bool popupNotPlaced = false;
    const qint32 bandIndex = findMenuBand(atb, InMenuTitleCaption, popupNotPlaced);
    QString beforeName;
    if (bandIndex >= 0) beforeName = GetToolNameByCaption(atb, bandIndex, BeforeMenuItemCaption);

    // The macro's own tool name, without caption: a MacroName that normalises to "abc" gives
    // "MAC_ABC", or "MAC_POPUP_ABC" for a popup.
    const QString plainName =
        (bPopup ? QStringLiteral("MAC_POPUP_") : QStringLiteral("MAC_")) + NormaliseCaption(MacroName).toUpper();
    Ptr<QXToolbarTool> tool;
    try {
      // Done even when a tag is given, so an error from this lookup stops a tagged item as well.
      tool = atb->Tools()->lookup(QVariant(plainName));
    } catch (const ComError&) {
      WriteLog(QStringLiteral("No Such Macro / Can't add macro : '") + MacroName + u'\'');
      return -1;
    }
    // An item with a tag needs its own tool, since the argument is stored on the tool: the same
    // macro under two captions can then carry two arguments. An empty tag also takes the second
    // branch when the lookup gave null.
    if (Tag.isEmpty() && tool) {
      if (tool->Caption() != MacroItemCaption) FindMacroMenuTool(atb, plainName, MacroItemCaption);
    } else {
      tool = taggedTool(atb, MacroName, MacroItemCaption, bPopup);
      // A tool that already existed under this caption gets the new tag in place of its old
      // argument.
      tool->setMacroArgument(Tag);
    }
    tool->setCaption(MacroItemCaption);
    EnableTool(tool.get(), true);

    // Checked only after the tool has its caption and is enabled, so these changes stay although
    // the result is -1.
    if (bandIndex < 0) {
      ShowTool(atb, tool.get(), true);
      return -1;
    }
    QXToolbarBand* band = require(atb->Bands()->Item(QVariant(bandIndex)));
    bool force = popupNotPlaced;
    if (!InsertInMenuExt(atb, band, beforeName, tool.get(), atTop, false, force)) return -1;
    // Marked after the insertion, because the separator belongs to the instance in the menu, not
    // to the shared tool. Finding no instance does not change the result 0.
    if (bAfterSeparator)
      if (const Ptr<QXToolbarTool> instance = findInstance(atb, band, tool->name())) markGroupStart(instance.get());
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

qint32 InsertPopupMenuItemInMenu(QString& PopUpName, QString& InMenuTitleCaption, QString& BeforeMenuItemCaption,
                                 bool& bAfterSeparator) {
  // The popup's title serves as both name and caption. Copies are passed because the called
  // function takes non-const references; the before-caption is passed straight through, so "#TOP#"
  // is cleared for this caller too.
  QString name = PopUpName;
  QString caption = PopUpName;
  QString tag;
  bool popup = true;
  return InsertMacroItemInMenu(name, caption, InMenuTitleCaption, BeforeMenuItemCaption, tag, bAfterSeparator, popup);
}

qint32 CreatePopUpMenu(QString& PopUpName, QString& BmpFileName) {
  if (PopUpName.isEmpty()) return -1;
  try {
    QXToolbar* atb = requireToolbar();
    const QString name = MacroPopupName(PopUpName);
    const Ptr<QXToolbarTool> existing = atb->Tools()->lookup(QVariant(name));
    // Only a popup without the placed mark is removed first. A placed one keeps its tool and menu
    // position, and the creation below is still called with the same name.
    if (existing && !(existing->UpdateFlags() & kToolPlacedInBand)) RemovePopUpMenu(PopUpName);
    qint32 id = 0;
    Ptr<QXToolbarTool> made;
    CreateMenuTool(atb, true, kMacroToolIdRequest, name, PopUpName, LocalString(kStringMacroCategory), BmpFileName,
                   id, made);
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

qint32 RemovePopUpMenu(QString& PopUpName) {
  try {
    return DeleteMacroTool(MacroPopupName(PopUpName), true);
  } catch (const ComError&) {
    return -1;
  }
}

qint32 RemoveItemFromMenu(QString& ItemCaption, QString& /*FromMenuTitleCaption*/) {
  try {
    QXToolbar* atb = requireToolbar();
    // The search covers the toolbar's tools as a whole and the menu title is ignored, so the item
    // is found whichever menu holds it.
    const QString name = GetToolNameByCaptionInTools(atb, ItemCaption);
    if (name.isEmpty()) return -1;
    const Ptr<QXToolbarTool> tool = atb->Tools()->lookup(QVariant(name));
    // The id test keeps a built-in command that happens to have the same caption from being
    // hidden.
    if (tool && IsMacroToolID(tool->toolID())) ShowTool(atb, tool.get(), false);
  } catch (const ComError&) {
  }
  return -1;
}

qint32 SetSeparatorBefore(QString& ItemCaption, QString& FromMenuTitleCaption, QVariant& bHasSeparator) {
  try {
    QXToolbar* atb = requireToolbar();
    bool popupNotPlaced = false;
    const qint32 bandIndex = findMenuBand(atb, FromMenuTitleCaption, popupNotPlaced);
    if (bandIndex < 0) return -1;
    QXToolbarBand* band = require(atb->Bands()->Item(QVariant(bandIndex)));
    const QString name = GetToolNameByCaption(atb, bandIndex, ItemCaption);
    if (name.isEmpty()) return -1;
    // Only the band's own tools are searched, not the sub-bands of its popups, unlike the
    // separator step of InsertMacroItemInMenu.
    const Ptr<QXToolbarTool> instance = band->Tools()->item(name);
    if (!instance) return -1;
    // An invalid variant counts as no request and is not converted; the result is still 0, as it
    // is for False.
    if (bHasSeparator.isValid() && qx::vb::CBool(bHasSeparator)) markGroupStart(instance.get());
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

qint32 AssignBitmapToMacroTool(QString& MacroName, QString& BmpFileName) {
  try {
    QXToolbar* atb = requireToolbar();
    // The empty caption asks for the macro's plain tool, so tools made for a particular caption
    // keep their own pictures.
    const Ptr<QXToolbarTool> tool = atb->Tools()->lookup(QVariant(MacroToolName(MacroName, QString())));
    if (tool) tool->SetPicture(BmpFileName);
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

qint32 AssignHelpIdToMacroTool(QString& MacroName, qint32& HelpId, QString& Caption) {
  try {
    QXToolbar* atb = requireToolbar();
    Ptr<QXToolbarTool> tool;
    if (!Caption.isEmpty())
      tool = taggedTool(atb, MacroName, Caption, false);
    else
      tool = atb->Tools()->lookup(QVariant(MacroToolName(MacroName, QString())));
    // A missing tool is an error here and gives -1, whereas AssignBitmapToMacroTool passes over it
    // and gives 0.
    require(tool.get())->setHelpContextID(HelpId);
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

void FindMacroMenuTool(QXToolbar* toolbar, const QString& toolName, const QString& caption) {
  SetToolCaptionInBands(toolbar, toolName, caption);
}

}  // namespace qx::main::macros
