#pragma once
// Closing every document window before the encyclopedia or workspace changes or the main
// window closes. Both operations first have the engine close its own windows, then give every
// loaded form the chance to refuse (its QueryUnload), and close windows one at a time, letting
// window messages run after each; any refusal answers True, and what was closed before stays
// closed.
namespace qx::main {

// Generic MDI children, result displays and generic dock windows (framework views, pane type
// 4, stay open). With saveSpecialPanes the docking system first records the special panes
// open now (saveActivePane goes to its SaveSpecialPanesState). True when the close was refused.
bool CloseAllWindows(bool saveSpecialPanes, bool saveActivePane);
// Only the generic MDI children; no pane is closed or recorded. True when refused.
bool CloseAllChildWindows();

}  // namespace qx::main
