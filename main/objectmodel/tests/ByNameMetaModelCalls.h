#pragma once
// The object model's metamodel seam over the tests' stand-ins for MetaModel (registered under
// its ProgID, or handed out by a stand-in Encyclopedia): each member calls the stand-in's member
// of the same name, so a stand-in answers only what it defines. Installed for a test's run with
// MetaModelCallsForTest.
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"

#include "platform/com/Dispatch.h"

#include <memory>

namespace qx::main::test {

class ByNameMetaModelCalls final : public MetaModelCalls {
 public:
  void SetParentEncyclopedia(QObject& metaModel, Encyclopedia* ency) override {
    qx::com::call(&metaModel, "SetParentEncyclopedia", {qx::com::ObjectRef(static_cast<qx::com::Object*>(ency))});
  }
  void InitMetaModel(QObject& metaModel) override { qx::com::call(&metaModel, "InitMetaModel"); }
  void RefreshUpdateStatus(QObject& metaModel) override { qx::com::call(&metaModel, "RefreshUpdateStatus"); }
  QString WriteMetaModelCacheFile(QObject& metaModel) override {
    return qx::com::call(&metaModel, "WriteMetaModelCacheFile").toString();
  }
  void AppendStdTypeXML(QObject& metaModel, const QString& name, const QVariant& typeCode, qint32 length) override {
    qx::com::call(&metaModel, "AppendStdTypeXML", {name, typeCode, length});
  }
};

// Installs the by-name seam while it lives and puts back the one installed before.
class MetaModelCallsForTest {
 public:
  MetaModelCallsForTest() : m_before(setMetaModelCalls(std::make_shared<ByNameMetaModelCalls>())) {}
  ~MetaModelCallsForTest() { setMetaModelCalls(m_before); }
  MetaModelCallsForTest(const MetaModelCallsForTest&) = delete;
  MetaModelCallsForTest& operator=(const MetaModelCallsForTest&) = delete;

 private:
  std::shared_ptr<MetaModelCalls> m_before;
};

}  // namespace qx::main::test
