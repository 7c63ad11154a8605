/*
 * Presents the engine's open metamodel as a tree of late-bound objects: XMetaModel gives classes,
 * a class gives items, and an item gives properties with their keys and reference types. The two
 * upper levels are collections that compute their answer when Item is called, and the lower ones
 * are filled lists built by metaItem. Nothing is cached, so each request reads the engine afresh,
 * and an encyclopedia must be open in EngineState by then. Failed lookups of a class or type raise
 * error 5.
 */
#pragma once
// A metamodel stand-in for the data-XML and OfCollection tests: the engine's own metamodel seen
// through collections that answer Item by position or by key (as the program's metamodel
// collections do), with the relational members OfCollection reads. A test may replace a
// property's keys or keyword.
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace qx::main::test {

// Items by position (from 1) or by key (ignoring case); anything else raises 5.
class KeyedList : public qx::com::Object {
  Q_OBJECT
 public:
  // Runs parallel to keys: the key at index i names the item at index i, so the two must grow
  // together, as add does.
  QVariantList items;
  QStringList keys;
  std::function<QVariant(const QVariant&)> lookup;  // when set, answers Item instead
  // Returns items even when lookup is set, so the class and item collections made by XMetaModel,
  // which fill only lookup, enumerate as empty.
  QVariantList enumerate() const override { return items; }
  // With the keys "Name" and "Type", Item("type") matches index 1 and returns the second item,
  // Item(1) returns the first, and Item(0) or Item(3) raises 5. A string is treated as a key even
  // when it holds digits, so "2" is not a position.
  Q_INVOKABLE QVariant Item(const QVariant& index) {
    if (lookup) return lookup(index);
    if (index.typeId() == QMetaType::QString) {
      for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i].compare(index.toString(), Qt::CaseInsensitive) == 0) return items[i];
    } else {
      const qint32 n = index.toInt();
      if (n >= 1 && n <= items.size()) return items[n - 1];
    }
    throw qx::com::ComError(5);
  }
  void add(const QString& key, const QVariant& item) {
    keys << key;
    items << item;
  }
};

// One key part of a property; metaItem copies its three values from the engine's MetaKeyedBy.
class XKeyedBy : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString KeyedName MEMBER keyedName)
  Q_PROPERTY(QString FromName MEMBER fromName)
  Q_PROPERTY(bool Qualifiable MEMBER qualifiable)
 public:
  QString keyedName, fromName;
  bool qualifiable = false;
};

class XRefType : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 RefType MEMBER refType)
 public:
  qint32 refType = 0;
};

// The property names are what ByNameMetaModelReads asks for, so renaming one here breaks the
// lookup at run time and not at compile time.
class XMetaProperty : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(qint32 EditFlags MEMBER editFlags)
  Q_PROPERTY(bool Key MEMBER key)
  Q_PROPERTY(QString Default MEMBER defaultValue)
  Q_PROPERTY(QString EditType MEMBER editType)
  Q_PROPERTY(qint32 OfMajorType MEMBER ofMajor)
  Q_PROPERTY(qint32 OfMinorType MEMBER ofMinor)
  Q_PROPERTY(QString OfMajorTypeName MEMBER ofMajorName)
  Q_PROPERTY(qint32 EditClass MEMBER editClass)
  Q_PROPERTY(qx::com::ObjectRef KeyedBy MEMBER keyedBy)
  Q_PROPERTY(qx::com::ObjectRef RefTypes MEMBER refTypes)
 public:
  QString name, defaultValue, editType, ofMajorName;
  qint32 editFlags = 0, ofMajor = 0, ofMinor = 0, editClass = 0;
  bool key = false;
  // Both hold a KeyedList when made by metaItem; an adjust callback may put another list in their
  // place.
  qx::com::ObjectRef keyedBy, refTypes;
};

class XMetaItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString TypeName MEMBER typeName)
  Q_PROPERTY(qx::com::ObjectRef MetaProperties MEMBER metaProperties)
 public:
  QString typeName;
  qx::com::ObjectRef metaProperties;
};

// itemClass is 1 for diagrams and 3 for definitions, the two classes that XMetaModel offers.
class XMetaClass : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Class MEMBER itemClass)
  Q_PROPERTY(qx::com::ObjectRef MetaItems MEMBER metaItems)
  Q_PROPERTY(qx::com::ObjectRef SupportedMetaItems MEMBER supported)
 public:
  qint32 itemClass = 0;
  qx::com::ObjectRef metaItems, supported;
};

