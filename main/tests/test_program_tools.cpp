// The Tools menu's commands in the real program, with a copy of the sample open: a report of the
// selected symbols in a grid window, Check finding a fault planted in the store and Repair mending
// it (and taking it back), Rename Items renaming the selected symbols in the store after a save,
// Compare Diagrams listing the differences in the comparison window, and Item History opening
// the history pane on the selected symbol's definition.
#include "main/tests/ProgramFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/frmDisplay.h"
#include "main/history/HistoryFilter.h"
#include "main/history/frmObjectHistory.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/startup/BrowserActions.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/grid/Grid.h"

#include <QDeadlineTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QUndoStack>

namespace qx::main::test {
namespace {

using engine::EngineState;

class ProgramToolsTest : public ProgramFixture {
 protected:
  void TearDown() override {
    qx::ui::PromptService::setPresenter({});
    ProgramFixture::TearDown();
  }

  QXToolbar* toolbar() const { return state().gMainForm->ATB(); }
  static engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

  // Clicks the tool once the main window's ticks have turned it on; false (with the reason it
  // is off) when it stays off.
  bool clickTool(const QString& name) {
    qx::com::Ptr<QXToolbarTool> tool;
    for (QDeadlineTimer late(5000); !late.hasExpired();) {
      settle(50);
      ApplyPendingToolUpdates();
      tool = toolbar()->Tools()->item(name);
      if (tool && tool->Enabled()) break;
    }
    if (!tool || !tool->Enabled()) {
      ADD_FAILURE() << name.toStdString() << " is off: " << (tool ? tool->DisabledReason().toStdString() : "no tool");
      return false;
    }
    tool->Control()->Execute();
    settle(200);
    return true;
  }

  // The grid window a click opened (null when none did).
  frmDisplay* gridAfter(const QString& tool) {
    const QList<frmDisplay*> before = mainWindow()->findChildren<frmDisplay*>();
    if (!clickTool(tool)) return nullptr;
    for (frmDisplay* f : mainWindow()->findChildren<frmDisplay*>())
      if (!before.contains(f)) return f;
    return nullptr;
  }

  // The grid's rows, each the texts of its visible columns joined by "|".
  static QStringList rows(frmDisplay* display) {
    QStringList out;
    qx::ui::Grid* g = display->fgGrid();
    for (int r = 0; r < g->Rows(); ++r) {
      QStringList cells;
      for (int c = 1; c < g->Cols(); ++c)
        if (!g->ColHidden(c)) cells << g->TextMatrix(r, c);
      out << cells.join(u'|');
    }
    return out;
  }

