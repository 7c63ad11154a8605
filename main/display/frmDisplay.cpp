/*
 * Shows a text log or a grid in one window, with commands to save, print and copy and an
 * alternative look for the grid. Both views fill the same client area inside a command-bar host;
 * setDisplayType picks the visible one, and the commands then branch on m_displayType. Grid clicks
 * and row changes report the current object, and a double-click or Enter opens it; both read a key
 * "id,class,type" from the cell's data. A drag records the selected rows before the grid changes
 * its selection and sends them as fixed-width text. Calls to outside objects are often wrapped so
 * that an error skips just that step.
 */
#include "main/display/frmDisplay.h"

#include "main/display/DisplayCalls.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/win/DataObject.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/richtext/RichText.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSizeGrip>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace qx::main {
namespace {

constexpr char kFormClass[] = "frmDisplay";
constexpr qint32 kStringClose = 285;
constexpr qint32 kStringMenuSave = 286;
constexpr qint32 kStringMenuPrint = 287;
constexpr qint32 kStringCopy = 288;
constexpr qint32 kStringPopupSave = 297;
constexpr qint32 kStringPopupPrint = 298;
constexpr qint32 kStringAlternativeView = 741;
constexpr char kUserInterface[] = "User Interface";
// The save dialogs: title, filter descriptions, and the message of a file held by another program.
constexpr qint32 kStringSaveTitle = 289;
constexpr qint32 kStringTextFiles = 290;
constexpr qint32 kStringRtfFiles = 291;
constexpr qint32 kStringAllFiles = 292;
constexpr qint32 kStringCsvFiles = 293;
constexpr qint32 kStringTabFiles = 294;
constexpr qint32 kStringListFiles = 295;
constexpr qint32 kStringXlsFiles = 296;
constexpr qint32 kStringFileInUse = 818;
constexpr qint32 kTextSaveFlags = 0x280004;
constexpr qint32 kGridSaveFlags = 0x288004;
constexpr int kPermissionDenied = 70;
constexpr qint32 kRichTextKind = 0, kPlainTextKind = 1;
constexpr char kObjectsFormat[] = "QXCFObjects";
constexpr int kMaxDragEntries = 999;  // the count has three digits
// The largest values that fit the fixed widths of a drag entry: ten digits for the id, two for the
// class, four for the type.
constexpr qint64 kMaxDragId = 9999999999LL, kMaxDragClass = 99, kMaxDragType = 9999;
constexpr qint32 kGridComma = 3, kGridTab = 4, kGridCustom = 5, kGridSpreadsheet = 6;
constexpr qint32 kKeyContextMenu = 93;
constexpr qint32 kKeyC = 67;
constexpr qint32 kKeyEnter = 13;
// Sizes of the modal window's Close button and grip, from their twips (15 twips a pixel).
constexpr int kGripInset = 12;      // 180 twips
constexpr int kButtonFromBottom = 31;  // 465 twips
constexpr int kButtonMargin = 10;   // 150 twips

// Red is the lowest byte, as in a Windows colour value: 255, 248, 231 gives 0xE7F8FF.
constexpr qint32 rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr qint32 kDefaultAlternate = rgb(255, 248, 231);
constexpr qint32 kWhite = rgb(255, 255, 255);
// The high bit marks a system colour instead of a mixed one. The cast is needed because the number
// does not fit a signed 32-bit value as it stands.
constexpr qint32 kSystemColour = qint32(0x80000002);

// The pointers turn null when a form is deleted, so a reader of the list has to skip null entries.
QList<QPointer<frmDisplay>>& liveForms() {
  static QList<QPointer<frmDisplay>> forms;
  return forms;
}

QString readSetting(const QString& section, const QString& key, const QString& fallback) {
  // Errors are not caught here; the callers wrap the call and keep their default.
  return qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSetting", {QString(), section, key, fallback}).toString();
}

// A decimal whole number as the key's parts hold it (spaces around it allowed).
bool wholeNumber(const QString& text, qint32& value) {
  bool ok = false;
  // A failed conversion sets value to 0, so the result must be tested: " 12 " gives 12, while
  // "12a" and an empty text give false.
  value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// Returns plain pointers to the forms alive now. A form deletes itself on closing, so the list
// should not be kept across anything that can close one.
QList<frmDisplay*> displayForms() {
  QList<frmDisplay*> forms;
  for (const QPointer<frmDisplay>& f : std::as_const(liveForms()))
    if (f) forms << f.data();
  return forms;
}

frmDisplay::frmDisplay(QWidget* parent) : QWidget(parent) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  // Closing destroys the form, so a pointer to it must not be used after close.
  setAttribute(Qt::WA_DeleteOnClose);
  // Drops the entries of forms that are gone, so the list does not grow over time.
  liveForms().removeAll(QPointer<frmDisplay>());
  liveForms().append(this);

  m_bars = qx::com::makePtr<qx::ui::CommandBars>();
  m_barsHost = new QMainWindow(this);
  m_barsHost->setWindowFlags(Qt::Widget);  // a QMainWindow is made a window of its own otherwise
  m_client = new QWidget;
  // The host takes ownership of the client here, and with it the views, the button and the grip
  // inside.
  m_barsHost->setCentralWidget(m_client);
  m_client->installEventFilter(this);
  m_rtf = qx::com::makePtr<qx::ui::RichText>(m_client);
  m_rtf->widget()->setObjectName(QStringLiteral("RTFBox"));
  m_grid = qx::com::makePtr<qx::ui::Grid>();
  m_gridView = new qx::ui::GridView(m_grid.get(), m_client);
  m_gridView->setObjectName(QStringLiteral("fgGrid"));
  m_grid->setHeaderClickSorts(true);  // in both views
  m_gridView->hide();
  m_close = new QPushButton(QStringLiteral("&Close"), m_client);
  m_close->setObjectName(QStringLiteral("cmdClose"));
  m_close->hide();
  m_grip = new QSizeGrip(m_client);
  m_grip->setObjectName(QStringLiteral("picResize"));
  m_grip->hide();
  // Goes through closeEvent, which also ends the modal loop.
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);

