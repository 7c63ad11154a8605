/*
 * Maps numbered clipboard formats to MIME types and moves values between those numbers and Qt's
 * MIME data. Text, files and rich text have fixed numbers with their own branches; other numbers
 * come from a process-wide table, guarded by its mutex, that registration fills. Writing and
 * reading a private format both derive its MIME type from the registered name, so a number must be
 * registered before data can be stored or found under it.
 */
#include "platform/win/DataObject.h"

#include <QHash>
#include <QMimeData>
#include <QMutex>
#include <QUrl>

namespace qx::win {
namespace {

constexpr qint32 kFirstPrivateFormat = 0xC000;
constexpr qint32 kLastPrivateFormat = 0xFFFF;

const QString kTextMime = QStringLiteral("text/plain");
const QStringList& richTextMimes() {
  static const QStringList types{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                 QStringLiteral("text/richtext")};
  return types;
}

// Both containers grow together under the mutex and no entry is removed, so a number handed out
// keeps its index in names.
struct FormatTable {
  QMutex mutex;
  QHash<QString, qint32> byFoldedName;
  QStringList names;  // index = format - kFirstPrivateFormat
};

FormatTable& formats() {
  static FormatTable table;
  return table;
}

QString privateMimeType(const QString& name) {
  return QStringLiteral("application/x-qt-windows-mime;value=\"") + name + u'"';
}

}  // namespace

qint32 RegisterClipboardFormat(const QString& name) {
  if (name.isEmpty()) return 0;
  FormatTable& t = formats();
  QMutexLocker lock(&t.mutex);
  const QString folded = name.toCaseFolded();
  if (const auto found = t.byFoldedName.constFind(folded); found != t.byFoldedName.cend()) return *found;
  // Numbers follow registration order: the first name gets 0xC000, the second 0xC001. The range
  // check comes before either container changes, so a refused name leaves the table as it was.
  const qint32 format = kFirstPrivateFormat + qint32(t.names.size());
  if (format > kLastPrivateFormat) return 0;
  t.names << name;
  t.byFoldedName.insert(folded, format);
  return format;
}

QString clipboardFormatName(qint32 format) {
  FormatTable& t = formats();
  QMutexLocker lock(&t.mutex);
  // Fixed formats fall below the range and give a negative index: vbCFText gives 1 - 0xC000 =
  // -49151, hence the lower bound check.
  const qint32 index = format - kFirstPrivateFormat;
  return index >= 0 && index < t.names.size() ? t.names.at(index) : QString();
}

QString clipboardFormatMimeType(qint32 format) {
  if (format == vbCFText) return kTextMime;
  if (format == vbCFRTF) return richTextMimes().first();
  const QString name = clipboardFormatName(format);
  return name.isEmpty() ? QString() : privateMimeType(name);
}

bool DataObject::GetFormat(qint32 format) const {
  if (!m_data) return false;
  // Only real text: Qt also offers a URL list as text.
  if (format == vbCFText) return m_data->hasFormat(kTextMime);
  if (format == vbCFFiles) return !Files().isEmpty();
  if (format == vbCFRTF) {
    for (const QString& type : richTextMimes())
      if (m_data->hasFormat(type)) return true;
    return false;
  }
  const QString type = clipboardFormatMimeType(format);
  return !type.isEmpty() && m_data->hasFormat(type);
}

QVariant DataObject::GetData(qint32 format) const {
  // GetFormat also rejects a null m_data, so the branches below may dereference it.
  if (!GetFormat(format) || format == vbCFFiles) return {};
  if (format == vbCFText) return m_data->text();
  if (format == vbCFRTF) {
    for (const QString& type : richTextMimes())
      // Rich text is 7-bit text with escapes; other bytes belong to a Western code page.
      if (m_data->hasFormat(type)) return QString::fromLatin1(m_data->data(type));
  }
  return m_data->data(clipboardFormatMimeType(format));
}

QStringList DataObject::Files() const {
  QStringList files;
  if (!m_data || !m_data->hasUrls()) return files;
  // Web links are skipped, so the list can be shorter than the URL list, or empty; GetFormat
  // relies on that for vbCFFiles.
  for (const QUrl& url : m_data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

void setDataObjectData(QMimeData& data, qint32 format, const QVariant& value) {
  if (format == vbCFText) {
    data.setText(value.toString());
  } else if (format == vbCFRTF) {
    // Latin-1 holds nothing above U+00FF, so such characters must already be written as RTF
    // escapes.
    data.setData(richTextMimes().first(), value.toString().toLatin1());
  } else if (format == vbCFFiles) {
    QList<QUrl> urls;
    for (const QString& path : value.toStringList()) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
  } else if (const QString type = clipboardFormatMimeType(format); !type.isEmpty()) {
    // A number without a MIME type never gets here, and data stays unchanged.
    data.setData(type, value.toByteArray());
  }
}

}  // namespace qx::win
