/*
 * Shows the properties of one repository object, or of two versions side by side, in a docked grid
 * with label, left and right columns. An entry call settles the workspaces, has StartGrid load the
 * form and dock it, adds the workspace pickers if asked, and then hands both sides to
 * FillComparison. The sides live in the m_left and m_right members, so a later pick in a workspace
 * combo changes one id and fills the grid again. Menu bar, pop-up menu and pickers meet in
 * CommandBars_Execute. The engine calls go through a replaceable PropCompareCalls object. A form
 * that ends up in no pane deletes itself.
 */
#include "main/display/frmPropCompare.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/WorkspaceXml.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/NodeList.h"

#include <QMainWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qx::main {
namespace {

// Serves both as the window class the form is found by and as the source named when an XML failure
// is reported.
constexpr char kFormClass[] = "frmPropCompare";
constexpr char kReaderClass[] = "{5506F481-61D7-4D41-94E4-347C4DE4F911}";

constexpr qint32 kStringClose = 285;
constexpr qint32 kStringMenuExport = 286;
constexpr qint32 kStringMenuPrint = 287;
constexpr qint32 kStringCopy = 288;
constexpr qint32 kStringExportTitle = 289;
constexpr qint32 kStringFilterSpreadsheet = 292;  // used for "*.*" as the Part gives it
constexpr qint32 kStringFilterCsv = 293;
constexpr qint32 kStringFilterText = 294;
constexpr qint32 kStringFilterXls = 296;
constexpr qint32 kStringPopupExport = 297;
constexpr qint32 kStringPopupPrint = 298;
constexpr qint32 kStringDifferencesOnly = 609;
constexpr qint32 kStringAllRows = 610;
constexpr qint32 kStringComparisonCaption = 615;
constexpr qint32 kStringLeftPicker = 616;
constexpr qint32 kStringRightPicker = 617;
constexpr qint32 kStringLeftPickerPopup = 618;
constexpr qint32 kStringRightPickerPopup = 619;
constexpr qint32 kStringWorkspace = 646;
constexpr qint32 kStringListCaption = 694;
constexpr qint32 kStringAllRowsTip = 702;
constexpr qint32 kStringFileInUse = 818;

constexpr qint32 kDockRight = 8;
constexpr qint32 kPermissionDenied = 70;
constexpr qint32 kKeyContextMenu = 93;
constexpr qint32 kOfnFlags = 0x288004;  // long names, explorer, no read-only return, hide read-only

// Packs a colour with red in the low byte: rgb(255, 248, 231) gives 0xE7F8FF, not 0xFFF8E7.
constexpr qint32 rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr qint32 kAlternateRows = rgb(255, 248, 231);

// The holder is a function-local static, so it is constructed on first use and does not depend on
// the initialisation order of other files. A null pointer in it means that the defaults apply.
std::shared_ptr<PropCompareCalls>& installedCalls() {
  static std::shared_ptr<PropCompareCalls> calls;
  return calls;
}

qx::com::Ptr<qx::com::Collection> collectionOf(const QVariant& value) {
  return qx::com::toPtr<qx::com::Collection>(value);
}

}  // namespace

// ---- the engine seam ----------------------------------------------------------------------

qx::com::Ptr<qx::com::Object> PropCompareCalls::NewPropertyHistoryReader() {
  return qx::com::createObject(QString::fromLatin1(kReaderClass));
}

qint32 PropCompareCalls::ControlBlock() {
  using GetControlBlock = qint32 (*)();
  // The function is looked up in the engine library by name and called at once; the pointer type
  // above must match the exported signature, as nothing checks it here.
  return dbioLibraryFunction<GetControlBlock>("QXDBIO_GetControlBlock")();
}

// The reference points into the installed object. Fetch it anew for each use instead of keeping it
// across a call of setPropCompareCalls, which may release that object.
PropCompareCalls& propCompareCalls() {
  static PropCompareCalls defaults;
  return installedCalls() ? *installedCalls() : defaults;
}

// Hands back the previous object so that a caller can reinstall it afterwards; installing null
// returns to the built-in defaults.
std::shared_ptr<PropCompareCalls> setPropCompareCalls(std::shared_ptr<PropCompareCalls> calls) {
  return std::exchange(installedCalls(), std::move(calls));
}

// ---- the form -----------------------------------------------------------------------------

