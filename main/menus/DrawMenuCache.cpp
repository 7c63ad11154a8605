/*
 * Keeps finished draw menus, one entry per diagram type and mode text, and swaps them back into
 * the command bars on request. StoreDrawMenu fills hidden bands from the live draw bands and
 * remembers them with the engine's two handles. RestoreDrawMenu finds the entry by the same key,
 * refills the live bands and links the group popups to their commands again. Band names made on
 * the way are entered in DrawBandNames, which ClearDrawMenuCache walks at the end, so a new kind
 * of band must be entered there too or it can outlive the clear.
 */
#include "main/menus/DrawMenuCache.h"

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
#include "main/infrastructure/EngineLibrary.h"
#include "main/menus/DrawBands.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/com/ComError.h"
#include "platform/win/Menus.h"

#include <QHash>
#include <QSet>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Dictionary;
using qx::com::Ptr;

constexpr qint32 kPopupBand = 2;
constexpr qint32 kBandStyleTools = 5;
const QString kDraw = QStringLiteral("id_Draw");
const QString kDrawLine = QStringLiteral("id_DrawLine");
const QString kDrawNode = QStringLiteral("id_DrawNode");
const QString kCommandPrefix = QStringLiteral("QXIDM_");

// Raises an error instead of returning null, so the try blocks of the callers handle a missing
// toolbar like any other failure.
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

// Null stands for a missing toolbar, a missing band and a failed search alike, so callers can
// probe for a band without a try block.
QXToolbarBand* bandQuietly(const QString& name) {
  try {
    QXToolbar* toolbar = MainToolbar();
    return toolbar ? toolbar->Bands()->find(name) : nullptr;
  } catch (const ComError&) {
    return nullptr;
  }
}

void addBandName(const QString& name) {
  Dictionary& names = DrawBandNames();
  if (!names.Exists(name)) names.Add(name, name);
}

// A hidden, fixed band of the draw-menu machinery.
QXToolbarBand* addHiddenBand(const QString& name, qint32 toolId) {
  QXToolbarBand* band = require(atb()->Bands()->Add(name, kPopupBand, toolId, kBandStyleTools));
  band->setCustomizable(false);
  band->setVisible(false);
  band->setCloseable(false);
  return band;
}

// The name is taken while the band still exists, because the band is removed from the collection
// by name. Null is accepted, so the result of bandQuietly can be passed straight in.
void removeBand(QXToolbarBand* band) {
  if (!band) return;
  const QString name = band->BandName();
  band->Tools()->RemoveAll();
  atb()->Bands()->Remove(QVariant(name), true);
}

// The command id a "QXIDM_" key or name carries, as decimal text; "" when it carries none.
QString commandAfterPrefix(const QString& text) {
  const qsizetype at = text.indexOf(kCommandPrefix);
  if (at < 0) return {};
  bool ok = false;
  // All text after the prefix must be a number that fits 32 bits: "3MQXIDM_120" gives "120", while
  // "QXIDM_12a" gives an empty text.
  const qint32 id = QStringView(text).mid(at + kCommandPrefix.size()).toInt(&ok);
  return ok ? QString::number(id) : QString();
}

// The tool of that name on the band or on a band below it.
Ptr<QXToolbarTool> findOnBand(QXToolbarBand* band, const QString& name) {
  Ptr<QXToolbarTool> tool;
  try {
    tool = band->Tools()->lookup(QVariant(name));
  } catch (const ComError&) {
  }
  // Reached both when the lookup raised an error and when it returned null, so a tool missing on
  // the band itself still gets the search below it.
  if (!tool) tool = band->findToolInSubBands(name, nullptr, true);
  return tool;
}

// Holds the two update flags for the length of a scope. The destructor sets both to false whatever
// they were before, so one Flags must not live inside the scope of another. Errors of the toolbar
// call are swallowed because a destructor must not throw.
struct Flags {
  Flags() {
    commandBarsState().gMenuUpdateBusy = true;
    try {
      mainToolbarCalls().SetToolbarUpdating(true);
    } catch (const ComError&) {
    }
  }
  ~Flags() {
    commandBarsState().gMenuUpdateBusy = false;
    try {
      mainToolbarCalls().SetToolbarUpdating(false);
    } catch (const ComError&) {
    }
  }
};

// Empty until a replacement is set; releaseXml then goes to the engine library.
DiagramTypeXmlRelease& xmlRelease() {
  static DiagramTypeXmlRelease release;
  return release;
}

