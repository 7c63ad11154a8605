/*
 * Wraps a QTextEdit as a control whose text, RTF, selection and files are read and set through
 * properties and methods. Content leaves as runs of equally formatted text through runs() and
 * rtf::write, and enters through rtf::read and insertRuns, with formatOf and charFormatOf
 * translating each way. The selection methods work on a copy of the view's text cursor, so a
 * setter has to hand it back with setTextCursor. Keys and mouse reach the outside as signals from
 * eventFilter. Values and files that cannot be used raise a ComError.
 */
#include "platform/ui/richtext/RichText.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/KeyBindings.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace qx::ui {

using qx::com::ComError;

namespace {

constexpr int kInvalidValue = 380;
constexpr int kFileNotFound = 53;
constexpr int kPathFileAccess = 75;

// Line breaks of any kind as the one the document uses.
QString normalisedLines(const QString& text) {
  QString t = text;
  // The pairs go first: replacing single "\r" before them would turn "a\r\nb" into "a\n\nb".
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// A selection's text with its paragraph and line separators as "\n".
QString plainOf(QString text) {
  // Qt's selectedText separates paragraphs with U+2029 instead of a line feed.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Font, size and colour are copied only where the text sets them; otherwise they keep the defaults
// of rtf::Format and the text goes on following the document.
rtf::Format formatOf(const QTextCharFormat& f) {
  rtf::Format out;
  // Semi-bold and heavier count as bold, so such text comes back from RTF as plain Bold.
  out.bold = f.fontWeight() >= QFont::DemiBold;
  out.italic = f.fontItalic();
  out.underline = f.fontUnderline();
  if (f.hasProperty(QTextFormat::FontFamilies)) out.font = f.fontFamilies().toStringList().value(0);
  // Sizes are kept in half points, so 10.5 points becomes 21.
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
    out.halfPoints = int(std::lround(f.fontPointSize() * 2));
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
    const QColor c = f.foreground().color();
    // Red is the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    out.colour = c.red() | (c.green() << 8) | (c.blue() << 16);
  }
  return out;
}

// The way back from formatOf. An empty font, a size of 0 and a negative colour set nothing and
// leave the document's own look, while bold, italic and underline are written even when off.
QTextCharFormat charFormatOf(const rtf::Format& f) {
  QTextCharFormat out;
  out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  out.setFontItalic(f.italic);
  out.setFontUnderline(f.underline);
  if (!f.font.isEmpty()) out.setFontFamilies(QStringList{f.font});
  if (f.halfPoints > 0) out.setFontPointSize(f.halfPoints / 2.0);
  if (f.colour >= 0) out.setForeground(QColor(f.colour & 0xFF, (f.colour >> 8) & 0xFF, (f.colour >> 16) & 0xFF));
  return out;
}

bool toFlag(const QVariant& v) {
  if (qx::com::isNull(v)) throw ComError(qx::com::InvalidUseOfNull);
  bool ok = false;
  // Numbers are tried first: -1 is on, and the text "0.0" is off, which toBool alone would call
  // on. Other texts are left to toBool, where "false" and the empty text are off.
  const double d = v.toDouble(&ok);
  if (ok) return d != 0;
  return v.toBool();
}

qint16 buttonCode(Qt::MouseButtons b) {
  // The codes are bits, so left and right held together give 1 + 2 = 3.
  return qint16((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}
qint16 shiftCode(Qt::KeyboardModifiers m) {
  return qint16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

// The virtual key of a Qt key, the modifier keys included.
qint16 virtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return qint16(virtualKeyFromQtKey(qtKey));
  }
}

}  // namespace

RichText::RichText(QWidget* parent) : m_edit(new QTextEdit(parent)) {
  m_edit->setAcceptRichText(false);  // pasted HTML would bring what RTF cannot keep
  // eventFilter compares the sender with these saved pointers, so it can recognise it without
  // calling into the view.
  m_editObject = m_edit.data();
  m_viewportObject = m_edit->viewport();
  // Two filters, because keys arrive at the edit itself and mouse events at its viewport.
  m_edit->installEventFilter(this);
  m_edit->viewport()->installEventFilter(this);
  // Qt sends contentsChanged for a change of format too, so making text bold also raises Change.
  connect(m_edit->document(), &QTextDocument::contentsChanged, this, &RichText::Change);
}

RichText::~RichText() {
  // A parent may have deleted the view already. If the view is still there and has a parent, it
  // lives on and must no longer send its events here; without a parent it is deleted here.
  if (!m_edit) return;
  m_edit->removeEventFilter(this);
  m_edit->viewport()->removeEventFilter(this);
  if (!m_edit->parent()) delete m_edit.data();
}

QTextDocument* RichText::document() const { return m_edit->document(); }

qint32 RichText::hWnd() const { return m_edit ? handleOf(m_edit.data()) : 0; }

rtf::Runs RichText::runs(int from, int to) const {
  rtf::Runs out;
  const QTextDocument* doc = document();
  // The count includes the final paragraph mark: "abc" counts 4 and ends at position 3. A negative
  // or too large "to" means this end.
  const int end = doc->characterCount() - 1;
  if (to < 0 || to > end) to = end;
  if (from < 0) from = 0;
  // A break has no format of its own in this loop, so it takes that of the text before it.
  rtf::Format last;
  for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    // The break sits just before the block's first position. In "ab\ncd" the second block starts
    // at 3, so a range from 2 includes the break and a range from 3 does not.
    if (block.position() > from) rtf::append(out, QStringLiteral("\n"), last);  // the break before this block
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // The part of the fragment inside the range, in document positions. A fragment from 3 to 8
      // and a range from 5 give 5 to 8, which is mid(2, 3) of its text.
      const int a = std::max(from, frag.position()), b = std::min(to, frag.position() + frag.length());
      if (a >= b) continue;
      last = formatOf(frag.charFormat());
      rtf::append(out, frag.text().mid(a - frag.position(), b - a), last);
    }
  }
  return out;
}