frmPropCompare::frmPropCompare(QWidget* parent) : QWidget(parent) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  // Closing the form destroys it, so holders of a raw pointer must not use it after a close.
  setAttribute(Qt::WA_DeleteOnClose);
  m_bars = qx::com::makePtr<qx::ui::CommandBars>();
  m_barsHost = new QMainWindow(this);
  // A QMainWindow is a top-level window by default, even with a parent. Plain widget flags embed
  // it in the form, where it only carries the menu bar and the client area.
  m_barsHost->setWindowFlags(Qt::Widget);
  m_client = new QWidget;
  m_barsHost->setCentralWidget(m_client);
  // The client area also changes size when the bars around it do, so the layout follows its resize
  // events and not just those of the form.
  m_client->installEventFilter(this);
  m_grid = qx::com::makePtr<qx::ui::Grid>();
  m_gridView = new qx::ui::GridView(m_grid.get(), m_client);
  m_gridView->setObjectName(QStringLiteral("fgGrid"));
  m_gridView->hide();
  m_close = new QPushButton(QStringLiteral("&Close"), m_client);
  m_close->setObjectName(QStringLiteral("cmdClose"));
  m_close->hide();
  m_grip = new QSizeGrip(m_client);
  m_grip->setObjectName(QStringLiteral("picResize"));
  m_grip->hide();
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);

  connect(m_grid.get(), &qx::ui::Grid::MouseUp, this, [this](qint16& button, qint16&, float&, float&) {
    if (button == 2) ShowPopup();
  });
  // The context-menu key opens the same menu as the mouse, so the commands can be reached from the
  // keyboard.
  connect(m_grid.get(), &qx::ui::Grid::KeyUp, this, [this](qint16& key, qint16&) {
    if (key == kKeyContextMenu) ShowPopup();
  });
  connect(m_grid.get(), &qx::ui::Grid::MouseMove, this, [this](qint16&, qint16&, float&, float&) {
    UpdateToolTip(m_grid->MouseRow(), m_grid->MouseCol());
  });
  // A changed column width makes wrapped text take more or fewer lines, so the row heights have to
  // be fitted again.
  connect(m_grid.get(), &qx::ui::Grid::AfterUserResize, this, [this](qint32, qint32) { fitRowHeights(); });
}

// Detaching has to happen here: the host window is a child widget and still exists during this
// body, while m_bars is released before the QWidget base destroys the children.
frmPropCompare::~frmPropCompare() { m_bars->detach(); }

void frmPropCompare::Form_Load() {
  // StartGrid calls this on each start. Without the guard a second call would add the menu buttons
  // and the Execute connection twice.
  if (m_loaded) return;
  m_loaded = true;
  ConfigureForLocalisation();
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety: the window works in the default one.
  }
  qx::ui::CommandBarControls* controls = m_bars->ActiveMenuBar()->Controls();
  controls->Add(qx::ui::ControlButton, CmdExport, LocalString(kStringMenuExport));
  controls->Add(qx::ui::ControlButton, CmdPrint, LocalString(kStringMenuPrint));
  controls->Add(qx::ui::ControlButton, CmdCopy, LocalString(kStringCopy))->setBeginGroup(true);
  controls->Add(qx::ui::ControlButton, CmdDifferencesOnly, LocalString(kStringDifferencesOnly));
  // Icons are optional: without an icon set the buttons keep their captions alone.
  if (qx::ui::ImageManagerIcons* icons = displayCalls().MainIcons()) m_bars->setIcons(icons);
  m_bars->StatusBar()->setVisible(false);
  m_bars->attach(m_barsHost);
  m_barsHost->setVisible(true);
  m_grid->setBackColorAlternate(kAlternateRows);
  // The event delivers a general object reference; the cast drops anything that is not a
  // command-bar control before it reaches the dispatcher.
  qx::com::connectEvent(m_bars.get(), &qx::ui::CommandBars::Execute, this, [this](qx::com::ObjectRef control) {
    if (auto* c = qobject_cast<qx::ui::CommandBarControl*>(control.get())) CommandBars_Execute(c);
  });
}

void frmPropCompare::ConfigureForLocalisation() {
  const QString caption = LocalString(kStringClose);
  // An empty string keeps the "&Close" text given in the constructor, so the button is not left
  // blank.
  if (!caption.isEmpty()) m_close->setText(caption);
}

void frmPropCompare::reportError(const QString& description, qint32 number, const QString& source) {
  ShowMessage(description + QStringLiteral("\r\n") + QString::number(number) + QStringLiteral("\r\n") + source);
}

// Runs one part of a larger job and turns its failure into a message, so that the parts after it
// still run. Only COM and XML errors are caught; other exceptions pass through to the caller.
void frmPropCompare::step(const std::function<void()>& body) {
  try {
    body();
  } catch (const qx::com::ComError& e) {
    reportError(e.description(), e.number(), e.source());
  } catch (const qx::xml::Error& e) {
    // An XML error is reported without a number of its own, so the general "invalid procedure
    // call" number stands in for it.
    reportError(QString::fromUtf8(e.what()), qx::com::InvalidProcedureCall, QString::fromLatin1(kFormClass));
  }
}

// ---- entries ------------------------------------------------------------------------------

