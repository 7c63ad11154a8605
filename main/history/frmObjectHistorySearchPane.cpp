/*
 * Lets the user describe a history search and keeps that description in step with a HistoryFilter
 * object shared with the host. Controls are built first, then hosted in the groups of a task
 * panel; UpdateControls carries the filter into the controls and UpdateFilter carries the controls
 * back and emits FilterUpdated. The reason and context controls are the exception, as they write
 * to the filter on each change. Many handlers also run when code sets a control, so the order of
 * assignments matters, above all in UpdateControls. The workspace pickers depend on the host
 * renewing the workspace tree when RefreshWorkspaceTree is emitted.
 */
#include "main/history/frmObjectHistorySearchPane.h"

#include "main/history/HistoryFilterTemplate.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Twips.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "platform/xml/NodeList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

namespace qx::main {

namespace {

// Captions (string ids).
constexpr qint32 kSearchGroupText = 657;
constexpr qint32 kNameItemText = 658;
constexpr qint32 kClassItemText = 659;
constexpr qint32 kTypeItemText = 660;
constexpr qint32 kModifiedGroupText = 661;
constexpr qint32 kWhyGroupText = 662;
constexpr qint32 kWhyItemText = 663;
constexpr qint32 kWorkspaceGroupText = 664;
constexpr qint32 kContextGroupText = 665;
constexpr qint32 kAnyEntryText = 666;
constexpr qint32 kDiagramsEntryText = 667;
constexpr qint32 kDefinitionsEntryText = 668;
// First of a run of consecutive ids, one per option: 673 to 678 for the six time options, 679 to
// 681 for the three workspace options and 682 to 684 for the three context options.
// localiseCaptions adds the option index, so the ids must stay in this order.
constexpr qint32 kFirstWhenText = 673;
constexpr qint32 kFirstWhereText = 679;
constexpr qint32 kFirstContextText = 682;
constexpr qint32 kFromLabelText = 685;
constexpr qint32 kToLabelText = 686;
constexpr qint32 kSearchButtonText = 687;
constexpr qint32 kCancelButtonText = 700;

// Option indexes with extra input: the time option that reads the two date boxes and the workspace
// option that reads the two workspace ids.
constexpr int kWhenBetweenDates = 5;
constexpr int kWhereSpecific = 2;
// A workspace choice is taken when the result has neither of these bits.
constexpr qint32 kPickerRefused = 1 | 2;
// Below this width (twips) the option panels keep their layout.
constexpr double kMinPanelWidth = 2000;

const QString kChangeConfig = QStringLiteral("ChangeConfig");

using qx::ui::setTwipsGeometry;
using qx::ui::TaskPanelItemType;

// A panel of the form; the task panel's view takes it in.
QWidget* newPanel(QWidget* form, const char* name, double width, double height) {
  auto* panel = new QWidget(form);
  // Hidden until the task panel's view shows it, so that it does not appear loose on the form in
  // the meantime.
  panel->hide();
  panel->setObjectName(QLatin1String(name));
  panel->setAutoFillBackground(true);
  panel->resize(qx::ui::pixelsX(width), qx::ui::pixelsY(height));
  return panel;
}

// Sets both colour roles, because panels paint with Window and button-like controls may use
// Button. Filling the background is switched on, otherwise a child widget would not paint its own
// colour.
void setBackColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  pal.setColor(QPalette::Button, color);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

// Left, top, width and height of a widget, in twips.
double leftOf(const QWidget* w) { return qx::ui::twipsX(w->x()); }
double topOf(const QWidget* w) { return qx::ui::twipsY(w->y()); }
double widthOf(const QWidget* w) { return qx::ui::twipsX(w->width()); }
double heightOf(const QWidget* w) { return qx::ui::twipsY(w->height()); }
// Rewrites the full geometry with three sides read back from the widget, so the layout rules can
// move one measure and leave the others.
void setWidth(QWidget* w, double width) { setTwipsGeometry(w, leftOf(w), topOf(w), width, heightOf(w)); }
void setLeft(QWidget* w, double left) { setTwipsGeometry(w, left, topOf(w), widthOf(w), heightOf(w)); }

// The year with at least two digits, the month and the day with two: 2024/03/05.
QString filterDateText(const QDateTime& d) {
  // The time of day is dropped here; UpdateFilter appends the first or last second of the day. The
  // fixed year-month-day order does not depend on the regional settings, unlike the text in the
  // boxes.
  const QDate date = d.date();
  return QStringLiteral("%1/%2/%3")
      .arg(QString::number(date.year()).rightJustified(2, QLatin1Char('0')))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

qint32 roundedId(const QString& text) {
  // Blank is answered before CLng gets to see it, since an empty text is no number. The result 0
  // stands for "no workspace" in m_fromWorkspaceId and m_toWorkspaceId.
  return text.trimmed().isEmpty() ? 0 : qx::vb::CLng(QVariant(text));
}

}  // namespace

// The order is fixed: Form_Load fills and hosts the controls that buildControls creates. The
// signal handlers are already connected by then, so filling the lists can run them.
frmObjectHistorySearchPane::frmObjectHistorySearchPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmObjectHistorySearchPane"));
  buildControls();
  Form_Load();
}

frmObjectHistorySearchPane::~frmObjectHistorySearchPane() {
  // The view gives the hosted controls back; they go with the form.
  delete m_taskPanelView;
  // Widgets with a parent are deleted by Qt along with it. Those handed back without one would be
  // left over, so they are deleted here, after the view has let go of them. The date picker and
  // cboType2 are missing from the list because they stay children of the form.
  for (QWidget* w : {static_cast<QWidget*>(txtName), static_cast<QWidget*>(cboClass), static_cast<QWidget*>(cboType),
                     panelSearch, panelModified, static_cast<QWidget*>(txtWhy), panelWorkspace, panelContext})
    if (w && !w->parent()) delete w;
}

// ---- building

void frmObjectHistorySearchPane::buildControls() {
  // Creates the controls with their design positions in twips. The resize rules further down
  // adjust these positions once the real panel widths are known.
  m_taskPanel = new qx::ui::TaskPanel(this);
  txtName = new QLineEdit(this);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->resize(qx::ui::pixelsX(2955), qx::ui::pixelsY(375));
  cboClass = new QComboBox(this);
  cboClass->setObjectName(QStringLiteral("cboClass"));
  cboClass->resize(qx::ui::pixelsX(2985), qx::ui::pixelsY(315));
  cboType = new QComboBox(this);
  cboType->setObjectName(QStringLiteral("cboType"));
  cboType->resize(qx::ui::pixelsX(2985), qx::ui::pixelsY(315));
  // Not shown to the user: cboClass_Click collects the type names in it in sorted order before
  // copying them to cboType.
  cboType2 = new QComboBox(this);
  cboType2->setObjectName(QStringLiteral("cboType2"));
  cboType2->hide();

  panelSearch = newPanel(this, "panelSearch", 3135, 495);
  cmdSearch = new QPushButton(QStringLiteral("Search"), panelSearch);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  setTwipsGeometry(cmdSearch, 1560, 60, 1485, 375);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), panelSearch);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setEnabled(false);

  panelModified = newPanel(this, "panelModified", 3195, 2475);
  for (int i = 0; i < 6; ++i) {
    optWhen[i] = new QRadioButton(panelModified);
    optWhen[i]->setObjectName(QStringLiteral("optWhen%1").arg(i));
    // Options are 315 twips apart, so the sixth sits at 1575 and the date boxes start below it at
    // 1815.
    setTwipsGeometry(optWhen[i], 0, 315 * i, i == 0 ? 3165 : 2715, 195);
  }
  txtWhenFrom = new QLineEdit(panelModified);
  txtWhenFrom->setObjectName(QStringLiteral("txtWhenFrom"));
  setTwipsGeometry(txtWhenFrom, 900, 1815, 1845, 285);
  cmdWhenFrom = new QPushButton(QStringLiteral("..."), panelModified);
  cmdWhenFrom->setObjectName(QStringLiteral("cmdWhenFrom"));
  setTwipsGeometry(cmdWhenFrom, 2790, 1845, 375, 255);
  txtWhenTo = new QLineEdit(panelModified);
  txtWhenTo->setObjectName(QStringLiteral("txtWhenTo"));
  setTwipsGeometry(txtWhenTo, 900, 2115, 1845, 285);
  cmdWhenTo = new QPushButton(QStringLiteral("..."), panelModified);
  cmdWhenTo->setObjectName(QStringLiteral("cmdWhenTo"));
  setTwipsGeometry(cmdWhenTo, 2790, 2145, 375, 255);
  m_datePicker = new qx::ui::DatePicker(this);
  m_datePicker->setObjectName(QStringLiteral("dteDatePickerPopUp"));

  txtWhy = new QLineEdit(this);
  txtWhy->setObjectName(QStringLiteral("txtWhy"));
  txtWhy->resize(qx::ui::pixelsX(3435), qx::ui::pixelsY(375));

  panelWorkspace = newPanel(this, "panelWorkspace", 3195, 1605);
  for (int i = 0; i < 3; ++i) {
    optWhere[i] = new QRadioButton(panelWorkspace);
    optWhere[i]->setObjectName(QStringLiteral("optWhere%1").arg(i));
    setTwipsGeometry(optWhere[i], 0, 315 * i, 2715, 195);
  }
  Label2 = new QLabel(QStringLiteral("From:"), panelWorkspace);
  Label2->setObjectName(QStringLiteral("Label2"));
  setTwipsGeometry(Label2, 240, 975, 855, 255);
  lblWhereFromText = new QLabel(panelWorkspace);
  lblWhereFromText->setObjectName(QStringLiteral("lblWhereFromText"));
  // Plain text keeps the label from interpreting a workspace name that looks like markup.
  lblWhereFromText->setTextFormat(Qt::PlainText);
  setTwipsGeometry(lblWhereFromText, 900, 930, 1845, 285);
  cmdWhereFrom = new QPushButton(QStringLiteral("..."), panelWorkspace);
  cmdWhereFrom->setObjectName(QStringLiteral("cmdWhereFrom"));
  setTwipsGeometry(cmdWhereFrom, 2790, 945, 375, 255);
  Label1 = new QLabel(QStringLiteral("To:"), panelWorkspace);
  Label1->setObjectName(QStringLiteral("Label1"));
  setTwipsGeometry(Label1, 240, 1275, 1035, 255);
  lblWhereToText = new QLabel(panelWorkspace);
  lblWhereToText->setObjectName(QStringLiteral("lblWhereToText"));
  lblWhereToText->setTextFormat(Qt::PlainText);
  setTwipsGeometry(lblWhereToText, 900, 1230, 1845, 285);
  cmdWhereTo = new QPushButton(QStringLiteral("..."), panelWorkspace);
  cmdWhereTo->setObjectName(QStringLiteral("cmdWhereTo"));
  setTwipsGeometry(cmdWhereTo, 2790, 1245, 375, 255);
  // The second picker offers workspaces below the first, so it stays disabled until
  // cmdWhereFrom_Click has a choice to start from.
  cmdWhereTo->setEnabled(false);

  panelContext = newPanel(this, "panelContext", 3195, 855);
  for (int i = 0; i < 3; ++i) {
    optContext[i] = new QRadioButton(panelContext);
    optContext[i]->setObjectName(QStringLiteral("optContext%1").arg(i));
    setTwipsGeometry(optContext[i], 0, 315 * i, 2715, 195);
  }
  // The defaults are checked before the handlers are connected. Otherwise optContext_Click would
  // already run here and create a filter.
  optWhen[0]->setChecked(true);
  optWhere[0]->setChecked(true);
  optContext[0]->setChecked(true);

  // Handlers.
  connect(cmdSearch, &QPushButton::clicked, this, [this] { UpdateFilter(); });
  connect(txtName, &QLineEdit::returnPressed, this, [this] { UpdateFilter(); });
  // This sets a flag and nothing else; the running search has to look at it. UpdateFilter clears
  // it when the next search starts.
  connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
  connect(cboClass, &QComboBox::currentIndexChanged, this, [this] { cboClass_Click(); });
  // textChanged also fires when code sets the text, so filling a date box selects the
  // between-dates option just as typing does.
  connect(txtWhenFrom, &QLineEdit::textChanged, this, [this] { txtWhenDate_Change(); });
  connect(txtWhenTo, &QLineEdit::textChanged, this, [this] { txtWhenDate_Change(); });
  connect(cmdWhenFrom, &QPushButton::clicked, this, [this] { cmdWhenDate_Click(txtWhenFrom, cmdWhenFrom); });
  connect(cmdWhenTo, &QPushButton::clicked, this, [this] { cmdWhenDate_Click(txtWhenTo, cmdWhenTo); });
  connect(cmdWhereFrom, &QPushButton::clicked, this, [this] { cmdWhereFrom_Click(); });
  connect(cmdWhereTo, &QPushButton::clicked, this, [this] { cmdWhereTo_Click(); });
  connect(txtWhy, &QLineEdit::textChanged, this, [this] { txtWhy_Change(); });
  for (int i = 0; i < 3; ++i)
    connect(optContext[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // toggled is emitted for the option being left as well as for the one being chosen. Only the
      // chosen one may reach the filter.
      if (on) optContext_Click(i);
    });
  // The task panel sizes these panels on its own, without the form being resized, so their layout
  // rules are run from eventFilter.
  for (QWidget* panel : {panelSearch, panelModified, panelWorkspace, panelContext}) panel->installEventFilter(this);
}

