#pragma once
// The selection collection BrowserSelection, created by class id: the items a browser pane hands
// to an XML, asset or item operation. Late-bound members: Add(name, id, class, type, key), Count,
// Item(1-based position), Remove(position); For Each gives the items. Each item (BrowserSelectionItem)
// answers Name, Id, Class and Type. A key already in the collection raises 457 and adds nothing.
#include "platform/com/Object.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace qx::engine {

class BrowserSelectionItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(qint32 Id READ Id)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(qint32 Type READ Type)

 public:
  BrowserSelectionItem(const QString& name, qint32 id, qint32 itemClass, qint32 type, const QString& key)
      : m_name(name), m_id(id), m_class(itemClass), m_type(type), m_key(key) {}
  QString Name() const { return m_name; }
  qint32 Id() const { return m_id; }
  qint32 Class() const { return m_class; }
  qint32 Type() const { return m_type; }
  QString key() const { return m_key; }

 private:
  QString m_name;
  qint32 m_id, m_class, m_type;
  QString m_key;
};

class BrowserSelection : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  BrowserSelection();
  ~BrowserSelection() override;

  Q_INVOKABLE void Add(const QString& Name, qint32 Id, qint32 Class, qint32 Type, const QString& Key);
  // 9 for a position out of range.
  Q_INVOKABLE QVariant Item(qint32 Index) const;
  Q_INVOKABLE void Remove(qint32 Index);
  qint32 Count() const { return qint32(m_items.size()); }
  QVariantList enumerate() const override;

  // The item at a 0-based position (C++ callers).
  const BrowserSelectionItem& at(qsizetype i) const { return *m_items.at(i); }

 private:
  QList<qx::com::Ptr<BrowserSelectionItem>> m_items;
  QSet<QString> m_keys;
};

// The class id it is created by.
inline constexpr char kBrowserSelectionClsid[] = "{4CE0EAE9-BCA9-4264-99AB-9E780ACE8DCF}";

}  // namespace qx::engine
