#pragma once
// What the object model reads of the encyclopedia's metamodel (the MetaModel, MetaClass,
// MetaItem, MetaProperty, MetaKeyedBy and MetaRefType classes, on a floor above it) as it walks
// it: a definition's item and its properties, a symbol type's item and what it represents, and
// the relational properties a reference list (OfCollection) stands for. The metamodel area fills
// the seam (main/metamodel/MetaModelClassCalls.h, installed by the program's start-up); tests
// install their own.
//
// Every member takes the metamodel's object as the object model holds it. Nothing raises 91,
// as a call on it does; so does every member until an implementation is installed.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class MetaModelReads {
 public:
  virtual ~MetaModelReads() = default;

  // The metamodel's class by its key (MetaClasses.Item), and the class's item by its key
  // (MetaItems.Item); a key is a number (position) or a name, as the collections take it.
  virtual qx::com::ObjectRef ClassByKey(const qx::com::ObjectRef& metaModel, const QVariant& key);
  virtual qx::com::ObjectRef ItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key);

  // ---- a class: its number, and its supported item by its key (SupportedMetaItems.Item)
  virtual qint32 ClassNumber(const qx::com::ObjectRef& metaClass);
  virtual qx::com::ObjectRef SupportedItemByKey(const qx::com::ObjectRef& metaClass, const QVariant& key);

  // ---- an item
  virtual QString TypeName(const qx::com::ObjectRef& metaItem);
  // Its properties, in the metamodel's order.
  virtual QList<qx::com::ObjectRef> MetaProperties(const qx::com::ObjectRef& metaItem);
  // Its property by its key (MetaProperties.Item).
  virtual qx::com::ObjectRef PropertyByKey(const qx::com::ObjectRef& metaItem, const QVariant& key);
  // The representational type of what it represents (Represents.RepresentationalType).
  virtual qint32 RepresentationalType(const qx::com::ObjectRef& metaItem);

  // ---- a property
  virtual QString PropertyName(const qx::com::ObjectRef& metaProperty);
  virtual qint32 EditFlags(const qx::com::ObjectRef& metaProperty);
  virtual bool Key(const qx::com::ObjectRef& metaProperty);
  virtual QString Default(const qx::com::ObjectRef& metaProperty);
  // Its edit keyword ("ListOf", ...), the class and type it refers to, that class's word.
  virtual QString EditType(const qx::com::ObjectRef& metaProperty);
  virtual qint32 EditClass(const qx::com::ObjectRef& metaProperty);
  virtual qint32 OfMajorType(const qx::com::ObjectRef& metaProperty);
  virtual qint32 OfMinorType(const qx::com::ObjectRef& metaProperty);
  virtual QString OfMajorTypeName(const qx::com::ObjectRef& metaProperty);
  // Its key entries (KeyedBy) and reference types (RefTypes), in order; a reference type by its
  // key (RefTypes.Item).
  virtual QList<qx::com::ObjectRef> KeyedBy(const qx::com::ObjectRef& metaProperty);
  virtual QList<qx::com::ObjectRef> RefTypes(const qx::com::ObjectRef& metaProperty);
  virtual qx::com::ObjectRef RefTypeByKey(const qx::com::ObjectRef& metaProperty, const QVariant& key);

  // ---- a key entry
  virtual QString KeyedName(const qx::com::ObjectRef& keyedBy);
  virtual QString FromName(const qx::com::ObjectRef& keyedBy);
  virtual bool Qualifiable(const qx::com::ObjectRef& keyedBy);

  // ---- a reference type: its type number
  virtual qint32 RefTypeNumber(const qx::com::ObjectRef& refType);
};

// The installed implementation, or the stand-in described above.
MetaModelReads& metaModelReads();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<MetaModelReads> setMetaModelReads(std::shared_ptr<MetaModelReads> reads);

}  // namespace qx::main