void frmObjectHistorySearchPane::localiseCaptions() {
  // One try covers the whole run: the first string that cannot be loaded ends it, and the captions
  // after it keep the texts given in buildControls.
  try {
    for (int i = 0; i < 6; ++i) optWhen[i]->setText(LocalString(kFirstWhenText + i));
    for (int i = 0; i < 3; ++i) optWhere[i]->setText(LocalString(kFirstWhereText + i));
    for (int i = 0; i < 3; ++i) optContext[i]->setText(LocalString(kFirstContextText + i));
    Label1->setText(LocalString(kToLabelText));
    Label2->setText(LocalString(kFromLabelText));
    cmdSearch->setText(LocalString(kSearchButtonText));
    cmdCancel->setText(LocalString(kCancelButtonText));
  } catch (const qx::com::ComError&) {
    // Captions not set keep their design texts.
  }
}

// Fills the lists and distributes the controls over the groups of the task panel. Search stays
// open, the other groups start collapsed, and the reason and workspace groups depend on what the
// encyclopedia supports.
void frmObjectHistorySearchPane::Form_Load() {
  m_mergeMode = false;
  localiseCaptions();
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the pane works without it.
  }
  // The positions matter: 0 is any class, 1 diagrams, 2 definitions. classOfEntry and
  // UpdateControls translate between these positions and the class numbers.
  cboClass->addItem(LocalString(kAnyEntryText));
  cboClass->addItem(LocalString(kDiagramsEntryText));
  cboClass->addItem(LocalString(kDefinitionsEntryText));
  cboClass->setCurrentIndex(0);
  cboType->addItem(LocalString(kAnyEntryText));
  cboType->setCurrentIndex(0);
  // Types belong to a class, so the list stays disabled until cboClass_Click sees entry 1 or 2.
  cboType->setEnabled(false);

  qx::ui::TaskPanel& panel = *m_taskPanel;
  qx::ui::TaskPanelGroup& search = panel.addGroup(kGroupSearch, LocalString(kSearchGroupText));
  search.addItem(0, LocalString(kNameItemText), TaskPanelItemType::Text);
  search.addControlItem(0, txtName);
  search.addItem(0, LocalString(kClassItemText), TaskPanelItemType::Text);
  search.addControlItem(0, cboClass);
  search.addItem(0, LocalString(kTypeItemText), TaskPanelItemType::Text);
  search.addControlItem(0, cboType);
  search.addItem(0, QString(), TaskPanelItemType::Text);
  // Adding the panel returns its item, whose background colour is then given to the panel so that
  // it blends into the group.
  setBackColor(panelSearch, search.addControlItem(0, panelSearch).backColor());
  search.setCanCollapse(false);

  // Cancel takes exactly the place of Search. EnableSearchButton then shows one of the two at a
  // time.
  setTwipsGeometry(cmdCancel, leftOf(cmdSearch), topOf(cmdSearch), widthOf(cmdSearch), heightOf(cmdSearch));
  cmdCancel->setEnabled(false);
  cmdCancel->setVisible(false);

  qx::ui::TaskPanelGroup& modified = panel.addGroup(kGroupModified, LocalString(kModifiedGroupText));
  const QColor modifiedBack = modified.addControlItem(0, panelModified).backColor();
  setBackColor(panelModified, modifiedBack);
  // The option buttons have a palette of their own here and need the group's colour as well,
  // otherwise they would stand out from the panel.
  for (QRadioButton* o : optWhen) setBackColor(o, modifiedBack);
  modified.setExpanded(false);

  Encyclopedia& ency = requireApplicationEncyclopedia();
  qx::ui::TaskPanelGroup& why = panel.addGroup(kGroupWhy, LocalString(kWhyGroupText));
  why.addItem(0, LocalString(kWhyItemText), TaskPanelItemType::Text);
  why.addControlItem(0, txtWhy);
  QString changeConfig;
  // The configuration is looked for as a text file first and then as a property. A read error
  // counts as an empty file, so the property still gets its turn.
  try {
    changeConfig = ency.ReadTextFile(kChangeConfig);
  } catch (const qx::com::ComError&) {
    changeConfig.clear();
  }
  if (changeConfig.isEmpty()) changeConfig = ency.GetProperty(kChangeConfig);
  why.setVisible(true);
  // Without a change configuration in either place the group remains visible but cannot be used.
  why.setEnabled(!changeConfig.isEmpty());
  why.setExpanded(false);

  qx::ui::TaskPanelGroup& where = panel.addGroup(kGroupWorkspace, LocalString(kWorkspaceGroupText));
  const QColor whereBack = where.addControlItem(0, panelWorkspace).backColor();
  setBackColor(panelWorkspace, whereBack);
  for (int i = 0; i < 3; ++i) setBackColor(optWhere[i], whereBack);
  if (ency.IsEncyWorkspaceEnabled()) {
    where.setVisible(true);
    // The group can be used from two workspaces upwards, as there is nothing to choose between
    // with a single one. The document is temporary and counts Workspace elements at any depth.
    qx::xml::Document tree = NewHistoryFilterDocument();
    tree.loadXML(ency.GetWorkspaceTree());
    where.setEnabled(tree.selectNodes(QStringLiteral(".//Workspace")).length() >= 2);
  } else {
    where.setVisible(false);
  }
  where.setExpanded(false);

  qx::ui::TaskPanelGroup& context = panel.addGroup(kGroupContext, LocalString(kContextGroupText));
  const QColor contextBack = context.addControlItem(0, panelContext).backColor();
  setBackColor(panelContext, contextBack);
  for (int i = 0; i < 3; ++i) setBackColor(optContext[i], contextBack);
  context.setExpanded(false);
  // The third context option follows the state of the reason group, so it cannot be chosen where
  // no change configuration exists.
  optContext[2]->setEnabled(why.enabled());
  optContext[2]->setVisible(why.visible());

  // The view is created after the groups and their controls are complete, and reposition then
  // arranges the finished content.
  m_taskPanelView = new qx::ui::TaskPanelView(m_taskPanel, this);
  m_taskPanelView->setObjectName(QStringLiteral("wndTaskPanel"));
  panel.reposition();
}

