#pragma once
// The saved properties of a user control (its property bag): the container hands the control a
// bag to read its properties from when it is loaded and one to write them into when it is saved.
// Names match ignoring case. A value written with a default that equals it is not stored, and a
// read of a property that is not stored gives the default.
#include <QHash>
#include <QString>
#include <QVariant>

namespace qx::ui {

class PropertyBag {
 public:
  QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const {
    const auto it = m_values.constFind(name.toCaseFolded());
    return it == m_values.constEnd() ? defaultValue : *it;
  }
  void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant()) {
    if (defaultValue.isValid() && defaultValue == value) {
      m_values.remove(name.toCaseFolded());
      return;
    }
    m_values.insert(name.toCaseFolded(), value);
  }
  bool contains(const QString& name) const { return m_values.contains(name.toCaseFolded()); }

 private:
  QHash<QString, QVariant> m_values;
};

}  // namespace qx::ui
