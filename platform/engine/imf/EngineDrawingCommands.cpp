// Pictures on symbols, symbol depictions, groups and the free drawing objects of a diagram (the
// drawing tools). What these commands change lives in the symbols' fields (DiagramDrawing.h),
// saved with the diagram; each change is one undo step of the diagram's window.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/Metamodel.h"
#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramPictures.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace qx::engine {
namespace drawingcommands {

using namespace imf;
using namespace drawing;

namespace {

// Command ids.
constexpr qint32 kInsertPicture = 516, kReplacePicture = 517, kCropPicture = 514, kResetPicture = 515;
// scalePercent turns these three ids into 50, 100 and 200; any id it does not know counts as 100.
constexpr qint32 kScale50 = 220, kScale100 = 221, kScale200 = 222;
// The id kPictureBorder hides the flag of the same name in the drawing namespace. Where the flag
// is meant it has to be written drawing::kPictureBorder, as flagOf does; the bare name compiles
// too but gives 98, the command id.
constexpr qint32 kTransparentBackground = 97, kPictureBorder = 98, kStretchToSymbol = 99;
constexpr qint32 kSymbolDepiction = 355, kChooseDepiction = 356;
constexpr qint32 kGroup = 2008, kUngroup = 2019;
constexpr qint32 kSelectTool = 2090, kRubberBandTool = 240, kConnectMode = 183;

// The drawing tools and the free drawing type each draws.
const QHash<qint32, qint32>& toolTypes() {
  // The ids here and the chooseTool rows of kDrawingCommands go together: a new tool needs an
  // entry in both. An id that is not in this table gives type 0 from value(), which toolOff passes
  // to the metamodel and toolChecked takes as no tool.
  static const QHash<qint32, qint32> tools{{2088, kDrawnText},     {2020, kDrawnConnector},        {2089, kFreeLine},
                                           {2095, kDrawnRectangle}, {2137, kDrawnRoundedRectangle}, {2092, kDrawnEllipse},
                                           {2094, kDrawnPolygon},   {2093, kDrawnArc},              {2096, kPictureFrame},
                                           {2091, kNote}};
  return tools;
}

const QString kPictureFilter = QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.svg)");

// Null when no diagram is active or the state has none under the handle. The pointer is fetched
// anew after steps that may close or replace the diagram, such as a file dialog; do not carry an
// old one across them.
OpenDiagram* current() {
  const qint32 h = state().currentDiagram();
  return h ? state().diagram(h) : nullptr;
}

const Metamodel* meta() { return ency() ? &ency()->metamodel() : nullptr; }

// Answers IME_OK although nothing was done: the user has read the reason, so the command counts as
// handled. IME_NOPERMISSION is kept for the silent case of no active diagram.
qint32 told(const QString& caption, const QString& why) {
  qx::win::MsgBox(why, qx::win::vbExclamation, caption);
  return IME_OK;
}

// The selected nodes (pictures and depictions go on nodes, not on lines).
QList<qint32> selectedNodes(const OpenDiagram& d) {
  // Handles the document does not know are dropped along with the lines, so callers may use
  // symbol(h) on the result without a null test. The order of the selection is kept, which makes
  // first() the first selected node.
  QList<qint32> nodes;
  for (qint32 h : d.selection)
    if (const DiagramSymbol* s = d.document.symbol(h); s && !s->isLine()) nodes << s->handle;
  return nodes;
}

QList<qint32> selectedWithPictures(const OpenDiagram& d) {
  QList<qint32> pictured;
  // Dereferencing symbol(h) is sound here because selectedNodes returns only handles it has just
  // found in the same document.
  for (qint32 h : selectedNodes(d))
    if (d.document.symbol(h)->fields.contains(kPictureField)) pictured << h;
  return pictured;
}

// One recorded change of the symbols; a refusal is told to the user.
qint32 changeAll(const QString& caption, const QList<qint32>& symbols, const std::function<bool(DiagramSymbol&, Error*)>& f) {
  // The callback f gets one symbol at a time and returns false, with the Error filled, to refuse.
  // Wrapping changeSymbols in recorded is what makes a change of many symbols a single undo step
  // under the caption. The menus are brought up to date only after success, since a refusal ends
  // at the message.
  const qint32 h = state().currentDiagram();
  Error e;
  if (!DiagramOps::recorded(h, caption, [&](Error* err) { return DiagramOps::changeSymbols(h, symbols, f, caption, err); }, &e))
    return told(caption, e.message);
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// ---- pictures ----------------------------------------------------------------------------------

QString pictureOff(qint32) {
  // Like the other functions ending in Off, this returns the reason why the command is off, and an
  // empty string when it may run. insertPicture and cropPicture also use the text as their
  // message.
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  return selectedWithPictures(*d).isEmpty() ? QStringLiteral("None of the selected symbols has a picture.") : QString();
}

QString insertPictureOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  // A selection of lines alone is refused, but nodes and lines together pass: selectedNodes leaves
  // the lines out and the picture goes on the nodes.
  if (!d->selection.isEmpty() && selectedNodes(*d).isEmpty())
    return QStringLiteral("A picture goes on a symbol, not on a line: select a symbol, or nothing for a new picture frame.");
  // With nothing selected the command makes a picture frame, so it needs a metamodel that lets
  // this diagram type hold one. Without that, a symbol has to be selected.
  if (d->selection.isEmpty() && !(meta() && meta()->diagramHolds(d->document.type(), kPictureFrame)))
    return QStringLiteral("Select the symbol to put the picture on.");
  return {};
}

// The size a symbol takes to show a picture whole at a scale, kept within the diagram's range.
QSize shownSize(const QSize& picture, qint32 percent) {
  // The product is formed in 64 bits so that a large picture times 200 cannot overflow, and the
  // division drops fractions: 301 pixels at 50 % give 150.
  const qint64 w = qint64(picture.width()) * percent / 100, h = qint64(picture.height()) * percent / 100;
  // Each side is clamped on its own, so proportions can change at the limits: 10 by 100 at 50 %
  // would be 5 by 50 and becomes 8 by 50.
  return QSize(int(std::clamp<qint64>(w, 8, 20000)), int(std::clamp<qint64>(h, 8, 20000)));
}

// Puts the picture on a symbol: a new picture is shown whole, uncropped, at its own size.
bool putPicture(DiagramSymbol& s, const QString& stored) {
  // The old crop has to go because it is given in pixels of the old picture and could lie outside
  // the new one. The flags field is left alone, so a replaced picture keeps its transparency,
  // border and stretch settings. The result is true so that change callbacks can return it
  // directly.
  s.fields.insert(kPictureField, stored);
  s.fields.remove(kPictureCropField);
  s.fields.remove(kPictureScaleField);
  return true;
}

// Serves both commands. Replace works on the selected symbols that have a picture already; Insert
// works on all selected nodes, or makes a frame when nothing is selected.
qint32 insertPicture(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QString caption = command == kReplacePicture ? QStringLiteral("Replace Picture") : QStringLiteral("Insert Picture");
  QString path;
  // Cancelling the dialog is a normal end and not an error, hence IME_OK.
  if (engineDialogs().openFile(caption, kPictureFilter, &path) != EngineDialogs::Answer::Ok) return IME_OK;
  QImage image;
  QString why, stored;
  // The file is read and encoded once, before anything is recorded, so an unreadable picture
  // leaves the diagram and its undo steps untouched. All targets then get the same stored text.
  if (!readPictureFile(path, &image, &why) || !encodePicture(image, &stored, &why)) return told(caption, why);
  // The dialog may have let the active diagram change or close, so the pointer, the handle and the
  // targets are all taken after it.
  d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 h = state().currentDiagram();
  const QList<qint32> targets = command == kReplacePicture ? selectedWithPictures(*d) : selectedNodes(*d);
  if (!targets.isEmpty())
    return changeAll(caption, targets, [&](DiagramSymbol& s, Error*) { return putPicture(s, stored); });
  if (command == kReplacePicture) return told(caption, pictureOff(command));
  // Nothing selected: a new picture frame the picture's size (at most 400 units each way).
  const QSize natural = image.size().scaled(QSize(400, 400), Qt::KeepAspectRatio).boundedTo(image.size());
  // The size just computed shrinks large pictures but does not enlarge small ones. A picture of
  // 1000 by 500 becomes 400 by 200; one of 100 by 50 is first scaled up to 400 by 200 and then
  // bounded by its own size, back to 100 by 50.
  const QRect spot = DiagramOps::freeSpot(d->document, natural);
  qint32 made = 0;
  Error e;
  // Creating the frame and filling it happen inside one recorded call, so a single undo takes back
  // both.
  const bool ok = DiagramOps::recorded(h, caption, [&](Error* err) {
    // A result of 0 means the frame was not created; the && below then skips the change, and err
    // still holds the reason from createSymbol.
    made = DiagramOps::createSymbol(h, kPictureFrame, QString(), spot, err);
    return made && DiagramOps::change(h, made, [&](DiagramSymbol& s, Error*) {
      putPicture(s, stored);
      // The frame can be smaller than the picture because of the 400 unit limit, so a new frame
      // starts with the stretch flag set.
      s.fields.insert(kPictureFlagsField, QString::number(kPictureStretch));
      return true;
    }, err);
  }, &e);
  if (!ok) return told(caption, e.message);
  // Done after the recorded call has succeeded, when made is known to name a symbol that exists.
  DiagramOps::setSelection(h, {made});
  return IME_OK;
}

qint32 cropPicture(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QList<qint32> targets = selectedWithPictures(*d);
  if (targets.isEmpty()) return told(QStringLiteral("Crop"), pictureOff(0));
  // The prompt shows the size and present crop of the first target only. The answer applies to all
  // targets, whose pictures may have other sizes, so each is checked again inside the change.
  const DiagramSymbol* first = d->document.symbol(targets.first());
  const QSize size = symbolPicture(*first).size();
  const QRect now = pictureCrop(*first, size);
  qx::ui::PromptRequest ask;
  ask.caption = QStringLiteral("Crop");
  ask.prompt = QStringLiteral("The part of the picture (%1 by %2 pixels) to show: left, top, width, height in pixels:")
                   .arg(size.width())
                   .arg(size.height());
  ask.initial = QStringLiteral("%1, %2, %3, %4").arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height());
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (!answer.confirmed) return IME_OK;
  // Commas, semicolons and white space in any mix separate the numbers, so "10, 20;30 40" gives
  // four parts.
  const QStringList parts = answer.text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
  QList<int> n;
  for (const QString& p : parts) {
    bool ok = false;
    const int v = p.toInt(&ok);
    // Reading stops at the first part that is not a whole number: "10, a, 5, 5" leaves one number,
    // and the count test below turns it down.
    if (!ok) break;
    n << v;
  }
  if (n.size() != 4 || n[0] < 0 || n[1] < 0 || n[2] < 1 || n[3] < 1)
    return told(ask.caption, QStringLiteral("Type four whole numbers: left, top, width and height, each width and height at least 1."));
  const QRect crop(n[0], n[1], n[2], n[3]);
  return changeAll(ask.caption, targets, [&](DiagramSymbol& s, Error* e) {
    // The bounds come from this symbol's own picture. For a picture 100 pixels wide, left 60 with
    // width 40 just fits (pixels 60 to 99), while width 50 reaches pixel 109 and is refused with
    // the numbers in the message.
    const QRect whole(QPoint(0, 0), symbolPicture(s).size());
    if (!whole.contains(crop))
      return fail(e, ErrorCode::InvalidValue,
                  QStringLiteral("The part %1, %2, %3, %4 lies outside the picture of %5 by %6 pixels.")
                      .arg(crop.x()).arg(crop.y()).arg(crop.width()).arg(crop.height()).arg(whole.width()).arg(whole.height()));
    // A crop equal to the whole picture is stored as no field at all, the same state putPicture
    // and resetPicture leave. The crop is kept as four numbers separated by spaces.
    if (crop == whole) s.fields.remove(kPictureCropField);
    else s.fields.insert(kPictureCropField, QStringLiteral("%1 %2 %3 %4").arg(crop.x()).arg(crop.y()).arg(crop.width()).arg(crop.height()));
    return true;
  });
}

