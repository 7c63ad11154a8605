#pragma once
// QXUtils.clsSortData: one key and one datum (values or objects) for QXUtilities.QuickSort,
// which orders an array of these by Key.
#include "platform/com/Object.h"

#include <QVariant>

namespace qx::utils {

class clsSortData : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Key READ Key WRITE setKey)
  Q_PROPERTY(QVariant Data READ Data WRITE setData)

 public:
  explicit clsSortData(QObject* parent = nullptr) : Object(parent) {}

  QVariant Key() const { return m_key; }
  void setKey(const QVariant& key) { m_key = key; }
  QVariant Data() const { return m_data; }
  void setData(const QVariant& data) { m_data = data; }

 private:
  QVariant m_key;
  QVariant m_data;
};

}  // namespace qx::utils
