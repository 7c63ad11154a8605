/*
 * Lets the user rearrange bars and menus by adding catalogue commands and by moving, removing or
 * resetting controls. Each edit goes straight to the model, and the list of controls is then
 * filled again from it; closing the dialog therefore has nothing left to apply. Rows of the lists
 * serve as positions in m_editable and in the bar's controls, so the lists must keep the model's
 * order. Copies of the controls taken at construction are what a reset goes back to.
 */
#include "platform/ui/commandbars/CustomizeDialog.h"

#include "platform/ui/commandbars/CommandBars.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::ui {

using qx::com::Ptr;

namespace {

// Turns a caption into plain list text by dropping the mnemonic marks. A doubled ampersand means a
// literal one, so it is parked as \x01 while the single ones are removed: "Save && E&xit" becomes
// "Save & Exit". A caption with nothing left gets a placeholder, so that its row can still be
// seen.
QString shown(const QString& caption) {
  QString s = caption;
  s.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  s.remove(QLatin1Char('&'));
  s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return s.isEmpty() ? QStringLiteral("(no caption)") : s;
}

// The object name is what the constructor later finds the button by. Auto-default is switched off
// because in a QDialog the Enter key would otherwise press one of these buttons and change a bar.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

CustomizeDialog::CustomizeDialog(CommandBars* root, QWidget* parent) : QDialog(parent), m_root(root) {
  setObjectName(QStringLiteral("CustomizeDialog"));
  setWindowTitle(tr("Customize"));

  // The bars the user may change: the customisable listed bars and the menus of the menu bar.
  for (const auto& bar : root->bars())
    if (bar->Customizable() && bar->Type() != BarPopup) m_editable << bar;
  // Only pop-ups hanging directly on the menu bar are taken, not their submenus. The contains test
  // keeps a pop-up shared by two controls from being listed twice.
  for (const auto& c : root->ActiveMenuBar()->controls())
    if (CommandBar* popup = c->popupBar(); popup && popup->Customizable() && !m_editable.contains(Ptr<CommandBar>(popup)))
      m_editable << Ptr<CommandBar>(popup);
  // Clones are kept, not the controls themselves, because the edits below work on the live
  // controls. The map is keyed by the bar's address, which stays valid while m_editable holds its
  // reference to the bar.
  for (const auto& bar : m_editable) {
    QList<Ptr<CommandBarControl>> copies;
    for (const auto& c : bar->controls()) copies << c->clone();
    m_snapshot.insert(bar.get(), copies);
  }

  m_bars = new QListWidget(this);
  m_bars->setObjectName(QStringLiteral("barList"));
  m_controls = new QListWidget(this);
  m_controls->setObjectName(QStringLiteral("barControls"));
  m_commands = new QListWidget(this);
  m_commands->setObjectName(QStringLiteral("commands"));
  m_categories = new QComboBox(this);
  m_categories->setObjectName(QStringLiteral("categories"));
  m_moveTarget = new QComboBox(this);
  m_moveTarget->setObjectName(QStringLiteral("moveTarget"));

  auto* barsBox = new QGroupBox(tr("Bars"), this);
  auto* barsLayout = new QVBoxLayout(barsBox);
  barsLayout->addWidget(m_bars);
  barsLayout->addWidget(button(tr("&Reset"), "btnReset", this));

  auto* controlsBox = new QGroupBox(tr("Controls of the bar"), this);
  auto* controlsLayout = new QGridLayout(controlsBox);
  controlsLayout->addWidget(m_controls, 0, 0, 1, 2);
  controlsLayout->addWidget(button(tr("Move &Up"), "btnUp", this), 1, 0);
  controlsLayout->addWidget(button(tr("Move &Down"), "btnDown", this), 1, 1);
  controlsLayout->addWidget(button(tr("Re&move"), "btnRemove", this), 2, 0);
  controlsLayout->addWidget(m_moveTarget, 3, 0);
  controlsLayout->addWidget(button(tr("Move &to Bar"), "btnMove", this), 3, 1);

  auto* commandsBox = new QGroupBox(tr("Commands"), this);
  auto* commandsLayout = new QVBoxLayout(commandsBox);
  commandsLayout->addWidget(m_categories);
  commandsLayout->addWidget(m_commands);
  commandsLayout->addWidget(button(tr("&Add to Bar"), "btnAdd", this));

  auto* columns = new QHBoxLayout;
  columns->addWidget(barsBox);
  columns->addWidget(controlsBox);
  columns->addWidget(commandsBox);
  auto* close = button(tr("Close"), "btnClose", this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(bottom);

  // The layouts have moved the buttons into the group boxes, but findChild searches all levels
  // below the dialog. The names must match those given above; an unmatched one yields null and
  // leaves its button without effect.
  auto find = [this](const char* name) { return findChild<QPushButton*>(QLatin1String(name)); };
  connect(find("btnAdd"), &QPushButton::clicked, this, [this] { addCommand(); });
  connect(find("btnRemove"), &QPushButton::clicked, this, [this] { removeControl(); });
  connect(find("btnUp"), &QPushButton::clicked, this, [this] { moveControl(-1); });
  connect(find("btnDown"), &QPushButton::clicked, this, [this] { moveControl(+1); });
  connect(find("btnMove"), &QPushButton::clicked, this, [this] { moveToBar(); });
  connect(find("btnReset"), &QPushButton::clicked, this, [this] { resetBar(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_bars, &QListWidget::currentRowChanged, this, [this] { fillControls(); });
  // The item's row is its position in m_editable. Only normal bars carry a check box, so changes
  // to other items are ignored.
  connect(m_bars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = m_bars->row(item);
    if (row < 0 || row >= m_editable.size()) return;
    CommandBar* bar = m_editable[row].get();
    if (bar->Type() == BarNormal) bar->setVisible(item->checkState() == Qt::Checked);
  });
  connect(m_categories, &QComboBox::currentIndexChanged, this, [this] { fillCommands(); });

  fillBars();
  QStringList categories;
  for (const auto& c : root->catalogue()->controls())
    if (c->Visible() && !c->Category().isEmpty() && !categories.contains(c->Category())) categories << c->Category();
  // Sorted before "All commands" goes in, which keeps that entry at index 0, where fillCommands
  // expects the choice without a filter.
  categories.sort(Qt::CaseInsensitive);
  m_categories->addItem(tr("All commands"));
  m_categories->addItems(categories);
  fillCommands();
  // Selecting the first bar fires currentRowChanged, and that fills the list of controls for the
  // first time.
  if (m_bars->count() > 0) m_bars->setCurrentRow(0);
}

CustomizeDialog::~CustomizeDialog() = default;

CommandBar* CustomizeDialog::currentBar() const {
  const int row = m_bars->currentRow();
  return row >= 0 && row < m_editable.size() ? m_editable[row].get() : nullptr;
}

// The selected row is used directly as the 0-based position in the bar. The result is null when no
// bar or control is selected.
CommandBarControl* CustomizeDialog::currentControl() const {
  CommandBar* bar = currentBar();
  const int row = m_controls->currentRow();
  return bar && row >= 0 && row < bar->controls().size() ? bar->controls()[row].get() : nullptr;
}

void CustomizeDialog::fillBars() {
  // Without the blocker, setFlags on an item already in the list would emit itemChanged while its
  // check state is still unset; the handler would read that as unchecked and hide the bar.
  const QSignalBlocker block(m_bars);
  m_bars->clear();
  m_moveTarget->clear();
  for (const auto& bar : m_editable) {
    QString text = shown(bar->Title());
    if (bar->Type() == BarPopup) text = tr("Menu: %1").arg(text);
    auto* item = new QListWidgetItem(text, m_bars);
    if (bar->Type() == BarNormal) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
    }
    // Added in the order of m_editable, so that moveToBar can use the combo index as a position
    // there.
    m_moveTarget->addItem(text);
  }
}

void CustomizeDialog::fillControls() {
  // Read before clear(), which resets the current row.
  const int keep = m_controls->currentRow();
  m_controls->clear();
  CommandBar* bar = currentBar();
  if (!bar) return;
  for (const auto& c : bar->controls()) {
    QString text = shown(c->Caption());
    if (c->BeginGroup()) text = QStringLiteral("— ") + text;
    auto* item = new QListWidgetItem(text, m_controls);
    // Hidden controls stay in the list, greyed, since leaving them out would shift the rows
    // against the bar's positions.
    if (!c->Visible()) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  // Keeps the selection near its old place: after removing the last of five controls, row 4
  // becomes min(4, 3) = 3. With no earlier selection, or an empty bar, the result is -1 and
  // nothing is selected.
  m_controls->setCurrentRow(std::min(keep, m_controls->count() - 1));
}

void CustomizeDialog::fillCommands() {
  m_commands->clear();
  const QString category = m_categories->currentIndex() > 0 ? m_categories->currentText() : QString();
  for (const auto& c : m_root->catalogue()->controls()) {
    if (!c->Visible() || (!category.isEmpty() && c->Category() != category)) continue;
    auto* item = new QListWidgetItem(shown(c->Caption()), m_commands);
    // The filter makes rows differ from catalogue positions, so each item carries its control's
    // 1-based index.
    item->setData(Qt::UserRole, c->Index());
  }
}

void CustomizeDialog::addCommand() {
  CommandBar* bar = currentBar();
  QListWidgetItem* item = m_commands->currentItem();
  if (!bar || !item) return;
  const int index = item->data(Qt::UserRole).toInt();
  const auto& catalogue = m_root->catalogue()->controls();
  // The stored index is checked against the catalogue as it is now, then lowered by one to address
  // the 0-based list.
  if (index < 1 || index > catalogue.size()) return;
  // Before the chosen control of the bar, else at the end.
  const int before = m_controls->currentRow() >= 0 ? m_controls->currentRow() + 1 : 0;
  // Copy takes a 1-based position: with row 2 selected, before is 3. Zero means no selection and
  // is passed on as an empty QVariant.
  CommandBarControl* copy = catalogue[index - 1]->Copy(bar, before > 0 ? QVariant(before) : QVariant());
  copy->setVisible(true);
  fillControls();
  // Index() counts from 1 and rows from 0. The new copy becomes the selection, so the next added
  // command goes in before it.
  m_controls->setCurrentRow(copy->Index() - 1);
}

void CustomizeDialog::removeControl() {
  if (CommandBarControl* c = currentControl()) {
    // Holds a reference so that the control outlives its own Delete() call even if the bar held
    // the last one.
    Ptr<CommandBarControl> keep(c);
    c->Delete();
    fillControls();
  }
}

void CustomizeDialog::moveControl(int delta) {
  CommandBar* bar = currentBar();
  CommandBarControl* c = currentControl();
  if (!bar || !c) return;
  // Index() is 1-based and the target 0-based: a control with index 3 moved up goes to 3 - 1 - 1 =
  // 1. At either end the target falls outside the bar and the click does nothing.
  const int to = c->Index() - 1 + delta;
  if (to < 0 || to >= bar->controls().size()) return;
  bar->moveControl(c, to);
  fillControls();
  // fillControls restores the old row, which now shows the neighbour; selecting the target row
  // lets repeated clicks carry the same control further.
  m_controls->setCurrentRow(to);
}

void CustomizeDialog::moveToBar() {
  CommandBarControl* c = currentControl();
  const int target = m_moveTarget->currentIndex();
  // Choosing the bar that already holds the control is ignored.
  if (!c || target < 0 || target >= m_editable.size() || m_editable[target].get() == currentBar()) return;
  Ptr<CommandBarControl> keep(c);
  m_editable[target]->insertControl(keep, -1);
  fillControls();
}

void CustomizeDialog::resetBar() {
  CommandBar* bar = currentBar();
  if (!bar) return;
  bar->clearControls();
  // Clones of the snapshot go in, one after another in their saved order, so the snapshot itself
  // stays unused by the bar and can serve another reset. Only the controls are restored, not
  // whether the bar is shown.
  for (const auto& c : m_snapshot.value(bar)) bar->insertControl(c->clone(), -1);
  fillControls();
}

}  // namespace qx::ui
