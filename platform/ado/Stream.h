#pragma once
// ADODB.Stream: a stream of bytes in memory, read and written as bytes (binary) or as text in
// a character set, loaded from and saved to files.
//
// Late-bound members: Type (adTypeText default, adTypeBinary), Charset (default "Unicode"),
// Mode, State, Position (bytes), Size (bytes), EOS, LineSeparator (adCRLF default, adLF,
// adCR); Open([Source], ...) (without a source: an empty stream), Close, Read([NumBytes]),
// Write(Buffer), ReadText([NumChars | adReadAll | adReadLine]), WriteText(Data, [adWriteChar |
// adWriteLine]), SkipLine, SetEOS, LoadFromFile(FileName), SaveToFile(FileName,
// [adSaveCreateNotExist | adSaveCreateOverWrite]), CopyTo(DestStream, [CharNumber]), Flush.
//
// Character sets: "Unicode"/"UTF-16" (little-endian), "UnicodeFFFE"/"UTF-16BE", "UTF-8",
// "us-ascii", "iso-8859-1", and the other names the platform's converters know (such as
// "windows-1252"); anything else raises 3001. As in ADO, text written at the start of an empty
// "Unicode" or "UTF-8" stream begins with the byte-order mark, and reading text at position 0
// skips a byte-order mark. ReadText counts characters as UTF-16 code units, as VB strings do.
// Type and Charset can change only at position 0 (3219 otherwise); text members on a binary
// stream and Read/Write on a text stream raise 3219; members of a closed stream raise 3704;
// a file that cannot be read raises 3002, one that cannot be written (or exists, with
// adSaveCreateNotExist) 3004.
#include "platform/com/Object.h"
#include "platform/ado/AdoEnums.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace qx::ado {

class Stream : public com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Type READ Type WRITE setType)
  Q_PROPERTY(QString Charset READ Charset WRITE setCharset)
  Q_PROPERTY(qint32 Mode READ Mode WRITE setMode)
  Q_PROPERTY(qint32 State READ State)
  Q_PROPERTY(qint32 Position READ Position WRITE setPosition)
  Q_PROPERTY(qint32 Size READ Size)
  Q_PROPERTY(bool EOS READ EOS)
  Q_PROPERTY(qint32 LineSeparator READ LineSeparator WRITE setLineSeparator)

 public:
  explicit Stream(QObject* parent = nullptr);

  qint32 Type() const { return m_type; }
  void setType(qint32 type);
  QString Charset() const { return m_charset; }
  void setCharset(const QString& charset);
  qint32 Mode() const { return m_mode; }
  void setMode(qint32 mode);
  qint32 State() const { return m_open ? adStateOpen : adStateClosed; }
  qint32 Position() const;
  void setPosition(qint32 position);
  qint32 Size() const;
  bool EOS() const;
  qint32 LineSeparator() const { return m_lineSeparator; }
  void setLineSeparator(qint32 separator);

  Q_INVOKABLE void Open(const QVariant& Source = QVariant(), const QVariant& Mode = QVariant(),
                        const QVariant& Options = QVariant(), const QVariant& UserName = QVariant(),
                        const QVariant& Password = QVariant());
  Q_INVOKABLE void Close();
  Q_INVOKABLE QVariant Read(qint32 NumBytes = adReadAll);
  Q_INVOKABLE void Write(const QVariant& Buffer);
  Q_INVOKABLE QString ReadText(qint32 NumChars = adReadAll);
  Q_INVOKABLE void WriteText(const QString& Data, qint32 Options = adWriteChar);
  Q_INVOKABLE void SkipLine();
  Q_INVOKABLE void SetEOS();
  Q_INVOKABLE void LoadFromFile(const QString& FileName);
  Q_INVOKABLE void SaveToFile(const QString& FileName, qint32 Options = adSaveCreateNotExist);
  Q_INVOKABLE void CopyTo(const QVariant& DestStream, qint32 CharNumber = -1);
  Q_INVOKABLE void Flush() {}
  Q_INVOKABLE void Cancel() {}

  // ---- C++ ------------------------------------------------------------------------------
  const QByteArray& bytes() const { return m_data; }

 private:
  void requireOpen() const;
  void requireText() const;
  void requireBinary() const;
  void put(const QByteArray& bytes);
  QString separator() const;

  QByteArray m_data;
  qint64 m_pos = 0;
  bool m_open = false;
  qint32 m_type = adTypeText;
  QString m_charset = QStringLiteral("Unicode");
  qint32 m_mode = 0;
  qint32 m_lineSeparator = adCRLF;
};

}  // namespace qx::ado
