// The font library "fonts": tells the programs whether forms get a localised font and which
// face and size serve as the dialog font (kind 1) and the menu font (kind 5). This build
// localises always, with the generic sans-serif face that the desktop's font configuration
// resolves for the user's language.
#include <cstdint>
#include <cstring>

namespace {

bool fill(const char* face, int32_t points, char* name, int32_t length, int32_t* size) {
  if (!name || !size || length < 1) return false;
  const size_t n = std::strlen(face);
  if (n + 1 > size_t(length)) return false;
  std::memcpy(name, face, n + 1);
  *size = points;
  return true;
}

}  // namespace

extern "C" {

// True (-1): forms are to be localised.
__attribute__((visibility("default"))) int16_t bApplyFontLocalisation() { return -1; }

// 0 when a face name (NUL-terminated, within `length` bytes) and a size in points are given.
__attribute__((visibility("default"))) int16_t GetQXFont(int16_t kind, char* name, int32_t length, int32_t* size) {
  switch (kind) {
    case 1: return fill("Sans Serif", 8, name, length, size) ? 0 : 1;
    case 5: return fill("Sans Serif", 9, name, length, size) ? 0 : 1;
    default: return 1;
  }
}

}  // extern "C"
