#pragma once
// The errors of the macro language.
//   CompileError: text that does not parse, or a construct outside the language; it names the
//     module, the line and the column.
//   ScriptError: a run-time error (a VB error number, Err.Raise, or an error of a called object)
//     that left a procedure unhandled; a ComError with the number, source and description it
//     had, plus the module, procedure and line where it arose.
#include "platform/com/ComError.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace qx::vba {

class CompileError : public std::exception {
 public:
  CompileError(QString message, QString module, int line, int column);

  const QString& message() const noexcept { return m_message; }
  const QString& module() const noexcept { return m_module; }
  int line() const noexcept { return m_line; }
  int column() const noexcept { return m_column; }
  // "Module, line 3: message"
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  QString m_message, m_module;
  int m_line, m_column;
  QByteArray m_what;
};

class ScriptError : public qx::com::ComError {
 public:
  ScriptError(const qx::com::ComError& error, QString module, QString procedure, int line);

  const QString& module() const noexcept { return m_module; }
  const QString& procedure() const noexcept { return m_procedure; }
  int line() const noexcept { return m_line; }
  const char* what() const noexcept override { return m_whatAt.constData(); }

 private:
  QString m_module, m_procedure;
  int m_line;
  QByteArray m_whatAt;
};

}  // namespace qx::vba
