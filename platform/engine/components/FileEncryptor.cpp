/*
 * Encrypts and decrypts whole files with libsodium's secretstream, using one key that the
 * repository keeps as Base64 text. An encrypted file is an 8-byte mark, the stream header, then
 * chunks that each carry an authentication tag, the last one marked final. Both directions work in
 * memory and write the target only at the end; a failed run empties an existing target.
 * CannotEncrypt is the check to make beforehand: its Result is 0 when encryption can go ahead,
 * whereas the other two report success as 1.
 */
#include "platform/engine/components/FileEncryptor.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>

#include <sodium.h>

namespace qx::engine {

QX_REGISTER_CLASS(FileEncryptor, "QXCrypto.FileEncryptor", "{995983E7-2175-4092-B6C9-F220CE67E026}")

namespace {

const QByteArray kMagic("QXENC01\n");
// This size is part of the file format, because decryption cuts the stream at the same places.
// With another value, existing files of more than one chunk would fail their tags.
constexpr qsizetype kChunk = 64 * 1024;
const QString kKeyProperty = QStringLiteral("FileEncryptionKey");

bool sodiumReady() {
  // sodium_init() returns 0 on the first start, 1 when already started and -1 on failure. The
  // static runs it once and keeps the answer, so a failure is not retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool readAll(const QString& path, QByteArray* bytes, QString& message) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    message = QStringLiteral("The file %1 cannot be read.").arg(path);
    return false;
  }
  *bytes = f.readAll();
  return true;
}

// Replaces the target's content, readable and writable by the user only.
bool writeAll(const QString& path, const QByteArray& bytes, QString& message) {
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // does not leave half a file. The permissions are narrowed before the first byte is written.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) ||
      !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                        QFileDevice::WriteUser) ||
      f.write(bytes) != bytes.size() || !f.commit()) {
    message = QStringLiteral("The file %1 cannot be written.").arg(path);
    return false;
  }
  return true;
}

// Leaves nothing usable in a target after a failure.
void emptyTarget(const QString& path) {
  // The file is cut to zero length, not removed, and a target that does not exist is not created.
  QFile f(path);
  if (f.exists() && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.close();
}

}  // namespace

bool FileEncryptor::isEncrypted(const QByteArray& bytes) { return bytes.startsWith(kMagic); }

// Returns the key, or an empty array with the reason in message. With create set, a missing key is
// generated and stored first. The caller owns the returned copy and wipes it after use.
QByteArray FileEncryptor::repositoryKey(bool create, QString& message) const {
  const auto c = qx::com::toPtr<qx::ado::Connection>(m_connection);
  if (!c || !c->isOpen()) {
    message = QStringLiteral("No repository connection was given.");
    return {};
  }
  try {
    const auto read = [&]() -> QByteArray {
      const auto rs = c->execute(QStringLiteral("SELECT Value FROM QXProperties WHERE Name = ?"),
                                 {kKeyProperty});
      QByteArray key;
      if (rs && rs->isOpen() && !rs->isEOF()) key = QByteArray::fromBase64(rs->value(0).toString().toLatin1());
      if (rs && rs->isOpen()) rs->Close();
      // A stored value that does not decode to exactly the 32 bytes of a key is treated as no key
      // at all.
      return key.size() == crypto_secretstream_xchacha20poly1305_KEYBYTES ? key : QByteArray();
    };
    QByteArray key = read();
    // Decryption passes create as false and stops here: a new key could not open an existing file.
    if (!key.isEmpty() || !create) {
      if (key.isEmpty()) message = QStringLiteral("The repository holds no file key.");
      return key;
    }
    QByteArray made(crypto_secretstream_xchacha20poly1305_KEYBYTES, '\0');
    crypto_secretstream_xchacha20poly1305_keygen(reinterpret_cast<unsigned char*>(made.data()));
    try {
      c->execute(QStringLiteral("INSERT INTO QXProperties (Name, Value) VALUES (?, ?)"),
                 {kKeyProperty, QString::fromLatin1(made.toBase64())});
    } catch (const qx::com::ComError&) {
      // Another user stored the first key meanwhile; the read below takes it.
    }
    sodium_memzero(made.data(), size_t(made.size()));
    // The key is read back instead of using the generated one, so when two users start at once
    // both encrypt with the row that was stored. An insert that failed for another reason shows up
    // here as an empty key.
    key = read();
    if (key.isEmpty()) message = QStringLiteral("The repository cannot keep a file key.");
    return key;
  } catch (const qx::com::ComError& e) {
    message = QStringLiteral("The repository cannot keep a file key: %1").arg(e.description());
    return {};
  }
}

void FileEncryptor::CannotEncrypt(const QString& Source, const QString&, const QString&, QString& Message,
                                  qint32& Result) {
  Message.clear();
  // Starts as a refusal, so each early return below needs only to set its message.
  Result = 1;
  if (!sodiumReady()) {
    Message = QStringLiteral("The encryption library cannot start.");
    return;
  }
  QByteArray bytes;
  if (!readAll(Source, &bytes, Message)) return;
  if (isEncrypted(bytes)) {
    Message = QStringLiteral("The file is encrypted already.");
    return;
  }
  // Asking with create set means the check stores a first key if there is none, so a repository
  // that cannot keep one is found out before any file is touched. Only its existence matters here,
  // and the copy is wiped at once.
  QByteArray key = repositoryKey(true, Message);
  if (key.isEmpty()) return;
  sodium_memzero(key.data(), size_t(key.size()));
  Result = 0;
}

