/*
 * Lets object model code that works on Diagram and Symbol wrappers run in tests against small
 * substitute objects. A call enters through the installed seam with a plain QObject, which is cast
 * to the common base class, and then goes on to the virtual member of the same name. What a test's
 * class has not overridden ends in the error raised by the base. The seam object holds no state of
 * its own, so what a test sees comes from its wrapper objects. The guard at the end swaps the
 * process-wide seam and has to outlive the code that calls through it.
 */
#pragma once
// The object model's diagram-wrapper seam over the tests' stand-ins for Diagram and Symbol
// (registered under the classes' ProgIDs): a stand-in derives from WrapperStandIn and overrides
// the members it answers; the rest raise 438, as a member the object lacks does, and any other
// object raises 438 too (91 for Nothing). Installed for a test's run with DiagramWrappersForTest.
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <memory>

namespace qx::main::test {

// The seam's members on the wrapper itself.
class WrapperStandIn : public qx::com::Object {
 public:
  virtual void SetDdId(qint32) { unsupported(); }
  virtual void SetQXClass(qint32) { unsupported(); }
  virtual void SetEncyclopedia(Encyclopedia*) { unsupported(); }
  virtual void SetHandle(qint32) { unsupported(); }
  virtual void SetDefinitionObject(Definition*) { unsupported(); }
  // The members with a result need no return statement, because unsupported() is declared as not
  // returning.
  virtual qint32 DdId() { unsupported(); }
  virtual QString GetKeySuffix() { unsupported(); }
  virtual qx::com::ObjectRef EncyclopediaOf() { unsupported(); }
  virtual qx::com::ObjectRef MetaItem() { unsupported(); }
  virtual QString Name() { unsupported(); }
  virtual QString TypeName() { unsupported(); }
  virtual qint32 QXClass() { unsupported(); }
  virtual qint32 QXType() { unsupported(); }
  virtual QString GetField(qint32) { unsupported(); }
  virtual QString GetProperty(const QString&) { unsupported(); }
  virtual void SetProperty(const QString&, const QString&) { unsupported(); }
  virtual QString GetPropertyAsXML(const QString&, bool) { unsupported(); }
  virtual void Save() { unsupported(); }
  virtual void SetReadOnly(bool) { unsupported(); }
  virtual void SetCacheKey(const QString&) { unsupported(); }
  virtual QString GetCacheKey() { unsupported(); }
  virtual void OpenDiagram() { unsupported(); }
  virtual void OpenDiagramOnHandle(qint32) { unsupported(); }
  virtual void CreateDiagram(const QString&, qint32, bool) { unsupported(); }
  virtual qint32 Handle() { unsupported(); }
  virtual bool DGXMode() { unsupported(); }
  virtual void ReleaseSymbols() { unsupported(); }
  virtual void ReleaseDiagram() { unsupported(); }
  virtual void AfterDiagramOpened(qint32) { unsupported(); }
  virtual void AfterDiagramClosed() { unsupported(); }
  virtual qx::com::ObjectRef GetSymbolById(qint32) { unsupported(); }
  virtual qx::com::ObjectRef FindSymbolById(qint32) { unsupported(); }
  virtual void AddSymbolToCollection(qx::com::Object&) { unsupported(); }
  virtual qx::com::ObjectRef GetAllSymbols() { unsupported(); }
  virtual void SetDiagram(qx::com::Object&) { unsupported(); }
  virtual bool Selected() { unsupported(); }
  virtual qx::com::ObjectRef DefinitionOf() { unsupported(); }

