/*
 * Fills the combos of the Symbol Style band with fonts, text targets, sizes and named styles. A
 * combo can be reached as a tool of the band and as a tool of the toolbar's main collection;
 * widths are set on the band's tool, texts on the main one. The screen fonts are read once into a
 * shared state, which must be filled before the recent-font handler runs. EntryMeasure gathers the
 * widest text while entries are added, and the combo's width is derived from it afterwards. Errors
 * in the named-style fill stay inside it, while the size fill lets them reach its caller.
 */
#include "main/commands/SymbolStyleCombos.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/SymbolStyleCalls.h"
#include "main/commands/SymbolStyleObjects.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace qx::main {
namespace {

const QString kBand = QStringLiteral("Symbol Style");
const QString kTargetCombo = QStringLiteral("QXIDM_10049");
const QString kSizeCombo = QStringLiteral("QXIDM_10011");
const QString kNamedStyleCombo = QStringLiteral("QXIDM_10060");
const QString kPenOne = QStringLiteral("QXIDM_10023");
const QString kNamedStylesSection = QStringLiteral("NamedFontStyles");
const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");

// The order is the order of the list, and the first string is also the text shown at the start.
constexpr qint32 kTargetStrings[] = {855, 852, 853, 854};
constexpr qint32 kDefaultStyleA = 859;  // from symbol minor type 2
constexpr qint32 kDefaultStyleB = 861;  // from symbol minor type 1
constexpr qint32 kSymbolFont = 5;
constexpr qint32 kDrawFlagsAttribute = 15;
constexpr qint32 kDirectionAttribute = 16;

// loaded is kept apart from fonts so that a read which found no fonts still counts as done.
struct ScreenFontState {
  QStringList fonts;
  bool loaded = false;
  ScreenFontSource source;
};

ScreenFontState& fontState() {
  static ScreenFontState s;
  return s;
}

// QString's own ordering compares the UTF-16 code units one by one (case-sensitive).
bool codeUnitsLess(const QString& a, const QString& b) { return a < b; }

QXToolbar* require(QXToolbar* toolbar) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return toolbar;
}

