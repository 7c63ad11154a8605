// Stand-in for the font library "fonts" whose answers the tests set: whether forms are
// localised, the result code, the face name and size, and whether the name is NUL-terminated.
#include <cstdint>
#include <cstring>

namespace {
int16_t g_apply = -1;
int16_t g_result = 0;
char g_name[128] = "DejaVu Serif";
int32_t g_size = 11;
bool g_terminate = true;
int g_calls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void QXFakeFonts_Set(int16_t apply, int16_t result, const char* name,
                                                            int32_t size, int32_t terminate) {
  g_apply = apply;
  g_result = result;
  std::strncpy(g_name, name, sizeof g_name - 1);
  g_size = size;
  g_terminate = terminate != 0;
  g_calls = 0;
}

__attribute__((visibility("default"))) int32_t QXFakeFonts_Calls() { return g_calls; }

__attribute__((visibility("default"))) int16_t bApplyFontLocalisation() { return g_apply; }

__attribute__((visibility("default"))) int16_t GetQXFont(int16_t kind, char* name, int32_t length, int32_t* size) {
  ++g_calls;
  if (g_result != 0) return g_result;
  const size_t n = std::strlen(g_name);
  if (int32_t(n) >= length) return 1;
  std::memcpy(name, g_name, n);
  if (g_terminate) name[n] = '\0';
  *size = kind == 5 ? g_size + 1 : g_size;
  return 0;
}

}  // extern "C"
