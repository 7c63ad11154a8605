#include "main/menus/MenuMirror.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Menus.h"
#include "platform/win/Paths.h"

#include <charconv>
#include <optional>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Ptr;
namespace win = qx::win;

constexpr qint32 kStringMainMenuBand = 55910;
constexpr qint32 kStringMainMenuCategory = 46061;
constexpr qint32 kStringCustomCategory = 431;
constexpr qint32 kUnmirroredCommand = 252;

QXToolbar* requireToolbar(QXToolbar* toolbar) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return toolbar;
}

QXToolbar* atb() { return requireToolbar(MainToolbar()); }

template <typename T>
T* require(T* object) {
  if (!object) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return object;
}

// A band lookup whose errors count as "not found".
bool bandExistsQuietly(const QString& name) {
  try {
    QXToolbar* toolbar = MainToolbar();
    return toolbar && BandExists(toolbar->Bands(), name);
  } catch (const ComError&) {
    return false;
  }
}

qint32 itemId(qint32 menu, qint32 position) {
  return static_cast<qint32>(win::GetMenuItemID(static_cast<win::HMENU>(menu), position));
}

qint32 subMenu(qint32 menu, qint32 position) {
  return static_cast<qint32>(win::GetSubMenu(static_cast<win::HMENU>(menu), position));
}

qint32 itemCount(qint32 menu) { return win::GetMenuItemCount(static_cast<win::HMENU>(menu)); }

QString perTypeName(const QString& text) {
  return QStringLiteral("id_") + QString::number(GetActiveDiagramType()) + GetSelectedModeText() + text;
}

// The name of the item at a position: "separator", a "QXIDM_" name, or a popup's band name.
QString mirroredItemName(const QString& rawText, qint32 id) {
  if (rawText.isEmpty() && id == 0) return QStringLiteral("separator");
  if (id >= 0) return ToolNameFromID(id);
  const QString name = QStringLiteral("id_") + NormaliseCaption(rawText);
  return bandExistsQuietly(name) ? name : perTypeName(NormaliseCaption(rawText));
}

// The separator mark of a tool, and the separator shown in front of its instance on a band (a
// main tool has no place of its own: only the mark changes).
void markSeparator(QXToolbarTool* tool, bool on) {
  if (!tool) return;
  SetToolSeparatorFlag(tool, on);
  if (!tool->isMain()) tool->setBeginGroup(on);
}

}  // namespace

bool IsSubMenuOf(qint32 menu, qint32 target) {
  if (menu == target) return true;
  const qint32 count = itemCount(menu);
  for (qint32 i = 0; i < count; ++i) {
    const qint32 sub = subMenu(menu, i);
    if (itemId(menu, i) < 0 && sub != 0 && IsSubMenuOf(sub, target)) return true;
  }
  return false;
}

QString GetMenuItemToolName(qint32 menu, qint32 item, qint32 flags) {
  const qint32 id = (flags & win::MF_BYPOSITION) ? itemId(menu, item) : item;
  if (id == -1) return QStringLiteral("id_") + NormaliseCaption(GetMenuItemText(menu, item));
  return ToolNameFromID(id);
}

QString ToolNameFromID(qint32 id) {
  if (id == kUnmirroredCommand) return {};
  // One allocation: every engine menu callback names its tool this way.
  char text[6 + 12] = "QXIDM_";
  const char* end = std::to_chars(text + 6, text + sizeof text, id).ptr;
  return QString::fromLatin1(text, end - text);
}