  // The grid's notifications.
  connect(m_grid.get(), &qx::ui::Grid::Click, this, [this] { reportSelection(); });
  // Moves with the keyboard reach the report through this notification. A click that also changes
  // the cell may report twice, which just sets the same values again.
  connect(m_grid.get(), &qx::ui::Grid::RowColChange, this, [this] { reportSelection(); });
  connect(m_grid.get(), &qx::ui::Grid::DblClick, this, [this] { openCurrentObject(); });
  connect(m_grid.get(), &qx::ui::Grid::MouseUp, this,
          [this](qint16& button, qint16&, float&, float&) {
            if (button == 2) BuildDisplayPopup();
          });
  connect(m_grid.get(), &qx::ui::Grid::KeyUp, this, [this](qint16& key, qint16&) {
    // The context-menu key needs a row below the header, since row 0 holds the column titles.
    if (key == kKeyEnter) openCurrentObject();
    else if (key == kKeyContextMenu && m_grid->Row() >= 1) BuildDisplayPopup();
  });
  // The drag of selected rows: the rows before the click, the press, the move that starts it.
  connect(m_grid.get(), &qx::ui::Grid::BeforeMouseDown, this, [this](qint16 button, qint16, float x, float y, bool&) {
    m_dragArmed = false;
    if (button != 1) return;
    // Has to happen at the press: the grid is about to reduce a selection of several rows to the
    // clicked one.
    recordSelectedRows();
    m_pressAt = QPointF(x, y);
    // The grid moves its selection after this notification; the press is handled after it.
    m_dragArmed = true;
  });
  connect(m_grid.get(), &qx::ui::Grid::MouseMove, this, [this](qint16& button, qint16&, float& x, float& y) {
    // In a move, button is a bit mask of the buttons held, so the left one is tested by its bit.
    if (!m_dragArmed || !(button & 1)) return;
    // A drag starts once the mouse has moved the usual distance (in twips, 15 a pixel).
    const QPointF moved = QPointF(x, y) - m_pressAt;
    // The two distances are added. With a start distance of 10 pixels the limit is 150 twips, so a
    // move of 100 across and 60 down starts the drag.
    if (std::abs(moved.x()) + std::abs(moved.y()) < QApplication::startDragDistance() * 15.0) return;
    // Disarmed before the drag begins, because a drag handles events of its own and a further move
    // must not start a second one.
    m_dragArmed = false;
    if (gridMouseDown()) startDrag();
  });
  // A release before the distance is reached ends the attempt; otherwise a later press elsewhere
  // could be taken for this drag.
  connect(m_grid.get(), &qx::ui::Grid::MouseUp, this, [this](qint16&, qint16&, float&, float&) { m_dragArmed = false; });
  // The text view's notifications.
  connect(m_rtf.get(), &qx::ui::RichText::MouseUp, this, [this](qint16 button, qint16, float, float) {
    if (button == 2) BuildDisplayPopup();
  });
  connect(m_rtf.get(), &qx::ui::RichText::KeyDown, this, [this](qint16& key, qint16& shift) {
    // Any of Shift, Ctrl or Alt held together with C copies the text.
    if (key == kKeyContextMenu) BuildDisplayPopup();
    else if (key == kKeyC && shift != 0) copyText();
  });

  // Both come last because they use the bars, the grid and the button created above.
  Form_Initialize();
  Form_Load();
}

frmDisplay::~frmDisplay() {
  // Qt has not yet cleared the guarded pointers to this form, so its own entry is still non-null
  // and has to be removed by its value.
  liveForms().removeAll(QPointer<frmDisplay>(this));
  liveForms().removeAll(QPointer<frmDisplay>());
  // Lets go of the host while it still exists; Qt deletes the child widgets after this body.
  m_bars->detach();
}

qint32 frmDisplay::hWnd() const { return qint32(qx::ui::handleOf(const_cast<frmDisplay*>(this))); }

void frmDisplay::Form_Initialize() {
  // Set directly and not through setDisplayType, which looks for menu controls that Form_Load has
  // yet to add. The text view is visible and the grid hidden already.
  m_displayType = LogWindow;
  frmDisplay_ConfigureForLocalisation();
  qx::com::ignoreComError([this] {
    if (readSetting(MainSection(), QStringLiteral("PreviousReportGridMode"), QStringLiteral("F")) == u"T")
      qx::com::put(m_grid.get(), "ReportMode", 1);
  });
}

