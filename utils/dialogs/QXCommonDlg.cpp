/*
 * Runs modal open, save, font and print dialogs built with Qt, and a colour picker reached through
 * a separate COM component. Each Qt dialog follows one path: take the record from its property
 * bag, turn the record's fields into dialog settings, install the centring hook, show the dialog,
 * then write the user's choices back into the record. The bags are created on demand and keep
 * their values between calls, so one call's results are the next call's starting values. The
 * colour picker instead sends a command and parses a reply, and its errors end in a plain result.
 */
#include "utils/dialogs/QXCommonDlg.h"

#include "utils/dialogs/CentringHook.h"
#include "utils/dialogs/CommonDlgReplies.h"
#include "utils/dialogs/QXChooseColors.h"
#include "utils/dialogs/QXChooseFonts.h"
#include "utils/dialogs/QXOpenFileName.h"
#include "utils/dialogs/QXPrintDlgs.h"
#include "utils/windows/UiResources.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#ifdef QX_HAVE_PRINTSUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include <cmath>
#include <exception>

namespace qx::utils {

using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

// The result records store a cancelled flag as -1, the COM value for true, rather than as 1.
constexpr qint16 kTrue = -1;
// The colour picker: the dialog command component, created by its class id.
const QString kXmlCommandDialog = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");
// The label of the font dialog's colour list.
constexpr qint32 kColourLabelId = 41132;
// The colours of the font dialog's colour list (0x00BBGGRR).
constexpr qint32 kFontColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                   0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// The starting colour when only a face name is given. It is also in kFontColours, so addColourList
// finds it and adds no extra entry.
constexpr qint32 kCyan = 0xFFFF00;  // RGB(0, 255, 255)

// The raw value of centerForm: omitted gives true (-1); Booleans are -1 and 0; numbers keep
// their value, so that 1 is not true here.
qint32 centreValue(const QVariant& v) {
  // An empty variant counts as omitted, so both take the default of centring.
  if (qx::com::isMissing(v) || qx::com::isEmpty(v)) return -1;
  // Booleans are settled before the numeric test so that true becomes -1 here, whatever number a
  // conversion would give.
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? -1 : 0;
  if (qx::com::isNumericVariant(v)) return qx::vb::CLng(v);
  // What remains, such as text, is read as a truth value and so can only give -1 or 0.
  return qx::vb::CBool(v) ? -1 : 0;
}

// Red is in the lowest byte, the reverse of Qt's own packed order: 0xFFFF00 gives red 0, green
// 255, blue 255, which is cyan.
QColor qColour(qint32 colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// MulDiv: a * b / c rounded to the nearest integer.
qint32 mulDiv(qint32 a, qint32 b, qint32 c) { return c == 0 ? -1 : qint32(std::lround(double(a) * b / c)); }

// Font heights are converted with the owner's resolution, then the primary screen's, then 96 when
// there is no screen either. Both directions of the conversion must use the same owner, or sizes
// would drift.
int logicalDpiY(QWidget* owner) {
  if (owner) return owner->logicalDpiY();
  if (QScreen* s = QGuiApplication::primaryScreen()) return qRound(s->logicalDotsPerInchY());
  return 96;
}

// Clients pass paths with backslashes, while Qt's file classes expect forward slashes.
QString diskPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

// Text that came from a fixed-size buffer may carry padding after its first NUL; text without a
// NUL is returned whole.
QString beforeNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

// The filter list "text\0pattern\0text\0pattern\0\0" as Qt name filters "text (patterns)".
QStringList nameFilters(const QString& filter) {
  // "Text\0*.txt;*.log\0\0" splits into "Text", "*.txt;*.log" and two empty parts, and yields the
  // single filter "Text (*.txt *.log)".
  const QStringList parts = filter.split(QChar(u'\0'));
  QStringList filters;
  // Parts are taken in pairs; a last text without a pattern part is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // An empty text marks the end of the list, so anything after the double NUL is ignored.
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    // Qt separates the patterns of one filter by spaces, not semicolons.
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  return filters;
}

// The face name as the record's 33 bytes: UTF-8, cut before a sequence that does not fit.
void setFaceName(LOGFONT& lf, const QString& face, qsizetype room) {
  // Clearing the whole field first leaves zero bytes after a shorter name.
  lf.lfFaceName.fill(0);
  const QByteArray bytes = face.toUtf8();
  qsizetype n = std::min(bytes.size(), room);
  // Only a shortened name needs this step, and only then does bytes[n] exist. With room 32 and a
  // two-byte character at bytes 31 and 32, byte 32 is a continuation byte, so n drops to 31 and
  // the whole character is left out.
  if (n < bytes.size())
    while (n > 0 && (quint8(bytes[n]) & 0xC0) == 0x80) --n;  // never cut a UTF-8 sequence
  for (qsizetype i = 0; i < n; ++i) lf.lfFaceName[size_t(i)] = quint8(bytes[i]);
}

// The family's style that shows the font's weight and slant, so that Qt's font dialog selects it
// (it matches styles by name, and a plain font would otherwise show the family's first style,
// which may be an oblique one). Among several, the shortest name ("Bold" before "Condensed Bold").
QString styleNameFor(const QFont& font) {
  // Stays empty when no style matches both slant and weight; the caller then sets no style name.
  QString best;
  for (const QString& style : QFontDatabase::styles(font.family())) {
    if (QFontDatabase::italic(font.family(), style) != font.italic()) continue;
    if (QFontDatabase::weight(font.family(), style) != font.weight()) continue;
    // The strict comparison keeps the first of several equally short names.
    if (best.isEmpty() || style.size() < best.size()) best = style;
  }
  return best;
}

QIcon swatch(qint32 colour) {
  QPixmap pixmap(24, 12);
  pixmap.fill(qColour(colour));
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  // Qt draws an outline one pixel wider and higher than the given size, so 23 by 11 exactly frames
  // the 24 by 12 pixmap.
  painter.drawRect(0, 0, 23, 11);
  return QIcon(pixmap);
}

// Adds the colour list (label "lblColor", list "cboColor") to the Qt font dialog's effects
// group; null when the dialog has no such group.
QComboBox* addColourList(QFontDialog& dialog, qint32 colour) {
  // Qt gives no direct access to this group, so it is recognised by its check boxes; if several
  // groups have some, the last one found is used.
  QGroupBox* effects = nullptr;
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
    if (!box->findChildren<QCheckBox*>().isEmpty()) effects = box;
  // The widgets are appended to a box layout. With any other layout the function also returns
  // null, and the dialog opens without a colour list.
  auto* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
  if (!layout) return nullptr;
  // The label and the list are children of the group, so the dialog deletes them; callers must not
  // use the returned pointer after the dialog is gone.
  auto* label = new QLabel(localString(kColourLabelId), effects);
  label->setObjectName(QStringLiteral("lblColor"));
  auto* list = new QComboBox(effects);
  list->setObjectName(QStringLiteral("cboColor"));
  list->setIconSize(QSize(24, 12));
  for (qint32 c : kFontColours) {
    list->addItem(swatch(c), QString(), c);
    // The entries show only a swatch, so the colour's "#rrggbb" name is given to screen readers
    // instead.
    list->setItemData(list->count() - 1, qColour(c).name(), Qt::AccessibleTextRole);
  }
  // A starting colour outside the sixteen, such as 0x123456, gets its own entry at the end.
  // Without it the list could not show that colour, and confirming would replace it with another.
  int index = list->findData(colour);
  if (index < 0) {
    list->addItem(swatch(colour), QString(), colour);
    list->setItemData(list->count() - 1, qColour(colour).name(), Qt::AccessibleTextRole);
    index = list->count() - 1;
  }
  list->setCurrentIndex(index);
  label->setBuddy(list);
  layout->addWidget(label);
  layout->addWidget(list);
  return list;
}

// Takes the member by reference, so the bag made on first use is stored there and later calls get
// the same one.
template <class Bag>
Ptr<Bag> bagOf(Ptr<Bag>& held) {
  if (!held) held = qx::com::makePtr<Bag>();
  return held;
}

// Nothing releases the held bag, and the next get makes a fresh one. An object of another class
// raises the error before the assignment, so the bag held until then stays in place.
template <class Bag>
void putBag(Ptr<Bag>& held, const ObjectRef& bag) {
  if (bag.isNothing()) {
    held.reset();
    return;
  }
  Ptr<Bag> p = bag.ptr<Bag>();
  if (!p) throw qx::com::ComError(qx::com::TypeMismatch);
  held = p;
}

}  // namespace

bool centresOverOwner(const QVariant& centerForm) { return centreValue(centerForm) == -1; }

QXCommonDlg::QXCommonDlg(QObject* parent) : Object(parent) {}
// Defined here because the header only forward-declares the bag classes; destroying the pointers
// to them needs the complete types.
QXCommonDlg::~QXCommonDlg() = default;

ObjectRef QXCommonDlg::FileDialog() { return bagOf(m_fileDialog); }
ObjectRef QXCommonDlg::ColorDialog() { return bagOf(m_colorDialog); }
ObjectRef QXCommonDlg::FontDialog() { return bagOf(m_fontDialog); }
ObjectRef QXCommonDlg::PrintDialog() { return bagOf(m_printDialog); }
void QXCommonDlg::setFileDialog(const ObjectRef& bag) { putBag(m_fileDialog, bag); }
void QXCommonDlg::setColorDialog(const ObjectRef& bag) { putBag(m_colorDialog, bag); }
void QXCommonDlg::setFontDialog(const ObjectRef& bag) { putBag(m_fontDialog, bag); }
void QXCommonDlg::setPrintDialog(const ObjectRef& bag) { putBag(m_printDialog, bag); }

// These references do not keep a bag alive; the member pointers do, so a reference is good only as
// long as its bag stays held.
QXOpenFileName& QXCommonDlg::fileBag() { return *bagOf(m_fileDialog); }
QXChooseFonts& QXCommonDlg::fontBag() { return *bagOf(m_fontDialog); }
QXPrintDlgs& QXCommonDlg::printBag() { return *bagOf(m_printDialog); }

// ---------------------------------------------------------------------------------------
// Open and save

QVariant QXCommonDlg::ShowOpen(qint32 hWnd, const QVariant& centerForm) { return showFileDialog(hWnd, centerForm, false); }

QVariant QXCommonDlg::ShowSave(qint32 hWnd, const QVariant& centerForm) { return showFileDialog(hWnd, centerForm, true); }

// Serves both ShowOpen and ShowSave through the same bag, so a name, filter or folder left by one
// is the starting value of the other.
QVariant QXCommonDlg::showFileDialog(qint32 hWnd, const QVariant& centerForm, bool save) {
  m_hWndOwner = hWnd;
  OPENFILENAME& ofn = fileBag().record();
  ofn.nStructSize = 76;
  ofn.hwndOwner = hWnd;
  // The caller's text is the initial file name. The reply replaces it; the record keeps no
  // blank padding, so it does not grow from call to call.
  const QString initial = beforeNul(ofn.sFile);
  ofn.sFile = initial;
  // The size fields are recomputed on each call from the initial name: 10 characters give 65546.
  // Values the caller put there are overwritten.
  ofn.nFileSize = qint32(initial.size()) + 65536;
  ofn.sFileTitle.clear();
  ofn.nTitleSize = ofn.nFileSize;
  // The added flags are stored in the record and are therefore still set at the next call with
  // this bag.
  ofn.flags |= save ? m_lngSaveFlags : m_lngOpenFlags;
  // Multiple choice applies to opening only; for saving, the flag is ignored.
  const bool multi = !save && (ofn.flags & QXEnums::OFN_ALLOWMULTISELECT) != 0;

  QWidget* owner = qx::ui::windowFromHandle(hWnd);
  QFileDialog dialog;
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(save ? QStringLiteral("dlgSaveFile") : QStringLiteral("dlgOpenFile"));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Without either flag the user may type the name of a file that does not exist. Multiple choice
  // alone already limits the dialog to existing files.
  if (save || !(ofn.flags & (QXEnums::OFN_FILEMUSTEXIST | QXEnums::OFN_ALLOWMULTISELECT)))
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // Qt asks before overwriting by default, so the question is switched off unless the flag asks
  // for it.
  if (save && !(ofn.flags & QXEnums::OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!ofn.sDlgTitle.isEmpty()) dialog.setWindowTitle(ofn.sDlgTitle);
  const QStringList filters = nameFilters(ofn.sFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // nFilterIndex counts from 1: 2 selects filters[1]. Zero or a negative value counts as 1, and
    // an index past the end falls back to the first filter.
    dialog.selectNameFilter(filters.value(std::max(ofn.nFilterIndex, 1) - 1, filters.first()));
  }
  QString extension = ofn.sDefFileExt;
  while (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
  if (!extension.isEmpty()) dialog.setDefaultSuffix(extension);
  // The folder is set before the initial name, so a bare name is selected within it, while a name
  // with a full path moves the dialog to its own folder.
  if (!ofn.sInitDir.isEmpty()) dialog.setDirectory(diskPath(ofn.sInitDir));
  // An initial name that is a folder (the first part of an earlier multiple choice) opens it.
  if (!initial.isEmpty() && QFileInfo(diskPath(initial)).isDir())
    dialog.setDirectory(diskPath(initial));
  else if (!initial.isEmpty())
    dialog.selectFile(diskPath(initial));

  installCentringHook(&dialog, owner, centresOverOwner(centerForm));
  // On cancel nothing more is written: sFile keeps the caller's text up to its first NUL, and
  // sFileTitle stays empty.
  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted) return QVariant::fromValue(cancelledFileResult());
  const QStringList paths = dialog.selectedFiles();
  if (paths.isEmpty()) return QVariant::fromValue(cancelledFileResult());

  const FileReply reply = fileReplyFor(paths, multi);
  ofn.sFile = reply.text;
  ofn.nFileOffset = reply.fileOffset;
  ofn.nFileExt = reply.fileExt;
  ofn.sFileTitle = reply.fileTitle;
  if (!filters.isEmpty()) {
    // With the details hidden the dialog names the chosen filter by its display text alone.
    const QString chosen = dialog.selectedNameFilter();
    // The full filter text is tried first, then the display text: "Text" matches "Text (*.txt)".
    // When neither matches, index stays -1 and nFilterIndex becomes 0, which the next call treats
    // as the first filter.
    qsizetype index = filters.indexOf(chosen);
    for (qsizetype i = 0; index < 0 && i < filters.size(); ++i)
      if (filters[i].startsWith(chosen + QStringLiteral(" ("))) index = i;
    ofn.nFilterIndex = qint32(index) + 1;
  }
  return QVariant::fromValue(save ? saveFileResult(ofn.sFile, ofn.nFileOffset) : openFileResult(ofn.sFile, ofn.flags));
}

// ---------------------------------------------------------------------------------------
// Fonts

QVariant QXCommonDlg::ShowFont(qint32 hWnd, const QString& startingFontName, const QVariant& centerForm) {
  // Only the face name is filled in; with full false, ShowFontCore takes no style, size or colour
  // from this record.
  SelectedFont start;
  start.sSelectedFont = startingFontName;
  return QVariant::fromValue(ShowFontCore(hWnd, false, start, centerForm));
}

QVariant QXCommonDlg::ShowFontDialog(qint32 hWnd, QVariant& startingFont, const QVariant& centerForm) {
  // The record itself, or (from a library that does not share its type) a map of its fields.
  if (startingFont.metaType() != QMetaType::fromType<SelectedFont>() &&
      startingFont.metaType() != QMetaType::fromType<QVariantMap>())
    throw qx::com::ComError(qx::com::TypeMismatch);
  // For a map, value() depends on a converter to SelectedFont registered with Qt's meta-type
  // system; without one it yields a default record.
  return QVariant::fromValue(ShowFontCore(hWnd, true, startingFont.value<SelectedFont>(), centerForm));
}

SelectedFont QXCommonDlg::ShowFontDialog(qint32 hWnd, const SelectedFont& startingFont, const QVariant& centerForm) {
  return ShowFontCore(hWnd, true, startingFont, centerForm);
}

// Starting values go from the SelectedFont into a LOGFONT and the bag's record, then into a QFont
// for the dialog; the chosen font goes back the same way, and fontResult builds the reply from
// both.
SelectedFont QXCommonDlg::ShowFontCore(qint32 ownerHandle, bool full, const SelectedFont& start,
                                       const QVariant& centerForm) {
  m_hWndOwner = ownerHandle;
  QWidget* owner = qx::ui::windowFromHandle(ownerHandle);
  CHOOSEFONTS& cf = fontBag().record();
  LOGFONT lf;
  cf.rgbColors = kCyan;
  const QString face = start.sSelectedFont;
  if (full) {
    lf.lfItalic = start.bItalic != 0 ? 1 : 0;
    lf.lfUnderline = start.bUnderline != 0 ? 1 : 0;
    lf.lfStrikeOut = start.bStrikeOut != 0 ? 1 : 0;
    lf.lfWeight = start.bBold != 0 ? 700 : 400;
    cf.rgbColors = start.lColor;
    // A negative height means character height in pixels: 12 points at 96 dpi give -16.
    lf.lfHeight = -mulDiv(start.nSize, logicalDpiY(owner), 72);
  }
  cf.nSizeMin = 0;
  cf.nSizeMax = 0;
  cf.hwndOwner = ownerHandle;
  cf.hdc = 0;
  cf.lpfnHook = 0;
  cf.lCustData = 0;
  cf.lpLogFont = 0;  // no addresses here: the face, style and size travel in the dialog itself
  // Tenths of a point, so 100 is 10 points. The dialog's starting size comes from lfHeight, not
  // from this field.
  if (cf.iPointSize == 0) cf.iPointSize = 100;
  cf.lStructSize = 60;
  // Defaults apply only when the caller set no flags. A caller's own flags need CF_EFFECTS for the
  // colour list to be added.
  if (cf.flags == 0) cf.flags = QXEnums::CF_SCREENFONTS | QXEnums::CF_INITTOLOGFONTSTRUCT | QXEnums::CF_EFFECTS;
  if (start.bShowColor == 0) {
    cf.flags |= QXEnums::CF_ENABLEHOOK;
    cf.lpfnHook = kFontHookProc;
  } else {
    // lpfnHook was already reset above, so only the flag left by an earlier call has to go.
    cf.flags &= ~qint32(QXEnums::CF_ENABLEHOOK);
  }
  // The face-name field holds 33 bytes: a longer name is out of its range.
  if (face.toUtf8().size() >= qsizetype(lf.lfFaceName.size() + 1)) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  setFaceName(lf, face, qsizetype(lf.lfFaceName.size()));

  QFont font(face);
  if (lf.lfWeight != 0) font.setWeight(QFont::Weight(lf.lfWeight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  // Undoes the height conversion: -16 at 96 dpi gives 12 points. The minimum of 1 is needed
  // because Qt rejects sizes of zero or less; a height of 0 leaves Qt's default size.
  if (lf.lfHeight < 0) font.setPointSize(std::max(1, mulDiv(-lf.lfHeight, 72, logicalDpiY(owner))));
  if (const QString style = styleNameFor(font); !style.isEmpty()) font.setStyleName(style);

  QFontDialog dialog;
  dialog.setObjectName(QStringLiteral("dlgFont"));
  // addColourList looks for Qt's own widgets inside the dialog, which a native font dialog would
  // not have.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setCurrentFont(font);
  QComboBox* colours = nullptr;
  if (cf.flags & QXEnums::CF_EFFECTS) {
    colours = addColourList(dialog, cf.rgbColors);
    // The hook hides the colour list and its label as the dialog opens.
    if (colours && (cf.flags & QXEnums::CF_ENABLEHOOK)) {
      colours->hide();
      if (QWidget* label = dialog.findChild<QWidget*>(QStringLiteral("lblColor"))) label->hide();
    }
  }
  installCentringHook(&dialog, owner, centresOverOwner(centerForm));
  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted) {
    // The bag's record keeps the starting values set above; none of the user's selections reach
    // it.
    SelectedFont cancelled;
    cancelled.bCanceled = kTrue;
    return cancelled;
  }

  const QFont chosen = dialog.selectedFont();
  // pointSizeF is -1 for a font sized in pixels, so the points are then worked out from the pixel
  // size.
  const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF()
                                                 : chosen.pixelSize() * 72.0 / logicalDpiY(owner);
  lf.lfWeight = chosen.weight();
  lf.lfItalic = chosen.italic() ? 1 : 0;
  lf.lfUnderline = chosen.underline() ? 1 : 0;
  lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
  // The height uses whole points, while iPointSize keeps tenths: 10.5 points at 96 dpi give 11
  // points and a height of -15 here, but an iPointSize of 105.
  lf.lfHeight = -mulDiv(qRound(points), logicalDpiY(owner), 72);
  // The limit of 32 bytes leaves a zero byte at the end of the 33-byte field.
  setFaceName(lf, chosen.family(), 32);
  cf.iPointSize = qint32(std::lround(points * 10));
  // The dialog is closed by now, so isVisible would be false even for a shown list; isVisibleTo
  // tells whether the list itself was hidden. A hidden list leaves the starting colour in place.
  if (colours && colours->isVisibleTo(&dialog)) cf.rgbColors = colours->currentData().toInt();
  // Any weight above 400 is reported as bold, including a medium weight of 500.
  cf.nFontType = qint16(QXEnums::SCREEN_FONTTYPE | (lf.lfWeight > 400 ? QXEnums::BOLD_FONTTYPE : QXEnums::REGULAR_FONTTYPE) |
                        (lf.lfItalic ? QXEnums::ITALIC_FONTTYPE : 0));
  return fontResult(lf, cf);
}

// ---------------------------------------------------------------------------------------
// Print

qint32 QXCommonDlg::ShowPrinter(qint32 hWnd, const QVariant& centerForm) {
  // The owner and structure size are recorded even when print support is not built in.
  m_hWndOwner = hWnd;
  PRINTDLGS& pd = printBag().record();
  pd.hwndOwner = hWnd;
  pd.lStructSize = 66;
#ifdef QX_HAVE_PRINTSUPPORT
  QWidget* owner = qx::ui::windowFromHandle(hWnd);
  // The printer object lives only for this call; the caller gets the choices through the bag's
  // record alone.
  QPrinter printer;
  if (pd.nCopies > 0) printer.setCopyCount(pd.nCopies);
  printer.setCollateCopies((pd.flags & QXEnums::PD_COLLATE) != 0);
  QPrintDialog dialog(&printer);
  dialog.setObjectName(QStringLiteral("dlgPrint"));
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  // These flags forbid a feature while Qt's options enable it, so each option is added when its
  // flag is absent.
  if (!(pd.flags & QXEnums::PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!(pd.flags & QXEnums::PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!(pd.flags & (QXEnums::PD_DISABLEPRINTTOFILE | QXEnums::PD_HIDEPRINTTOFILE)))
    options |= QAbstractPrintDialog::PrintToFile;
  options |= QAbstractPrintDialog::PrintCollateCopies;
  dialog.setOptions(options);
  // The upper limit is never below the lower one: a minimum of 5 with a maximum of 0 becomes 5 to
  // 5.
  if (pd.nMinPage > 0 || pd.nMaxPage > 0) dialog.setMinMax(pd.nMinPage, std::max(pd.nMinPage, pd.nMaxPage));
  // When both flags are set, the page range wins over the selection.
  if (pd.flags & QXEnums::PD_PAGENUMS) {
    dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    printer.setFromTo(pd.nFromPage, pd.nToPage);
  } else if (pd.flags & QXEnums::PD_SELECTION) {
    dialog.setPrintRange(QAbstractPrintDialog::Selection);
  }
  installCentringHook(&dialog, owner, centresOverOwner(centerForm));
  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted) return 0;

  // The old choices are cleared first; otherwise a flag set before the call would survive even if
  // the user chose differently.
  pd.flags &= ~qint32(QXEnums::PD_SELECTION | QXEnums::PD_PAGENUMS | QXEnums::PD_COLLATE | QXEnums::PD_PRINTTOFILE);
  if (printer.printRange() == QPrinter::PageRange) pd.flags |= QXEnums::PD_PAGENUMS;
  if (printer.printRange() == QPrinter::Selection) pd.flags |= QXEnums::PD_SELECTION;
  if (printer.collateCopies()) pd.flags |= QXEnums::PD_COLLATE;
  if (!printer.outputFileName().isEmpty()) pd.flags |= QXEnums::PD_PRINTTOFILE;
  // For any other choice the page numbers in the record keep their earlier values.
  if (printer.printRange() == QPrinter::PageRange) {
    pd.nFromPage = qint16(printer.fromPage());
    pd.nToPage = qint16(printer.toPage());
  }
  pd.nCopies = qint16(printer.copyCount());
  // This system has no printer device handles to give: hdc, hDevMode and hDevNames stay 0.
  pd.hdc = 0;
  pd.hDevMode = 0;
  pd.hDevNames = 0;
  return 1;
#else
  Q_UNUSED(centerForm);
  return 0;
#endif
}

// ---------------------------------------------------------------------------------------
// Colour

QVariant QXCommonDlg::ShowColor(qint32 hWnd, const QVariant& centerForm) {
  return QVariant::fromValue(ShowColor2(hWnd, centerForm, std::nullopt));
}

QVariant QXCommonDlg::ShowColor2(qint32 hWnd, const QVariant& centerForm) {
  return QVariant::fromValue(ShowColor2(hWnd, centerForm, std::nullopt));
}

// An omitted colour means no starting colour. One that cannot be converted returns a default
// result without opening the picker.
QVariant QXCommonDlg::ShowColor2(qint32 hWnd, const QVariant& centerForm, QVariant& c) {
  std::optional<qint32> colour;
  try {
    if (!qx::com::isMissing(c)) colour = qx::vb::CLng(c);
  } catch (const qx::com::ComError&) {
    return QVariant::fromValue(SelectedColor{});  // the picker's errors end with the result so far
  }
  return QVariant::fromValue(ShowColor2(hWnd, centerForm, colour));
}

SelectedColor QXCommonDlg::ShowColor2(qint32 hWnd, const QVariant& centerForm, std::optional<qint32> c) {
  SelectedColor result;
  // Every error of the picker (component missing, failed call, reply that is not XML, digits
  // that are not hexadecimal) ends the call with the result reached so far.
  try {
    // Any non-zero centreValue is passed as true here, so a numeric 1 counts, unlike in
    // centresOverOwner.
    const QString command = colourCommand(hWnd, centreValue(centerForm) != 0, c);
    const Ptr<qx::com::Object> picker = qx::com::createObject(kXmlCommandDialog);
    QVariant reply = QString();
    QVariant cancelled = qint32(0);
    // The component fills reply and cancelled through the by-reference arguments, so both must
    // exist with their types before the call.
    qx::com::call(picker, "RunDialogXml", {command, qx::com::byRef(reply), qx::com::byRef(cancelled)});
    if (qx::vb::CLng(cancelled) != 0) {
      result.oSelectedColor = 0;
      result.bCanceled = kTrue;
      return result;
    }
    // If parsing the reply throws, the assignment does not happen and the result keeps its initial
    // values.
    result.oSelectedColor = colourFromReply(reply.toString());
    result.bCanceled = 0;
  } catch (const qx::com::ComError&) {
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace qx::utils

// Registers the class under the name and class id by which COM clients create it.
QX_REGISTER_CLASS(qx::utils::QXCommonDlg, "QXUtils.QXCommonDlg", "{891411F4-DE6A-48FE-BDD4-109B35BF4DDD}")
