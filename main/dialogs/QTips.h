#pragma once
// Tips of the day: the localised tips file (an XML document of Tip elements under Tips, in the
// install folder), the number of the tip shown next (startupSettings().gQTNextLine, kept in the settings
// as "QTNextLine"), and the one tips dialog. The file is read again for every tip shown; only
// the count is held from start-up (dialogsState().gTipCount).
#include <QString>
#include "main/dialogs/DialogsState.h"
#include "main/infrastructure/StartupSettingsState.h"

namespace qx::main {

class FQuickTip;

// The full path of the tips file: string 55915 with the locale, in the install folder.
QString GetTipsFileName();
// The number of tips in the file; 0 when it does not load.
qint32 GetTipCount();
// The text of the next tip, and the number moves on (after the last comes the first). When
// the file does not load, or the number lies beyond its tips, string 36 (and in the second
// case the number starts again at 1).
QString GetNextTipText();
// Puts the next tip into the dialog; its navigation needs at least two tips.
void DisplayNextTip();
// The start-up step: the tips tool enabled, the tips counted, and the next tip shown when tips
// at start-up are on.
void ShowTipsAtStartup();
// The tips tool and the dialog's buttons: the next tip, the dialog shown modally unless it is
// on view already.
void ShowNextTip();
// The previous button: the number steps back two places (wrapping), then ShowNextTip.
void ShowPreviousTip();
// Start-up's wizard offer in the tips dialog; True when the user answered Yes.
bool OfferWizard();

// The one dialog, loaded on first use; UnloadQuickTip (main window unload) destroys it.
FQuickTip* QuickTipForm();
void UnloadQuickTip();
// Lets the settings load set the dialog's check box (see setTipCheckBoxSetter).
void InstallTipsCheckBoxSetter();

}  // namespace qx::main
