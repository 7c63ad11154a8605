// The attribute dialog of a diagram in the real program, in this process: the process entry,
// the sample copy opened, a diagram opened in its window, the properties pane opened from its
// command, and its "Advanced..." button clicked as a user does. The engine's dialog shows the
// diagram's fields and the properties of its type; what the user changed is in the diagram,
// which turns dirty, and after the diagram's save in the encyclopedia's file.
#include "main/shell/ShellState.h"
#include "main/tests/ProgramRunFixture.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PendingSelection.h"
#include "main/startup/BrowserActions.h"

#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"

#include QX_ATTRIBUTES_TEST_PATHS

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

#include <sqlite3.h>

namespace qx::main::test {
namespace {

using engine::DiagramView;
using engine::EngineState;

// The stored values of a property of the item in the encyclopedia's file, read through a
// connection of its own (one per workspace that holds the item).
QStringList storedValues(const QString& file, qint32 ddId, const QString& name) {
  sqlite3* db = nullptr;
  QStringList values;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Value FROM Properties WHERE ddId = ?1 AND Name = ?2", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_int(st, 1, ddId);
      const QByteArray n = name.toUtf8();
      sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return values;
}

class ProgramAttributesTest : public ProgramRunTest {
 protected:
  ProgramAttributesTest() : ProgramRunTest(QX_PROGRAM, QX_SAMPLE) {}

  void armDialogs() override {
    qx::ui::onNextModalDialog([this](QDialog* d) {
      armDialogs();
      const QString name = d->objectName();
      seen << name;
      if (name == u"frmLogin") {
        d->findChild<QLineEdit*>("auditId")->setText("SAMPLE");
        d->findChild<QLineEdit*>("password")->setText("attributes-password");
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmOpenEncyclopedia" && !opened) {
        opened = true;
        d->findChild<QAbstractButton*>("optFile")->click();
        d->findChild<QLineEdit*>("filePath")->setText(sample);
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmChooseWorkspace") {
        d->findChild<QAbstractButton*>("cmdOK")->click();
      } else if (name == u"frmEditAttributes" && attributes) {
        attributes(d);
      } else if (name == u"frmRepConInconsistencies" && inconsistencies) {
        inconsistencies(d);
      } else {
        d->reject();
      }
    });
  }

  QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(state().gMainForm.data()); }

  DiagramView* open(qint32 diagramId) {
    if (!OpenItemFromBrowser(kItemKindDiagram, 0, diagramId, false, true, 0)) return nullptr;
    DiagramView* found = nullptr;
    QTest::qWaitFor(
        [&] {
          QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
          QMdiSubWindow* w = area ? area->activeSubWindow() : nullptr;
          for (DiagramView* v : w ? w->findChildren<DiagramView*>() : QList<DiagramView*>())
            if (v->isVisible() && v->diagram() && v->diagram()->document.ddId() == diagramId) found = v;
          return found != nullptr;
        },
        20000);
    return found;
  }

  // The properties pane's "Advanced..." button, once it is shown and on.
  QPushButton* advancedButton() const {
    QPushButton* found = nullptr;
    QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            for (QPushButton* b : top->findChildren<QPushButton*>())
              if (b->text() == u"Advanced..." && b->isVisible() && b->isEnabled()) found = b;
          return found != nullptr;
        },
        20000);
    return found;
  }

  bool opened = false;
  std::function<void(QDialog*)> attributes, inconsistencies;
  QStringList seen;  // the names of the modal dialogs shown, in order
};

TEST_F(ProgramAttributesTest, AdvancedOnADiagramEditsItsPropertiesWhichItsSaveStores) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";

  // A diagram whose type has a visible property the user may write as text.
  qint32 diagramId = 0;
  QString property;
  for (const qint32 id : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
    engine::Item item;
    if (!ency->store().read(id, &item)) continue;
    const engine::MetaType* type = ency->metamodel().type(1, item.type);
    for (const engine::MetaProperty& p : type ? type->properties : QList<engine::MetaProperty>())
      if (p.isVisible() && !p.isReadOnly() && p.editType == engine::kEditText && p.valueList.isEmpty() &&
          p.editLength >= 40 && property.isEmpty())
        property = p.name, diagramId = id;
    if (diagramId) break;
  }
  ASSERT_TRUE(diagramId) << "no diagram type of the sample has a text property";
  // Selected in the explorer (its focus change makes it the pending selection), then opened.
  engine::Item diagramItem;
  ASSERT_TRUE(ency->store().read(diagramId, &diagramItem));
  SetPendingSelection(1, diagramItem.type, diagramId);
  DiagramView* view = open(diagramId);
  ASSERT_NE(view, nullptr) << "the diagram did not open in a window";
  const QString diagramName = view->diagram()->document.record().item.name;

  // The properties pane, opened by its command, shows the diagram with its Advanced button.
  shellState().gShowPropertiesRequest = true;
  QPushButton* advanced = advancedButton();
  ASSERT_NE(advanced, nullptr) << "the properties pane shows no Advanced button for the diagram";

  // Advanced: the dialog shows the diagram's fields and its type's properties in a grid; the
  // property is changed and saved.
  const QString value = QStringLiteral("Set in the attribute dialog");
  bool shown = false;
  attributes = [&](QDialog* d) {
    shown = true;
    auto* grid = d->findChild<QTreeWidget*>(QStringLiteral("grdAttributes"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    EXPECT_EQ(grid->topLevelItem(0)->text(0), u"Fields");
    EXPECT_EQ(grid->topLevelItem(1)->text(0), u"Properties");
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("name"))->text(), diagramName);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("field:Id"))->text(), QString::number(diagramId));
    EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("field:Type"))->isReadOnly());
    QWidget* editor = d->findChild<QWidget*>(QStringLiteral("property:") + property);
    ASSERT_NE(editor, nullptr) << "no editor for " << property.toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(value);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) text->setPlainText(value);
    if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
      d->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/attributes.png"));
    d->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
  };
  advanced->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 20000)) << "Advanced showed no attribute dialog";
  settle(100);
  QString inMemory;
  ency->store().propertyValue(view->diagram()->document.record(), property, &inMemory);
  EXPECT_EQ(inMemory, value);
  EXPECT_TRUE(view->diagram()->document.isDirty()) << "the diagram did not turn dirty";
  // The properties pane shows the value the dialog set.
  bool paneShows = false;
  for (QTableWidget* table : advanced->window()->findChildren<QTableWidget*>())
    for (int r = 0; r < table->rowCount(); ++r)
      paneShows = paneShows || (table->item(r, 1) && table->item(r, 1)->text() == value);
  EXPECT_TRUE(paneShows) << "the properties pane still shows the stored value";
  EXPECT_FALSE(storedValues(sample, diagramId, property).contains(value)) << "stored before the diagram's save";

  // Cancel changes nothing.
  shown = false;
  attributes = [&](QDialog* d) {
    shown = true;
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Not kept"));
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  };
  advanced->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 20000));
  EXPECT_EQ(view->diagram()->document.record().item.name, diagramName);

  // The diagram's save stores the property.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  view->setFocus(Qt::OtherFocusReason);
  QAction* save = menuAction(window, QStringLiteral("File"), QStringLiteral("Save Diagram"));
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isEnabled());
  save->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return storedValues(sample, diagramId, property).contains(value); }, 20000))
      << "the saved diagram does not hold the property";
}

