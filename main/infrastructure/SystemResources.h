#pragma once
// Guards every user command against running out of window-system resources, from the free
// percentage that the legacy resource meter (library rsrc32, MyGetFreeSystemResources32)
// reports, with the thresholds of the settings SystemResourcesExit, -Critical and -Low. Where
// the meter is missing, as on this system, every command passes. Also the two resource
// counters of the About box.
#include <functional>

#include <QtGlobal>

namespace qx::main {

// Kinds of the resource meter: 0 system, 1 GDI, 2 user resources.
// The free percentage of that kind (0 to 100). Raises when the meter cannot be reached.
using ResourceMeter = std::function<qint16(qint16 kind)>;

// Installs the meter (tests); an empty one gives back the library meter, which binds rsrc32
// by name and raises 53 when the library is missing or 453 when it lacks the function.
void setResourceMeter(ResourceMeter meter);

// The number of GUI objects of a kind (0 GDI, 1 user objects) the process holds; 0 here, where
// the system has no such count.
qint32 GetGuiResourceCount(qint32 kind);

// The meter's free percentage of the kind; 0 when the meter fails.
qint32 GetFreeSystemResources(qint16 kind);

// True when the command may go on. At or below the exit threshold the critical message is
// shown and the main window unloaded (the program ends); at or below the critical threshold
// the critical message is shown and the command refused; at or below the low threshold the
// user is warned and the command goes on.
bool CheckSystemResources();

}  // namespace qx::main
