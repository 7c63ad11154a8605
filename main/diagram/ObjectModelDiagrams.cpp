// The object model's seam for the diagram and symbol wrappers (DiagramWrappers.h), filled with
// the Diagram and Symbol classes of this area when the program's code loads; whatever links
// qxmain links this file too (main/CMakeLists.txt).
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// The wrapper as a Diagram; 438 for any other object, as a call of a member it lacks.
Diagram& asDiagram(QObject& wrapper) {
  auto* dgm = qobject_cast<Diagram*>(&wrapper);
  if (!dgm) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *dgm;
}

Symbol& asSymbol(QObject& wrapper) {
  auto* sym = qobject_cast<Symbol*>(&wrapper);
  if (!sym) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *sym;
}

// A member both wrappers have, on whichever the wrapper is.
template <class Fn>
decltype(auto) onDiagramOrSymbol(QObject& wrapper, Fn&& fn) {
  if (auto* dgm = qobject_cast<Diagram*>(&wrapper)) return fn(*dgm);
  return fn(asSymbol(wrapper));
}

class ProgramDiagramWrappers final : public DiagramWrappers {
 public:
  void SetDdId(QObject& w, qint32 id) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetDdId(id); });
  }
  void SetQXClass(QObject& w, qint32 qxClass) override {
    onDiagramOrSymbol(w, [&](auto& o) { o.SetQXClass(qxClass); });
  }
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

  void SetReadOnly(QObject& dgm, bool readOnly) override { asDiagram(dgm).SetReadOnly(readOnly); }
  void SetCacheKey(QObject& dgm, const QString& key) override { asDiagram(dgm).SetCacheKey(key); }
  QString GetCacheKey(QObject& dgm) override { return asDiagram(dgm).GetCacheKey(); }
  void OpenDiagram(QObject& dgm) override { asDiagram(dgm).OpenDiagram(); }
  void OpenDiagramOnHandle(QObject& dgm, qint32 h) override { asDiagram(dgm).OpenDiagram(h); }
  void CreateDiagram(QObject& dgm, const QString& name, qint32 type, bool quiet) override {
    if (quiet) asDiagram(dgm).CreateQuiet(name, type);
    else asDiagram(dgm).CreateDiagram(name, type);
  }
  qint32 Handle(QObject& dgm) override { return asDiagram(dgm).Handle(); }
  qint32 QXType(QObject& dgm) override { return asDiagram(dgm).QXType(); }
  bool DGXMode(QObject& dgm) override { return asDiagram(dgm).DGXMode(); }
  QString GetField(QObject& dgm, qint32 field) override { return asDiagram(dgm).GetField(field); }
  void ReleaseSymbols(QObject& dgm) override { asDiagram(dgm).ReleaseSymbols(); }
  void ReleaseDiagram(QObject& dgm) override { asDiagram(dgm).ReleaseDiagram(); }
  void AfterDiagramOpened(QObject& dgm, qint32 h) override { asDiagram(dgm).AfterDiagramOpened(h); }
  void AfterDiagramClosed(QObject& dgm) override { asDiagram(dgm).AfterDiagramClosed(); }
  qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id) override { return asDiagram(dgm).GetSymbolById(id); }
  qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id) override { return asDiagram(dgm).FindSymbolById(id); }
  void AddSymbolToCollection(QObject& dgm, qx::com::Object& sym) override {
    asDiagram(dgm).AddSymbolToCollection(qx::com::ObjectRef(&sym));
  }

  void SetDiagram(QObject& sym, qx::com::Object& dgm) override { asSymbol(sym).SetDiagram(qx::com::ObjectRef(&dgm)); }
};

const bool g_objectModelDiagramsInstalled = (setDiagramWrappers(std::make_shared<ProgramDiagramWrappers>()), true);

}  // namespace
}  // namespace qx::main

// The menus' seam is filled beside this one (MenuDiagrams.cpp): the anchor pulls that file in too.
extern "C" void qx_main_menu_diagrams_anchor();
extern "C" void qx_main_diagram_wrappers_anchor() { qx_main_menu_diagrams_anchor(); }