// The inconsistencies of a diagram's symbols with their definitions, asked for as a macro does
// (Diagram.ShowRepConInconsistencies), are listed in a window from which the user goes to each
// symbol and opens its definition.
TEST_F(ProgramAttributesTest, TheInconsistenciesOfADiagramAreListedWithAWayToEachSymbol) {
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  settle();
  engine::Encyclopedia* ency = EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr) << "the sample did not open";

  // The diagram with most symbols, opened; one node that depicts a definition of its own name.
  qint32 diagramId = 0;
  qsizetype most = 0;
  for (const qint32 id : ency->store().find(engine::ItemFilter{1, 0, {}, 0}))
    if (ency->store().symbolsOf(id).size() > most) most = ency->store().symbolsOf(id).size(), diagramId = id;
  DiagramView* view = open(diagramId);
  ASSERT_NE(view, nullptr) << "the diagram did not open in a window";
  const engine::DiagramSymbol* symbol = nullptr;
  for (const engine::DiagramSymbol& s : view->diagram()->document.symbols()) {
    engine::Item definition;
    if (!symbol && !s.isLine() && s.definitionId && ency->store().read(s.definitionId, &definition) &&
        definition.name == s.record.item.name)
      symbol = &s;
  }
  ASSERT_NE(symbol, nullptr) << "no symbol depicts a definition";
  const qint32 handle = symbol->handle, definitionId = symbol->definitionId;
  const QString symbolName = symbol->record.item.name;

  // Consistent: the user is told so.
  const QVariant diagram = qx::com::call(objectModelState().gEncyclopedia.get(), "GetCurrentDiagram");
  qx::com::call(diagram, "ShowRepConInconsistencies");
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().contains(u"agrees with its definition")) << messages.last().toStdString();

  // The definition renamed (as another session would): the symbol is listed, Go To selects it,
  // Open Definition opens the definition's editor.
  engine::ItemRecord record;
  ASSERT_TRUE(ency->store().read(definitionId, &record));
  record.item.name = symbolName + QStringLiteral(" (renamed)");
  engine::Error error;
  ASSERT_TRUE(ency->store().save(record, &error)) << error.message.toStdString();
  engine::DiagramOps::clearSelection(view->diagramHandle());
  bool listed = false;
  inconsistencies = [&](QDialog* d) {
    listed = true;
    auto* list = d->findChild<QTreeWidget*>(QStringLiteral("lstInconsistencies"));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == symbolName) row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr) << "the symbol is not listed";
    EXPECT_EQ(row->text(1), record.item.name);
    list->setCurrentItem(row);
    d->findChild<QPushButton*>(QStringLiteral("cmdGoTo"))->click();
    EXPECT_EQ(view->diagram()->selection, QList<qint32>{handle}) << "Go To did not select the symbol";
    auto* definition = d->findChild<QPushButton*>(QStringLiteral("cmdDefinition"));
    ASSERT_TRUE(definition->isEnabled());
    definition->click();  // the editor is shown and cancelled (armDialogs)
    EXPECT_TRUE(seen.contains(u"frmEditDefinition")) << seen.join(u' ').toStdString();
    if (const QByteArray folder = qgetenv("QX_SCREENSHOTS"); !folder.isEmpty())
      window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/inconsistencies-window.png")),
          d->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/inconsistencies.png"));
    d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
  };
  qx::com::call(diagram, "ShowRepConInconsistencies");
  EXPECT_TRUE(listed) << "no list of inconsistencies was shown";
}

}  // namespace
}  // namespace qx::main::test