qint32 scalePercent(qint32 command) { return command == kScale50 ? 50 : command == kScale200 ? 200 : 100; }

// The picture at the scale; the symbol takes the size that shows it whole, keeping its centre.
qint32 scalePicture(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 percent = scalePercent(command);
  return changeAll(QStringLiteral("Scale %1 %").arg(percent), selectedWithPictures(*d), [&](DiagramSymbol& s, Error*) {
    // A scale of 100 is expressed by the absence of the field. scaleChecked relies on pictureScale
    // giving 100 for such a symbol.
    if (percent == 100) s.fields.remove(kPictureScaleField);
    else s.fields.insert(kPictureScaleField, QString::number(percent));
    // The present box is read before setSymbolRect overwrites it, as its centre is where the new
    // box goes.
    const QRect box = symbolRect(s.data);
    // The new size comes from the picture and not from the present box, so earlier resizing of the
    // symbol has no effect on it. If shownPicture gives 200 by 100 pixels, 50 % makes the box 100
    // by 50 and 200 % makes it 400 by 200.
    QRect fitted(QPoint(), shownSize(shownPicture(s).size(), percent));
    fitted.moveCenter(box.center());
    setSymbolRect(s.data, fitted);
    return true;
  });
}

bool scaleChecked(qint32 command) {
  const OpenDiagram* d = current();
  const QList<qint32> pictured = d ? selectedWithPictures(*d) : QList<qint32>();
  // The test for an empty list is needed because all_of is true for an empty range: without it the
  // scales would be ticked when no picture is selected. A selection with mixed scales ticks none
  // of them.
  return !pictured.isEmpty() && std::all_of(pictured.cbegin(), pictured.cend(), [&](qint32 h) {
    return pictureScale(*d->document.symbol(h)) == scalePercent(command);
  });
}

