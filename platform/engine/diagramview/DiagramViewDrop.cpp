// The diagram control as a drop target for repository items: the items a browser drags (the
// QXCFObjects format) go to the engine's drop (qxdesign's QXS_DgmDrop) at the drop point.
#include "platform/engine/diagramview/DiagramView.h"

#include "platform/win/DataObject.h"
#include "platform/win/Library.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace qx::engine {
namespace {

// A three-digit count, then per item ";" + id (10) + "," + class (2) + "," + type (4).
constexpr int kEntryLength = 19;

qint32 itemsFormat() { return qx::win::RegisterClipboardFormat(QStringLiteral("QXCFObjects")); }

// The dragged items' text (UTF-16LE, NUL-terminated), or "".
QString itemsOf(const QMimeData* mime) {
  const qx::win::DataObject data(mime);
  if (!mime || !data.GetFormat(itemsFormat())) return {};
  const QByteArray bytes = data.GetData(itemsFormat()).toByteArray();
  // The length is in 16-bit units, so an odd last byte is dropped. Whatever follows the first NUL
  // is cut off below.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  return text;
}

using DropFunction = int32_t (*)(int32_t, const char*, const int32_t*);

// The library is loaded once and the result kept, even a failed one. Null means that the library
// or its function was not found.
DropFunction engineDrop() {
  static const qx::win::HMODULE library = qx::win::LoadLibrary(QStringLiteral("qxdesign.dll"));
  return library ? reinterpret_cast<DropFunction>(qx::win::GetProcAddress(library, "QXS_DgmDrop")) : nullptr;
}

}  // namespace

// Turns "002;0000000012,03,0023;0000000013,03,0023" into
// "002,0000000012,03,0023,0000000013,03,0023". A single entry keeps the semicolon after its count:
// "001;0000000012,03,0023".
QByteArray DiagramView::dropListFromItems(const QString& items) {
  bool ok = false;
  const int count = items.left(3).toInt(&ok);
  if (!ok || count <= 0) return {};
  QStringList entries;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = 3 + qsizetype(i) * kEntryLength;
    // Entries start at 3, 22, 41 and so on. A short or misaligned entry ends the reading; those
    // before it are kept, and the count written out is theirs, not the one announced.
    if (items.size() < at + kEntryLength || items.at(at) != QLatin1Char(';')) break;
    entries << items.mid(at + 1, kEntryLength - 1);
  }
  if (entries.isEmpty()) return {};
  if (entries.size() == 1) return ("001;" + entries.first()).toLatin1();
  return (QStringLiteral("%1,").arg(entries.size(), 3, 10, QLatin1Char('0')) + entries.join(QLatin1Char(','))).toLatin1();
}

void DiagramView::dragEnterEvent(QDragEnterEvent* event) {
  // Only the presence of items is tested here; the list is first parsed on the drop.
  if (diagram_ && !itemsOf(event->mimeData()).isEmpty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void DiagramView::dragMoveEvent(QDragMoveEvent* event) {
  if (diagram_ && !itemsOf(event->mimeData()).isEmpty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void DiagramView::dropEvent(QDropEvent* event) {
  const QByteArray list = dropListFromItems(itemsOf(event->mimeData()));
  DropFunction drop = engineDrop();
  if (!diagram_ || list.isEmpty() || !drop) {
    event->ignore();
    // The message appears only when there was something to drop; a drag without usable items is
    // ignored silently.
    if (!drop && !list.isEmpty()) showStatus(QStringLiteral("The engine's drop is not available."));
    return;
  }
  // Scene coordinates make the drop point independent of scrolling and zoom.
  const QPointF at = mapToScene(event->position().toPoint());
  const int32_t point[2] = {int32_t(qRound(at.x())), int32_t(qRound(at.y()))};
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The event is already accepted, so a nonzero result shows only in the status line.
  if (drop(diagram_, list.constData(), point) != 0) showStatus(QStringLiteral("The items could not be dropped."));
}

}  // namespace qx::engine
