#pragma once
// Reading a file that comes from outside the program (a user's or another program's) whole,
// without trusting what it is: only a regular file (a link to one is followed) of at most
// maxBytes is read. A FIFO is never waited on, a device never read, a larger file never loaded.
#include <QByteArray>
#include <QString>

namespace qx::win {

// 0 with the file's bytes; ENOENT when there is nothing by that name (or a folder), EINVAL for
// anything but a regular file, EFBIG for a file larger than maxBytes, or another errno value.
int readOutsideFile(const QString& path, QByteArray* bytes, qint64 maxBytes);

// The reason for a refusal of readOutsideFile, for a sentence that begins with the file's
// name: "it is not a regular file", "it is larger than 4 MB", or the system's message.
QString outsideFileRefusal(int error, qint64 maxBytes);

}  // namespace qx::win
