/*
 * Runs the modal dialog in which the user adds, removes, renames and switches macro projects on
 * and off. Rows are filled from the host's collection and the temporary outside projects, and each
 * row carries its key, state and origin as item data. Adding and removing only collect entries in
 * pending collections and change row states; renames and ticks live in the rows alone. Apply and
 * OK then carry everything out in one pass, which compares the rows with the host. Mouse and key
 * events reach the handlers through the event filter, which takes over the list's own selection
 * rules.
 */
#include "main/macros/FProjectManager.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroTools.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;

// A project of the host's collection or of the pending additions; raises 13 for anything else.
MacroProject& macroProjectOf(const ObjectRef& item) {
  // The result is a bare reference that keeps nothing alive: the collection or variant the item
  // came from must go on holding the project while it is used.
  auto* project = qobject_cast<MacroProject*>(item.get());
  if (!project) qx::com::raiseError(qx::com::TypeMismatch);
  return *project;
}
MacroProject& macroProjectOf(const QVariant& item) { return macroProjectOf(qx::com::toObjectRef(item)); }

// String ids.
constexpr qint32 kStringAutoRun = 8;
constexpr qint32 kStringApply = 9;
constexpr qint32 kStringListCaption = 11;
constexpr qint32 kStringNotManageable = 112;
constexpr qint32 kStringAlreadyListed = 113;
constexpr qint32 kStringRenameFailed = 114;
constexpr qint32 kStringApplyFailed = 115;
constexpr qint32 kStringFileDialogTitle = 116;
constexpr qint32 kStringCannotOpen = 117;
constexpr qint32 kStringCaption = 159;
constexpr qint32 kStringTipAdd = 160;
constexpr qint32 kStringTipRemove = 161;
constexpr qint32 kStringTipClearMenus = 162;
constexpr qint32 kStringTipRun = 163;
constexpr qint32 kStringMacroPath = 164;
constexpr qint32 kStringMenuAdd = 165;
constexpr qint32 kStringMenuRemove = 166;
constexpr qint32 kStringMenuRun = 167;
constexpr qint32 kStringFileFilter = 168;
constexpr qint32 kStringConfirmClearMenus = 169;
constexpr qint32 kStringOk = 45613;
constexpr qint32 kStringCancel = 45614;
constexpr qint32 kStringProductText = 55022;
constexpr qint32 kStringDefaultExtension = 55821;


// Storage flags: read-write and exclusive; read-only, shared and transacted.
constexpr qint16 kStorageReadWrite = 136;
constexpr qint16 kStorageReadOnly = 19;
constexpr qint16 kProjectFlags = 8;

// The open dialog's flags (no change of folder, path must exist, share-aware, long names) and
// the read-only bit; the common dialog's cancel error.
constexpr qint32 kOpenFlags = 0x204808;
constexpr qint32 kOfnReadOnly = 0x1;
constexpr qint32 kCancelError = 32755;

// Row data: the key is the lower-case file path, the state one of the State constants, the tag
// true for a project that was loaded when the list was filled and false for one added in this
// dialog, and the file the path in its original case.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kFileRole = Qt::UserRole + 3;

constexpr int kStateIconSize = 16;

const QString kCrLf = QStringLiteral("\r\n");

ObjectRef ref(const QVariant& v) { return qx::com::toObjectRef(v); }

// The host's keyed collection of projects.
ObjectRef macroProjects() {
  // Raises instead of returning an empty reference, so that callers without a host land in their
  // own error handling.
  HostContainer* container = hostContainer();
  if (!container) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HostContainer"));
  return container->MacroProjects();
}

// Removes the key from a collection; False when it was not there.
bool removeKey(qx::com::Collection& collection, const QString& key) {
  // The result matters to AddProject: True means a mark for removal was withdrawn, False that a
  // new addition has to be prepared.
  if (!collection.containsKey(key)) return false;
  collection.Remove(key);
  return true;
}

// The state images: an empty box (inactive), a ticked box (active), a cross (marked for
// removal).
QIcon stateIcon(qint16 state) {
  // The drawing coordinates below are fixed for a 16 pixel image; changing kStateIconSize alone
  // would not scale them.
  QPixmap pixmap(kStateIconSize, kStateIconSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (state == FProjectManager::StateMarkedForRemoval) {
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.5));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  } else {
    // Inactive and active share the box; the tick is drawn on top for active only.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (state == FProjectManager::StateActive) {
      p.setPen(QPen(QColor(0x10, 0x80, 0x20), 2.2));
      p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(6.8, 11), QPointF(12, 4.5)}));
    }
  }
  // Painting has to be finished before the pixmap is copied into the icon.
  p.end();
  return QIcon(pixmap);
}

}  // namespace

