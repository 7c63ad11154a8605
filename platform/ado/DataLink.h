#pragma once
// Data-link (.udl) files: UTF-16 little-endian text with a byte-order mark and CR LF line
// ends, holding the section line "[oledb]", the comment line and one connection-string line:
//
//   FF FE  [oledb]\r\n  ; Everything after this line is an OLE DB initstring\r\n  <string>\r\n
//
// A file written here reads back to the same string (a quoted value may hold line breaks, and
// the string may start with ";"), and a file in this form reads and writes back to the same
// bytes. The password is left out when writing unless the caller asks to keep it (keys
// "Password" and "PWD"); a string that does not parse is never written.
#include <QByteArray>
#include <QString>

namespace qx::ado {

struct DataLink {
  QString section = QStringLiteral("[oledb]");
  QString comment = QStringLiteral("; Everything after this line is an OLE DB initstring");
  QString connectionString;

  // Reads a data-link file. After the section line come the comment line (the first line that
  // starts with ";", when it comes before the string) and the connection string: the next line
  // that is not blank, whatever it starts with, going on over line ends inside its quoted
  // values. Raises 3002 when the file cannot be opened and 3001 (naming the file) when it is
  // not a data-link file.
  static DataLink read(const QString& path);
  // Parses the bytes of a data-link file; false (with the reason) when they are not one.
  static bool decode(const QByteArray& bytes, DataLink* out, QString* error = nullptr);

  // The bytes of the file; without the password unless keepPassword. Raises 3001 (saying why,
  // never showing a value) for what would not read back: a connection string that does not
  // parse, is blank, or holds a line feed outside a quoted value; a section line other than
  // "[oledb]"; a comment that is not one line starting with ";".
  QByteArray encode(bool keepPassword = false) const;
  // Writes the file, replacing an existing one; raises as encode does (writing nothing) and
  // 3004 when it cannot be written.
  void write(const QString& path, bool keepPassword = false) const;
};

// The connection string without its password items ("Password", "PWD"), also when it does not
// parse (ConnectString::withoutPassword).
QString withoutPassword(const QString& connectionString);

}  // namespace qx::ado