void frmDisplay::Form_Load() {
  qx::com::ignoreComError([this] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  });
  m_alternativeView = false;
  qx::ui::CommandBarControls* controls = m_bars->ActiveMenuBar()->Controls();
  controls->Add(qx::ui::ControlButton, CmdSave, LocalString(kStringMenuSave));
  controls->Add(qx::ui::ControlButton, CmdPrint, LocalString(kStringMenuPrint));
  // Hidden at first because the form starts as a text log; setDisplayType shows it for a grid.
  controls->Add(qx::ui::ControlButton, CmdAlternativeView, LocalString(kStringAlternativeView))->setVisible(false);
  controls->Add(qx::ui::ControlButton, CmdCopy, LocalString(kStringCopy))->setBeginGroup(true);
  controls->Add(qx::ui::ControlCustom, CmdLabel, QString());
  // The form's commands show the main window's icons.
  if (qx::ui::ImageManagerIcons* icons = displayCalls().MainIcons()) m_bars->setIcons(icons);
  m_bars->StatusBar()->setVisible(false);  // the form's bars are its menu bar only
  m_bars->attach(m_barsHost);
  m_barsHost->setVisible(true);
  qx::com::connectEvent(m_bars.get(), &qx::ui::CommandBars::Execute, this, [this](qx::com::ObjectRef control) {
    // Passes on just the command id. An object that is not a bar control casts to null and is
    // ignored.
    if (auto* c = qobject_cast<qx::ui::CommandBarControl*>(control.get())) CommandBars_Execute(c->Id());
  });
}

void frmDisplay::frmDisplay_ConfigureForLocalisation() {
  const QString caption = LocalString(kStringClose);
  // An empty string keeps the built-in "&Close".
  if (!caption.isEmpty()) m_close->setText(caption);
}

void frmDisplay::setDisplayType(qint16 type) {
  qx::ui::CommandBar* menu = m_bars->ActiveMenuBar();
  qx::ui::CommandBarControl* copy = menu->FindControl(QVariant(), CmdCopy);
  qx::ui::CommandBarControl* alternative = menu->FindControl(QVariant(), CmdAlternativeView);
  m_displayType = type;
  // Assigned before the read, so a failing read leaves alternate rows switched on.
  m_alternateRows = QStringLiteral("Y");
  qx::com::ignoreComError([this] { m_alternateRows = readSetting(QString::fromLatin1(kUserInterface), QStringLiteral("ShowAlternateRows"), QStringLiteral("Y")); });
  // Any type other than GridWindow counts as text. Copy belongs to the text view and the
  // alternative view to the grid, so the two commands swap places.
  if (type != GridWindow) {
    m_rtf->widget()->show();
    m_gridView->hide();
    if (copy) copy->setVisible(true);
    if (alternative) alternative->setVisible(false);
  } else {
    m_rtf->widget()->hide();
    m_gridView->show();
    alternateRowColour();
    if (copy) copy->setVisible(false);
    if (alternative) alternative->setVisible(true);
  }
}

void frmDisplay::alternateRowColour() {
  if (m_alternateRows == u"Y") {
    m_grid->setBackColorAlternate(kDefaultAlternate);
    GetColorFromIniFile();
  } else {
    m_grid->setBackColorAlternate(kWhite);
  }
}

QVariant frmDisplay::GetColorFromIniFile() {
  // The call writes into this buffer by reference, so it is filled to the 255 characters announced
  // below. If the call fails, the blanks remain, split into a single part and give the default
  // colour.
  QVariant buffer = QString(255, QLatin1Char(' '));
  qx::com::ignoreComError([&] {
    qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingNTS",
                  {QString::fromLatin1(kUserInterface), QStringLiteral("SetAlternateRowColorRGB"), QString(),
                   qx::com::byRef(buffer), 255, QString()});
  });
  QString value = buffer.toString();
  const qsizetype nul = value.indexOf(QChar(0));
  if (nul >= 0) value.truncate(nul);
  value = value.toLower();
  qint32 colour = kDefaultAlternate;
  if (!value.isEmpty()) {
    const QStringList parts = value.split(QLatin1Char(','));
    qint32 r = 0, g = 0, b = 0;
    // The setting is read as "red,green,blue". Further parts are ignored, and fewer than three or
    // a part that is no number keeps the default. Each value is cut to one byte, so 300 becomes
    // 44.
    if (parts.size() >= 3 && wholeNumber(parts[0], r) && wholeNumber(parts[1], g) && wholeNumber(parts[2], b))
      colour = rgb(r & 0xFF, g & 0xFF, b & 0xFF);
  }
  m_grid->setBackColorAlternate(colour);
  return QVariant();
}

QVariant frmDisplay::Grid_AutoSizeCols() {
  // Mode 0 fits the columns to their contents; Grid_AutoSizeRows uses mode 1 for the rows over the
  // same range of columns.
  m_grid->setAutoSizeMode(0);
  m_grid->AutoSize(0, m_grid->Cols() - 1);
  return QVariant();
}

