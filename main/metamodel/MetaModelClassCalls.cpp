// The object model's seams for the encyclopedia's metamodel (MetaModelCalls.h) and for its walk
// of it (MetaModelReads.h), filled with the classes of this area; installed by the program's
// start-up.
#include "main/metamodel/MetaModelClassCalls.h"

#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaKeyedBy.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRefType.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"
#include "main/objectmodel/MetaModelReads.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// Lets the object model drive a metamodel it knows only as a QObject: each call resolves the
// object to MetaModel and forwards to the method of the same name. It keeps nothing between calls.
class MetaModelClassCalls final : public MetaModelCalls {
 public:
  void SetParentEncyclopedia(QObject& metaModel, Encyclopedia* ency) override {
    // MetaModel holds the encyclopedia through a weak pointer, so this link does not keep it
    // alive.
    wrapperOf<MetaModel>(metaModel).SetParentEncyclopedia(qx::com::ObjectRef(ency));
  }
  void InitMetaModel(QObject& metaModel) override { wrapperOf<MetaModel>(metaModel).InitMetaModel(); }
  void RefreshUpdateStatus(QObject& metaModel) override { wrapperOf<MetaModel>(metaModel).RefreshUpdateStatus(); }
  QString WriteMetaModelCacheFile(QObject& metaModel) override {
    // Called without an argument, so the default of true applies and the cache lists supported
    // types only. An empty path means the run failed and has already shown its message.
    return wrapperOf<MetaModel>(metaModel).WriteMetaModelCacheFile();
  }
  void AppendStdTypeXML(QObject& metaModel, const QString& name, const QVariant& typeCode, qint32 length) override {
    // AppendStdTypeXML takes the name and length by reference, so it gets a local copy of the
    // name. The length it may change is this method's own parameter: for type code "M" with length
    // 10, the XML gets 65531 while the caller's 10 stays as it was.
    QString typeName = name;
    wrapperOf<MetaModel>(metaModel).AppendStdTypeXML(typeName, typeCode, length);
  }
};

// A collection the metamodel hands out; 91 when it has none.
QXCollection& collection(const qx::com::Ptr<QXCollection>& items) {
  if (!items) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // The reference lives only as long as someone holds the pointer. Callers here pass temporaries,
  // which last to the end of the full expression, so use the result within that expression and
  // don't store it.
  return *items;
}

// The collection's entries in order (For Each).
QList<qx::com::ObjectRef> entries(const qx::com::Ptr<QXCollection>& items) {
  QList<qx::com::ObjectRef> out;
  // A null collection raises 91, while an empty one gives an empty list. The references are
  // gathered into a separate list, so the caller's loop does not run on the collection itself.
  for (const QVariant& entry : collection(items).enumerate()) out << qx::com::toObjectRef(entry);
  return out;
}

