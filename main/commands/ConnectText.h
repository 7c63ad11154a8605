#pragma once
// Connect texts as the repository-selection dialog and the engine hand them over: a kind or a
// "key=value" prefix, a "|", then the part that the file manager and the workspace component
// connect with.
#include <QString>

namespace qx::main {

// The part of a selected connect text to connect with. When the text before its first "=" is
// "ConnectionName", the part after the first "|" that follows its second "="; when it is another
// key, the part after the first "|" that follows the first "="; without "=", the part after the
// first "|". The whole text when no such "|" is found.
QString CutSelectedConnectText(const QString& connect);

}  // namespace qx::main
