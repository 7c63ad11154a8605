/*
 * Lets object model code reach a late-bound metamodel in two ways: one adapter sends it commands
 * such as InitMetaModel, the other walks from the metamodel through classes and items to
 * properties and their keys. Object-valued reads return an ObjectRef that the caller passes to the
 * next step, and whole collections are unpacked into a QList. The scope guards swap the adapters
 * in and out, and the guard for the calls contains the guard for the reads, so a fixture needs
 * just the one member.
 */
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
  // Takes two late-bound steps: the MetaClasses property gives a collection, then its Item is
  // called with the key as it came. With XMetaModel, the key 3 and the key "Definitions" therefore
  // lead to the same class.
  qx::com::ObjectRef ClassByKey(const qx::com::ObjectRef& metaModel, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(metaModel, "MetaClasses"), "Item", {key}));
  }
  qx::com::ObjectRef ItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(metaClass, "MetaItems"), "Item", {key}));
  }
  QString TypeName(const qx::com::ObjectRef& metaItem) override { return qx::com::get(metaItem, "TypeName").toString(); }
  QList<qx::com::ObjectRef> MetaProperties(const qx::com::ObjectRef& metaItem) override {
    return entries(qx::com::get(metaItem, "MetaProperties"));
  }
  // Goes through the object behind Represents, so the item must answer that property with an
  // object that has a RepresentationalType.
  qint32 RepresentationalType(const qx::com::ObjectRef& metaItem) override {
    return qx::vb::CLng(qx::com::get(qx::com::get(metaItem, "Represents"), "RepresentationalType"));
  }
  QString PropertyName(const qx::com::ObjectRef& p) override { return qx::com::get(p, "name").toString(); }
  // Numbers and flags here are converted with the vb functions CLng and CBool, not with QVariant's
  // own toInt and toBool as the diagram wrappers do.
  qint32 EditFlags(const qx::com::ObjectRef& p) override { return qx::vb::CLng(qx::com::get(p, "EditFlags")); }
  bool Key(const qx::com::ObjectRef& p) override { return qx::vb::CBool(qx::com::get(p, "Key")); }
  QString Default(const qx::com::ObjectRef& p) override { return qx::com::get(p, "Default").toString(); }
  qint32 ClassNumber(const qx::com::ObjectRef& c) override { return qx::vb::CLng(qx::com::get(c, "Class")); }
  qx::com::ObjectRef SupportedItemByKey(const qx::com::ObjectRef& c, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(c, "SupportedMetaItems"), "Item", {key}));
  }
  qx::com::ObjectRef PropertyByKey(const qx::com::ObjectRef& metaItem, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(metaItem, "MetaProperties"), "Item", {key}));
  }
  QString EditType(const qx::com::ObjectRef& p) override { return qx::com::get(p, "EditType").toString(); }
  qint32 EditClass(const qx::com::ObjectRef& p) override { return qx::vb::CLng(qx::com::get(p, "EditClass")); }
  qint32 OfMajorType(const qx::com::ObjectRef& p) override { return qx::vb::CLng(qx::com::get(p, "OfMajorType")); }
  qint32 OfMinorType(const qx::com::ObjectRef& p) override { return qx::vb::CLng(qx::com::get(p, "OfMinorType")); }
  QString OfMajorTypeName(const qx::com::ObjectRef& p) override { return qx::com::get(p, "OfMajorTypeName").toString(); }
  QList<qx::com::ObjectRef> KeyedBy(const qx::com::ObjectRef& p) override { return entries(qx::com::get(p, "KeyedBy")); }
  QList<qx::com::ObjectRef> RefTypes(const qx::com::ObjectRef& p) override { return entries(qx::com::get(p, "RefTypes")); }
  qx::com::ObjectRef RefTypeByKey(const qx::com::ObjectRef& p, const QVariant& key) override {
    return qx::com::toObjectRef(qx::com::call(qx::com::get(p, "RefTypes"), "Item", {key}));
  }
  QString KeyedName(const qx::com::ObjectRef& k) override { return qx::com::get(k, "KeyedName").toString(); }
  QString FromName(const qx::com::ObjectRef& k) override { return qx::com::get(k, "FromName").toString(); }
  bool Qualifiable(const qx::com::ObjectRef& k) override { return qx::vb::CBool(qx::com::get(k, "Qualifiable")); }
  qint32 RefTypeNumber(const qx::com::ObjectRef& r) override { return qx::vb::CLng(qx::com::get(r, "RefType")); }

 private:
  // Copies a collection into a list in enumeration order, turning each variant into an ObjectRef;
  // a collection that enumerates nothing gives an empty list.
  static QList<qx::com::ObjectRef> entries(const QVariant& collection) {
    QList<qx::com::ObjectRef> out;
    for (const QVariant& entry : qx::com::enumerate(collection)) out << qx::com::toObjectRef(entry);
    return out;
  }
};

// Installs the by-name walk of the metamodel while it lives and puts back the one installed
// before.
class MetaModelReadsForTest {
 public:
  // Can be used alone by a test that replaces the reads but leaves the installed MetaModelCalls as
  // it is.
  MetaModelReadsForTest() : m_before(setMetaModelReads(std::make_shared<ByNameMetaModelReads>())) {}
  ~MetaModelReadsForTest() { setMetaModelReads(m_before); }
  MetaModelReadsForTest(const MetaModelReadsForTest&) = delete;
  MetaModelReadsForTest& operator=(const MetaModelReadsForTest&) = delete;

 private:
  std::shared_ptr<MetaModelReads> m_before;
};

// Installs both by-name seams while it lives and puts back the ones installed before.
class MetaModelCallsForTest {
 public:
  // The calls are swapped first and then m_reads, by its own constructor. At the end the
  // destructor body restores the calls, and the destruction of m_reads restores the reads.
  MetaModelCallsForTest() : m_before(setMetaModelCalls(std::make_shared<ByNameMetaModelCalls>())) {}
  ~MetaModelCallsForTest() { setMetaModelCalls(m_before); }
  MetaModelCallsForTest(const MetaModelCallsForTest&) = delete;
  MetaModelCallsForTest& operator=(const MetaModelCallsForTest&) = delete;

 private:
  // Shared ownership keeps the displaced implementation alive while another one is installed.
  std::shared_ptr<MetaModelCalls> m_before;
  MetaModelReadsForTest m_reads;
};

}  // namespace qx::main::test