// A tool of a collection; 91 when it is not there, as the collection's lookup fails then.
qx::com::Ptr<QXToolbarTool> toolOf(QXToolbarTools* tools, const QString& name) {
  if (!tools) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qx::com::Ptr<QXToolbarTool> tool = tools->item(name);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

// Searches the band's own tools, not the toolbar's main collection. A null toolbar, a missing band
// and a missing tool all end in error 91.
qx::com::Ptr<QXToolbarTool> bandTool(QXToolbar* toolbar, const QString& name) {
  QXToolbarBand* band = require(toolbar)->Bands()->find(kBand);
  if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return toolOf(band->Tools(), name);
}

// The widest of the entries measured in one combo's control; one measuring component for it.
class EntryMeasure {
 public:
  explicit EntryMeasure(qint32 window) : window_(window) {}
  void add(const QString& text) { widest_ = std::max(widest_, measure(text)); }
  qint32 widest() const { return widest_; }

 private:
  qint32 measure(const QString& text) {
    // Created at the first measurement and kept for the later ones, so a combo that gets no
    // entries costs no component.
    if (!dialog_) dialog_ = qx::com::createObject(kXmlCommandDialogClass);
    // The control's window stands for its device context; the component measures in the
    // control's own font, so no font handle is passed.
    QVariantList args{window_, qint32(0), text, qint32(0), qint32(0)};
    // The component writes the width back into the fourth argument, so the list has to be a
    // variable that outlives the call.
    qx::com::call(dialog_, "GDIP_MeasureString", args);
    const qint32 width = qx::vb::CLng(args.value(3));
    if (width != 0) return width;
    // A width of 0 counts as not measured. Qt then measures in the control's font, or in the
    // application's font when the handle belongs to no widget.
    QWidget* control = qx::ui::windowFromHandle(qx::ui::HWND(window_));
    const QFontMetrics metrics(control ? control->font() : QApplication::font());
    return metrics.horizontalAdvance(text);
  }

  qint32 window_;
  qint32 widest_ = 0;
  qx::com::Ptr<qx::com::Object> dialog_;
};

// The whole number at the start of a text, rounded half to even (0 when there is none).
qint32 leadingWholeNumber(const QString& text) { return qx::vb::CLng(qx::vb::Val(text)); }

// One default style made from the metamodel's text settings of a symbol kind and stored.
void makeDefaultStyle(QXToolbar* toolbar, QXToolbarTool* combo, const QString& name, qint32 symbolType,
                      EntryMeasure& measure) {
  // The name may enter the combo through StoreNamedStyle, outside the loop that measures the
  // stored names, so it is measured here.
  measure.add(name);
  IQXImf& imf = wrapperOf<IQXImf>(symbolStyleObjects().ImfInterface());

  qint32 flags = 0, height = 0, drawFlags = 0, colour = 0, direction = 0;
  QString font;
  // The text settings for the symbol's other texts (forOther) or for its name.
  const auto information = [&](bool forOther) {
    qint32 arrow = 0, node = 0, width = 0, high = 0, flagsName = 0, heightName = 0, flagsGC = 0, heightGC = 0,
           flagsOther = 0, heightOther = 0, pen = 0, style = 0, penColour = 0, fill = 0, colourName = 0,
           colourGC = 0, colourOther = 0;
    QString fontName, fontGC, fontOther;
    // This variable is shared by both possible runs of the lambda; the reset keeps a value of the
    // first run from surviving into the second.
    drawFlags = 0;
    imf.QXGetMetaItemInformation3(0, symbolType, arrow, node, width, high, flagsName, heightName, flagsGC, heightGC,
                                  flagsOther, heightOther, pen, drawFlags, style, penColour, fill, colourName,
                                  colourGC, colourOther, fontName, fontGC, fontOther);
    flags = forOther ? flagsOther : flagsName;
    height = forOther ? heightOther : heightName;
    colour = forOther ? colourOther : colourName;
    font = forOther ? fontOther : fontName;
  };
  // The font is sought in three steps: the other texts, the name, then the general symbol font.
  // Each of the first two steps replaces flags, height and colour along with the font, so they
  // always come from the same set. The last step replaces font, height and colour but keeps the
  // flags of the name.
  information(true);
  if (font.isEmpty()) information(false);
  if (font.isEmpty()) {
    colour = 0;
    qint32 fontHeight = 0;
    imf.QXGetQXFont(kSymbolFont, font, 200, fontHeight);
    height = fontHeight;
  }
  // The target changes only when the call returns 0; otherwise it keeps what it held. A text
  // without a leading number sets it to 0.
  const auto attribute = [&](qint32 which, qint32& into) {
    QString text;
    if (imf.QXGetMetaItemInformation4(2, 0, 0, qint16(which), text, 12) == 0) into = leadingWholeNumber(text);
  };
  // The general attribute only fills in for draw flags the symbol kind left at 0. The direction
  // has no such per-symbol value and is always asked for.
  if (drawFlags == 0) attribute(kDrawFlagsAttribute, drawFlags);
  attribute(kDirectionAttribute, direction);
  // The earlier checks only catch an empty name; a name made of blanks alone gets this far and is
  // replaced here.
  if (qx::com::call(QXUtilitiesObject(), "QXTrimWhiteSpace", {font}).toString().isEmpty())
    font = QStringLiteral("Arial");
  // Heights are in tenths of the stored size: 120 gives 12, and a height of 0 becomes 10 and so
  // gives size 1.
  if (height == 0) height = 10;
  const qint16 size = qx::vb::CInt(qx::vb::Round(double(height) / 10.0));
  const QString style = symbolStyleCalls().BuildStyleText(font, size, flags, drawFlags, 0, colour, direction);
  symbolStyleCalls().StoreNamedStyle(toolbar, combo, name, style);
}

// Rebuilds the list on the main tool, then mirrors it to the band's tool. The band's window is the
// one measured, since its width is what gets set.
void fillNamedStyles(QXToolbar* toolbar) {
  const qx::com::Ptr<QXToolbarTool> sized = bandTool(toolbar, kNamedStyleCombo);
  EntryMeasure measure(sized->CBHwnd());

  const qx::com::Ptr<QXToolbarTool> combo = toolOf(require(toolbar)->Tools(), kNamedStyleCombo);
  // Read before the list is cleared, and put back at the end only if a stored style still has that
  // name.
  const QString kept = combo->Text();
  combo->CBListClear();

  // The second argument receives the section's text and is read back from the same list after the
  // call.
  QVariantList read{kNamedStylesSection, QString(), qint32(500), qint32(500), QString()};
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingSectionNTS2", read);
  const QString section = read.value(1).toString();

  const QString nameA = LocalString(kDefaultStyleA);
  const QString nameB = LocalString(kDefaultStyleB);
  bool keptListed = false, haveA = false, haveB = false;
  for (const QString& name : NamedStyleNames(section)) {
    combo->CBListAddItem(name);
    measure.add(name);
    keptListed = keptListed || name == kept;
    haveA = haveA || name == nameA;
    haveB = haveB || name == nameB;
  }
  // A default is made only when the section has no entry of exactly that name, so a stored style
  // is not overwritten. Both must be made before the copy below, or the band's list would lack
  // them.
  if (!haveA) makeDefaultStyle(toolbar, combo.get(), nameA, 2, measure);
  if (!haveB) makeDefaultStyle(toolbar, combo.get(), nameB, 1, measure);
  combo->setText(keptListed ? kept : QString());
  // The band's combo is the control the user sees and picks from: it shows the same list and
  // text as the main tool's.
  if (sized.get() != combo.get() && sized->Control() != combo->Control()) {
    // Reached only when the two tools have different controls; with a shared one, this clearing
    // could empty the list about to be copied.
    sized->CBListClear();
    for (qint32 i = 0; i < combo->CBListCount(); ++i) sized->CBListAddItem(combo->CBListItem(i));
    sized->Control()->setText(combo->Text());
  }
  // Room for the scroll bar is added only from the minimum upwards; a narrower list gets the bare
  // minimum.
  sized->setCBWidth(measure.widest() < kNamedStyleMinimumWidth ? kNamedStyleMinimumWidth
                                                              : measure.widest() + VerticalScrollBarWidth());
}

}  // namespace