// Builds the widgets and their connections only. Captions, rows and the check box state come from
// Form_Load, so the form is opened through Show.
FProjectManager::FProjectManager(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FProjectManager"));
  setModal(true);

  Toolbar1 = new QToolBar(this);
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setIconSize(QSize(16, 16));
  const struct {
    const char* key;
    QStyle::StandardPixmap icon;
  } buttons[] = {{"Add", QStyle::SP_FileDialogNewFolder},
                 {"Remove", QStyle::SP_TrashIcon},
                 {"ClearMenus", QStyle::SP_DialogResetButton},
                 {"Run", QStyle::SP_MediaPlay}};
  for (const auto& b : buttons) {
    // The key is the button's identity: toolbarButton finds the action by its data, and the click
    // handler gets its own copy of the string because the loop variable is gone by then.
    const QString key = QString::fromLatin1(b.key);
    QAction* action = Toolbar1->addAction(style()->standardIcon(b.icon), key);
    action->setObjectName(key);
    action->setData(key);
    connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
  }

  labLabel1 = new QLabel(this);
  labLabel1->setObjectName(QStringLiteral("labLabel1"));
  lstProjectList = new QListWidget(this);
  lstProjectList->setObjectName(QStringLiteral("lstProjectList"));
  lstProjectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The list never opens an editor by itself; startLabelEdit is the way in, so its check on the
  // row's state cannot be bypassed by a double click or a key.
  lstProjectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstProjectList->setIconSize(QSize(kStateIconSize, kStateIconSize));
  // The popup menu is opened by the handlers for the right button's release and the menu key's
  // release; the list's own context menu event would come on top of that.
  lstProjectList->setContextMenuPolicy(Qt::PreventContextMenu);
  // Both objects are watched because key events arrive at the list itself while mouse events
  // arrive at its viewport.
  lstProjectList->installEventFilter(this);
  lstProjectList->viewport()->installEventFilter(this);
  // The delegate commits the text before it closes the editor, so the row already has its new text
  // here. The signal also comes after a cancelled edit, which labelEditClosed tells apart by
  // comparing texts.
  connect(lstProjectList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { labelEditClosed(); });

  lblMacroPath = new QLabel(this);
  lblMacroPath->setObjectName(QStringLiteral("lblMacroPath"));
  txtbMacroFile = new QLineEdit(this);
  txtbMacroFile->setObjectName(QStringLiteral("txtbMacroFile"));
  txtbMacroFile->setReadOnly(true);
  chkAutoRunActivated = new QCheckBox(this);
  chkAutoRunActivated->setObjectName(QStringLiteral("chkAutoRunActivated"));
  // toggled also fires when code sets the box, not just on a click; Form_Load has to allow for
  // that.
  connect(chkAutoRunActivated, &QCheckBox::toggled, this, [this] { chkAutoRunActivated_Click(); });

  btnApply = new QPushButton(this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnOk = new QPushButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApply_Click(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOk_Click(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

  mnuPopup = new QMenu(this);
  mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
  mnuAdd = mnuPopup->addAction(QString());
  mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
  mnuRemove = mnuPopup->addAction(QString());
  mnuRemove->setObjectName(QStringLiteral("mnuRemove"));
  mnuSep1 = mnuPopup->addSeparator();
  mnuSep1->setObjectName(QStringLiteral("mnuSep1"));
  mnuRun = mnuPopup->addAction(QString());
  mnuRun->setObjectName(QStringLiteral("mnuRun"));
  connect(mnuAdd, &QAction::triggered, this, [this] { AddProject(); });
  connect(mnuRemove, &QAction::triggered, this, [this] { RemoveProject(); });
  connect(mnuRun, &QAction::triggered, this, [this] { RunMacros(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Toolbar1);
  layout->addWidget(labLabel1);
  layout->addWidget(lstProjectList, 1);
  layout->addWidget(lblMacroPath);
  layout->addWidget(txtbMacroFile);
  layout->addWidget(chkAutoRunActivated);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(btnOk);
  buttonRow->addWidget(btnCancel);
  buttonRow->addWidget(btnApply);
  layout->addLayout(buttonRow);
  resize(420, 400);
}

FProjectManager::~FProjectManager() {
  // The projects prepared for addition go with the form, unapplied.
  m_colProjectsToAdd = {};
}

int FProjectManager::Show() {
  Form_Load();
  return qx::ui::showModal(this);
}

void ShowProjectManager() {
  // A new form for each call, so pending changes and the file dialog object do not carry over from
  // an earlier opening.
  FProjectManager form;
  form.Show();
}

// ---- loading and localisation

void FProjectManager::Form_Load() {
  qx::com::attempt([this] {
    // Wrapped so that a failure of this call does not keep the dialog from being localised and
    // filled below.
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(ObjectRef(static_cast<QObject*>(this)))});
  });
  FProjectManager_ConfigureForLocalisation();
  HostContainer* container = hostContainer();
  // Without a host the box is simply left unticked.
  chkAutoRunActivated->setChecked(container && container->bRunTemporaryAutoMacros);
  FillProjectList();
  // Last, so that the dialog opens with Apply disabled although the check box enabled it.
  btnApply->setEnabled(false);
}

void FProjectManager::FProjectManager_ConfigureForLocalisation() {
  // Each tip is set in its own attempt: a button that is not found costs its own tip and leaves
  // the others alone.
  const auto tip = [this](const char* key, qint32 id) {
    qx::com::attempt([&] {
      QAction* button = toolbarButton(QString::fromLatin1(key));
      if (!button) qx::com::raiseError(35601, QStringLiteral("Element not found"));
      button->setToolTip(LocalString(id));
    });
  };
  setWindowTitle(LocalString(kStringCaption));
  btnCancel->setText(LocalString(kStringCancel));
  chkAutoRunActivated->setText(LocalString(kStringAutoRun));
  btnApply->setText(LocalString(kStringApply));
  btnOk->setText(LocalString(kStringOk));
  labLabel1->setText(LocalString(kStringListCaption));
  tip("Add", kStringTipAdd);
  tip("Remove", kStringTipRemove);
  tip("ClearMenus", kStringTipClearMenus);
  tip("Run", kStringTipRun);
  lblMacroPath->setText(LocalString(kStringMacroPath));
  mnuAdd->setText(LocalString(kStringMenuAdd));
  mnuRemove->setText(LocalString(kStringMenuRemove));
  mnuSep1->setText(QStringLiteral("-"));
  mnuRun->setText(LocalString(kStringMenuRun));
}

QAction* FProjectManager::toolbarButton(const QString& key) const {
  for (QAction* action : Toolbar1->actions())
    if (action->data().toString() == key) return action;
  return nullptr;
}

// ---- rows

QListWidgetItem* FProjectManager::rowByKey(const QString& key) const {
  // The comparison is exact, so callers must pass the key already in lower case, as addRow's
  // callers do.
  for (int i = 0; i < lstProjectList->count(); ++i)
    if (rowKey(lstProjectList->item(i)) == key) return lstProjectList->item(i);
  return nullptr;
}

QString FProjectManager::rowKey(const QListWidgetItem* item) { return item ? item->data(kKeyRole).toString() : QString(); }

// A null row reads as 0, which lets callers chain this onto rowByKey without testing whether the
// row exists.
qint16 FProjectManager::rowState(const QListWidgetItem* item) { return item ? qint16(item->data(kStateRole).toInt()) : 0; }

// RemoveProject uses the tag to decide whether a project must be asked before it goes (true) or
// just has its pending addition withdrawn (false).
bool FProjectManager::rowTag(const QListWidgetItem* item) { return item && item->data(kTagRole).toBool(); }

// The one place that writes the state, so that the stored value and the picture cannot drift
// apart.
void FProjectManager::setRowState(QListWidgetItem* item, qint16 state) {
  if (!item) return;
  item->setData(kStateRole, state);
  item->setIcon(stateIcon(state));
}

QListWidgetItem* FProjectManager::addRow(const QString& key, const QString& text, qint16 state, const QString& file) {
  // Keys are unique: a second row under a key is not added.
  if (rowByKey(key)) return nullptr;
  auto* item = new QListWidgetItem(text);
  // List items are not editable by default, and editItem would open no editor for the row.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setData(kKeyRole, key);
  // A row counts as added in this dialog until FillProjectList sets the tag for a project that is
  // already loaded.
  item->setData(kTagRole, false);
  item->setData(kFileRole, file);
  setRowState(item, state);
  lstProjectList->addItem(item);
  return item;
}

qx::com::Collection& FProjectManager::pending(qx::com::Ptr<qx::com::Collection>& collection) {
  // Made on first use, so a null pointer and an empty collection both mean that nothing is
  // pending.
  if (!collection) collection = qx::com::makePtr<qx::com::Collection>();
  return *collection;
}

QStringList FProjectManager::pendingKeys(const QString& which) const {
  // Points at the chosen member. It stays null for an unknown name, which like a collection not
  // yet made gives an empty list.
  const qx::com::Ptr<qx::com::Collection>* collection = nullptr;
  if (which == QLatin1String("ProjectsToAdd")) collection = &m_colProjectsToAdd;
  if (which == QLatin1String("ExternalToAdd")) collection = &m_colExternalToAdd;
  if (which == QLatin1String("ProjectsToRemove")) collection = &m_colProjectsToRemove;
  if (which == QLatin1String("ExternalToRemove")) collection = &m_colExternalToRemove;
  QStringList keys;
  if (!collection || !*collection) return keys;
  // The additions hold projects and files; their keys are what the rows name them by.
  for (const QVariant& item : (*collection)->items()) {
    if (qx::com::isObject(item))
      keys << macroProjectOf(item).StorageName().toLower();
    else if (which == QLatin1String("ExternalToAdd")) {
      // Outside additions are stored as file paths but keyed by project name, so the name is
      // worked out again from the path. The two removal collections store the key itself as the
      // item.
      QString name;
      bool standard = false;
      ProjectNameFromFile(item.toString(), name, standard);
      keys << name;
    } else
      keys << item.toString();
  }
  return keys;
}

// The width, from the row's left edge, in which a click counts as one on the state image: 16
// pixels of icon plus 4 of margin give 20.
int FProjectManager::stateImageZone() const { return lstProjectList->iconSize().width() + 4; }

void FProjectManager::FillProjectList() {
  txtbMacroFile->clear();
  lstProjectList->clear();
  // clear() has deleted the items, so the remembered edit row must be forgotten before
  // labelEditClosed could look at it.
  m_editItem = nullptr;
  if (HostContainer* container = hostContainer(); container && container->hasMacroProjects()) {
    const ObjectRef projects = container->MacroProjects();
    const qint32 count = qx::vb::CLng(qx::com::get(projects, "Count"));
    // The host's collection counts from 1. Hidden projects are passed over and so can be neither
    // selected nor changed here.
    for (qint32 i = 1; i <= count; ++i) {
      const MacroProject& project = macroProjectOf(qx::com::call(projects, "Item", {i}));
      if (project.IsHidden()) continue;
      const QString file = project.StorageName();
      // The row is keyed by the lower-case path and keeps the original beside it: "/m/Sales.prj"
      // gets the key "/m/sales.prj". A second project whose path differs in case only gets no row,
      // hence the null test.
      QListWidgetItem* row =
          addRow(file.toLower(), project.ProjectName(), project.ProjectIsActive() ? StateActive : StateInactive, file);
      if (row) row->setData(kTagRole, true);
    }
  }
  // Only temporary outside projects are listed; AddProject refuses permanent ones as not
  // manageable. The dictionary's key, the lower-case project name, serves as the row's text, and
  // being loaded counts as active.
  for (const QVariant& key : TemporaryExternalProjects().keys()) {
    const QString file = TemporaryExternalProjectFiles().value(key).toString();
    if (QListWidgetItem* row = addRow(file.toLower(), key.toString(), StateActive, file)) row->setData(kTagRole, true);
  }
  if (lstProjectList->count() > 0) {
    // The first row is the selected one, as the list selects it when it is filled.
    QListWidgetItem* first = lstProjectList->item(0);
    // Selecting from code does not pass through the event filter, so the path field is filled by
    // hand on the next line.
    lstProjectList->setCurrentItem(first);
    txtbMacroFile->setText(rowKey(first));
  }
  RefreshProjectList();
}

void FProjectManager::RefreshProjectList() {
  lstProjectList->doItemsLayout();
  lstProjectList->viewport()->update();
}

// ---- commands

void FProjectManager::btnApply_Click() {
  // The apply step reports its own errors; Apply is disabled and the list refilled regardless.
  qx::com::attempt([this] { ApplyProjectChanges(); });
  btnApply->setEnabled(false);
  // Rebuilding from the host drops the removed rows and turns the newly added ones into loaded
  // ones, whose tag is true from then on.
  qx::com::attempt([this] { FillProjectList(); });
}

void FProjectManager::btnOk_Click() {
  // This runs even when Apply is disabled. With nothing pending and rows that match the host, the
  // pass changes nothing. The dialog closes whether or not an error was reported.
  qx::com::attempt([this] { ApplyProjectChanges(); });
  accept();
}

// Nothing pending has touched the host yet, so leaving without applying just lets the collections
// go with the form.
void FProjectManager::btnCancel_Click() { reject(); }

void FProjectManager::chkAutoRunActivated_Click() { btnApply->setEnabled(true); }

void FProjectManager::Toolbar1_ButtonClick(const QString& key) {
  if (key == QLatin1String("Add"))
    AddProject();
  else if (key == QLatin1String("Remove"))
    RemoveProject();
  else if (key == QLatin1String("Run"))
    RunMacros();
  else if (key == QLatin1String("ClearMenus"))
    ConfirmClearMenus();
}

void FProjectManager::RunMacros() {
  // The dialog closes first; its pending changes go with it.
  reject();
  // This runs inside the click handler of the rejected form, so the form object still exists until
  // the macros dialog returns.
  ShowMacrosDialog();
}

void FProjectManager::ConfirmClearMenus() {
  // Takes effect at once on Yes; it is not one of the pending changes and Cancel does not bring
  // the menus back.
  if (ShowMessageForced(LocalString(kStringConfirmClearMenus), qx::win::vbYesNo | qx::win::vbExclamation) == qx::win::vbYes) ClearMacroMenus();
}

// ---- the list's mouse and keys

void FProjectManager::lstProjectList_ItemClick(QListWidgetItem* item) {
  if (!item) return;
  // With a 16 pixel icon, x from 0 to 20 counts as the state image. Space sets x to 0 and clears
  // the keyboard flag, so it toggles like a click on the image; the arrow keys also set x to 0 but
  // raise the flag, so they only show the path of the row they reach.
  if (m_sngMouseX >= 0 && m_sngMouseX <= stateImageZone() && !m_blnKeyboardSelect) {
    // A click on the state image works as a check box.
    item->setSelected(!item->isSelected());
    const qint16 state = rowState(item);
    // A row marked for removal does not toggle; adding the same file again is what takes the mark
    // away.
    if (state == StateInactive || state == StateActive) {
      setRowState(item, state == StateInactive ? StateActive : StateInactive);
      btnApply->setEnabled(true);
    }
  } else if (item->isSelected()) {
    txtbMacroFile->setText(rowKey(item));
  } else {
    txtbMacroFile->clear();
  }
  // The flag holds for one row event only, so the next mouse click is judged by its position
  // again.
  m_blnKeyboardSelect = false;
}

void FProjectManager::lstProjectList_MouseDown(Qt::MouseButton, double x) {
  // The position is kept for lstProjectList_ItemClick, which therefore has to be called after
  // this.
  m_sngMouseX = x;
  m_blnKeyboardSelect = false;
}

void FProjectManager::lstProjectList_MouseUp(Qt::MouseButton button) {
  // By the time of the release the press has already selected the row under the pointer, so the
  // menu's commands act on it.
  if (button == Qt::RightButton) mnuPopup->popup(qx::ui::cursorPosition());
}

void FProjectManager::lstProjectList_KeyDown(int keyCode) {
  // The event filter translates Qt's keys into these codes: 32 is Space, 38 Up and 40 Down.
  if (keyCode == 32) {
    m_blnKeyboardSelect = false;
    m_sngMouseX = 0;
  } else if (keyCode == 38 || keyCode == 40) {
    m_blnKeyboardSelect = true;
    m_sngMouseX = 0;
  }
}

void FProjectManager::lstProjectList_KeyUp(int keyCode) {
  // 113 is F2 and 93 the menu key, again as passed by the event filter.
  if (keyCode == 113)
    startLabelEdit();
  else if (keyCode == 93)
    mnuPopup->popup(qx::ui::cursorPosition());
}

bool FProjectManager::lstProjectList_BeforeLabelEdit() {
  QListWidgetItem* item = lstProjectList->currentItem();
  // The current row need not be selected, since a click on its state image unselects it; both are
  // required. Inactive rows and rows marked for removal cannot be renamed.
  return item && item->isSelected() && rowState(item) == StateActive;
}

void FProjectManager::lstProjectList_AfterLabelEdit(QListWidgetItem*) {
  // The new name stays in the row's text until ApplyProjectChanges compares it with the project's
  // name.
  btnApply->setEnabled(true);
  RefreshProjectList();
}

void FProjectManager::startLabelEdit() {
  if (!lstProjectList_BeforeLabelEdit()) return;
  // Row and old text are remembered before the editor opens, as the closing signal brings neither.
  m_editItem = lstProjectList->currentItem();
  m_editText = m_editItem->text();
  lstProjectList->editItem(m_editItem);
}

void FProjectManager::labelEditClosed() {
  // The row is null when no edit was begun through startLabelEdit or the list was refilled
  // meanwhile. Unchanged text leaves Apply as it was.
  QListWidgetItem* item = m_editItem;
  m_editItem = nullptr;
  if (item && item->text() != m_editText) lstProjectList_AfterLabelEdit(item);
}

bool FProjectManager::eventFilter(QObject* watched, QEvent* event) {
  // Presses and releases are answered with true and never reach the list, so selection has to be
  // done here in full.
  if (watched == lstProjectList->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      // A double click is handled as one more press: two quick clicks on the state image take an
      // inactive row to active and back to inactive.
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        lstProjectList_MouseDown(mouse->button(), pos.x());
        QListWidgetItem* item = lstProjectList->itemAt(pos);
        // A press on empty space leaves the selection as it is.
        if (!item) return true;
        // The list's own selection rule: a plain press selects only this row, Ctrl toggles it.
        if (mouse->button() == Qt::LeftButton) {
          if (mouse->modifiers() & Qt::ControlModifier) {
            item->setSelected(!item->isSelected());
          } else {
            lstProjectList->clearSelection();
            item->setSelected(true);
          }
          // NoUpdate moves the current row without disturbing the selection just made. This must
          // precede the row event, since keys and renaming work from the current row.
          lstProjectList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
          lstProjectList_ItemClick(item);
        } else if (mouse->button() == Qt::RightButton && !item->isSelected()) {
          // A right click on an unselected row selects that row alone; on a selected one the whole
          // selection stays, so the menu's Remove can act on several rows.
          lstProjectList->clearSelection();
          item->setSelected(true);
          lstProjectList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
        lstProjectList_MouseUp(static_cast<QMouseEvent*>(event)->button());
        return true;
      default:
        return false;
    }
  }
  // The flag lets a forwarded arrow key through: sendEvent brings the same event back into this
  // filter, which would otherwise forward it again without end.
  if (watched == lstProjectList && !m_forwardingKey) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space) {
        lstProjectList_KeyDown(32);
        lstProjectList_ItemClick(lstProjectList->currentItem());
        return true;
      }
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        lstProjectList_KeyDown(key->key() == Qt::Key_Up ? 38 : 40);
        // The list moves the selection; the row it lands on gets the row event.
        m_forwardingKey = true;
        QCoreApplication::sendEvent(lstProjectList, event);
        m_forwardingKey = false;
        // At either end of the list the current row does not move, and the event goes to the same
        // row again.
        lstProjectList_ItemClick(lstProjectList->currentItem());
        return true;
      }
      // The context-menu key acts when it is released.
      if (key->key() == Qt::Key_Menu) return true;
    } else if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F2) lstProjectList_KeyUp(113);
      if (key->key() == Qt::Key_Menu) lstProjectList_KeyUp(93);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- files and names

