#pragma once
// What the reduced shell keeps of its own beside the main program's state (ProgramState.h):
// its main Application object and the client instances of the automation clients.
#include "platform/com/Object.h"

#include <QMap>
#include <QPointer>
#include <QString>

namespace qx::main::reduced {

class Application;

struct ReducedState {
  qx::com::Ptr<Application> gApplication;      // the program's own main instance
  QMap<QString, Application*> clientInstances;  // by identity number written as decimal text
  QString startingClient;                       // the client instance that started the process
};

ReducedState& reducedState();

}  // namespace qx::main::reduced
