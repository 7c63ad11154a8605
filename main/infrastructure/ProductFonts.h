#pragma once
// The product's localised fonts as font objects, and the product font on the docking panes.
// The utilities library derives the font descriptions from the current locale.
#include "platform/com/Object.h"

namespace qx::ui {
class DockingControl;
}

namespace qx::main {

// A new standard font object with the product font's name, size and character set; Nothing
// when the description has no name or no size, and on any error.
qx::com::ObjectRef CreateProductFont();
// The same for the menu font.
qx::com::ObjectRef CreateMenuFont();
// The product font on the docking control's panel settings (its member 28); nothing without a
// product font or on an error.
void ApplyPaneFont(qx::ui::DockingControl* control);

}  // namespace qx::main
