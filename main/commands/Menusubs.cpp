/*
 * Searches bands and tools by name, caption or id, and changes tool visibility and enabled state
 * directly on the controls. A null object becomes error 91 through required(); the finders let it
 * out, while RemoveToolByID and RefreshPopupBandTools catch it and end with a result.
 * RefreshPopupBandTools calls itself for sub-bands: the outer call updates the tools, the nested
 * ones answer whether a sub-band holds anything usable. It depends on a refresh callback installed
 * beforehand, without which it judges tools by their present state.
 */
#include "main/commands/Menusubs.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/win/Menus.h"

#include <utility>

namespace qx::main {
namespace {

constexpr qint32 kStringMainMenuBand = 55910;
// TypeX of the band over the menu bar; toolbars and popups have the two other values.
const qint32 kMenuBarBandType = BandTypeForBarType(qx::ui::BarMenuBar);

// Returned by reference so that setActiveChildToolRefresh can swap the pointer in place; it is
// null until one is installed.
ActiveChildToolRefresh& activeChildToolRefresh() {
  static ActiveChildToolRefresh refresh = nullptr;
  return refresh;
}

// Hands the pointer back so that checks can be nested along a chain, as in
// required(required(toolbar)->Bands()).
template <typename T>
T* required(T* object) {
  if (!object) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return object;
}

QString toolNameByCaption(QXToolbarTools* tools, const QString& caption) {
  // Without this test an empty caption would match the first tool that has no caption.
  if (caption.isEmpty()) return {};
  required(tools);
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (tool && tool->Caption() == caption) return tool->name();
  }
  return {};
}

// The main window's SQXtbUpdating, set for the life of the guard; clearing it cannot fail the
// caller (a window gone meanwhile has no flag to keep).
struct ToolbarUpdating {
  // If this call raises, the destructor does not run, as the guard was never completed.
  ToolbarUpdating() { mainToolbarCalls().SetToolbarUpdating(true); }
  ~ToolbarUpdating() {
    // A destructor is noexcept by default, so a ComError leaving it would terminate the program.
    try {
      mainToolbarCalls().SetToolbarUpdating(false);
    } catch (const qx::com::ComError&) {
    }
  }
};

}  // namespace

qint32 FindMenuBandIndex(QXToolbar* toolbar, const QString& bandName) {
  QXToolbarBands* bands = required(required(toolbar)->Bands());
  const qint32 count = bands->Count();
  for (qint32 i = 0; i < count; ++i) {
    QXToolbarBand* band = bands->Item(i);
    // The type is tested for each band, so a menu bar of that name is passed over and a later band
    // can still match.
    if (band && band->BandName() == bandName && band->TypeX() != kMenuBarBandType) return i;
  }
  return -1;
}

QString GetToolNameByCaption(QXToolbar* toolbar, qint32 bandIndex, const QString& caption) {
  // Tested before the band is fetched: an empty caption gives "" even with a null toolbar or a bad
  // band index.
  if (caption.isEmpty()) return {};
  QXToolbarBand* band = required(required(toolbar)->Bands())->Item(bandIndex);
  return toolNameByCaption(required(band)->Tools(), caption);
}

QString GetToolNameByCaptionInTools(QXToolbar* toolbar, const QString& caption) {
  if (caption.isEmpty()) return {};
  return toolNameByCaption(required(toolbar)->Tools(), caption);
}

QString GetMenuItemText(qint32 menu, qint32 position) {
  QString text;
  const int n = qx::win::GetMenuString(qx::win::HMENU(menu), qx::win::UINT(position), &text, 254,
                                       qx::win::MF_BYPOSITION);
  return n > 0 ? text.left(n) : QString();
}

qint32 FindToolIndexByName(QXToolbarTools* tools, const QString& name) {
  const qint32 count = required(tools)->Count();
  for (qint32 i = 0; i < count; ++i)
    if (tools->nameAt(i) == name) return i;
  return -1;
}

qint32 FindToolIndexByID(QXToolbarTools* tools, qint32 id) {
  const qint32 count = required(tools)->Count();
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (tool && tool->toolID() == id) return i;
  }
  return -1;
}

bool ToolExists(QXToolbarTools* tools, const QString& name) { return bool(required(tools)->lookup(name)); }

bool GetTool(const QString& name, qx::com::Ptr<QXToolbarTool>* tool) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return false;
  qx::com::Ptr<QXToolbarTool> found = atb->Tools()->lookup(name);
  if (!found) return false;
  if (tool) *tool = std::move(found);
  return true;
}

bool BandExists(QXToolbarBands* bands, const QString& name) {
  // Every band is kept under its own name, ignoring case: a name that no key matches names no
  // band, and the band the key finds is the one asked for unless their names differ in case.
  const QXToolbarBand* keyed = required(bands)->find(name);
  if (!keyed) return false;
  if (keyed->BandName() == name) return true;
  // When "edit" is asked for and the key finds "Edit", the exact scan decides: true only if some
  // band is spelled "edit".
  const qint32 count = bands->Count();
  for (qint32 i = 0; i < count; ++i) {
    const QXToolbarBand* band = bands->Item(i);
    if (band && band->BandName() == name) return true;
  }
  return false;
}