// ---- public members

void frmObjectHistorySearchPane::setMergeMode(bool value) {
  // In merge mode the workspace choice is locked. The group is looked up by its id and a panel
  // without it is tolerated.
  m_mergeMode = value;
  if (qx::ui::TaskPanelGroup* g = m_taskPanel->findGroup(kGroupWorkspace)) g->setEnabled(!value);
}

void frmObjectHistorySearchPane::setFilter(const qx::com::Ptr<HistoryFilter>& filter) {
  // The pane keeps a pointer to the caller's filter, so later changes to the controls end up in
  // the caller's object. If the pointer is null, UpdateControls has ensureFilter create one from
  // the template.
  m_filter = filter;
  UpdateControls();
}

void frmObjectHistorySearchPane::setFilterRef(const qx::com::ObjectRef& filter) {
  setFilter(filter.ptr<HistoryFilter>());
}

// Switches between the idle state, with Search showing, and a running search, with Cancel showing.
// Both buttons share one position, so the visible one is also raised to receive the clicks.
void frmObjectHistorySearchPane::EnableSearchButton(bool b) {
  cmdSearch->setEnabled(b);
  cmdSearch->setVisible(b);
  cmdCancel->setEnabled(!b);
  cmdCancel->setVisible(!b);
  (b ? cmdSearch : cmdCancel)->raise();
}