QString GetMenuBandName(qint32 root, qint32 target, bool drawMenu) {
  const qint32 count = itemCount(root);
  qint32 found = -1;
  for (qint32 i = 0; i < count; ++i) {
    const qint32 sub = subMenu(root, i);
    if (sub != 0 && sub == target) {
      found = i;
      break;
    }
    if (itemId(root, i) < 0 && sub != 0) {
      const QString text = NormaliseCaption(GetMenuItemText(root, i));
      const bool drawDescent = root == menusState().gEngineMainMenu
                                   ? text == QLatin1String("Draw")
                                   : (text == QLatin1String("DrawLine") || text == QLatin1String("DrawNode"));
      const QString name = GetMenuBandName(sub, target, drawDescent || drawMenu);
      if (!name.isEmpty()) return name;
    }
  }
  if (found < 0) return {};
  const QString text = NormaliseCaption(GetMenuItemText(root, found));
  const QString name = QStringLiteral("id_") + text;
  if (drawMenu && !bandExistsQuietly(name)) return perTypeName(text);
  return name;
}

namespace {

// The texts InsertToolInBand compares with, held while a mirror runs (it places every new tool
// and changes no string table); each read from the table when first needed.
struct HeldTexts {
  std::optional<QString> mainMenuBand, mainMenuCategory, customCategory;
};
HeldTexts* heldTexts = nullptr;

QString insertText(std::optional<QString> HeldTexts::*slot, qint32 id) {
  if (!heldTexts) return LocalString(id);
  std::optional<QString>& text = heldTexts->*slot;
  if (!text) text = LocalString(id);
  return *text;
}

}  // namespace

void InsertToolInBand(const QString& bandName, qint32 position, QXToolbarTool* tool) {
  require(tool);
  QXToolbar* toolbar = atb();
  tool->setVisible(false);
  ShowTool(toolbar, QVariant(tool->name()), true);
  require(toolbar->Bands()->Item(bandName))->Tools()->Insert(position, tool);
  if (bandName == insertText(&HeldTexts::mainMenuBand, kStringMainMenuBand))
    tool->setCategory(insertText(&HeldTexts::mainMenuCategory, kStringMainMenuCategory));
  if (tool->Category() != insertText(&HeldTexts::customCategory, kStringCustomCategory))
    tool->setUpdateFlags(tool->UpdateFlags() | kToolPlacedInBand);
}

bool InsertInMenuExt(QXToolbar* toolbar, QXToolbarBand* band, const QString& beforeName, QXToolbarTool* tool,
                     bool atTop, bool moveSeparator, bool& force) {
  require(tool);
  require(band);
  requireToolbar(toolbar);
  const QString name = tool->name();
  if (commandLineOptions().gToolCheck) {
    bool inBand = false;
    try {
      inBand = band->Tools()->lookup(QVariant(name)) != nullptr;
    } catch (const ComError&) {
    }
    if (!inBand) force = true;
  }
  if (!force) {
    Ptr<QXToolbarTool> placed;
    if (GetTool(name, &placed) && (placed->UpdateFlags() & kToolPlacedInBand)) {
      ShowTool(MainToolbar(), placed.get(), true);
      return true;
    }
  }
  const Ptr<QXToolbarTool> mainTool = toolbar->Tools()->lookup(QVariant(name));
  require(mainTool.get());
  bool result = true;
  if (!beforeName.isEmpty()) {
    result = InsertToolBefore(toolbar, band, beforeName, tool, moveSeparator);
    if (result) {
      mainTool->setUpdateFlags(mainTool->UpdateFlags() | kToolPlacedInBand);
    } else if (commandLineOptions().gQAReporting) {
      ShowMessage(QStringLiteral("InsertInMenuExt failed to insert menu item '") + name + QStringLiteral("' into band '") +
                  band->BandName() + QStringLiteral("'\r\nThis could be an error."));
    }
  } else {
    InsertToolInBand(band->BandName(), atTop ? 0 : -1, tool);
    mainTool->setUpdateFlags(mainTool->UpdateFlags() | kToolPlacedInBand);
  }
  ShowTool(toolbar, mainTool.get(), true);
  return result;
}

