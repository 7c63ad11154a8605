/*
 * Builds and runs the dialog that lists a repository's stored files, previews pictures, and opens,
 * deletes or picks entries. Init opens the store, reads the workspaces, builds the command bar and
 * fills the grid; after that, work arrives through dispatch and the grid's events. FillFileGrid
 * turns the store's record list into grid rows, which the preview and selection methods read back
 * by name. Status and progress go to the window's own bar while it is visible and to the owner
 * object otherwise. Unload closes the store and saves the preview setting once, however the window
 * is closed.
 */
#include "utils/filemanager/frmFileManager.h"

#include "platform/ado/AdoEnums.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/Variant.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/win/VbSettings.h"
#include "utils/ado/AdoToolSupport.h"
#include "utils/ado/QX_ADO_Utilities.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/filemanager/QXFileManager.h"
#include "utils/files/FileGlobals.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/files/StdPicture.h"
#include "utils/general/QXEnums.h"
#include "utils/windows/Dlgs.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qx::utils {

using qx::com::ComError;

namespace {

constexpr qint32 kAlternateRowColour = 245 + 255 * 256 + 255 * 65536;  // red 245, green 255, blue 255
constexpr qint32 kFirstColumnWidth = 2800;                             // twips
constexpr qint32 kDateColumnWidth = 2200;                              // twips: a date and time
constexpr qint32 kDateType = 7;                                        // column data type date
constexpr qint32 kLeftCentre = 1;
// At 15 twips to the pixel, 6090 / 15 = 406. The 1000 twips the constructor adds in selection mode
// come to 66.7 in the same way, rounded to 67.
constexpr int kGridWidthWithPreview = 406;  // 6090 twips
// Init reads the preview setting under this section and the key below, and Unload writes it back
// as "T" or "F".
const QString kSection = QStringLiteral("FileManager");
const QString kPreviewKey = QStringLiteral("PicturePreview");

// The comparison is exact and the entries are lower case, so the caller lowers the extension
// first: "png" matches, "PNG" and "svgz" do not.
bool isPictureType(const QString& type) {
  static const QStringList types{QStringLiteral("bmp"), QStringLiteral("emf"), QStringLiteral("gif"),
                                 QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                 QStringLiteral("wmf"), QStringLiteral("svg")};
  return types.contains(type);
}

}  // namespace

QString fileManagerString(qint32 id) { return adoLocalString(id); }

QString fileManagerText(qint32 id, const QVariantList& values) {
  // Each {i} in the text is replaced by the value at index i, wherever it occurs: "{0} of {1}"
  // with the values 3 and 7 gives "3 of 7". A placeholder without a value stays as it is.
  QString text = fileManagerString(id);
  for (qsizetype i = 0; i < values.size(); ++i)
    text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), qx::vb::CStr(values[i]));
  return text;
}

// ---- form load ------------------------------------------------------------------------------

