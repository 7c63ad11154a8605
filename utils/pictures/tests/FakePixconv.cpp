// A conversion library that always fails: the JPEG conversion without a reason, the PNG
// conversion with one.
#include <cstdint>
#include <cstring>

extern "C" {
__attribute__((visibility("default"))) int16_t Version() { return 3; }
__attribute__((visibility("default"))) int32_t BmpToJpeg_ReturnError(const char*, const char*, int32_t, char*, int32_t) {
  return 0;
}
__attribute__((visibility("default"))) int32_t BmpToPNG_ReturnError(const char*, const char*, int32_t, char* text,
                                                                    int32_t length) {
  const char reason[] = "disk full";
  if (text && length > int32_t(sizeof reason)) std::memcpy(text, reason, sizeof reason);
  return 0;
}
}
