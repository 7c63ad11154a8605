/*
 * Turns an error number into a readable message and throws it as an exception. A caller either
 * throws ComError directly or goes through raiseError, which only forwards its arguments; in both
 * cases the constructor fills an empty description from standardDescription and then builds the
 * text for what(). The finished text is stored as bytes beside the fields, so what() can hand out
 * a pointer without building anything. The number is kept exactly as given, and its HRESULT form
 * is worked out only when asked for.
 */
#include "platform/com/ComError.h"

namespace qx::com {

// Looks the number up among VB's run-time errors first and the COM codes second, and returns at
// the first match. Only the plain form of a VB error matches: 13 gives "Type mismatch", while
// 0x800A000D matches nothing and gets the general text. An HRESULT must pass through
// numberFromHResult first if VB's text is wanted.
QString standardDescription(int number) {
  switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 18: return QStringLiteral("Execution interrupted");
    case 20: return QStringLiteral("Resume without error");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 48: return QStringLiteral("Error in loading DLL");
    case 51: return QStringLiteral("Internal error");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 74: return QStringLiteral("Can't rename with different drive");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 93: return QStringLiteral("Invalid pattern string");
    case 94: return QStringLiteral("Invalid use of Null");
    case 380: return QStringLiteral("Invalid property value");
    case 381: return QStringLiteral("Invalid property array index");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 440: return QStringLiteral("Automation error");
    case 446: return QStringLiteral("Object doesn't support named arguments");
    case 448: return QStringLiteral("Named argument not found");
    case 449: return QStringLiteral("Argument not optional");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    case 32811: return QStringLiteral("Element not found");
    default: break;
  }
  // These codes are negative as int, so they cannot collide with the positive numbers above. Two
  // of them lie in the object-error range: vbObjectError + 273 is 0x80040111 and vbObjectError +
  // 340 is 0x80040154, so an object that raises either number without a description gets the class
  // text.
  switch (number) {
    case DISP_E_UNKNOWNINTERFACE: return QStringLiteral("Unknown interface.");
    case DISP_E_MEMBERNOTFOUND: return QStringLiteral("Member not found.");
    case DISP_E_PARAMNOTFOUND: return QStringLiteral("Parameter not found.");
    case DISP_E_TYPEMISMATCH: return QStringLiteral("Type mismatch.");
    case DISP_E_UNKNOWNNAME: return QStringLiteral("Unknown name.");
    case DISP_E_EXCEPTION: return QStringLiteral("Exception occurred.");
    case DISP_E_OVERFLOW: return QStringLiteral("Out of present range.");
    case DISP_E_BADINDEX: return QStringLiteral("Invalid index.");
    case DISP_E_BADPARAMCOUNT: return QStringLiteral("Invalid number of parameters.");
    case DISP_E_PARAMNOTOPTIONAL: return QStringLiteral("Parameter not optional.");
    case E_NOTIMPL: return QStringLiteral("Not implemented");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case E_ABORT: return QStringLiteral("Operation aborted");
    case E_FAIL: return QStringLiteral("Unspecified error");
    case E_UNEXPECTED: return QStringLiteral("Catastrophic failure");
    case E_ACCESSDENIED: return QStringLiteral("Access is denied.");
    case E_OUTOFMEMORY: return QStringLiteral("Out of memory");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect.");
    case CLASS_E_CLASSNOTAVAILABLE: return QStringLiteral("Class not available");
    case REGDB_E_CLASSNOTREG: return QStringLiteral("Class not registered");
    default: break;
  }
  // Reached by every number in neither switch, 0 included, so the result is never empty.
  return QStringLiteral("Application-defined or object-defined error");
}

// Text passed by the caller is kept even for a known number; only an empty description is
// replaced.
ComError::ComError(int number, QString description, QString source, QString helpFile, int helpContext)
    : m_number(number),
      m_description(description.isEmpty() ? standardDescription(number) : std::move(description)),
      m_source(std::move(source)),
      m_helpFile(std::move(helpFile)),
      m_helpContext(helpContext) {
  // For example, 13 with the source Dictionary gives "13: Type mismatch [Dictionary]", and
  // DISP_E_MEMBERNOTFOUND without a source gives "-2147352573 (0x80020003): Member not found."
  QString text = QString::number(m_number);
  // Outside 0 to 65535 the number is taken for an HRESULT and shown in hex as well. The cast to
  // quint32 makes a negative number print as its eight hex digits.
  if (m_number < 0 || m_number > 0xFFFF)
    text += QStringLiteral(" (0x%1)").arg(quint32(m_number), 8, 16, QLatin1Char('0'));
  text += QStringLiteral(": ") + m_description;
  if (!m_source.isEmpty()) text += QStringLiteral(" [") + m_source + QLatin1Char(']');
  // what() returns a pointer into these bytes, so they must stay a member: the pointer is valid as
  // long as the exception object is.
  m_what = text.toUtf8();
}

void raiseError(int number, const QString& description, const QString& source, const QString& helpFile,
           int helpContext) {
  throw ComError(number, description, source, helpFile, helpContext);
}

}  // namespace qx::com