frmFileManager::frmFileManager(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFileManager"));
  setSizeGripEnabled(true);
  // The rows, columns and selection belong to m_grid, and fg is the widget that displays them. The
  // methods below work on m_grid and touch fg just for its size on screen.
  m_grid = qx::com::makePtr<qx::ui::Grid>();
  fg = new qx::ui::GridView(m_grid.get(), this);
  fg->setObjectName(QStringLiteral("fg"));
  lblListDesc = new QLabel(this);
  lblListDesc->setObjectName(QStringLiteral("lblListDesc"));
  lblPicturePreview = new QLabel(this);
  lblPicturePreview->setObjectName(QStringLiteral("lblPicturePreview"));
  lblNotPicture = new QLabel(this);
  lblNotPicture->setObjectName(QStringLiteral("lblNotPicture"));
  lblNotPicture->setAlignment(Qt::AlignCenter);
  imgPreview = new QLabel(this);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setFixedSize(240, 240);
  imgPreview->setAlignment(Qt::AlignCenter);
  imgPreview->setFrameShape(QFrame::StyledPanel);
  // The extension list lives in the command bar's drop-down; until it is shown there it is
  // a hidden child of the window.
  lbExts = new QListWidget(this);
  lbExts->setObjectName(QStringLiteral("lbExts"));
  lbExts->hide();
  lblFileName = new QLabel(this);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  txtFileName = new QLineEdit(this);
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  cmdOK = new QPushButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdExit = new QPushButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->setFixedSize(1, 1);  // kept out of sight
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // one of them instead of being left to the command bar's key binding.
  cmdOK->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdExit->setAutoDefault(false);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  statusPanel = new QLabel(StatusBar1);
  statusPanel->setObjectName(QStringLiteral("statusPanel"));
  statusPanel->setTextFormat(Qt::PlainText);  // reports name stored files
  StatusBar1->addWidget(statusPanel, 1);
  prgProgressBar = new QProgressBar(StatusBar1);
  prgProgressBar->setObjectName(QStringLiteral("prgProgressBar"));
  prgProgressBar->setTextVisible(false);
  prgProgressBar->setMaximumWidth(200);
  prgProgressBar->hide();
  StatusBar1->addPermanentWidget(prgProgressBar);

  auto* preview = new QVBoxLayout;
  preview->addWidget(lblPicturePreview);
  preview->addWidget(imgPreview);
  preview->addWidget(lblNotPicture);
  preview->addStretch(1);
  auto* lists = new QVBoxLayout;
  lists->addWidget(lblListDesc);
  lists->addWidget(fg, 1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(lists, 1);
  middle->addLayout(preview);
  auto* selection = new QHBoxLayout;
  selection->addWidget(lblFileName);
  selection->addWidget(txtFileName, 1);
  selection->addWidget(cmdOK);
  selection->addWidget(cmdCancel);
  selection->addWidget(cmdExit);
  // The command bar lives in a main-window host above the list.
  m_barsHost = new QMainWindow(this);
  m_barsHost->setObjectName(QStringLiteral("CommandBars1"));
  // A QMainWindow is a top-level window by default, even with a parent; this flag embeds it as an
  // ordinary child so that the layout can place it.
  m_barsHost->setWindowFlags(Qt::Widget);
  auto* barsClient = new QWidget;
  // The host needs a central widget, but a height of 0 leaves its room to the command bars.
  barsClient->setFixedHeight(0);
  m_barsHost->setCentralWidget(barsClient);
  tmrExts = new QTimer(this);
  tmrExts->setObjectName(QStringLiteral("tmrExts"));
  tmrExts->setInterval(500);
  // The timer fires once, 500 ms after each start, and gives the extension list the keyboard focus
  // if the list is showing by then.
  tmrExts->setSingleShot(true);
  connect(tmrExts, &QTimer::timeout, this, [this] {
    tmrExts->stop();
    if (lbExts->isVisible()) lbExts->setFocus();  // a list not shown is left alone
  });
  // The list's key presses and releases pass through eventFilter first, which sets the refresh and
  // Escape flags before the list itself reacts.
  lbExts->installEventFilter(this);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(6, 0, 6, 0);
  all->addWidget(m_barsHost);
  all->addLayout(middle, 1);
  all->addLayout(selection);
  all->addWidget(StatusBar1);
  resize(760, 460);

  // The columns are name, type and date, and row 0 is the fixed header. File rows therefore start
  // at 1, which is what the row checks throughout this class rely on.
  m_grid->setCols(3);
  m_grid->setFixedRows(1);
  m_grid->setFixedCols(0);
  m_grid->setSelectionMode(3);

  // The grid's events.
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::Click, this, [this] { ShowSelectedFile(); });
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::RowColChange, this, [this] { ShowSelectedFile(); });
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::DblClick, this, [this] {
    // A double click on the header row (0) opens nothing.
    if (m_grid->MouseRow() >= 1) OpenSelectedFiles();
  });
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::KeyUp, this,
                        [this](qint16& key, qint16&) { gridKeyUp(key); });
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::MouseUp, this,
                        [this](qint16& button, qint16&, float&, float&) { gridMouseUp(button); });
  // While the extension list is showing, the grid's move to another cell is cancelled and the
  // focus returns to the list, so choosing extensions does not change the selected file.
  qx::com::connectEvent(m_grid.get(), &qx::ui::Grid::BeforeRowColChange, this,
                        [this](qint32, qint32, qint32, qint32, bool& cancel) {
                          if (lbExts->isVisible()) {
                            cancel = true;
                            lbExts->setFocus();
                          }
                        });
  connect(lbExts, &QListWidget::itemChanged, this, [this] { extensionsChanged(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { Unload(); });

  // Form load.
  m_escapeGuard = true;
  ApplyCaptions();
  try {
    FormLanguageSetUp(this);
  } catch (const ComError&) {
    // Without the localised font the window keeps the toolkit's.
  }
  // The mode is read once here, so switching it later does not show or hide these controls on an
  // existing window. FillFileGrid, by contrast, asks for it again at each fill.
  const bool newMode = fileManagerNewMode();
  for (QWidget* w : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel),
                     static_cast<QWidget*>(lblFileName), static_cast<QWidget*>(txtFileName),
                     static_cast<QWidget*>(cmdExit)})
    w->setVisible(newMode);
  if (newMode) {
    resize(width(), height() + 67);  // 1000 twips
    cmdOK->setEnabled(fileManagerFromBrowseInternal());
  }
}

frmFileManager::~frmFileManager() {
  // The views go first, so that the extension list returns to this window before it goes.
  if (m_bars) m_bars->detach();
  // A window deleted without having gone through Unload gives up its connection and list here.
  m_store.close();
}

// ---- Init -----------------------------------------------------------------------------------