QVariant frmDisplay::Grid_AutoSizeRows() {
  m_grid->setAutoSizeMode(1);
  m_grid->AutoSize(0, m_grid->Cols() - 1);
  return QVariant();
}

// ---- frame and layout ------------------------------------------------------------------

void frmDisplay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Applied at the first show, so a value given to m_isModal after construction still counts.
  if (!m_framed) {
    m_framed = true;
    applyFrame();
  }
}

void frmDisplay::applyFrame() {
  // Docked: no caption, system menu or border (the pane gives the frame); modal: a sizing
  // frame with a Close button and a size grip.
  m_close->setVisible(m_isModal);
  m_grip->setVisible(m_isModal);
  layoutControls();
}

void frmDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizing the host makes the bars resize the client, and that event reaches layoutControls
  // through eventFilter.
  m_barsHost->setGeometry(rect());
}

bool frmDisplay::eventFilter(QObject* watched, QEvent* event) {
  // The command bars' free client area changed size: lay the views out in it.
  if (watched == m_client && event->type() == QEvent::Resize) layoutControls();
  return QWidget::eventFilter(watched, event);
}

void frmDisplay::layoutControls() {
  const int width = m_client->width(), height = m_client->height();
  int reserve = 0;
  if (m_isModal) {
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(width - kGripInset, height - kGripInset, grip.width(), grip.height());
    m_close->adjustSize();
    // The button's right edge meets the grip. With a client of 500 by 400 and a button 80 wide,
    // the grip starts at 488, 388 and the button at 408, 369.
    m_close->move(m_grip->x() - m_close->width(), height - kButtonFromBottom);
    // The strip kept free below the views: at a height of 400 this is 400 - 369 + 10 = 41, which
    // leaves 357 for the views.
    reserve = height - m_close->y() + kButtonMargin;
  }
  // One pixel stays free on each side. In a very small window the sizes stop at 0 instead of
  // turning negative.
  const QRect area(1, 1, qMax(0, width - 2), qMax(0, height - 2 - reserve));
  // Both views get the area although one is hidden, so a change of the display type needs no new
  // layout.
  m_rtf->widget()->setGeometry(area);
  m_gridView->setGeometry(area);
}

void frmDisplay::showModal(QWidget* owner) {
  // Turns the form into a window of its own above its owner. Qt hides a widget when its parent is
  // set, so show has to come after this.
  setParent(owner, Qt::Dialog);
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // closeEvent ends the wait through this pointer.
  m_modalLoop = &loop;
  show();
  loop.exec();
  // The form has closed; it deletes itself (it may be gone already): nothing of it is used.
}

void frmDisplay::closeEvent(QCloseEvent* event) {
  m_alternativeView = false;
  m_unloaded = true;
  // Lets showModal return. The pointer is cleared because the loop is a local variable of that
  // method and is gone soon after.
  if (m_modalLoop) m_modalLoop->quit();
  m_modalLoop = nullptr;
  QWidget::closeEvent(event);
}

void frmDisplay::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ShiftModifier) && m_rtf->widget()->isVisible())
    copyText();
  QWidget::keyReleaseEvent(event);
}

// ---- commands --------------------------------------------------------------------------

void frmDisplay::CommandBars_Execute(qint32 id) {
  switch (id) {
    case CmdSave:
      if (m_displayType == GridWindow) saveGrid();
      else saveText();
      break;
    case CmdPrint:
      printDisplay();
      break;
    case CmdCopy:
      // The menu's copy command is hidden for a grid but still handled here, and a failing copy is
      // ignored.
      if (m_displayType == GridWindow) qx::com::ignoreComError([this] { m_grid->CopySelection(); });
      else copyText();
      break;
    case CmdAlternativeView:
      if (m_alternativeView) {
        alternativeViewOff();
      } else {
        // Off has to stand between the two runs of On: a second On straight after the first would
        // save a fixed-column count of 0 and lose the real one.
        alternativeViewOn();
        alternativeViewOff();
        alternativeViewOn();
      }
      break;
    default:
      break;
  }
}

qx::ui::CommandBar* frmDisplay::buildDisplayPopup() {
  qx::ui::CommandBar* popup = m_bars->Add(QStringLiteral("Popup"), qx::ui::BarPopup + 3);
  qx::ui::CommandBarControls* controls = popup->Controls();
  controls->Add(qx::ui::ControlButton, CmdSave, LocalString(kStringPopupSave));
  controls->Add(qx::ui::ControlButton, CmdPrint, LocalString(kStringPopupPrint));
  // A grid's popup has no copy command, in keeping with the menu.
  if (m_displayType != GridWindow)
    controls->Add(qx::ui::ControlButton, CmdCopy, LocalString(kStringCopy))->setBeginGroup(true);
  return popup;
}

void frmDisplay::BuildDisplayPopup() {
  // Each step on its own: a failing step leaves the others.
  qx::ui::CommandBar* popup = nullptr;
  qx::com::ignoreComError([&] { popup = buildDisplayPopup(); });
  if (popup) {
    qx::com::ignoreComError([&] { popup->ShowPopup(); });
    // Every call adds a new bar, so it is removed once used; otherwise the bars would pile up with
    // each right-click.
    qx::com::ignoreComError([&] { popup->Delete(); });
  }
}

