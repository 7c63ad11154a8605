#pragma once
// The `FileLocations` document: the built-in default list of file locations, the override
// "FilePaths.xml" in the install folder that replaces or adds entries, and the `ProfilePath`
// element that the install folder's "FilePaths.xml" may carry.
#include <QString>

#include <memory>

namespace qx::xml {
class Document;
class Node;
}  // namespace qx::xml

namespace qx::native {

class FileLocationList;
struct FileEntry;

// The built-in default document (null when it cannot be built).
std::unique_ptr<qx::xml::Document> BuildDefaultFileLocations();

// Marks the list loaded, parses the default document into it and merges the install folder's
// "FilePaths.xml". A document that cannot be loaded leaves the list as it is and is logged.
void LoadFileLocations(FileLocationList& list);

// A new entry from a `File` element; null when the element has no `Name`.
std::unique_ptr<FileEntry> ParseFileLocationEntry(const qx::xml::Node& file);

// Saves the default document to `path`, replacing a file of that name; false on failure.
bool WriteDefaultFileLocations(const QString& path);

// The attribute of `ProfilePath` in the install folder's "FilePaths.xml" ("" in every other
// case), at most 2047 characters.
QString ReadProfilePathFromInstallFolder(const QString& attribute);

}  // namespace qx::native