void frmObjectHistorySearchPane::ResizePane() {
  // The task panel is sized first because it determines the widths of the hosted panels, which the
  // four layout rules then read.
  m_taskPanel->move(0, 0, width(), height());
  panelModified_Resize();
  panelWorkspace_Resize();
  panelContext_Resize();
  panelSearch_Resize();
}

void frmObjectHistorySearchPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizePane();
}

bool frmObjectHistorySearchPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == panelModified) panelModified_Resize();
    else if (watched == panelWorkspace) panelWorkspace_Resize();
    else if (watched == panelContext) panelContext_Resize();
    else if (watched == panelSearch) panelSearch_Resize();
  }
  // The event is observed and passed on. Returning true here would keep the panel from handling
  // its own resize.
  return QWidget::eventFilter(watched, event);
}

// ---- panel layout rules

void frmObjectHistorySearchPane::panelModified_Resize() {
  // The constants reproduce the design at its width of 3195: options 3165 wide, date boxes 1845
  // wide and the picker buttons at 2790. A wider panel gives its extra width to the options and
  // boxes while the buttons keep their distance from the right edge.
  const double w = widthOf(panelModified);
  if (w < kMinPanelWidth) return;
  setWidth(optWhen[0], w - 30);
  for (int i = 1; i < 6; ++i) setWidth(optWhen[i], widthOf(optWhen[0]));
  setWidth(txtWhenFrom, w - 1350);
  setWidth(txtWhenTo, w - 1350);
  setLeft(cmdWhenFrom, w - 405);
  setLeft(cmdWhenTo, w - 405);
}

