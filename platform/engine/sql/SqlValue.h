#pragma once
// A value bound to, or read from, a statement of the model store: NULL, a 64-bit integer, a
// text or bytes. Values from outside only ever reach the database this way.
#include <QByteArray>
#include <QString>

#include <cstddef>

namespace qx::engine {

class SqlValue {
 public:
  enum Kind { Null, Integer, Text, Blob };

  SqlValue() = default;
  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : kind_(Integer), i_(v) {}
  SqlValue(qint64 v) : kind_(Integer), i_(v) {}
  SqlValue(bool v) : kind_(Integer), i_(v ? 1 : 0) {}
  SqlValue(const QString& v) : kind_(v.isNull() ? Null : Text), s_(v) {}
  SqlValue(const char* v) : SqlValue(QString::fromUtf8(v)) {}
  SqlValue(const char16_t* v) : SqlValue(QString::fromUtf16(v)) {}
  SqlValue(QLatin1StringView v) : SqlValue(QString(v)) {}
  SqlValue(const QByteArray& v) : kind_(v.isNull() ? Null : Blob), b_(v) {}

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Null; }
  qint64 integer() const { return i_; }
  const QString& text() const { return s_; }
  const QByteArray& blob() const { return b_; }

 private:
  Kind kind_ = Null;
  qint64 i_ = 0;
  QString s_;
  QByteArray b_;
};

}  // namespace qx::engine
