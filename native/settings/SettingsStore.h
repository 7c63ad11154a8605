#pragma once
// The settings store: INI settings read and written by bare file name through the
// file-location list (a key is read from the first Current location whose file holds it;
// writes go to the entry's one write location), or by path straight from that file.
//
// Texts are UTF-8 C strings; a null pointer is an absent text. Buffers are the caller's, of
// `size` bytes, and are never cut inside a UTF-8 sequence. An absent or empty file name means
// "qxmodeler.ini". Nothing here raises: failures give the default, an empty text or 0.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qx::native {

class LocationRecord;

inline constexpr char kDefaultSettingsFile[] = "qxmodeler.ini";

// Reads a key. The buffer receives the value, or, when no location holds the key, the default
// cut to size - 1 bytes. The result is the count of the last file read (-1 when none was read);
// copying the default does not change it. `writeable` (may be null; the caller sets it to 0)
// is set non-zero when the value may be changed by a write: always for a path; for a bare name
// when a writeable location comes at or before the one the value was found in.
std::int32_t ReadSettingValue(const char* fileName, const char* section, const char* key,
                              const char* defaultValue, char* buffer, std::int32_t size,
                              std::int32_t* writeable);

// Reads a whole section ("key=value" entries, each ended by NUL, the list by a second NUL) from
// the first location that has the section. A section that exists but is empty stops the search
// and gives -1.
std::int32_t ReadSettingSection(const char* fileName, const char* section, char* buffer,
                                std::int32_t size);

// The key's leading decimal integer; the default when no location holds the key; 0 when the
// value does not start with a number (a present empty value included).
std::int32_t ReadSettingInt(const char* fileName, const char* section, const char* key,
                            std::int32_t defaultValue);

// 1 when the value (or the default) equals `testText`, exactly with `checkCase`, else ignoring
// case; otherwise 0.
std::int32_t ReadSettingAndCompare(const char* fileName, const char* section, const char* key,
                                   const char* testText, const char* defaultText,
                                   std::int32_t checkCase);

// Writes a key into the write location: 1 on success, else 0. An absent `value` deletes the key;
// an absent or empty `item` replaces the whole section by `value` as its one line (an absent
// value deletes the section).
std::int32_t WriteSettingValue(const char* fileName, const char* section, const char* item,
                               const char* value);

// Replaces the section's content by `sectionText` (entries each ended by NUL, the list by a
// second NUL; absent deletes the section): 1 on success, else 0.
std::int32_t WriteSettingSection(const char* fileName, const char* section,
                                 const char* sectionText);

// ---- the roads behind them ----

enum class ReadMode { Key, Section };

// The read road over the file's locations (or the one file of a path).
std::int32_t ReadSettingFromLocations(ReadMode mode, const char* fileName, const char* section,
                                      const char* key, const char* defaultValue, char* buffer,
                                      std::int32_t size, std::int32_t* writeable,
                                      bool skipUserIniLocations);

// The write road: `data` is the key's value, or (item absent or empty) the section's entries
// as a NUL-separated list ended by a second NUL; absent data deletes.
std::int32_t WriteSettingToLocations(const char* fileName, const char* section,
                                     const char* item, const char* data);

// One file read with its presence test: `found` tells whether the key (or section) is in the
// file, also when its value is empty. Key mode: the count of the value read (0 when absent or
// empty). Section mode: the count, or -1 when the section is empty or absent.
std::int32_t ReadIniValue(ReadMode mode, const char* file, const char* section, const char* key,
                          char* buffer, std::int32_t size, bool* found);

// True for a bare name; a path is shown in the QA report when that is switched on.
bool IsKnownSettingsFile(const QString& fileName);
bool IsReportablePath(const QString& path);

// The existence switch ("FileExistsCheck"): whether reads use the location's file. `force`
// marks the file as existing (after this library wrote it).
bool CheckFileExistsSetting(LocationRecord& location, bool force);

}  // namespace qx::native