QString FProjectManager::GetProjectFile() {
  // The dialog object is kept after the call because CreateProject reads the read-only bit from
  // its record.
  if (!m_commonDialog) m_commonDialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
  if (!m_commonDialog) qx::com::raiseError(429, QStringLiteral("The file dialog cannot be created"));
  const StartupSettingsState& s = startupSettings();
  const QVariant bag = qx::com::get(m_commonDialog, "FileDialog");
  qx::com::put(bag, "sInitDir", s.gLastMacroPath);
  qx::com::put(bag, "sDlgTitle", LocalString(kStringFileDialogTitle));
  // Set anew for each call; with the read-only setting on, the value is 0x204808 | 1 = 0x204809.
  qx::com::put(bag, "flags", kOpenFlags | (s.gOpenMacrosReadOnly ? kOfnReadOnly : 0));
  // The filter's "|" separated pairs, as the dialog's record wants them.
  QString filter = LocalString(kStringProductText) + LocalString(kStringFileFilter);
  filter.replace(u'|', QChar(0));
  qx::com::put(bag, "sFilter", filter);
  qx::com::put(bag, "sDefFileExt", LocalString(kStringDefaultExtension));
  qx::com::put(bag, "sFile", QString());
  // A cancelled dialog leaves the record as it was: no file offset.
  qx::com::put(bag, "nFileOffset", 0);
  qx::com::call(m_commonDialog, "ShowOpen", {qint32(qx::ui::handleOf(this)), false});
  if (qx::vb::CLng(qx::com::get(bag, "nFileOffset")) <= 0)
    qx::com::raiseError(kCancelError, QStringLiteral("Cancel was selected."), QStringLiteral("CommonDialog"));
  // The dialog's record ends the name with a NUL.
  QString file = qx::vb::CStr(qx::com::get(bag, "sFile"));
  if (const qsizetype nul = file.indexOf(QChar(0)); nul >= 0) file.truncate(nul);
  return file;
}

