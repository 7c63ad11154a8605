#pragma once
// COM errors in our terms: one exception type, ComError, carrying number, source,
// description, help file and help context, plus the HRESULT helpers.
//
// Numbers. A ComError's number is the number VB code sees in Err.Number:
//   - VB run-time errors are small positive numbers (5, 9, 13, 429, 457, ...; see VbError);
//   - errors of objects are vbObjectError + n, i.e. 0x80040000 + n (negative as int);
//   - other COM failures carry the HRESULT itself (DISP_E_MEMBERNOTFOUND, E_FAIL, ...).
// hresult() gives what COM sees for it: a VB run-time error n (1..65535) shows as
// 0x800A0000 | n; every other number is its own HRESULT. numberFromHResult() maps back.
//
// Raising: throw ComError(number, description, source) or qx::com::raiseError(...); a missing
// description takes VB's standard text for the number (standardDescription).
// Catching: catch (const ComError& e) { ... e.number() ... } and, for code written in the
// Err style, Err().capture(e) (see Err.h); Err().Raise(Err().Number) re-raises all fields.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

namespace qx::com {

using HRESULT = std::int32_t;

inline constexpr HRESULT makeHResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = makeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = makeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = makeHResult(0x80004003);
inline constexpr HRESULT E_ABORT = makeHResult(0x80004004);
inline constexpr HRESULT E_FAIL = makeHResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = makeHResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = makeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = makeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = makeHResult(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeHResult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHResult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = makeHResult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = makeHResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = makeHResult(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = makeHResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = makeHResult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = makeHResult(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHResult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = makeHResult(0x8002000F);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = makeHResult(0x80040154);

// The COM object-error base (FACILITY_ITF): objects raise vbObjectError + n.
inline constexpr HRESULT objectErrorBase = makeHResult(0x80040000);
inline constexpr int vbObjectError = -2147221504;
static_assert(vbObjectError == objectErrorBase);

// Facility of VB run-time errors as COM sees them.
inline constexpr HRESULT vbErrorBase = makeHResult(0x800A0000);

inline constexpr bool failed(HRESULT h) { return h < 0; }
inline constexpr bool succeeded(HRESULT h) { return h >= 0; }

// What COM sees for an Err.Number: VB run-time error n (1..65535) -> 0x800A0000 | n.
inline constexpr HRESULT hresultFromNumber(int number) {
  return number > 0 && number <= 0xFFFF ? (vbErrorBase | number) : number;
}
// What VB code sees for an HRESULT: 0x800A0000 | n -> n; anything else unchanged.
inline constexpr int numberFromHResult(HRESULT h) {
  return (static_cast<std::uint32_t>(h) & 0xFFFF0000u) == 0x800A0000u ? int(h & 0xFFFF) : h;
}

// VB run-time error numbers raised by this layer and the layers above it.
enum VbError : int {
  InvalidProcedureCall = 5,  // "Invalid procedure call or argument"
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  TypeMismatch = 13,
  ObjectVariableNotSet = 91,  // "Object variable or With block variable not set"
  InvalidUseOfNull = 94,
  ObjectRequired = 424,
  CantCreateObject = 429,  // "ActiveX component can't create object"
  AutomationError = 440,
  ObjectDoesntSupport = 438,  // "Object doesn't support this property or method"
  WrongNumberOfArguments = 450,
  KeyAlreadyAssociated = 457,  // "This key is already associated with an element of this collection"
  ElementNotFound = 32811,     // Scripting.Dictionary: "Element not found"
};

// VB's (or COM's) standard text for a number; "Application-defined or object-defined
// error" for numbers without one.
QString standardDescription(int number);

class ComError : public std::exception {
 public:
  // An empty description takes standardDescription(number).
  explicit ComError(int number, QString description = {}, QString source = {}, QString helpFile = {},
                    int helpContext = 0);

  int number() const noexcept { return m_number; }
  HRESULT hresult() const noexcept { return hresultFromNumber(m_number); }
  const QString& source() const noexcept { return m_source; }
  const QString& description() const noexcept { return m_description; }
  const QString& helpFile() const noexcept { return m_helpFile; }
  int helpContext() const noexcept { return m_helpContext; }

  // "Number (0x........): description [source]", for logs and test output.
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  int m_number;
  QString m_description, m_source, m_helpFile;
  int m_helpContext;
  QByteArray m_what;
};

// Throws ComError(number, description, source, helpFile, helpContext).
[[noreturn]] void raiseError(int number, const QString& description = {}, const QString& source = {},
                        const QString& helpFile = {}, int helpContext = 0);

}  // namespace qx::com
