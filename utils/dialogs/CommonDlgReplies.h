#pragma once
// What the common dialogs hand back, read into the result records: the reply texts of the open
// and save dialogs (texts separated by NUL characters, as the dialog writes them into the
// record's sFile), the chosen font, and the colour picker's command and reply.
// File lists in SelectedFile.sFiles are indexed as their callers index them: element 0 is unused
// (empty) and the files are elements 1 to nFilesSelected.
#include "utils/general/QXEnums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qx::utils {

// The cancelled result: no files, bCanceled true.
SelectedFile cancelledFileResult();
// The open dialog's reply: it ends at the first pair of NULs with OFN_ALLOWMULTISELECT in the
// flags, else at the first NUL (no end: cancelled). Two or more parts are a folder and the
// names chosen in it; one part is a full path, split at its last separator.
SelectedFile openFileResult(const QString& sFile, qint32 flags);
// The save dialog's reply: the folder is the first nFileOffset characters (with its trailing
// separator), the name runs from there to the first NUL; sFiles(0) is empty.
SelectedFile saveFileResult(const QString& sFile, qint16 nFileOffset);

// The reply the open or save dialog writes for the chosen paths (all in one folder).
struct FileReply {
  QString text;       // into sFile
  qint16 fileOffset;  // nFileOffset: where the (first) file name starts
  qint16 fileExt;     // nFileExt: where the (first) file's extension starts; 0 for none
  QString fileTitle;  // sFileTitle: the name of a single chosen file, NUL-terminated
};
// multiSelect: the dialog allowed several files. Several paths give the folder and the names;
// one path gives the full path; with multiSelect the reply ends in two NULs.
FileReply fileReplyFor(const QStringList& paths, bool multiSelect);

// The font chosen: weight above 400 is bold; the size is iPointSize / 10 rounded to the nearest
// integer, halves to even; the face name is lfFaceName up to its first zero byte (at most 32
// bytes, UTF-8); the colour is the bag's rgbColors.
SelectedFont fontResult(const LOGFONT& font, const CHOOSEFONTS& bag);

// The colour as the picker's six digits red, green, blue: the upper-case hexadecimal form of
// 0x00BBGGRR padded to six digits with the first and last pair exchanged; a value with more
// than six digits is sent unchanged.
QString colourDigits(qint32 colour);
// The picker's command: <c hWnd='N' center='T|F' hrgb='RRGGBB'></c>, hrgb only for a colour.
QString colourCommand(qint32 hWnd, bool center, std::optional<qint32> colour);
// The colour the picker's reply names in the attribute "hrgb" of its document element (six
// digits have their first and last pair exchanged back). Raises when the reply is not XML or
// the text is not hexadecimal.
qint32 colourFromReply(const QString& reply);

}  // namespace qx::utils
