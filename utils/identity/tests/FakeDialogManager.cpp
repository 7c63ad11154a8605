// Stand-in for the dialog-manager library: the label of a property is "<property> of
// <class>/<type>", written NUL-terminated into the caller's buffer (cut to fit).
#include <cstdint>
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int32_t lpGetLabelForPropertyInType(int16_t major, int16_t minor,
                                                                                     const char* property,
                                                                                     char* label, int32_t length) {
  if (length <= 0) return 0;
  std::snprintf(label, size_t(length), "%s of %d/%d", property, int(major), int(minor));
  return 1;
}
