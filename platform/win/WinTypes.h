#pragma once
// The Windows-shaped scalar types, result codes and the nullable text argument shared by
// the calls of this layer, so that callers read like the code they were written from.
#include <QString>

#include <cstdint>
#include <optional>

namespace qx::win {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using LONG = std::int32_t;
using LSTATUS = std::int32_t;
using HRESULT = std::int32_t;
using REGSAM = std::uint32_t;

// Handles are 32-bit entries of handle tables, never pointers.
using HKEY = std::uint32_t;
using HMODULE = std::uint32_t;
using HWND = std::uint32_t;

// Windows error codes returned by the calls of this layer.
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MOD_NOT_FOUND = 126;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// A text argument that may be NULL, as a Windows string pointer may. NULL is written
// nullptr or std::nullopt (or a null const char*); every QString, a null QString included,
// is a text. So a QString that happens to be null never turns a write into a deletion.
class NullableString {
 public:
  NullableString() = default;
  NullableString(std::nullptr_t) {}
  NullableString(std::nullopt_t) {}
  NullableString(const char* utf8) : null_(utf8 == nullptr), text_(QString::fromUtf8(utf8)) {}
  NullableString(const QString& text) : null_(false), text_(text) {}
  NullableString(const std::optional<QString>& text)
      : null_(!text.has_value()), text_(text.value_or(QString())) {}

  bool isNull() const { return null_; }
  // The text; "" for NULL.
  const QString& text() const { return text_; }

 private:
  bool null_ = true;
  QString text_;
};

}  // namespace qx::win
