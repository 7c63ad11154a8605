#include "native/xml/XmlExportSupport.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qx::native::xmlexport {

std::uint16_t* newComString(const QString& text) {
  const std::size_t units = static_cast<std::size_t>(text.size());
  auto* s = static_cast<std::uint16_t*>(std::malloc((units + 1) * sizeof(std::uint16_t)));
  if (!s) throw std::bad_alloc();
  std::memcpy(s, text.utf16(), units * sizeof(std::uint16_t));
  s[units] = 0;
  return s;
}

std::int32_t byteLengthWithNul(const QString& text) {
  const qsizetype bytes = text.toUtf8().size() + 1;
  // A 32-bit length cannot report more; such a text is an error for these functions.
  if (bytes > std::numeric_limits<std::int32_t>::max()) throw std::length_error("text too long");
  return static_cast<std::int32_t>(bytes);
}

}  // namespace qx::native::xmlexport
