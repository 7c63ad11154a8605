// The object model's seam for the diagram and symbol wrappers (DiagramWrappers.h), filled with
// the Diagram and Symbol classes of this area; installed by the program's start-up.
#include "main/diagram/DiagramSymbolWrappers.h"

#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/objectmodel/Definition.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// A member both wrappers have, on whichever the wrapper is.
template <class Fn>
decltype(auto) onDiagramOrSymbol(QObject& wrapper, Fn&& fn) {
  // The Diagram cast decides; a wrapper that is not a Diagram is handled as a Symbol. Since fn is
  // a generic lambda compiled for both classes, a member used through here must exist under the
  // same name in Diagram and Symbol. Both returns must also deduce one type, which is why the
  // lambdas that yield a value spell out their return type.
  if (auto* dgm = qobject_cast<Diagram*>(&wrapper)) return fn(*dgm);
  return fn(wrapperOf<Symbol>(wrapper));
}

// Adapts the object model's plain QObject references to the two concrete classes. Members common
// to both go through onDiagramOrSymbol; members that belong to one class go straight to wrapperOf
// for that class. It has no fields, so a single instance can serve all wrappers, and whatever a
// call changes is held by the wrapper passed in.
class DiagramSymbolWrappers final : public DiagramWrappers {
 public:
  void SetDdId(QObject& w, qint32 id) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetDdId(id); });
  }
  void SetQXClass(QObject& w, qint32 qxClass) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetQXClass(qxClass); });
  }
  // The seam passes a raw pointer, while both classes take an ObjectRef, so the pointer is wrapped
  // here; SetDefinitionObject does the same for its definition.
  void SetEncyclopedia(QObject& w, Encyclopedia* ency) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetEncyclopedia(qx::com::ObjectRef(ency)); });
  }
  void SetHandle(QObject& w, qint32 handle) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetHandle(handle); });
  }
  void SetDefinitionObject(QObject& w, Definition* def) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetDefinitionObject(qx::com::ObjectRef(def)); });
  }
  qint32 DdId(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> qint32 { return o.ddId(); });
  }
  QString GetKeySuffix(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> QString { return o.GetKeySuffix(); });
  }
  // The explicit ObjectRef return type converts whatever each class returns to the one type the
  // seam declares; without it, differing return types in the two instantiations would not compile.
  qx::com::ObjectRef EncyclopediaOf(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> qx::com::ObjectRef { return o.encyclopedia(); });
  }
  qx::com::ObjectRef MetaItem(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> qx::com::ObjectRef { return o.MetaItem(); });
  }
  QString Name(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> QString { return o.name(); });
  }
  QString TypeName(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> QString { return o.TypeName(); });
  }
  qint32 QXClass(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> qint32 { return o.QXClass(); });
  }
  qint32 QXType(QObject& w) override {
    return onDiagramOrSymbol(w, [](auto& o) -> qint32 { return o.QXType(); });
  }
  QString GetField(QObject& w, qint32 field) override {
    return onDiagramOrSymbol(w, [&](auto& o) -> QString { return o.GetField(field); });
  }
  QString GetProperty(QObject& w, const QString& name) override {
    return onDiagramOrSymbol(w, [&](auto& o) -> QString { return o.GetProperty(name); });
  }
  void SetProperty(QObject& w, const QString& name, const QString& value) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetProperty(name, value); });
  }
  // Both branches return a QString, so the flag can be tested inside the lambda: inner picks
  // GetPropertyAsXMLInner, the form that GetDataAsXML also strings together inside its envelope.
  QString GetPropertyAsXML(QObject& w, const QString& name, bool inner) override {
    return onDiagramOrSymbol(
        w, [&](auto& o) -> QString { return inner ? o.GetPropertyAsXMLInner(name) : o.GetPropertyAsXML(name); });
  }
  void Save(QObject& w) override {
    onDiagramOrSymbol(w, [](auto& o) { o.Save(); });
  }

  // From here on a member exists on one class only, so the caller must pass the right kind of
  // wrapper: a diagram for this group, a symbol for the last three members.
  void SetReadOnly(QObject& dgm, bool readOnly) override { wrapperOf<Diagram>(dgm).SetReadOnly(readOnly); }
  void SetCacheKey(QObject& dgm, const QString& key) override { wrapperOf<Diagram>(dgm).SetCacheKey(key); }
  QString GetCacheKey(QObject& dgm) override { return wrapperOf<Diagram>(dgm).GetCacheKey(); }
  void OpenDiagram(QObject& dgm) override { wrapperOf<Diagram>(dgm).OpenDiagram(); }
  // The seam uses two names where Diagram overloads OpenDiagram: this one passes an existing
  // handle, the one above passes nothing.
  void OpenDiagramOnHandle(QObject& dgm, qint32 h) override { wrapperOf<Diagram>(dgm).OpenDiagram(h); }
  // The seam folds two Diagram members into one call; quiet chooses CreateQuiet, and name and type
  // are passed on unchanged either way.
  void CreateDiagram(QObject& dgm, const QString& name, qint32 type, bool quiet) override {
    if (quiet) wrapperOf<Diagram>(dgm).CreateQuiet(name, type);
    else wrapperOf<Diagram>(dgm).CreateDiagram(name, type);
  }
  qint32 Handle(QObject& dgm) override { return wrapperOf<Diagram>(dgm).Handle(); }
  bool DGXMode(QObject& dgm) override { return wrapperOf<Diagram>(dgm).DGXMode(); }
  void ReleaseSymbols(QObject& dgm) override { wrapperOf<Diagram>(dgm).ReleaseSymbols(); }
  void ReleaseDiagram(QObject& dgm) override { wrapperOf<Diagram>(dgm).ReleaseDiagram(); }
  void AfterDiagramOpened(QObject& dgm, qint32 h) override { wrapperOf<Diagram>(dgm).AfterDiagramOpened(h); }
  void AfterDiagramClosed(QObject& dgm) override { wrapperOf<Diagram>(dgm).AfterDiagramClosed(); }
  // On a cache miss this opens the symbol and caches it, and it can raise; FindSymbolById below is
  // the lookup that GetSymbolById itself tries first.
  qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id) override { return wrapperOf<Diagram>(dgm).GetSymbolById(id); }
  qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id) override { return wrapperOf<Diagram>(dgm).FindSymbolById(id); }
  // The symbol arrives by reference, so there is always an object to wrap; SetDiagram relies on
  // the same for its diagram.
  void AddSymbolToCollection(QObject& dgm, qx::com::Object& sym) override {
    wrapperOf<Diagram>(dgm).AddSymbolToCollection(qx::com::ObjectRef(&sym));
  }
  qx::com::ObjectRef GetAllSymbols(QObject& dgm) override { return wrapperOf<Diagram>(dgm).GetAllSymbols(); }

  void SetDiagram(QObject& sym, qx::com::Object& dgm) override { wrapperOf<Symbol>(sym).SetDiagram(qx::com::ObjectRef(&dgm)); }
  bool Selected(QObject& sym) override { return wrapperOf<Symbol>(sym).Selected(); }
  qx::com::ObjectRef DefinitionOf(QObject& sym) override { return wrapperOf<Symbol>(sym).definition(); }
};

}  // namespace

// Each call builds a new instance; as the class keeps no state, nothing is lost with an earlier
// one.
void InstallDiagramSymbolWrappers() { setDiagramWrappers(std::make_shared<DiagramSymbolWrappers>()); }

}  // namespace qx::main
