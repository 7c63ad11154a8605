/*
 * Reads and writes INI settings, choosing the file from the name it is given. A path goes straight
 * to its file, while a bare name is looked up in the file-location list. The public readers lead
 * to ReadSettingFromLocations, which tries the Current locations in order through ReadIniValue and
 * stops at the first that reports the key or section as found. The public writers lead to
 * WriteSettingToLocations, which uses the entry's single write location. Both sides share the
 * location's ExistsState: a read may skip a file noted as missing, and a write into a folder
 * location clears that note.
 */
#include "native/settings/SettingsStore.h"

#include "native/settings/DbcsText.h"
#include "native/files/EncyFiles.h"
#include "native/settings/FileLocationList.h"
#include "native/settings/FileLocationQueries.h"
#include "native/files/FolderService.h"
#include "native/settings/IniCache.h"
#include "native/settings/LibrarySettings.h"
#include "native/settings/RegistryValues.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"

#include <cstring>
#include <vector>

namespace qx::native {

using namespace qx::win;

namespace {

// A name beyond this many bytes of the list is not seen and so counts as absent.
constexpr DWORD kNameListSize = 32768;
// Integer reads and comparisons work on at most 1023 bytes of a value, the last byte being the
// NUL.
constexpr std::int32_t kValueBufferSize = 1024;

// A value can never be a lone line break (values are single lines), so this default tells
// a missing key from one present with an empty value in a single profile read.
constexpr char kAbsentMarker[] = "\n";

const char* settingsFileName(const char* fileName) {
  return (fileName && *fileName) ? fileName : kDefaultSettingsFile;
}

// True when one of the NUL-separated names is `name` by the profile calls' own matching rule.
bool listContains(const char* list, DWORD count, const char* name) {
  const QString wanted = QString::fromUtf8(name ? name : "");
  // An empty name ends the list and the count bounds the walk. In "A", NUL, "Bc", NUL, NUL the
  // pointer goes from A two bytes on to Bc, then stops at the second NUL.
  for (const char* p = list; p < list + count && *p; p += std::strlen(p) + 1)
    if (sameProfileName(QString::fromUtf8(p), wanted)) return true;
  return false;
}

// Null data is passed on as it is, since the profile calls take it as the order to delete the key
// or the section.
BOOL writeFile(const char* file, const char* section, const char* item, const char* data) {
  if (!item || !*item) return WritePrivateProfileSectionA(section, data, file);
  return WritePrivateProfileStringA(section, item, data, file);
}

// The leading decimal integer of a text as "%d" reads it (blanks, sign, digits); false when
// there is none.
bool scanInteger(const char* text, std::int32_t* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  // One sign at most is taken, and a digit must follow it directly: "-5" is read, "- 5" and "--5"
  // are not.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  // Unsigned, so that too long a number wraps instead of overflowing a signed type: "4294967297"
  // gives 1. A negative is formed as 0 - v, which turns 5 into -5.
  std::uint32_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10u + std::uint32_t(*p - '0');
  *value = std::int32_t(negative ? 0u - v : v);
  return true;
}

}  // namespace

// Only a path with a backslash that lies outside the temporary folder is reported; one written
// with forward slashes alone is not.
bool IsReportablePath(const QString& path) {
  if (!path.contains(u'\\')) return false;
  const QString temp = GetSpecialFolderPath(QXSF_TemporaryFolder, true);
  const QString disk = toDiskPath(path);
  // Without the test for an empty folder, the zero-length prefix would equal it and each path
  // would pass for a temporary one.
  return temp.isEmpty() || disk.left(temp.size()).compare(temp, Qt::CaseInsensitive) != 0;
}

bool IsKnownSettingsFile(const QString& fileName) {
  if (isBareFileName(fileName)) return true;
  const LibrarySettings& settings = librarySettings();
  // The report is a side effect only; a path gives false whether or not the message is shown.
  if (!settings.bQuiet && settings.QAMessageBox && IsReportablePath(fileName)) {
    MessageBox(0,
               QStringLiteral("QAReporting: Setting read or write request using path or unknown "
                              "file name \"%1\".")
                   .arg(fileName),
               QString(), MB_TASKMODAL | vbCritical);
  }
  return false;
}

// ExistsState is 0 while undecided, 1 when reads use the file and 2 when they skip it. The answer
// is kept, so a file that appears later by other means stays skipped until a forced call sets the
// state to 1.
bool CheckFileExistsSetting(LocationRecord& location, bool force) {
  if (force) location.ExistsState = 1;
  if (location.ExistsState == 0) {
    if (ReadSwitch(QStringLiteral("FileExistsCheck"))) {
      const bool exists = location.kind == LocationRecord::Kind::Folder
                              ? !findExistingPath(location.fullPath).isEmpty()
                              : FileExistsAt(location.Path, location.FileName);
      location.ExistsState = exists ? 1 : 2;
    } else {
      // With the switch off nothing is looked up on disk, and the file is simply taken as present.
      location.ExistsState = 1;
    }
  }
  return location.ExistsState == 1;
}

// The profile calls return 0 both for an empty value and for a missing one, so each mode needs a
// second way to tell them apart: the section or key names of the file, or the marker as default.
std::int32_t ReadIniValue(ReadMode mode, const char* file, const char* section, const char* key,
                          char* buffer, std::int32_t size, bool* found) {
  *found = false;
  const DWORD bufferSize = size > 0 ? DWORD(size) : 0;
  if (mode == ReadMode::Section) {
    const DWORD count = GetPrivateProfileSectionA(section, buffer, bufferSize, file);
    if (count > 0) {
      *found = true;
      return std::int32_t(count);
    }
    // Nothing was read, so the section is either empty or absent; its name among the file's
    // sections decides. Found together with -1 therefore means an empty section.
    std::vector<char> names(kNameListSize);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), kNameListSize, file);
    *found = listContains(names.data(), n, section);
    return -1;
  }
  // The marker and its NUL need two bytes, so smaller buffers take the slower road below.
  if (key && buffer && size >= 2) {
    // The marker and its NUL take the buffer's first two bytes; an absent key gives both back.
    const char filler = buffer[1];
    const DWORD count = GetPrivateProfileStringA(section, key, kAbsentMarker, buffer, bufferSize, file);
    // A real value of one character also gives a count of 1, hence the test of the character
    // itself.
    if (count == 1 && buffer[0] == kAbsentMarker[0]) {
      buffer[0] = '\0';
      buffer[1] = filler;
      return 0;
    }
    *found = true;
    return std::int32_t(count);
  }
  // Reached without a key, without a buffer or with a size below 2. A buffer of one byte holds
  // just the NUL, so the count is 0 for a present value too and the key names below must decide.
  const DWORD count = GetPrivateProfileStringA(section, key, "", buffer, bufferSize, file);
  if (count > 0) {
    *found = true;
    return std::int32_t(count);
  }
  if (key) {
    std::vector<char> names(kNameListSize);
    // A null key asks the profile call for the names of the section's keys instead of a value.
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", names.data(), kNameListSize, file);
    *found = listContains(names.data(), n, key);
  }
  return 0;
}