void frmFileManager::Init(QXFileManager* owner, const QString& appName, QVariant& connection,
                          const QString& connectString, qint32 workspaceId) {
  // Holding the wait pointer in an optional lets the catch block drop it before the error is
  // shown, rather than at the end of the scope. Errors are reported here and not raised again, so
  // the caller learns of a failure from a message or a Status event.
  std::optional<qx::ui::WaitPointer> wait;
  wait.emplace();
  try {
    // The owner is set before anything that can fail, because a hidden window reports through it;
    // without an owner the report would be lost.
    m_owner = owner;
    m_appName = appName;
    m_store.openConnection(connection, connectString);
    // The database label is known once the connection is open. The workspace name follows when the
    // tree has been read, hence the second caption update below.
    UpdateWindowCaption();
    m_store.probeWorkspaces(connectString, connection);
    // An id of 0 selects workspace 1. It has to be in place before the tree is read, since that
    // step also looks up the current workspace.
    m_store.workspaceId = workspaceId == 0 ? 1 : workspaceId;
    if (m_store.workspaceMode) {
      m_store.readWorkspaceTree();
      UpdateWindowCaption();
    }
    // From here the order matters: FillFileGrid needs the open list, and the preview button can be
    // checked only after BuildCommandBar has made it.
    m_store.openFileList();
    BuildCommandBar();
    m_grid->put_ColWidth(0, kFirstColumnWidth);
    m_grid->put_ColWidth(2, kDateColumnWidth);
    FillFileGrid();
    // With no saved value the preview starts switched on; a saved value other than "T" switches it
    // off.
    const bool preview = qx::win::GetSetting(m_store.settingsAppName, kSection, kPreviewKey, QStringLiteral("T")) ==
                         u"T";
    m_previewChecked = preview;
    if (auto* c = control(kCmdPreview)) c->setChecked(preview);
    ShowPicturePreview(preview, false);
  } catch (const ComError& e) {
    wait.reset();
    reportError(e);
  }
}

// ---- captions, status and progress ----------------------------------------------------------

void frmFileManager::ApplyCaptions() {
  UpdateWindowCaption();
  lblListDesc->setText(fileManagerString(kTextListDesc));
  lblNotPicture->setText(fileManagerString(kTextNotPicture));
  lblPicturePreview->setText(fileManagerString(kTextPicturePreview));
  cmdOK->setText(fileManagerString(kTextOK));
  cmdCancel->setText(fileManagerString(kTextCancel));
  lblFileName->setText(fileManagerString(kTextFileName));
}

void frmFileManager::UpdateWindowCaption() {
  // Only the parts that are known: no dangling separators before an encyclopedia is named.
  QString caption = fileManagerString(kTextWindowTitle);
  // With the label "Main" and the workspace "Draft" the title ends in " - Main: Draft"; with no
  // label it ends in " - Draft", and with neither part it is the bare window title.
  QString place = m_store.databaseLabel;
  if (m_store.workspaceMode && !m_store.workspaceName.isEmpty())
    place += (place.isEmpty() ? QString() : QStringLiteral(": ")) + m_store.workspaceName;
  if (!place.isEmpty()) caption += QStringLiteral(" - ") + place;
  setWindowTitle(caption);
}

bool frmFileManager::visibleForReports() const { return isVisible(); }

QString frmFileManager::statusText() const { return statusPanel->text(); }

void frmFileManager::ReportStatus(bool messageBox, const QString& text) {
  // On screen the text goes to the status bar, and to a message box as well if asked for. Hidden,
  // it becomes a Status event and messageBox is ignored, so a caller driving the window unseen is
  // not stopped by a dialog. If the owner is gone too, the text is dropped.
  if (visibleForReports()) {
    statusPanel->setText(text);
    if (messageBox) qx::win::MsgBox(text, qx::win::vbOKOnly, m_appName);
  } else if (const auto owner = m_owner.lock()) {
    owner->RaiseStatus(text);
  }
}

void frmFileManager::StartProgressBar(qint32 min, qint32 max) {
  if (visibleForReports()) {
    prgProgressBar->show();
    prgProgressBar->setRange(min, max);
    prgProgressBar->setValue(min);
    prgProgressBar->raise();
  } else if (const auto owner = m_owner.lock()) {
    owner->RaiseProgressInit(min, max);
  }
}

void frmFileManager::StepProgressBar(qint32 value) {
  if (visibleForReports()) {
    prgProgressBar->setValue(value);
    // Pending events run between steps, so the bar can repaint during a long loop.
    adotools::doEvents();
  } else if (const auto owner = m_owner.lock()) {
    owner->RaiseProgress(value);
  }
}

void frmFileManager::ClearProgressBar() {
  // The bar returns to 0 but stays on show; a hidden window passes the reset on to its owner.
  if (visibleForReports()) prgProgressBar->setValue(0);
  else if (const auto owner = m_owner.lock()) owner->RaiseProgressReset();
}

void frmFileManager::reportError(const ComError& e) {
  // The text is the error's description, a blank line, then the localised label followed by the
  // number.
  ReportStatus(true, e.description() + QStringLiteral("\r\n\r\n") + fileManagerString(kTextErrorNumber) +
                         QString::number(e.number()));
}

