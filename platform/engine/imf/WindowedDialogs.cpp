/*
 * Builds the engine's modal dialogs in code and turns what the user does in them into an Answer
 * plus an edited record, a list of changes or an output argument. Each dialog lives on the stack
 * of its method: its widgets are filled first, shown through showModal, and read after that call
 * returns, while they still exist. Handles and encyclopedia data come from the shared session
 * state, so the definition and attribute editors need an open encyclopedia. These two share one
 * path: the metamodel lists the properties, editorFor makes a widget for each visible one, and
 * valueOf reads it back as text for comparison.
 */
#include "platform/engine/imf/WindowedDialogs.h"

#include "platform/engine/imf/ImfSupport.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/FileDialogs.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::engine {

using namespace imf;

namespace {

// A handle that resolves to no window falls back to the session's frame window, so callers without
// a parent of their own pass 0. The result is null when the frame does not resolve either.
QWidget* ownerOf(qint32 parentWindow) {
  if (QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(parentWindow))) return w;
  return qx::ui::windowFromHandle(qx::ui::HWND(session().frameWindow));
}

// The prefix keeps a property's widget apart from the fixed ones: a property called "name" becomes
// "property:name" and cannot be confused with the item's own "name" line.
QString editorName(const QString& property) { return QStringLiteral("property:") + property; }

// One editor for a property's value, of the kind its edit type calls for.
QWidget* editorFor(const Metamodel& mm, const MetaProperty& p, const QString& value, bool readOnly) {
  // The first matching case wins: boolean, then value list, then long text, then a single line.
  // The widget is made without a parent, so the caller has to put it into a layout or a tree,
  // which then owns it.
  QWidget* editor = nullptr;
  if (p.editType == kEditBoolean) {
    auto* box = new QCheckBox;
    // "T" or "t", "1" and "-1" tick the box; any other text, the empty one included, leaves it
    // clear.
    box->setChecked(value.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1") ||
                    value == QLatin1String("-1"));
    // A property may name a value list the metamodel does not know. The lookup then gives null and
    // the property falls through to the text editors, chosen by its length.
    editor = box;
  } else if (const MetaValueList* list = p.valueList.isEmpty() ? nullptr : mm.valueList(p.valueList)) {
    auto* combo = new QComboBox;
    // Free text beside the listed values is allowed unless the list-only flag or the lowest bit of
    // metaFlags is set.
    combo->setEditable(!(p.editFlags & kEditFlagListOnly) && !(p.metaFlags & 1));
    for (const MetaValueItem& item : list->items) combo->addItem(item.text);
    combo->setCurrentText(value);
    editor = combo;
  } else if (p.editLength > 255) {
    // The multi-line editor sets no length limit of its own. A length of 255 still gets the single
    // line below, 256 gets this one.
    auto* text = new QPlainTextEdit(value);
    text->setMaximumHeight(80);
    editor = text;
  } else {
    auto* line = new QLineEdit(value);
    // A length of 0 or less means none was given, and the line keeps Qt's default limit.
    if (p.editLength > 0) line->setMaxLength(p.editLength);
    editor = line;
  }
  editor->setObjectName(editorName(p.name));
  // The caller's readOnly locks the whole form; the property's own rule can lock a single editor
  // in a form that is otherwise editable.
  editor->setEnabled(!readOnly && !p.isReadOnly());
  return editor;
}

// Colours as the engine keeps them: red in the low byte, then green, then blue.
QColor colourOf(qint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
// Inverse of colourOf. 0x336699 is red 0x99, green 0x66 and blue 0x33, which Qt names #996633;
// packing that colour gives 0x336699 again. Alpha is dropped.
qint32 valueOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Shows the colour both as its #rrggbb name and as the button's background, so it must be called
// again after every change of colour.
void paintSwatch(QPushButton* button, qint32 colour) {
  button->setText(colourOf(colour).name());
  button->setStyleSheet(QStringLiteral("background-color: %1").arg(colourOf(colour).name()));
}

// Counterpart of editorFor: each widget kind made there needs a branch here, or its value reads as
// empty. A check box gives back "T" or "F", whichever accepted spelling it was filled from.
QString valueOf(QWidget* editor) {
  if (auto* box = qobject_cast<QCheckBox*>(editor)) return box->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
  if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) return text->toPlainText();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  return QString();
}

}  // namespace

