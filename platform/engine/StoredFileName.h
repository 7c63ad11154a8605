#pragma once
// Names of files stored in an encyclopedia. They are repository keys, never disk paths:
// matched ignoring case, with "\" as the store's folder separator ("/" is read as "\").
// When a stored file is exported, only its last component names the disk file, so a stored
// name never chooses a folder on disk; names that look like escapes (absolute, drive letter,
// "..") are refused outright.
#include <QString>

namespace qx::engine {

// The name with every "/" turned into "\".
QString normaliseStoredName(const QString& name);

// True when the name can be stored and exported: not empty, not starting with a separator,
// no drive letter ("C:"), no ".." component, and a last component that is a file name
// (not empty, not "." or "..").
bool isSafeStoredName(const QString& name);

// The last component of a stored name (after the last "\" or "/").
QString storedNameLeaf(const QString& name);

// True for a bare disk file name: not empty, not "." or "..", no "/" or "\".
bool isBareFileName(const QString& name);

// Case-insensitive equality of stored names (full Unicode case folding).
bool sameStoredName(const QString& a, const QString& b);

}  // namespace qx::engine