qint32 frmPropCompare::ShowPropertyComparisonAcrossWorkspaces(const QString& caption, qint32 compareWsId,
                                                              const QString& compareGUID, qint32 compareVersion,
                                                              qint32 withWsId, const QString& withGUID,
                                                              qint32 withVersion, qint32 options) {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  // The comma expression releases the form first and then yields the result code. The release uses
  // deleteLater, so the object stays valid until control is back in the event loop.
  if (!ency) return releaseIfNotDocked(), PROPCOMPARERET_NOENCY;
  m_comparisonMode = true;
  // Column 1 shows the lower (or equal) version.
  if (compareVersion > withVersion) {
    // Workspace, GUID and version move as one set. Comparing version 7 with version 3 puts all
    // three values of version 3 on the left and those of version 7 on the right.
    m_leftWs = withWsId, m_leftGuid = withGUID, m_leftVersion = withVersion;
    m_rightWs = compareWsId, m_rightGuid = compareGUID, m_rightVersion = compareVersion;
  } else {
    m_leftWs = compareWsId, m_leftGuid = compareGUID, m_leftVersion = compareVersion;
    m_rightWs = withWsId, m_rightGuid = withGUID, m_rightVersion = withVersion;
  }
  if (!ency->IsEncyWorkspaceEnabled()) {
    // Without workspace support only id 0 is accepted; a specific workspace is refused with a code
    // before a grid is started.
    if (m_leftWs != 0) return releaseIfNotDocked(), PROPCOMPARERET_CANTSETCOMPAREWS;
    if (m_rightWs != 0) return releaseIfNotDocked(), PROPCOMPARERET_CANTSETWITHWS;
    // Clearing the bit here keeps the pickers off the menu bar and, through m_options, their
    // entries out of the pop-up menu.
    options &= ~PROPCOMPARE_SHOWWORKSPACEPICKERS;
  } else {
    // Id 0 stands for the current workspace and is replaced by its real id, which the pickers need
    // to find and select their entry.
    if (m_leftWs == 0) m_leftWs = ency->GetWorkspaceID();
    if (m_rightWs == 0) m_rightWs = ency->GetWorkspaceID();
  }
  QString title = caption;
  if (title.isEmpty()) step([&] { title = LocalString(kStringComparisonCaption); });
  step([&] { StartGrid(title, QStringLiteral("Arial"), 1, 1, 1, QString(), QString(), 1, 1, true); });
  QString tree;
  try {
    tree = ency->GetWorkspaceTree();
  } catch (const qx::com::ComError&) {
    // Without a tree there are no pickers to fill; the comparison still shows.
  }
  if (options & PROPCOMPARE_SHOWWORKSPACEPICKERS) {
    // The pickers come after StartGrid because Form_Load builds the menu bar they are appended to.
    // Each has its own step, so a failure in the left one does not cost the right one.
    step([&] { AddWorkspacePicker(CmdLeftPicker, CmdLeftPickerButton, m_leftWs, LocalString(kStringLeftPicker), tree); });
    step([&] {
      AddWorkspacePicker(CmdRightPicker, CmdRightPickerButton, m_rightWs, LocalString(kStringRightPicker), tree);
    });
  }
  // Kept for buildPopup, which runs long after this call and decides by it whether to offer the
  // picker entries.
  m_options = options;
  qint32 result = PROPCOMPARERET_OK;
  step([&] { result = FillComparison(m_leftWs, m_leftGuid, m_leftVersion, m_rightWs, m_rightGuid, m_rightVersion); });
  releaseIfNotDocked();
  return result;
}

qint32 frmPropCompare::ShowProperties(const QString& caption, qint32 wsId, const QString& GUID, qint32 version,
                                      qint32 options) {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  if (!ency) return releaseIfNotDocked(), PROPCOMPARERET_NOENCY;
  // List mode: buildPopup then omits the differences command and the right picker, and
  // OnWorkspacePicked keeps both sides equal.
  m_comparisonMode = false;
  if (!ency->IsEncyWorkspaceEnabled()) {
    if (wsId != 0) return releaseIfNotDocked(), PROPCOMPARERET_CANTSETCOMPAREWS;
    options &= ~PROPCOMPARE_SHOWWORKSPACEPICKERS;
  } else if (wsId == 0) {
    wsId = ency->GetWorkspaceID();
  }
  QString title = caption;
  if (title.isEmpty()) step([&] { title = LocalString(kStringListCaption); });
  step([&] { StartGrid(title, QStringLiteral("Arial"), 1, 1, 1, QString(), QString(), 1, 1, true); });
  QString tree;
  try {
    tree = ency->GetWorkspaceTree();
  } catch (const qx::com::ComError&) {
    // As in the comparison entry.
  }
  // The picker handler compares with the stored side: it is stored before the picker.
  m_leftWs = m_rightWs = wsId;
  m_leftGuid = m_rightGuid = GUID;
  m_leftVersion = m_rightVersion = version;
  if (options & PROPCOMPARE_SHOWWORKSPACEPICKERS)
    step([&] { AddWorkspacePicker(CmdLeftPicker, CmdLeftPickerButton, wsId, LocalString(kStringLeftPicker), tree); });
  m_options = options;
  qint32 result = PROPCOMPARERET_OK;
  // One object is passed as both sides, so the list uses the same filling routine as the
  // comparison.
  step([&] { result = FillComparison(wsId, GUID, version, wsId, GUID, version); });
  releaseIfNotDocked();
  return result;
}