void frmObjectHistorySearchPane::panelWorkspace_Resize() {
  // Same measures as panelModified_Resize: at 3195 twips the name labels are 1845 wide and their
  // buttons start at 2790. Below the minimum width the subtraction would leave too little room, so
  // the last layout stays.
  const double w = widthOf(panelWorkspace);
  if (w < kMinPanelWidth) return;
  setWidth(optWhere[0], w - 30);
  for (int i = 1; i < 3; ++i) setWidth(optWhere[i], widthOf(optWhere[0]));
  setWidth(lblWhereFromText, w - 1350);
  setWidth(lblWhereToText, w - 1350);
  setLeft(cmdWhereFrom, w - 405);
  setLeft(cmdWhereTo, w - 405);
}

void frmObjectHistorySearchPane::panelContext_Resize() {
  const double w = widthOf(panelContext);
  if (w < kMinPanelWidth) return;
  setWidth(optContext[0], w - 30);
  for (int i = 1; i < 3; ++i) setWidth(optContext[i], widthOf(optContext[0]));
}

void frmObjectHistorySearchPane::panelSearch_Resize() {
  // The button is 1485 wide, so starting 1505 from the right edge leaves a margin of 20. No
  // minimum width applies here, and Cancel follows Search to stay exactly on top of it.
  setLeft(cmdSearch, widthOf(panelSearch) - 1505);
  setLeft(cmdCancel, leftOf(cmdSearch));
}

// ---- helpers

HistoryFilter& frmObjectHistorySearchPane::ensureFilter() {
  // Creates the filter on first need, so that the reason and context handlers work before the host
  // has set one. UpdateFilter does not call this: without a filter it just emits its signal.
  if (!m_filter) {
    auto filter = qx::com::makePtr<HistoryFilter>();
    filter->setXml(WriteHistoryFilterTemplate());
    m_filter = filter;
  }
  return *m_filter;
}

void frmObjectHistorySearchPane::selectOption(const std::array<QRadioButton*, 6>& group, int index) {
  // The array type has six slots, but the workspace options fill three of them. A slot without a
  // button is therefore refused along with an index out of range, and the present choice stays.
  if (index < 0 || index >= int(group.size()) || !group[size_t(index)]) return;
  group[size_t(index)]->setChecked(true);
}

void frmObjectHistorySearchPane::selectContext(int index) {
  if (index < 0 || index > 2) return;
  // Selecting the option runs its click even when it is selected already.
  if (optContext[size_t(index)]->isChecked()) optContext_Click(index);
  else optContext[size_t(index)]->setChecked(true);
}

void frmObjectHistorySearchPane::setBoxText(QLineEdit* box, const QString& text) {
  // Leaving an equal text alone keeps the cursor where the user is typing. It also ends the
  // exchange between txtWhy_Change and optContext_Click, which can each lead to the other.
  if (box->text() != text) box->setText(text);
}

qint32 frmObjectHistorySearchPane::classOfEntry(int entry) {
  // Entry 1 is class 1 and entry 2 is class 3. Other entries, including -1 for an empty list, give
  // 0, which stands for any class.
  return entry == 1 ? 1 : entry == 2 ? 3 : 0;
}

qint32 frmObjectHistorySearchPane::typeNumberOf(qint32 classNumber, const QString& typeName) {
  const qx::com::Ptr<MetaClass> cls = requireApplicationMetaModel().metaClass(classNumber);
  // An unknown class or type name gives 0, which the filter takes as any type. The comparison is
  // exact, and if two types share a name the last one counts.
  if (!cls) return 0;
  qint32 number = 0;
  for (const QVariant& v : cls->MetaItems()->NewEnum()) {
    auto* item = qobject_cast<MetaItem*>(qx::com::toObjectRef(v).get());
    if (item && item->TypeName() == typeName) number = item->TypeNumber();
  }
  return number;
}

qx::xml::Node frmObjectHistorySearchPane::workspaceElement(qint32 id) const {
  // An empty node is the answer both before the host has supplied a tree and for an id the tree
  // does not contain, so callers test it before reading the name.
  if (m_wsDom.isNull()) return {};
  return m_wsDom.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(id));
}

QString frmObjectHistorySearchPane::pickerConnectString() {
  return qx::com::call(QXUtilitiesObject(), "QX_GetConnectStringFromQX", {requireApplicationEncyclopedia().ConnectString()})
      .toString();
}

// ---- the search request

