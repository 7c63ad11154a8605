#pragma once
// Drag-and-drop and clipboard data in the Windows shape: numbered clipboard formats (text 1,
// files 15, rich text, and private formats registered by name) over Qt's MIME data, read
// through a DataObject as the drop handlers of the forms receive it.
//
//   const qint32 items = qx::win::RegisterClipboardFormat("QXCFObjects");
//   qx::win::setDataObjectData(mime, items, bytes);     // a drag source or the clipboard
//   qx::win::DataObject data(&mime);                    // a drop handler
//   if (data.GetFormat(items)) bytes = data.GetData(items).toByteArray();
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QMimeData;

namespace qx::win {

inline constexpr qint32 vbCFText = 1;
inline constexpr qint32 vbCFFiles = 15;
inline constexpr qint32 vbCFRTF = -16639;

// Drop effects.
inline constexpr qint32 vbDropEffectNone = 0;
inline constexpr qint32 vbDropEffectCopy = 1;
inline constexpr qint32 vbDropEffectMove = 2;

// The number of a private format, 0xC000 to 0xFFFF: the same for the same name in any case for
// the life of the process; 0 for an empty name or when the numbers are used up.
qint32 RegisterClipboardFormat(const QString& name);
// The name a private format was registered with; empty for any other number.
QString clipboardFormatName(qint32 format);
// The MIME type that carries a format ("text/plain", "text/rtf", the Windows-style MIME type of
// a private format); empty for files and for unknown numbers.
QString clipboardFormatMimeType(qint32 format);

// Read access to dropped or pasted data; does not own the MIME data.
class DataObject {
 public:
  explicit DataObject(const QMimeData* data) : m_data(data) {}

  // True when the data offers the format (files: at least one local file).
  bool GetFormat(qint32 format) const;
  // Text and rich text as a string; a private format's bytes; empty when the format is not
  // offered (files are read through Files).
  QVariant GetData(qint32 format) const;
  // The dropped local files' paths, in order.
  QStringList Files() const;

 private:
  const QMimeData* m_data;
};

// Puts data of a format into MIME data: a string for text and rich text, bytes for a private
// format, a list of paths for files.
void setDataObjectData(QMimeData& data, qint32 format, const QVariant& value);

}  // namespace qx::win