qint32 frmPropCompare::StartGrid(const QString& caption, const QString&, qint32 show, qint32, qint32, const QString&,
                                 const QString&, qint32 fixedCols, qint32 fixedRows, bool) {
  // In quiet mode nothing is loaded or docked, yet 0 is returned as for a success. A new form then
  // has no pane, and releaseIfNotDocked disposes of it.
  if (state().gQuietMode) return 0;
  try {
    Form_Load();
    m_gridView->show();
    if (qx::ui::CommandBarControl* copy = barControl(CmdCopy)) copy->setVisible(false);
    // Starts from the header alone: with 1 fixed row and 1 fixed column the grid shrinks to a
    // single cell, dropping earlier contents. The cell setters enlarge it again as data arrives.
    m_grid->setRows(fixedRows);
    m_grid->setFixedRows(fixedRows);
    m_grid->setCols(fixedCols);
    // The pane id is what marks the form as docked; releaseIfNotDocked reads it to decide whether
    // the form may go.
    m_paneId = displayCalls().Dock()->Dock(this, kDockRight, PaneTypeOutput, caption, nullptr, false, true, 0);
    if (show != 0) displayCalls().Dock()->ShowPane(m_paneId);
  } catch (const qx::com::ComError&) {
    // The failure is returned as 1 and not shown here; m_paneId keeps its former value when the
    // docking itself fails.
    return 1;
  }
  return 0;
}

void frmPropCompare::releaseIfNotDocked() {
  // A window that no pane holds (nothing to show, the quiet mode, a dock that failed) has no
  // one to close it: it goes once the caller is done with it.
  if (m_paneId == 0 && !parent()) deleteLater();
}

// ---- grid helpers -------------------------------------------------------------------------

void frmPropCompare::SetGridSize(qint32 cols, qint32 rows) {
  // The row count is also the number of fixed rows, so the grid holds header rows only.
  // SetGridSize(3, 1) leaves one header row across three columns, and rows added later come below
  // it.
  m_grid->setRows(rows);
  m_grid->setFixedRows(rows);
  m_grid->setCols(cols);
}

void frmPropCompare::SetCellText(qint32 row, qint32 col, const QString& text) {
  // Rows and columns count from 0, so writing row 5 needs 6 rows. The grid is only ever enlarged
  // here, never cut, which lets callers fill cells in whatever order suits them; the other setters
  // keep the same rule.
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  if (m_grid->Cols() < col + 1) m_grid->setCols(col + 1);
  m_grid->put_TextMatrix(row, col, text);
}

void frmPropCompare::SetCellItalic(qint32 row, qint32 col, bool on) {
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  if (m_grid->Cols() < col + 1) m_grid->setCols(col + 1);
  m_grid->put_Cell(qx::ui::CellFontItalic, row, col, on);
}

void frmPropCompare::SetCellForeColour(qint32 row, qint32 col, qint32 colour) {
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  if (m_grid->Cols() < col + 1) m_grid->setCols(col + 1);
  m_grid->put_Cell(qx::ui::CellForeColor, row, col, colour);
}

void frmPropCompare::SetCellBackColour(qint32 row, qint32 col, qint32 colour) {
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  if (m_grid->Cols() < col + 1) m_grid->setCols(col + 1);
  m_grid->put_Cell(qx::ui::CellBackColor, row, col, colour);
}

void frmPropCompare::SetRowData(qint32 row, const QVariant& value) {
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  m_grid->put_RowData(row, value);
}

QVariant frmPropCompare::GetRowData(qint32 row) {
  // Reading enlarges the grid too: asking for a row beyond the end adds rows up to it. Code that
  // only wants to look should compare with Rows() first, as ToggleDifferencesOnly does.
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  return m_grid->RowData(row);
}

void frmPropCompare::SetRowHidden(qint32 row, bool hidden) {
  if (m_grid->Rows() < row + 1) m_grid->setRows(row + 1);
  m_grid->put_RowHidden(row, hidden);
}