void frmObjectHistorySearchPane::UpdateFilter() {
  // A cancel from the previous search must not stop the one that FilterUpdated starts below.
  m_cancel = false;
  try {
    if (m_filter) {
      HistoryFilter& filter = *m_filter;
      // Name: a star keeps the text; quotes give it exactly; else a plain name is sought
      // anywhere in the name.
      const QString t = txtName->text();
      const QChar q1 = QLatin1Char('\''), q2 = QLatin1Char('"');
      // The star is looked for first. Ord* is passed on as it stands, 'Order' in quotes becomes
      // Order without wildcards, and a plain Order becomes *Order*. An empty box sets an empty
      // name, which does not restrict the search.
      if (t.contains(QLatin1Char('*'))) {
        filter.setName(t);
      } else if (!t.isEmpty() && ((t.startsWith(q1) && t.endsWith(q1)) || (t.startsWith(q2) && t.endsWith(q2)))) {
        // A lone quote has no text between two quotes.
        if (t.size() < 2) qx::com::raiseError(qx::com::InvalidProcedureCall);
        // Takes off the first and the last character. Two quotes with nothing between them give an
        // empty name.
        filter.setName(t.mid(1, t.size() - 2));
      } else if (!t.isEmpty()) {
        filter.setName(QLatin1Char('*') + t + QLatin1Char('*'));
      } else {
        filter.setName(QString());
      }

      if (m_currentClassEntry == 1 || m_currentClassEntry == 2) {
        const qint32 classNumber = classOfEntry(m_currentClassEntry);
        // The first entry stands for any type and needs no lookup. From index 1 on, the shown name
        // is translated into the type number of the chosen class.
        const qint32 typeNumber = cboType->currentIndex() > 0 ? typeNumberOf(classNumber, cboType->currentText()) : 0;
        filter.setMajorType(classNumber);
        filter.setMinorType(typeNumber);
      } else {
        // Both numbers are reset together, as a type number left over from an earlier search has
        // no meaning without its class.
        filter.setMajorType(0);
        filter.setMinorType(0);
      }

      int when = -1;
      for (int i = 0; i < 6; ++i)
        if (optWhen[size_t(i)]->isChecked()) when = i;
      // The first five options carry their meaning in the index and need no dates. If no option is
      // checked, when stays -1 and the filter keeps its previous time setting.
      if (when >= 0 && when < kWhenBetweenDates) {
        filter.WhenSet(when, QString(), QString());
      } else if (when == kWhenBetweenDates) {
        const QString a = txtWhenFrom->text(), b = txtWhenTo->text();
        // The boxes are free text, so each is tested before conversion. One valid date stands for
        // that whole day, and with none the filter falls back to option 0.
        const bool aValid = qx::vb::IsDate(a), bValid = qx::vb::IsDate(b);
        QDateTime from, to;
        if (aValid && bValid) {
          const QDateTime da = qx::vb::CDate(a), db = qx::vb::CDate(b);
          // Dates entered the wrong way round are swapped. From 2024/03/09 and 2024/03/05 the
          // filter gets 2024/03/05 00:00:00 to 2024/03/09 23:59:59, so both end days are fully
          // included.
          if (qx::vb::DateDiff(QStringLiteral("d"), da, db) >= 0) from = da, to = db;
          else from = db, to = da;
        } else if (aValid) {
          from = to = qx::vb::CDate(a);
        } else if (bValid) {
          from = to = qx::vb::CDate(b);
        }
        if (aValid || bValid)
          filter.WhenSet(kWhenBetweenDates, filterDateText(from) + QStringLiteral(" 00:00:00"),
                         filterDateText(to) + QStringLiteral(" 23:59:59"));
        else
          filter.WhenSet(0, QString(), QString());
      }

      // The workspace ids go into the filter for the specific option alone; the other two pass
      // empty texts, which removes ids from an earlier search.
      int where = -1;
      for (int i = 0; i < 3; ++i)
        if (optWhere[size_t(i)]->isChecked()) where = i;
      if (where == 0 || where == 1)
        filter.WhereSet(where, QString(), QString());
      else if (where == kWhereSpecific)
        filter.WhereSet(kWhereSpecific, QString::number(m_fromWorkspaceId), QString::number(m_toWorkspaceId));
    }
  } catch (const qx::com::ComError&) {
    // The host reloads with the filter as far as it was brought up to date.
  }
  // Stands outside the try block, so the host is told to reload without a filter and after a
  // failed update too.
  emit FilterUpdated();
}

// ---- control handlers

void frmObjectHistorySearchPane::cboClass_Click() {
  try {
    const int entry = cboClass->currentIndex();
    // Choosing the same entry again must not rebuild the type list, as that would reset the chosen
    // type to the first entry.
    if (entry == m_currentClassEntry) return;
    // Recorded before the list is filled, because UpdateFilter takes the class from this field and
    // not from the combo box.
    m_currentClassEntry = entry;
    cboType->clear();
    // The entry for any type goes in first, which lets UpdateFilter and UpdateControls treat index
    // 0 as "no type chosen".
    cboType->addItem(LocalString(kAnyEntryText));
    cboType->setCurrentIndex(0);
    if (entry == 1 || entry == 2) {
      cboType->setEnabled(true);
      const qx::com::Ptr<MetaClass> cls = requireApplicationMetaModel().metaClass(classOfEntry(entry));
      if (cls) {
        // The hidden list sorts the names as a sorted list control does.
        cboType2->clear();
        for (const QVariant& v : cls->MetaItems()->NewEnum()) {
          auto* item = qobject_cast<MetaItem*>(qx::com::toObjectRef(v).get());
          if (!item) continue;
          const QString name = item->TypeName();
          if (name.isEmpty()) continue;
          // Finds the insertion point by comparing without regard to case. Because of the <=, a
          // name equal to an existing one lands behind it. With Entity and table in the list,
          // Process goes in at position 1.
          int at = 0;
          while (at < cboType2->count() && cboType2->itemText(at).compare(name, Qt::CaseInsensitive) <= 0) ++at;
          cboType2->insertItem(at, name);
        }
        for (int i = 0; i < cboType2->count(); ++i) cboType->addItem(cboType2->itemText(i));
      }
    } else {
      cboType->setEnabled(false);
    }
  } catch (const qx::com::ComError&) {
  }
}

