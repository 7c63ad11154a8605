#pragma once
// The client registry (gClients): the client Application instances through which the main
// Application reaches every automation client. An entry is the instance's identity number, its
// key (the decimal text of that number) and an uncounted reference: the registry never keeps an
// instance alive, and an instance removes its own entry when it ends.
//
// A walk over the clients (ForEachClient) may run client code that creates or releases
// instances: it takes the keys as they are when it starts, looks each one up again just before
// its turn, holds that instance only for its own turn, and skips an entry that has gone or whose
// instance is ending. No entry is reached through a reference the walk kept from earlier.
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qx::main {

class Application;

// The key of an identity number.
QString ClientKey(quint32 identity);

// Adds an entry (an entry under the same key is replaced).
void RegisterClient(quint32 identity, Application* instance);
// Removes the entry under the identity's key; nothing when there is none.
void UnregisterClient(quint32 identity);

// The live instance under a key; null when there is no entry or its instance is ending.
qx::com::Ptr<Application> FindClient(const QString& key);
// The keys in registration order.
QStringList ClientKeys();
qsizetype ClientCount();

// Calls visit for each live client, in registration order (see above). Errors of visit reach
// the caller and end the walk.
void ForEachClient(const std::function<void(const qx::com::Ptr<Application>& client)>& visit);

}  // namespace qx::main