bool InsertToolBefore(QXToolbar* toolbar, QXToolbarBand* band, const QString& beforeName, QXToolbarTool* tool,
                      bool moveSeparator) {
  requireToolbar(toolbar);
  QXToolbarTools* tools = require(band)->Tools();
  const qint32 count = tools->Count();
  qint32 found = -1;
  Ptr<QXToolbarTool> before;
  for (qint32 i = 0; i < count; ++i) {
    const Ptr<QXToolbarTool> current = tools->itemAt(i);
    if (!current) continue;
    if (current->name() == beforeName) {
      found = i;
      before = current;
      break;
    }
    const QString subBand = current->SubBandName();
    if (!subBand.isEmpty() &&
        InsertToolBefore(toolbar, require(toolbar->Bands()->Item(subBand)), beforeName, tool, false))
      return true;
  }
  if (found < 0) return false;
  InsertToolInBand(band->BandName(), found, tool);
  if (moveSeparator && (before->UpdateFlags() & kToolSeparatorBefore)) {
    markSeparator(before.get(), false);
    markSeparator(tools->itemAt(found).get(), true);
  }
  return true;
}

bool InsertToolBeforeEach(const QString& newName, const QString& beforeName) {
  QXToolbar* toolbar = MainToolbar();
  if (!toolbar) return false;
  Ptr<QXToolbarTool> newTool;
  try {
    newTool = toolbar->Tools()->lookup(QVariant(newName));
  } catch (const ComError&) {
  }
  if (!newTool) return false;
  QXToolbarBands* bands = toolbar->Bands();
  // The bands as they are, taken at once rather than each by its position (a band added on the
  // way is still visited, after them).
  const QVariantList listed = bands->enumerate();
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band =
        b < listed.size() ? qx::com::toPtr<QXToolbarBand>(listed[b]).get() : bands->Item(b);
    QXToolbarTools* tools = require(band)->Tools();
    for (qint32 i = tools->Count() - 1; i >= 0; --i)
      if (tools->nameAt(i) == beforeName) tools->add(newTool->toolID(), newName, true, false, true, i);
  }
  return false;
}

void SetToolCaptionInBands(QXToolbar* toolbar, const QString& name, const QString& caption) {
  QXToolbarBands* bands = requireToolbar(toolbar)->Bands();
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarTools* tools = require(bands->Item(b))->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) {
      if (tools->nameAt(i) != name) continue;
      if (const Ptr<QXToolbarTool> current = tools->itemAt(i)) current->setCaption(caption);
    }
  }
}

namespace {

// The command numbers of a menu and of its popups, depth first.
void collectCommands(qint32 menu, QList<qint32>& commands) {
  const qint32 count = itemCount(menu);
  for (qint32 i = 0; i < count; ++i) {
    const qint32 id = itemId(menu, i);
    if (id > 0) {
      commands.append(id);
    } else if (id < 0) {
      if (const qint32 sub = subMenu(menu, i)) collectCommands(sub, commands);
    }
  }
}

// Mirrors the menu's items into the band, its popups into bands of their own.
void mirrorMenuItems(QXToolbar* toolbar, const QString& bandName, qint32 menu) {
  const qint32 count = itemCount(menu);
  bool separatorPending = false;
  QString previous;  // the item mirrored last, after which a new one goes
  for (qint32 i = 0; i < count; ++i) {
    const qint32 sub = subMenu(menu, i);
    const QString text = GetMenuItemText(menu, i);
    const qint32 id = itemId(menu, i);
    const quint32 itemState = win::GetMenuState(static_cast<win::HMENU>(menu), i, win::MF_BYPOSITION);
    const QString name = mirroredItemName(text, id);
    if (text.isEmpty() && id == 0) {
      separatorPending = true;
      continue;
    }
    if (name.isEmpty()) continue;  // a command that is never mirrored
    const bool popup = id < 0;
    QString caption;
    if (commandLineOptions().gToolCheck) {
      QVariant locale = QString();
      try {
        qx::com::call(ResourceObject(), "GetLocale", {qx::com::byRef(locale)});
      } catch (const ComError&) {
      }
      if (locale.toString() == QLatin1String("409")) caption = text;
    }
    qint32 resultId = 0;
    Ptr<QXToolbarTool> created;
    // Only a tool that existed before can have copies on bands to mend.
    const bool existed = GetTool(name);
    const bool place = CreateMenuTool(toolbar, popup, popup ? -1 : id, name, caption, QStringLiteral("General"),
                                      QString(), resultId, created);
    const Ptr<QXToolbarTool> tool = toolbar->Tools()->lookup(QVariant(name));
    require(tool.get());
    tool->setChecked((itemState & win::MF_CHECKED) != 0);
    EnableTool(tool.get(), (itemState & (win::MF_GRAYED | win::MF_DISABLED)) == 0);
    // A command the toolbar file does not have takes the engine's caption: an entry without one
    // shows as a blank strip (a layout the user's file kept without it is mended too).
    if (tool->Caption().isEmpty() && !text.isEmpty()) {
      tool->setCaption(text);
      if (existed) SetToolCaptionInBands(toolbar, name, text);
    }
    if (place) {
      // A new entry goes after the one before it in the engine's menu.
      qint32 at = -1;
      if (!previous.isEmpty()) {
        QXToolbarTools* tools = require(toolbar->Bands()->Item(bandName))->Tools();
        const qint32 found = FindToolIndexByName(tools, previous);
        if (found >= 0 && found + 1 < tools->Count()) at = found + 1;
      }
      InsertToolInBand(bandName, at, tool.get());
    }
    previous = name;
    // The draw-menu rebuild for the Draw popup's band comes with the draw bands.
    if (place && separatorPending) {
      separatorPending = false;
      QXToolbarBand* band = require(toolbar->Bands()->Item(bandName));
      markSeparator(band->Tools()->lookup(QVariant(name)).get(), true);
    }
    ShowTool(toolbar, tool.get(), true);
    if (popup) mirrorMenuItems(toolbar, name, sub);
  }
}

}  // namespace