void releaseXml(qint32 xml) {
  if (xmlRelease()) {
    xmlRelease()(xml);
    return;
  }
  engineLibraryFunction<void (*)(qint32)>("ReleaseDiagramTypeXML")(xml);
}

}  // namespace

DrawMenuCache& drawMenuCache() {
  static DrawMenuCache cache;
  return cache;
}

// Walks the entries in stored order and returns the first match. Null can also mean an entry
// without a menu, which is why RestoreDrawMenu checks for the key separately.
std::shared_ptr<DrawMenu> cachedDrawMenu(const QString& key) {
  for (const auto& [k, menu] : drawMenuCache())
    if (k == key) return menu;
  return nullptr;
}

// Hands back the previous release function, so a test can put it back afterwards.
DiagramTypeXmlRelease setDiagramTypeXmlRelease(DiagramTypeXmlRelease release) {
  return std::exchange(xmlRelease(), std::move(release));
}

bool StoreDrawMenu(qint32 diagramType, const QString& modeText, qint32 menuHandle, qint32 diagramTypeXml) {
  MenusState& s = menusState();
  if (!s.gCacheDrawMenus) return false;
  try {
    // Type 3 with mode text "M" gives the suffix "3M" and the key "id_Draw3M"; RestoreDrawMenu
    // must build both the same way.
    const QString suffix = QString::number(diagramType) + modeText;
    const QString key = kDraw + suffix;
    QXToolbarBand* perType = bandQuietly(key);
    // Only a new entry takes the engine's menu over; otherwise the engine keeps its copy.
    std::shared_ptr<DrawMenu> made;
    if (perType && !cachedDrawMenu(key)) {
      made = std::make_shared<DrawMenu>();
      made->DrawMenuBand = Ptr<QXToolbarBand>(perType);
      made->ToolIds = qx::com::makePtr<Dictionary>();
      // The entry gets its own dictionary, because gDrawToolIds is changed and replaced as other
      // diagrams become active.
      if (const Ptr<Dictionary> ids = drawMenuState().gDrawToolIds)
        for (const QVariant& k : ids->keys()) made->ToolIds->Add(k, ids->value(k));
      made->MenuHandle = menuHandle;
      made->DiagramTypeXml = diagramTypeXml;
      drawMenuCache().emplace_back(key, made);
      addBandName(key);
    }
    QXToolbar* toolbar = atb();
    for (const QString& base : {s.gDrawToolbarBand, kDrawLine, kDrawNode}) {
      // The toolbox copy gets a fresh internal tool id, while the line and node copies take the id
      // of the tool named like their base band. A missing tool raises an error here.
      const qint32 toolId = base == s.gDrawToolbarBand
                                ? toolbar->GetNextInternalToolID()
                                : require(toolbar->Tools()->lookup(QVariant(base)).get())->toolID();
      const QString copyName = base + suffix;
      if (bandQuietly(copyName)) continue;
      QXToolbarBand* copy = addHiddenBand(copyName, toolId);
      if (made) {
        Ptr<QXToolbarBand>& slot = base == s.gDrawToolbarBand ? made->DrawToolbarBand
                                   : base == kDrawLine        ? made->DrawLineBand
                                                              : made->DrawNodeBand;
        slot = Ptr<QXToolbarBand>(copy);
      }
      copy->ReplaceTools(require(toolbar->Bands()->Item(base)));
      addBandName(copyName);
    }
    return made != nullptr;
  } catch (const ComError&) {
    return false;
  }
}

