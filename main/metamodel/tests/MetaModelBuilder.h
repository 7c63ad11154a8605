#pragma once
// Real metamodel objects made by hand, for the tests of the areas that read the metamodel: the
// collections are given instead of filled from the engines. Only the items' type names are
// still asked of the IMF engine (QXGetMinorTypeName2), as the program asks on every read.
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QList>
#include <QString>

namespace qx::main::test {

// A MetaModel of the classes 1 to `classes`, each holding the items of the types 1 to `types`
// at the positions of their numbers.
inline qx::com::Ptr<MetaModel> handMadeMetaModel(qint32 types, qint32 classes = 3) {
  auto model = qx::com::makePtr<MetaModel>();
  auto classList = qx::com::makePtr<QXCollection>();
  for (qint32 c = 1; c <= classes; ++c) {
    auto metaClass = qx::com::makePtr<MetaClass>();
    metaClass->SetParentMetaModel(model.get());
    metaClass->setClass(c);
    auto items = qx::com::makePtr<QXCollection>();
    for (qint32 t = 1; t <= types; ++t) {
      auto item = qx::com::makePtr<MetaItem>();
      item->SetParentMetaClass(metaClass.get());
      item->setClass(c);
      item->setTypeNumber(t);
      item->setMetaProperties(qx::com::makePtr<QXCollection>());
      items->add(qx::com::ObjectRef(item));
    }
    metaClass->setMetaItems(items);
    classList->add(qx::com::ObjectRef(metaClass), metaClass->ClassName());
  }
  model->setMetaClasses(classList);
  return model;
}

// A property of that name with the edit flags given, as InitMetaProperty would have read it.
inline qx::com::Ptr<MetaProperty> handMadeProperty(const QString& name, qint32 editFlags = 0) {
  auto property = qx::com::makePtr<MetaProperty>();
  property->setName(name);
  property->setEditFlags(editFlags);
  return property;
}

// The properties in that order, keyed by name as an item's load keys them.
inline qx::com::Ptr<QXCollection> propertyCollection(const QList<qx::com::Ptr<MetaProperty>>& properties) {
  auto collection = qx::com::makePtr<QXCollection>();
  for (const qx::com::Ptr<MetaProperty>& p : properties) collection->add(qx::com::ObjectRef(p), p->name());
  return collection;
}

}  // namespace qx::main::test
