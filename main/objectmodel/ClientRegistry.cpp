#include "main/objectmodel/ClientRegistry.h"

#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"

namespace qx::main {
namespace {

qsizetype indexOf(const QString& key) {
  const QList<ClientEntry>& clients = state().gClients;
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
  if (i >= 0)
    state().gClients[i] = std::move(entry);
  else
    state().gClients.append(std::move(entry));
}

void UnregisterClient(quint32 identity) {
  const qsizetype i = indexOf(ClientKey(identity));
  if (i >= 0) state().gClients.removeAt(i);
}

qx::com::Ptr<Application> FindClient(const QString& key) {
  const qsizetype i = indexOf(key);
  if (i < 0) return nullptr;
  // An instance nobody holds yet is still being made: counting it here would end it.
  const qx::com::Object* raw = state().gClients[i].instance.get();
  if (!raw || raw->refCount() == 0) return nullptr;
  return state().gClients[i].instance.lock();
}

QStringList ClientKeys() {
  QStringList keys;
  for (const ClientEntry& e : state().gClients) keys << e.key;
  return keys;
}

qsizetype ClientCount() { return state().gClients.size(); }

void ForEachClient(const std::function<void(const qx::com::Ptr<Application>& client)>& visit) {
  for (const QString& key : ClientKeys()) {
    // Looked up afresh: an earlier turn may have released this client or others.
    const qx::com::Ptr<Application> client = FindClient(key);
    if (client) visit(client);
  }
}

}  // namespace qx::main
