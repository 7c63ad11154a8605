#pragma once
// VB's Err object: the thread's record of the last error, so that code which clears,
// tests and re-raises errors reads as it does in VB.
//
//   try { doWork(); }
//   catch (const qx::com::ComError& e) { Err().capture(e); }
//   if (Err().Number == 5) ...
//   Err().Raise(Err().Number);          // re-raises with source, description, help kept
//
//   if (!qx::com::attempt([&] { obj = get(parent, "Child"); })) { /* Err() holds it */ }
//
// Raise follows VB: arguments left out take the record's current (not cleared) values;
// a description still empty becomes the standard text of the number.
#include "platform/com/ComError.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace qx::com {

class ErrObject {
 public:
  int Number = 0;
  QString Source;
  QString Description;
  QString HelpFile;
  int HelpContext = 0;

  // Resets every field.
  void Clear();
  // Sets the record and throws the error (see the header comment for left-out arguments).
  [[noreturn]] void Raise(int number, std::optional<QString> source = {}, std::optional<QString> description = {},
                          std::optional<QString> helpFile = {}, std::optional<int> helpContext = {});
  // Takes every field of a caught error.
  void capture(const ComError& e);
  // Takes the exception being handled: a ComError as it is; std::bad_alloc as error 7;
  // any other std::exception as error 440 with its what() text. Use inside a catch block.
  void captureCurrentException();
  // The record as an exception (without throwing it).
  ComError toError() const;

  explicit operator bool() const { return Number != 0; }
};

// The calling thread's Err record.
ErrObject& Err();

// "On Error Resume Next" for one piece of code: clears Err, runs f; if f throws (ComError
// or std::exception) the error lands in Err() and false is returned.
template <class F>
bool attempt(F&& f) {
  Err().Clear();
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    Err().captureCurrentException();
    return false;
  }
}

// One step whose failure the caller passes over: runs f and drops a ComError it throws (any
// other exception reaches the caller). Err() is left as it was. True when f ran through.
template <class F>
bool ignoreComError(F&& f) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const ComError&) {
    return false;
  }
}

// The same for any std::exception, a ComError included.
template <class F>
bool ignoreAnyError(F&& f) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qx::com