qint32 resetPicture(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // Takes away the settings but keeps the picture itself, and does not touch the box, so a symbol
  // resized by scalePicture stays at that size.
  return changeAll(QStringLiteral("Reset Picture"), selectedWithPictures(*d), [](DiagramSymbol& s, Error*) {
    s.fields.remove(kPictureCropField);
    s.fields.remove(kPictureScaleField);
    s.fields.remove(kPictureFlagsField);
    return true;
  });
}

qint32 flagOf(qint32 command) {
  // Any id other than the first two falls through to the stretch flag, so a further toggle needs
  // its own case here as well as a caption in togglePictureFlag.
  return command == kTransparentBackground ? kPictureTransparent : command == kPictureBorder ? drawing::kPictureBorder : kPictureStretch;
}

bool flagChecked(qint32 command) {
  const OpenDiagram* d = current();
  const QList<qint32> pictured = d ? selectedWithPictures(*d) : QList<qint32>();
  // Ticked only when all selected pictures have the flag. togglePictureFlag takes its direction
  // from this answer, so a change here changes what the command does.
  return !pictured.isEmpty() && std::all_of(pictured.cbegin(), pictured.cend(), [&](qint32 h) {
    return pictureFlags(*d->document.symbol(h)) & flagOf(command);
  });
}

