// The browser area's user controls, registered by ProgID when the program loads.
#include "main/browser/QXBrowser.h"

#include "platform/ui/UserControls.h"

namespace {

const bool g_registered = (qx::ui::registerUserControl(QLatin1String(qx::main::kQXBrowserProgId),
                                                       [](QWidget* parent) { return new qx::main::QXBrowser(parent); }),
                           true);

}  // namespace
