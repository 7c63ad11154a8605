/*
 * Shows the name and properties of the selected item in a two-column table and writes edited
 * values back. Refresh reads the item into m_entries, from an engine definition for class 3 and
 * from a window or the store for other classes, and fillGrid copies the entries to the table row
 * by row. Typed text stays in the table cells; write() finds the changes by comparing each cell
 * with its entry's original value. Entry r and table row r must therefore stay in step. A newly
 * selected id needs a Refresh before anything is saved.
 */
#include "platform/engine/controls/QXPropertyEditor.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/gfx/ShownText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace qx::engine {

QX_REGISTER_CLASS(QXPropertyEditor, "QXPropertyEditor.QXPropertyEditor")

using namespace imf;

namespace {

constexpr qint32 kTextMax = 65535;

// Shows a value cut to what can be seen (a value of megabytes would be laid out at every
// paint); the cell keeps the whole value, which is what is edited and saved.
class ShownValueDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only strings are cut; other kinds of value keep the base class's formatting.
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    if (value.typeId() == QMetaType::QString) return QStyledItemDelegate::displayText(qx::gfx::shownText(value.toString()), locale);
    return QStyledItemDelegate::displayText(value, locale);
  }
};

}  // namespace

QXPropertyEditor::QXPropertyEditor() = default;

// The QPointer is null if the host has already destroyed the widget, so it is not deleted twice.
// The table, message and buttons are its children and go with it.
QXPropertyEditor::~QXPropertyEditor() { delete m_widget.data(); }

// Refresh may run before the widget exists; it then fills m_entries only. The fillGrid call at the
// end brings such entries into the new table.
QWidget* QXPropertyEditor::controlWidget() {
  if (m_widget) return m_widget;
  auto* w = new QWidget;
  m_widget = w;
  m_table = new QTableWidget(0, 2, w);
  m_table->horizontalHeader()->setVisible(false);
  m_table->verticalHeader()->setVisible(false);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setWordWrap(true);
  m_table->setItemDelegate(new ShownValueDelegate(m_table));
  m_message = new QLabel(w);
  m_message->setTextFormat(Qt::PlainText);  // refusals name the item and its values
  m_message->setWordWrap(true);
  m_message->hide();
  m_save = new QPushButton(QStringLiteral("Save"), w);
  m_apply = new QPushButton(QStringLiteral("Apply"), w);
  m_advanced = new QPushButton(QStringLiteral("Advanced..."), w);
  m_referencedBy = new QPushButton(QStringLiteral("Referenced by..."), w);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_save);
  buttons->addWidget(m_apply);
  buttons->addStretch(1);
  buttons->addWidget(m_advanced);
  buttons->addWidget(m_referencedBy);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_table, 1);
  layout->addWidget(m_message);
  layout->addLayout(buttons);
  QObject::connect(m_save, &QPushButton::clicked, this, [this] { save(); });
  QObject::connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
  QObject::connect(m_advanced, &QPushButton::clicked, this, [this] { advancedEdit(); });
  QObject::connect(m_referencedBy, &QPushButton::clicked, this, [this] { referencedBy(); });
  // An edit changes no entry, it only brings the buttons up to date. The m_filling check keeps the
  // table's own filling from counting as an edit.
  QObject::connect(m_table, &QTableWidget::itemChanged, this, [this] {
    if (!m_filling) updateButtons();
  });
  fillGrid();
  return w;
}

// An id of 0 or less empties the grid at once. A positive id leaves the former item's rows in
// place until Refresh, while write() already uses the new id, so the two calls belong together.
void QXPropertyEditor::setSelectedId(qint32 id) {
  m_selectedId = id;
  if (id <= 0) clearGrid();
}

void QXPropertyEditor::setRtl(bool v) {
  m_rtl = v;
  if (m_widget) m_widget->setLayoutDirection(v ? Qt::RightToLeft : Qt::LeftToRight);
}

void QXPropertyEditor::clearGrid() {
  m_entries.clear();
  if (m_message) {
    m_message->clear();
    m_message->hide();
  }
  fillGrid();
}

// readDefinition stores this answer in the entries, whereas updateButtons asks afresh. After the
// flags change, the cells follow only with the next Refresh.
bool QXPropertyEditor::editingAllowed() const {
  return m_class == 3 && (m_saveEnabled || m_applyEnabled) && !m_browserReadOnly;
}

void QXPropertyEditor::Refresh() {
  // The caller's handle serves one Refresh and is then forgotten, because the caller may close it
  // afterwards.
  const qint32 given = std::exchange(m_openDefinitionHandle, 0);
  m_entries.clear();
  if (m_message) {
    m_message->clear();
    m_message->hide();
  }
  // Without a selected item or an open encyclopedia the entries stay empty and the grid is
  // cleared.
  if (m_selectedId > 0 && ency()) {
    if (m_class == 3) readDefinition(given);
    else readOtherItem();
  }
  fillGrid();
}