void frmFileManager::ShowPicturePreview(bool show, bool widthOnly) {
  // With widthOnly the preview controls keep their state and just the grid's width limit changes.
  // On a full switch-on all three controls are shown first, and ShowSelectedFile then hides
  // lblNotPicture again if the current row is a picture.
  if (!widthOnly) {
    lblPicturePreview->setVisible(show);
    lblNotPicture->setVisible(show);
    imgPreview->setVisible(show);
  }
  // With the preview the grid keeps its designed width; without it, it reaches the right margin.
  fg->setMaximumWidth(show ? kGridWidthWithPreview : QWIDGETSIZE_MAX);
  if (show && !widthOnly) ShowSelectedFile();
}

void frmFileManager::AutoSizeGridRows() {
  m_grid->setAutoSizeMode(1);
  m_grid->AutoSize(0, m_grid->Cols() - 1);
}

// ---- the list -------------------------------------------------------------------------------

bool frmFileManager::isHiddenInternalFile(const QString& name) {
  // The last dot must be at index 8, that is, after exactly eight characters, and the first letter
  // must be a capital D or P. "D1234567.png" matches; "Data.png" (dot at 4) and "d1234567.png" do
  // not.
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot == 8 && (name.startsWith(u'D') || name.startsWith(u'P'));
}

qint32 frmFileManager::FindExtensionIndex(const QString& extension) const {
  // Entries are stored in upper case and compared exactly, so callers pass the extension in upper
  // case. The result is -1 for an extension not listed yet, which FillFileGrid treats as shown.
  for (int i = 0; i < lbExts->count(); ++i)
    if (lbExts->item(i)->text() == extension) return i;
  return -1;
}

// Walks the whole record list once and does two jobs in the same pass: it writes the rows that
// pass the filters into the grid, and it adds extensions not met before to the extension list.
// Errors are reported here and do not reach the caller.
void frmFileManager::FillFileGrid() {
  const bool wasFilling = m_filling;
  // While this is set, extensionsChanged returns at once, so changes made to the extension list
  // during the fill cannot start another fill. The earlier value is put back at both exits, which
  // keeps a nested fill from clearing the flag of the outer one.
  m_filling = true;
  try {
    bool anyChecked = false;
    for (int i = 0; i < lbExts->count(); ++i) anyChecked |= lbExts->item(i)->checkState() == Qt::Checked;
    const QString filterText = nameFilter();
    const bool nameFilter = !filterText.isEmpty() && m_filterToggle;
    // With the list hidden, nothing checked and no name filter in force, the collected extensions
    // are forgotten. The pass below then collects them afresh, all checked, so unchecking every
    // entry brings back all files once the list is hidden. The first fill starts this way too,
    // with an empty list.
    if (!lbExts->isVisible() && !anyChecked && !nameFilter) {
      lbExts->clear();
      m_extensions.clear();
    }
    const bool leaveOutInternal = fileManagerNewMode() || fileManagerFromBrowseInternal();
    auto& g = *m_grid;
    g.setRedraw(false);
    g.Clear();
    g.put_TextMatrix(0, 0, fileManagerString(kTextHeaderName));
    g.put_TextMatrix(0, 1, fileManagerString(kTextHeaderType));
    g.put_TextMatrix(0, 2, fileManagerString(kTextHeaderDate));
    FileStore& s = m_store;
    // openFileList leaves no list when it fails and says nothing, so this is where such a failure
    // comes to light. The catch block below reports it.
    if (!s.list || !s.list->isOpen())
      throw ComError(91, QString(), QStringLiteral("QXFileManager"));  // no list: an empty object reference
    // Room is made for the header and every record; rows that the filters leave unused are cut off
    // after the loop.
    g.setRows(s.list->RecordCount() + 1);
    g.put_ColDataType(2, kDateType);
    g.put_ColAlignment(2, kLeftCentre);
    g.setBackColorAlternate(kAlternateRowColour);
    g.put_Cell(qx::ui::CellFontBold, 0, 0, 0, g.Cols() - 1, false);
    if (!s.list->isBOF()) s.list->MoveFirst();
    const QString dateColumn = s.dateColumn();
    qint32 r = 1;
    auto files = g_objFileUtils();
    while (!s.list->isEOF()) {
      const QVariant nameValue = s.list->value(u"Name");
      if (qx::com::isNull(nameValue) || nameValue.isNull() || !nameValue.isValid()) {
        // A row without a name is removed from the store.
        s.list->Delete();
        // The grid gives up the row set aside for this record. r does not advance, so the next
        // shown file takes the place and no gap is left.
        g.setRows(g.Rows() - 1);
        ReportStatus(true, fileManagerString(kTextNamelessRow));
        s.list->MoveNext();
        continue;
      }
      const QString name = qx::vb::CStr(nameValue);
      const qsizetype dot = name.lastIndexOf(u'.');
      const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
      // The extension is looked up in upper case, so "Logo.PNG" and "icon.png" share the entry
      // "PNG" and are shown or hidden together.
      const qint32 index = FindExtensionIndex(ext.toUpper());
      // The filters apply in turn, and a file has to pass all of them: its extension is checked or
      // not listed yet, its name contains the filter text in any case, and in selection or browse
      // mode it is not one of the internal files.
      bool shown = index == -1 || lbExts->item(index)->checkState() == Qt::Checked;
      if (shown && nameFilter) shown = name.contains(filterText, Qt::CaseInsensitive);
      if (shown && leaveOutInternal && isHiddenInternalFile(name)) shown = false;
      if (shown) {
        g.put_TextMatrix(r, 0, name);
        g.put_TextMatrix(r, 1, files->QX_File_GetExtension(name).toLower());
        g.put_TextMatrix(r, 2, qx::vb::CStr(s.list->value(dateColumn)));
        ++r;
      }
      // Extensions are collected from hidden files as well, so an entry does not vanish from the
      // list because another filter leaves its files out. A new entry starts checked, which agrees
      // with its first file having been let through.
      if (dot >= 0) {
        const QString upper = ext.toUpper();
        if (!m_extensions.contains(upper)) {
          m_extensions.insert(upper);
          auto* item = new QListWidgetItem(upper);
          item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
          item->setCheckState(Qt::Checked);
          lbExts->addItem(item);
        }
      }
      s.list->MoveNext();
    }
    // r is one past the last row written. With 10 records of which 4 are shown, r ends at 5: the
    // header and 4 files, and the count below is 5 - 1 = 4.
    g.setRows(r);
    AutoSizeGridRows();
    // Just the first fill sets the extension list's current entry; later fills leave it where the
    // user put it.
    if (!m_firstFillDone) {
      if (lbExts->count() > 0) lbExts->setCurrentRow(0);
      m_firstFillDone = true;
    }
    const QString n = QString::number(g.Rows() - 1);
    if (s.workspaceMode)
      lblListDesc->setText(fileManagerText(s.baseline ? kTextBaselineCount : kTextWorkspaceCount, {s.workspaceName, n}));
    else
      lblListDesc->setText(fileManagerText(kTextFileCount, {n}));
    g.put_Cell(qx::ui::CellFontBold, 0, 0, 0, g.Cols() - 1, true);
    g.setRedraw(true);
  } catch (const ComError& e) {
    // Drawing was switched off at the start, so it must be switched on again here or the grid
    // would stay frozen after an error.
    m_grid->setRedraw(true);
    m_filling = wasFilling;
    reportError(e);
    return;
  }
  m_filling = wasFilling;
}

