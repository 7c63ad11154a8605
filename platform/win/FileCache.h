#pragma once
// Internal: parsed copies of files kept in memory and re-used while the file on disk is
// unchanged. A file is "unchanged" when its size, modification and change times (ns),
// inode and device are the same. Time stamps only move in clock ticks, so a file written
// in the same tick as it was read could look unchanged; while the file's time stamp is that
// recent, every use also compares the bytes on disk with the cached ones.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <cerrno>

#include <functional>
#include <memory>
#include <mutex>

namespace qx::win::detail {

struct FileSignature {
  bool exists = false;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  qint64 ctimeNs = 0;
  quint64 inode = 0;
  quint64 device = 0;
  bool operator==(const FileSignature&) const = default;
};

// Signature of the file at `path` now (exists false when missing or not a regular file).
// `error`, when given, receives the errno value of a failed look (0 when the look succeeded).
FileSignature statSignature(const QString& path, int* error = nullptr);

// Reads the whole file. The signature is that of the file actually opened. Returns 0 on
// success, ENOENT when there is nothing by that name (or a folder), EINVAL for anything but a
// regular file (a device, a FIFO: never waited on), EFBIG for a file larger than maxBytes, or
// another errno value.
inline constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;
int readFile(const QString& path, QByteArray* bytes, FileSignature* signature,
             qint64 maxBytes = kMaxSettingsFileBytes);

// True when the time stamp is so recent (or in the future) that a later change in the
// same clock tick could keep it.
bool isRecent(const FileSignature& signature);

template <class T>
class ParsedFileCache {
 public:
  using Parser = std::function<std::shared_ptr<T>(const QByteArray&)>;

  struct Result {
    std::shared_ptr<const T> value;  // null when the file is missing, unreadable or malformed
    int error = 0;                   // 0, ENOENT (missing), another errno, or -1 (malformed)
  };

  explicit ParsedFileCache(Parser parser, int maxEntries = 64)
      : parser_(std::move(parser)), maxEntries_(maxEntries) {}

  // The parsed content of the file as it is on disk now.
  Result get(const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    int lookError = 0;
    const FileSignature now = statSignature(path, &lookError);
    if (!now.exists) {
      entries_.remove(path);
      // Nothing by that name (settings read from several places mostly find none): opening
      // it would only fail the same way.
      if (lookError == ENOENT || lookError == ENOTDIR) return Result{nullptr, ENOENT};
      QByteArray bytes;
      FileSignature sig;
      return Result{nullptr, readFile(path, &bytes, &sig)};
    }
    auto it = entries_.find(path);
    if (it != entries_.end() && it->signature == now && !it->recent) return Result{it->value, 0};

    QByteArray bytes;
    FileSignature sig;
    const int error = readFile(path, &bytes, &sig);
    if (error != 0) {
      entries_.remove(path);
      return Result{nullptr, error};
    }
    if (it != entries_.end() && it->signature == sig && it->bytes == bytes) {
      it->recent = isRecent(sig);
      return Result{it->value, 0};
    }
    std::shared_ptr<T> parsed = parser_(bytes);
    if (!parsed) {
      entries_.remove(path);
      return Result{nullptr, -1};
    }
    store(path, sig, bytes, parsed);
    return Result{parsed, 0};
  }

  // Records content that this process has just written to `path`.
  void put(const QString& path, const QByteArray& bytes, std::shared_ptr<const T> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    const FileSignature sig = statSignature(path);
    if (!sig.exists || sig.size != bytes.size()) {
      entries_.remove(path);
      return;
    }
    store(path, sig, bytes, std::move(value));
  }

  void drop(const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.remove(path);
  }

 private:
  struct Entry {
    FileSignature signature;
    QByteArray bytes;
    std::shared_ptr<const T> value;
    bool recent = true;
  };

  void store(const QString& path, const FileSignature& sig, const QByteArray& bytes,
             std::shared_ptr<const T> value) {
    if (entries_.size() >= maxEntries_ && !entries_.contains(path)) entries_.clear();
    entries_.insert(path, Entry{sig, bytes, std::move(value), isRecent(sig)});
  }

  Parser parser_;
  int maxEntries_;
  std::mutex mutex_;
  QHash<QString, Entry> entries_;
};

}  // namespace qx::win::detail
