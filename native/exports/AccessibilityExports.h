#pragma once
// AlterAccessibilityValues, exported by QXDUtils for native callers: presents one of our windows
// to screen readers and UI-automation tools as a named outline item with the value "1".
#include <cstdint>

extern "C" {

#define QXDUTILS_ACCESSIBILITY_API __attribute__((visibility("default")))

// window: a window handle of ours (platform/ui; pointer-sized here as window handles are); name: UTF-8, null taken as empty. Sets the
// window's accessible name, value "1" and role outline item (36). Returns 0 (S_OK), or
// E_INVALIDARG (0x80070057) for a handle that is not one of our live windows.
QXDUTILS_ACCESSIBILITY_API int32_t AlterAccessibilityValues(uintptr_t window, const char* name);

}  // extern "C"
