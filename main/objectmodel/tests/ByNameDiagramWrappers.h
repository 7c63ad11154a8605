/*
 * Turns the typed calls of the diagram-wrapper seam into late-bound ones: the QObject passed in is
 * the target, the arguments travel as a variant list, and a result is converted back to the type
 * the seam promises. DiagramWrappersForTest puts this implementation into the slot that
 * setDiagramWrappers manages and holds the one it displaced until its own end. The adapter has no
 * state of its own, so one instance serves all diagrams and symbols of a test.
 */
#pragma once
// The object model's diagram-wrapper seam over the tests' stand-ins for Diagram and Symbol
// (registered under the classes' ProgIDs): each member calls the stand-in's member of the same
// name, so a stand-in answers only what it defines (438 for the rest, 91 for Nothing).
// Installed for a test's run with DiagramWrappersForTest.
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Dispatch.h"

#include <memory>

namespace qx::main::test {

class ByNameDiagramWrappers final : public DiagramWrappers {
 public:
  void SetDdId(QObject& w, qint32 id) override { qx::com::call(&w, "SetDdId", {id}); }
  void SetQXClass(QObject& w, qint32 qxClass) override { qx::com::call(&w, "SetQXClass", {qxClass}); }
  void SetEncyclopedia(QObject& w, Encyclopedia* ency) override {
    qx::com::call(&w, "SetEncyclopedia", {qx::com::ObjectRef(static_cast<qx::com::Object*>(ency))});
  }
  void SetHandle(QObject& w, qint32 handle) override { qx::com::call(&w, "SetHandle", {handle}); }
  void SetDefinitionObject(QObject& w, Definition* def) override {
    qx::com::call(&w, "SetDefinitionObject", {qx::com::ObjectRef(static_cast<qx::com::Object*>(def))});
  }
  qint32 DdId(QObject& w) override { return qx::com::get(&w, "ddId").toInt(); }
  QString GetKeySuffix(QObject& w) override { return qx::com::call(&w, "GetKeySuffix").toString(); }
  void SetReadOnly(QObject& dgm, bool readOnly) override { qx::com::call(&dgm, "SetReadOnly", {readOnly}); }
  void SetCacheKey(QObject& dgm, const QString& key) override { qx::com::call(&dgm, "SetCacheKey", {key}); }
  QString GetCacheKey(QObject& dgm) override { return qx::com::call(&dgm, "GetCacheKey").toString(); }
  void OpenDiagram(QObject& dgm) override { qx::com::call(&dgm, "OpenDiagram"); }
  void OpenDiagramOnHandle(QObject& dgm, qint32 h) override { qx::com::call(&dgm, "OpenDiagram", {h}); }
  // The quiet flag picks the member and is not passed on: true calls CreateQuiet(name, type),
  // false calls CreateDiagram(name, type).
  void CreateDiagram(QObject& dgm, const QString& name, qint32 type, bool quiet) override {
    qx::com::call(&dgm, quiet ? "CreateQuiet" : "CreateDiagram", {name, type});
  }
  qint32 Handle(QObject& dgm) override { return qx::com::get(&dgm, "Handle").toInt(); }
  qint32 QXType(QObject& dgm) override { return qx::com::get(&dgm, "QXType").toInt(); }
  bool DGXMode(QObject& dgm) override { return qx::com::get(&dgm, "DGXMode").toBool(); }
  QString GetField(QObject& dgm, qint32 field) override { return qx::com::call(&dgm, "GetField", {field}).toString(); }
  void ReleaseSymbols(QObject& dgm) override { qx::com::call(&dgm, "ReleaseSymbols"); }
  void ReleaseDiagram(QObject& dgm) override { qx::com::call(&dgm, "ReleaseDiagram"); }
  void AfterDiagramOpened(QObject& dgm, qint32 h) override { qx::com::call(&dgm, "AfterDiagramOpened", {h}); }
  void AfterDiagramClosed(QObject& dgm) override { qx::com::call(&dgm, "AfterDiagramClosed"); }
  qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id) override {
    return qx::com::toObjectRef(qx::com::call(&dgm, "GetSymbolById", {id}));
  }
  qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id) override {
    return qx::com::toObjectRef(qx::com::call(&dgm, "FindSymbolById", {id}));
  }
  void AddSymbolToCollection(QObject& dgm, qx::com::Object& symbol) override {
    qx::com::call(&dgm, "AddSymbolToCollection", {qx::com::ObjectRef(&symbol)});
  }
  void SetDiagram(QObject& symbol, qx::com::Object& dgm) override {
    qx::com::call(&symbol, "SetDiagram", {qx::com::ObjectRef(&dgm)});
  }
};

// Installs the by-name seam while it lives and puts back the one installed before.
class DiagramWrappersForTest {
 public:
  // The swap happens in the initialiser, which is how m_before gets the displaced seam. Nested
  // instances must end in reverse order, or the seam left installed is not the one from before.
  DiagramWrappersForTest() : m_before(setDiagramWrappers(std::make_shared<ByNameDiagramWrappers>())) {}
  ~DiagramWrappersForTest() { setDiagramWrappers(m_before); }
  // A copy would restore the same seam a second time, possibly over one installed since.
  DiagramWrappersForTest(const DiagramWrappersForTest&) = delete;
  DiagramWrappersForTest& operator=(const DiagramWrappersForTest&) = delete;

 private:
  std::shared_ptr<DiagramWrappers> m_before;
};

}  // namespace qx::main::test
