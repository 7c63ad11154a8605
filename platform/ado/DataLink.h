#pragma once
// Data-link (.udl) files: UTF-16 little-endian text with a byte-order mark and CR LF line
// ends, holding the section line "[oledb]", the comment line and one connection-string line:
//
//   FF FE  [oledb]\r\n  ; Everything after this line is an OLE DB initstring\r\n  <string>\r\n
//
// A file written here reads back to the same string, and a file in this form reads and writes
// back to the same bytes. The password is left out when writing unless the caller asks to keep
// it (keys "Password" and "PWD").
#include <QByteArray>
#include <QString>

namespace qx::ado {

struct DataLink {
  QString section = QStringLiteral("[oledb]");
  QString comment = QStringLiteral("; Everything after this line is an OLE DB initstring");
  QString connectionString;

  // Reads a data-link file. The connection string is the first line after the section line
  // that is neither empty nor a comment (";"). Raises 3002 when the file cannot be opened and
  // 3001 (naming the file) when it is not a data-link file.
  static DataLink read(const QString& path);
  // Parses the bytes of a data-link file; false (with the reason) when they are not one.
  static bool decode(const QByteArray& bytes, DataLink* out, QString* error = nullptr);

  // The bytes of the file; without the password unless keepPassword.
  QByteArray encode(bool keepPassword = false) const;
  // Writes the file, replacing an existing one; raises 3004 when it cannot be written.
  void write(const QString& path, bool keepPassword = false) const;
};

// The connection string without its password items ("Password", "PWD"); the string unchanged
// when it cannot be parsed (it then cannot be written into a data-link file either).
QString withoutPassword(const QString& connectionString);

}  // namespace qx::ado