bool IsContextMenuBand(const QString& bandName) {
  return bandName == u"id_SYMCONTEXT" || bandName == u"id_DGMCONTEXT";
}

qint32 RemoveToolByID(QXToolbarTools* tools, qint32 id) {
  try {
    // Declared inside the try, so the flag is already cleared when the handler writes its log
    // line.
    const ToolbarUpdating updating;
    const qint32 position = FindToolIndexByID(tools, id);
    // Raising here sends a missing id down the same logged path as a failed removal.
    if (position < 0) qx::com::raiseError(qx::com::InvalidProcedureCall);
    tools->Remove(position);
    return 0;
  } catch (const qx::com::ComError&) {
    WriteLog(QStringLiteral("Error removing menu ID by Tool ID - ") + QString::number(id));
    return -1;
  }
}

void HideBandTools(bool keepMacroTools) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  const QString mainMenu = LocalString(kStringMainMenuBand);
  QXToolbarBands* bands = atb->Bands();
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band = bands->Item(b);
    if (!band || band->BandName() == mainMenu) continue;
    QXToolbarTools* tools = band->Tools();
    for (qint32 t = 0; t < tools->Count(); ++t) {
      const qx::com::Ptr<QXToolbarTool> bandTool = tools->itemAt(t);
      if (!bandTool) continue;
      // Band tool and main tool are paired by name: flags and id are read from the main tool,
      // visibility is set on both.
      const qx::com::Ptr<QXToolbarTool> mainTool = MainTool(bandTool->name());
      if (!mainTool) {
        bandTool->setVisible(false);
      } else if (mainTool->UpdateFlags() & kToolShownInLayout) {
        // This test comes before the macro test, so a macro tool shown in the layout is made
        // visible whatever keepMacroTools says.
        mainTool->setVisible(true);
        bandTool->setVisible(true);
      } else if (keepMacroTools && IsMacroToolID(mainTool->toolID())) {
        // macro tools stay as they are
      } else {
        // A macro tool gets here only with keepMacroTools false; the branch above takes it
        // otherwise.
        if (IsMacroToolID(mainTool->toolID())) mainTool->setCategory(QString());
        mainTool->setVisible(false);
        bandTool->setVisible(false);
      }
    }
  }
}

bool RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst) {
  // Nested calls pass stopAtFirst true, so the outermost call alone holds gMenuUpdateBusy. If they
  // held it too, the first one to return would clear the flag while the outer walk was still
  // setting tools.
  const bool refreshMode = !stopAtFirst;
  // The menu timer applies nothing while the popup's tools are set; the hold ends however the
  // walk ends.
  struct Hold {
    bool on;
    explicit Hold(bool on) : on(on) {
      if (on) commandBarsState().gMenuUpdateBusy = true;
    }
    ~Hold() {
      if (on) commandBarsState().gMenuUpdateBusy = false;
    }
  } hold(refreshMode);
  bool result = false;
  try {
    QXToolbarTools* tools = required(required(band)->Tools());
    const qint32 count = tools->Count();
    for (qint32 i = 0; i < count; ++i) {
      const qx::com::Ptr<QXToolbarTool> tool = tools->lookup(i);
      // A missing tool raises 91 and ends the walk here, whereas the finders skip it.
      required(tool.get());
      if (tool->SubBand()) {
        QXToolbarBand* subBand = nullptr;
        try {
          subBand = tool->SubBand();
        } catch (const qx::com::ComError&) {
        }
        // The nested call stops at its first usable tool, so later tools of that sub-band are not
        // refreshed by it. With a usable tool two levels down, each level returns true in turn and
        // the popup tool is enabled.
        if (subBand && RefreshPopupBandTools(subBand, true)) {
          if (!refreshMode) {
            result = true;
            break;
          }
          // The loop goes on to the next tool and result is left alone, so refresh mode returns
          // false even when popups were enabled.
          EnableToolNow(tool.get(), true);
        } else if (refreshMode) {
          // Reached for an empty sub-band, for one without a usable tool, and when an error ended
          // the nested walk before it found one.
          EnableToolNow(tool.get(), false);
        }
      } else {
        // Has to run before the main tool is read below, since the query answers from the state
        // after the refresh.
        if (const ActiveChildToolRefresh refresh = activeChildToolRefresh()) refresh(tool.get());
        if (!refreshMode) {
          // The main tool decides, not the band's own; a tool without a main tool counts as not
          // usable.
          const qx::com::Ptr<QXToolbarTool> mainTool = MainTool(tool->name());
          if (mainTool && mainTool->Enabled() && mainTool->Visible()) {
            result = true;
            break;
          }
        }
      }
    }
  } catch (const qx::com::ComError&) {
    // Any error ends the walk; what was found so far is the answer.
  }
  return result;
}

ActiveChildToolRefresh setActiveChildToolRefresh(ActiveChildToolRefresh refresh) {
  // Returning the earlier callback lets a caller put it back later; passing null turns the refresh
  // off.
  return std::exchange(activeChildToolRefresh(), refresh);
}

}  // namespace qx::main