// Gives the object model a step-by-step walk: a class from the metamodel, an item from the class,
// a property from the item, then its keys and reference types. The reference one call returns is
// the argument of the next.
class MetaModelClassReads final : public MetaModelReads {
 public:
  qx::com::ObjectRef ClassByKey(const qx::com::ObjectRef& metaModel, const QVariant& key) override {
    // The first read may fill the whole class collection, so engine errors can surface here as
    // well as errors for an unknown key.
    return qx::com::toObjectRef(collection(wrapperOf<MetaModel>(metaModel).MetaClasses()).Item(key));
  }
  qx::com::ObjectRef ItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    // Looks among all types of the class, unlike SupportedItemByKey, so the same numeric key can
    // give a different item there.
    return qx::com::toObjectRef(collection(wrapperOf<MetaClass>(metaClass).MetaItems()).Item(key));
  }
  QString TypeName(const qx::com::ObjectRef& metaItem) override { return wrapperOf<MetaItem>(metaItem).TypeName(); }
  QList<qx::com::ObjectRef> MetaProperties(const qx::com::ObjectRef& metaItem) override {
    return entries(wrapperOf<MetaItem>(metaItem).MetaProperties());
  }
  qx::com::ObjectRef PropertyByKey(const qx::com::ObjectRef& metaItem, const QVariant& key) override {
    return qx::com::toObjectRef(collection(wrapperOf<MetaItem>(metaItem).MetaProperties()).Item(key));
  }
  qint32 ClassNumber(const qx::com::ObjectRef& metaClass) override { return wrapperOf<MetaClass>(metaClass).Class(); }
  qx::com::ObjectRef SupportedItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    return qx::com::toObjectRef(collection(wrapperOf<MetaClass>(metaClass).GetSupportedMetaItems()).Item(key));
  }
  qint32 RepresentationalType(const qx::com::ObjectRef& metaItem) override {
    const qx::com::Ptr<MetaRepresents> represents = wrapperOf<MetaItem>(metaItem).Represents();
    // An item that represents nothing raises 91; no number is returned that could be mistaken for
    // a real type.
    if (!represents) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return represents->RepresentationalType();
  }
  QString PropertyName(const qx::com::ObjectRef& metaProperty) override { return wrapperOf<MetaProperty>(metaProperty).name(); }
  qint32 EditFlags(const qx::com::ObjectRef& metaProperty) override { return wrapperOf<MetaProperty>(metaProperty).EditFlags(); }
  bool Key(const qx::com::ObjectRef& metaProperty) override { return wrapperOf<MetaProperty>(metaProperty).Key(); }
  QString Default(const qx::com::ObjectRef& metaProperty) override { return wrapperOf<MetaProperty>(metaProperty).Default(); }
  QString EditType(const qx::com::ObjectRef& p) override { return wrapperOf<MetaProperty>(p).EditType(); }
  qint32 EditClass(const qx::com::ObjectRef& p) override { return wrapperOf<MetaProperty>(p).EditClass(); }
  qint32 OfMajorType(const qx::com::ObjectRef& p) override { return wrapperOf<MetaProperty>(p).OfMajorType(); }
  qint32 OfMinorType(const qx::com::ObjectRef& p) override { return wrapperOf<MetaProperty>(p).OfMinorType(); }
  QString OfMajorTypeName(const qx::com::ObjectRef& p) override { return wrapperOf<MetaProperty>(p).OfMajorTypeName(); }
  // As with RefTypes below, the wrapped entries come back in collection order, for use with
  // KeyedName, FromName and Qualifiable.
  QList<qx::com::ObjectRef> KeyedBy(const qx::com::ObjectRef& p) override { return entries(wrapperOf<MetaProperty>(p).KeyedBy()); }
  QList<qx::com::ObjectRef> RefTypes(const qx::com::ObjectRef& p) override { return entries(wrapperOf<MetaProperty>(p).RefTypes()); }
  qx::com::ObjectRef RefTypeByKey(const qx::com::ObjectRef& p, const QVariant& key) override {
    return qx::com::toObjectRef(collection(wrapperOf<MetaProperty>(p).RefTypes()).Item(key));
  }
  QString KeyedName(const qx::com::ObjectRef& k) override { return wrapperOf<MetaKeyedBy>(k).KeyedName(); }
  QString FromName(const qx::com::ObjectRef& k) override { return wrapperOf<MetaKeyedBy>(k).FromName(); }
  bool Qualifiable(const qx::com::ObjectRef& k) override { return wrapperOf<MetaKeyedBy>(k).Qualifiable(); }
  qint32 RefTypeNumber(const qx::com::ObjectRef& r) override { return wrapperOf<MetaRefType>(r).RefType(); }
};

}  // namespace

void InstallMetaModelClassCalls() {
  // Neither object has state, as every call receives the metamodel object it works on; one
  // instance of each therefore serves whichever metamodel is open.
  setMetaModelCalls(std::make_shared<MetaModelClassCalls>());
  setMetaModelReads(std::make_shared<MetaModelClassReads>());
}

}  // namespace qx::main