// Turns the picture's setting on for every selected picture, or off when all have it.
qint32 togglePictureFlag(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // The direction is settled once, before the change, so that all symbols end up alike. With two
  // bordered pictures and one plain, the first run borders all three and the next removes all
  // three borders.
  const bool on = !flagChecked(command);
  const qint32 flag = flagOf(command);
  static const QHash<qint32, QString> captions{{kTransparentBackground, QStringLiteral("Transparent Background")},
                                               {kPictureBorder, QStringLiteral("Border")},
                                               {kStretchToSymbol, QStringLiteral("Stretch to Symbol")}};
  return changeAll(captions.value(command), selectedWithPictures(*d), [&](DiagramSymbol& s, Error*) {
    // Works from each symbol's own flags and alters one bit, so its other picture settings
    // survive.
    const qint32 flags = on ? pictureFlags(s) | flag : pictureFlags(s) & ~flag;
    // No flags set is stored as no field, as after Reset Picture.
    if (flags) s.fields.insert(kPictureFlagsField, QString::number(flags));
    else s.fields.remove(kPictureFlagsField);
    return true;
  });
}

// ---- depictions ---------------------------------------------------------------------------------

// The one symbol type of the selected nodes, or nullptr (with the reason) when there is none.
const MetaType* selectedType(const OpenDiagram& d, QString* why) {
  // A result that is not null also promises that at least one node is selected and that the type
  // has depictions; chooseDepiction builds on both. The text in why is written only when the
  // result is null.
  const QList<qint32> nodes = selectedNodes(d);
  const Metamodel* mm = meta();
  if (nodes.isEmpty() || !mm) {
    *why = QStringLiteral("Select a symbol.");
    return nullptr;
  }
  const qint32 type = d.document.symbol(nodes.first())->type();
  // All nodes are compared with the first one. A mixed selection is refused because the list of
  // depictions to offer belongs to one type.
  for (qint32 h : nodes)
    if (d.document.symbol(h)->type() != type) {
      *why = QStringLiteral("Select symbols of one type: depictions belong to a symbol type.");
      return nullptr;
    }
  const MetaType* t = mm->type(kSymbolClass, type);
  // A type the metamodel does not know is treated like one without depictions and is named by its
  // number in the message.
  if (!t || t->depictions.isEmpty()) {
    *why = QStringLiteral("Symbols of the type \"%1\" have no other depictions.").arg(t ? t->name : QString::number(type));
    return nullptr;
  }
  return t;
}

