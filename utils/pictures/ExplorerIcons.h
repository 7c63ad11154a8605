#pragma once
// User-defined icons for the repository explorer: the repository's stored archive
// "ExplorerIconBitmaps.zip" holds bitmaps named by class and type number ("2_0005.bmp": class
// 2, type 5), each loaded as a 16 by 16 picture. The archive is unpacked into a fresh folder
// below the product's temporary folder for each load and the folder is removed afterwards.
#include "utils/files/StdPicture.h"

#include "platform/com/Collection.h"

#include <QString>

namespace qx::utils {

// A file name of an icon: one character, "_", four characters and ".bmp" (any case), the six
// characters before the extension forming a number once the "_" is read as "0".
bool isExplorerIconFileName(const QString& fileName);
// The icon's name for a class and type: class, "_", the type with four digits, ".bmp".
QString explorerIconFileName(qint32 major, qint32 minor);

// A .bmp file loaded as a bitmap picture of the given size; null for anything else.
qx::com::Ptr<StdPicture> LoadBitmapPicture(const QString& path, qint32 width, qint32 height);

// Unpacks the open repository's archive and adds its icons to `icons`, keyed by file name
// (a second file whose name differs only in case is passed over). False with `lastError` set
// (string 41150 when the archive cannot be exported, 41151 and the reason when it cannot be
// unpacked); true otherwise, `lastError` then being string 41152 when no icon was found.
// Errors of the temporary folder's lookup reach the caller.
bool UnpackExplorerIcons(qx::com::Collection& icons, QString& lastError);

}  // namespace qx::utils
