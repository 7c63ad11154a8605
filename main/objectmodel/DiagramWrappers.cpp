/*
 * Gives the object model one way to work with repository items, whether they are definitions or
 * diagram and symbol wrappers. The item functions at the end pass through onItem, which calls a
 * Definition directly and sends other objects to the installed DiagramWrappers. One shared pointer
 * holds that implementation; setDiagramWrappers swaps it and diagramWrappers reads it afresh on
 * each call. While it is null, a base-class object whose members raise error 91 takes its place,
 * so an implementation has to be installed before diagrams or symbols are used.
 */
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Definition.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// The pointer is a function-local static, so it exists from the first use, even if that comes
// during static initialization. It is returned by reference because setDiagramWrappers replaces it
// in place.
std::shared_ptr<DiagramWrappers>& installedWrappers() {
  static std::shared_ptr<DiagramWrappers> wrappers;
  return wrappers;
}

// Being noreturn, it lets the members below that have a result type end without a return
// statement.
[[noreturn]] void noWrappers() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

// These bodies serve two cases: the fallback object, and an implementation that overrides only
// some members. A member left without an override raises 91 when called; it does not return a
// default such as 0 or an empty string.
void DiagramWrappers::SetDdId(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetQXClass(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetEncyclopedia(QObject&, Encyclopedia*) { noWrappers(); }
void DiagramWrappers::SetHandle(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::SetDefinitionObject(QObject&, Definition*) { noWrappers(); }
qint32 DiagramWrappers::DdId(QObject&) { noWrappers(); }
QString DiagramWrappers::GetKeySuffix(QObject&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::EncyclopediaOf(QObject&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::MetaItem(QObject&) { noWrappers(); }
QString DiagramWrappers::Name(QObject&) { noWrappers(); }
QString DiagramWrappers::TypeName(QObject&) { noWrappers(); }
qint32 DiagramWrappers::QXClass(QObject&) { noWrappers(); }
qint32 DiagramWrappers::QXType(QObject&) { noWrappers(); }
QString DiagramWrappers::GetField(QObject&, qint32) { noWrappers(); }
QString DiagramWrappers::GetProperty(QObject&, const QString&) { noWrappers(); }
void DiagramWrappers::SetProperty(QObject&, const QString&, const QString&) { noWrappers(); }
QString DiagramWrappers::GetPropertyAsXML(QObject&, const QString&, bool) { noWrappers(); }
void DiagramWrappers::Save(QObject&) { noWrappers(); }
void DiagramWrappers::SetReadOnly(QObject&, bool) { noWrappers(); }
void DiagramWrappers::SetCacheKey(QObject&, const QString&) { noWrappers(); }
QString DiagramWrappers::GetCacheKey(QObject&) { noWrappers(); }
void DiagramWrappers::OpenDiagram(QObject&) { noWrappers(); }
void DiagramWrappers::OpenDiagramOnHandle(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::CreateDiagram(QObject&, const QString&, qint32, bool) { noWrappers(); }
qint32 DiagramWrappers::Handle(QObject&) { noWrappers(); }
bool DiagramWrappers::DGXMode(QObject&) { noWrappers(); }
void DiagramWrappers::ReleaseSymbols(QObject&) { noWrappers(); }
void DiagramWrappers::ReleaseDiagram(QObject&) { noWrappers(); }
void DiagramWrappers::AfterDiagramOpened(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::AfterDiagramClosed(QObject&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::GetSymbolById(QObject&, qint32) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::FindSymbolById(QObject&, qint32) { noWrappers(); }
void DiagramWrappers::AddSymbolToCollection(QObject&, qx::com::Object&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::GetAllSymbols(QObject&) { noWrappers(); }
void DiagramWrappers::SetDiagram(QObject&, qx::com::Object&) { noWrappers(); }
bool DiagramWrappers::Selected(QObject&) { noWrappers(); }
qx::com::ObjectRef DiagramWrappers::DefinitionOf(QObject&) { noWrappers(); }

// The reference is good only while the implementation stays installed or is owned elsewhere. Fetch
// it for each use, as onItem does, because a swap may destroy the object behind it.
DiagramWrappers& diagramWrappers() {
  static DiagramWrappers none;
  return installedWrappers() ? *installedWrappers() : none;
}

std::shared_ptr<DiagramWrappers> setDiagramWrappers(std::shared_ptr<DiagramWrappers> wrappers) {
  // The old pointer moves out to the caller, who can install it again later; if the result is
  // dropped and nobody else owns it, the old implementation is destroyed here.
  return std::exchange(installedWrappers(), std::move(wrappers));
}

namespace {

// Reads a definition's wrapper with onDefinition, any other through the seam with onWrapper.
template <class OnDefinition, class OnWrapper>
decltype(auto) onItem(const qx::com::ObjectRef& item, OnDefinition&& onDefinition, OnWrapper&& onWrapper) {
  // Must come first, because the last line dereferences the item.
  if (item.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Classes derived from Definition take this branch too, and their overrides of virtual members
  // such as name and GetField are the ones called.
  if (Definition* def = item.as<Definition>()) return onDefinition(*def);
  return onWrapper(diagramWrappers(), *item.get());
}

}  // namespace

// For a definition this reads a stored field, so it also answers on a closed wrapper; itemQXClass
// does the same.
qint32 itemDdId(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.ddId(); }, [](DiagramWrappers& w, QObject& o) { return w.DdId(o); });
}

qint32 itemQXClass(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.QXClass(); },
                [](DiagramWrappers& w, QObject& o) { return w.QXClass(o); });
}

// Unlike the class number, the type of a definition comes from a virtual member that may need the
// engine, so a closed wrapper can raise 8194 here.
qint32 itemQXType(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.QXType(); }, [](DiagramWrappers& w, QObject& o) { return w.QXType(o); });
}

QString itemName(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.name(); }, [](DiagramWrappers& w, QObject& o) { return w.Name(o); });
}

QString itemTypeName(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.TypeName(); },
                [](DiagramWrappers& w, QObject& o) { return w.TypeName(o); });
}