QString depictionOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  QString why;
  return selectedType(*d, &why) ? QString() : why;
}

bool depictionChecked(qint32) {
  const OpenDiagram* d = current();
  if (!d) return false;
  const QList<qint32> nodes = selectedNodes(*d);
  // Looks at the selected nodes alone, although Symbol Depiction changes all symbols of the type.
  // Choose Depiction has no tick in the table.
  return !nodes.isEmpty() && std::all_of(nodes.cbegin(), nodes.cend(), [&](qint32 h) {
    return d->document.symbol(h)->fields.contains(kDepictionField);
  });
}

// Choose Depiction: the look of the selected symbols; Symbol Depiction: of every symbol of
// their type on the diagram. The depiction's colours become the symbols' own (formatting can
// change them again); the type's own look brings back the type's colours.
qint32 chooseDepiction(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QString caption = command == kSymbolDepiction ? QStringLiteral("Symbol Depiction") : QStringLiteral("Choose Depiction");
  QString why;
  const MetaType* t = selectedType(*d, &why);
  // The same test as in depictionOff is made again here, since the pointer is needed and the first
  // selected node is used below without a check.
  if (!t) return told(caption, why);
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = caption;
  ask.prompt = command == kSymbolDepiction
                   ? QStringLiteral("How every %1 of this diagram is drawn:").arg(t->name)
                   : QStringLiteral("How the selected %1 is drawn:").arg(t->name);
  const QString own = QStringLiteral("%1 (its own look)").arg(t->name);
  // Number 0 stands for the type's own look and number i + 1 for depictions[i]. The lookup after
  // the prompt subtracts the 1 again, so both places have to change together.
  ask.items << qMakePair(own, 0);
  for (qsizetype i = 0; i < t->depictions.size(); ++i) ask.items << qMakePair(t->depictions[i].name, qint32(i + 1));
  // The list opens on the look of the first selected node, even if the others have different ones.
  const QString chosenNow = d->document.symbol(selectedNodes(*d).first())->fields.value(kDepictionField);
  ask.initial = chosenNow.isEmpty() ? own : chosenNow;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  // The range test protects the index into depictions: with three depictions the numbers 0 to 3
  // are accepted and anything else ends the command without a change.
  if (!answer.confirmed || answer.number < 0 || answer.number > t->depictions.size()) return IME_OK;
  const MetaDepiction* chosen = answer.number ? &t->depictions[answer.number - 1] : nullptr;
  QList<qint32> targets = selectedNodes(*d);
  // Symbol Depiction drops the selection as its target and gathers the symbols of the type from
  // the whole document. The selection then served only to tell the type.
  if (command == kSymbolDepiction) {
    targets.clear();
    for (const DiagramSymbol& s : d->document.symbols())
      if (s.type() == t->number) targets << s.handle;
  }
  return changeAll(caption, targets, [&](DiagramSymbol& s, Error*) {
    // A value of -1 means there is no colour to set, and the symbol then keeps the one it has.
    // That happens when the type's own look is chosen and the type has no colour switched on.
    const qint32 pen = chosen ? chosen->pen : (t->drawing.penColorOn ? t->drawing.penColor : -1);
    const qint32 fill = chosen ? chosen->fill : (t->drawing.fillColorOn ? t->drawing.fillColor : -1);
    // The depiction is stored by its name and not by its place in the list.
    if (chosen) s.fields.insert(kDepictionField, chosen->name);
    else s.fields.remove(kDepictionField);
    if (pen >= 0) s.data.pen = SymbolColour{true, pen};
    if (fill >= 0) s.data.fill = SymbolColour{true, fill};
    return true;
  });
}