void QXPropertyEditor::readDefinition(qint32 given) {
  auto imf = qx::com::makePtr<ImfEngine>();
  qint32 id = m_selectedId;
  qint32 handle = 0;
  // The caller's open definition serves when it is the selected one; else it is opened here.
  const OpenDefinition* held = given > 0 ? definitionOf(given) : nullptr;
  // Example: handle 5 holds item 12. With 12 selected, handle 5 is used and left open for its
  // owner; with 13 selected, a definition is opened here and closed at the end.
  const bool borrowed = held && held->record.item.ddId == m_selectedId;
  if (borrowed) handle = given;
  else if (imf->QXOpenDefinition(id, handle) != IME_OK || handle <= 0) return;
  const bool editable = editingAllowed();
  const Metamodel* mm = metamodel();
  const MetaType* type = nullptr;
  QString name;
  imf->QXGetDefinitionField(handle, 7, name, 80);
  // If the handle leads to no open definition, class 3 and m_type stand in for the metamodel
  // lookups.
  const OpenDefinition* open = definitionOf(handle);
  const qint32 itemClass = open ? open->record.item.itemClass : 3;
  const qint32 itemType = open ? open->record.item.type : m_type;
  if (mm) type = mm->type(itemClass, itemType);
  // The name row comes first and has an empty property name. write() knows it by that empty name
  // and updates it as entry 0, so nothing may be put before it.
  m_entries.append(Entry{QString(), QStringLiteral("Name"), name, editable && !(type && type->nameReadOnly)});
  QString previous;
  // The engine is walked like a cursor: each call gets the attribute found last, starting with an
  // empty one, and a result other than IME_OK ends the walk.
  for (;;) {
    QString attribute, value;
    qint32 editType = 0, editLength = 0, key = 0;
    if (imf->QXFindAttrNameAndValueExt(handle, previous, attribute, kTextMax, value, kTextMax, 1, 0, editType,
                                       editLength, key) != IME_OK)
      break;
    // This must come before the visibility check. If a hidden property were skipped first, the
    // next call would ask from the same place and the loop would not end.
    previous = attribute;
    const MetaProperty* p = mm ? mm->property(itemClass, itemType, attribute) : nullptr;
    if (p && !p->isVisible()) continue;
    const QString label = p && !p->label.isEmpty() ? p->label : attribute;
    // A property the metamodel does not know is shown under its attribute name and follows the
    // item's general permission.
    m_entries.append(Entry{attribute, label, value, editable && !(p && p->isReadOnly())});
  }
  if (!borrowed) imf->QXCloseDefinition(handle);
}

// Rows made here are for reading only, so write() finds no changes among them.
void QXPropertyEditor::readOtherItem() {
  ItemRecord record;
  // A diagram open in a window, or a symbol of the current diagram, shows what its window holds
  // now (changed and not yet saved, say by the attribute dialog); any other item as stored.
  EngineState& s = EngineState::instance();
  // For class 1 the window showing the selected diagram is looked up; otherwise the current
  // diagram is taken, in which a class 2 id is then sought as a symbol.
  const OpenDiagram* open = m_class == 1 ? s.diagram(s.findDiagramWindow(m_selectedId)) : s.diagram(s.currentDiagram());
  const DiagramSymbol* symbol = open && m_class == 2 ? open->document.symbolById(m_selectedId) : nullptr;
  // The window's record is used only if its document really holds the selected id. If the store
  // cannot read the item either, the grid stays empty.
  if (open && m_class == 1 && open->document.ddId() == m_selectedId) record = open->document.record();
  else if (symbol) record = symbol->record;
  else if (!ency()->store().read(m_selectedId, &record)) return;
  const Metamodel* mm = metamodel();
  const MetaType* type = mm ? mm->type(record.item.itemClass, record.item.type) : nullptr;
  m_entries.append(Entry{QString(), QStringLiteral("Name"), record.item.name, false});
  m_entries.append(Entry{QString(), QStringLiteral("Type"), type ? type->name : QString::number(record.item.type), false});
  for (const PropertyBag::Entry& e : record.properties.entries()) {
    const MetaProperty* p = mm ? mm->property(record.item.itemClass, record.item.type, e.name) : nullptr;
    if (p && !p->isVisible()) continue;
    m_entries.append(Entry{e.name, p && !p->label.isEmpty() ? p->label : e.name, e.value, false});
  }
}