void RichText::insertRuns(QTextCursor& cursor, const rtf::Runs& runs) {
  // Groups all the insertions into a single undo step.
  cursor.beginEditBlock();
  for (const rtf::Run& run : runs) {
    const QTextCharFormat f = charFormatOf(run.format);
    qsizetype start = 0;
    // Each "\n" becomes a new block: "a\n\nb" inserts a, two blocks, then b. With <= a run ending
    // in a break takes one more turn, which finds nothing and stops.
    while (start <= run.text.size()) {
      const qsizetype nl = run.text.indexOf(QLatin1Char('\n'), start);
      const qsizetype stop = nl < 0 ? run.text.size() : nl;
      if (stop > start) cursor.insertText(run.text.mid(start, stop - start), f);
      if (nl < 0) break;
      // The fresh block format keeps the new paragraph from inheriting the layout of the one
      // before it.
      cursor.insertBlock(QTextBlockFormat(), f);
      start = nl + 1;
    }
  }
  cursor.endEditBlock();
}

// ---- whole text ----

QString RichText::Text() const { return document()->toPlainText(); }

void RichText::setText(const QString& text) {
  document()->setPlainText(normalisedLines(text));
  // A new cursor stands at position 0, so the caret returns to the start with nothing selected.
  QTextCursor c(document());
  m_edit->setTextCursor(c);
}

QString RichText::TextRTF() const { return QString::fromLatin1(rtf::write(runs())); }

void RichText::loadDocument(const QByteArray& data, bool asRtf) {
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  // Switching undo off also drops the history, so a load cannot be undone back into the previous
  // document. The earlier setting is restored at the end.
  doc->setUndoRedoEnabled(false);
  doc->clear();
  QTextCursor c(doc);
  // Data that does not look like RTF is loaded as plain text even when RTF was asked for, so
  // setTextRTF accepts ordinary text.
  if (asRtf && rtf::looksLikeRtf(data)) {
    insertRuns(c, rtf::read(data));
  } else {
    // Plain text: UTF-8 when it is valid, else the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(data);
    // hasError is known only after the decoding. A lone byte E9, for example, is not valid UTF-8
    // and is read again as é.
    if (utf8.hasError()) text = QStringDecoder("windows-1252").decode(data);
    c.insertText(normalisedLines(text));
  }
  doc->setUndoRedoEnabled(undo);
  m_edit->setTextCursor(QTextCursor(doc));
}