// ---- groups -------------------------------------------------------------------------------------

QString groupOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  // Counts whatever is selected, lines included, unlike the picture commands.
  if (d->selection.size() < 2) return QStringLiteral("Select two or more symbols to group.");
  // Group number 0 means the symbol is in no group. Selected symbols with groups 3 and 3 are
  // refused as one group already, while 3 and 0, or 3 and 4, can still be grouped.
  const qint32 g = groupOf(*d->document.symbol(d->selection.first()));
  if (g && std::all_of(d->selection.cbegin(), d->selection.cend(),
                       [&](qint32 h) { return groupOf(*d->document.symbol(h)) == g; }))
    return QStringLiteral("The selected symbols are already one group.");
  return {};
}

QString ungroupOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  // One grouped symbol in the selection is enough to turn Ungroup on; the command itself skips the
  // others.
  return std::any_of(d->selection.cbegin(), d->selection.cend(), [&](qint32 h) { return groupOf(*d->document.symbol(h)) != 0; })
             ? QString()
             : QStringLiteral("None of the selected symbols is in a group.");
}

qint32 group(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // The command asks for the reason itself, so the rule holds even when it is run without the menu
  // having tested it.
  if (const QString why = groupOff(kGroup); !why.isEmpty()) return told(QStringLiteral("Group"), why);
  // The number is fetched once, before the change, because sharing it is what makes the symbols a
  // group. It replaces any number a symbol had, so groups do not nest, and members of an old group
  // that are not selected keep the old number.
  const QString number = QString::number(newGroupNumber(d->document));
  return changeAll(QStringLiteral("Group"), d->selection, [&](DiagramSymbol& s, Error*) {
    s.fields.insert(kGroupField, number);
    return true;
  });
}

qint32 ungroup(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // Only the selected members leave their group. Others with the same number stay in it.
  QList<qint32> grouped;
  for (qint32 h : d->selection)
    if (groupOf(*d->document.symbol(h))) grouped << h;
  if (grouped.isEmpty()) return told(QStringLiteral("Ungroup"), ungroupOff(kUngroup));
  return changeAll(QStringLiteral("Ungroup"), grouped, [](DiagramSymbol& s, Error*) {
    s.fields.remove(kGroupField);
    return true;
  });
}

// ---- the tools and modes of the view --------------------------------------------------------------

void setModes(OpenDiagram& d, bool rubberBand, bool connect) {
  // Callers pass at most one of the two as true, which keeps rubber band and connecting from being
  // on together.
  setViewMode(d, ViewMode::RubberBand, rubberBand);
  setViewMode(d, ViewMode::Connect, connect);
}

qint32 chooseMode(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 h = state().currentDiagram();
  // The drawing tool is put away first, as a tool and a mode exclude each other; modeChecked and
  // chooseTool count on the same rule. The diagram is then looked up again before its modes are
  // set.
  DiagramOps::setDrawTool(h, 0);
  d = current();
  if (!d) return IME_NOPERMISSION;
  // Select switches both modes off. The other two commands are toggles: choosing the active mode
  // again ends it, and choosing one ends the other.
  if (command == kSelectTool) {
    setModes(*d, false, false);
    state().callHost(QStringLiteral("StatusTextCallback"),
                     {1, QStringLiteral("Click a symbol to select it; drag around symbols to select several.")});
  }
  else if (command == kRubberBandTool) setModes(*d, !viewMode(*d, ViewMode::RubberBand), false);
  else setModes(*d, false, !viewMode(*d, ViewMode::Connect));
  EngineMenus::instance().updateStates();
  return IME_OK;
}

bool modeChecked(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return false;
  const bool band = viewMode(*d, ViewMode::RubberBand), connect = viewMode(*d, ViewMode::Connect);
  if (command == kRubberBandTool) return band;
  if (command == kConnectMode) return connect;
  // Select has no state of its own: it is ticked when no drawing tool is chosen and neither mode
  // is on.
  return !d->drawTool && !band && !connect;
}

