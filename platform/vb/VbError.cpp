#include "VbError.h"

namespace qx::vb {

VbError::VbError(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8()) {}

QString vbErrorDescription(int number) {
  switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 9: return QStringLiteral("Subscript out of range");
    case 13: return QStringLiteral("Type mismatch");
    case 94: return QStringLiteral("Invalid use of Null");
    default: return QStringLiteral("Application-defined or object-defined error");
  }
}

void raiseVbError(int number) { throw VbError(number, vbErrorDescription(number)); }

}  // namespace qx::vb