bool RestoreDrawMenu(qint32 diagramType, const QString& modeText, qint32& menuHandle, qint32& diagramTypeXml) {
  // Read before anything else, since menuHandle is also the output and is overwritten further
  // down.
  const bool swap = menuHandle != 0;
  if (!swap) {
    if (!menusState().gCacheDrawMenus) return false;
    // Set even when the search below finds nothing, because the engine then fills a menu for this
    // type.
    drawMenuState().gDrawMenuDiagramType = diagramType;
  }
  const QString suffix = QString::number(diagramType) + modeText;
  const QString key = kDraw + suffix;
  bool found = false;
  for (const auto& entry : drawMenuCache()) found = found || entry.first == key;
  if (!found) return false;
  const std::shared_ptr<DrawMenu> menu = cachedDrawMenu(key);
  // An entry without a menu counts as found, but leaves the caller's handle and XML as they were.
  if (!menu) return true;
  try {
    if (swap) {
      // The order matters: the band name goes back to the plain popup, the draw bands are made
      // sure of, and the caption call then selects the per-type band. Only after that does
      // gDrawMenuBand name the band to search.
      menusState().gDrawMenuBand = kDraw;
      CreateDrawBands();
      SetDrawMenuCaption(diagramType, modeText);
      QXToolbarBand* band = require(atb()->Bands()->Item(menusState().gDrawMenuBand));
      DrawMenuState& d = drawMenuState();
      d.gDrawToolIds = qx::com::makePtr<Dictionary>();
      // Keys and items in the same order: each item without a second search by its key.
      const QVariantList keys = menu->ToolIds ? menu->ToolIds->keys() : QVariantList();
      const QVariantList items = menu->ToolIds ? menu->ToolIds->items() : QVariantList();
      d.gDrawToolIds->reserve(keys.size());
      // Text keys of a dictionary that compares as the new one does are distinct there too:
      // only others are looked for before they are added.
      const bool sameCompare = menu->ToolIds && menu->ToolIds->CompareMode() == d.gDrawToolIds->CompareMode();
      // The tools of a stereotype group share its pop-up: each pop-up is looked for once.
      const QString groupPrefix = QStringLiteral("TB_") + suffix + QStringLiteral("TB_");
      // Failed searches are kept as null too, so a group without a popup is not searched for
      // again.
      QHash<qint32, Ptr<QXToolbarTool>> popups;
      // Runs from last to first so that the first command of a group is written last and stays.
      // With "3MQXIDM_118" and "3MQXIDM_120" both in group 118, the popup "TB_3MTB_118" gets 120
      // and then 118.
      for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const QString k = keys[i].toString();
        const QVariant& value = items[i];
        const bool distinct = sameCompare && keys[i].typeId() == QMetaType::QString;
        if (distinct || !d.gDrawToolIds->Exists(k)) d.gDrawToolIds->Add(k, value);
        const qint32 group = value.toInt();
        auto found = popups.constFind(group);
        if (found == popups.cend()) found = popups.insert(group, findOnBand(band, groupPrefix + QString::number(group)));
        const QString command = commandAfterPrefix(k);
        if (*found && !command.isEmpty()) (*found)->setExecCommandID(command);
      }
      // Covers popups that lie on the band under a registered band name; names without such a tool
      // are skipped.
      for (const QVariant& nameValue : DrawBandNames().keys()) {
        const Ptr<QXToolbarTool> start = findOnBand(band, nameValue.toString());
        if (!start) continue;
        // Down the first tools of the sub-bands to a plain tool; a chain leading back ends.
        Ptr<QXToolbarTool> current = start;
        QSet<const QXToolbarTool*> visited;
        // For a popup whose first sub-tool is a popup starting with "QXIDM_118", two steps down
        // reach that tool, and the outer popup gets command 118. An empty sub-band ends the walk
        // with null and changes nothing.
        while (current && current->SubBand() && !visited.contains(current.get())) {
          visited.insert(current.get());
          QXToolbarTools* subTools = current->SubBand()->Tools();
          current = subTools->Count() > 0 ? subTools->itemAt(0) : nullptr;
        }
        if (current && !current->SubBand()) {
          const QString command = commandAfterPrefix(current->name());
          if (!command.isEmpty()) start->setExecCommandID(command);
        }
      }
    }
    menuHandle = menu->MenuHandle;
    diagramTypeXml = menu->DiagramTypeXml;
    if (swap) {
      QXToolbar* toolbar = atb();
      const std::pair<QString, Ptr<QXToolbarBand>> pairs[] = {{menusState().gDrawToolbarBand, menu->DrawToolbarBand},
                                                              {kDrawLine, menu->DrawLineBand},
                                                              {kDrawNode, menu->DrawNodeBand}};
      for (const auto& [name, stored] : pairs) {
        QXToolbarBand* live = require(toolbar->Bands()->Item(name));
        live->ReplaceTools(require(stored.get()));
        QVariant collected;
        live->UncheckAll(-1, false, 2, collected);
      }
      commandBarsState().gMenusDirty = true;
    }
    return true;
  } catch (const ComError&) {
    return false;
  }
}

// If the band itself is missing, an existing backup keeps its tools and a new one stays empty.
// Errors end the routine quietly.
void BackupBand(const QString& bandName) {
  try {
    const QString backupName = bandName + QStringLiteral("Backup");
    QXToolbarBand* backup = bandQuietly(backupName);
    if (!backup) backup = addHiddenBand(backupName, atb()->GetNextInternalToolID());
    backup->setCustomizable(false);
    backup->setVisible(false);
    backup->setCloseable(false);
    if (QXToolbarBand* band = bandQuietly(bandName)) backup->ReplaceTools(band);
    // Registered so that ClearDrawMenuCache removes the backup with the other draw bands.
    addBandName(backupName);
  } catch (const ComError&) {
  }
}

