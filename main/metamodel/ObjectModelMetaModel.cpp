// The object model's seams for the encyclopedia's metamodel (MetaModelCalls.h) and for its walk
// of it (MetaModelReads.h), filled with the classes of this area when the program's code loads;
// whatever links qxmain links this file too (main/CMakeLists.txt).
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

// The object as a MetaModel; 438 for any other object, as a call of a member it lacks.
MetaModel& asMetaModel(QObject& object) {
  // qobject_cast gives null for an object of another class, so the error is raised before anything
  // is called through the pointer.
  auto* metaModel = qobject_cast<MetaModel*>(&object);
  if (!metaModel) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *metaModel;
}

// Passes the object model's calls on to MetaModel. The object model holds its metamodel as a plain
// QObject, so each call first goes through asMetaModel and fails with 438 before it has changed
// anything if the object is of another class.
class ProgramMetaModelCalls final : public MetaModelCalls {
 public:
  void SetParentEncyclopedia(QObject& metaModel, Encyclopedia* ency) override {
    asMetaModel(metaModel).SetParentEncyclopedia(qx::com::ObjectRef(ency));
  }
  void InitMetaModel(QObject& metaModel) override { asMetaModel(metaModel).InitMetaModel(); }
  void RefreshUpdateStatus(QObject& metaModel) override { asMetaModel(metaModel).RefreshUpdateStatus(); }
  QString WriteMetaModelCacheFile(QObject& metaModel) override {
    return asMetaModel(metaModel).WriteMetaModelCacheFile();
  }
  void AppendStdTypeXML(QObject& metaModel, const QString& name, const QVariant& typeCode, qint32 length) override {
    // The call gets a copy of its own, so the caller's const string stays as it was whatever
    // happens to the argument.
    QString typeName = name;
    asMetaModel(metaModel).AppendStdTypeXML(typeName, typeCode, length);
  }
};

// The comma expression calls setMetaModelCalls while the program's static objects are being
// initialised and then yields true; the constant exists for that side effect. Removing it as an
// unused variable would leave the seam without these calls.
const bool g_objectModelMetaModelInstalled = (setMetaModelCalls(std::make_shared<ProgramMetaModelCalls>()), true);

