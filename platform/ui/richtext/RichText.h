#pragma once
// The rich-text view of the log windows: a QTextEdit with the members callers use by name.
// Positions count characters of the plain text, a line break being one ("\n" in Text and
// SelText; "\r\n" and "\r" given to them are line breaks too). Colours are Windows RGB values
// (red in the low byte). The Sel* format members read Null when the selection mixes formats.
// RTF is read and written by platform/ui/richtext/Rtf.h; a text that is no RTF given as RTF
// is taken as plain text.
#include "platform/com/Object.h"
#include "platform/ui/richtext/Rtf.h"

#include <QPointer>
#include <QTextEdit>
#include <QString>
#include <QVariant>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

class QWidget;

namespace qx::ui {

class RichText : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString TextRTF READ TextRTF WRITE setTextRTF)
  Q_PROPERTY(qint32 SelStart READ SelStart WRITE setSelStart)
  Q_PROPERTY(qint32 SelLength READ SelLength WRITE setSelLength)
  Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
  Q_PROPERTY(QString SelRTF READ SelRTF WRITE setSelRTF)
  Q_PROPERTY(QVariant SelBold READ SelBold WRITE setSelBold)
  Q_PROPERTY(QVariant SelItalic READ SelItalic WRITE setSelItalic)
  Q_PROPERTY(QVariant SelUnderline READ SelUnderline WRITE setSelUnderline)
  Q_PROPERTY(QVariant SelColor READ SelColor WRITE setSelColor)
  Q_PROPERTY(QVariant SelFontName READ SelFontName)
  Q_PROPERTY(QVariant SelFontSize READ SelFontSize)
  Q_PROPERTY(qint32 hWnd READ hWnd)

 public:
  explicit RichText(QWidget* parent = nullptr);
  ~RichText() override;

  QString Text() const;
  void setText(const QString& text);
  QString TextRTF() const;
  void setTextRTF(const QString& rtf);
  // A start past the end is the end; a negative one raises 380.
  qint32 SelStart() const;
  void setSelStart(qint32 start);
  // The selection from SelStart, cut at the end; a negative length raises 380.
  qint32 SelLength() const;
  void setSelLength(qint32 length);
  QString SelText() const;
  // Replaces the selection; the caret ends after the new text.
  void setSelText(const QString& text);
  QString SelRTF() const;
  // Replaces the selection with the document the RTF holds.
  void setSelRTF(const QString& rtf);
  QVariant SelBold() const;
  void setSelBold(const QVariant& on);
  QVariant SelItalic() const;
  void setSelItalic(const QVariant& on);
  QVariant SelUnderline() const;
  void setSelUnderline(const QVariant& on);
  QVariant SelColor() const;
  void setSelColor(const QVariant& rgb);
  QVariant SelFontName() const;
  QVariant SelFontSize() const;
  // The selection's font: a name (empty keeps it) and a size in points (0 keeps it).
  Q_INVOKABLE void SelFont(const QString& name, float size);
  // Kind 0 RTF, 1 plain text (UTF-8). Errors: 380 unknown kind, 53 no such file, 75 the file
  // cannot be read or written.
  Q_INVOKABLE void SaveFile(const QString& fileName, qint32 kind = 0);
  Q_INVOKABLE void LoadFile(const QString& fileName, qint32 kind = 0);
  qint32 hWnd() const;

  QTextEdit* widget() const { return m_edit.data(); }
  QTextDocument* document() const;
  // The runs of the characters from..to (the whole text by default).
  rtf::Runs runs(int from = 0, int to = -1) const;

 signals:
  void Change();
  void Click();
  void DblClick();
  void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
  void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
  void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
  // A sink that sets KeyCode (KeyAscii) to 0 takes the key away from the view.
  void KeyDown(qint16& KeyCode, qint16& Shift);
  void KeyUp(qint16& KeyCode, qint16& Shift);
  void KeyPress(qint16& KeyAscii);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void insertRuns(QTextCursor& cursor, const rtf::Runs& runs);
  // Replaces the document: RTF when asked and the data is RTF, else plain text.
  void loadDocument(const QByteArray& data, bool asRtf);
  QVariant selectionFlag(bool (*test)(const rtf::Format&)) const;
  void mergeSelection(const QTextCharFormat& format);

  QPointer<QTextEdit> m_edit;
  // The watched objects, compared by address only.
  const QObject* m_editObject = nullptr;
  const QObject* m_viewportObject = nullptr;
};

}  // namespace qx::ui
