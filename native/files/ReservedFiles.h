#pragma once
// File names inside a repository that belong to the system (property, settings, browser-tab
// and matrix files, image and framework folders): the built-in list, extended by
// "ReservedFiles.cfg" in the install folder, matched ignoring case, with "*" patterns.
#include <QString>
#include <QStringList>

namespace qx::native {

struct ReservedFileList {
  QStringList Names;     // plain names, lower-cased, no duplicates
  QStringList Patterns;  // names with "*" or ending in a separator, lower-cased, no duplicates
  QString Xml;           // the combined `ReservedFiles` document as XML text
};

// The built-in document text.
QString BuiltInReservedFilesXml();

// Fills the list from the built-in text and the configuration file ("" for none); a
// configuration that does not load is ignored, an unreadable built-in text leaves all empty.
void LoadReservedFiles(ReservedFileList& list, const QString& builtInXml, const QString& configPath);

// "ReservedFiles.cfg" in the install folder when it can be read, else "".
QString ReservedFilesConfigPath();

// True when the name (a file name or a path inside the repository) is reserved.
bool IsReservedFileName(const QString& fileName);

// The reserved-file list as XML text.
QString ReservedFilesAsXML();

}  // namespace qx::native
