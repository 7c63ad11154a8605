// The main window as a drop target: repository items (the private format QXCFObjects, or
// text marked "QX^STR"), item links (Copy Link), rich text, plain text and files from the desktop.
#include "main/shell/FQXMain.h"
#include "main/shell/DroppedItems.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/browser/BrowserCalls.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/commands/ItemLinks.h"
#include "main/display/QXDisplay.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/shell/ShellSteps.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/DataObject.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/vb/Strings.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include <optional>

namespace qx::main {

using qx::com::ComError;

namespace {

// Windows gives the same format number to every program that registers the same name, so this text
// has to match the drag source's exactly.
const QString kItemsFormatName = QStringLiteral("QXCFObjects");
// The marker is cut off before the text is kept, so marked text and the private format leave the
// same kind of item list in m_pendingDrop.
const QString kItemsTextMarker = QStringLiteral("QX^STR");
constexpr qint32 kDisplayDockState = 16;
constexpr qint32 kStringFileCaption = 320;
constexpr qint32 kStringDropErrorTitle = 55911;
// Item list: three digits of count, then per item ";" + id (10) + "," + class (2) + "," + type (4).
constexpr int kItemLength = 19;
constexpr qint32 kCollisionMode = 1;

// The endings are lower case and include the dot, because the drop handler compares them with a
// lower-cased path; an entry in capitals would match nothing.
const QStringList& textFileEndings() {
  static const QStringList endings{QStringLiteral(".rtf"), QStringLiteral(".txt"), QStringLiteral(".log"),
                                   QStringLiteral(".csv"), QStringLiteral(".c"),   QStringLiteral(".cpp"),
                                   QStringLiteral(".h"),   QStringLiteral(".hpp"), QStringLiteral(".bas"),
                                   QStringLiteral(".frm"), QStringLiteral(".cls"), QStringLiteral(".ctl"),
                                   QStringLiteral(".pas"), QStringLiteral(".jav"), QStringLiteral(".java")};
  return endings;
}

bool hasEnding(const QString& lowerName, const QStringList& endings) {
  for (const QString& ending : endings)
    if (lowerName.endsWith(ending)) return true;
  return false;
}

// The number that the characters at `start` (from 1) spell; nothing when it does not fit a
// 32-bit integer. Characters beyond the end read as none, and so as 0.
std::optional<qint32> itemNumber(const QString& items, int start, int length) {
  try {
    // Val reads the leading number and stops at the first character that does not belong to it.
    // Ten digits can exceed 2147483647, as 9999999999 does; CLng then raises the overflow that
    // becomes the empty result.
    return qx::vb::CLng(qx::vb::Val(qx::vb::Mid(items, start, length)));
  } catch (const ComError&) {
    return std::nullopt;
  }
}

// VB's mouse button and shift masks from the event's.
qint16 buttonMask(Qt::MouseButtons buttons) {
  return qint16((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                (buttons & Qt::MiddleButton ? 4 : 0));
}
qint16 shiftMask(Qt::KeyboardModifiers modifiers) {
  // The bits add up, so Shift with Alt gives 1 + 4 = 5.
  return qint16((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                (modifiers & Qt::AltModifier ? 4 : 0));
}
qint32 effectOf(Qt::DropActions actions) {
  // A link action has no bit here, so a source that offers nothing but a link gives 0 and is
  // refused while dragging.
  return (actions & Qt::CopyAction ? qx::win::vbDropEffectCopy : 0) |
         (actions & Qt::MoveAction ? qx::win::vbDropEffectMove : 0);
}

}  // namespace

// Returns false at the first number that cannot be read, leaving the items before it in the list
// for the caller to use. A list that is merely shorter than its count still returns true, with the
// items that are there. An empty list reads as a count of 0 and returns true with no items.
bool readDroppedItems(const QString& list, QList<DroppedItem>* items) {
  items->clear();
  const std::optional<qint32> count = itemNumber(list, 1, 3);
  if (!count) return false;
  for (qint32 k = 0; k < *count; ++k) {
    // Positions count from 1 and move on by 19 for each item. In "001;0000000123,05,0042" the
    // count is at 1 to 3, the id at 5, the class at 16 and the type at 19, which gives id 123,
    // class 5, type 42. A second item would need its ";" at 23, but the text ends at 22.
    const int at = kItemLength * k;
    // An item that starts beyond the end of the list is not there: a count larger than the
    // list would otherwise ask for up to 999 new objects of class 0.
    if (at + 4 > list.size()) break;
    const std::optional<qint32> id = itemNumber(list, at + 5, 10);
    const std::optional<qint32> itemClass = itemNumber(list, at + 16, 2);
    const std::optional<qint32> type = itemNumber(list, at + 19, 4);
    if (!id || !itemClass || !type) return false;
    items->append(DroppedItem{*id, *itemClass, *type});
  }
  return true;
}

// ---- the Qt drag events, in the handlers' shape ------------------------------------------------

void FQXMain::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Serves both the enter and the move event, since dragEnterEvent passes its event on to here. The
// effect starts as what the source allows, the handler narrows it through the reference, and what
// is left decides whether the drag is accepted.
void FQXMain::dragMoveEvent(QDragMoveEvent* event) {
  const qx::win::DataObject data(event->mimeData());
  qint32 effect = effectOf(event->possibleActions());
  const QPointF at = event->position();
  // The event's own type is all that tells the two callers apart: 0 is VB's state for entering, 2
  // for moving over.
  const qint16 over = event->type() == QEvent::DragEnter ? 0 : 2;
  runGuarded("OLEDragOver", [&] {
    MDIForm_OLEDragOver(data, effect, buttonMask(event->buttons()), shiftMask(event->modifiers()),
                        qx::ui::twipsX(at.x()), qx::ui::twipsY(at.y()), over);
  });
  if (effect & qx::win::vbDropEffectCopy) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void FQXMain::dropEvent(QDropEvent* event) {
  const qx::win::DataObject data(event->mimeData());
  qint32 effect = effectOf(event->possibleActions());
  const QPointF at = event->position();
  runGuarded("OLEDragDrop", [&] {
    MDIForm_OLEDragDrop(data, effect, buttonMask(event->buttons()), shiftMask(event->modifiers()),
                        qx::ui::twipsX(at.x()), qx::ui::twipsY(at.y()));
  });
  // The handler sets the effect itself, starting from none, so this bit tells that a branch took
  // the data. Reporting a copy lets the source keep what was dragged.
  if (effect & qx::win::vbDropEffectCopy) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- the handlers ------------------------------------------------------------------------------

void FQXMain::MDIForm_OLEDragOver(const qx::win::DataObject& Data, qint32& Effect, qint16 /*Button*/,
                                  qint16 /*Shift*/, double /*X*/, double /*Y*/, qint16 /*State*/) {
  // Registering again on each call is fine, because the same name gives the same number for the
  // whole Windows session.
  const qint32 items = qx::win::RegisterClipboardFormat(kItemsFormatName);
  if (Data.GetFormat(items) || Data.GetFormat(qx::win::vbCFText) || Data.GetFormat(qx::win::vbCFRTF) ||
      Data.GetFormat(qx::win::vbCFFiles))
    Effect &= qx::win::vbDropEffectCopy;
  else
    Effect = qx::win::vbDropEffectNone;
}

void FQXMain::MDIForm_OLEDragDrop(const qx::win::DataObject& Data, qint32& Effect, qint16 /*Button*/,
                                  qint16 /*Shift*/, double /*X*/, double /*Y*/) {
  // The first matching format wins, so the order of the tests matters: the private item format
  // comes before rich text, and rich text before plain text, because a source often offers several
  // at once. Marked text and item links are therefore looked at only when the source offers no
  // rich text.
  try {
    QCoreApplication::processEvents();
    Effect = qx::win::vbDropEffectNone;
    const qint32 items = qx::win::RegisterClipboardFormat(kItemsFormatName);
    if (Data.GetFormat(items)) {
      // The items are not opened during the drop; ProcessPendingDrop takes them from this field
      // later.
      m_pendingDrop = GetDropText(Data, items);
      Effect = qx::win::vbDropEffectCopy;
    } else if (Data.GetFormat(qx::win::vbCFRTF)) {
      showDroppedText(QStringLiteral("RTF:"), true, Data.GetData(qx::win::vbCFRTF).toString());
      Effect = qx::win::vbDropEffectCopy;
    } else if (Data.GetFormat(qx::win::vbCFText)) {
      const QString text = Data.GetData(qx::win::vbCFText).toString();
      if (text.startsWith(kItemsTextMarker))
        m_pendingDrop = text.mid(kItemsTextMarker.size());
      else if (IsItemLink(text))
        FollowItemLink(text);  // a link copied from an item (Copy Link) opens the item
      else
        showDroppedText(QStringLiteral("Text:"), false, text);
      Effect = qx::win::vbDropEffectCopy;
    } else if (Data.GetFormat(qx::win::vbCFFiles)) {
      // Text files each get a display of their own inside the loop, while XML files are gathered
      // so that one import call handles them together.
      QStringList xmlFiles;
      for (const QString& path : Data.Files()) {
        const QString lower = path.toLower();
        if (hasEnding(lower, textFileEndings())) {
          const qx::com::Ptr<QXDisplay> display = qx::com::makePtr<QXDisplay>();
          display->StartLog(LocalString(kStringFileCaption) + path, QString(), 0, kDisplayDockState, 0);
          display->LoadFile(path);
          display->StopLog(1);
          Effect = qx::win::vbDropEffectCopy;
        } else if (lower.endsWith(QStringLiteral(".xml"))) {
          xmlFiles << path;
        }
      }
      if (!xmlFiles.isEmpty())
        ImportDroppedXmlFiles(xmlFiles, kCollisionMode, true, true);
    }
  } catch (const ComError& e) {
    // Shown directly, also in quiet mode: the user has just dropped something.
    qx::win::MsgBox(e.description(), qx::win::vbCritical, LocalString(kStringDropErrorTitle));
  }
}

void FQXMain::showDroppedText(const QString& caption, bool rtf, const QString& content) {
  const qx::com::Ptr<QXDisplay> display = qx::com::makePtr<QXDisplay>();
  display->StartLog(caption, QString(), 0, kDisplayDockState, 0);
  if (rtf) display->SetRTF(content);
  else display->SetText(content);
  display->StopLog(1);
}

// Returns an empty string when the format is not offered, which ProcessPendingDrop treats as no
// pending drop.
QString FQXMain::GetDropText(const qx::win::DataObject& Data, qint32 format) const {
  if (!Data.GetFormat(format)) return {};
  // The bytes are 16-bit characters (an odd last byte is a character of its own).
  QByteArray bytes = Data.GetData(format).toByteArray();
  // Five bytes become six here and so three characters; without the added zero the division by two
  // would lose the fifth byte.
  if (bytes.size() % 2) bytes.append('\0');
  // This constructor copies the characters, so the text does not depend on the byte array after
  // the return.
  const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  return TrimAtNull(text);
}

// Opens what the last drop left behind. An id other than 0 opens that item, an id of 0 with a type
// opens a diagram of that type, and an id and type of 0 ask the user for a new item of the class.
void FQXMain::ProcessPendingDrop() {
  if (m_pendingDrop.isEmpty()) return;
  const QString items = m_pendingDrop;
  // Cleared before anything is opened, so that a nested call does not open the same items again,
  // and a drop arriving meanwhile is not wiped out afterwards. The local copy is still needed for
  // the log line.
  m_pendingDrop.clear();

  QList<DroppedItem> dropped;
  const bool whole = readDroppedItems(items, &dropped);
  for (const DroppedItem& item : dropped) {
    if (item.id != 0) {
      browserCalls().OpenItemFromBrowser(item.itemClass, item.type, item.id, false, false, 0);
    } else if (item.type != 0) {
      browserCalls().OpenDiagramTimed(item.itemClass, item.type, QString());
    } else {
      // Without a classic explorer window the main window shows its own dialog through
      // NewFormRequested.
      if (QWidget* browser = commandBarsState().gClassicExplorerForm.data()) {
        qint32 kind = item.itemClass;
        paneOf<ClassicExplorerPane>(browser).NewRequested(kind);
      } else {
        NewFormRequested(item.itemClass);
      }
      ProcessPendingDrop();  // a drop that arrived meanwhile
    }
  }
  // Items read before the faulty number have already been opened by now; the log keeps the whole
  // text, not just the part that failed.
  if (!whole) WriteLog(QStringLiteral("QX Ole Drop Error. Data is ") + items);
}

}  // namespace qx::main
