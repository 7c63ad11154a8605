#pragma once
// The menu-tool members of Application, shared with the reduced shell's Application: a tool of
// the main window shown, enabled or checked by its id (the change waits in the tool's update
// flags), and an add-in tool by its extension and tool id. False when no tool has the id;
// enabling and checking take only macro and add-in tools ("MAC_", "EXT_").
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

bool ShowMenuTool(const QString& id, bool visible);
bool EnableMenuTool(const QString& id, bool enabled);
bool CheckMenuTool(const QString& id, bool checked);
bool MenuToolIsChecked(const QString& id);
// Raises 91 without a main window.
qx::com::ObjectRef ExtensionToolOf(const QString& extensionGuid, const QVariant& toolId);

}  // namespace qx::main