// The metamodel's object as a T: 91 for Nothing, 438 for an object of another class, as a call
// of the member on it.
template <class T>
T& as(const qx::com::ObjectRef& object) {
  // Nothing is tested before the cast, because a failed cast also gives null and the two cases
  // must keep their different error numbers.
  if (object.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  T* typed = object.as<T>();
  if (!typed) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *typed;
}

// A collection the metamodel hands out; 91 when it has none.
QXCollection& collection(const qx::com::Ptr<QXCollection>& items) {
  // The reference is good for as long as some Ptr holds the collection. The callers below use it
  // within the same expression, where a Ptr returned by value is still alive; keeping the
  // reference in a local variable could outlast it.
  if (!items) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *items;
}

// The collection's entries in order (For Each).
QList<qx::com::ObjectRef> entries(const qx::com::Ptr<QXCollection>& items) {
  QList<qx::com::ObjectRef> out;
  // An empty collection gives an empty list, while a missing one raises 91 before the loop starts.
  for (const QVariant& entry : collection(items).enumerate()) out << qx::com::toObjectRef(entry);
  return out;
}

// Answers the object model's reads of the metamodel. The objects come in and go out as ObjectRef,
// so the caller needs none of this area's classes; each read turns its argument into the real
// class through as and then calls the member of that class. Reads by key hand the QVariant to the
// collection's Item unchanged, so the collection decides what counts as a key and what happens
// when it is not found.
class ProgramMetaModelReads final : public MetaModelReads {
 public:
  qx::com::ObjectRef ClassByKey(const qx::com::ObjectRef& metaModel, const QVariant& key) override {
    return qx::com::toObjectRef(collection(as<MetaModel>(metaModel).MetaClasses()).Item(key));
  }
  qx::com::ObjectRef ItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    return qx::com::toObjectRef(collection(as<MetaClass>(metaClass).MetaItems()).Item(key));
  }
  QString TypeName(const qx::com::ObjectRef& metaItem) override { return as<MetaItem>(metaItem).TypeName(); }
  QList<qx::com::ObjectRef> MetaProperties(const qx::com::ObjectRef& metaItem) override {
    return entries(as<MetaItem>(metaItem).MetaProperties());
  }
  qx::com::ObjectRef PropertyByKey(const qx::com::ObjectRef& metaItem, const QVariant& key) override {
    return qx::com::toObjectRef(collection(as<MetaItem>(metaItem).MetaProperties()).Item(key));
  }
  qint32 ClassNumber(const qx::com::ObjectRef& metaClass) override { return as<MetaClass>(metaClass).Class(); }
  // The key is looked up in the collection from GetSupportedMetaItems, so a position valid for
  // ItemByKey need not mean the same item here.
  qx::com::ObjectRef SupportedItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key) override {
    return qx::com::toObjectRef(collection(as<MetaClass>(metaClass).GetSupportedMetaItems()).Item(key));
  }
  qint32 RepresentationalType(const qx::com::ObjectRef& metaItem) override {
    // The local Ptr keeps the object alive until its type has been read.
    const qx::com::Ptr<MetaRepresents> represents = as<MetaItem>(metaItem).Represents();
    if (!represents) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return represents->RepresentationalType();
  }
  QString PropertyName(const qx::com::ObjectRef& metaProperty) override { return as<MetaProperty>(metaProperty).name(); }
  qint32 EditFlags(const qx::com::ObjectRef& metaProperty) override { return as<MetaProperty>(metaProperty).EditFlags(); }
  bool Key(const qx::com::ObjectRef& metaProperty) override { return as<MetaProperty>(metaProperty).Key(); }
  QString Default(const qx::com::ObjectRef& metaProperty) override { return as<MetaProperty>(metaProperty).Default(); }
  QString EditType(const qx::com::ObjectRef& p) override { return as<MetaProperty>(p).EditType(); }
  qint32 EditClass(const qx::com::ObjectRef& p) override { return as<MetaProperty>(p).EditClass(); }
  qint32 OfMajorType(const qx::com::ObjectRef& p) override { return as<MetaProperty>(p).OfMajorType(); }
  qint32 OfMinorType(const qx::com::ObjectRef& p) override { return as<MetaProperty>(p).OfMinorType(); }
  QString OfMajorTypeName(const qx::com::ObjectRef& p) override { return as<MetaProperty>(p).OfMajorTypeName(); }
  QList<qx::com::ObjectRef> KeyedBy(const qx::com::ObjectRef& p) override { return entries(as<MetaProperty>(p).KeyedBy()); }
  QList<qx::com::ObjectRef> RefTypes(const qx::com::ObjectRef& p) override { return entries(as<MetaProperty>(p).RefTypes()); }
  // The key belongs to the RefTypes collection and need not be the type's number; RefTypeNumber
  // gives that number for the object found.
  qx::com::ObjectRef RefTypeByKey(const qx::com::ObjectRef& p, const QVariant& key) override {
    return qx::com::toObjectRef(collection(as<MetaProperty>(p).RefTypes()).Item(key));
  }
  QString KeyedName(const qx::com::ObjectRef& k) override { return as<MetaKeyedBy>(k).KeyedName(); }
  QString FromName(const qx::com::ObjectRef& k) override { return as<MetaKeyedBy>(k).FromName(); }
  bool Qualifiable(const qx::com::ObjectRef& k) override { return as<MetaKeyedBy>(k).Qualifiable(); }
  // Gives 0 for a MetaRefType whose number was never set.
  qint32 RefTypeNumber(const qx::com::ObjectRef& r) override { return as<MetaRefType>(r).RefType(); }
};

// The reads are a seam of their own beside the calls above, installed in the same way, so neither
// depends on which of the two is set first.
const bool g_objectModelMetaReadsInstalled = (setMetaModelReads(std::make_shared<ProgramMetaModelReads>()), true);

}  // namespace
}  // namespace qx::main

// Does nothing when called. A linker takes an object file out of a static library when something
// refers to a symbol in it, so a reference to this plain C name brings in the two initialisers
// above.
extern "C" void qx_main_metamodel_calls_anchor() {}