void frmPropCompare::GetCompareColour(qint32& red, qint32& green, qint32& blue) {
  // Pure red is set first, so each early return below leaves a complete colour in the output
  // arguments.
  red = 255, green = 0, blue = 0;
  qint32 values[3] = {0, 0, 0};
  const char* keys[3] = {"Red", "Green", "Blue"};
  try {
    for (int i = 0; i < 3; ++i) {
      QVariant text = QString();
      const bool found = qx::vb::CBool(qx::com::call(
          QXUtilitiesObject(), "QXGetSetting",
          {QString::fromLatin1(keys[i]), qx::com::byRef(text), 3, QStringLiteral("PropertyCompare")}));
      // One absent part rejects the whole setting; a stored red and green without a blue still
      // give pure red.
      if (!found) return;
      // Numbers outside a colour byte are pulled to the nearest end: 300 becomes 255 and -5
      // becomes 0.
      values[i] = std::clamp(qx::vb::CLng(text), 0, 255);
    }
  } catch (const qx::com::ComError&) {
    return;  // a missing or non-numeric value: pure red
  }
  // The outputs are written only after all three parts were read, so stored and default parts do
  // not mix.
  red = values[0], green = values[1], blue = values[2];
}

// ---- workspaces ---------------------------------------------------------------------------

qx::xml::Document frmPropCompare::GetWorkspaceTreeDocument() {
  // The tree is read once and kept for the life of the form; workspaces renamed meanwhile show
  // their old names here.
  if (!m_tree.isNull()) return m_tree;
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  if (!ency || !ency->IsEncyWorkspaceEnabled()) return {};
  qx::xml::Document document = NewWorkspaceTreeDocument();
  // Only a document that parsed is kept. After a failed load m_tree is still null, so the caller
  // gets a null document and the next call tries again.
  if (document.loadXML(ency->GetWorkspaceTree())) m_tree = document;
  return m_tree;
}

QString frmPropCompare::workspaceAttribute(qint32 wsId, const QString& attribute) {
  try {
    const qx::xml::Document tree = GetWorkspaceTreeDocument();
    if (tree.isNull()) return QString();
    // The first child merely provides a node to query from; the expression begins with "//" and
    // therefore searches the whole document.
    const qx::xml::Node first = tree.firstChild();
    if (first.isNull()) return QString();
    // The id is a number formatted here: no caller's text reaches the expression.
    const qx::xml::Node found =
        first.selectSingleNode(QStringLiteral("//Workspace[@ID='") + QString::number(wsId) + QStringLiteral("']"));
    // An unknown workspace, a missing tree and a read failure all give an empty string, so callers
    // cannot tell them apart.
    if (found.isNull()) return QString();
    return found.getAttribute(attribute);
  } catch (const qx::com::ComError&) {
    return QString();
  } catch (const qx::xml::Error&) {
    return QString();
  }
}

QString frmPropCompare::GetWorkspaceName(qint32 wsId) { return workspaceAttribute(wsId, QStringLiteral("Name")); }

QString frmPropCompare::GetWorkspacePath(qint32 wsId) { return workspaceAttribute(wsId, QStringLiteral("Path")); }

namespace {

// Adds the node and its sub-workspaces; a node that cannot be read adds what it can.
void addWorkspaceNode(qx::ui::CommandBarControl* combo, const qx::xml::Node& node, int depth) {
  // Text and comment nodes between the elements are passed over, and this also ends the recursion.
  if (node.isNull() || node.nodeType() != qx::xml::NodeType::Element) return;
  try {
    QString text = node.getAttribute(QStringLiteral("Name"));
    // Depth shows as indentation: the top workspace has no prefix, depth 1 gets "- ", and depth 3
    // gets 2 * 3 - 2 = 4 spaces before its "- ".
    if (depth >= 1) text = QString(2 * depth - 2, QLatin1Char(' ')) + QStringLiteral("- ") + text;
    combo->AddItem(text);
    bool ok = false;
    const qint32 id = node.getAttribute(QStringLiteral("ID")).trimmed().toInt(&ok);
    // List positions count from 1, so after AddItem the list count is the position of the new
    // entry. An entry whose id is no number gets no data, and picking it has no effect.
    if (ok) combo->put_ItemData(combo->ListCount(), id);
  } catch (const qx::xml::Error&) {
  } catch (const qx::com::ComError&) {
  }
  const qx::xml::NodeList children = node.childNodes();
  // The recursion stands outside the try block, so the children are still added when their
  // parent's attributes could not be read.
  for (qint32 i = 0; i < children.length(); ++i) addWorkspaceNode(combo, children.item(i), depth + 1);
}

// The top workspace: the document's first element when it is a workspace, else (the tree in
// its wrapper element) the wrapper's first workspace.
qx::xml::Node topWorkspace(const qx::xml::Document& document) {
  // A document without a root element yields a null node, which addWorkspaceNode ignores; the
  // combo then stays empty.
  qx::xml::Node first = document.documentElement();
  if (first.isNull() || first.nodeName() == u"Workspace") return first;
  const qx::xml::NodeList children = first.childNodes();
  for (qint32 i = 0; i < children.length(); ++i)
    if (children.item(i).nodeType() == qx::xml::NodeType::Element && children.item(i).nodeName() == u"Workspace")
      return children.item(i);
  return {};
}

}  // namespace