// Gives the project for a file, in this order: the one the host has, the one waiting to be added,
// or a newly opened one. The result is Nothing for a standard add-in, for a file that cannot be
// opened and after an error. A new project is opened here but enters the host's collection only
// when the changes are applied.
ObjectRef FProjectManager::CreateProject(QString File) {
  ObjectRef result;
  try {
    if (const qsizetype nul = File.indexOf(QChar(0)); nul >= 0) File.truncate(nul);
    const QString lower = File.toLower();
    const ObjectRef projects = macroProjects();
    const qint32 count = qx::vb::CLng(qx::com::get(projects, "Count"));
    for (qint32 i = 1; i <= count; ++i) {
      const ObjectRef project = ref(qx::com::call(projects, "Item", {i}));
      if (macroProjectOf(project).StorageName().toLower() == lower) return project;
    }
    // A project waiting to be added is that file's project too: the host is not asked to
    // open the same file a second time.
    if (m_colProjectsToAdd)
      for (const QVariant& item : m_colProjectsToAdd->items())
        if (macroProjectOf(item).StorageName().toLower() == lower) return ref(item);

    QString name;
    bool isStandard = false;
    ProjectNameFromFile(File, name, isStandard);
    // A standard add-in is not opened as a macro project. AddProject finds out by the same name
    // test that this Nothing is no failure.
    if (isStandard) return result;

    bool readOnly = false;
    // Read after the dialog has closed, so what counts is the user's final choice in it and not
    // the preset.
    if (m_commonDialog)
      readOnly = qx::vb::CLng(qx::com::get(qx::com::get(m_commonDialog, "FileDialog"), "flags")) & kOfnReadOnly;
    // Read-only needs both the chosen bit and an existing file; a path that does not exist yet is
    // opened read-write.
    qint16 storageFlags =
        !qx::win::findExistingPath(File).isEmpty() && readOnly ? kStorageReadOnly : kStorageReadWrite;
    qint16 projectFlags = kProjectFlags;
    bool showErrors = true, active = false, newProject = true;
    auto project = qx::com::makePtr<MacroProject>();
    QString file = File;
    if (project->Initialize(file, storageFlags, projectFlags, showErrors, active, newProject)) {
      // This reference keeps the project alive once the local pointer goes. The folder is
      // remembered for the next file dialog only after a successful opening.
      result = ObjectRef(project.get());
      startupSettings().gLastMacroPath = FolderOfPath(File);
    } else {
      project = {};
      ShowMessage(LocalString(kStringCannotOpen), qx::win::vbInformation, QString(), QString());
    }
    RefreshProjectList();
  } catch (const ComError&) {
    // The result reached so far stands.
  }
  return result;
}