// The engine's metamodel as objects; `adjust` may change a property as it is made.
class XMetaModel : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaClasses READ metaClasses)
 public:
  std::function<void(qint32 itemClass, qint32 type, XMetaProperty&)> adjust;
  bool noProperties = false;  // every type without properties
  // These three exist so that the commands sent by ByNameMetaModelCalls find a member to call;
  // they have no effect.
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef&) {}
  Q_INVOKABLE void InitMetaModel() {}
  Q_INVOKABLE void RefreshUpdateStatus() {}

  // Builds a new item with all its properties on each call, so two lookups of one type give
  // distinct objects and adjust runs again for each.
  qx::com::ObjectRef metaItem(qint32 itemClass, qint32 type) {
    const qx::engine::Metamodel& mm = qx::engine::EngineState::instance().encyclopedia()->metamodel();
    const qx::engine::MetaType* t = mm.type(itemClass, type);
    if (!t) throw qx::com::ComError(5);
    auto item = qx::com::makePtr<XMetaItem>();
    item->typeName = t->name;
    auto props = qx::com::makePtr<KeyedList>();
    // With noProperties set the loop runs over an empty list, so the item still has a
    // MetaProperties collection, just without entries.
    for (const qx::engine::MetaProperty& p : noProperties ? QList<qx::engine::MetaProperty>() : t->properties) {
      auto mp = qx::com::makePtr<XMetaProperty>();
      mp->name = p.name;
      mp->editFlags = p.editFlags;
      mp->key = p.key;
      mp->defaultValue = p.defaultValue;
      mp->editType = p.editTypeName;
      mp->ofMajor = p.ofClass;
      mp->ofMinor = p.ofType;
      // Class 1 is named "Diagram" and any other number, 0 included, "Definition".
      mp->ofMajorName = p.ofClass == 1 ? QStringLiteral("Diagram") : QStringLiteral("Definition");
      mp->editClass = p.editClass;
      auto keyed = qx::com::makePtr<KeyedList>();
      for (const qx::engine::MetaKeyedBy& k : p.keyedBy) {
        auto kb = qx::com::makePtr<XKeyedBy>();
        kb->keyedName = k.keyedName;
        kb->fromName = k.fromName;
        kb->qualifiable = k.qualifiable;
        // Filed under the keyed name, so KeyedBy can be read by that name as well as by position.
        keyed->add(k.keyedName, qx::com::toVariant(kb));
      }
      mp->keyedBy = qx::com::ObjectRef(keyed);
      auto refs = qx::com::makePtr<KeyedList>();
      for (qint32 r : p.refTypes) {
        auto rt = qx::com::makePtr<XRefType>();
        rt->refType = r;
        const qx::engine::MetaType* rtType = mm.type(p.ofClass, r);
        // The key is the type's name within class p.ofClass. A number the metamodel does not know
        // there gets an empty key but keeps its place, so it can still be reached by position.
        refs->add(rtType ? rtType->name : QString(), qx::com::toVariant(rt));
      }
      mp->refTypes = qx::com::ObjectRef(refs);
      // Runs when the property is complete, keys and reference types included, so a change made
      // here is the final word. The entry is still filed under the engine's name p.name, even if
      // adjust changes mp->name.
      if (adjust) adjust(itemClass, type, *mp);
      props->add(p.name, qx::com::toVariant(mp));
    }
    item->metaProperties = qx::com::ObjectRef(props);
    return qx::com::ObjectRef(item);
  }

  qx::com::ObjectRef metaClasses() {
    auto classes = qx::com::makePtr<KeyedList>();
    // The lookups hold the model weakly, so a collection does not keep it alive; the model must
    // still exist when an item is asked for.
    qx::com::WeakPtr<XMetaModel> self(this);
    classes->lookup = [self](const QVariant& index) -> QVariant {
      // Stays 0 for a word that is neither "Diagrams" nor "Definitions", which the check below
      // then rejects, as it does a number such as 2.
      qint32 itemClass = 0;
      if (index.typeId() == QMetaType::QString) {
        const QString word = index.toString();
        if (word.compare(QLatin1String("Diagrams"), Qt::CaseInsensitive) == 0) itemClass = 1;
        else if (word.compare(QLatin1String("Definitions"), Qt::CaseInsensitive) == 0) itemClass = 3;
      } else {
        itemClass = index.toInt();
      }
      if (itemClass != 1 && itemClass != 3) throw qx::com::ComError(5);
      auto cls = qx::com::makePtr<XMetaClass>();
      cls->itemClass = itemClass;
      auto items = qx::com::makePtr<KeyedList>();
      // A name is first resolved to its type number within the class; a number goes straight to
      // metaItem, which raises 5 itself if the type is unknown.
      items->lookup = [self, itemClass](const QVariant& t) -> QVariant {
        if (t.typeId() == QMetaType::QString) {
          const qx::engine::MetaType* mt =
              qx::engine::EngineState::instance().encyclopedia()->metamodel().typeByName(itemClass, t.toString());
          if (!mt) throw qx::com::ComError(5);
          return QVariant::fromValue(self.get()->metaItem(itemClass, mt->number));
        }
        return QVariant::fromValue(self.get()->metaItem(itemClass, t.toInt()));
      };
      cls->metaItems = qx::com::ObjectRef(items);
      cls->supported = qx::com::ObjectRef(items);
      return qx::com::toVariant(cls);
    };
    return qx::com::ObjectRef(classes);
  }
};

}  // namespace qx::main::test