// Does nothing unless both bands exist, so without a backup the live band keeps its current tools.
void RestoreBandFromBackup(const QString& bandName) {
  try {
    QXToolbarBand* band = bandQuietly(bandName);
    QXToolbarBand* backup = bandQuietly(bandName + QStringLiteral("Backup"));
    if (band && backup) band->ReplaceTools(backup);
  } catch (const ComError&) {
  }
}

void RemoveDrawSubBands(Dictionary* toolIds) {
  if (!toolIds) return;
  CommandBarsState& s = commandBarsState();
  for (const QVariant& keyValue : toolIds->keys()) {
    const QString key = keyValue.toString();
    const qsizetype at = key.indexOf(kCommandPrefix);
    if (at < 0) continue;
    // The part before the prefix is type and mode: key "3MQXIDM_120" with item 118 gives
    // "TB_3MTB_118". Keys of one group give the same name, and after the first of them removeBand
    // simply gets null.
    const QString name =
        QStringLiteral("TB_") + key.left(at) + QStringLiteral("TB_") + QString::number(toolIds->value(key).toInt());
    RemoveToolFromBands(atb(), name, false, true);
    // Set again after each removal, so the band goes with the busy flag on and the dirty flag off,
    // whatever the call before left in them. The busy flag is still on at return; in
    // ClearDrawMenuCache, Flags turns it off.
    s.gMenuUpdateBusy = true;
    s.gMenusDirty = false;
    removeBand(bandQuietly(name));
  }
}

void ClearDrawMenuCache() {
  CommandBarsState& s = commandBarsState();
  // Needs a name to live until the routine ends, and stands outside the try block so that the
  // flags are still held in the catch.
  const Flags flags;
  try {
    QXToolbar* toolbar = atb();
    QXToolbarTools* tools = toolbar->Tools();
    // This reference keeps the dictionary alive during the loop, even if gDrawToolIds is replaced
    // meanwhile.
    const Ptr<Dictionary> ids = drawMenuState().gDrawToolIds;
    const QString typeAndMode = QString::number(GetActiveDiagramType()) + GetSelectedModeText();
    // Counts down because removing a tool can shorten the collection and shift the tools behind
    // it.
    for (qint32 i = tools->Count() - 1; i >= 0; --i) {
      const Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (!tool) continue;
      const bool drawTool = IsInternalToolID(tool->toolID()) || (ids && ids->Exists(typeAndMode + tool->name()));
      if (drawTool) RemoveToolFromBands(toolbar, tool->name(), false, false);
    }
    for (const auto& entry : drawMenuCache()) {
      const std::shared_ptr<DrawMenu>& menu = entry.second;
      if (!menu) continue;
      if (menu->MenuHandle > 0) qx::win::DestroyMenu(qx::win::HMENU(menu->MenuHandle));
      if (menu->DiagramTypeXml != 0) releaseXml(menu->DiagramTypeXml);
      // Zeroed right after the release, so a clear that fails later and is run again does not give
      // the same handles back twice.
      menu->MenuHandle = 0;
      menu->DiagramTypeXml = 0;
      if (menu->DrawMenuBand) {
        const QString name = menu->DrawMenuBand->BandName();
        removeBand(menu->DrawMenuBand.get());
        toolbar->Tools()->Remove(QVariant(name));
      }
      if (menu->DrawToolbarBand) removeBand(menu->DrawToolbarBand.get());
      RemoveDrawSubBands(menu->ToolIds.get());
    }
    drawMenuCache().clear();
    // Takes what the entries did not: the line and node copies, the backups and other registered
    // bands. Names whose band is already gone do no harm.
    for (const QVariant& nameValue : DrawBandNames().keys()) {
      const QString name = nameValue.toString();
      RemoveToolFromBands(toolbar, name, false, false);
      s.gMenuUpdateBusy = true;
      s.gMenusDirty = false;
      removeBand(bandQuietly(name));
    }
    DrawBandNames().RemoveAll();
    drawMenuState().gDrawToolIds = nullptr;
    // Must come last, since the loops above switch the flag off; the menus are then marked as
    // changed.
    s.gMenusDirty = true;
  } catch (const ComError&) {
    // What was released is marked so; the rest stays for the next clear.
  }
}

}  // namespace qx::main