void frmDisplay::copyText() {
  qx::com::ignoreComError([this] {
    QApplication::clipboard()->clear();
    // Copies the selection, or the whole text when nothing is selected.
    const QString text = m_rtf->SelLength() > 0 ? m_rtf->SelText() : m_rtf->Text();
    QApplication::clipboard()->setText(text);
  });
}

void frmDisplay::setPrintToFile(const QString& pdfPath) {
  // Kept for printLog and handed to the grid for printGrid. With an empty path printLog asks with
  // the print dialog.
  m_printFile = pdfPath;
  m_grid->setPrintToFile(pdfPath);
}

void frmDisplay::printDisplay() {
  if (m_displayType == GridWindow) printGrid();
  else printLog();
}

void frmDisplay::printLog() {
  qx::com::ignoreComError([this] {
    QPrinter printer;
    if (!m_printFile.isEmpty()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(m_printFile);
    } else {
      QPrintDialog dialog(&printer, this);
      if (dialog.exec() != QDialog::Accepted) return;  // a cancel ends the command
    }
    m_rtf->setSelLength(0);
    // An empty line, then the view's text as its RTF gives it.
    std::unique_ptr<QTextDocument> document(m_rtf->document()->clone());
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::Start);
    // The line goes into the clone, so the text on screen does not change.
    cursor.insertBlock();
    document->print(&printer);
  });
  // The cancel's return leaves just the lambda above, so the focus comes back in that case as
  // well.
  restoreFocus(m_rtf->widget());
}

void frmDisplay::printGrid() {
  if (m_printing) return;  // a second request while the print dialog is open
  m_printing = true;
  // An error must not escape here: m_printing would stay true and every later print request would
  // be turned away.
  qx::com::ignoreComError([this] { m_grid->PrintGrid(windowTitle(), true); });
  restoreFocus(m_gridView);
  m_printing = false;
}

// ---- saving to files -------------------------------------------------------------------

QString frmDisplay::listSeparator() {
  QString separator;
  qx::com::ignoreComError([&] {
    QVariant decimal = QString(), list = QString();
    qx::com::call(QXDUtilsVBObject(), "QXDUTILSVB_GetInternationalSeparators",
                  {qx::com::byRef(decimal), qx::com::byRef(list)});
    separator = list.toString();
  });
  const qsizetype nul = separator.indexOf(QChar(0));
  if (nul >= 0) separator.truncate(nul);
  // A failed call or an empty answer falls back to the comma.
  return separator.isEmpty() ? QStringLiteral(",") : separator;
}

void frmDisplay::writeTextFile(const QString& fileName, qint32 kind) { m_rtf->SaveFile(fileName, kind); }

void frmDisplay::writeGridFile(const QString& fileName, qint32 kind, const QVariant& options) {
  m_grid->SaveGrid(fileName, kind, options);
}

QString frmDisplay::askSaveFile(const QString& defaultExtension, qint32 flags, const QList<qint32>& filterStrings,
                                const QStringList& patterns, qint32& filterIndex) {
  // Each description and pattern ends in a NUL, except the last pattern.
  QStringList parts;
  // Gives for instance "Text", "*.txt", "All", "*.*" in a row, later joined by NULs. A missing
  // pattern becomes an empty text, so the pairs do not shift.
  for (qsizetype i = 0; i < filterStrings.size(); ++i) parts << LocalString(filterStrings[i]) << patterns.value(i);
  const QString filter = parts.join(QChar(0));
  const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
  // The bag carries the settings into the dialog and the answers back out. Errors in this method
  // are not caught here; they reach saveText and saveGrid, which report them.
  const QVariant bag = qx::com::get(dialog, "FileDialog");
  qx::com::put(bag, "sDefFileExt", defaultExtension);
  qx::com::put(bag, "flags", flags);
  qx::com::put(bag, "sDlgTitle", LocalString(kStringSaveTitle));
  qx::com::put(bag, "sFilter", filter);
  qx::com::put(bag, "sFile", QString());
  qx::com::call(dialog, "ShowSave", {hWnd(), false});
  // A cancel leaves the (empty) file name as it was.
  QString file = qx::com::get(bag, "sFile").toString();
  const qsizetype nul = file.indexOf(QChar(0));
  if (nul >= 0) file.truncate(nul);
  // Counted from 1 in the order of the filter list.
  filterIndex = qx::com::get(bag, "nFilterIndex").toInt();
  return file;
}

void frmDisplay::reportSaveFailure(const qx::com::ComError& failure) {
  // A failed save must not look like a saved file: error 70 (the file is held by another
  // program) has its own message, any other failure shows what went wrong.
  const QString text = failure.number() == kPermissionDenied ? LocalString(kStringFileInUse) : failure.description();
  ShowMessage(text, qx::win::vbExclamation);
}

