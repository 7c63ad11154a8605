#include "main/objectmodel/MetaModelCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<MetaModelCalls>& installedMetaModelCalls() {
  static std::shared_ptr<MetaModelCalls> calls;
  return calls;
}

// Being noreturn, it lets members with a result type end here without a return statement.
[[noreturn]] void noMetaModel() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

void MetaModelCalls::SetParentEncyclopedia(QObject&, Encyclopedia*) { noMetaModel(); }
void MetaModelCalls::InitMetaModel(QObject&) { noMetaModel(); }
void MetaModelCalls::RefreshUpdateStatus(QObject&) { noMetaModel(); }
QString MetaModelCalls::WriteMetaModelCacheFile(QObject&) { noMetaModel(); }
void MetaModelCalls::AppendStdTypeXML(QObject&, const QString&, const QVariant&, qint32) { noMetaModel(); }

MetaModelCalls& metaModelCalls() {
  static MetaModelCalls none;
  // The reference does not own the implementation: a later setMetaModelCalls may destroy it, so
  // ask again rather than store it.
  return installedMetaModelCalls() ? *installedMetaModelCalls() : none;
}

std::shared_ptr<MetaModelCalls> setMetaModelCalls(std::shared_ptr<MetaModelCalls> calls) {
  // The former pointer comes back to the caller, so a test can restore it by passing it in again.
  return std::exchange(installedMetaModelCalls(), std::move(calls));
}

QObject& metaModelObject(const qx::com::ObjectRef& metaModel) {
  QObject* object = metaModel.get();
  if (!object) noMetaModel();
  return *object;
}

}  // namespace qx::main
