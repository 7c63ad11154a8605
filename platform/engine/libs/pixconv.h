#pragma once
// The exports of the picture-conversion library pixconv: bitmap files converted to JPEG or PNG.
// Paths are 8-bit texts in the file system's encoding. A conversion answers non-zero on success;
// on failure 0, with its reason written NUL-terminated into the caller's buffer (at most
// bufferLength characters and the NUL).
#include <stdint.h>

extern "C" {
// Non-zero: the library can convert.
int16_t Version();
int32_t BmpToJpeg_ReturnError(const char* bitmapPath, const char* targetPath, int32_t option, char* errorText,
                              int32_t bufferLength);
int32_t BmpToPNG_ReturnError(const char* bitmapPath, const char* targetPath, int32_t option, char* errorText,
                             int32_t bufferLength);
}