void frmDisplay::saveText() {
  try {
    qint32 filterIndex = 0;
    const QString file = askSaveFile(QStringLiteral("txt"), kTextSaveFlags,
                                     {kStringTextFiles, kStringRtfFiles, kStringAllFiles},
                                     {QStringLiteral("*.txt"), QStringLiteral("*.rtf"), QStringLiteral("*.*")}, filterIndex);
    // The format follows the last three letters of the name and not the chosen filter: "notes.rtf"
    // is written as rich text, "notes.doc" as plain text.
    if (!file.isEmpty())
      writeTextFile(file, file.right(3).toUpper() == u"RTF" ? kRichTextKind : kPlainTextKind);
  } catch (const qx::com::ComError& failure) {
    // The message box takes the focus away from the view again, so it is restored a second time at
    // the end.
    restoreFocus(m_rtf->widget());
    reportSaveFailure(failure);
  }
  restoreFocus(m_rtf->widget());
}

void frmDisplay::saveGrid() {
  try {
    qint32 filterIndex = 0;
    const QString file = askSaveFile(
        QStringLiteral("csv"), kGridSaveFlags,
        {kStringCsvFiles, kStringTabFiles, kStringListFiles, kStringXlsFiles, kStringAllFiles},
        {QStringLiteral("*.csv"), QStringLiteral("*.txt"), QStringLiteral("*.txt"), QStringLiteral("*.xls"),
         QStringLiteral("*.*")},
        filterIndex);
    if (!file.isEmpty()) {
      // A fixed column with no text in any row (the row headers) is no data: it is hidden
      // while the file is written, so that every row does not begin with an empty field.
      QList<qint32> emptyFixed;
      for (qint32 c = 0; c < m_grid->FixedCols(); ++c) {
        // A column that is hidden already stays out of the list, since the guard below would
        // otherwise make it visible afterwards.
        bool empty = !m_grid->ColHidden(c);
        for (qint32 r = 0; empty && r < m_grid->Rows(); ++r) empty = m_grid->TextMatrix(r, c).isEmpty();
        if (empty) emptyFixed << c;
      }
      // The destructor also runs when the save fails, before the outer catch, so the columns are
      // back when the message appears. It is built before the first column is hidden.
      struct ShowAgain {
        qx::ui::Grid* grid;
        const QList<qint32>& cols;
        ~ShowAgain() {
          for (const qint32 c : cols) grid->put_ColHidden(c, false);
        }
      } showAgain{m_grid.get(), emptyFixed};
      for (const qint32 c : emptyFixed) m_grid->put_ColHidden(c, true);
      const QVariant visibleAndFixed = QStringLiteral("vf");
      // The index follows the filter list above: 1 is comma, 3 the list separator, 4 the
      // spreadsheet; 2 and 5, and anything else, are written with tabs.
      switch (filterIndex) {
        case 1: writeGridFile(file, kGridComma, visibleAndFixed); break;
        case 3: {
          // Columns by the list separator, rows by a carriage return; the grid's own
          // separators come back whether the save succeeds or not.
          const QString previous = m_grid->ClipSeparators();
          // The column separator comes first and the row separator second, so a list separator of
          // ";" gives ";" followed by a carriage return.
          m_grid->setClipSeparators(listSeparator() + QLatin1Char('\r'));
          try {
            writeGridFile(file, kGridCustom, visibleAndFixed);
          } catch (...) {
            m_grid->setClipSeparators(previous);
            throw;
          }
          m_grid->setClipSeparators(previous);
          break;
        }
        case 4: writeGridFile(file, kGridSpreadsheet, 3); break;
        default: writeGridFile(file, kGridTab, visibleAndFixed); break;
      }
    }
  } catch (const qx::com::ComError& failure) {
    restoreFocus(m_gridView);
    reportSaveFailure(failure);
  }
  restoreFocus(m_gridView);
}

// ---- dragging rows out -----------------------------------------------------------------

void frmDisplay::recordSelectedRows() {
  m_dragRows.clear();
  m_hasDragRows = false;
  qx::com::ignoreComError([this] {
    const qint32 n = m_grid->SelectedRows();
    // If a read fails midway, the rows read so far are kept and still count as a selection.
    for (qint32 i = 0; i < n; ++i) m_dragRows << m_grid->SelectedRow(i);
  });
  m_hasDragRows = !m_dragRows.isEmpty();
}

bool frmDisplay::gridMouseDown() {
  const qint32 mouseRow = m_grid->MouseRow();
  // With rows 3 to 5 recorded at the press, a drag from row 4 carries all three, even if the grid
  // has since selected row 4 alone. A drag from row 8 takes the selection as it is now.
  if (!(m_hasDragRows && m_dragRows.contains(mouseRow))) recordSelectedRows();
  // A selection can run in either direction, so the two ends are put in order for the loop in
  // dragText.
  m_dragCol1 = qMin(m_grid->Col(), m_grid->ColSel());
  m_dragCol2 = qMax(m_grid->Col(), m_grid->ColSel());
  // Dragging starts from data cells: with one fixed row, row 1 is the first that qualifies.
  return mouseRow > m_grid->FixedRows() - 1 && m_grid->MouseCol() > m_grid->FixedCols() - 1;
}

