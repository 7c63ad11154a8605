#pragma once
// Starting the product help. The help command comes from the settings ("Help" in the product
// section) as a command line; it is split into an argument vector by the Windows rules and the
// topic is handed on as one further argument of its own, never pasted into the text, and no
// shell ever sees it. A topic that could be mistaken for an option (a leading "-") or that holds
// control characters is refused.
#include <QString>
#include <QStringList>

namespace qx::utils {

// The retired topics of the earlier help system map to no topic; every other topic to itself.
QString HelpTopicMap(const QString& topic);

// The argument vector that opens the help: the command's arguments, then the topic when it is
// not empty. Empty when the command names no program or the topic is refused.
QStringList helpArguments(const QString& command, const QString& topic);

// A command line that the Windows rules split back into exactly these arguments.
QString commandLineFromArguments(const QStringList& arguments);

// Starts the help without waiting; false when the command is empty, the topic is refused or
// the program cannot be started.
bool startHelp(const QString& command, const QString& topic);

}  // namespace qx::utils
