#pragma once
// The busy notices that bracket IQXImf's engine calls go to the program's QXUI (its QXIsBusy),
// which stands on the object model's floor above this one: the object model fills this seam
// (main/objectmodel/QXUI.cpp, with its QXUI). Each engine call gets a notifier of its own, told
// one code before the call and one after it.
#include <QtGlobal>

#include <functional>

namespace qx::main {

using ImfBusyNotifier = std::function<void(qint32 code)>;
using ImfBusyNotifierFactory = std::function<ImfBusyNotifier()>;

// The notifier of one engine call. Until the seam is filled there is no QXUI to make: 429, as
// the creation of a class that nobody registered.
ImfBusyNotifier newImfBusyNotifier();
// Installs the factory (null: none); returns the one installed before.
ImfBusyNotifierFactory setImfBusyNotifierFactory(ImfBusyNotifierFactory factory);

}  // namespace qx::main