// Also runs when UpdateControls fills the boxes, which is why that method selects the filter's own
// time option after the dates.
void frmObjectHistorySearchPane::txtWhenDate_Change() { selectOption(optWhen, kWhenBetweenDates); }

void frmObjectHistorySearchPane::cmdWhenDate_Click(QLineEdit* box, QPushButton* button) {
  selectOption(optWhen, kWhenBetweenDates);
  // The calendar opens at the month of the date already entered. A box without a valid date leaves
  // it where it was.
  if (qx::vb::IsDate(box->text())) m_datePicker->ensureVisible(qx::vb::CDate(box->text()).date());
  // The position is computed first in the coordinates of the panel's parent and mapped to this
  // pane below, since the task panel has moved the panel into a body of its own.
  m_datePicker->setPopupPosition(QPoint(panelModified->x() + button->x(), panelModified->y() + button->y()));
  // One day at a time, no Today or None button.
  m_datePicker->setMaxSelectionCount(1);
  m_datePicker->setShowTodayButton(false);
  m_datePicker->setShowNoneButton(false);
  // The point is in the panel's parent (the task panel's group body).
  if (QWidget* parent = panelModified->parentWidget())
    m_datePicker->setPopupPosition(parent->mapTo(this, m_datePicker->popupPosition()));
  // The popup is modal, so the choice is known when the call returns. Closing it without a choice
  // leaves the box as it was.
  if (m_datePicker->showModalPopup() && m_datePicker->selectionRangeCount() >= 1)
    box->setText(qx::vb::Format(QVariant(QDateTime(m_datePicker->rangeStart(0), QTime(0, 0))), QStringLiteral("Short Date")));
}

void frmObjectHistorySearchPane::cmdWhereFrom_Click() {
  try {
    selectOption(optWhere, kWhereSpecific);
    const QString connect = pickerConnectString();
    const qx::com::Ptr<qx::com::Object> picker = qx::com::createObject(QLatin1String(kWorkspaceLookupClass));
    // The arguments need a named list because the picker writes the chosen id into the fourth one,
    // which is read back after the call.
    QVariantList args{QStringLiteral("dummy"), connect, 0, qint32(0)};
    const qint32 result = qx::com::call(picker, "SwitchWorkspace", args).toInt();
    // A refused or cancelled choice leaves the ids and labels unchanged, although the specific
    // option is already selected.
    if (result & kPickerRefused) return;
    m_fromWorkspaceId = args[3].toInt();
    // Asks the host for a current tree before the name is looked up. Pending events are processed
    // so that a delivery through the event queue can also arrive first. Without this a workspace
    // created moments ago might not be found in m_wsDom.
    emit RefreshWorkspaceTree();
    QCoreApplication::processEvents();
    const qx::xml::Node from = workspaceElement(m_fromWorkspaceId);
    if (!from.isNull()) lblWhereFromText->setText(from.getAttribute(QStringLiteral("Name")));
    cmdWhereTo->setEnabled(true);
    if (m_toWorkspaceId != 0) {
      qx::xml::Node node = workspaceElement(m_toWorkspaceId);
      // A To workspace the tree does not contain cannot be checked against the new From, so it
      // stays as it is.
      if (node.isNull()) return;
      // Keep To when the new From is To or one of its ancestors. The walk ends at the topmost
      // workspace: the tree's root element around it is no workspace and has no id.
      bool found = false;
      // Example: workspace 9 lies below 4, and 4 below 1. With To at 9, a new From of 4 is met on
      // the way up and To is kept. A new From of 12 in another branch is not met, so To becomes 12
      // as well.
      for (; !node.isNull() && node.nodeType() == qx::xml::NodeType::Element &&
             node.nodeName() == QLatin1String("Workspace");
           node = node.parentNode()) {
        if (!node.hasAttribute(QStringLiteral("ID"))) qx::com::raiseError(qx::com::ObjectVariableNotSet);
        // Compared as numbers, so that the way an id is written in the tree plays no part.
        if (qx::vb::CDbl(QVariant(node.getAttribute(QStringLiteral("ID")))) == m_fromWorkspaceId) {
          found = true;
          break;
        }
      }
      if (!found) {
        lblWhereToText->setText(lblWhereFromText->text());
        m_toWorkspaceId = m_fromWorkspaceId;
      }
    } else {
      // With no To chosen yet, the range starts as the From workspace alone and can be widened
      // with the second picker.
      lblWhereToText->setText(lblWhereFromText->text());
      m_toWorkspaceId = m_fromWorkspaceId;
    }
  } catch (const qx::com::ComError&) {
  }
}

