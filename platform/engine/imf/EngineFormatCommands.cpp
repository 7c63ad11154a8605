// Formatting the selected symbols: fonts, line styles, fills, text position, size, shadow, the diagram's background and grid settings, rotating and flipping, resetting the format, styles, the format painter and format files.
//
// Every change of symbols is one DiagramOps::changeSymbols step (undone and redone in the
// diagram's window, kept when the diagram is saved; the shell hears TRANSFORMED for each
// symbol, so that the Symbol Style band and the panes follow). The look itself is
// SymbolFormat's; the dialogs are built here, each named for tests to script it.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/Metamodel.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace formatcommands {

using namespace imf;

namespace {

// ---- command ids -------------------------------------------------------------------------
enum : qint32 {
  // The ids come to the handlers as their argument, so one handler can serve several rows:
  // toggleEmphasis, resizeFont, flip and applyCopied tell their commands apart by these values.
  // kFont and kFontToo open the same dialog.
  kFont = 24, kFontToo = 7, kBold = 15, kItalic = 16, kUnderline = 17, kResetFont = 130, kGrowFont = 10018,
  kShrinkFont = 10019, kClearFormatting = 10021,
  kLineStyle = 32, kFill = 33, kTextPosition = 25, kSize = 106, kShadow = 31, kBackground = 26, kGridSettings = 56,
  kRotate = 398, kFlipHorizontal = 58, kFlipVertical = 59, kResetFormat = 417,
  kFormatPainter = 27, kCopyStyle = 571, kApplyStyle = 572, kApplyFont = 573, kApplyColours = 574,
  kApplyLineStyle = 575, kApplySize = 576, kApplyTextPosition = 577, kResetStyles = 578, kApplyToDiagram = 579,
  kApplyToType = 580,
  kLoadFormat = 21, kApplyFormatFile = 22, kSaveFormatAs = 23, kEditFormatFile = 34, kFormatSymbol = 35,
  kDefaultFormat = 357,
};

// What a style is, apart from the symbol's size (Apply Size gives that).
constexpr qint32 kStyleParts = kFormatAll & ~kFormatSize;
const QString kFormatFilter = QStringLiteral("Format files (*.qxf *.xml)");

// ---- the diagram and its selection -------------------------------------------------------

OpenDiagram* current() {
  // A current handle of 0 means that no diagram is current. Callers must test the result for null
  // before they read the document or the selection.
  const qint32 h = state().currentDiagram();
  return h ? state().diagram(h) : nullptr;
}

// The list follows the order of the selection, and a selected handle without a symbol in the
// document is skipped. Dialogs that start from one symbol's look take first(), so it is the first
// selected symbol that sets their opening values. The pointers lead into the document, not to
// copies.
QList<const DiagramSymbol*> selected(bool nodesOnly = false) {
  QList<const DiagramSymbol*> out;
  if (const OpenDiagram* d = current())
    for (const qint32 h : d->selection)
      if (const DiagramSymbol* s = d->document.symbol(h); s && (!nodesOnly || !s->isLine())) out << s;
  return out;
}

// DiagramOps::changeSymbols takes handles, so a list of symbols is turned into handles before it
// is handed to change().
QList<qint32> handlesOf(const QList<const DiagramSymbol*>& symbols) {
  QList<qint32> out;
  for (const DiagramSymbol* s : symbols) out << s->handle;
  return out;
}

// The window that dialogs are shown over; null when the current diagram has no view, and showModal
// is then given no owner.
QWidget* owner() {
  DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  return view ? view->window() : nullptr;
}

// Returns IME_OK so that a handler can end with "return told(...)": the user has already read the
// reason, and the caller of the command gets no error code on top of it.
qint32 told(const QString& caption, const QString& message) {
  qx::win::MsgBox(message, qx::win::vbExclamation, caption);
  return IME_OK;
}

// One undo step over the symbols: f changes a copy of each; a refusal is told.
qint32 change(const QString& caption, const QList<qint32>& symbols, const std::function<void(DiagramSymbol&)>& f) {
  // Without a diagram the caller gets an error code, but an empty list of symbols is a success
  // that makes no undo step. Handlers may therefore pass on whatever their filter leaves.
  const qint32 h = state().currentDiagram();
  if (!h || !state().diagram(h)) return IME_DIAGNOCURRENT;
  if (symbols.isEmpty()) return IME_OK;
  Error e;
  // f returns nothing, so the comma expression reports success for each symbol. A refusal can only
  // come from changeSymbols itself, which gives its reason in e.
  if (!DiagramOps::changeSymbols(h, symbols, [&](DiagramSymbol& s, Error*) { return f(s), true; }, caption, &e))
    return told(caption, e.message);
  // The check marks and the reasons for being off are worked out from the symbols' formats (Bold,
  // Shadow, Grow Font), so they are asked for again after each change.
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// Null without a metamodel. The reset commands test for it and leave such a symbol as it is.
const MetaType* typeOf(const DiagramSymbol& s) { return metamodel() ? metamodel()->type(kSymbolClass, s.type()) : nullptr; }

// ---- the reasons a command is off --------------------------------------------------------

QString needsNodes(qint32) {
  // An empty string means that the command is available; any other text is the reason it is off. A
  // selection of both nodes and lines passes, and the handlers then work on the nodes alone.
  return selected(true).isEmpty() ? QStringLiteral("Select a symbol that is not a line: lines have no fill, size or place of their own.")
                                  : QString();
}

// ---- dialogs -----------------------------------------------------------------------------

// A dialog of named fields with OK and Cancel.
class FormDialog {
 public:
  // Rows appear in the order in which the fields are added. The object names given here and in
  // add() are what a test finds the widgets by, so renaming one breaks its scripts.
  FormDialog(const char* name, const QString& title) {
    dialog_.setObjectName(QLatin1String(name));
    dialog_.setWindowTitle(title);
    auto* box = new QVBoxLayout(&dialog_);
    form_ = new QFormLayout;
    box->addLayout(form_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
    box->addWidget(buttons);
  }
  // The form layout hands the widget to the dialog as its parent. The returned pointer is not
  // owned by the caller and is good only as long as the FormDialog lives, so values are read
  // before it goes out of scope.
  template <class W>
  W* add(const char* name, const QString& label, W* widget) {
    widget->setObjectName(QLatin1String(name));
    form_->addRow(label, widget);
    return widget;
  }
  QLineEdit* text(const char* name, const QString& label, const QString& value) {
    return add(name, label, new QLineEdit(value));
  }
  // A value outside the range is shown at the nearest limit, and OK then gives that limit back: a
  // width of 0 in a box from 1 to 10000 shows as 1.
  QSpinBox* number(const char* name, const QString& label, int low, int high, int value) {
    auto* spin = new QSpinBox;
    spin->setRange(low, high);
    spin->setValue(std::clamp(value, low, high));
    return add(name, label, spin);
  }
  // An index past the list shows the last item and a negative one the first, so an unexpected
  // stored value still opens the dialog. The list must not be empty, since std::clamp needs its
  // low limit not above its high one.
  QComboBox* choice(const char* name, const QString& label, const QStringList& items, int index) {
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setCurrentIndex(std::clamp(index, 0, int(items.size()) - 1));
    return add(name, label, combo);
  }
  QCheckBox* check(const char* name, const QString& label, bool on) {
    auto* box = new QCheckBox;
    box->setChecked(on);
    return add(name, label, box);
  }
  // False for Cancel and for closing the window. Handlers then return before they read a field, so
  // nothing changes.
  bool run() { return qx::ui::showModal(&dialog_, owner()) == QDialog::Accepted; }

 private:
  QDialog dialog_;
  QFormLayout* form_ = nullptr;
};

// The counterpart of readColour: a colour that is not enabled is written as "auto", which
// readColour turns back into not enabled, so OK without typing keeps the setting.
QString colourEditText(const SymbolColour& c) { return c.enabled ? storeColourName(c.value) : QStringLiteral("auto"); }

// A colour typed as "#rrggbb", or "auto" (or nothing) for the type's own.
bool readColour(const QLineEdit* edit, SymbolColour* colour, QString* bad) {
  // Blanks at the ends are ignored and "auto" is taken in any case. On text that cannot be parsed,
  // the colour stays as it was and bad gets a message with at most the first 40 characters typed.
  const QString text = edit->text().trimmed();
  if (text.isEmpty() || text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
    // Only the flag is cleared; the old value stays behind it. Callers must look at enabled before
    // they use value.
    colour->enabled = false;
    return true;
  }
  qint32 value = 0;
  if (!parseStoreColour(text, &value)) {
    *bad = QStringLiteral("\"%1\" is not a colour: type #rrggbb or auto.").arg(text.left(40));
    return false;
  }
  *colour = SymbolColour{true, value};
  return true;
}

// The index in this list is the dash number in the low four bits of the pen style, so the order
// must not change: "Dash" is 1 and "None" is 5.
const QStringList kDashNames{QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash Dot"),
                             QStringLiteral("Dash Dot Dot"), QStringLiteral("None")};
// The index is cast straight to FillKind in FillFields::read, so the order has to stay that of the
// enum.
const QStringList kFillNames{QStringLiteral("Solid"), QStringLiteral("Gradient"), QStringLiteral("None")};
// The index is cast to LabelPlace in PlaceFields::read; keep the order in step with that enum.
const QStringList kPlaceNames{QStringLiteral("Type's own"), QStringLiteral("Inside"), QStringLiteral("Above"),
                              QStringLiteral("Below"),      QStringLiteral("Left"),   QStringLiteral("Right")};
// Index 0 stands for no alignment bit; 1, 2 and 3 go through alignIndex and alignOfIndex to the
// bits 1, 2 and 4.
const QStringList kAlignNames{QStringLiteral("Type's own"), QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")};

// Bits to list index: 1, 2 and 4 become 1, 2 and 3. Any other value, a mix of bits included, shows
// as "Type's own".
int alignIndex(qint32 textAlign) { return textAlign == 1 ? 1 : textAlign == 2 ? 2 : textAlign == 4 ? 3 : 0; }
// The inverse of alignIndex: index 3 gives 1 << 2, which is 4, and index 0 or a combo box without
// a choice (-1) gives 0.
qint32 alignOfIndex(int index) { return index <= 0 ? 0 : 1 << (index - 1); }

// The pen part of a format dialog (Line Style..., Format Symbol...).
struct PenFields {
  // The widgets belong to the dialog. Members are initialised in the order they are declared here,
  // whatever the constructor's list says, so this order is also the order of the rows.
  QLineEdit* colour;
  QSpinBox* width;
  QComboBox* dash;
  QCheckBox* start;
  QCheckBox* end;
  // Of the pen style, the low four bits are the dash and penWidthOf gives the width. A dash number
  // above 5 is shown as the last item: 7 opens as "None".
  PenFields(FormDialog& f, const SymbolFormat& v, bool lines)
      : colour(f.text("penColour", QStringLiteral("Colour:"), colourEditText(v.pen))),
        width(f.number("penWidth", QStringLiteral("Width:"), 1, 4, penWidthOf(v.penStyle))),
        dash(f.choice("penDash", QStringLiteral("Dash:"), kDashNames, std::min(v.penStyle & 15, 5))),
        start(f.check("startArrow", QStringLiteral("Arrowhead at the start:"), v.fromArrow)),
        end(f.check("endArrow", QStringLiteral("Arrowhead at the end:"), v.toArrow)) {
    // Nodes have no ends to put an arrowhead on. The disabled boxes still show the format's
    // values, and read() writes those same values back.
    start->setEnabled(lines);
    end->setEnabled(lines);
  }
  // The colour is read first because it is the one field that can be wrong. When it is, the rest
  // of v is left alone and bad holds the message to tell.
  bool read(SymbolFormat* v, QString* bad) const {
    if (!readColour(colour, &v->pen, bad)) return false;
    v->penStyle = penStyleOf(dash->currentIndex(), width->value());
    v->fromArrow = start->isChecked();
    v->toArrow = end->isChecked();
    return true;
  }
};

// The fill part of a format dialog, used by Fill... and Format Symbol... alike. The second colour
// is a plain value without an "auto" state of its own, so it opens as a colour name.
struct FillFields {
  QComboBox* kind;
  QLineEdit* colour;
  QLineEdit* colour2;
  FillFields(FormDialog& f, const SymbolFormat& v)
      : kind(f.choice("fillKind", QStringLiteral("Fill:"), kFillNames, int(v.fillKind))),
        colour(f.text("fillColour", QStringLiteral("Colour:"), colourEditText(v.fill))),
        colour2(f.text("fillColour2", QStringLiteral("Gradient to:"), storeColourName(v.fillColour2))) {}
  bool read(SymbolFormat* v, QString* bad) const {
    // The second colour goes through readColour in a temporary, since the format keeps just its
    // value. When "auto" or nothing is typed, the flag comes back off and white (0xFFFFFF) is
    // stored.
    SymbolColour second{true, v->fillColour2};
    // The first colour may already be in v when the second one is refused. After false, v is half
    // read and must not be applied; the callers return with the message instead.
    if (!readColour(colour, &v->fill, bad) || !readColour(colour2, &second, bad)) return false;
    v->fillKind = FillKind(kind->currentIndex());
    v->fillColour2 = second.enabled ? second.value : 0xFFFFFF;
    return true;
  }
};

// The place and alignment of a symbol's name. Both fields are fixed lists, so read() cannot fail
// and returns nothing.
struct PlaceFields {
  QComboBox* place;
  QComboBox* align;
  PlaceFields(FormDialog& f, const SymbolFormat& v)
      : place(f.choice("labelPlace", QStringLiteral("Name:"), kPlaceNames, int(v.labelPlace))),
        align(f.choice("labelAlign", QStringLiteral("Alignment:"), kAlignNames, alignIndex(v.textAlign))) {}
  void read(SymbolFormat* v) const {
    v->labelPlace = LabelPlace(place->currentIndex());
    v->textAlign = alignOfIndex(align->currentIndex());
  }
};

// ---- fonts -------------------------------------------------------------------------------

constexpr qint32 kDefaultFontHeight = 90;  // 9 points, as the painter draws a font without one

// The selection's common font as the Symbol Style band reads it (each symbol's font for all its
// texts): the first symbol's, with an emphasis only when every symbol has it.
std::optional<SymbolFont> commonFont() {
  // Face and height come from the first symbol alone, while the flags are ANDed over all of them.
  // With one symbol bold and italic (2 | 4) and another just bold (2), the result is 2: bold shows
  // as set, italic does not.
  const QList<const DiagramSymbol*> symbols = selected();
  if (symbols.isEmpty()) return std::nullopt;
  SymbolFont font = symbols.first()->data.allFont;
  for (const DiagramSymbol* s : symbols) font.flags &= s->data.allFont.flags;
  return font;
}

qint32 fontDialog(qint32) {
  // The handlers that need a symbol to open with check for one themselves, since the list's
  // first() must not be called when it is empty.
  const std::optional<SymbolFont> common = commonFont();
  if (!common) return IME_NOPERMISSION;
  // A dialog made just for this line supplies the font to start from, so a selection without a
  // face of its own opens with that font's family.
  QFont start = QFontDialog().font();
  if (!common->face.isEmpty()) start.setFamily(common->face);
  // Heights are kept in tenths of a point, so 105 opens as 10.5 points and a height of 0 as the
  // default 9. The emphasis flags are 2 for bold, 4 for italic, 8 for underline and 16 for
  // strikeout.
  start.setPointSizeF((common->height > 0 ? common->height : kDefaultFontHeight) / 10.0);
  start.setBold(common->flags & 2);
  start.setItalic(common->flags & 4);
  start.setUnderline(common->flags & 8);
  start.setStrikeOut(common->flags & 16);
  QFontDialog dialog;
  dialog.setObjectName(QStringLiteral("frmFont"));
  // Qt's own dialog is made of widgets that can be reached under the object name set above; the
  // platform's native one is not.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setCurrentFont(start);
  if (qx::ui::showModal(&dialog, owner()) != QDialog::Accepted) return IME_OK;
  const QFont chosen = dialog.selectedFont();
  // Points go back to tenths and are rounded: 10.5 becomes 105. The clamp keeps heights between 10
  // and 2000, and also catches the -1 that Qt gives as point size for a font sized in pixels.
  SymbolFont font{chosen.family(), qint32(std::lround(std::clamp(chosen.pointSizeF(), 1.0, 200.0) * 10)), 0};
  const qint32 emphasis = (chosen.bold() ? 2 : 0) | (chosen.italic() ? 4 : 0) | (chosen.underline() ? 8 : 0) |
                          (chosen.strikeOut() ? 16 : 0);
  return change(QStringLiteral("Font"), handlesOf(selected()), [&](DiagramSymbol& s) {
    SymbolFormat f = formatOf(s);
    f.font = font;
    // The four emphasis bits are replaced by the dialog's choice, and the other flag bits stay
    // each symbol's own. Assigning the whole flags field would wipe them.
    f.font.flags = (s.data.allFont.flags & ~(2 | 4 | 8 | 16)) | emphasis;
    applyFormat(s, f, kFormatFont);
  });
}

// Whatever is neither Bold nor Italic counts as Underline, so this may be called with just the
// three emphasis commands.
qint32 emphasisBit(qint32 command) { return command == kBold ? 2 : command == kItalic ? 4 : 8; }

// Checked only when every selected symbol has the emphasis; with nothing selected it is unchecked.
bool emphasisChecked(qint32 command) {
  const std::optional<SymbolFont> common = commonFont();
  return common && (common->flags & emphasisBit(command));
}

qint32 toggleEmphasis(qint32 command) {
  const qint32 bit = emphasisBit(command);
  // Decided once for the whole selection, before anything changes. With one bold and one plain
  // symbol, the command is unchecked, so the first call makes both bold and the next makes both
  // plain; deciding symbol by symbol would just swap them.
  const bool on = !emphasisChecked(command);
  const QString caption = command == kBold ? QStringLiteral("Bold") : command == kItalic ? QStringLiteral("Italic") : QStringLiteral("Underline");
  return change(caption, handlesOf(selected()), [&](DiagramSymbol& s) {
    SymbolFormat f = formatOf(s);
    f.font.flags = on ? (f.font.flags | bit) : (f.font.flags & ~bit);
    applyFormat(s, f, kFormatFont);
  });
}

qint32 resizeFont(qint32 command) {
  // The steps in tenths of a point, from 6 to 72 points. They must stay in ascending order, since
  // both searches below rely on it, and fontSizeOff repeats the first and last as its limits.
  static constexpr qint32 sizes[] = {60, 70, 80, 90, 100, 110, 120, 140, 160, 180, 200, 240, 280, 360, 480, 720};
  const bool grow = command == kGrowFont;
  return change(grow ? QStringLiteral("Grow Font") : QStringLiteral("Shrink Font"), handlesOf(selected()), [&](DiagramSymbol& s) {
    SymbolFormat f = formatOf(s);
    // A symbol without a height of its own counts as 9 points, so its first step up is 10 points
    // and its first step down is 8.
    const qint32 now = f.font.height > 0 ? f.font.height : kDefaultFontHeight;
    qint32 next = now;
    // Growing takes the first step above the present height, so 95 goes to 100. At 720 or more
    // none is found and the height stays.
    if (grow) {
      for (const qint32 size : sizes)
        if (size > now) {
          next = size;
          break;
        }
    } else {
      // There is no break here because the last smaller step is the nearest one: from 95 the loop
      // passes 60, 70 and 80 and ends on 90. A height of 60 or less stays as it is.
      for (const qint32 size : sizes)
        if (size < now) next = size;
    }
    f.font.height = next;
    applyFormat(s, f, kFormatFont);
  });
}

// One symbol that can still change is enough to keep the command on. With fonts of 72 and 10
// points, Grow Font stays available and moves just the second. An empty selection gives no reason
// here.
QString fontSizeOff(qint32 command) {
  const QList<const DiagramSymbol*> symbols = selected();
  for (const DiagramSymbol* s : symbols) {
    const qint32 h = s->data.allFont.height > 0 ? s->data.allFont.height : kDefaultFontHeight;
    if (command == kGrowFont ? h < 720 : h > 60) return QString();
  }
  return symbols.isEmpty() ? QString()
                           : command == kGrowFont ? QStringLiteral("The selected symbols' fonts are at the largest size (72 points).")
                                                  : QStringLiteral("The selected symbols' fonts are at the smallest size (6 points).");
}

// Goes back to what the type prescribes, not to a fixed font. A symbol whose type cannot be looked
// up keeps its font.
qint32 resetFont(qint32) {
  return change(QStringLiteral("Reset Font"), handlesOf(selected()), [](DiagramSymbol& s) {
    if (const MetaType* t = typeOf(s)) resetFormat(s, *t, kFormatFont);
  });
}

// Emphasis, text colour and alignment back to plain; face and size stay.
qint32 clearFormatting(qint32) {
  return change(QStringLiteral("Clear Formatting"), handlesOf(selected()), [](DiagramSymbol& s) {
    SymbolFormat f = formatOf(s);
    f.font.flags &= ~(2 | 4 | 8 | 16);
    applyFormat(s, f, kFormatFont);
    // Turning the flag off makes the text colour the type's own again. This and the next line
    // follow applyFormat, so that nothing it writes from f can bring the old values back.
    s.data.font.enabled = false;
    // The bits 1, 2 and 4 are the alignment, as in alignOfIndex; with them cleared, the text takes
    // the type's own alignment.
    s.data.textStyle &= ~(1 | 2 | 4 | 0x400 | 0x800 | 0x1000);
  });
}

// ---- line style, fill, text position, size, shadow -----------------------------------------

qint32 lineStyle(qint32) {
  const QList<const DiagramSymbol*> symbols = selected();
  if (symbols.isEmpty()) return IME_NOPERMISSION;
  bool lines = false;
  // One line among the selected symbols is enough to make the arrowhead boxes usable.
  for (const DiagramSymbol* s : symbols) lines |= s->isLine();
  // The dialog opens with the first symbol's look, and OK gives what it shows to all selected
  // symbols, fields the user did not touch included.
  SymbolFormat v = formatOf(*symbols.first());
  FormDialog dialog("frmLineStyle", QStringLiteral("Line Style"));
  const PenFields pen(dialog, v, lines);
  if (!dialog.run()) return IME_OK;
  QString bad;
  if (!pen.read(&v, &bad)) return told(QStringLiteral("Line Style"), bad);
  return change(QStringLiteral("Line Style"), handlesOf(symbols), [&](DiagramSymbol& s) {
    applyFormat(s, v, kFormatLineStyle);
    // The pen colour is set on its own, so that the colour typed in the dialog arrives whatever
    // the line style part covers.
    s.data.pen = v.pen;
  });
}

qint32 fill(qint32) {
  const QList<const DiagramSymbol*> nodes = selected(true);
  if (nodes.isEmpty()) return IME_NOPERMISSION;
  SymbolFormat v = formatOf(*nodes.first());
  FormDialog dialog("frmFill", QStringLiteral("Fill"));
  const FillFields fields(dialog, v);
  if (!dialog.run()) return IME_OK;
  QString bad;
  if (!fields.read(&v, &bad)) return told(QStringLiteral("Fill"), bad);
  return change(QStringLiteral("Fill"), handlesOf(nodes), [&](DiagramSymbol& s) {
    // Each symbol's own format is the base and just the three fill fields are replaced. Applying v
    // itself would hand the first node's other colours to every selected node along with the fill.
    SymbolFormat f = formatOf(s);
    f.fill = v.fill;
    f.fillKind = v.fillKind;
    f.fillColour2 = v.fillColour2;
    applyFormat(s, f, kFormatColours);
  });
}

// Works on the nodes of the selection. OK gives both the place and the alignment to all of them,
// even when the user changed only one of the two.
qint32 textPosition(qint32) {
  const QList<const DiagramSymbol*> nodes = selected(true);
  if (nodes.isEmpty()) return IME_NOPERMISSION;
  SymbolFormat v = formatOf(*nodes.first());
  FormDialog dialog("frmTextPosition", QStringLiteral("Text Position"));
  const PlaceFields fields(dialog, v);
  if (!dialog.run()) return IME_OK;
  fields.read(&v);
  return change(QStringLiteral("Text Position"), handlesOf(nodes), [&](DiagramSymbol& s) { applyFormat(s, v, kFormatTextPosition); });
}

// All selected nodes get the same width and height, opening with the first node's. Lines in the
// selection are left out.
qint32 sizeDialog(qint32) {
  const QList<const DiagramSymbol*> nodes = selected(true);
  if (nodes.isEmpty()) return IME_NOPERMISSION;
  SymbolFormat v = formatOf(*nodes.first());
  FormDialog dialog("frmSize", QStringLiteral("Size"));
  QSpinBox* width = dialog.number("width", QStringLiteral("Width:"), 1, 10000, v.width);
  QSpinBox* height = dialog.number("height", QStringLiteral("Height:"), 1, 10000, v.height);
  if (!dialog.run()) return IME_OK;
  v.width = width->value();
  v.height = height->value();
  return change(QStringLiteral("Size"), handlesOf(nodes), [&](DiagramSymbol& s) { applyFormat(s, v, kFormatSize); });
}

bool shadowChecked(qint32) {
  // The shadow is kept as the text "1" in a field of the symbol; any other value, or no field,
  // counts as none. One node without a shadow unchecks the command, and so does a selection
  // without nodes.
  const QList<const DiagramSymbol*> nodes = selected(true);
  for (const DiagramSymbol* s : nodes)
    if (s->fields.value(kFmtFldShadow) != u"1") return false;
  return !nodes.isEmpty();
}

qint32 toggleShadow(qint32 command) {
  // Worked out before the change starts, as for the emphasis commands: a mixed selection first
  // gets the shadow everywhere, and the next call takes it away everywhere.
  const bool on = !shadowChecked(command);
  return change(QStringLiteral("Shadow"), handlesOf(selected(true)), [&](DiagramSymbol& s) {
    SymbolFormat f = formatOf(s);
    f.shadow = on;
    applyFormat(s, f, kFormatShadow);
  });
}

// ---- rotating, flipping, resetting -------------------------------------------------------

// A quarter turn clockwise about the node's centre: its width and height trade places.
qint32 rotate(qint32) {
  return change(QStringLiteral("Rotate"), handlesOf(selected(true)), [](DiagramSymbol& s) {
    // A missing field reads as 0, so the first turn stores 90. From 270 the sum is 360, which
    // becomes 0, and the field is removed: upright is always kept as no field. A stored value that
    // is no quarter turn also ends there, since 45 would give 135.
    const qint32 turned = (s.fields.value(kFmtFldRotation).toInt() + 90) % 360;
    if (turned == 0 || (turned != 90 && turned != 180 && turned != 270)) s.fields.remove(kFmtFldRotation);
    else s.fields.insert(kFmtFldRotation, QString::number(turned));
    // A node of 100 by 40 becomes 40 by 100 around the same centre. Both the angle and the
    // rectangle change in the one undo step, so they cannot come apart on undo.
    const QRect r = symbolRect(s.data);
    QRect t(0, 0, r.height(), r.width());
    t.moveCenter(r.center());
    setSymbolRect(s.data, t);
  });
}

qint32 flip(qint32 command) {
  const QChar axis = command == kFlipHorizontal ? u'h' : u'v';
  return change(command == kFlipHorizontal ? QStringLiteral("Flip Horizontal") : QStringLiteral("Flip Vertical"),
                handlesOf(selected(true)), [&](DiagramSymbol& s) {
                  // The field holds the letters of the axes that are flipped, and each call adds
                  // or takes away one. Flipping twice about the same axis therefore gives back the
                  // start.
                  QString flip = s.fields.value(kFmtFldFlip);
                  if (flip.contains(axis)) flip.remove(axis);
                  else flip += axis;
                  // Sorting gives each state one spelling: flipping vertically and then
                  // horizontally yields "vh", which is stored as "hv". With no letter left, the
                  // field is removed and not kept empty.
                  std::sort(flip.begin(), flip.end());
                  if (flip.isEmpty()) s.fields.remove(kFmtFldFlip);
                  else s.fields.insert(kFmtFldFlip, flip);
                });
}

// Serves Reset Format with all parts and Reset Styles with kStyleParts, which leaves the symbol's
// size alone.
qint32 resetSelected(const QString& caption, qint32 parts) {
  return change(caption, handlesOf(selected()), [&](DiagramSymbol& s) {
    if (const MetaType* t = typeOf(s)) resetFormat(s, *t, parts);
  });
}

// ---- the diagram: background and grid ----------------------------------------------------

// A diagram field changed with the diagram marked changed and its window drawn again.
void setDiagramField(OpenDiagram* d, qint32 field, const std::optional<QString>& value) {
  // No value takes the field away, so the default applies again. This writes straight to the
  // document and not through changeSymbols, so it adds no step for the symbols' undo.
  if (value) d->document.fields().insert(field, *value);
  else d->document.fields().remove(field);
  d->document.markDirty();
}

// The picture of a file, as the PNG a diagram keeps (within kMaxBackgroundBytes); the reason
// when the file is not one.
bool backgroundPng(const QString& path, QByteArray* png, QString* bad) {
  // The checks go from cheap to costly: the file exists, its size, decoding, then the size as PNG.
  // Each refusal uses the comma operator to set the reason and return false in one statement.
  // After false, png may hold a partial or oversized result and must not be used.
  const QFileInfo info(path);
  constexpr qint64 kMaxPictureFile = 16 * 1024 * 1024;
  if (!info.isFile()) return *bad = QStringLiteral("The picture %1 does not exist.").arg(info.fileName()), false;
  if (info.size() > kMaxPictureFile) return *bad = QStringLiteral("The picture is larger than 16 MB."), false;
  QImageReader reader(path);
  // A small file can unpack to a huge picture, so the size of the file alone is no bound; this
  // limits the memory for the decoded image, in megabytes.
  reader.setAllocationLimit(128);
  QImage image = reader.read();
  if (image.isNull()) return *bad = QStringLiteral("The file is not a picture that can be read: %1").arg(reader.errorString()), false;
  // The longer side is brought down to 2048 and the shape is kept: 4096 by 1024 becomes 2048 by
  // 512. Smaller pictures are not enlarged.
  if (image.width() > 2048 || image.height() > 2048) image = image.scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QBuffer buffer(png);
  buffer.open(QIODevice::WriteOnly);
  // The limit applies to the PNG bytes, not to the file picked: a small JPEG can exceed it once it
  // is written again as PNG.
  if (!image.save(&buffer, "PNG") || png->size() > kMaxBackgroundBytes)
    return *bad = QStringLiteral("The picture is too large to keep with the diagram (at most 2 MB as PNG)."), false;
  return true;
}

qint32 background(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_DIAGNOCURRENT;
  const QString caption = QStringLiteral("Background");
  const QMap<qint32, QString>& fields = d->document.fields();
  bool number = false;
  const qint32 colour = fields.value(kFmtFldBackgroundColour).toInt(&number);
  // A readable colour number wins over a picture when the dialog opens. The branches below always
  // clear one field when they set the other, so the two are not left side by side.
  const int kind = number ? 1 : fields.contains(kFmtFldBackgroundPicture) ? 2 : 0;
  FormDialog dialog("frmBackground", caption);
  QComboBox* kinds = dialog.choice("backgroundKind", QStringLiteral("Background:"),
                                   {QStringLiteral("None"), QStringLiteral("Colour"), QStringLiteral("Picture")}, kind);
  QLineEdit* colourEdit = dialog.text("backgroundColour", QStringLiteral("Colour:"), storeColourName(number ? colour : 0xFFFFFF));
  QLineEdit* picture = dialog.text("backgroundPicture", QStringLiteral("Picture file:"), QString());
  if (!dialog.run()) return IME_OK;
  QString bad;
  const qint32 h = state().currentDiagram();
  // Each branch looks the diagram up again by its handle before writing, since the dialog ran its
  // own event loop after d was first fetched. A diagram that is gone ends the command quietly.
  switch (kinds->currentIndex()) {
    case 1: {
      SymbolColour c;
      if (!readColour(colourEdit, &c, &bad)) return told(caption, bad);
      if (!(d = state().diagram(h))) return IME_OK;
      // "auto" or an empty box gives a colour that is not enabled; the field is then removed,
      // which leaves the diagram without a background.
      setDiagramField(d, kFmtFldBackgroundColour, c.enabled ? std::optional(QString::number(c.value)) : std::nullopt);
      setDiagramField(d, kFmtFldBackgroundPicture, std::nullopt);
      break;
    }
    case 2: {
      QByteArray png;
      // The picture is read and converted before any field is touched, so a refused file leaves
      // the present background in place.
      if (!backgroundPng(picture->text().trimmed(), &png, &bad)) return told(caption, bad);
      if (!(d = state().diagram(h))) return IME_OK;
      setDiagramField(d, kFmtFldBackgroundColour, std::nullopt);
      // Diagram fields hold text, so the PNG bytes are stored as base64, which takes about a third
      // more room than the bytes themselves.
      setDiagramField(d, kFmtFldBackgroundPicture, QString::fromLatin1(png.toBase64()));
      break;
    }
    default:
      if (!(d = state().diagram(h))) return IME_OK;
      setDiagramField(d, kFmtFldBackgroundColour, std::nullopt);
      setDiagramField(d, kFmtFldBackgroundPicture, std::nullopt);
  }
  // The background belongs to the diagram and not to a symbol, so no symbol change announces it;
  // the repaint is asked for here.
  DiagramOps::changedAll(h);
  if (DiagramView* view = DiagramView::ofDiagram(h)) view->viewport()->update();
  EngineMenus::instance().updateStates();
  return IME_OK;
}

qint32 gridSettings(qint32) {
  const qint32 h = state().currentDiagram();
  if (!current()) return IME_DIAGNOCURRENT;
  FormDialog dialog("frmGridSettings", QStringLiteral("Grid Settings"));
  QSpinBox* spacing = dialog.number("gridSpacing", QStringLiteral("Spacing:"), DiagramOps::kMinGridSpacing,
                                    DiagramOps::kMaxGridSpacing, DiagramOps::gridSpacing(h));
  QCheckBox* shown = dialog.check("gridShown", QStringLiteral("Show the grid:"), DiagramOps::gridShown(h));
  QCheckBox* snap = dialog.check("gridSnap", QStringLiteral("Snap to the grid:"), DiagramOps::snapsToGrid(h));
  if (!dialog.run()) return IME_OK;
  // The handle was taken before the dialog, and the diagram is looked up again after it. If it has
  // been closed meanwhile, there is nothing to set.
  OpenDiagram* d = state().diagram(h);
  if (!d) return IME_OK;
  // The field is written only when the spacing differs from the present one, and the standard
  // spacing kGridSize is kept as no field at all. Choosing the standard value again therefore
  // removes the field.
  if (spacing->value() != DiagramOps::gridSpacing(h))
    setDiagramField(d, kFmtFldGridSpacing,
                    spacing->value() == DiagramOps::kGridSize ? std::nullopt : std::optional(QString::number(spacing->value())));
  DiagramOps::setGridShown(h, shown->isChecked());
  DiagramOps::setSnapToGrid(h, snap->isChecked());
  DiagramOps::changedAll(h);
  if (DiagramView* view = DiagramView::ofDiagram(h)) view->viewport()->update();
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// ---- styles and the format painter -------------------------------------------------------

struct CopiedStyle {
  // Empty until Copy Style has run once; the Apply commands test this, not the type, to know
  // whether there is a style.
  std::optional<SymbolFormat> format;
  // The source's type and kind are kept for Apply to All of Type and Apply to Diagram, which
  // choose their targets by them.
  qint32 type = 0;
  bool line = false;
};
// One style for the whole process, held by value. It does not depend on the source or its diagram
// staying open, so it can be carried from one diagram to another.
CopiedStyle& copied() {
  static CopiedStyle style;
  return style;
}

QString needsCopiedStyle(qint32) {
  return copied().format ? QString() : QStringLiteral("Copy the style of a symbol first (Copy Style).");
}

qint32 copyStyle(qint32) {
  const QList<const DiagramSymbol*> symbols = selected();
  if (symbols.isEmpty()) return IME_NOPERMISSION;
  const DiagramSymbol& source = *symbols.first();
  // Only the first selected symbol is copied, also when several are selected.
  copied() = CopiedStyle{formatOf(source), source.type(), source.isLine()};
  const QString name = source.record.item.name.isEmpty() ? QStringLiteral("the symbol") : QStringLiteral("\"%1\"").arg(source.record.item.name);
  state().callHost(QStringLiteral("StatusTextCallback"),
                   {1, QStringLiteral("The style of %1 is copied: the Apply commands give it to the selected symbols.").arg(name)});
  // The Apply commands are off until a style is there, so their state has to be worked out again
  // now.
  EngineMenus::instance().updateStates();
  return IME_OK;
}

qint32 applyCopied(qint32 command) {
  if (!copied().format) return IME_NOPERMISSION;
  // The parts of the look and the undo caption for each Apply command. An id that is not in this
  // map would yield part 0 and a null caption, so a new Apply row in the table needs an entry here
  // too.
  static const QHash<qint32, std::pair<qint32, const char*>> parts{
      {kApplyStyle, {kStyleParts, "Apply Style"}},      {kApplyFont, {kFormatFont, "Apply Font"}},
      {kApplyColours, {kFormatColours, "Apply Colours"}}, {kApplyLineStyle, {kFormatLineStyle, "Apply Line Style"}},
      {kApplySize, {kFormatSize, "Apply Size"}},        {kApplyTextPosition, {kFormatTextPosition, "Apply Text Position"}}};
  const std::pair<qint32, const char*> part = parts.value(command);
  const qint32 which = part.first;  // a plain variable: a lambda takes no structured binding
  const char* caption = part.second;
  const SymbolFormat format = *copied().format;
  return change(QLatin1String(caption), handlesOf(selected()), [&](DiagramSymbol& s) { applyFormat(s, format, which); });
}

// The copied style on every symbol of the diagram of its kind (579) or of its type (580).
qint32 applyCopiedToDiagram(qint32 command) {
  const OpenDiagram* d = current();
  if (!d || !copied().format) return IME_NOPERMISSION;
  // The selection plays no part here. With a style copied from a node, Apply to Diagram reaches
  // all nodes and no line, while Apply to All of Type reaches just the symbols of the source's
  // type. The size is not given in either case.
  QList<qint32> targets;
  for (const DiagramSymbol& s : d->document.symbols())
    if (command == kApplyToType ? s.type() == copied().type : s.isLine() == copied().line) targets << s.handle;
  const SymbolFormat format = *copied().format;
  return change(command == kApplyToType ? QStringLiteral("Apply to All of Type") : QStringLiteral("Apply to Diagram"), targets,
                [&](DiagramSymbol& s) { applyFormat(s, format, kStyleParts); });
}

// The format painter: armed with the first selected symbol's style, it gives that style to
// the next symbol the user selects by itself in the same diagram, then disarms.
class FormatPainter : public EngineStateListener {
 public:
  // Created and registered as a listener on first use, and never deleted, so the listener held by
  // the engine state stays valid.
  static FormatPainter& instance() {
    static FormatPainter* painter = [] {
      auto* p = new FormatPainter;
      state().addListener(p);
      return p;
    }();
    return *painter;
  }
  bool armed() const { return armed_; }
  // The format is copied at this moment, so later changes to the source do not alter what is
  // given. The source's handle is kept so that selecting it again does not use up the painter.
  void arm(qint32 dgm, qint32 source, const SymbolFormat& format) {
    armed_ = true;
    diagram_ = dgm;
    source_ = source;
    format_ = format;
  }
  // Clearing the flag is enough even when a timer is already waiting, because the timer checks the
  // flag again before it acts.
  void disarm() { armed_ = false; }

  void selectionChanged(qint32 handle) override {
    // While the painter makes its own change, selection events that the change may cause are
    // ignored.
    if (!armed_ || applying_) return;
    const OpenDiagram* d = state().diagram(handle);
    // Anything but a single other symbol in the diagram the painter was armed in leaves it armed:
    // selecting three symbols at once or clicking the background does not use it up.
    if (!d || state().diagram(diagram_) != d || d->selection.size() != 1 || d->selection.first() == source_) return;
    const qint32 target = d->selection.first();
    const qint32 dgm = diagram_;
    // Given after the click that selected it is over.
    QTimer::singleShot(0, [this, dgm, target] {
      // Checked again because the painter may have been switched off, or the diagram closed, since
      // the timer was set. If two selections were queued, the first disarms the painter and the
      // second ends here.
      if (!armed_ || !state().diagram(dgm)) return;
      // Disarmed before the change, so that the painter serves one symbol only, whatever the
      // change leads to.
      armed_ = false;
      applying_ = true;
      Error e;
      const SymbolFormat format = format_;
      DiagramOps::changeSymbols(dgm, {target}, [&](DiagramSymbol& s, Error*) { return applyFormat(s, format, kStyleParts), true; },
                                QStringLiteral("Format Painter"), &e);
      applying_ = false;
      EngineMenus::instance().updateStates();
    });
  }
  // Closing another diagram does not matter; only the one the painter was armed in can hold its
  // target.
  void diagramClosed(qint32 handle) override {
    if (handle == diagram_) armed_ = false;
  }
  void encyclopediaClosed() override { armed_ = false; }

 private:
  bool armed_ = false, applying_ = false;
  qint32 diagram_ = 0, source_ = 0;
  SymbolFormat format_;
};

qint32 formatPainter(qint32) {
  FormatPainter& painter = FormatPainter::instance();
  // The command is a switch: a second call while armed only disarms the painter. Arming needs a
  // selected symbol to take the format from.
  if (painter.armed()) {
    painter.disarm();
  } else {
    const QList<const DiagramSymbol*> symbols = selected();
    if (symbols.isEmpty()) return IME_NOPERMISSION;
    painter.arm(state().currentDiagram(), symbols.first()->handle, formatOf(*symbols.first()));
    state().callHost(QStringLiteral("StatusTextCallback"), {1, QStringLiteral("Click the symbol that is to take this format.")});
  }
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// ---- format files ------------------------------------------------------------------------

// The format file the user picks, read and checked; refused with the reason told.
bool pickFormatFile(const QString& caption, FormatFile* file, QByteArray* text = nullptr, QString* chosen = nullptr) {
  QString path;
  // Cancelling gives false without a message, and a refused file gives false after its reason has
  // been told. Callers can thus return IME_OK for both and need to say nothing more.
  if (engineDialogs().openFile(caption, kFormatFilter, &path) != EngineDialogs::Answer::Ok) return false;
  QString why;
  if (!metamodel() || !readFormatFile(path, *metamodel(), file, &why)) {
    told(caption, QStringLiteral("The format file %1 is refused: %2").arg(QFileInfo(path).fileName(), why));
    return false;
  }
  // The text is written anew from the parsed file and not copied from disk, so what Load Format
  // keeps with the diagram is in the form that formatFileText produces.
  if (text) *text = formatFileText(*file, *metamodel());
  if (chosen) *chosen = path;
  return true;
}

qint32 applyFile(const QString& caption, const FormatFile& file, const QList<qint32>& symbols) {
  const OpenDiagram* d = current();
  if (!d) return IME_DIAGNOCURRENT;
  QList<qint32> targets;
  // Symbols whose type the file does not name are left out here. The lookup in the change below
  // therefore finds an entry for each target; without this filter, an unnamed type would be given
  // an empty default format.
  for (const qint32 h : symbols)
    if (const DiagramSymbol* s = d->document.symbol(h); s && file.types.contains(s->type())) targets << h;
  // An empty target list would pass through change() without a word, so it is told here. The
  // wording goes by the count: when as many symbols were given as the diagram has, the message
  // speaks of the diagram, also when the user had selected them all.
  if (targets.isEmpty())
    return told(caption, QStringLiteral("The format file names none of the symbol types of the %1.")
                             .arg(symbols.size() == d->document.symbols().size() ? QStringLiteral("diagram")
                                                                                 : QStringLiteral("selected symbols")));
  return change(caption, targets, [&](DiagramSymbol& s) { applyFormat(s, file.types.value(s.type()), kFormatAll); });
}

// The handles of nodes and lines alike, in the document's order; empty when no diagram is current.
QList<qint32> allSymbols() {
  QList<qint32> out;
  if (const OpenDiagram* d = current())
    for (const DiagramSymbol& s : d->document.symbols()) out << s.handle;
  return out;
}

// Load Format: the file becomes the diagram's format (kept with it) and every symbol of a type
// it names takes that type's look.
qint32 loadFormat(qint32) {
  FormatFile file;
  QByteArray text;
  if (!pickFormatFile(QStringLiteral("Load Format"), &file, &text)) return IME_OK;
  const qint32 rc = applyFile(QStringLiteral("Load Format"), file, allSymbols());
  // The format is kept with the diagram even when none of its present symbols has a type that the
  // file names; the result code is still that of applying it.
  if (OpenDiagram* d = current()) setDiagramField(d, kFmtFldFormat, QString::fromUtf8(text));
  return rc;
}

// Touches the selected symbols alone and, unlike Load Format, does not store the file's format in
// the diagram.
qint32 applyFormatFile(qint32) {
  FormatFile file;
  if (!pickFormatFile(QStringLiteral("Apply Format File"), &file)) return IME_OK;
  return applyFile(QStringLiteral("Apply Format File"), file, handlesOf(selected()));
}

qint32 saveFormatAs(qint32) {
  const OpenDiagram* d = current();
  if (!d || !metamodel()) return IME_DIAGNOCURRENT;
  const QString caption = QStringLiteral("Save Format As");
  QString path;
  if (engineDialogs().saveFile(caption, kFormatFilter, QStringLiteral("qxf"), &path) != EngineDialogs::Answer::Ok) return IME_OK;
  const QByteArray text = formatFileText(diagramFormat(d->document, d->selection), *metamodel());
  // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or short
  // write leaves a file that was already there as it was.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
    return told(caption, QStringLiteral("The format file cannot be written: %1").arg(out.errorString()));
  return IME_OK;
}

qint32 defaultFormat(qint32) {
  const qint32 rc = change(QStringLiteral("Default Format"), allSymbols(), [](DiagramSymbol& s) {
    if (const MetaType* t = typeOf(s)) resetFormat(s, *t, kFormatAll);
  });
  // The stored format goes along with the looks. The field is removed only where there is one, so
  // this step alone does not mark a diagram without a format as changed.
  if (OpenDiagram* d = current(); d && d->document.fields().contains(kFmtFldFormat)) setDiagramField(d, kFmtFldFormat, std::nullopt);
  return rc;
}

// The text of a format file edited as it is; kept only when it reads as a format file.
qint32 editFormatFile(qint32) {
  const QString caption = QStringLiteral("Edit Format File");
  QString path;
  if (engineDialogs().openFile(caption, kFormatFilter, &path) != EngineDialogs::Answer::Ok) return IME_OK;
  // The file must already read as a format file before the editor opens, so this command cannot be
  // used to open any other text.
  FormatFile file;
  QString why;
  if (!metamodel() || !readFormatFile(path, *metamodel(), &file, &why))
    return told(caption, QStringLiteral("The format file %1 is refused: %2").arg(QFileInfo(path).fileName(), why));
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return told(caption, in.errorString());
  // Reads the file's own bytes, up to the size limit, and not the regenerated text, so the user
  // sees the layout as it is in the file.
  const QByteArray before = in.read(kMaxFormatFileBytes);
  in.close();
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmEditFormatFile"));
  dialog.setWindowTitle(caption + QStringLiteral(" - ") + QFileInfo(path).fileName());
  dialog.resize(640, 480);
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QPlainTextEdit(QString::fromUtf8(before));
  edit->setObjectName(QStringLiteral("formatText"));
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (qx::ui::showModal(&dialog, owner()) != QDialog::Accepted) return IME_OK;
  const QByteArray after = edit->toPlainText().toUtf8();
  // The parsed result serves only as a check; what gets written is the text as typed. On refusal
  // the file on disk is untouched, and the edits go with the dialog.
  if (!metamodel() || !parseFormatFile(after, *metamodel(), &file, &why))
    return told(caption, QStringLiteral("The edited text is not kept: %1").arg(why));
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(after) != after.size() || !out.commit())
    return told(caption, QStringLiteral("The format file cannot be written: %1").arg(out.errorString()));
  return IME_OK;
}

// The look of the selected symbol's type in this diagram: every symbol of the type takes it,
// and the diagram's format keeps it.
qint32 formatSymbol(qint32) {
  const QList<const DiagramSymbol*> symbols = selected();
  OpenDiagram* d = current();
  if (symbols.size() != 1 || !d || !metamodel()) return IME_NOPERMISSION;
  const DiagramSymbol& first = *symbols.first();
  // Type and kind are copied into plain variables, because first refers into the document and they
  // are needed after the dialog has run.
  const qint32 type = first.type();
  const bool line = first.isLine();
  SymbolFormat v = formatOf(first);
  const MetaType* t = typeOf(first);
  const QString caption = QStringLiteral("Format Symbol");
  // A type that cannot be looked up is named by its number in the title.
  FormDialog dialog("frmFormatSymbol", caption + QStringLiteral(" - ") + (t ? t->name : QString::number(type)));
  QLineEdit* face = dialog.text("fontFace", QStringLiteral("Font:"), v.font.face);
  // The box counts whole points: a height of 105 opens as 10 and is stored as 100 on OK.
  QSpinBox* points = dialog.number("fontSize", QStringLiteral("Size (points):"), 1, 200,
                                   (v.font.height > 0 ? v.font.height : kDefaultFontHeight) / 10);
  QLineEdit* textColour = dialog.text("fontColour", QStringLiteral("Text colour:"), colourEditText(v.fontColour));
  const PenFields pen(dialog, v, line);
  const FillFields fills(dialog, v);
  // A line has no size, so the boxes show 1 and are disabled. The size in v is then left alone
  // below, so that this placeholder is not taken for a real size.
  QSpinBox* width = dialog.number("width", QStringLiteral("Width:"), 1, 10000, line ? 1 : v.width);
  QSpinBox* height = dialog.number("height", QStringLiteral("Height:"), 1, 10000, line ? 1 : v.height);
  width->setEnabled(!line);
  height->setEnabled(!line);
  const PlaceFields place(dialog, v);
  QCheckBox* shadow = dialog.check("shadow", QStringLiteral("Shadow:"), v.shadow);
  if (!dialog.run()) return IME_OK;
  QString bad;
  if (face->text().trimmed().size() > 64) return told(caption, QStringLiteral("The font's name is longer than 64 characters."));
  // The reads stop at the first bad colour. v is a local copy, so what was read before that is
  // simply dropped.
  if (!readColour(textColour, &v.fontColour, &bad) || !pen.read(&v, &bad) || !fills.read(&v, &bad)) return told(caption, bad);
  v.font.face = face->text().trimmed();
  v.font.height = points->value() * 10;
  if (!line) {
    v.width = width->value();
    v.height = height->value();
  }
  place.read(&v);
  v.shadow = shadow->isChecked();
  if (!(d = current())) return IME_OK;
  // The targets come from the diagram as it is after the dialog, and include all symbols of the
  // type, not just the selected one.
  QList<qint32> targets;
  for (const DiagramSymbol& s : d->document.symbols())
    if (s.type() == type) targets << s.handle;
  const qint32 rc = change(caption, targets, [&](DiagramSymbol& s) { applyFormat(s, v, kFormatAll); });
  // The diagram's own format holds the type's new look.
  if (!(d = current())) return rc;
  FormatFile kept;
  QString why;
  const QString text = d->document.fields().value(kFmtFldFormat);
  // Without a stored format, or with one that no longer reads, a new one is started that holds
  // this type alone. Otherwise the other types' entries are kept and just this type's is replaced.
  if (text.isEmpty() || !parseFormatFile(text.toUtf8(), *metamodel(), &kept, &why)) kept = FormatFile{};
  kept.types.insert(type, v);
  setDiagramField(d, kFmtFldFormat, QString::fromUtf8(formatFileText(kept, *metamodel())));
  return rc;
}

// ---- the table ---------------------------------------------------------------------------

constexpr const char* kSelection = "diagram writable selection";

// Each row gives the id, the handler, the words for what must be there, and optionally a function
// for the reason it is off and one for the check mark; those left out are null. Rows that share a
// handler rely on the id passed to it.
const EngineCommandRow kFormatCommands[] = {
    // Fonts.
    {kFont, fontDialog, kSelection},
    {kFontToo, fontDialog, kSelection},
    {kBold, toggleEmphasis, kSelection, nullptr, emphasisChecked},
    {kItalic, toggleEmphasis, kSelection, nullptr, emphasisChecked},
    {kUnderline, toggleEmphasis, kSelection, nullptr, emphasisChecked},
    {kResetFont, resetFont, kSelection},
    {kGrowFont, resizeFont, kSelection, fontSizeOff},
    {kShrinkFont, resizeFont, kSelection, fontSizeOff},
    {kClearFormatting, clearFormatting, kSelection},
    // The look of the selected symbols.
    {kLineStyle, lineStyle, kSelection},
    {kFill, fill, kSelection, needsNodes},
    {kTextPosition, textPosition, kSelection, needsNodes},
    {kSize, sizeDialog, kSelection, needsNodes},
    {kShadow, toggleShadow, kSelection, needsNodes, shadowChecked},
    {kRotate, rotate, kSelection, needsNodes},
    {kFlipHorizontal, flip, kSelection, needsNodes},
    {kFlipVertical, flip, kSelection, needsNodes},
    {kResetFormat, [](qint32) { return resetSelected(QStringLiteral("Reset Format"), kFormatAll); }, kSelection},
    // The diagram.
    {kBackground, background, "diagram writable"},
    {kGridSettings, gridSettings, "diagram"},
    // Styles.
    // Off again (unchecked) whatever is selected; on with a symbol to take the format from.
    {kFormatPainter, formatPainter, "diagram writable",
     [](qint32) {
       // While armed, the painter stays available even with nothing selected, since otherwise it
       // could not be switched off by the same command.
       return FormatPainter::instance().armed() || !selected().isEmpty()
                  ? QString()
                  : QStringLiteral("Select the symbol whose format the next clicked symbol is to take.");
     },
     [](qint32) { return FormatPainter::instance().armed(); }},
    {kCopyStyle, copyStyle, "diagram selection"},
    {kApplyStyle, applyCopied, kSelection, needsCopiedStyle},
    {kApplyFont, applyCopied, kSelection, needsCopiedStyle},
    {kApplyColours, applyCopied, kSelection, needsCopiedStyle},
    {kApplyLineStyle, applyCopied, kSelection, needsCopiedStyle},
    {kApplySize, applyCopied, kSelection, needsCopiedStyle},
    {kApplyTextPosition, applyCopied, kSelection, needsCopiedStyle},
    {kResetStyles, [](qint32) { return resetSelected(QStringLiteral("Reset Styles"), kStyleParts); }, kSelection},
    {kApplyToDiagram, applyCopiedToDiagram, "diagram writable", needsCopiedStyle},
    {kApplyToType, applyCopiedToDiagram, "diagram writable", needsCopiedStyle},
    // Format files.
    {kLoadFormat, loadFormat, "diagram writable"},
    {kApplyFormatFile, applyFormatFile, kSelection},
    {kSaveFormatAs, saveFormatAs, "diagram"},
    {kDefaultFormat, defaultFormat, "diagram writable"},
    {kEditFormatFile, editFormatFile, "encyclopedia"},
    {kFormatSymbol, formatSymbol, "diagram writable single"},
};

}  // namespace

}  // namespace formatcommands

// The table has static storage duration, so its rows stay valid for as long as the program runs.
EngineCommandTable formatCommands() { return formatcommands::kFormatCommands; }

}  // namespace qx::engine