void frmPropCompare::AddWorkspacePicker(qint32 comboId, qint32 buttonId, qint32 wsId, const QString& caption,
                                        const QString& treeXml) {
  // While the flag is set CommandBars_Execute ignores notifications, so selecting the initial
  // entry below cannot set off a refill of the grid.
  m_fillingPickers = true;
  // The destructor resets the flag on each way out, including the early return and an exception; a
  // flag left set would disable all commands of the form.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{m_fillingPickers};
  qx::xml::Document document = NewWorkspaceTreeDocument();
  // A tree that does not parse adds neither button nor combo, as both are created only after this
  // test.
  if (!document.loadXML(treeXml)) return;
  qx::ui::CommandBarControls* controls = m_bars->ActiveMenuBar()->Controls();
  // The button carries the caption beside the combo and has its own id; executing it activates the
  // combo.
  controls->Add(qx::ui::ControlButton, buttonId, caption)->setBeginGroup(true);
  qx::ui::CommandBarControl* combo = controls->Add(qx::ui::ControlComboBox, comboId, caption);
  combo->setDropDownListStyle(false);
  addWorkspaceNode(combo, topWorkspace(document), 0);
  // Preselects the side's current workspace. Entries without data are skipped before the
  // conversion, and if no id matches the selection is left alone.
  for (qint32 i = 1; i <= combo->ListCount(); ++i)
    if (combo->ItemData(i).isValid() && qx::vb::CLng(combo->ItemData(i)) == wsId) combo->setListIndex(i);
}

void frmPropCompare::OnWorkspacePicked(qx::ui::CommandBarControl* control) {
  // List positions start at 1, so a smaller index means that no entry is chosen.
  if (!control || control->ListIndex() < 1) return;
  const QVariant datum = control->ItemData(control->ListIndex());
  if (!datum.isValid()) return;
  const qint32 picked = qx::vb::CLng(datum);
  if (control->Id() == CmdLeftPicker) {
    // Picking the workspace already shown ends here and saves a needless refill. This is why the
    // sides must be stored before the pickers are used.
    if (picked == m_leftWs) return;
    m_leftWs = picked;
  } else if (control->Id() == CmdRightPicker) {
    if (picked == m_rightWs) return;
    m_rightWs = picked;
  } else {
    return;
  }
  // In list mode both sides are the one shown.
  if (!m_comparisonMode) m_rightWs = m_leftWs;
  // Only the workspace ids have changed; GUIDs and versions are the ones stored by the entry call.
  FillComparison(m_leftWs, m_leftGuid, m_leftVersion, m_rightWs, m_rightGuid, m_rightVersion);
}

void frmPropCompare::ActivatePicker(qint32 controlId) {
  if (qx::ui::CommandBarControl* c = barControl(controlId)) c->Activate();
}

// Callers test the result for null, since the pickers are on the menu bar only when the options
// asked for them.
qx::ui::CommandBarControl* frmPropCompare::barControl(qint32 id) const {
  return m_bars->ActiveMenuBar()->FindControl(QVariant(), id);
}

void frmPropCompare::UpdateToolTip(qint32 row, qint32 col) {
  QString tip;
  // The bounds are tested before the cell is read, because the mouse may be over no row or column.
  // The workspace row is recognised by its localised label in column 0, so it is found wherever it
  // stands.
  if (col >= 1 && row >= 0 && row < m_grid->Rows() && m_grid->Cols() > 0 &&
      m_grid->TextMatrix(row, 0).compare(LocalString(kStringWorkspace), Qt::CaseInsensitive) == 0) {
    if (col == 1) tip = m_leftPath;
    else if (col == 2) tip = m_rightPath;
  }
  // This runs on each mouse move; the grid is touched only when the text differs, and leaving the
  // workspace row clears the tip once. The counter records the real changes.
  if (tip != m_toolTip) {
    m_toolTip = tip;
    m_grid->setToolTipText(tip);
    ++m_toolTipChanges;
  }
}

void frmPropCompare::ToggleDifferencesOnly() {
  m_differencesOnly = !m_differencesOnly;
  if (qx::ui::CommandBarControl* c = barControl(CmdDifferencesOnly)) {
    if (m_differencesOnly) {
      // The caption names what the next click will do: while only differences are shown, it offers
      // all rows.
      c->setCaption(LocalString(kStringAllRows));
      c->setTooltipText(LocalString(kStringAllRowsTip));
    } else {
      c->setCaption(LocalString(kStringDifferencesOnly));
      c->setTooltipText(LocalString(kStringDifferencesOnly));
    }
  }
  // Row 0 is the header and is left out, so it stays visible in both states.
  for (qint32 row = 1; row < m_grid->Rows(); ++row) {
    const QVariant datum = m_grid->RowData(row);
    // The row data holds the "differs" mark; a row without data counts as equal and is hidden with
    // the equal ones.
    const bool differs = datum.isValid() && datum.toBool();
    // Only equal rows are switched. A differing row keeps its state, and turning the filter off
    // shows all equal rows again.
    if (!differs) m_grid->put_RowHidden(row, m_differencesOnly);
  }
}

