#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Definition.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<DiagramWrappers>& installedWrappers() {
  static std::shared_ptr<DiagramWrappers> wrappers;
  return wrappers;
}

[[noreturn]] void noWrappers() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

void DiagramWrappers::SetDdId(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetQXClass(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetEncyclopedia(QObject&, Encyclopedia*) { noWrappers(); }
void DiagramWrappers::SetHandle(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetDefinitionObject(QObject&, Definition*) { noWrappers(); }
qint32 DiagramWrappers::DdId(QObject&) { noWrappers(); }
QString DiagramWrappers::GetKeySuffix(QObject&) { noWrappers(); }
void DiagramWrappers::SetReadOnly(QObject&, bool) { noWrappers(); }
void DiagramWrappers::SetCacheKey(QObject&, const QString&) { noWrappers(); }
QString DiagramWrappers::GetCacheKey(QObject&) { noWrappers(); }
void DiagramWrappers::OpenDiagram(QObject&) { noWrappers(); }
void DiagramWrappers::OpenDiagramOnHandle(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::CreateDiagram(QObject&, const QString&, qint32, bool) { noWrappers(); }
qint32 DiagramWrappers::Handle(QObject&) { noWrappers(); }
qint32 DiagramWrappers::QXType(QObject&) { noWrappers(); }
bool DiagramWrappers::DGXMode(QObject&) { noWrappers(); }
QString DiagramWrappers::GetField(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::ReleaseSymbols(QObject&) { noWrappers(); }
void DiagramWrappers::ReleaseDiagram(QObject&) { noWrappers(); }
void DiagramWrappers::AfterDiagramOpened(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::AfterDiagramClosed(QObject&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::GetSymbolById(QObject&, qint32) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::FindSymbolById(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::AddSymbolToCollection(QObject&, qx::com::Object&) { noWrappers(); }
void DiagramWrappers::SetDiagram(QObject&, qx::com::Object&) { noWrappers(); }

DiagramWrappers& diagramWrappers() {
  static DiagramWrappers none;
  return installedWrappers() ? *installedWrappers() : none;
}

std::shared_ptr<DiagramWrappers> setDiagramWrappers(std::shared_ptr<DiagramWrappers> wrappers) {
  return std::exchange(installedWrappers(), std::move(wrappers));
}

qint32 itemDdId(const qx::com::ObjectRef& item) {
  if (item.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  if (const Definition* def = item.as<Definition>()) return def->ddId();
  return diagramWrappers().DdId(*item.get());
}

}  // namespace qx::main
