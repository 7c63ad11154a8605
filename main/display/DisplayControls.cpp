// The display area's user controls, registered by ProgID when the program loads: the grouping
// grid, created as a new instance (its band shows the default text until the host sets one).
#include "main/display/vsfGroup.h"

#include "platform/ui/UserControls.h"

namespace {

const bool g_registered = (qx::ui::registerUserControl(QLatin1String(qx::main::kVsfGroupProgId),
                                                       [](QWidget* parent) {
                                                         auto* control = new qx::main::vsfGroup(parent);
                                                         control->InitProperties();
                                                         return control;
                                                       }),
                           true);

}  // namespace