// ---- commands -----------------------------------------------------------------------------

void frmPropCompare::CommandBars_Execute(qx::ui::CommandBarControl* control) {
  if (m_fillingPickers || !control) return;
  switch (control->Id()) {
    case CmdExport: SaveCompareGridAs(); break;
    case CmdPrint: PrintCompareGrid(); break;
    case CmdDifferencesOnly: ToggleDifferencesOnly(); break;
    case CmdLeftPicker:
    // A pick refills the grid from the engine and may fail, so it runs as a step and ends in a
    // message, not in an exception thrown into the event handler.
    case CmdRightPicker: step([&] { OnWorkspacePicked(control); }); break;
    case CmdLeftPickerButton: ActivatePicker(CmdLeftPicker); break;
    case CmdRightPickerButton: ActivatePicker(CmdRightPicker); break;
    default: break;
  }
}

qx::ui::CommandBar* frmPropCompare::buildPopup() {
  // The menu is built anew for each showing, so its entries match the present mode, options and
  // filter state. It belongs to the form's command bars until the caller deletes it.
  qx::ui::CommandBar* popup = m_bars->Add(QStringLiteral("Popup"), qx::ui::BarPopup + 3);
  qx::ui::CommandBarControls* controls = popup->Controls();
  controls->Add(qx::ui::ControlButton, CmdExport, LocalString(kStringPopupExport));
  controls->Add(qx::ui::ControlButton, CmdPrint, LocalString(kStringPopupPrint));
  if (m_comparisonMode)
    controls->Add(qx::ui::ControlButton, CmdDifferencesOnly,
                  LocalString(m_differencesOnly ? kStringAllRows : kStringDifferencesOnly));
  if (m_options & PROPCOMPARE_SHOWWORKSPACEPICKERS) {
    controls->Add(qx::ui::ControlButton, CmdLeftPickerButton, LocalString(kStringLeftPickerPopup));
    if (m_comparisonMode)
      controls->Add(qx::ui::ControlButton, CmdRightPickerButton, LocalString(kStringRightPickerPopup));
  }
  return popup;
}

void frmPropCompare::ShowPopup() {
  qx::ui::CommandBar* popup = nullptr;
  step([&] { popup = buildPopup(); });
  // A build that failed has already been reported by the step; there is nothing to show or delete.
  if (!popup) return;
  step([&] { popup->ShowPopup(); });
  // Deleting is a step of its own, so the menu is removed even if showing it failed; otherwise
  // each attempt would leave another bar behind.
  step([&] { popup->Delete(); });
}

void frmPropCompare::restoreFocus() {
  // A dialog may have made another window active, so the form's window is activated before the
  // grid takes the keyboard focus.
  activateWindow();
  m_gridView->setFocus();
}

void frmPropCompare::setPrintToFile(const QString& pdfPath) {
  m_printFile = pdfPath;
  m_grid->setPrintToFile(pdfPath);
}

void frmPropCompare::PrintCompareGrid() {
  try {
    m_grid->PrintGrid(windowTitle(), true);
  } catch (const qx::com::ComError&) {
    // A print that fails is dropped; the focus still goes back to the grid.
  }
  restoreFocus();
}

void frmPropCompare::exportFailed(const qx::com::ComError& e) {
  // A file another program holds open gets its own message; any other failure says what went
  // wrong, so that a failed export is never taken for a done one.
  if (e.number() == kPermissionDenied) ShowMessage(LocalString(kStringFileInUse), qx::win::vbExclamation);
  else reportError(e.description(), e.number(), e.source());
}

// The index is the 1-based position in the save dialog's filter list: 1 is comma-separated, 3 a
// spreadsheet. Text (2) and "*.*" (4) both take the default branch and are written tab-separated,
// so the file name's extension does not decide the format.
void frmPropCompare::ExportGrid(const QString& file, qint32 filterIndex) {
  try {
    switch (filterIndex) {
      case 1: m_grid->SaveGrid(file, qx::ui::SaveCommaSeparated, QStringLiteral("vf")); break;
      case 3: m_grid->SaveGrid(file, qx::ui::SaveSpreadsheet, 3); break;
      default: m_grid->SaveGrid(file, qx::ui::SaveTabSeparated, QStringLiteral("vf")); break;
    }
  } catch (const qx::com::ComError& e) {
    exportFailed(e);
  }
}

