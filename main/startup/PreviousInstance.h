#pragma once
// One running instance of the program per session. The first start that makes the check owns
// the well-known name kInstanceBusName on the D-Bus session bus (which admits only processes
// of the same user) and serves HandOver(commandLine) at kInstancePath; a later start finds the
// name owned, hands its working command line (the credentials are already out of it) to the
// running instance and stops at once (a box only when the running instance did not take it).
// The running instance takes it only from a process of its own user (checked as for the
// automation objects), comes to the front and carries it out. Without a session bus the
// check cannot be made: it is skipped, and the skip is logged.
#include <QString>

#include <functional>

namespace qx::main {

inline constexpr const char* kInstanceBusName = "QXModeler.Application";
// The reduced shell's own name: it never meets the main program's instance.
inline constexpr const char* kReducedInstanceBusName = "QXModelerCD.Application";
// The name this process checks and owns (ShellVariant.h).
const char* instanceBusName();
inline constexpr const char* kInstancePath = "/Instance";
inline constexpr const char* kInstanceInterface = "QXModeler.Instance";

enum class InstanceCheck {
  Skipped,         // no session bus
  First,           // this process now owns the name
  AlreadyRunning,  // another process owns it; the command line was handed to it
  HandOverFailed,  // another process owns it, but did not take the command line
};

// The process that takes the name also serves automation clients on that connection
// (main/objectmodel/AutomationServer.h). Without handOver (the quiet mode), a name owned by
// another instance is logged and the run goes on.
InstanceCheck CheckPreviousInstance(const QString& commandLine, bool handOver = true);

// Gives the name up again (the end of the run; tests).
void ReleaseInstanceName();

// What the running instance does with a command line handed over by a later start of the same
// user (a caller of another user is refused and logged), after logging it; by default what the
// start asked for is carried out (HandOver.h). An empty handler does nothing.
using HandOverHandler = std::function<void(const QString& commandLine)>;
void setHandOverHandler(HandOverHandler handler);

// The bus to use in place of the session bus, as a D-Bus address (tests); empty: the session bus.
void setInstanceBusAddress(const QString& address);

}  // namespace qx::main
