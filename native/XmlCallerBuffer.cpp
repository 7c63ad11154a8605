#include "XmlCallerBuffer.h"

#include <cstring>

namespace qx::native {

std::int32_t xmlCopyToCallerBuffer(char* buffer, const QByteArray& text, std::int32_t size) {
  if (!buffer || size <= 0) return 0;
  // The text up to its first NUL, as a C string would be.
  const qsizetype length = qstrnlen(text.constData(), text.size());
  qsizetype count = length;
  if (count >= size) {
    count = size - 1;
    // Step back over continuation bytes so that the cut falls before a sequence's first byte.
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
  }
  std::memcpy(buffer, text.constData(), static_cast<std::size_t>(count));
  std::memset(buffer + count, 0, static_cast<std::size_t>(size - count));
  return static_cast<std::int32_t>(count);
}

}  // namespace qx::native
