/*
 * Keeps the list of client Application instances in the shared object-model state and finds them
 * by the decimal text of their identity number. Registering, removing and finding all go through
 * indexOf, so a key has one entry at most. ForEachClient combines ClientKeys and FindClient so
 * that its callback may change the list during the walk.
 */
#include "main/objectmodel/ClientRegistry.h"

#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

namespace qx::main {
namespace {

qsizetype indexOf(const QString& key) {
  const QList<ClientEntry>& clients = objectModelState().gClients;
  for (qsizetype i = 0; i < clients.size(); ++i)
    if (clients[i].key == key) return i;
  return -1;
}

}  // namespace

QString ClientKey(quint32 identity) { return QString::number(identity); }

void RegisterClient(quint32 identity, Application* instance) {
  const QString key = ClientKey(identity);
  ClientEntry entry{key, identity, qx::com::WeakPtr<Application>(instance)};
  const qsizetype i = indexOf(key);
  // Replacing in place keeps the entry's position, and with it the order in which ForEachClient
  // visits.
  if (i >= 0)
    objectModelState().gClients[i] = std::move(entry);
  else
    objectModelState().gClients.append(std::move(entry));
}

void UnregisterClient(quint32 identity) {
  const qsizetype i = indexOf(ClientKey(identity));
  if (i >= 0) objectModelState().gClients.removeAt(i);
}

qx::com::Ptr<Application> FindClient(const QString& key) {
  const qsizetype i = indexOf(key);
  if (i < 0) return nullptr;
  // An instance nobody holds yet is still being made: counting it here would end it.
  const qx::com::Object* raw = objectModelState().gClients[i].instance.get();
  if (!raw || raw->refCount() == 0) return nullptr;
  return objectModelState().gClients[i].instance.lock();
}

QStringList ClientKeys() {
  QStringList keys;
  for (const ClientEntry& e : objectModelState().gClients) keys << e.key;
  return keys;
}

// Counts entries, including those for which FindClient gives null.
qsizetype ClientCount() { return objectModelState().gClients.size(); }

void ForEachClient(const std::function<void(const qx::com::Ptr<Application>& client)>& visit) {
  // Works on a copy of the keys. With clients 5, 7 and 9, a visit to 5 that releases 7 makes
  // FindClient("7") null, and 9 is still visited.
  for (const QString& key : ClientKeys()) {
    // Looked up afresh: an earlier turn may have released this client or others.
    const qx::com::Ptr<Application> client = FindClient(key);
    if (client) visit(client);
  }
}

}  // namespace qx::main