QString toolOff(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return QStringLiteral("No diagram is active.");
  const qint32 type = toolTypes().value(command);
  const Metamodel* mm = meta();
  // Two reasons are told apart: the metamodel knows the type but this diagram type may not hold
  // it, or there is no metamodel or no such type in it.
  if (!mm || !mm->diagramHolds(d->document.type(), type)) {
    const MetaType* t = mm ? mm->type(kSymbolClass, type) : nullptr;
    return t ? QStringLiteral("Diagrams of this type cannot hold a %1.").arg(t->name)
             : QStringLiteral("The encyclopedia's metamodel has no symbol type for this drawing tool.");
  }
  return {};
}

// A drawing tool: the next drag in the diagram draws its object; chosen again, back to selecting.
qint32 chooseTool(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  if (const QString why = toolOff(command); !why.isEmpty()) return told(QStringLiteral("Drawing"), why);
  const qint32 type = toolTypes().value(command);
  // A drawing tool ends both modes, the counterpart of chooseMode putting the tool away.
  setModes(*d, false, false);
  Error e;
  // Type 0 means no tool. If the ellipse tool is active and chosen again, 0 is passed and the view
  // goes back to selecting.
  if (!DiagramOps::setDrawTool(state().currentDiagram(), d->drawTool == type ? 0 : type, &e))
    return told(QStringLiteral("Drawing"), e.message);
  EngineMenus::instance().updateStates();
  return IME_OK;
}

bool toolChecked(qint32 command) {
  const OpenDiagram* d = current();
  // The test that a tool is active has to come first: an id absent from toolTypes gives 0, which
  // would otherwise equal the idle state and show a tick.
  return d && d->drawTool && d->drawTool == toolTypes().value(command);
}

constexpr const char* kOnPictures = "diagram writable selection";
// Used where a command makes sense without a selection. Insert Picture is such a case, since it
// makes a frame when nothing is selected.
constexpr const char* kOnDrawing = "diagram writable";

// A row holds the id, the function to run, the words for its conditions, the function giving the
// reason it is off, and the one that tells whether it is ticked. Several ids share a function,
// which tells them apart by the id it receives.
constexpr EngineCommandRow kDrawingCommands[] = {
    // Pictures on symbols.
    {kInsertPicture, insertPicture, kOnDrawing, insertPictureOff},
    {kReplacePicture, insertPicture, kOnPictures, pictureOff},
    {kCropPicture, cropPicture, kOnPictures, pictureOff},
    {kScale50, scalePicture, kOnPictures, pictureOff, scaleChecked},
    {kScale100, scalePicture, kOnPictures, pictureOff, scaleChecked},
    {kScale200, scalePicture, kOnPictures, pictureOff, scaleChecked},
    {kResetPicture, resetPicture, kOnPictures, pictureOff},
    {kTransparentBackground, togglePictureFlag, kOnPictures, pictureOff, flagChecked},
    {kPictureBorder, togglePictureFlag, kOnPictures, pictureOff, flagChecked},
    {kStretchToSymbol, togglePictureFlag, kOnPictures, pictureOff, flagChecked},
    // Depictions.
    {kSymbolDepiction, chooseDepiction, kOnPictures, depictionOff, depictionChecked},
    {kChooseDepiction, chooseDepiction, kOnPictures, depictionOff},
    // Groups.
    {kGroup, group, kOnPictures, groupOff},
    {kUngroup, ungroup, kOnPictures, ungroupOff},
    // The view's modes and the drawing tools.
    {kSelectTool, chooseMode, "diagram", nullptr, modeChecked},
    {kRubberBandTool, chooseMode, "diagram", nullptr, modeChecked},
    {kConnectMode, chooseMode, kOnDrawing, nullptr, modeChecked},
    {2088, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2020, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2089, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2095, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2137, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2092, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2094, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2093, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2096, chooseTool, kOnDrawing, toolOff, toolChecked},
    {2091, chooseTool, kOnDrawing, toolOff, toolChecked},
};

}  // namespace
}  // namespace drawingcommands

// The one function here that can be called from other sources; the rest sits in an unnamed
// namespace. The array it hands out has static storage, so it outlasts the call.
EngineCommandTable drawingCommands() { return drawingcommands::kDrawingCommands; }

}  // namespace qx::engine
