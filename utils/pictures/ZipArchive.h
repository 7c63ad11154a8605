#pragma once
// ZIP archives (libzip) for the archives a repository stores, the asset store's and the BPMN
// exchange. Archives come from users: before anything is written, an archive is refused as a
// whole when an entry's name is absolute (a leading "/" or "\", a drive letter) or holds a ".."
// part, when an entry is a symbolic link, when it holds more entries or would unpack to more
// bytes than ZipLimits allows, or when its directory could be read two ways (more than one end
// record, entries whose data overlap, local and central headers that disagree). Entries are written as plain files ("\" in a name separates
// folders as "/" does), never through a symbolic link already in the folder.
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

// What one archive may unpack to: archives beyond it are refused whole, before anything is
// written (by the sizes the archive gives), and an entry that turns out larger than it said
// stops the unpacking there (the file being written is removed). Generous for real archives
// (business-process models, picture sets); a small archive that would fill the disk is not.
struct ZipLimits {
  static constexpr qint64 kMostUnpackedBytes = qint64(512) * 1024 * 1024;
  static constexpr qint64 kMostEntries = 65535;  // as many as an archive without its 64-bit extension holds
  qint64 unpackedBytes = kMostUnpackedBytes;
  qint64 entries = kMostEntries;
};

// Unpacks every entry of the archive into the existing folder: "" on success, else a message
// saying what failed (the archive cannot be opened or read, an entry is refused, the archive
// is beyond the limits, a file cannot be written).
QString extractZipFile(const QString& archivePath, const QString& folder, const ZipLimits& limits = {});

// Packs the files and folders below the folder into a new archive (an existing file is
// replaced), names relative to the folder with "/"; symbolic links are left out. "" on
// success, else a message saying what failed (the archive is then not left behind).
QString createZipFile(const QString& folder, const QString& archivePath);

// Whether an entry name stays inside the folder it is unpacked into.
bool isSafeZipEntryName(const QString& name);

// QX.NET.Utils.ZipUtils: the two operations for late-bound callers. errorMessage is empty
// after a call that succeeded and holds the failure's text otherwise.
class ZipUtils : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString errorMessage READ errorMessage)
 public:
  Q_INVOKABLE void CreateZipFile(const QString& folder, const QString& archive);
  Q_INVOKABLE void ExtractZipFile(const QString& archive, const QString& folder);
  QString errorMessage() const { return errorMessage_; }

 private:
  QString errorMessage_;
};

}  // namespace qx::utils
