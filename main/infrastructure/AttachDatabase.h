#pragma once
// Attaching the encyclopedia database (module attach): on a machine where no encyclopedia has
// been used yet, the database file that the installation recorded in the settings (key of
// string 55819, used once) is attached to the local database server of this computer (the
// computer's name followed by the instance part, string 55041), a data-link file is written
// beside it, and that file becomes the last encyclopedia (key of string 55903), which the
// reopen at start-up then opens.
//
// The server is signed in to with the operating-system account (the server's peer
// authentication): never as a built-in administrator, never with an empty password, and the
// data-link file names no login.
#include <QString>

namespace qx::main {

// True when it ran to its end, whether or not anything was attached; False when an error
// stopped it (the error is not passed on). The status line shows how far it got.
bool AttachEncyclopediaDatabase();

// Writes the data-link file (Unicode, "[oledb]", string 158, the connection string) for the
// database on the server: with integrated security unless bSqlLogin, and never with a login
// or password. True when written.
bool WriteUdlFile(const QString& UdlPath, const QString& DatabaseName, const QString& ServerName, bool bSqlLogin);

// The text before its first NUL character, or the whole text.
QString CutAtNul(const QString& text);
// False for an empty path, else whether the file exists.
bool FileExistsFso(const QString& path);

}  // namespace qx::main
