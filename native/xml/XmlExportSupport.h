#pragma once
// Internal helpers shared by the XML exports: the catch-all that turns every error into the
// failure result, text conversions at the boundary, and the hand-out of COM strings.
#include "native/xml/XmlExports.h"

#include <QString>

#include <cstdint>

namespace qx::native::xmlexport {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFailed = 1;

// Runs the body; any exception it raises (a bad handle, a DOM error, an allocation failure)
// becomes the failure result, as the exports promise their native callers.
template <class Body>
std::int32_t guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return kFailed;
  }
}

// A UTF-8 text from the caller; a null pointer is the empty text.
inline QString fromCaller(const char* text) { return text ? QString::fromUtf8(text) : QString(""); }

// A new UTF-16 COM string for the caller (malloc'ed, NUL-terminated). Raises std::bad_alloc.
std::uint16_t* newComString(const QString& text);

// Bytes of the text's UTF-8 form plus one for the NUL.
std::int32_t byteLengthWithNul(const QString& text);

}  // namespace qx::native::xmlexport
