#pragma once
// Runs snippets of the macro language for the tests.
#include "platform/vba/Vba.h"

#include <QString>
#include <QVariant>

namespace qx::vba::test {

// The value of a Function whose body is `body` (assign to T for the result).
inline QVariant evalBody(const QString& body, const QString& declarations = {}) {
  Project p;
  p.addModule(declarations + QStringLiteral("\nFunction T()\n") + body + QStringLiteral("\nEnd Function\n"),
              QStringLiteral("M"));
  return p.run(QStringLiteral("T"));
}

// The value of one expression.
inline QVariant evalExpr(const QString& expr) { return evalBody(QStringLiteral("T = ") + expr); }

struct Failure {
  int number = 0;
  int line = 0;
  QString procedure;
  QString description;
};

// The run-time error a module's procedure T leaves with (number 0: none).
inline Failure failureOf(const QString& module, const QString& proc = QStringLiteral("T")) {
  Project p;
  p.addModule(module, QStringLiteral("M"));
  try {
    p.run(proc);
  } catch (const ScriptError& e) {
    return {e.number(), e.line(), e.procedure(), e.description()};
  }
  return {};
}

}  // namespace qx::vba::test