void FProjectManager::ProjectNameFromFile(const QString& File, QString& ProjectName, bool& IsStandard) {
  // Without a separator both searches give -1 and the whole text is taken. The name ends at the
  // first dot: "/p/Tools.v2.dll" gives "Tools" and then "tools", if the normalising leaves it
  // unchanged. Whether it is standard depends on this name alone, not on the folder or the
  // extension.
  QString text = File.mid(std::max(File.lastIndexOf(u'\\'), File.lastIndexOf(u'/')) + 1);
  if (const qsizetype dot = text.indexOf(u'.'); dot >= 0) text.truncate(dot);
  ProjectName = NormaliseAddInProjectName(text).toLower();
  IsStandard = IsStandardAddInProject(ProjectName);
}

QString FProjectManager::FolderOfPath(const QString& Path) {
  // "C:\macros\a.x" gives "C:\macros", "C:a.x" gives "C:", and a bare "a.x" gives an empty text.
  // The separator itself is not part of the result.
  const qsizetype separator = std::max(Path.lastIndexOf(u'\\'), Path.lastIndexOf(u'/'));
  if (separator >= 0) return Path.left(separator);
  if (const qsizetype colon = Path.indexOf(u':'); colon >= 0) return Path.left(colon + 1);
  return QString();
}