QString itemGetField(const qx::com::ObjectRef& item, qint32 field) {
  // Capturing by reference is enough here and in the functions below, because onItem runs the
  // lambda before it returns.
  return onItem(item, [&](Definition& d) { return d.GetField(field); },
                [&](DiagramWrappers& w, QObject& o) { return w.GetField(o, field); });
}

QString itemGetProperty(const qx::com::ObjectRef& item, const QString& name) {
  return onItem(item, [&](Definition& d) { return d.GetProperty(name); },
                [&](DiagramWrappers& w, QObject& o) { return w.GetProperty(o, name); });
}

void itemSetProperty(const qx::com::ObjectRef& item, const QString& name, const QString& value) {
  onItem(item, [&](Definition& d) { d.SetProperty(name, value); },
         [&](DiagramWrappers& w, QObject& o) { w.SetProperty(o, name, value); });
}

// The inner flag reaches only diagrams and symbols. For a definition it is ignored, so true and
// false give the same XML.
QString itemPropertyAsXML(const qx::com::ObjectRef& item, const QString& name, bool inner) {
  return onItem(item, [&](Definition& d) { return d.GetPropertyAsXML(name); },
                [&](DiagramWrappers& w, QObject& o) { return w.GetPropertyAsXML(o, name, inner); });
}

qx::com::ObjectRef itemEncyclopedia(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.encyclopedia(); },
                [](DiagramWrappers& w, QObject& o) { return w.EncyclopediaOf(o); });
}

qx::com::ObjectRef itemMetaItem(const qx::com::ObjectRef& item) {
  return onItem(item, [](Definition& d) { return d.MetaItem(); },
                [](DiagramWrappers& w, QObject& o) { return w.MetaItem(o); });
}

void itemSave(const qx::com::ObjectRef& item) {
  onItem(item, [](Definition& d) { d.Save(); }, [](DiagramWrappers& w, QObject& o) { w.Save(o); });
}

}  // namespace qx::main
