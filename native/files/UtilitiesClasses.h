#pragma once
// Calls into the classes of the utilities library QXUtils (QX_File_Utils, QXUtilities,
// QXCommonDlg, QX_ADO_Utilities). They are reached by ProgID through the class registry, never
// linked, one new instance per call, released when the call is over. A class that cannot be
// created gives the caller's empty result without a word; an error raised by the call is shown
// in a message box unless the library is quiet ("bQuiet"), and also gives the empty result.
//
// No lock is held across the call: the file utilities call back into this library
// (QXDUtils.Utils) while they answer.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace qx::native {

inline constexpr char kFileUtilsProgId[] = "QXUtils.QX_File_Utils";
inline constexpr char kUtilitiesProgId[] = "QXUtils.QXUtilities";
inline constexpr char kCommonDlgProgId[] = "QXUtils.QXCommonDlg";
inline constexpr char kAdoUtilitiesProgId[] = "QXUtils.QX_ADO_Utilities";

// A new instance of the class; null when it cannot be created (not registered, its library
// missing, or its creation failed).
qx::com::Ptr<qx::com::Object> CreateUtilitiesObject(const char* progId);

// Shows the error's text in a message box unless the library is quiet.
void ReportComError(const qx::com::ComError& error);

// Reports the exception being handled as ReportComError does (a ComError as it is, anything
// else as an automation error with its text). Use inside a catch block.
void ReportCurrentException();

// Runs `body` (taking the new qx::com::Object*) on a new instance of the class. nullopt when the
// class cannot be created, or when the body raised (then reported).
template <class Body>
auto CallUtilitiesObject(const char* progId, Body&& body)
    -> std::optional<decltype(body(static_cast<qx::com::Object*>(nullptr)))> {
  const qx::com::Ptr<qx::com::Object> object = CreateUtilitiesObject(progId);
  if (!object) return std::nullopt;
  try {
    return std::forward<Body>(body)(object.get());
  } catch (...) {
    ReportCurrentException();
    return std::nullopt;
  }
}

}  // namespace qx::native