bool FProjectManager::IsProjectLoaded(const QString& Key) {
  try {
    HostContainer* container = hostContainer();
    if (!container || !container->hasMacroProjects()) return false;
    // A collection of the platform's own class is asked directly. Any other object is asked for
    // the item, and an error from that call means the project is not loaded.
    auto* projects = qobject_cast<qx::com::Collection*>(container->MacroProjects().get());
    if (projects) return projects->containsKey(Key.toLower());
    qx::com::call(container->MacroProjects(), "Item", {Key.toLower()});
    return true;
  } catch (const ComError&) {
    return false;
  }
}

// ---- adding, removing, applying

void FProjectManager::AddProject() {
  QString File;
  try {
    File = GetProjectFile();
  } catch (const ComError&) {
    return;  // cancelled: no change
  }
  {
    const qx::ui::WaitPointer hourglass;
    const auto message = [](qint32 id) { ShowMessage(LocalString(id), qx::win::vbInformation, QString(), QString()); };
    // Another file whose path differs only in case from a listed one: the rows know a project
    // by the lower-case path, so it cannot be listed beside it.
    if (const QListWidgetItem* row = rowByKey(File.toLower()); row && row->data(kFileRole).toString() != File) {
      message(kStringAlreadyListed);
    } else {
      const ObjectRef project = CreateProject(File);
      QString name;
      bool isStandard = false;
      ProjectNameFromFile(File, name, isStandard);
      // A lambda called on the spot: its early returns leave only this step, so the refresh at the
      // end still runs.
      [&] {
        // Nothing for an ordinary file means it could not be opened, and there is nothing to list.
        if (project.isNothing() && !isStandard) return;
        // The row's key is the lower-case path, while pending outside projects go by name, as in
        // their dictionaries: "/p/Tools.dll" has the row key "/p/tools.dll" and the pending key
        // "tools". For the host's projects both are the path.
        QString key;
        if (isStandard) {
          key = File.toLower();
          if (PermanentExternalProjects().Exists(name)) return message(kStringNotManageable);
        } else {
          const MacroProject& own = macroProjectOf(project);
          key = own.StorageName().toLower();
          // Projects with the lowest flag bit set are not open to change from this dialog.
          if (own.ProjectFlags() & 1) return message(kStringNotManageable);
        }
        if (removeKey(pending(isStandard ? m_colExternalToRemove : m_colProjectsToRemove), isStandard ? name : key)) {
          // It had been marked for removal in this dialog: the mark is withdrawn.
          QListWidgetItem* row = rowByKey(key);
          if (rowState(row) != StateMarkedForRemoval)
            message(kStringAlreadyListed);
          else
            setRowState(row, StateActive);
        } else {
          qx::com::Collection& additions = pending(isStandard ? m_colExternalToAdd : m_colProjectsToAdd);
          const QString pendingKey = isStandard ? name : key;
          if (additions.containsKey(pendingKey)) return message(kStringAlreadyListed);
          // An outside project is filed as its path, because it is created only when the changes
          // are applied; a macro project is already open and is filed as the object.
          additions.Add(isStandard ? QVariant(File) : qx::com::toVariant(project), pendingKey);
          const QString text = isStandard ? name : macroProjectOf(project).ProjectName();
          const QString file = isStandard ? File : macroProjectOf(project).StorageName();
          if (!addRow(key, text, StateActive, file)) {
            // A row under this key exists already. If the project is loaded, the addition is taken
            // back. If it was added and then removed in this dialog, it is not loaded: the
            // addition stays and the row loses its mark below without a message.
            const bool loaded = isStandard ? TemporaryExternalProjects().Exists(name) : IsProjectLoaded(key);
            if (loaded) additions.Remove(pendingKey);
            if (rowState(rowByKey(key)) != StateMarkedForRemoval) message(kStringAlreadyListed);
          }
          setRowState(rowByKey(key), StateActive);
        }
        btnApply->setEnabled(true);
      }();
    }
  }
  RefreshProjectList();
}