void RichText::setTextRTF(const QString& rtf) { loadDocument(rtf.toUtf8(), true); }

// ---- selection ----

qint32 RichText::SelStart() const { return m_edit->textCursor().selectionStart(); }

void RichText::setSelStart(qint32 start) {
  if (start < 0) throw ComError(kInvalidValue, QStringLiteral("SelStart cannot be negative (%1).").arg(start));
  QTextCursor c = m_edit->textCursor();
  // Moves the caret and drops any selection, so SelLength has to be set after SelStart. A start
  // past the end is taken as the end.
  c.setPosition(std::min(start, document()->characterCount() - 1));
  m_edit->setTextCursor(c);
}

qint32 RichText::SelLength() const {
  const QTextCursor c = m_edit->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void RichText::setSelLength(qint32 length) {
  if (length < 0) throw ComError(kInvalidValue, QStringLiteral("SelLength cannot be negative (%1).").arg(length));
  QTextCursor c = m_edit->textCursor();
  const int start = c.selectionStart();
  // The first move puts the anchor at the start of the selection, the second stretches from there.
  // The sum is made in 64 bits so that a huge length cannot overflow. In "abcdef", start 4 and
  // length 10 end at 6 and select two characters.
  c.setPosition(start);
  c.setPosition(int(std::min<qint64>(qint64(start) + length, document()->characterCount() - 1)), QTextCursor::KeepAnchor);
  m_edit->setTextCursor(c);
}

QString RichText::SelText() const { return plainOf(m_edit->textCursor().selectedText()); }

void RichText::setSelText(const QString& text) {
  QTextCursor c = m_edit->textCursor();
  // insertText replaces the selected text, and the caret ends up behind the new text.
  c.insertText(normalisedLines(text));
  m_edit->setTextCursor(c);
}

QString RichText::SelRTF() const {
  const QTextCursor c = m_edit->textCursor();
  return QString::fromLatin1(rtf::write(runs(c.selectionStart(), c.selectionEnd())));
}

void RichText::setSelRTF(const QString& rtfText) {
  const QByteArray data = rtfText.toUtf8();
  QTextCursor c = m_edit->textCursor();
  if (!rtf::looksLikeRtf(data)) {
    c.insertText(normalisedLines(rtfText));
  } else {
    // Removing and inserting form one undo step; the edit block inside insertRuns nests in this
    // one.
    c.beginEditBlock();
    c.removeSelectedText();
    insertRuns(c, rtf::read(data));
    c.endEditBlock();
  }
  m_edit->setTextCursor(c);
}

QVariant RichText::selectionFlag(bool (*test)(const rtf::Format&)) const {
  const QTextCursor c = m_edit->textCursor();
  if (!c.hasSelection()) return test(formatOf(c.charFormat()));
  // One bold and one plain run leave any true and all false, and the answer is Null for mixed. A
  // selection of breaks alone leaves any false and answers false.
  bool any = false, all = true;
  for (const rtf::Run& r : runs(c.selectionStart(), c.selectionEnd())) {
    if (r.text == QLatin1String("\n")) continue;  // a break alone has no look of its own
    const bool t = test(r.format);
    any = any || t;
    all = all && t;
  }
  if (any && !all) return qx::com::null();
  return any;
}

void RichText::mergeSelection(const QTextCharFormat& format) {
  QTextCursor c = m_edit->textCursor();
  // Merging changes only the properties set in format, so making text bold keeps its font, size
  // and colour.
  c.mergeCharFormat(format);
  m_edit->setTextCursor(c);
  if (!c.hasSelection()) m_edit->mergeCurrentCharFormat(format);  // what is typed or put next
}

QVariant RichText::SelBold() const {
  return selectionFlag([](const rtf::Format& f) { return f.bold; });
}
// toFlag refuses Null before the document is touched, so the Null that SelBold gives for a mixed
// selection cannot be written back.
void RichText::setSelBold(const QVariant& on) {
  QTextCharFormat f;
  f.setFontWeight(toFlag(on) ? QFont::Bold : QFont::Normal);
  mergeSelection(f);
}
QVariant RichText::SelItalic() const {
  return selectionFlag([](const rtf::Format& f) { return f.italic; });
}
void RichText::setSelItalic(const QVariant& on) {
  QTextCharFormat f;
  f.setFontItalic(toFlag(on));
  mergeSelection(f);
}
QVariant RichText::SelUnderline() const {
  return selectionFlag([](const rtf::Format& f) { return f.underline; });
}
void RichText::setSelUnderline(const QVariant& on) {
  QTextCharFormat f;
  f.setFontUnderline(toFlag(on));
  mergeSelection(f);
}

QVariant RichText::SelColor() const {
  const QTextCursor c = m_edit->textCursor();
  auto colourOf = [](const rtf::Format& f) { return f.colour < 0 ? 0 : f.colour; };  // automatic reads black
  if (!c.hasSelection()) return colourOf(formatOf(c.charFormat()));
  QVariant result;
  for (const rtf::Run& r : runs(c.selectionStart(), c.selectionEnd())) {
    if (r.text == QLatin1String("\n")) continue;
    // The first run's colour is compared with each later one, and the first difference gives Null.
    // Automatic text and text set to black count as the same.
    if (result.isValid() && result.toInt() != colourOf(r.format)) return qx::com::null();
    result = colourOf(r.format);
  }
  return result.isValid() ? result : QVariant(0);
}

void RichText::setSelColor(const QVariant& rgb) {
  bool ok = false;
  const qint64 v = rgb.toLongLong(&ok);
  if (!ok || v < 0 || v > 0xFFFFFF) throw ComError(kInvalidValue, QStringLiteral("%1 is no RGB colour.").arg(rgb.toString()));
  QTextCharFormat f;
  // Red comes from the lowest byte: 255 is red and 0xFF0000 is blue.
  f.setForeground(QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)));
  mergeSelection(f);
}