void frmObjectHistorySearchPane::cmdWhereTo_Click() {
  try {
    selectOption(optWhere, kWhereSpecific);
    const QString connect = pickerConnectString();
    const qx::com::Ptr<qx::com::Object> picker = qx::com::createObject(QLatin1String(kWorkspaceLookupClass));
    // The fourth argument passes the From workspace as the starting point of the selection, and
    // the last one receives the chosen ids, hence the named list.
    QVariantList args{QStringLiteral("dummy"), connect, 8, QVariant(qint32(m_fromWorkspaceId)), 1, 1, QString(), QVariant()};
    const qint32 result = qx::com::call(picker, "SelectWorkspacesBelow", args).toInt();
    if (result & kPickerRefused) return;
    const QVariantList chosen = qx::com::enumerate(args[7]);
    // The range has one end, so an empty or a multiple selection changes nothing.
    if (chosen.size() != 1) return;
    m_toWorkspaceId = qx::vb::CLng(chosen.first());
    emit RefreshWorkspaceTree();
    QCoreApplication::processEvents();
    const qx::xml::Node to = workspaceElement(m_toWorkspaceId);
    if (!to.isNull()) lblWhereToText->setText(to.getAttribute(QStringLiteral("Name")));
  } catch (const qx::com::ComError&) {
  }
}

void frmObjectHistorySearchPane::txtWhy_Change() {
  // A non-empty answer from WhySet signals that the context may have to follow the new reason, so
  // the option is set again from the filter. The filter decides how the two fit together; the pane
  // just shows its decision.
  const QString notice = ensureFilter().WhySet(txtWhy->text());
  if (!notice.isEmpty()) selectContext(m_filter->CONTEXT());
}

void frmObjectHistorySearchPane::optContext_Click(int index) {
  // Counterpart of txtWhy_Change: choosing a context can alter the reason held in the filter, and
  // the box is then brought into line. setBoxText ends the mutual calls once both texts agree.
  const QString notice = ensureFilter().ContextSet(index);
  if (!notice.isEmpty()) setBoxText(txtWhy, m_filter->Why());
}

// ---- filter to controls

void frmObjectHistorySearchPane::UpdateControls() {
  // The order of the steps is deliberate: class before type, because a new class refills the type
  // list, and dates before the time option, because changed dates select an option themselves.
  try {
    HistoryFilter& filter = ensureFilter();
    setBoxText(txtName, filter.name());
    const qint32 major = qx::vb::CLng(filter.MajorType().toString().isEmpty() ? QVariant(0) : filter.MajorType());
    // Class 2 has no entry: it shows as any class.
    const int classEntry = major == 1 ? 1 : major == 3 ? 2 : 0;
    // Changing the index runs cboClass_Click at once, so the type list below is already the one of
    // this class when it is searched.
    cboClass->setCurrentIndex(classEntry);
    int typeEntry = 0;
    const QVariant minorValue = filter.MinorType();
    const qint32 minor = minorValue.toString().isEmpty() ? 0 : qx::vb::CLng(minorValue);
    if (minor != 0 && classEntry != 0) {
      QString typeName;
      try {
        // The filter holds the type as a number while the list shows names, so the name is fetched
        // from the metamodel first.
        typeName = objectAs<MetaItem>(requireApplicationMetaModel().metaClass(classOfEntry(classEntry))->MetaItems()->Item(minor))
                       .TypeName();
      } catch (const qx::com::ComError&) {
        typeName.clear();  // no such type: the first entry
      }
      // An absent name gives -1 and falls back to entry 0. A match at position 0 has the same
      // outcome, since that entry means any type.
      const int found = typeName.isEmpty() ? -1 : cboType->findText(typeName, Qt::MatchExactly | Qt::MatchCaseSensitive);
      typeEntry = found > 0 ? found : 0;
    }
    cboType->setCurrentIndex(typeEntry);
    setBoxText(txtWhy, filter.Why());
    // The filter keeps its dates as "yyyy/mm/dd hh:mm:ss"; the boxes show them as the user types them.
    const auto shortDate = [](const QString& text) {
      return qx::vb::IsDate(text) ? qx::vb::Format(QVariant(qx::vb::CDate(text)), QStringLiteral("Short Date")) : text;
    };
    setBoxText(txtWhenFrom, shortDate(filter.WhenFrom()));
    setBoxText(txtWhenTo, shortDate(filter.WhenTo()));
    // The filter stores the range in two ways. With WhereTo 4 and WhereTo2 9 the pane shows 4 to
    // 9; with WhereTo2 blank and WhereFrom 4, WhereTo 9 it shows the same range.
    if (roundedId(filter.WhereTo2()) != 0) {
      m_fromWorkspaceId = roundedId(filter.WhereTo());
      m_toWorkspaceId = roundedId(filter.WhereTo2());
    } else {
      m_fromWorkspaceId = roundedId(filter.WhereFrom());
      m_toWorkspaceId = roundedId(filter.WhereTo());
    }
    lblWhereFromText->setText(GetWorkspaceNameById(m_wsDom, m_fromWorkspaceId));
    lblWhereToText->setText(GetWorkspaceNameById(m_wsDom, m_toWorkspaceId));
    const QString today = qx::vb::Format(QVariant(qx::vb::Date()), QStringLiteral("Short Date"));
    // Boxes without a valid date are preset with today as a starting point. This too triggers
    // txtWhenDate_Change, so it has to come before the time option is selected.
    if (!qx::vb::IsDate(txtWhenFrom->text())) setBoxText(txtWhenFrom, today);
    if (!qx::vb::IsDate(txtWhenTo->text())) setBoxText(txtWhenTo, today);
    // Put last so that the filter's own choices win over the options selected as a side effect of
    // filling the boxes above.
    selectOption(optWhen, filter.When());
    selectOption(optWhere, filter.Where());
    selectContext(filter.CONTEXT());
  } catch (const qx::com::ComError&) {
    // The remaining controls stay as they were.
  }
}

}  // namespace qx::main
