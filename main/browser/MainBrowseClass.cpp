// The main browser pane as a user control, registered by ProgID when the program loads (the
// browser window adds it as its control ctlBrowse).
#include "main/browser/QXMainBrowse.h"

#include "platform/ui/UserControls.h"

namespace {

const bool g_registered = (qx::ui::registerUserControl(QStringLiteral("qxmodeler.qxmainbrowse"),
                                                       [](QWidget* parent) { return new qx::main::QXMainBrowse(parent); }),
                           true);

}  // namespace
