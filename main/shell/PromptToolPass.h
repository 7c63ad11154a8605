#pragma once
// The tool-state pass run as soon as a user's click or key has been handled, rather than on
// the main window's 50 ms ticks: the tick makes new marks due on one tick and applies them on
// the next, so that the tools and menus changed by a click were painted 60 to 110 ms after the
// click's own change. After a mouse button, a key or the wheel, the first time the event loop
// runs out of work with marks waiting (and no engine busy notification holding them), the
// marks are made due and the main window ticks at once. Changes that come without the user's
// input (automation clients, timers) keep the tick's pace, which gathers a burst of changes
// into one pass.
namespace qx::main {

class FQXMain;

// Watches the application's input for that main window (once per window).
void InstallPromptToolPass(FQXMain* main);

}  // namespace qx::main