void frmPropCompare::SaveCompareGridAs() {
  try {
    const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
    // The record carries data both ways: the settings are put into it before ShowSave, and the
    // chosen name and filter are read from it afterwards.
    const QVariant bag = qx::com::get(dialog, "FileDialog");
    qx::com::put(bag, "sDefFileExt", QStringLiteral("csv"));
    qx::com::put(bag, "flags", kOfnFlags);
    qx::com::put(bag, "sDlgTitle", LocalString(kStringExportTitle));
    const QChar nul(0);
    // The filter is a run of description and pattern pairs parted by null characters. Their order
    // must agree with the cases in ExportGrid, so a new pair in the middle shifts the indexes
    // there.
    qx::com::put(bag, "sFilter",
                 LocalString(kStringFilterCsv) + nul + QStringLiteral("*.csv") + nul + LocalString(kStringFilterText) +
                     nul + QStringLiteral("*.txt") + nul + LocalString(kStringFilterXls) + nul +
                     QStringLiteral("*.xls") + nul + LocalString(kStringFilterSpreadsheet) + nul + QStringLiteral("*.*"));
    // A cancelled dialog leaves the record as it was: no file offset.
    qx::com::put(bag, "nFileOffset", 0);
    qx::com::call(dialog, "ShowSave", {qint32(qx::ui::handleOf(this)), false});
    if (qx::vb::CLng(qx::com::get(bag, "nFileOffset")) > 0) {
      QString file = qx::vb::CStr(qx::com::get(bag, "sFile"));
      // The name comes back in a buffer that may go on after its end; cutting at the first null
      // character keeps the filler out of the file name.
      const qsizetype end = file.indexOf(nul);
      if (end >= 0) file.truncate(end);
      ExportGrid(file, qx::vb::CLng(qx::com::get(bag, "nFilterIndex")));
    }
  } catch (const qx::com::ComError& e) {
    exportFailed(e);
  }
  // Reached after a save, a cancel and a reported failure alike, so the keyboard is back on the
  // grid each time.
  restoreFocus();
}

// ---- frame and layout ---------------------------------------------------------------------

void frmPropCompare::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_painted) {
    // Docked: the pane gives the frame; the Close button and the size grip stay hidden.
    m_painted = true;
    m_close->hide();
    m_grip->hide();
    layoutControls();
  }
}

void frmPropCompare::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the host is sized here. Its new size changes the client area, whose resize event reaches
  // eventFilter and from there layoutControls.
  m_barsHost->setGeometry(rect());
}

bool frmPropCompare::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_client && event->type() == QEvent::Resize) layoutControls();
  return QWidget::eventFilter(watched, event);
}

void frmPropCompare::fitRowHeights() {
  // With no columns the call below would ask for the range 0 to -1.
  if (m_grid->Cols() == 0) return;
  m_grid->setAutoSizeMode(1);
  m_grid->AutoSize(0, m_grid->Cols() - 1);
}

void frmPropCompare::layoutControls() {
  const int width = m_client->width(), height = m_client->height();
  // Leaves a border of one pixel on each side; the lower limit of 0 covers a client area narrower
  // than two pixels, which would otherwise give a negative size.
  m_gridView->setGeometry(1, 1, qMax(0, width - 2), qMax(0, height - 2));
  fitRowHeights();
  sizeColumns();
}

void frmPropCompare::sizeColumns() {
  // Column widths are in twips while Qt measures in pixels, so the form's width is converted
  // first.
  const double w = qx::ui::twipsX(this->width());
  // The label column gets a fifth and each value column two fifths. Rounding down keeps the sum
  // within the form: 1003 twips give 200, 401 and 401, together 1002. The count is tested for each
  // column, as the grid may still have fewer than three.
  if (m_grid->Cols() >= 1) m_grid->put_ColWidth(0, qint32(std::floor(0.2 * w)));
  if (m_grid->Cols() >= 2) m_grid->put_ColWidth(1, qint32(std::floor(0.4 * w)));
  if (m_grid->Cols() >= 3) m_grid->put_ColWidth(2, qint32(std::floor(0.4 * w)));
  m_grid->setWordWrap(true);
}

// Builds the union of two lists in order of first appearance: A, B and then B, C give A, B, C. The
// inputs are not changed.
void frmPropCompare::Compare_PoolColumns(const QVariant& first, const QVariant& second, QVariant& pooled) {
  const auto pool = qx::com::makePtr<qx::com::Collection>();
  auto addAll = [&](const QVariant& list) {
    const qx::com::Ptr<qx::com::Collection> items = collectionOf(list);
    // A value that holds no collection is raised as an error, so it takes the same path as a list
    // that fails while being read.
    if (!items) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    for (const QVariant& item : items->items()) {
      const QString key = qx::vb::CStr(item);
      // The text of the item is both key and value, which makes the test for duplicates a key
      // lookup.
      if (!pool->containsKey(key)) pool->Add(key, key);
    }
  };
  try {
    addAll(first);
  } catch (const qx::com::ComError&) {
    // An unreadable first list: the second is still pooled.
  }
  try {
    addAll(second);
  } catch (const qx::com::ComError&) {
    // The pooling ends here; what was pooled stays.
  }
  // Set in every case that gets past the two blocks: if neither list could be read, the caller
  // receives an empty collection, not a null one.
  pooled = qx::com::toVariant(qx::com::ObjectRef(pool));
}

}  // namespace qx::main
