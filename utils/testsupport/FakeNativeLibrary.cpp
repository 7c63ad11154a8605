// A stand-in for the two settings exports of the native library, for the forwarder's tests:
// settings held in memory, filled and inspected through the QXFake_* functions. The copies
// follow the buffer protocols of the real exports.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define QXFAKE_API extern "C" __attribute__((visibility("default")))

namespace {

std::map<std::string, std::string> g_values;    // "section\nitem", lower case
std::map<std::string, std::string> g_sections;  // section, lower case -> entries, each ended by NUL
std::vector<int32_t> g_sectionSizes;
std::string g_lastFile;
std::string g_lastSection;
bool g_fillWholeBuffer = false;

std::string lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Truncating copy: at most size - 1 bytes and a NUL; the bytes copied.
int32_t copyOut(const std::string& text, char* buffer, int32_t size) {
  if (size <= 0) return 0;
  const int32_t n = std::min<int32_t>(int32_t(text.size()), size - 1);
  std::memcpy(buffer, text.data(), size_t(n));
  buffer[n] = '\0';
  return n;
}

}  // namespace

QXFAKE_API int32_t QXDUtils_ReadSetting(const char* section, const char* item, const char* def, char* buffer,
                                        int32_t size, const char* file) {
  g_lastFile = file ? file : "";
  g_lastSection = section ? section : "";
  if (g_fillWholeBuffer) return copyOut(std::string(size_t(std::max(size, 0)), 'x'), buffer, size);
  const auto it = g_values.find(lower(section) + "\n" + lower(item));
  if (it == g_values.end()) {
    copyOut(def ? def : "", buffer, size);
    return 0;
  }
  return copyOut(it->second, buffer, size);
}

QXFAKE_API int32_t QXDUtils_ReadSettingSection(const char* section, char* buffer, int32_t size, const char* file) {
  g_lastFile = file ? file : "";
  g_lastSection = section ? section : "";
  g_sectionSizes.push_back(size);
  const std::string list = g_sections[lower(section)] + '\0';
  if (size <= 2) return 0;
  if (int32_t(list.size()) <= size) {
    std::memcpy(buffer, list.data(), list.size());
    return int32_t(list.size()) - 1;
  }
  std::memcpy(buffer, list.data(), size_t(size - 2));
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

QXFAKE_API void QXFake_Reset() {
  g_values.clear();
  g_sections.clear();
  g_sectionSizes.clear();
  g_lastFile.clear();
  g_lastSection.clear();
  g_fillWholeBuffer = false;
}

QXFAKE_API void QXFake_SetValue(const char* section, const char* item, const char* value) {
  g_values[lower(section) + "\n" + lower(item)] = value;
}

// entries: key=value texts each followed by a NUL, `length` bytes in all.
QXFAKE_API void QXFake_SetSection(const char* section, const char* entries, int32_t length) {
  g_sections[lower(section)] = std::string(entries, size_t(length));
}

QXFAKE_API void QXFake_FillWholeBuffer(int32_t on) { g_fillWholeBuffer = on != 0; }
QXFAKE_API int32_t QXFake_SectionReadCount() { return int32_t(g_sectionSizes.size()); }
QXFAKE_API int32_t QXFake_SectionReadSize(int32_t i) { return g_sectionSizes.at(size_t(i)); }
QXFAKE_API const char* QXFake_LastFile() { return g_lastFile.c_str(); }
QXFAKE_API const char* QXFake_LastSection() { return g_lastSection.c_str(); }