// Takes entries of the form name=value, each closed by a NUL, and splits at the first "=", so a
// value may contain more of them. With entries "A=1", "B=" and "C", only A is returned. An empty
// section gives an empty list.
QStringList NamedStyleNames(const QString& section) {
  QStringList names;
  const QStringList entries = section.split(QChar(0));
  // Text after the last NUL is no entry.
  for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
    const QString& entry = entries.at(i);
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0 || entry.size() == equals + 1) continue;  // no "=", or an empty value
    names << entry.left(equals);
  }
  return names;
}

// Does not load anything: the list is empty until FillFontCombo has run.
const QStringList& ScreenFonts() { return fontState().fonts; }
bool ScreenFontsLoaded() { return fontState().loaded; }

// Both bounds are inclusive, hence the + 1 for the end iterator. Bounds outside the list leave it
// unchanged, which also covers an empty list, where the caller passes 0 and -1.
void QuickSortStrings(QStringList& list, qint32 low, qint32 high) {
  if (low < 0 || high >= list.size() || low >= high) return;
  std::sort(list.begin() + low, list.begin() + high + 1, codeUnitsLess);
}

// Reads anew on each call and leaves the shared list alone. Capitals sort before small letters, so
// "Zapf" comes before "arial".
QStringList ReadSortedScreenFonts() {
  const ScreenFontSource& source = fontState().source;
  QStringList fonts = source ? source() : QFontDatabase::families();
  QuickSortStrings(fonts, 0, qint32(fonts.size()) - 1);
  return fonts;
}

// The screen fonts must be in place first, because LoadRecentFonts builds the combo from them.
void FillFontCombo(QXToolbar* toolbar) {
  ScreenFontState& s = fontState();
  if (!s.loaded) {
    s.fonts = ReadSortedScreenFonts();
    s.loaded = true;
  }
  symbolStyleCalls().LoadRecentFonts(toolbar);
}

// A list already loaded stays in use; call ResetScreenFonts as well to have the new source read.
ScreenFontSource setScreenFontSource(ScreenFontSource source) {
  return std::exchange(fontState().source, std::move(source));
}

void ResetScreenFonts() {
  fontState().fonts.clear();
  fontState().loaded = false;
}

// The two lists are filled only when empty, so a repeated call adds no duplicates, while the tool
// states further down are reset on each call.
void FillFontSizeCombo(QXToolbar* toolbar) {
  const qx::com::Ptr<QXToolbarTool> target = bandTool(toolbar, kTargetCombo);
  if (target->CBListCount() == 0) {
    EntryMeasure measure(target->CBHwnd());
    for (const qint32 id : kTargetStrings) {
      const QString text = LocalString(id);
      target->CBListAddItem(text);
      measure.add(text);
    }
    if (measure.widest() > 0) target->setCBWidth(measure.widest() + VerticalScrollBarWidth());
    // The text is the main tool's (a band's tool object is made afresh each time it is asked for).
    toolOf(toolbar->Tools(), kTargetCombo)->setText(LocalString(kTargetStrings[0]));
  }
  const qx::com::Ptr<QXToolbarTool> sizes = toolOf(toolbar->Tools(), kSizeCombo);
  if (sizes->CBListCount() == 0) {
    for (const char* size : kFontSizes) sizes->CBListAddItem(QLatin1String(size));
    sizes->setCBListIndex(2);
  }
  SymbolStyleCalls& calls = symbolStyleCalls();
  for (const char* picker : {"COLOR_PEN", "COLOR_FILL", "COLOR_FONT"})
    calls.SetColorToolState(toolbar, QLatin1String(picker), false, 0, false);
  // Without the pen tool this raises 91, and the two resets after it do not run.
  calls.SelectPen(toolbar, toolOf(toolbar->Tools(), kPenOne).get());
  calls.ClearSymbolStyleTools(toolbar);
  calls.UpdateSymbolStyleToolStates(false, kBand);
}

void FillNamedStyleCombo(QXToolbar* toolbar) {
  // Any failure ends the rebuild where it happened: the combo may hold part of the list, with
  // its text and width as they were.
  try {
    fillNamedStyles(toolbar);
  } catch (const qx::com::ComError&) {
  } catch (const std::exception&) {
  }
}

// Sets up a measuring component per call; for a whole list, one EntryMeasure does the same work
// with a single component.
qint32 MeasureComboEntry(qint32 comboWindow, const QString& text) {
  EntryMeasure measure(comboWindow);
  measure.add(text);
  return measure.widest();
}

// Asks the current style, so the result can change with it, and the application object must
// already exist.
qint32 VerticalScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void SetMaxSymbolSelectStyle(qint32 value) { startupSettings().gMaxSymbolSelectStyle = value; }

void NoOpLoadHook(QXToolbar*) {}

}  // namespace qx::main