  // Opens the diagram in a window of the program, as the explorer does, and selects its first
  // two nodes; the view, or null.
  engine::DiagramView* openWithTwoNodesSelected(qint32 diagramId) {
    if (!OpenItemFromBrowser(kItemKindDiagram, 0, diagramId, false, true, 0)) return nullptr;
    settle(300);
    QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    engine::DiagramView* view = nullptr;
    for (engine::DiagramView* v : sub ? sub->findChildren<engine::DiagramView*>() : QList<engine::DiagramView*>())
      if (v->diagram() && v->diagram()->document.ddId() == diagramId) view = v;
    if (!view) return nullptr;
    QList<qint32> nodes;
    for (const engine::DiagramSymbol& s : view->diagram()->document.symbols())
      if (!s.isLine() && s.ddId() && nodes.size() < 2) nodes << s.handle;
    engine::DiagramOps::setSelection(view->diagram()->handle, nodes);
    view->setFocus(Qt::OtherFocusReason);
    settle(200);
    return view;
  }
};

// A report of the selected symbols lists them in a grid window; Compare Diagrams shows the
// current diagram against the one chosen in the comparison window, with a row per difference.
TEST_F(ProgramToolsTest, SymbolReportAndCompareDiagramsShowTheirRows) {
  ASSERT_NE(startWithSample(), nullptr);
  const qint32 diagramId = diagramWithSymbols();
  engine::DiagramView* view = openWithTwoNodesSelected(diagramId);
  ASSERT_NE(view, nullptr);
  QStringList selected;
  for (const qint32 h : view->diagram()->selection) selected << view->diagram()->document.symbol(h)->record.item.name;
  ASSERT_EQ(selected.size(), 2);

  frmDisplay* report = gridAfter(QStringLiteral("QXIDM_349"));
  ASSERT_NE(report, nullptr) << "Symbol Report opened no grid window";
  const QStringList lines = rows(report);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "Type|Name|Identity");
  EXPECT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
  for (const QString& name : selected)
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.section(u'|', 1, 1) == name; }))
        << name.toStdString() << " is not in\n" << lines.join('\n').toStdString();

  // The other diagram is the one the list offers first; the window's rows are read as it shows.
  QString offered;
  qx::ui::PromptService::setPresenter([&](const qx::ui::PromptRequest& r) {
    if (r.kind != qx::ui::PromptRequest::List || r.items.isEmpty()) return qx::ui::PromptAnswer{};
    offered = r.items.first().first;
    return qx::ui::PromptAnswer{true, r.items.first().first, r.items.first().second};
  });
  QStringList shown;
  script[QStringLiteral("frmComparison")] = [&](QDialog* d) {
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("differences"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      QStringList cells;
      for (int c = 0; c < tree->columnCount(); ++c) cells << (*it)->text(c);
      shown << cells.join(u'|');
    }
    d->findChild<QAbstractButton*>(QStringLiteral("cmdClose"))->click();
  };
  ASSERT_TRUE(clickTool(QStringLiteral("QXIDM_228")));
  ASSERT_FALSE(offered.isEmpty()) << "no diagram was offered";
  ASSERT_FALSE(shown.isEmpty()) << "no comparison window";
  const QString diagramName = view->diagram()->document.record().item.name;
  EXPECT_TRUE(shown.first().startsWith(QStringLiteral("\"%1\" against").arg(diagramName))) << shown.first().toStdString();
  // Each symbol of this diagram that the other has not is a row of its own.
  for (const QString& name : selected) {
    const bool listed = std::any_of(shown.cbegin(), shown.cend(), [&](const QString& l) {
      return l.section(u'|', 2, 2) == name && l.startsWith(QStringLiteral("Only in \"%1\"").arg(diagramName));
    });
    const bool inOther = std::any_of(shown.cbegin(), shown.cend(), [&](const QString& l) { return l.section(u'|', 2, 2) == name; });
    EXPECT_TRUE(listed || !inOther) << name.toStdString() << "\n" << shown.join('\n').toStdString();
  }
}

// A symbol whose definition was taken from it in the store: Check lists it, Repair gives it its
// definition back, and choosing the made repair again takes it back.
TEST_F(ProgramToolsTest, CheckFindsAPlantedFaultAndRepairMendsItAndTakesItBack) {
  ASSERT_NE(startWithSample(), nullptr);
  const qint32 diagramId = diagramWithSymbols();
  const engine::Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  qint32 symbol = 0, definition = 0;
  for (const qint32 id : store().symbolsOf(diagramId)) {
    engine::Item item;
    store().read(id, &item);
    const engine::MetaType* t = mm.type(engine::kSymbolClass, item.type);
    const QList<qint32> defs = store().related(engine::kRelDefinedBy, id);
    if (t && t->definedByType && t->represents == engine::kRepresentsNode && defs.size() == 1 && !item.name.isEmpty()) {
      symbol = id;
      definition = defs.first();
      break;
    }
  }
  ASSERT_NE(symbol, 0) << "no symbol of the sample depicts a definition";
  ASSERT_TRUE(store().deleteRelation(engine::kRelDefinedBy, symbol, definition));

  frmDisplay* found = gridAfter(QStringLiteral("QXIDM_326"));
  ASSERT_NE(found, nullptr) << "Check opened no grid window";
  const QStringList lines = rows(found);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "Item|Problem|Repair");
  const QString marker = QStringLiteral("(%1) has no ").arg(symbol);
  const auto planted = std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(marker); });
  ASSERT_NE(planted, lines.cend()) << lines.join('\n').toStdString();
  EXPECT_TRUE(planted->section(u'|', 2).startsWith(u"Make the ")) << planted->toStdString();

  // Repair offers that finding's repair: chosen, the symbol depicts its definition again.
  engine::Item symbolItem;
  ASSERT_TRUE(store().read(symbol, &symbolItem));
  const QString repairText = QStringLiteral("\"%1\" for the symbol").arg(symbolItem.name);
  QStringList offered;
  qx::ui::PromptService::setPresenter([&](const qx::ui::PromptRequest& r) {
    offered.clear();
    for (const auto& [text, number] : r.items) {
      offered << text;
      if (number >= 0 && text.contains(repairText)) return qx::ui::PromptAnswer{true, text, number};
    }
    return qx::ui::PromptAnswer{};
  });
  ASSERT_TRUE(clickTool(QStringLiteral("QXIDM_327")));
  EXPECT_EQ(store().related(engine::kRelDefinedBy, symbol), QList<qint32>{definition}) << offered.join('\n').toStdString();
  ASSERT_TRUE(clickTool(QStringLiteral("QXIDM_327")));
  EXPECT_TRUE(store().related(engine::kRelDefinedBy, symbol).isEmpty()) << "the repair was not taken back";
}