void frmFileManager::extensionsChanged() {
  // Both flags have to allow a refill: m_filling blocks changes made by a fill itself,
  // m_extensionRefresh those made in bulk or while a key other than Space is held down.
  if (m_filling || !m_extensionRefresh) return;
  m_extensionRefresh = false;
  FillFileGrid();
  m_extensionRefresh = true;
}

void frmFileManager::SetForImagesOnly(bool imagesOnly) {
  // Each setCheckState below can raise itemChanged. With the refresh off, the changes end in the
  // single fill at the bottom instead of one fill per entry.
  m_extensionRefresh = false;
  for (int i = 0; i < lbExts->count(); ++i) {
    const QString t = lbExts->item(i)->text().toLower();
    const bool on = !imagesOnly || t == u"gif" || t == u"bmp" || t == u"jpg" || t == u"png" || t == u"jpeg" ||
                    t.contains(u"svg") || t.contains(u"wmf") || t.contains(u"emf");
    lbExts->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  m_extensionRefresh = true;
  FillFileGrid();
}

// ---- the current row and the preview --------------------------------------------------------

void frmFileManager::ShowSelectedFile() {
  // Brings the preview, the file name box, the OK button and the status text in line with the
  // current row. It runs on clicks, on row changes, and after actions that alter the list.
  try {
    if (lbExts->isVisible()) {
      lbExts->setFocus();
      return;
    }
    const qint32 r = m_grid->RowSel();
    // The header row and a row beyond the end, as after a fill that left fewer rows, change
    // nothing.
    if (r < 1 || r >= m_grid->Rows()) return;
    QString ext = m_grid->TextMatrix(r, 1).toLower();
    const QString name = m_grid->TextMatrix(r, 0);
    // Longer extensions that begin with "svg" or "emf" count as that type. "svgz" is excepted,
    // stays as it is, and so takes the branch for files that are not pictures.
    if (ext.startsWith(u"svg") && ext != u"svgz") ext = QStringLiteral("svg");
    else if (ext.startsWith(u"emf")) ext = QStringLiteral("emf");
    if (!isPictureType(ext)) {
      imgPreview->clear();
      lblNotPicture->setVisible(true);
      txtFileName->setText(name);
      ReportStatus(false, QString());
      // Outside browse mode a file that is not a picture cannot be confirmed with OK, and further
      // down a gif is refused as well although it is previewed. In browse mode both can be picked.
      if (!fileManagerFromBrowseInternal()) cmdOK->setEnabled(false);
      return;
    }
    lblNotPicture->setVisible(false);
    LoadPreviewPicture(name);
    txtFileName->setText(name);
    if (fileManagerFromBrowseInternal()) cmdOK->setEnabled(true);
    else cmdOK->setEnabled(ext != u"gif");
  } catch (const ComError& e) {
    reportError(e);
  }
}

// Gives the path in the temporary folder under which a stored file is written locally. Just the
// part after the last slash or backslash counts, so "reports/q1.txt" becomes "q1.txt" there. The
// result is empty when no usable name remains ("", "." or "..") or no temporary folder is known,
// and callers must check for that. Stored names with the same last part share one local file.
QString frmFileManager::localCopyPath(const QString& storedName) {
  const qsizetype cut = std::max(storedName.lastIndexOf(u'\\'), storedName.lastIndexOf(u'/'));
  const QString base = storedName.mid(cut + 1);
  if (base.isEmpty() || base == u"." || base == u"..") return QString();
  QString folder = g_objFileUtils()->QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder, false);
  if (folder.isEmpty()) return QString();
  if (!folder.endsWith(u'/')) folder += u'/';
  QDir().mkpath(folder);
  return folder + base;
}