QString frmDisplay::dragText() const {
  if (!m_hasDragRows) return {};
  // alternativeViewOn sets these numbers from the column titles; a number that is still 0 gives
  // way to columns 1, 2 and 3.
  const qint32 idCol = m_ddidCol ? m_ddidCol : 1;
  const qint32 classCol = m_classCol ? m_classCol : 2;
  const qint32 typeCol = m_typeCol ? m_typeCol : 3;
  // A text that is not a number leaves the value read before.
  const auto read = [](const QString& text, qint64& value) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok) value = v;
  };
  QString entries;
  int written = 0;
  const auto append = [&](qint64 id, qint64 itemClass, qint64 type) {
    // The reader takes fixed widths: a value that does not fit would shift every later entry.
    if (written >= kMaxDragEntries) return;
    if (id < 0 || id > kMaxDragId || itemClass < 0 || itemClass > kMaxDragClass || type < 0 || type > kMaxDragType)
      return;
    // Pads with zeros to the fixed widths: id 42, class 1, type 7 becomes ";0000000042,01,0007".
    entries += QStringLiteral(";%1,%2,%3")
                   .arg(id, 10, 10, QLatin1Char('0'))
                   .arg(itemClass, 2, 10, QLatin1Char('0'))
                   .arg(type, 4, 10, QLatin1Char('0'));
    ++written;
  };
  qint64 id = 0, itemClass = 0, type = 0;
  for (qint32 r : m_dragRows) {
    // The rows were recorded earlier, and the grid may have fewer by now.
    if (r < 0 || r >= m_grid->Rows()) continue;
    read(m_grid->TextMatrix(r, classCol), itemClass);
    read(m_grid->TextMatrix(r, typeCol), type);
    read(m_grid->TextMatrix(r, idCol), id);
    // A class other than 0 means that the row's own columns hold the key, giving one entry for the
    // row. Otherwise each selected cell may carry a key in its data.
    if (itemClass != 0) {
      append(id, itemClass, type);
      continue;
    }
    for (qint32 c = m_dragCol1; c <= m_dragCol2 && c < m_grid->Cols(); ++c) {
      const QString data = m_grid->Cell(qx::ui::CellData, r, c).toString();
      if (data.isEmpty()) continue;
      const QStringList parts = data.split(QLatin1Char(','));
      read(parts.value(0), id);
      if (parts.size() > 1) read(parts[1], itemClass);
      if (parts.size() > 2) read(parts[2], type);
      if (itemClass != 0) append(id, itemClass, type);
    }
  }
  // The count goes in front, so two entries start with "002" and none gives just "000".
  return QStringLiteral("%1").arg(written, 3, 10, QLatin1Char('0')) + entries;
}

bool frmDisplay::fillDragData(QMimeData& data) const {
  data.clear();
  if (!m_hasDragRows) return false;
  // The closing NUL belongs to the data and is sent along.
  const QString text = dragText() + QChar(0);
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (const QChar ch : text) {
    // Two bytes a character with the low one first, whatever the machine's byte order: "A" becomes
    // 41 00.
    bytes.append(char(ch.unicode() & 0xFF));
    bytes.append(char(ch.unicode() >> 8));
  }
  qx::win::setDataObjectData(data, qx::win::RegisterClipboardFormat(QString::fromLatin1(kObjectsFormat)), bytes);
  return true;
}

void frmDisplay::startDrag() {
  auto* mime = new QMimeData;
  qx::com::ignoreComError([&] { fillDragData(*mime); });
  auto* drag = new QDrag(m_gridView);
  // The drag takes ownership of the data here. If filling it failed, the drag still runs with what
  // was set until then.
  drag->setMimeData(mime);
  // Copy is the one action offered, so a target cannot ask for the rows to be moved out of the
  // grid.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void frmDisplay::restoreFocus(QWidget* control) {
  // A dialog may have left another window active, and a control receives keys only in the active
  // window.
  activateWindow();
  if (control) control->setFocus();
}

// ---- the alternative view --------------------------------------------------------------

void frmDisplay::alternativeViewOn() {
  qx::ui::Grid* g = m_grid.get();
  for (qint32 c = 0; c < g->Cols(); ++c)
    if (g->ColHidden(c)) g->put_ColPosition(c, g->Cols() - 1);
  if (g->Cols() > 0 && g->TextMatrix(0, 0).isEmpty()) {
    g->put_ColPosition(0, g->Cols() - 1);
    // Remembered so that alternativeViewOff can bring the column back: with 6 columns it now
    // stands at 5.
    m_movedFirstCol = g->Cols() - 1;
    g->put_ColHidden(m_movedFirstCol, true);
  }
  // Runs after the columns have moved, so the numbers match the order that dragText reads.
  for (qint32 c = 0; c < g->Cols(); ++c) {
    const QString title = g->Rows() > 0 ? g->TextMatrix(0, c) : QString();
    if (title == u"ddid") m_ddidCol = c;
    else if (title == u"class") m_classCol = c;
    else if (title == u"type") m_typeCol = c;
  }
  // Saved before it is set to 0, for alternativeViewOff to put back.
  m_savedFixedCols = g->FixedCols();
  g->setFixedCols(0);
  // The grid's look of the alternative view: no focus rectangle, whole-row highlight, no
  // stretched last column, alternate rows in the palette's own light alternate colour (the
  // text stays readable on it), and every column flagged.
  qx::com::put(g, "FocusRectMode", 0);
  qx::com::put(g, "HighlightMode", 4);
  qx::com::put(g, "ExtendLastCol", 0);
  const QColor light = QApplication::palette().color(QPalette::AlternateBase);
  g->setBackColorAlternate(rgb(light.red(), light.green(), light.blue()));
  for (qint32 c = 0; c < g->Cols(); ++c) g->put_ColFlag(c, true);
  m_alternativeView = true;
}

