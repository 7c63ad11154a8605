#pragma once
// The program's automation server: clients in other processes create the program's creatable
// classes (Application, QXUI, Dizuv) through CreateObject at /Automation on the bus connection
// that holds the program's name, and call the objects handed to them by member name (see
// platform/com/remote/Endpoint.h). A client that leaves the bus gives its objects back, so its
// Application instances end and leave the client registry.
#include "platform/com/remote/Endpoint.h"

#include <QDBusConnection>
#include <QStringList>

namespace qx::main {

// The ProgIDs clients may create.
QStringList AutomationClasses();

// Serves the classes on the connection (once; a second start is ignored).
void StartAutomationServer(const QDBusConnection& connection);
// Ends the service: the objects handed out are given back. It may run inside a call of a
// client (the endpoint goes once that call has returned).
void StopAutomationServer();

// While the program closes, its calls to clients (the events they handle) wait this long at
// most, all together: a hung client cannot hold the close back.
inline constexpr int kClientWaitOnCloseMs = 2000;
// The close has begun: from now on the waits on clients share kClientWaitOnCloseMs (a second
// call keeps the first deadline).
void LimitClientWaitsForClose();
// The close was cancelled: clients are waited for as before.
void LiftClientWaitLimit();
// The server's endpoint while it serves, or null.
qx::com::remote::Endpoint* AutomationEndpoint();
// True while StopAutomationServer gives the objects back.
bool AutomationServerStopping();

// A start by an automation client ("-Embedding"): serves the bus until the first
// CreateObject("QXModeler.Application") has been answered or `milliseconds` have passed, so that
// this client's instance is the one that started the program. True when it came. A companion
// program's Dizuv ends the wait as well (it is no client: the result stays False).
bool WaitForStarterClient(int milliseconds);

}  // namespace qx::main
