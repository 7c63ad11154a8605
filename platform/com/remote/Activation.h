#pragma once
// Creating a class that a program serves (a local server): the object comes from the process
// that owns the server's bus name on the session bus. When no process owns it, the registered
// command is started with "-Embedding" and the name awaited; creation fails with 429 when the
// process ends first or the time runs out.
#include "platform/com/Object.h"

#include <QString>

namespace qx::com::remote {

class Endpoint;

// This process's endpoint on the session bus (made on first use); null without a session bus.
Endpoint* sessionEndpoint();

// CreateObject(progId) at the owner of busName, starting `command` when there is none.
Ptr<Object> createLocalServerObject(const QString& progId, const QString& command, const QString& busName);

// How long a start may take until the name is owned (milliseconds; 60 s by default).
void setActivationTimeout(int milliseconds);

// The program and arguments of a registered command line: a quoted or existing program path,
// then the arguments split as a shell would (quotes kept together).
QStringList splitServerCommand(const QString& command);

}  // namespace qx::com::remote
