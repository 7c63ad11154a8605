#pragma once
// The VB run-time error raised by the functions of this layer (5 invalid procedure call,
// 6 overflow, 9 subscript out of range, 13 type mismatch, 94 invalid use of Null).
#include <QString>

#include <exception>

namespace qx::vb {

class VbError : public std::exception {
 public:
  VbError(int number, QString description);
  int number() const { return m_number; }
  const QString& description() const { return m_description; }
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  int m_number;
  QString m_description;
  QByteArray m_what;
};

// VB's standard text for a run-time error number ("Overflow" for 6, ...).
QString vbErrorDescription(int number);

// Throws VbError with the number and VB's standard text for it.
[[noreturn]] void raiseVbError(int number);

}  // namespace qx::vb