QVariant RichText::SelFontName() const {
  // Taken at the cursor alone: unlike SelBold, a selection of several fonts gives one name and not
  // Null.
  const QTextCharFormat f = m_edit->textCursor().charFormat();
  return f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList().value(0)
                                                  : document()->defaultFont().family();
}

QVariant RichText::SelFontSize() const {
  const QTextCharFormat f = m_edit->textCursor().charFormat();
  return f.fontPointSize() > 0 ? f.fontPointSize() : document()->defaultFont().pointSizeF();
}

void RichText::SelFont(const QString& name, float size) {
  // isfinite is needed because NaN passes both comparisons. An empty name or a size of 0 leaves
  // that property as it is, so an empty name with size 12 changes the size alone.
  if (!std::isfinite(size) || size < 0 || size > 1638)
    throw ComError(kInvalidValue, QStringLiteral("%1 is no font size.").arg(size));
  QTextCharFormat f;
  if (!name.isEmpty()) f.setFontFamilies(QStringList{name});
  if (size > 0) f.setFontPointSize(size);
  mergeSelection(f);
}

// ---- files ----

void RichText::SaveFile(const QString& fileName, qint32 kind) {
  if (kind != 0 && kind != 1) throw ComError(kInvalidValue, QStringLiteral("Unknown kind of file %1 (0 RTF, 1 text).").arg(kind));
  const QByteArray data = kind == 0 ? rtf::write(runs()) : Text().toUtf8();
  QSaveFile file(fileName);
  // QSaveFile writes to a temporary file and replaces the target only in commit. A failed open or
  // a short write stops the chain before that, so an existing file keeps its content.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
    throw ComError(kPathFileAccess, QStringLiteral("Path/File access error: %1 cannot be written (%2).").arg(fileName, file.errorString()));
}