 private:
  // The [[noreturn]] mark is a promise to the compiler: raiseError has to leave by an exception.
  // If it ever came back, the value-returning members above would run off their end, which is
  // undefined behaviour.
  [[noreturn]] static void unsupported() { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// Adds no behaviour of its own: a new member of the seam needs a virtual in WrapperStandIn with a
// raising default and a forwarding line here.
class StandInDiagramWrappers final : public DiagramWrappers {
 public:
  void SetDdId(QObject& w, qint32 id) override { of(w).SetDdId(id); }
  void SetQXClass(QObject& w, qint32 qxClass) override { of(w).SetQXClass(qxClass); }
  void SetEncyclopedia(QObject& w, Encyclopedia* ency) override { of(w).SetEncyclopedia(ency); }
  void SetHandle(QObject& w, qint32 handle) override { of(w).SetHandle(handle); }
  void SetDefinitionObject(QObject& w, Definition* def) override { of(w).SetDefinitionObject(def); }
  qint32 DdId(QObject& w) override { return of(w).DdId(); }
  QString GetKeySuffix(QObject& w) override { return of(w).GetKeySuffix(); }
  qx::com::ObjectRef EncyclopediaOf(QObject& w) override { return of(w).EncyclopediaOf(); }
  qx::com::ObjectRef MetaItem(QObject& w) override { return of(w).MetaItem(); }
  QString Name(QObject& w) override { return of(w).Name(); }
  QString TypeName(QObject& w) override { return of(w).TypeName(); }
  qint32 QXClass(QObject& w) override { return of(w).QXClass(); }
  qint32 QXType(QObject& w) override { return of(w).QXType(); }
  QString GetField(QObject& w, qint32 field) override { return of(w).GetField(field); }
  QString GetProperty(QObject& w, const QString& name) override { return of(w).GetProperty(name); }
  void SetProperty(QObject& w, const QString& name, const QString& value) override { of(w).SetProperty(name, value); }
  QString GetPropertyAsXML(QObject& w, const QString& name, bool inner) override {
    return of(w).GetPropertyAsXML(name, inner);
  }
  void Save(QObject& w) override { of(w).Save(); }
  void SetReadOnly(QObject& dgm, bool readOnly) override { of(dgm).SetReadOnly(readOnly); }
  void SetCacheKey(QObject& dgm, const QString& key) override { of(dgm).SetCacheKey(key); }
  QString GetCacheKey(QObject& dgm) override { return of(dgm).GetCacheKey(); }
  void OpenDiagram(QObject& dgm) override { of(dgm).OpenDiagram(); }
  void OpenDiagramOnHandle(QObject& dgm, qint32 h) override { of(dgm).OpenDiagramOnHandle(h); }
  void CreateDiagram(QObject& dgm, const QString& name, qint32 type, bool quiet) override {
    of(dgm).CreateDiagram(name, type, quiet);
  }
  qint32 Handle(QObject& dgm) override { return of(dgm).Handle(); }
  bool DGXMode(QObject& dgm) override { return of(dgm).DGXMode(); }
  void ReleaseSymbols(QObject& dgm) override { of(dgm).ReleaseSymbols(); }
  void ReleaseDiagram(QObject& dgm) override { of(dgm).ReleaseDiagram(); }
  void AfterDiagramOpened(QObject& dgm, qint32 h) override { of(dgm).AfterDiagramOpened(h); }
  void AfterDiagramClosed(QObject& dgm) override { of(dgm).AfterDiagramClosed(); }
  qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id) override { return of(dgm).GetSymbolById(id); }
  qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id) override { return of(dgm).FindSymbolById(id); }
  void AddSymbolToCollection(QObject& dgm, qx::com::Object& symbol) override { of(dgm).AddSymbolToCollection(symbol); }
  qx::com::ObjectRef GetAllSymbols(QObject& dgm) override { return of(dgm).GetAllSymbols(); }
  // Here the symbol is the object acted on and the diagram the plain argument, the reverse of
  // AddSymbolToCollection.
  void SetDiagram(QObject& symbol, qx::com::Object& dgm) override { of(symbol).SetDiagram(dgm); }
  bool Selected(QObject& symbol) override { return of(symbol).Selected(); }
  qx::com::ObjectRef DefinitionOf(QObject& symbol) override { return of(symbol).DefinitionOf(); }

 private:
  static WrapperStandIn& of(QObject& wrapper) {
    auto* standIn = dynamic_cast<WrapperStandIn*>(&wrapper);
    if (!standIn) qx::com::raiseError(qx::com::ObjectDoesntSupport);
    return *standIn;
  }
};

// Installs the stand-ins' seam while it lives and puts back the one installed before.
class DiagramWrappersForTest {
 public:
  // The exchange happens in the initialiser: setDiagramWrappers installs the new seam and hands
  // back the former one, which is kept for the destructor.
  DiagramWrappersForTest() : m_before(setDiagramWrappers(std::make_shared<StandInDiagramWrappers>())) {}
  // Guards may be nested if they end in reverse order: with A and then B installed, B's end puts
  // A's seam back and A's end the original. Ended the other way round, B would reinstall A's seam
  // for good.
  ~DiagramWrappersForTest() { setDiagramWrappers(m_before); }
  // A copy would put the former seam back a second time, perhaps over one installed since.
  DiagramWrappersForTest(const DiagramWrappersForTest&) = delete;
  DiagramWrappersForTest& operator=(const DiagramWrappersForTest&) = delete;

 private:
  // Shared ownership keeps the former seam alive while it is not installed.
  std::shared_ptr<DiagramWrappers> m_before;
};

}  // namespace qx::main::test
