#pragma once
// OfCollection: the items named by one relational property of a Definition, Diagram or
// Symbol, as an editable list. Initialize fills it from the owner's property XML (one
// QXRelatedItem per item); Add, Remove and Clear change only the list; SetProperty writes the
// list back into the owner's property as the text the repository stores. Public, not
// creatable: GetPropertyAsCollection of the owner makes it.
#include "platform/com/Object.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace qx::main {

class OfCollection : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ Count)
  Q_PROPERTY(QString name READ name)

 public:
  // ---- public members
  qint32 Count();
  Q_INVOKABLE qx::com::ObjectRef Item(qint32 index);
  QString name();
  Q_INVOKABLE QVariantList NewEnum() const;
  Q_INVOKABLE qx::com::ObjectRef Add(QVariant& r_vntNewItem);
  Q_INVOKABLE qx::com::ObjectRef Add(QVariant& r_vntNewItem, const QVariant& Before);
  Q_INVOKABLE qx::com::ObjectRef Add(QVariant& r_vntNewItem, const QVariant& Before, const QVariant& After);
  Q_INVOKABLE QVariant Clear();
  Q_INVOKABLE void Remove(qint32 index);
  Q_INVOKABLE void SetProperty();
  QVariantList enumerate() const override { return NewEnum(); }

  // ---- for the program's own code
  void Initialize(const qx::com::ObjectRef& owner, const QString& Propname);

  // The English class word for a localised one (unchanged unless "Locale" is set to another
  // language than 409).
  static QString TranslateKeyword(const QString& word);
  // A typed segment without its "@n " prefix, separators and final "+".
  static QString CleanName(const QString& segment);
  // The full key text of the item that a typed reference names.
  QString GetFullKeyedName(const QString& text);
  // The typed part of an item's reference text.
  QString ItemNameFor(const qx::com::ObjectRef& item);

 private:
  void checkSet(const char* member) const;
  QString editType() const;
  bool isHetero() const;
  QString ownerValue(const QString& name) const;
  qx::com::ObjectRef findOrCreate(const QString& name, qint32 type, const qx::com::ObjectRef& given);
  QString writeTypedLines();

  qx::com::ObjectRef m_owner;
  qx::com::ObjectRef m_property;
  QList<qx::com::ObjectRef> m_items;
};

}  // namespace qx::main