void RichText::LoadFile(const QString& fileName, qint32 kind) {
  if (kind != 0 && kind != 1) throw ComError(kInvalidValue, QStringLiteral("Unknown kind of file %1 (0 RTF, 1 text).").arg(kind));
  const QFileInfo info(fileName);
  // A missing file or a folder gives error 53, a file that exists but cannot be opened gives 75.
  // Both are raised before loadDocument, so the present text stays.
  if (!info.exists() || info.isDir()) throw ComError(kFileNotFound, QStringLiteral("File not found: %1").arg(fileName));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw ComError(kPathFileAccess, QStringLiteral("Path/File access error: %1 cannot be read (%2).").arg(fileName, file.errorString()));
  loadDocument(file.readAll(), kind == 0);  // kind 1: plain text, even when it looks like RTF
}

// ---- notifications ----

bool RichText::eventFilter(QObject* watched, QEvent* event) {
  // Only input events count; the others also come while the view is being destroyed, when it
  // must not be touched.
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress &&
      type != QEvent::MouseButtonRelease && type != QEvent::MouseMove && type != QEvent::MouseButtonDblClick)
    return false;
  if (watched == m_editObject) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Kept beside code, to tell a key the handler set to 0 from one that had no virtual key to
      // begin with. Only the first is swallowed.
      const qint16 given = virtualKeyOf(key->key());
      qint16 code = given;
      qint16 shift = shiftCode(key->modifiers());
      emit KeyDown(code, shift);
      if (code == 0 && given != 0) return true;
      const QString text = key->text();
      // KeyPress is for characters and Enter; Backspace and Tab raise KeyDown alone. The limit
      // 0x8000 keeps the code positive in a qint16.
      if (!text.isEmpty() && text[0].unicode() < 0x8000 && (text[0].isPrint() || text[0] == QLatin1Char('\r'))) {
        qint16 ascii = qint16(text[0].unicode());
        emit KeyPress(ascii);
        if (ascii == 0) return true;
      }
      return false;
    }
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // A key held down raises KeyDown repeatedly but KeyUp once, when it is really released.
      if (key->isAutoRepeat()) return false;
      const qint16 given = virtualKeyOf(key->key());
      qint16 code = given;
      qint16 shift = shiftCode(key->modifiers());
      emit KeyUp(code, shift);
      return code == 0 && given != 0;
    }
    return false;
  }
  if (watched != m_viewportObject || !m_edit) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The position is relative to the viewport, which may lie inside a frame, so it is mapped to the
  // edit before the change to twips.
  const QPoint at = m_edit->viewport()->mapTo(m_edit.data(), mouse->position().toPoint());
  const float x = float(twipsX(at.x())), y = float(twipsY(at.y()));
  const qint16 shift = shiftCode(mouse->modifiers());
  switch (type) {
    case QEvent::MouseButtonPress: emit MouseDown(buttonCode(mouse->button()), shift, x, y); break;
    case QEvent::MouseButtonRelease:
      emit MouseUp(buttonCode(mouse->button()), shift, x, y);
      // Click follows MouseUp, for the left button only. Qt sends the second press of a double
      // click as its own event, so that one raises DblClick without MouseDown, and its release
      // raises MouseUp and Click again.
      if (mouse->button() == Qt::LeftButton) emit Click();
      break;
    // A move has no button of its own, so the held buttons are reported, 0 when none is down.
    case QEvent::MouseMove: emit MouseMove(buttonCode(mouse->buttons()), shift, x, y); break;
    case QEvent::MouseButtonDblClick: emit DblClick(); break;
    default: break;
  }
  // Mouse events go on to the view in every case: unlike keys, they cannot be swallowed by a
  // handler.
  return false;
}

}  // namespace qx::ui
