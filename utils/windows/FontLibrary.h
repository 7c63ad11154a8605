#pragma once
// The two functions of the outside font library "fonts" (libfonts.so in the folder of the
// QXUtils library), bound by name at first use as a Declare binds them: a library that cannot
// be loaded raises 53 (file not found), a missing function 453 (DLL entry point not found).
#include <QByteArray>
#include <QString>

namespace qx::utils {

// Whether forms are to be localised (non-zero: yes).
qint16 fonts_bApplyFontLocalisation();
// Fills `name` (a buffer of `length` bytes, ANSI: UTF-8 here) and `size`; 0 when it gives a
// font. The buffer is resized to at least `length` bytes first.
qint16 fonts_GetQXFont(qint16 kind, QByteArray& name, qint32 length, qint32& size);

QString fontLibraryPath();
// For tests only: bind from another library file from now on (empty: the default again).
void setFontLibraryPathForTests(const QString& path);

}  // namespace qx::utils
