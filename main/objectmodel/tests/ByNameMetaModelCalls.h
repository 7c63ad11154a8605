#pragma once
// The object model's metamodel seams over the tests' stand-ins for MetaModel (registered under
// its ProgID, or handed out by a stand-in Encyclopedia) and for its classes, items and
// properties: each member calls or reads the stand-in's member of the same name, so a stand-in
// answers only what it defines. Both are installed for a test's run with MetaModelCallsForTest.
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"
#include "main/objectmodel/MetaModelReads.h"

#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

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

class ByNameMetaModelReads final : public MetaModelReads {
 public:
  qx::com::ObjectRef ClassByKey(const qx::com::ObjectRef& metaModel, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(metaModel, "MetaClasses"), "Item", {key}));
  }
  qx::com::ObjectRef ItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(metaClass, "MetaItems"), "Item", {key}));
  }
  QString TypeName(const qx::com::ObjectRef& metaItem) override { return qx::com::get(metaItem, "TypeName").toString(); }
  QList<qx::com::ObjectRef> MetaProperties(const qx::com::ObjectRef& metaItem) override {
    QList<qx::com::ObjectRef> properties;
    for (const QVariant& entry : qx::com::enumerate(qx::com::get(metaItem, "MetaProperties")))
      properties << qx::com::toObjectRef(entry);
    return properties;
  }
  qint32 RepresentationalType(const qx::com::ObjectRef& metaItem) override {
    return qx::vb::CLng(qx::com::get(qx::com::get(metaItem, "Represents"), "RepresentationalType"));
  }
  QString PropertyName(const qx::com::ObjectRef& p) override { return qx::com::get(p, "name").toString(); }
  qint32 EditFlags(const qx::com::ObjectRef& p) override { return qx::vb::CLng(qx::com::get(p, "EditFlags")); }
  bool Key(const qx::com::ObjectRef& p) override { return qx::vb::CBool(qx::com::get(p, "Key")); }
  QString Default(const qx::com::ObjectRef& p) override { return qx::com::get(p, "Default").toString(); }
};

// Installs the by-name seams while it lives and puts back the ones installed before.
class MetaModelCallsForTest {
 public:
  MetaModelCallsForTest()
      : m_before(setMetaModelCalls(std::make_shared<ByNameMetaModelCalls>())),
        m_readsBefore(setMetaModelReads(std::make_shared<ByNameMetaModelReads>())) {}
  ~MetaModelCallsForTest() {
    setMetaModelReads(m_readsBefore);
    setMetaModelCalls(m_before);
  }
  MetaModelCallsForTest(const MetaModelCallsForTest&) = delete;
  MetaModelCallsForTest& operator=(const MetaModelCallsForTest&) = delete;

 private:
  std::shared_ptr<MetaModelCalls> m_before;
  std::shared_ptr<MetaModelReads> m_readsBefore;
};

}  // namespace qx::main::test