void AddMenuItemToBand(QXToolbar* toolbar, const QString& bandName, qint32 menu) {
  requireToolbar(toolbar);
  // The new tools' pictures are looked up in the same resource folder, one after the other.
  const qx::win::FolderLookupBurst pictureLookups;
  // Every tool made or shown is asked its state (two or three times): the engine is asked about
  // the whole menu's commands at once (within an outer pass's walk, that walk's answers hold).
  // Nothing the mirror does changes an answer.
  ToolStateWalk states;
  QList<qint32> commands;
  collectCommands(menu, commands);
  states.askEngine(commands);
  HeldTexts texts;
  HeldTexts* const outer = heldTexts;
  if (!outer) heldTexts = &texts;
  try {
    mirrorMenuItems(toolbar, bandName, menu);
  } catch (...) {
    heldTexts = outer;
    throw;
  }
  heldTexts = outer;
}

void AddMenuItem(QXToolbar* toolbar, const QString& bandName, qint32 menu) { AddMenuItemToBand(toolbar, bandName, menu); }

void RemoveMenuItemFromBand(QXToolbar* toolbar, const QString& bandName, qint32 menu, const QString& filter) {
  requireToolbar(toolbar);
  const qint32 count = itemCount(menu);
  for (qint32 i = 0; i < count; ++i) {
    const QString text = GetMenuItemText(menu, i);
    if (!filter.isEmpty() && filter != QStringLiteral("id_") + NormaliseCaption(text)) continue;
    const qint32 id = itemId(menu, i);
    const QString name = mirroredItemName(text, id);
    if (!(text.isEmpty() && id == 0)) {
      bool inMainMenu = false;
      if (id < 0) {
        QXToolbarBand* mainMenu = require(atb()->Bands()->Item(LocalString(kStringMainMenuBand)));
        inMainMenu = ToolExists(mainMenu->Tools(), name);
      }
      if (inMainMenu) {
        Ptr<QXToolbarTool> tool;
        GetTool(name, &tool);
        EnableTool(tool.get(), false);
      } else {
        ShowTool(toolbar, QVariant(name), false);
      }
      if (id < 0) RemoveMenuItemFromBand(toolbar, bandName, subMenu(menu, i), QString());
    }
    if (!filter.isEmpty()) break;
  }
}

}  // namespace qx::main