void frmFileManager::LoadPreviewPicture(const QString& name) {
  // The name is kept so that RefreshPreview can load the same picture again without asking the
  // grid.
  m_previewedFileName = name;
  ++m_previewRenders;
  bool shown = false;
  try {
    const QString path = localCopyPath(name);
    if (!path.isEmpty()) {
      // The picture is loaded from a file, so the stored bytes are first written to the local
      // copy, replacing one left from before.
      m_store.fetch(name, path);
      const auto picture = g_objFileUtils()->QX_File_LoadPicture2(path, false, imgPreview->width(),
                                                                  imgPreview->height(), 200, 200, 200);
      const auto std = picture.ptr<StdPicture>();
      if (std && !std->image().isNull()) {
        imgPreview->setPixmap(QPixmap::fromImage(std->image()));
        shown = true;
      }
    }
  } catch (const ComError&) {
    // A failed fetch or load is not reported as an error here; it ends in the same "not shown"
    // text as a file that yields no image, and without a message box.
    shown = false;
  }
  if (!shown) {
    imgPreview->clear();
    lblNotPicture->setVisible(true);
    ReportStatus(false, fileManagerText(kTextNotShown, {name}));
  } else {
    ReportStatus(false, QString());
  }
}

QStringList frmFileManager::GetSelectedFileNames() const {
  QStringList names;
  for (qint32 i = 0; i < m_grid->SelectedRows(); ++i) {
    const qint32 row = m_grid->SelectedRow(i);
    // The header can be part of a selection, and it is left out here.
    if (row >= 1) names << m_grid->TextMatrix(row, 0);
  }
  return names;
}

QString frmFileManager::GetSelectionText() const {
  QString text;
  // Every name is followed by a carriage return, the last one too: two picked files give
  // "a.png\rb.png\r". Without a selection the text is empty, just as after Cancel.
  for (const QString& n : GetSelectedFileNames()) text += n + u'\r';
  return text;
}

// ---- open and delete ------------------------------------------------------------------------

void frmFileManager::OpenSelectedFiles() {
  try {
    if (!m_store.hasRows()) {
      ReportStatus(true, fileManagerString(kTextNoRows));
      return;
    }
    const QStringList names = GetSelectedFileNames();
    if (names.isEmpty()) {
      ReportStatus(true, fileManagerString(kTextNoOpenSelection));
      return;
    }
    // Names without a usable local path and files without an associated program are gathered, so
    // each group gets one message after the loop instead of one per file. An error raised by fetch
    // ends the loop and is reported by itself.
    QString failures, unnamed;
    for (const QString& name : names) {
      const QString path = localCopyPath(name);
      if (path.isEmpty()) {
        unnamed += name + QStringLiteral("\r\n");
        continue;
      }
      m_store.fetch(name, path);
      if (qx::win::ShellExecute(0, QStringLiteral("open"), path, QString(), QString(), 1) == qx::win::SE_ERR_NOASSOC)
        failures += name + QStringLiteral("\r\n");
    }
    if (!failures.isEmpty()) ReportStatus(true, fileManagerString(kTextNoProgram) + QStringLiteral("\r\n") + failures);
    if (!unnamed.isEmpty()) ReportStatus(true, fileManagerString(kTextNoLocalName) + QStringLiteral("\r\n") + unnamed);
  } catch (const ComError& e) {
    reportError(e);
  }
}

