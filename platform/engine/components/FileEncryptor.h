#pragma once
// The file encryptor, created by class id: encrypts a local file into another under the key of
// the encyclopedia whose store it is given (libsodium's secret stream, XChaCha20-Poly1305, in
// chunks), and opens such files again. The key is made at the first use and kept in that
// encyclopedia's own store (QXProperties), so that every user of the repository can open the
// files while a copy taken out of it cannot be read without the key. No key is built in.
//
// An encrypted file: the 8 bytes "QXENC01\n", the stream header, then the chunks (each at most
// 64 KB of text plus its tag); the last chunk is tagged final.
//
// The members take the same arguments: source path, target path, a reserved text (unused),
// a message (out: what went wrong, or empty) and a result (out).
#include "platform/com/Object.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace qx::engine {

inline constexpr const char* kFileEncryptorClassId = "{995983E7-2175-4092-B6C9-F220CE67E026}";

class FileEncryptor : public qx::com::Object {
  Q_OBJECT
  // The open ado connection of the repository whose key is used.
  Q_PROPERTY(QVariant Connection READ Connection WRITE setConnection)

 public:
  QVariant Connection() const { return m_connection; }
  void setConnection(const QVariant& connection) { m_connection = connection; }

  // Result non-zero: the target holds the encrypted source. 0: nothing usable was written (the
  // target is emptied), with the reason in Message.
  Q_INVOKABLE void EncryptFile(const QString& Source, const QString& Target, const QString& Reserved,
                               QString& Message, qint32& Result);
  // Asked first. Result non-zero: this file cannot be encrypted here (it cannot be read, is
  // encrypted already, or the repository has no key and cannot keep one), with the reason in
  // Message; 0: it can.
  Q_INVOKABLE void CannotEncrypt(const QString& Source, const QString& Target, const QString& Reserved,
                                 QString& Message, qint32& Result);
  // Result non-zero: the target holds the opened text. 0 for a file that is not encrypted,
  // was encrypted under another key, or is damaged or cut short (the target is emptied).
  Q_INVOKABLE void DecryptFile(const QString& Source, const QString& Target, const QString& Reserved,
                               QString& Message, qint32& Result);

  static bool isEncrypted(const QByteArray& bytes);

 private:
  // The repository's key: read, or made and stored when there is none. Empty on failure (the
  // reason in message); made only when create is true.
  QByteArray repositoryKey(bool create, QString& message) const;

  QVariant m_connection;
};

}  // namespace qx::engine
