#pragma once
// The GUI presenter of the message-box service: a modal Qt dialog with the buttons, icon,
// default and escape buttons that the style asks for. Lives in qxplatform_wingui so that
// the core layer needs no widgets.
#include "platform/win/MessageBox.h"

namespace qx::win {

// Shows the dialog for one request and returns the button's code.
int showMessageBoxDialog(const MessageBoxRequest& request);

// Makes the dialog the service's presenter (call once the QApplication exists).
void installMessageBoxDialog();

}  // namespace qx::win
