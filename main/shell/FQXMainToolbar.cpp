// The main window's handling of its toolbar system: the toolbar file at loading, the draw
// toolbox band shown and hidden, popup bands opening, and the question that resets the
// command bars.
#include "main/shell/FQXMain.h"
#include "main/shell/WindowList.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/menus/MenusState.h"
#include "main/shell/MainWindowServices.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

namespace {

const QString kDrawBand = QStringLiteral("Draw");
const QString kEditDialogsBand = QStringLiteral("id_EditDialogs");
constexpr qint32 kDrawToolboxItem = 100;
constexpr qint32 kStringResetToolbars = 315;

// The engine command number of a "QXIDM_" tool name: the number its text after the prefix
// begins with (0 when none).
double commandNumber(const QString& toolName) { return qx::vb::Val(toolName.mid(6)); }

}  // namespace

void FQXMain::LoadToolbarFile() {
  // The tools' pictures are looked up in the resource folders one after another: each folder
  // is looked at once for all of them.
  const qx::win::FolderLookupBurst pictureLookups;
  CommandLineOptions& s = commandLineOptions();
  const QString definition = definitionFile();
  QString userFile = toolCalls().GetUserToolbarFile();
  if (s.gToolCheck) userFile.clear();  // the tool check always starts from the definition file
  m_atb->Load(definition, userFile);
  if (s.gToolCheck) toolCheckHooks().StartToolCheck(definition);
  if (!m_atb->IsUserTBFile()) {
    // Built from the definition file: the Matrix toolbar starts hidden (when there is one).
    try {
      if (QXToolbarBand* matrix = m_atb->Bands()->find(QStringLiteral("Matrix"))) matrix->setVisible(false);
    } catch (const qx::com::ComError&) {
    }
  }
  macroHost().RecomputeNextMacroToolId();
  mainWindowServices().ResetDrawMenus();
}

void FQXMain::ATB_BandHide(QXToolbarBand* Band) {
  MenusState& s = menusState();
  if (!Band || Band->BandName() != kDrawBand || !s.gDrawBandsCreated) return;
  s.gShowDrawToolbox = false;
  engineRequests().QXPokeDWord(0, kDrawToolboxItem, 0);
}

void FQXMain::ATB_BandShow(QXToolbarBand* Band) {
  if (!Band || Band->BandName() != kDrawBand) return;
  menusState().gShowDrawToolbox = true;
  engineRequests().QXPokeDWord(0, kDrawToolboxItem, 1);
}

void FQXMain::ATB_PopupBandOpen(QXToolbarBand* Band) {
  if (!Band) return;
  CommandBarsState& s = commandBarsState();
  if (Band->BandName() == kEditDialogsBand) {
    {
      // Clicks are ignored and updates held back while the entries are rebuilt; both come back
      // whatever the engine does (a failure must not leave the menus dead).
      struct Hold {
        FQXMain* form;
        Hold(FQXMain* f) : form(f) {
          commandBarsState().gMenuUpdateBusy = true;
          form->setSQXtbUpdating(true);
        }
        ~Hold() {
          form->setSQXtbUpdating(false);
          commandBarsState().gMenuUpdateBusy = false;
        }
      } hold(this);
      QXToolbarTools* tools = Band->Tools();
      for (qint32 i = tools->Count() - 1; i >= 0; --i) {
        const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
        if (!tool) continue;
        const QString name = tool->name();
        if (!name.startsWith(QStringLiteral("QXIDM_"))) continue;
        const double number = commandNumber(name);
        if (number < 600 || number > 699) continue;
        // A tool already gone is skipped.
        try {
          m_atb->Tools()->Remove(name);
        } catch (const qx::com::ComError&) {
        }
        try {
          tools->Remove(name);
        } catch (const qx::com::ComError&) {
        }
      }
      engineRequests().QXUpdateEditDialogsMenuItems();
    }
    mainWindowServices().ApplyPendingToolUpdates();
  }
  // The list of open windows is filled as the Window menu opens: a popup without entries could
  // not be opened.
  if (Band->BandName() == QLatin1String(kWindowMenuBand) && m_atb) {
    try {
      if (QXToolbarBand* list = m_atb->Bands()->Item(QString::fromLatin1(kWindowListBand))) {
        FillWindowList(m_atb.get(), list, mdiArea());
        mainWindowServices().ApplyPendingToolUpdates();  // the new entries shown now
      }
    } catch (const qx::com::ComError&) {
      // a toolbar file without the list
    }
  }
  if (!s.gMenuUpdateBusy) mainWindowServices().RefreshPopupBandTools(Band, false);
}

void FQXMain::ConfirmResetToolbars() {
  if (!state().gStartupDone) return;
  if (ShowMessageForced(LocalString(kStringResetToolbars), qx::win::vbYesNo) == qx::win::vbYes) KillUserTBF();
}

}  // namespace qx::main