// Puts the original values into the cells, so text typed but not saved is lost. Before the widget
// is made there is nothing to fill.
void QXPropertyEditor::fillGrid() {
  if (!m_table) return;
  m_filling = true;
  // One redraw for the whole grid; rows that stay are reused, not made again.
  m_table->setUpdatesEnabled(false);
  const QSignalBlocker blocker(m_table);
  m_table->setRowCount(int(m_entries.size()));
  for (int r = 0; r < m_entries.size(); ++r) {
    const Entry& e = m_entries[r];
    QTableWidgetItem* title = m_table->item(r, 0);
    QTableWidgetItem* value = m_table->item(r, 1);
    if (!title) m_table->setItem(r, 0, title = new QTableWidgetItem);
    if (!value) m_table->setItem(r, 1, value = new QTableWidgetItem);
    title->setText(e.label);
    // Label cells can be neither selected nor edited; a read-only value can still be selected.
    title->setFlags(Qt::ItemIsEnabled);
    value->setText(e.original);
    value->setFlags(e.editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  m_table->setUpdatesEnabled(true);
  m_filling = false;
  // Signals were blocked while filling, so the buttons have to be updated directly.
  updateButtons();
}

// The row must be a valid index into m_entries, since that is where the value comes from when
// there is no cell.
QString QXPropertyEditor::shownValue(int row) const {
  const QTableWidgetItem* item = m_table ? m_table->item(row, 1) : nullptr;
  return item ? item->text() : m_entries[row].original;
}

// Save and Apply depend on permission, not on whether something was changed. The other two buttons
// only need an item to be shown.
void QXPropertyEditor::updateButtons() {
  if (!m_table) return;
  const bool item = !m_entries.isEmpty();
  const bool editable = item && editingAllowed();
  m_save->setEnabled(editable && m_saveEnabled);
  m_apply->setEnabled(editable && m_applyEnabled);
  m_advanced->setEnabled(item);
  m_referencedBy->setEnabled(item);
}

QList<QXPropertyEditor::Row> QXPropertyEditor::rows() const {
  QList<Row> out;
  for (int r = 0; r < m_entries.size(); ++r)
    out.append(Row{m_entries[r].name, m_entries[r].label, shownValue(r), m_entries[r].editable});
  return out;
}

// Enters a value as a user would, without saving it. The first row with the label decides: if it
// is read-only the answer is false, even if a later row has the same label.
bool QXPropertyEditor::typeValue(const QString& label, const QString& value) {
  controlWidget();
  for (int r = 0; r < m_entries.size(); ++r) {
    if (m_entries[r].label != label) continue;
    if (!m_entries[r].editable) return false;
    m_table->item(r, 1)->setText(value);
    return true;
  }
  return false;
}

// The button's state is the permission check, for callers in code as well as for clicks. Save
// reads the item again after writing; apply keeps the rows as they are.
bool QXPropertyEditor::save() {
  controlWidget();
  if (!m_save->isEnabled()) return false;
  return write(true);
}

bool QXPropertyEditor::apply() {
  controlWidget();
  if (!m_apply->isEnabled()) return false;
  return write(false);
}

QString QXPropertyEditor::message() const { return m_message ? m_message->text() : QString(); }

// Changed properties are saved first under one locked definition, and the rename follows as a
// separate step. A refused rename therefore leaves the properties saved. A refusal shows its text
// below the table and keeps the typed values for another try.
bool QXPropertyEditor::write(bool reread) {
  auto refuse = [this](const QString& text) {
    m_message->setText(text);
    m_message->show();
    return false;
  };
  m_message->clear();
  m_message->hide();
  QString newName;
  QList<int> changed;
  for (int r = 0; r < m_entries.size(); ++r) {
    // A value typed over and then put back, such as 10 to 12 and back to 10, counts as unchanged.
    if (!m_entries[r].editable || shownValue(r) == m_entries[r].original) continue;
    if (m_entries[r].name.isEmpty()) newName = shownValue(r);
    else changed << r;
  }
  auto imf = qx::com::makePtr<ImfEngine>();
  if (!changed.isEmpty()) {
    qint32 id = m_selectedId;
    qint32 handle = -1;
    QString refusal;
    const qint32 rc = imf->QXOpenLockDefinitionReturn(1, id, handle, refusal, 500);
    // The engine's own refusal text is preferred; the result code is shown only when that text is
    // empty.
    if (rc != IME_OK || handle <= 0)
      return refuse(refusal.isEmpty() ? QStringLiteral("The item could not be locked (%1).").arg(rc) : refusal);
    qint32 failed = IME_OK;
    for (int r : changed) {
      failed = imf->QXSetAttribute(handle, m_entries[r].name, shownValue(r));
      if (failed != IME_OK) {
        // The definition is closed without QXSaveDefinition, so one refused value keeps the whole
        // group from being saved.
        imf->QXCloseDefinition(handle);
        return refuse(QStringLiteral("\"%1\" could not be saved (%2).").arg(m_entries[r].label).arg(failed));
      }
    }
    qint32 savedId = 0;
    failed = imf->QXSaveDefinition(handle, savedId);
    // Closed before the result is looked at, so that a failed save does not leave the definition
    // open.
    imf->QXCloseDefinition(handle);
    if (failed != IME_OK) return refuse(QStringLiteral("The item could not be saved (%1).").arg(failed));
    // These values are stored now. If the rename below is refused, the next attempt sends only
    // what still differs.
    for (int r : changed) m_entries[r].original = shownValue(r);
  }
  // newName stays null unless the name row was changed, and then no rename is asked for.
  if (!newName.isNull()) {
    const qint32 rc = imf->QXRenameDefinition(m_selectedId, newName);
    if (rc != IME_OK) return refuse(QStringLiteral("The item could not be renamed (%1).").arg(rc));
    m_entries[0].original = newName;
    emit DoUpdateAfterRename();
  }
  // The reread comes after the rename signal and shows the values as the engine now holds them.
  if (reread) Refresh();
  return true;
}

}  // namespace qx::engine