// Edits the open definition's record in place and stores nothing itself. The answer tells the
// caller whether OK or Apply was pressed; on Cancel the record has not been touched.
EngineDialogs::Answer WindowedEngineDialogs::editDefinition(qint32 handle, bool readOnly, qint32 parentWindow) {
  OpenDefinition* d = state().definition(handle);
  if (!d || !ency()) return Answer::Cancel;
  const Metamodel& mm = ency()->metamodel();
  // The type may be unknown to the metamodel. The dialog then still opens, with an empty type name
  // in its title and the name as its one field.
  const MetaType* type = mm.type(d->record.item.itemClass, d->record.item.type);
  ItemRecord& record = d->record;

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmEditDefinition"));
  dialog.setWindowTitle(QStringLiteral("%1: %2").arg(type ? type->name : QString(), record.item.name));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(record.item.name);
  name->setObjectName(QStringLiteral("name"));
  name->setMaxLength(int(kMaxItemNameLength));
  name->setEnabled(!readOnly && !(type && type->nameReadOnly));
  form->addRow(QStringLiteral("Name"), name);
  QList<QPair<const MetaProperty*, QWidget*>> editors;
  if (type)
    for (const MetaProperty& p : type->properties) {
      // A property that is not visible gets no editor, so it is left out of the comparison at the
      // end and keeps its value.
      if (!p.isVisible()) continue;
      QString value;
      ency()->store().propertyValue(record, p.name, &value);
      QWidget* editor = editorFor(mm, p, value, readOnly);
      form->addRow(p.label.isEmpty() ? p.name : p.label, editor);
      // The pairs keep pointers to the metamodel's own property entries, not copies; the loop must
      // go on binding p by reference, or they would dangle.
      editors << qMakePair(&p, editor);
    }
  auto* page = new QWidget;
  page->setLayout(form);
  auto* scroll = new QScrollArea;
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  layout->addWidget(scroll);
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  ok->setObjectName(QStringLiteral("cmdOK"));
  apply->setObjectName(QStringLiteral("cmdApply"));
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ok->setEnabled(!readOnly);
  apply->setEnabled(!readOnly);
  layout->addWidget(buttons);
  // Starting from Cancel covers the ways of closing that press no button, such as Escape or the
  // window's close box.
  Answer answer = Answer::Cancel;
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    answer = Answer::Ok;
    dialog.accept();
  });
  // Apply closes the dialog just as OK does. The difference lies in the answer alone, so keeping
  // the definition open for more editing is up to the caller.
  QObject::connect(apply, &QPushButton::clicked, &dialog, [&] {
    answer = Answer::Apply;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.resize(460, 420);
  qx::ui::showModal(&dialog, ownerOf(parentWindow));
  // A read-only form answers Cancel however it was closed, so no caller takes it for an edit.
  if (answer == Answer::Cancel || readOnly) return Answer::Cancel;
  // Only what the user changed goes into the record.
  if (!name->text().trimmed().isEmpty() && name->text() != record.item.name) record.item.name = name->text().trimmed();
  // The old value is read again through the same store call that filled the editor, and the two
  // are compared as text. A property whose text is the same is not set.
  for (const auto& [p, editor] : editors) {
    QString old;
    ency()->store().propertyValue(record, p->name, &old);
    const QString now = valueOf(editor);
    if (now != old) record.properties.set(p->name, now);
  }
  return answer;
}

// Edits a symbol's attributes, or the diagram's own when symbolHandle is 0. Unlike editDefinition
// it leaves the record alone and hands the differences back as name and value pairs, for the
// caller to apply.
EngineDialogs::Answer WindowedEngineDialogs::editAttributes(qint32 diagramHandle, qint32 symbolHandle, bool readOnly,
                                                           qint32 parentWindow, QList<AttributeChange>* changes) {
  OpenDiagram* d = ency() ? state().diagram(diagramHandle) : nullptr;
  const DiagramSymbol* symbol = d && symbolHandle ? d->document.symbol(symbolHandle) : nullptr;
  // A symbol handle that is not 0 but finds nothing cancels; falling back to the diagram's record
  // would show the wrong item.
  if (!d || (symbolHandle && !symbol)) return Answer::Cancel;
  const ItemRecord& record = symbol ? symbol->record : d->document.record();
  const Metamodel& mm = ency()->metamodel();
  const MetaType* type = mm.type(record.item.itemClass, record.item.type);

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmEditAttributes"));
  dialog.setWindowTitle(QStringLiteral("%1 Attributes: %2").arg(type ? type->name : QString(), record.item.name));
  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QTreeWidget;
  grid->setObjectName(QStringLiteral("grdAttributes"));
  grid->setColumnCount(2);
  grid->setHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Value")});
  grid->setRootIsDecorated(true);
  grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid->header()->setStretchLastSection(true);
  layout->addWidget(grid);
  // The category must already be in the grid when a row is added, because setItemWidget works only
  // on items that belong to the tree. The grid takes ownership of the editor.
  const auto addRow = [grid](QTreeWidgetItem* category, const QString& title, QWidget* editor) {
    auto* row = new QTreeWidgetItem(category, {title});
    grid->setItemWidget(row, 1, editor);
  };
  auto* fields = new QTreeWidgetItem(grid, {QStringLiteral("Fields")});
  auto* name = new QLineEdit(record.item.name);
  name->setObjectName(QStringLiteral("name"));
  name->setMaxLength(int(kMaxItemNameLength));
  name->setEnabled(!readOnly && !(type && type->nameReadOnly));
  addRow(fields, QStringLiteral("Name"), name);
  // Without an update date the time is not shown either, so the row stays empty instead of holding
  // a lone blank.
  const QString updated = record.item.updateDate.isEmpty()
                              ? QString()
                              : QStringLiteral("%1 %2").arg(record.item.updateDate, record.item.updateTime);
  // These rows inform only. They are read-only rather than disabled, so their text can still be
  // selected and copied, and they are not in the editors list that is compared after Save. An
  // unknown type shows its number.
  for (const auto& [title, value] : {std::pair{QStringLiteral("Type"), type ? type->name : QString::number(record.item.type)},
                                     std::pair{QStringLiteral("Id"), QString::number(record.item.ddId)},
                                     std::pair{QStringLiteral("Updated By"), record.item.auditId},
                                     std::pair{QStringLiteral("Updated"), updated}}) {
    auto* field = new QLineEdit(value);
    field->setObjectName(QStringLiteral("field:") + title);
    field->setReadOnly(true);
    addRow(fields, title, field);
  }
  auto* properties = new QTreeWidgetItem(grid, {QStringLiteral("Properties")});
  QList<QPair<const MetaProperty*, QWidget*>> editors;
  if (type)
    for (const MetaProperty& p : type->properties) {
      if (!p.isVisible()) continue;
      QString value;
      ency()->store().propertyValue(record, p.name, &value);
      QWidget* editor = editorFor(mm, p, value, readOnly);
      editor->setToolTip(p.help);
      addRow(properties, p.label.isEmpty() ? p.name : p.label, editor);
      editors << qMakePair(&p, editor);
    }
  grid->expandAll();
  auto* buttons = new QDialogButtonBox;
  QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  save->setObjectName(QStringLiteral("cmdSave"));
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  save->setEnabled(!readOnly);
  // Enter in the dialog then means Save.
  save->setDefault(true);
  layout->addWidget(buttons);
  bool saved = false;
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    saved = true;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.resize(480, 440);
  qx::ui::showModal(&dialog, ownerOf(parentWindow));
  if (!saved || readOnly) return Answer::Cancel;
  // Only what the user changed is handed back.
  if (changes) {
    // Cleared only once the user has saved, so a cancelled dialog leaves the caller's list as it
    // was. Ok with an empty list is possible and means that nothing differed.
    changes->clear();
    // A blank name is ignored rather than reported as a change. Surrounding spaces are trimmed
    // before comparing, so adding only those to "Order" changes nothing.
    if (!name->text().trimmed().isEmpty() && name->text().trimmed() != record.item.name)
      changes->append({QStringLiteral("Name"), name->text().trimmed()});
    for (const auto& [p, editor] : editors) {
      QString old;
      ency()->store().propertyValue(record, p->name, &old);
      const QString now = valueOf(editor);
      if (now != old) changes->append({p->name, now});
    }
  }
  return Answer::Ok;
}

// Lists the symbols that disagree with their definitions and lets the user jump to either side. It
// works by handle and looks the diagram up again at each click, as the diagram may have changed or
// closed by then.
void WindowedEngineDialogs::showInconsistencies(qint32 diagramHandle, const QList<Inconsistency>& found,
                                                qint32 parentWindow) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  if (!d) return;
  const QString diagramName = d->document.record().item.name;
  // With nothing found a message says so, and the list dialog is not built. The code below can
  // therefore count on a first row.
  if (found.isEmpty()) {
    qx::win::MsgBox(QStringLiteral("Every symbol of \"%1\" agrees with its definition.").arg(diagramName),
                    qx::win::vbOKOnly | qx::win::vbInformation, QStringLiteral("Representational Consistency"));
    return;
  }
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmRepConInconsistencies"));
  dialog.setWindowTitle(QStringLiteral("Representational Consistency: %1").arg(diagramName));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("%1 symbol(s) of \"%2\" disagree with their definitions:")
                                   .arg(found.size())
                                   .arg(diagramName)));
  auto* list = new QTreeWidget;
  list->setObjectName(QStringLiteral("lstInconsistencies"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Definition"), QStringLiteral("Problem")});
  for (const Inconsistency& i : found) {
    const QString problem = i.definitionMissing ? QStringLiteral("The definition no longer exists")
                                                : QStringLiteral("The names differ");
    auto* row = new QTreeWidgetItem(list, {i.symbolName, i.definitionMissing ? QString::number(i.definitionId) : i.definitionName,
                                           problem});
    // The row carries what the buttons need: the symbol's handle in column 0, the definition's id
    // in column 1. A missing definition is stored as 0, though its old id is still displayed, and
    // this 0 is what keeps Open Definition disabled.
    row->setData(0, Qt::UserRole, i.symbolHandle);
    row->setData(1, Qt::UserRole, i.definitionMissing ? 0 : i.definitionId);
  }
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox;
  QPushButton* goTo = buttons->addButton(QStringLiteral("Go To Symbol"), QDialogButtonBox::ActionRole);
  QPushButton* definition = buttons->addButton(QStringLiteral("Open Definition..."), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  goTo->setObjectName(QStringLiteral("cmdGoTo"));
  definition->setObjectName(QStringLiteral("cmdDefinition"));
  close->setObjectName(QStringLiteral("cmdClose"));
  layout->addWidget(buttons);
  // Keeps the buttons in step with the current row: Go To needs a row, Open Definition also needs
  // a definition that still exists.
  const auto follow = [list, goTo, definition] {
    QTreeWidgetItem* row = list->currentItem();
    goTo->setEnabled(row);
    definition->setEnabled(row && row->data(1, Qt::UserRole).toInt() > 0);
  };
  QObject::connect(list, &QTreeWidget::currentItemChanged, &dialog, follow);
  // Go to: the symbol selected on its diagram (if it is still there) and scrolled into view.
  const auto goToSymbol = [list, diagramHandle] {
    QTreeWidgetItem* row = list->currentItem();
    const OpenDiagram* open = state().diagram(diagramHandle);
    if (!row || !open) return;
    const qint32 symbol = row->data(0, Qt::UserRole).toInt();
    if (!open->document.symbol(symbol)) return;
    DiagramOps::setSelection(diagramHandle, {symbol});
    // A diagram without a view still gets its selection set; only the scrolling is left out.
    if (DiagramView* view = DiagramView::ofDiagram(diagramHandle))
      view->ensureVisible(view->mapToScene(view->symbolViewRect(symbol)).boundingRect());
  };
  QObject::connect(goTo, &QPushButton::clicked, &dialog, goToSymbol);
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, goToSymbol);
  QObject::connect(definition, &QPushButton::clicked, &dialog, [list, diagramHandle] {
    const OpenDiagram* open = state().diagram(diagramHandle);
    if (QTreeWidgetItem* row = list->currentItem(); row && row->data(1, Qt::UserRole).toInt() > 0) {
      // The definition opens for editing only while the diagram is open and itself editable; a
      // closed, read-only or view-only diagram makes it read-only.
      const bool readOnly = !open || open->readOnly || open->viewOnly;
      // The qualified name is needed: inside this class a plain editDefinition would find the
      // member function, not the engine's function that takes a definition id.
      const qint32 rc = qx::engine::editDefinition(row->data(1, Qt::UserRole).toInt(), readOnly, 0);
      if (rc != IME_OK)
        qx::win::MsgBox(rc == IME_DEFOPENFAILED ? QStringLiteral("The definition is open in another editor.")
                                                : QStringLiteral("The definition could not be opened: it may be locked or deleted."),
                        qx::win::vbOKOnly | qx::win::vbExclamation, QStringLiteral("Representational Consistency"));
    }
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  list->setCurrentItem(list->topLevelItem(0));
  // Sets the buttons for the first row before the dialog appears, without relying on the change
  // signal alone.
  follow();
  dialog.resize(560, 320);
  qx::ui::showModal(&dialog, ownerOf(parentWindow));
}

// Asks for the name of a new diagram or definition; every class other than the diagram class
// counts as a definition. Confirming a blank name is the same as cancelling, and *name is written
// only on Ok, trimmed.
EngineDialogs::Answer WindowedEngineDialogs::newItemName(qint32 itemClass, qint32 type, QString* name) {
  const MetaType* t = ency() ? ency()->metamodel().type(itemClass, type) : nullptr;
  const QString kind = itemClass == kDiagramClass ? QStringLiteral("Diagram") : QStringLiteral("Definition");
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmNew") + kind);
  dialog.setWindowTitle(QStringLiteral("New %1").arg(t ? t->name : kind));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Name:")));
  auto* line = new QLineEdit;
  line->setObjectName(QStringLiteral("name"));
  line->setMaxLength(int(kMaxItemNameLength));
  layout->addWidget(line);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted || line->text().trimmed().isEmpty())
    return Answer::Cancel;
  *name = line->text().trimmed();
  return Answer::Ok;
}

// The chosen path is written only on Ok. A dialog accepted without a file counts as Cancel, which
// also protects the call to first().
EngineDialogs::Answer WindowedEngineDialogs::browseEncyclopedia(QString* path) {
  QFileDialog dialog(ownerOf(0), QStringLiteral("Open Encyclopedia"));
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(QStringLiteral("frmBrowseEncyclopedia"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("Encyclopedias (*.qxe);;All files (*)"));
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return Answer::Cancel;
  *path = dialog.selectedFiles().first();
  return Answer::Ok;
}

// Edits a pen in place, and only after OK. showColour decides whether the colour can be changed at
// all; the "Use colour" box needs both flags.
EngineDialogs::Answer WindowedEngineDialogs::pickPen(bool showColour, bool offerColourEnabled, Pen* pen) {
  // Line kinds in the low four bits, widths in the bits above (as symbols draw them).
  static const char* const kinds[] = {"Solid", "Dash", "Dot", "Dash dot", "Dash dot dot", "None"};
  // The position in this table is the shown width less one: widths 1 to 4 stand for 0, 48, 64 and
  // 128. Each value fits the mask 240 used below, clear of the line kind.
  static const qint32 widthBits[] = {0, 48, 64, 128};
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmPenPicker"));
  dialog.setWindowTitle(QStringLiteral("Pen"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* style = new QComboBox;
  style->setObjectName(QStringLiteral("cboStyle"));
  for (const char* k : kinds) style->addItem(QLatin1String(k));
  // The four bits can hold 0 to 15 but only 0 to 5 have a name; a higher kind shows as Solid, and
  // OK then stores Solid.
  style->setCurrentIndex((pen->style & 15) < style->count() ? (pen->style & 15) : 0);
  form->addRow(QStringLiteral("Style"), style);
  auto* width = new QComboBox;
  width->setObjectName(QStringLiteral("cboWidth"));
  // Width bits that match no table entry show as width 1. A style of 322 (256 + 64 + 2) shows as
  // Dot with width 3; choosing Dash and width 2 gives 256 + 48 + 1 = 305, with the 256 kept.
  int widthIndex = 0;
  for (int i = 0; i < 4; ++i) {
    width->addItem(QString::number(i + 1));
    if ((pen->style & 240) == widthBits[i]) widthIndex = i;
  }
  width->setCurrentIndex(widthIndex);
  form->addRow(QStringLiteral("Width"), width);
  // The picker works on this copy, so a colour chosen before the pen dialog is cancelled never
  // reaches the pen.
  qint32 colour = pen->colour;
  // The colour widgets belong to the dialog also when they are not offered (then hidden).
  auto* colourButton = new QPushButton(&dialog);
  colourButton->setObjectName(QStringLiteral("cmdColor"));
  paintSwatch(colourButton, colour);
  QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
    QColorDialog picker(colourOf(colour), &dialog);
    picker.setObjectName(QStringLiteral("frmColor"));
    picker.setOption(QColorDialog::DontUseNativeDialog);
    // The colour picker is modal over the pen dialog, not over the frame, and cancelling it keeps
    // the colour shown so far.
    if (qx::ui::showModal(&picker, &dialog) == QDialog::Accepted) {
      colour = valueOf(picker.currentColor());
      paintSwatch(colourButton, colour);
    }
  });
  auto* enabled = new QCheckBox(QStringLiteral("Use colour"), &dialog);
  enabled->setObjectName(QStringLiteral("chkColorEnabled"));
  enabled->setChecked(pen->colourEnabled);
  if (showColour) form->addRow(QStringLiteral("Colour"), colourButton);
  else colourButton->hide();
  if (showColour && offerColourEnabled) form->addRow(QString(), enabled);
  else enabled->hide();
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted) return Answer::Cancel;
  // Style bits the picker does not show (above the width) stay as they came.
  pen->style = (pen->style & ~qint32(0xFF)) | style->currentIndex() | widthBits[width->currentIndex()];
  // Values that were not offered are not written back, so a caller that hides the colour gets its
  // colour and flag unchanged.
  if (showColour) {
    pen->colour = colour;
    if (offerColourEnabled) pen->colourEnabled = enabled->isChecked();
  }
  return Answer::Ok;
}

// Edits a report query as plain text. A maxLength of 0 or less means no limit; otherwise a longer
// text is cut without a message.
EngineDialogs::Answer WindowedEngineDialogs::editReportQuery(const QString& current, QString* query, qint32 maxLength) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmReportQuery"));
  dialog.setWindowTitle(QStringLiteral("Report Query"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QPlainTextEdit;
  text->setObjectName(QStringLiteral("txtQuery"));
  // Line ends are turned into single LFs for the editor. The replacement runs on a copy, as
  // current is const.
  text->setPlainText(QString(current).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted) return Answer::Cancel;
  // Report queries keep their lines ended by CR LF.
  QString edited = text->toPlainText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // All line ends are LF by now, so none can become CR CR LF. The length limit is applied after
  // this step, so each break counts as two characters: "a", a break and "b" have length 4, and a
  // limit of 3 drops the "b".
  edited.replace(u'\n', QStringLiteral("\r\n"));
  *query = maxLength > 0 ? edited.left(maxLength) : edited;
  return Answer::Ok;
}

// AnyFile lets the user type a name that does not exist yet, and Qt adds the default suffix to a
// name typed without one. Only the path is returned; nothing is written here.
EngineDialogs::Answer WindowedEngineDialogs::saveFile(const QString& title, const QString& filter,
                                                      const QString& defaultSuffix, QString* path) {
  QFileDialog dialog(ownerOf(0), title);
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(QStringLiteral("frmSaveFile"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(defaultSuffix);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return Answer::Cancel;
  *path = dialog.selectedFiles().first();
  return Answer::Ok;
}

// Here the file must exist already, which is the main difference from saveFile. *path keeps its
// value on Cancel.
EngineDialogs::Answer WindowedEngineDialogs::openFile(const QString& title, const QString& filter, QString* path) {
  QFileDialog dialog(ownerOf(0), title);
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(QStringLiteral("frmOpenFile"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return Answer::Cancel;
  *path = dialog.selectedFiles().first();
  return Answer::Ok;
}

// Directory mode makes the selection a folder, and ShowDirsOnly keeps files out of the view.
EngineDialogs::Answer WindowedEngineDialogs::chooseFolder(const QString& title, QString* path) {
  QFileDialog dialog(ownerOf(0), title);
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(QStringLiteral("frmChooseFolder"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (qx::ui::showModal(&dialog, ownerOf(0)) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return Answer::Cancel;
  *path = dialog.selectedFiles().first();
  return Answer::Ok;
}

// The dialog puts the user's choices straight into the caller's printer, so Ok has nothing further
// to hand back. The printer stays the caller's and must outlive the call.
EngineDialogs::Answer WindowedEngineDialogs::choosePrinter(QPrinter* printer) {
  QPrintDialog dialog(printer, ownerOf(0));
  dialog.setObjectName(QStringLiteral("frmPrint"));
  return qx::ui::showModal(&dialog, ownerOf(0)) == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

// Works like choosePrinter: the page layout chosen goes into the printer passed in.
EngineDialogs::Answer WindowedEngineDialogs::pageSetup(QPrinter* printer) {
  QPageSetupDialog dialog(printer, ownerOf(0));
  dialog.setObjectName(QStringLiteral("frmPageSetup"));
  return qx::ui::showModal(&dialog, ownerOf(0)) == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

EngineDialogs::Answer WindowedEngineDialogs::printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(printer, ownerOf(0));
  dialog.setObjectName(QStringLiteral("frmPrintPreview"));
  // Qt emits this signal whenever the preview has to be generated again, for instance after a
  // change of page layout, so paint may run several times and must draw the whole document each
  // time. Capturing it by reference holds because the dialog ends before this method returns.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(p); });
  return qx::ui::showModal(&dialog, ownerOf(0)) == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

// Shows the comparison as a tree of up to three levels, built in one pass from a flat list in
// which a parent line comes before its children.
void WindowedEngineDialogs::showComparison(const QString& title, const QList<ComparisonLine>& lines) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmComparison"));
  dialog.setWindowTitle(title);
  dialog.resize(760, 480);
  auto* layout = new QVBoxLayout(&dialog);
  auto* tree = new QTreeWidget;
  tree->setObjectName(QStringLiteral("differences"));
  tree->setHeaderLabels({QStringLiteral("Change"), QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Before"),
                         QStringLiteral("Now")});
  // The latest item of level 0 and of level 1. Levels 0, 1, 2, 2, 1 give one heading with two
  // children, the first of which has two of its own.
  QTreeWidgetItem* parents[2] = {nullptr, nullptr};
  for (const ComparisonLine& line : lines) {
    // Levels outside 0 to 2 are clamped, which keeps the index into parents in range. A line whose
    // parent level has not occurred yet goes to the top of the tree instead of being lost.
    const int level = qBound(0, line.level, 2);
    QTreeWidgetItem* parent = level == 0 ? nullptr : parents[level - 1];
    auto* item = parent ? new QTreeWidgetItem(parent, line.cells) : new QTreeWidgetItem(tree, line.cells);
    // A heading's text runs across all columns. This can be set only once the item is in the tree,
    // hence after its construction.
    if (level == 0) item->setFirstColumnSpanned(true);
    if (level < 2) parents[level] = item;
  }
  tree->expandAll();
  // Done after expanding, so that nested rows count towards the column widths too.
  for (int c = 0; c < tree->columnCount(); ++c) tree->resizeColumnToContents(c);
  layout->addWidget(tree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  qx::ui::showModal(&dialog, ownerOf(0));
}

}  // namespace qx::engine
