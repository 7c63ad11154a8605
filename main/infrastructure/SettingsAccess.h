#pragma once
// The main program's way to its settings: the product's default settings file (qxmodeler.ini
// and the files around it in the file-location list), through the application-wide settings
// forwarder QXDUtilsVB. Sections are always given by the caller (the main section is
// MainSection(), string 55025). Errors of the forwarder pass to the caller unchanged.
#include <QString>

namespace qx::main {

// The stored value, at most 254 characters; the default when the key is missing or empty.
QString GetIni(const QString& section, const QString& key, const QString& defaultValue = QString());
// True when the value GetIni gives begins with "Y" or "T" in either case.
bool GetIniBool(const QString& section, const QString& key, const QString& defaultValue = QString());
void WriteIni(const QString& section, const QString& key, const QString& value);
// Writes "T" or "F".
void WriteIniBool(const QString& section, const QString& key, bool value);

}  // namespace qx::main