void FProjectManager::RemoveProject() {
  {
    const qx::ui::WaitPointer hourglass;
    // Rows are only marked, not taken out, so the count holds for the whole loop.
    const int count = lstProjectList->count();
    for (int i = 0; i < count; ++i) {
      QListWidgetItem* row = lstProjectList->item(i);
      // Rows already marked are skipped, so their project is not asked a second time.
      if (!row || !row->isSelected() || rowState(row) == StateMarkedForRemoval) continue;
      try {
        const QString key = rowKey(row);
        QString name;
        bool isStandard = false;
        ProjectNameFromFile(key, name, isStandard);
        if (!rowTag(row)) {
          // Added in this dialog: its pending addition is withdrawn, nothing is asked.
          removeKey(pending(isStandard ? m_colExternalToAdd : m_colProjectsToAdd), isStandard ? name : key);
        } else {
          bool mayClose = true;
          try {
            // An outside project is asked through its own object model.
            mayClose = isStandard
                           ? qx::vb::CBool(qx::com::call(TemporaryExternalProjects().value(name), "QueryTerminate"))
                           : macroProjectOf(qx::com::call(macroProjects(), "Item", {key})).QueryTerminate();
          } catch (const ComError&) {
            // The project cannot be asked: the row is marked all the same.
          }
          // The project refused to close: its row keeps its state and the loop goes on with the
          // next one.
          if (!mayClose) continue;
          // The pending key is what the later call needs: the name for UnloadExternalProject, the
          // lower-case path for the host collection's Remove.
          qx::com::Collection& removals = pending(isStandard ? m_colExternalToRemove : m_colProjectsToRemove);
          const QString pendingKey = isStandard ? name : key;
          if (!removals.containsKey(pendingKey)) removals.Add(pendingKey, pendingKey);
        }
        setRowState(row, StateMarkedForRemoval);
        btnApply->setEnabled(true);
      } catch (const ComError&) {
        // This row stays as it was; the next one is tried.
      }
    }
  }
  RefreshProjectList();
}