std::int32_t ReadSettingFromLocations(ReadMode mode, const char* fileName, const char* section,
                                      const char* key, const char* defaultValue, char* buffer,
                                      std::int32_t size, std::int32_t* writeable,
                                      bool skipUserIniLocations) {
  const char* file = settingsFileName(fileName);
  const QString name = QString::fromUtf8(file);
  // Stays -1 until a file is read or a repository copy turns out to be unavailable.
  std::int32_t result = -1;
  bool found = false;

  if (!IsKnownSettingsFile(name)) {
    if (writeable) *writeable = 1;
    result = ReadIniValue(mode, file, section, key, buffer, size, &found);
  } else if (const EntryLookup lookup = GetFileLocationEntry(name, enuDL_QXLocalApplicationData);
             lookup.entry) {
    // The found flag is tested at the top because the continue statements inside the switch move
    // on to the next location without reaching the read.
    for (const auto& location : lookup.entry->Current) {
      if (found) break;
      // Set before the location is examined, so a writeable one that is then skipped, or lacks the
      // key, still counts.
      if (writeable && location->Writeable) *writeable = 1;
      // Declared outside the switch because target points into its bytes until the read after the
      // switch.
      QByteArray path;
      const char* target = nullptr;
      switch (location->kind) {
        case LocationRecord::Kind::Encyclopedia: {
          if (!EncyIsOpen()) continue;
          const QString copy = GetEncyFileCopy(location->FileName, false, false);
          if (copy.isEmpty()) {
            // Leaves 0 rather than -1, unless a later location is read and replaces it.
            result = 0;
            continue;
          }
          path = copy.toUtf8();
          target = path.constData();
          break;
        }
        case LocationRecord::Kind::UserIniFileDefined: {
          if (skipUserIniLocations) continue;
          const QString folder = GetUserIniFolder(lookup.entry->Name, false);
          // Without a defined folder the bare name is read, which the profile calls look up
          // in the Windows folder.
          path = (folder.isEmpty() ? location->FileName
                                   : withTrailingSeparator(folder) + toDiskPath(location->FileName))
                     .toUtf8();
          target = path.constData();
          break;
        }
        case LocationRecord::Kind::UnknownToken:
          continue;  // a token that names no folder holds no file
        case LocationRecord::Kind::Folder:
          if (!CheckFileExistsSetting(*location, false)) continue;
          target = AcquireIniCache(*location) ? location->cachedCopyUtf8.constData()
                                              : location->fullPathUtf8.constData();
          break;
      }
      // Each file read replaces the result: a first file without the key gives 0, and a second one
      // holding "blue" makes it 4.
      result = ReadIniValue(mode, target, section, key, buffer, size, &found);
    }
  }

  // A key present with an empty value counts as found and keeps its empty text; the default is for
  // a missing key only. The size test also keeps size - 1 below from wrapping. With size 4, the
  // default "abcdef" arrives as "abc".
  if (mode == ReadMode::Key && !found && buffer && size > 0) {
    // At most size - 1 bytes (never part of a character) and a NUL; the caller's filler after
    // the NUL stays.
    const char* text = defaultValue ? defaultValue : "";
    const std::size_t length = Utf8CutLength(text, std::strlen(text), std::size_t(size) - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
  }
  return result;
}

std::int32_t WriteSettingToLocations(const char* fileName, const char* section,
                                     const char* item, const char* data) {
  const char* file = settingsFileName(fileName);
  const QString name = QString::fromUtf8(file);
  if (!IsKnownSettingsFile(name)) return writeFile(file, section, item, data) ? 1 : 0;

  const EntryLookup lookup = GetFileLocationEntry(name, enuDL_QXLocalApplicationData);
  if (!lookup.writeLocation) return 0;  // nothing written is no success
  LocationRecord& location = *lookup.writeLocation;
  switch (location.kind) {
    case LocationRecord::Kind::Encyclopedia: {
      if (!EncyIsOpen()) return 0;
      const QString copy = GetEncyFileCopy(location.FileName, true, true);
      if (copy.isEmpty()) return 0;
      return writeFile(copy.toUtf8().constData(), section, item, data) ? 1 : 0;
    }
    case LocationRecord::Kind::UserIniFileDefined: {
      const QString folder = GetUserIniFolder(lookup.entry->Name, false);
      // A read falls back to the bare name here, but a write gives 0, so nothing lands in the
      // Windows folder.
      if (folder.isEmpty()) return 0;
      const QByteArray path = (withTrailingSeparator(folder) + toDiskPath(location.FileName)).toUtf8();
      return writeFile(path.constData(), section, item, data) ? 1 : 0;
    }
    case LocationRecord::Kind::UnknownToken:
      return 0;
    case LocationRecord::Kind::Folder:
      break;
  }
  // Reads prefer the cached copy in the same way, so they see what is written to it.
  const char* target = AcquireIniCache(location) ? location.cachedCopyUtf8.constData()
                                                 : location.fullPathUtf8.constData();
  const BOOL written = writeFile(target, section, item, data);
  // If an earlier check noted the file as missing, reads would go on skipping it and miss the new
  // value.
  CheckFileExistsSetting(location, true);
  return written ? 1 : 0;
}

std::int32_t ReadSettingValue(const char* fileName, const char* section, const char* key,
                              const char* defaultValue, char* buffer, std::int32_t size,
                              std::int32_t* writeable) {
  return ReadSettingFromLocations(ReadMode::Key, fileName, section, key, defaultValue, buffer,
                                  size, writeable, false);
}

std::int32_t ReadSettingSection(const char* fileName, const char* section, char* buffer,
                                std::int32_t size) {
  return ReadSettingFromLocations(ReadMode::Section, fileName, section, nullptr, nullptr, buffer,
                                  size, nullptr, false);
}

std::int32_t ReadSettingInt(const char* fileName, const char* section, const char* key,
                            std::int32_t defaultValue) {
  char buffer[kValueBufferSize] = {};
  // The default travels as text and is parsed like a stored value: a missing key with default 7
  // gives "7" and then 7. A stored "12abc" gives 12, and "abc" gives 0, not the default.
  ReadSettingValue(fileName, section, key, QByteArray::number(defaultValue).constData(), buffer,
                   kValueBufferSize, nullptr);
  std::int32_t value = 0;
  return scanInteger(buffer, &value) ? value : 0;
}

std::int32_t ReadSettingAndCompare(const char* fileName, const char* section, const char* key,
                                   const char* testText, const char* defaultText,
                                   std::int32_t checkCase) {
  char buffer[kValueBufferSize] = {};
  ReadSettingValue(fileName, section, key, defaultText, buffer, kValueBufferSize, nullptr);
  const QByteArray test(testText ? testText : "");
  // The exact test compares bytes. The other decodes both texts first, so that case is ignored for
  // letters outside ASCII as well.
  if (checkCase) return test == QByteArray(buffer) ? 1 : 0;
  return QString::fromUtf8(test).compare(QString::fromUtf8(buffer), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

std::int32_t WriteSettingValue(const char* fileName, const char* section, const char* item,
                               const char* value) {
  if (item && *item) return WriteSettingToLocations(fileName, section, item, value);
  // A whole section from one value: that value is the section's one line.
  if (!value) return WriteSettingToLocations(fileName, section, item, nullptr);
  // "a=1" becomes "a=1" and two NULs, the first ending the entry and the second the list. An empty
  // value gives an empty list, which is not the null that deletes the section.
  QByteArray data(value);
  data.append('\0');
  data.append('\0');
  return WriteSettingToLocations(fileName, section, item, data.constData());
}

std::int32_t WriteSettingSection(const char* fileName, const char* section,
                                 const char* sectionText) {
  // One replacement rather than a deletion followed by a write: a failed second write must
  // not leave the section deleted.
  return WriteSettingToLocations(fileName, section, nullptr, sectionText);
}

}  // namespace qx::native
