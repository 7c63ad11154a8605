#pragma once
// Two connect-string helpers: one value of an ADO connection string, and the initialisation-
// string line of a data-link (.udl) file.
#include <QString>

namespace qx::main {

// The value of Key ("Server" or "Server=") in an ADO connection string: the key is found
// anywhere in the text ignoring case (the tail of a longer key matches too); a value in double
// quotes ends at the quote before a ";" (or at the next quote); otherwise at the next ";".
// Empty when the key is absent, and when a position goes beyond 32767. Never raises.
QString GetConnectStringValue(QString Key, const QString& ConnectString);

// Reads the data-link file (Unicode text) line by line up to the first line that starts with
// "Provider" (any case) or is empty; Provider receives that line and the result is True. False
// (Provider empty) when the file is missing or ends first. A file that exists but cannot be
// opened raises.
bool GetUdlProvider(const QString& UdlPath, QString& Provider);

}  // namespace qx::main
