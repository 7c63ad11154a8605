#pragma once
// The bounded copy of a UTF-8 text into a caller's buffer that the XML exports use.
#include <QByteArray>

#include <cstdint>

namespace qx::native {

// Copies the text into the buffer of `size` bytes: the whole text and its NUL when it fits
// (the result is its length); otherwise as many bytes as fit before the NUL in the last
// byte without ending inside a UTF-8 sequence (the result is the bytes placed). The rest of
// the buffer is filled with NULs; nothing is written beyond `size` bytes. No buffer or a size
// of 0 or less copies nothing and gives 0.
std::int32_t xmlCopyToCallerBuffer(char* buffer, const QByteArray& text, std::int32_t size);

}  // namespace qx::native