// Rename Items renames the selected symbols after its preview, as one step, and the save keeps
// the names in the store; Item History opens the history pane on the selected symbol's
// definition.
TEST_F(ProgramToolsTest, RenameItemsReachesTheStoreAndItemHistoryOpensThePane) {
  ASSERT_NE(startWithSample(), nullptr);
  const qint32 diagramId = diagramWithSymbols();
  engine::DiagramView* view = openWithTwoNodesSelected(diagramId);
  ASSERT_NE(view, nullptr);
  const qint32 handle = view->diagram()->handle;
  QList<qint32> ids;
  QStringList before;
  for (const qint32 h : view->diagram()->selection) {
    ids << view->diagram()->document.symbol(h)->ddId();
    before << view->diagram()->document.symbol(h)->record.item.name;
  }
  ASSERT_EQ(ids.size(), 2);

  qx::ui::PromptService::setPresenter([](const qx::ui::PromptRequest& r) {
    return r.kind == qx::ui::PromptRequest::Input ? qx::ui::PromptAnswer{true, QStringLiteral("Renamed *"), 0}
                                                  : qx::ui::PromptAnswer{};
  });
  qsizetype previewRows = 0;
  script[QStringLiteral("frmComparison")] = [&](QDialog* d) {
    previewRows = d->findChild<QTreeWidget*>(QStringLiteral("differences"))->topLevelItem(0)->childCount();
    d->findChild<QAbstractButton*>(QStringLiteral("cmdClose"))->click();
  };
  const qsizetype stepsBefore = view->undoStack()->count();
  ASSERT_TRUE(clickTool(QStringLiteral("QXIDM_131")));
  EXPECT_EQ(previewRows, 2) << "the preview does not list both symbols";
  EXPECT_EQ(view->undoStack()->count(), stepsBefore + 1) << "the renames are not one undo step";
  qint32 saved = 0;
  ASSERT_TRUE(EngineState::instance().saveDiagram(handle, &saved));
  settle();
  for (qsizetype i = 0; i < ids.size(); ++i)
    EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(ids[i])),
              QStringLiteral("Renamed ") + before[i]);

  // Item History: the pane opens on the definition the first selected symbol depicts.
  engine::DiagramOps::setSelection(handle, {view->diagram()->selection.value(0)});
  settle();
  const engine::DiagramSymbol* first = view->diagram()->document.symbol(view->diagram()->selection.value(0));
  ASSERT_NE(first, nullptr);
  const qint32 expected = first->definitionId ? first->definitionId : first->ddId();
  ASSERT_TRUE(clickTool(QStringLiteral("QXIDM_428")));
  EXPECT_TRUE(commandBarsState().gObjectHistoryPaneOpen) << "no history pane";
  frmObjectHistory* pane = mainWindow()->findChild<frmObjectHistory*>();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetHistoryFilter().CONTEXT(), HistoryFilter::enuContextSelectedItem);
  EXPECT_TRUE(pane->GetHistoryFilter().xml().contains(QStringLiteral("\"%1\"").arg(expected)))
      << pane->GetHistoryFilter().xml().toStdString();
}

}  // namespace
}  // namespace qx::main::test