void frmFileManager::DeleteSelectedFiles() {
  std::optional<qx::ui::WaitPointer> wait;
  wait.emplace();
  try {
    if (!m_store.hasRows()) {
      ReportStatus(true, fileManagerString(kTextNoRows));
    } else if (GetSelectedFileNames().isEmpty()) {
      ReportStatus(true, fileManagerString(kTextNoDeleteSelection));
    } else {
      const QStringList names = GetSelectedFileNames();
      // On screen the user confirms first (the stored files cannot be brought back); hidden,
      // the caller has decided.
      if (visibleForReports()) {
        // The wait pointer is taken away while the question is open and set again once the user
        // has agreed. Answering no leaves the method at once, with the list and the preview
        // untouched.
        wait.reset();
        if (qx::win::MsgBox(fileManagerText(kTextDeleteAsk, {qint32(names.size())}),
                            qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2, m_appName) != qx::win::vbYes)
          return;
        wait.emplace();
      }
      imgPreview->clear();
      qint32 result = 0;
      if (!m_store.workspaceMode) {
        // The range is 0 to the number of names, and the callback gets the index from 0, so three
        // files step the bar through 1, 2 and 3.
        StartProgressBar(0, qint32(names.size()));
        m_store.deleteRows(names, [this](int i) { StepProgressBar(i + 1); });
      } else {
        result = m_store.deleteThroughProcedure(names);
        // The procedure deletes in the database, behind the open list, so the list is opened again
        // before the grid is filled from it. deleteRows works on the list itself and needs no such
        // step.
        m_store.openFileList();
      }
      FillFileGrid();
      ClearProgressBar();
      if (m_store.workspaceMode) {
        // The procedure answers with a code instead of raising an error: 0 is success, -1 to -4
        // have their own texts, and any other code shows nothing.
        switch (result) {
          case -4: ReportStatus(true, fileManagerString(kTextDeleteBadName)); break;
          case -3: ReportStatus(true, fileManagerString(kTextDeleteBadList)); break;
          case -2: ReportStatus(true, fileManagerString(kTextDeleteReadOnly)); break;
          case -1: ReportStatus(true, fileManagerString(kTextDeleteNoWorkspace)); break;
          case 0:
            ReportStatus(false, fileManagerString(kTextDeleted));
            adotools::doEvents();
            break;
          default: break;
        }
      } else {
        ReportStatus(false, fileManagerString(kTextDeleted));
      }
    }
  } catch (const ComError& e) {
    wait.reset();
    reportError(e);
  }
  wait.reset();
  // The selected row may now hold another file, so the preview is brought up to date; this also
  // happens after an error.
  ShowSelectedFile();
}

void frmFileManager::ChangeWorkspace() {
  if (!m_store.workspaceMode) return;
  try {
    const auto chooser = qx::com::createObject(QStringLiteral("QXWorkspaces.WorkspaceChooser"));
    // The chooser is called by name and answers through these two variables, which is why they are
    // passed by reference.
    QVariant id = 0, flags = 0;
    qx::com::call(chooser, "ChooseWorkspace",
                  {QString(), m_store.connectionString, 0, qx::com::byRef(id), qx::com::byRef(flags)});
    const qint32 f = flags.toInt();
    // The flags are bits, and bit 2 is tested first: a value of 3 shows the message, while 1
    // returns quietly and keeps the current workspace.
    if (f & 2) {
      qx::win::MsgBox(fileManagerText(kTextNoWorkspaceChoice, {fileManagerString(kTextProductName)}),
                      qx::win::vbOKOnly, m_appName);
      return;
    }
    if (f & 1) return;
    m_store.workspaceId = id.toInt();
    if (!m_store.lookUpWorkspace(m_store.workspaceId))
      throw ComError(qx::com::vbObjectError + 2,
                     fileManagerText(kTextNotListed, {QString::number(m_store.workspaceId)}),
                     QStringLiteral("QXFileManager"));
    // The new list comes first, since the grid and then the preview are built from it.
    m_store.openFileList();
    FillFileGrid();
    ShowSelectedFile();
    UpdateWindowCaption();
  } catch (const ComError& e) {
    reportError(e);
  }
}

// ---- commands, keys, buttons ----------------------------------------------------------------

void frmFileManager::dispatch(qint32 controlId) {
  // Single entry point for the command bar's controls. Errors that a command lets through are
  // reported here, so none travels back into the bar.
  try {
    switch (controlId) {
      case kCmdOpen: OpenSelectedFiles(); break;
      case kCmdDelete: DeleteSelectedFiles(); break;
      case kCmdPreview:
        // The window's own flag is the one that counts, and the button is set to follow it; Unload
        // saves the flag, so it must change even if the button does not exist.
        m_previewChecked = !m_previewChecked;
        if (auto* c = control(kCmdPreview)) c->setChecked(m_previewChecked);
        ShowPicturePreview(m_previewChecked, false);
        break;
      case kCmdFilterToggle:
        m_filterToggle = !m_filterToggle;
        if (m_filterControl) m_filterControl->setChecked(m_filterToggle);
        FillFileGrid();
        break;
      case kCmdImport:
      case kCmdImportAs:
        BuildMRUMenu();
        ImportWithDialog(controlId == kCmdImportAs);
        break;
      case kCmdImportMore: ImportWithDialog(false); break;
      // The four recent files have consecutive ids. The id is passed on so that the handler can
      // tell which entry was chosen, and the recent folders further down work the same way.
      case kCmdRecentFile:
      case kCmdRecentFile + 1:
      case kCmdRecentFile + 2:
      case kCmdRecentFile + 3: ImportRecentFile(controlId); break;
      case kCmdExport:
        // Export is what its "choose a folder" entry does, with the recent folders refreshed.
        BuildMRUFolderMenu();
        if (auto* c = control(kCmdChooseFolder)) c->Execute();
        else ChooseFolderAndExport();
        break;
      case kCmdChooseFolder: ChooseFolderAndExport(); break;
      case kCmdRecentFolder:
      case kCmdRecentFolder + 1:
      case kCmdRecentFolder + 2:
      case kCmdRecentFolder + 3: ExportToRecentFolder(controlId); break;
      case kCmdEncrypt: EncryptSelectedFiles(); break;
      case kCmdRefresh:
        // Requery reads the records again through the existing list. Without a list it is skipped,
        // and FillFileGrid then reports the missing list.
        if (m_store.list) m_store.list->Requery();
        FillFileGrid();
        break;
      case kCmdChangeWorkspace:
        if (m_store.workspaceMode) ChangeWorkspace();
        break;
      default: break;
    }
  } catch (const ComError& e) {
    reportError(e);
  }
}

