/*
 * Keeps one error record per thread and converts both ways between it and exceptions, so that an
 * error can be stored, tested and thrown again later.
 */
#include "platform/com/Err.h"

#include <new>

namespace qx::com {

ErrObject& Err() {
  thread_local ErrObject err;
  return err;
}

void ErrObject::Clear() { *this = ErrObject(); }

void ErrObject::Raise(int number, std::optional<QString> source, std::optional<QString> description,
                      std::optional<QString> helpFile, std::optional<int> helpContext) {
  // As in VB, arguments left out keep the values of a record that has not been cleared.
  Number = number;
  if (source) Source = *source;
  if (description) Description = *description;
  // After error 5 with its text, Raise(6) alone throws 6 with the text of 5; the standard text
  // needs an empty Description, as after Clear().
  if (Description.isEmpty()) Description = standardDescription(number);
  if (helpFile) HelpFile = *helpFile;
  if (helpContext) HelpContext = *helpContext;
  throw toError();
}

void ErrObject::capture(const ComError& e) {
  Number = e.number();
  Source = e.source();
  Description = e.description();
  HelpFile = e.helpFile();
  HelpContext = e.helpContext();
}

void ErrObject::captureCurrentException() {
  try {
    // Rethrows the exception in flight to sort it by type; with none being handled this ends in
    // std::terminate. The std::exception handler must stay behind the more specific ones.
    throw;
  } catch (const ComError& e) {
    capture(e);
  } catch (const std::bad_alloc&) {
    capture(ComError(OutOfMemory));
  } catch (const std::exception& e) {
    capture(ComError(AutomationError, QString::fromUtf8(e.what())));
  } catch (...) {
    capture(ComError(AutomationError));
  }
}

ComError ErrObject::toError() const { return ComError(Number, Description, Source, HelpFile, HelpContext); }

}  // namespace qx::com