void frmDisplay::alternativeViewOff() {
  qx::ui::Grid* g = m_grid.get();
  qx::com::put(g, "HighlightMode", 0);
  qx::com::put(g, "FrameColor", kSystemColour);
  // Zero means that no column was moved, and the upper limit covers a grid that has since lost
  // columns.
  if (m_movedFirstCol > 0 && m_movedFirstCol < g->Cols()) {
    // Shown before it moves, because the move gives the column another number.
    g->put_ColHidden(m_movedFirstCol, false);
    g->put_ColPosition(m_movedFirstCol, 0);
  }
  g->setFixedCols(m_savedFixedCols);
  // Brings back the row colour of the user's setting in place of the palette's.
  alternateRowColour();
  m_alternativeView = false;
}

// ---- the object of the current row -----------------------------------------------------

bool frmDisplay::currentKey(qint32& id, qint32& itemClass, qint32& itemType) const {
  // Without a row and column, Cell reads the current cell. A key of "120,1,5" stands for id 120,
  // class 1 and type 5.
  const QString key = m_grid->Cell(qx::ui::CellData).toString();
  const QStringList parts = key.split(QLatin1Char(','));
  // Stops at the first part that is no number, so on false the outputs may be partly filled and
  // must not be used.
  return parts.size() >= 3 && wholeNumber(parts[0], id) && wholeNumber(parts[1], itemClass) &&
         wholeNumber(parts[2], itemType);
}

void frmDisplay::reportSelection() {
  if (m_gridContext != 1) return;
  qx::com::ignoreComError([this] {
    qint32 id = 0, itemClass = 0, itemType = 0;
    if (!currentKey(id, itemClass, itemType)) return;  // no object on this row
    // The order differs from the key's: class and type come first here, the id last.
    displayCalls().SetPendingSelection(itemClass, itemType, id);
    displayCalls().SetPendingRefBy(id);
  });
}

void frmDisplay::openCurrentObject() {
  if (m_grid->MouseRow() < 1 || m_gridContext != 1) return;
  qx::com::ignoreComError([this] {
    const qx::com::Ptr<Application> app = displayCalls().NewApplication();
    if (!app) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const qx::com::Ptr<Encyclopedia> ency(&wrapperOf<Encyclopedia>(app->encyclopedia()));
    const bool readOnly = ency->openObjectsAsReadOnly();
    // Objects opened from the grid are to be editable, so read-only opening is off until the end
    // of this block.
    ency->setOpenObjectsAsReadOnly(false);
    // From here on the setting is put back whatever happens.
    try {
      IQXImf& imf = wrapperOf<IQXImf>(app->Interface(QStringLiteral("IQXImf")));
      qint32 id = 0, itemClass = 0, itemType = 0;
      // Caught at the end of this try block, so a row without a key opens nothing.
      if (!currentKey(id, itemClass, itemType)) qx::com::raiseError(qx::com::TypeMismatch);
      qint32 objectId = id;
      qint32 drawing = 0;
      // A result of 0 means that the question was answered, and drawing then holds the answer. If
      // either test fails, the next branch opens the diagram through the engine.
      if (itemClass == 1 && imf.QXIsThisaVOXDiagramType(itemType, drawing) == 0 && drawing != 0) {
        // The engine leaves a drawing's window to the object model: its Diagram opens the editor.
        const qx::com::ObjectRef found = ency->GetDiagramById(objectId);
        if (found) {
          Diagram& diagram = wrapperOf<Diagram>(found);
          if (diagram.Hidden()) diagram.Show();
          else diagram.SetFocus();
        }
      } else if (itemClass == 1) {
        qint32 handle = 0;
        imf.QXOpenDiagram(objectId, handle);
      } else if (itemClass == 2) {
        qint32 diagramId = 0;
        // A symbol has no window, so its diagram is found and brought up first, and the symbol is
        // selected in it afterwards.
        if (imf.QXFindDiagramWithSymbolId(objectId, diagramId) == 0) {
          const qx::com::ObjectRef found = ency->GetDiagramById(diagramId);
          if (found) {
            Diagram& diagram = wrapperOf<Diagram>(found);
            if (diagram.Hidden()) diagram.Show();
            else diagram.SetFocus();
            wrapperOf<Symbol>(diagram.GetSymbolById(objectId)).setSelected(true);
          }
        }
      } else if (itemClass == 3) {
        imf.QXEditDefinition(id, 0);
      }
    } catch (const qx::com::ComError&) {
      // The open failed: cleared, the setting still goes back.
    }
    // Placed after the catch, so a failed open passes through here too.
    ency->setOpenObjectsAsReadOnly(readOnly);
  });
}

}  // namespace qx::main