void frmFileManager::gridKeyUp(qint16 key) {
  // Enter reaches View through the bar's key binding.
  if (key == 46) {
    DeleteSelectedFiles();
  } else if (key == 93) {
    if (m_grid->Row() >= 1) {
      BuildMRUFolderMenu();
      BuildMRUMenu();
    }
  } else if (key == 27) {
    // The guard inside cmdCancel_Click decides whether this closes the window. If Escape was
    // pressed in the extension list and released over the grid, the guard is still off and the
    // window stays open.
    cmdCancel_Click();
  }
  // The guard is on again after any key released in the grid, so the next Escape does cancel.
  m_escapeGuard = true;
}

void frmFileManager::gridMouseUp(qint16 button) {
  if (button == 2 && m_grid->MouseRow() >= 1) {
    // Both the current row and the selection's end move to the row under the pointer, so the
    // commands that follow act on the file that was clicked.
    m_grid->setRow(m_grid->MouseRow());
    m_grid->setRowSel(m_grid->MouseRow());
    BuildMRUFolderMenu();
    BuildMRUMenu();
  }
}

// ---- the extension list's keys, first activation and resizing --------------------------------

bool frmFileManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbExts && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // Moving through the list does not refill the grid at each step; Space (which turns the
    // current entry on or off) does at once.
    const bool space = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (event->type() == QEvent::KeyPress) {
      // Pressing a key in the list turns the guard off and releasing it turns it on, so an Escape
      // meant for the list does not cancel the window.
      m_escapeGuard = false;
      if (!space) m_extensionRefresh = false;
    } else {
      if (!space) m_extensionRefresh = true;
      m_escapeGuard = true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmFileManager::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Later showings keep the minimum size taken at the first one.
  if (m_activated) return;
  // The size at the first activation is the smallest the window takes.
  m_activated = true;
  m_minimumSize = size();
  setMinimumSize(m_minimumSize);
}

void frmFileManager::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Layout passes before the first showing also resize the window, and they must not load a
  // preview.
  if (!m_activated) return;
  // A drawing is rendered again for the new size; other pictures keep theirs.
  if (m_previewedFileName.contains(QStringLiteral(".svg"), Qt::CaseInsensitive)) RefreshPreview();
}

void frmFileManager::RefreshPreview() { LoadPreviewPicture(m_previewedFileName); }

void frmFileManager::keyPressEvent(QKeyEvent* e) {
  // Escape reaches the window's Cancel through the grid's key handling only.
  if (e->key() == Qt::Key_Escape) {
    // QDialog would answer Escape by rejecting the dialog itself, past cmdCancel_Click and its
    // guard, and the owner's picked names would not be cleared. Accepting the event here stops
    // that.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void frmFileManager::cmdOK_Click() {
  // The names are read from the grid and handed over before Unload. A caller waiting in a modal
  // Show finds them in the owner as soon as it returns.
  if (const auto owner = m_owner.lock()) owner->setSelectedFileName(GetSelectionText());
  Unload();
}

void frmFileManager::cmdCancel_Click() {
  if (!m_escapeGuard) return;
  // The empty text is how the caller recognises a cancel, so names from an earlier selection must
  // not remain.
  if (const auto owner = m_owner.lock()) owner->setSelectedFileName(QString());
  Unload();
}

// ---- unload ---------------------------------------------------------------------------------

void frmFileManager::Unload() {
  // Several paths lead here: OK, Cancel, the exit button and the window's close button. The flag
  // lets the store be closed and the setting be saved just once. Clearing the selection mode makes
  // the thread's next plain Init open an ordinary window.
  if (!m_unloaded) {
    m_unloaded = true;
    m_store.close();
    qx::win::SaveSetting(m_store.settingsAppName, kSection, kPreviewKey,
                         m_previewChecked ? QStringLiteral("T") : QStringLiteral("F"));
    setFileManagerNewMode(false);
  }
  // OK and Cancel both end with Rejected, so the dialog result says nothing about the choice; the
  // owner's SelectedFileName does. This call also ends a modal Show.
  done(QDialog::Rejected);
  hide();
}

void frmFileManager::closeEvent(QCloseEvent* e) {
  // Closing by the window frame does the same clean-up as the buttons but leaves the owner's
  // picked names as they were. A close that follows Unload finds the flag set and is simply
  // accepted.
  if (!m_unloaded) Unload();
  e->accept();
}

}  // namespace qx::utils