// Carries out the pending changes and then brings the host in line with the rows. Each pending
// entry is dropped only after its call has returned, so an error, which ends the whole pass,
// leaves that entry and those after it in their collection.
void FProjectManager::ApplyProjectChanges() {
  try {
    const ObjectRef projects = macroProjects();
    // Removals first: the collection lets go of the project, which deactivates itself
    // without asking to save.
    for (qx::com::Collection& removals = pending(m_colProjectsToRemove); removals.Count() > 0; removals.Remove(1))
      qx::com::call(projects, "Remove", {removals.Item(1)});
    for (qx::com::Collection& removals = pending(m_colExternalToRemove); removals.Count() > 0; removals.Remove(1))
      UnloadExternalProject(removals.Item(1).toString());
    for (qx::com::Collection& additions = pending(m_colProjectsToAdd); additions.Count() > 0; additions.Remove(1)) {
      const QVariant project = additions.Item(1);
      const QString key = macroProjectOf(project).StorageName().toLower();
      qx::com::call(projects, "Add", {project, key});
      // A project whose row was unticked after being added joins the collection but is not
      // activated.
      if (rowState(rowByKey(key)) == StateActive) macroProjectOf(project).SetActive();
    }
    for (qx::com::Collection& additions = pending(m_colExternalToAdd); additions.Count() > 0; additions.Remove(1)) {
      const QString file = additions.Item(1).toString();
      QString name;
      bool isStandard = false;
      ProjectNameFromFile(file, name, isStandard);
      // Loaded as temporary, which is the kind FillProjectList shows and RemoveProject can ask and
      // unload.
      if (isStandard)
        LoadExternalProject(name, QString(), QString(), file, QStringLiteral("TemporaryAutoLoad"));
    }
    // Renames and activation, after the additions.
    for (int i = lstProjectList->count() - 1; i >= 0; --i) {
      QListWidgetItem* row = lstProjectList->item(i);
      // The host has already let go of these projects, so asking it for the item would fail.
      if (rowState(row) == StateMarkedForRemoval) continue;
      QString name;
      bool isStandard = false;
      ProjectNameFromFile(rowKey(row), name, isStandard);
      // Standard add-ins are not in the host's collection; their row text and tick have no effect
      // here.
      if (isStandard) continue;
      MacroProject& project = macroProjectOf(qx::com::call(projects, "Item", {rowKey(row)}));
      // A refused name is reported and the pass continues with the activation of the same project.
      if (row->text() != project.ProjectName() && !project.ChangeProjectName(row->text()))
        ShowMessage(LocalString(kStringRenameFailed) + kCrLf + row->text(), qx::win::vbInformation, QString(), QString());
      const bool active = project.ProjectIsActive();
      // Only a difference leads to a call, so a project activated right after its addition is not
      // activated twice.
      if ((rowState(row) == StateActive) != active) {
        if (active)
          project.SetInActive();
        else
          project.SetActive();
      }
    }
    if (HostContainer* container = hostContainer()) {
      const bool checked = chkAutoRunActivated->isChecked();
      if (checked != container->bRunTemporaryAutoMacros) container->bRunTemporaryAutoMacros = checked;
    }
  } catch (const ComError& e) {
    ShowMessage(LocalString(kStringApplyFailed) + QString::number(e.number()) + u' ' + e.description(),
                qx::win::vbCritical, QString(), QString());
  }
  RefreshProjectList();
}

}  // namespace qx::main::macros