void FileEncryptor::EncryptFile(const QString& Source, const QString& Target, const QString&, QString& Message,
                                qint32& Result) {
  Message.clear();
  Result = 0;
  QByteArray plain;
  QByteArray key;
  // The order matters: the library must be running before a key can be generated, and the source
  // must be readable before one is stored. The last two steps set a message when they fail, so an
  // empty one points to the library.
  if (!sodiumReady() || !readAll(Source, &plain, Message) || (key = repositoryKey(true, Message)).isEmpty()) {
    if (Message.isEmpty()) Message = QStringLiteral("The encryption library cannot start.");
    emptyTarget(Target);
    return;
  }
  crypto_secretstream_xchacha20poly1305_state state;
  QByteArray out = kMagic;
  out.resize(kMagic.size() + crypto_secretstream_xchacha20poly1305_HEADERBYTES);
  crypto_secretstream_xchacha20poly1305_init_push(&state, reinterpret_cast<unsigned char*>(out.data() + kMagic.size()),
                                                  reinterpret_cast<const unsigned char*>(key.constData()));
  sodium_memzero(key.data(), size_t(key.size()));
  qsizetype at = 0;
  // The body runs at least once, so an empty file still gets one final chunk and comes out as 8 +
  // 24 + 17 = 49 bytes. A source of 100000 bytes gives chunks of 65536 and 34464 and a file of
  // 100066 bytes; one of exactly 65536 gives a single final chunk.
  do {
    const qsizetype n = std::min(kChunk, plain.size() - at);
    const bool last = at + n >= plain.size();
    const qsizetype start = out.size();
    out.resize(start + n + crypto_secretstream_xchacha20poly1305_ABYTES);
    crypto_secretstream_xchacha20poly1305_push(
        &state, reinterpret_cast<unsigned char*>(out.data() + start), nullptr,
        reinterpret_cast<const unsigned char*>(plain.constData() + at), static_cast<unsigned long long>(n), nullptr, 0,
        last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    at += n;
  } while (at < plain.size());
  sodium_memzero(&state, sizeof state);
  sodium_memzero(plain.data(), size_t(plain.size()));
  if (!writeAll(Target, out, Message)) {
    emptyTarget(Target);
    return;
  }
  Result = 1;
}

void FileEncryptor::DecryptFile(const QString& Source, const QString& Target, const QString&, QString& Message,
                                qint32& Result) {
  Message.clear();
  Result = 0;
  QByteArray in;
  if (!sodiumReady() || !readAll(Source, &in, Message)) {
    emptyTarget(Target);
    return;
  }
  const qsizetype headerEnd = kMagic.size() + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
  // The shortest valid file is the 49 bytes that an empty source produces. Anything shorter has no
  // room for the header and one tag.
  if (!isEncrypted(in) || in.size() < headerEnd + qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES)) {
    Message = QStringLiteral("The file is not an encrypted file.");
    emptyTarget(Target);
    return;
  }
  QByteArray key = repositoryKey(false, Message);
  if (key.isEmpty()) {
    emptyTarget(Target);
    return;
  }
  crypto_secretstream_xchacha20poly1305_state state;
  const bool started =
      crypto_secretstream_xchacha20poly1305_init_pull(
          &state, reinterpret_cast<const unsigned char*>(in.constData() + kMagic.size()),
          reinterpret_cast<const unsigned char*>(key.constData())) == 0;
  sodium_memzero(key.data(), size_t(key.size()));
  QByteArray plain;
  bool final = false;
  qsizetype at = headerEnd;
  bool ok = started;
  // Stopping at the final tag leaves at short of the end when bytes follow it, and running out of
  // input leaves final false. The test after the loop relies on both.
  while (ok && at < in.size() && !final) {
    // Encrypted chunks are 17 bytes longer than their text, so full ones are taken in steps of
    // 65553. For the 100066-byte file the steps are 65553 and 34481, starting at offset 32.
    const qsizetype n = std::min(kChunk + qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES), in.size() - at);
    const qsizetype start = plain.size();
    plain.resize(start + n);
    unsigned long long got = 0;
    unsigned char tag = 0;
    ok = crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char*>(plain.data() + start),
                                                     &got, &tag, reinterpret_cast<const unsigned char*>(in.constData() + at),
                                                     static_cast<unsigned long long>(n), nullptr, 0) == 0;
    // The buffer was grown by the encrypted length; this cuts it back to the text received, so the
    // next chunk joins on without a gap.
    plain.resize(start + qsizetype(got));
    final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    at += n;
  }
  sodium_memzero(&state, sizeof state);
  // A wrong key fails the first chunk; a damaged chunk fails its tag; a file cut short or
  // with bytes after the final chunk is refused too.
  if (!ok || !final || at != in.size()) {
    sodium_memzero(plain.data(), size_t(plain.size()));
    Message = QStringLiteral("The file cannot be opened with the repository's key, or it is damaged.");
    emptyTarget(Target);
    return;
  }
  // The target is written only after the whole stream has been verified, so text from a damaged
  // file never reaches it.
  if (!writeAll(Target, plain, Message)) {
    emptyTarget(Target);
    return;
  }
  Result = 1;
}

}  // namespace qx::engine
