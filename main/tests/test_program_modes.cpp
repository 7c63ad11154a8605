// The program's real main window with the real engines over a copy of the sample: the Modes
// band follows the active diagram and puts it into the mode picked, which the diagram keeps;
// Verify and Assert relations of the views explorer report in an output window.
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandHandlers.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/engine/diagram/DiagramModes.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/win/Menus.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::byRef;
using qx::engine::EngineState;

constexpr qint32 kPhysicalDataModel = 71;
constexpr qint32 kEntity = 40, kTable = 45;
constexpr qint32 kStringMainSection = 55025, kStringModeKey = 56389;

void settle(int ms = 120) {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(ms / 6);
  }
}

class ProgramModesTest : public RealMainWindowTest {
 protected:
  void TearDown() override {
    // The properties form the commands made has no owner here (the program's way out releases
    // it): it goes with the test.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (FormClassOf(w).startsWith(u"FDetail")) delete w;
    RealMainWindowTest::TearDown();
  }
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleModes.qxe"));
    // The main Application object and the command handlers, as start-up makes them; the
    // encyclopedia's opening told to the shell, as the engine tells it.
    objectModelState().gApplication = qx::com::makePtr<Application>();
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    state().gStartupDone = true;  // the dispatcher takes clicks once start-up has ended
    qx::com::makePtr<QXUI>()->EncyOpen();
    ASSERT_TRUE(objectModelState().gEncyclopedia);
    setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
    setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    form->resize(1300, 850);
    form->show();
    settle();
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setViewsExplorerCalls(nullptr);
    setBrowserCalls(nullptr);
    setCommandHandlers(previousHandlers);
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    form.clear();
  }

  // Events run, and the main window's tick applies what they marked (tool states, bands).
  void settle() {
    for (int i = 0; i < 3; ++i) {
      test::settle(40);
      form->MenuTimer_Timer();
    }
    test::settle(40);
  }

  std::shared_ptr<CommandHandlers> previousHandlers;

  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  static const qx::engine::Metamodel& metamodel() { return EngineState::instance().encyclopedia()->metamodel(); }

  // The Modes combo of the command bars: the combo that lists the modes.
  QComboBox* modesCombo() const {
    for (QComboBox* c : form->findChildren<QComboBox*>())
      if (c->findText(QStringLiteral("Logical")) >= 0 && c->findText(QStringLiteral("Physical")) >= 0) return c;
    return nullptr;
  }
  static qx::engine::DiagramView* viewOf(qint32 window) {
    return qobject_cast<qx::engine::DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(window)));
  }
  static bool drawn(qint32 window, qint32 symbol) {
    qx::engine::DiagramView* view = viewOf(window);
    const qx::engine::DiagramItem* item = view ? view->item(symbol) : nullptr;
    return item && item->isVisible();
  }
  static bool drawTool(qint32 command) {
    const qx::win::HMENU draw = qx::engine::EngineMenus::instance().popup(QStringLiteral("Draw"));
    return draw && qx::win::GetMenuState(draw, qx::win::UINT(command), qx::win::MF_BYCOMMAND) != qx::win::UINT(-1);
  }
  static QString storedModeOfType() {
    return GetIni(LocalString(kStringMainSection), LocalString(kStringModeKey) + QString::number(kPhysicalDataModel),
                  QString());
  }
  static QString modeOf(qint32 window) {
    const qx::engine::OpenDiagram* d = EngineState::instance().diagram(window);
    return d ? qx::engine::DiagramModes::modeOf(metamodel(), d->document) : QString();
  }

  // The text of the output windows shown since the test began.
  static QString outputText() {
    QString text;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* display = qobject_cast<frmDisplay*>(w); display && display->RTFBox())
        text += display->RTFBox()->Text() + u'\n';
    return text;
  }
  // The views explorer's tree, with every type below its collections read, and the row of an item.
  static qx::engine::QXViewBrowser* viewsExplorer() {
    OpenViewsExplorer(0);
    QApplication::processEvents();
    auto* f = qobject_cast<FViewBrowser*>(qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(1)));
    return f ? dynamic_cast<qx::engine::QXViewBrowser*>(f->control()) : nullptr;
  }
  static QModelIndex rowOf(qx::engine::QXViewBrowser* ctl, qint32 ddId, const QModelIndex& parent = {}) {
    qx::engine::TreeBrowserModel* model = ctl->model();
    while (model->canFetchMore(parent)) model->fetchMore(parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex at = model->index(r, 0, parent);
      const qx::engine::TreeBrowserModel::Node* n = model->node(at);
      if (n && n->kind == qx::engine::TreeBrowserModel::Item && n->ddId == ddId) return at;
      if (n && n->kind != qx::engine::TreeBrowserModel::Item)
        if (const QModelIndex found = rowOf(ctl, ddId, at); found.isValid()) return found;
    }
    return {};
  }
};

TEST_F(ProgramModesTest, TheModesBandPutsTheDiagramIntoAModeItKeeps) {
  // A data model drawn in a window: the Modes band offers its type's modes, the default first.
  QVariant window = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateDiagram", {QStringLiteral("Warehouse"), kPhysicalDataModel, byRef(window)}).toInt(), 0);
  const qint32 h = window.toInt();
  ASSERT_GT(h, 0);
  QVariant handle = h, table = 0, entity = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateSymbol", {byRef(handle), QStringLiteral("T_STOCK"), kTable, byRef(table)}).toInt(), 0);
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateSymbol", {byRef(handle), QStringLiteral("Stock"), kEntity, byRef(entity)}).toInt(), 0);
  settle();
  QComboBox* combo = modesCombo();
  ASSERT_NE(combo, nullptr) << "no Modes combo";
  EXPECT_TRUE(combo->isVisible());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(combo->currentText(), "Physical");
  EXPECT_EQ(modeOf(h), "Physical");
  EXPECT_TRUE(drawn(h, table.toInt()));
  EXPECT_FALSE(drawn(h, entity.toInt()));
  EXPECT_TRUE(drawTool(11000 + kTable));
  EXPECT_FALSE(drawTool(11000 + kEntity));

  // Logical picked in the combo, as the user picks it: the view draws the entities, the Draw
  // menu offers them, and the choice is the type's from now on.
  combo->setCurrentIndex(combo->findText(QStringLiteral("Logical")));
  emit combo->activated(combo->currentIndex());
  settle();
  EXPECT_EQ(modeOf(h), "Logical");
  EXPECT_FALSE(drawn(h, table.toInt()));
  EXPECT_TRUE(drawn(h, entity.toInt()));
  EXPECT_TRUE(drawTool(11000 + kEntity));
  EXPECT_FALSE(drawTool(11000 + kTable));
  EXPECT_EQ(storedModeOfType(), "Logical");
  saveShot(form, "modes-band-logical.png");

  // Saved, closed, and opened again while the type's last choice is Physical: the diagram
  // comes back in the mode it keeps, and the band says so.
  QVariant id = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXSaveDiagram", {byRef(handle), byRef(id)}).toInt(), 0);
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCloseDiagram", {byRef(handle)}).toInt(), 0);
  settle();
  WriteIni(LocalString(kStringMainSection), LocalString(kStringModeKey) + QString::number(kPhysicalDataModel),
           QStringLiteral("Physical"));
  QVariant reopened = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXOpenDiagram", {byRef(id), byRef(reopened)}).toInt(), 0);
  settle();
  const qint32 again = reopened.toInt();
  EXPECT_EQ(modeOf(again), "Logical");
  const qx::engine::OpenDiagram* d = EngineState::instance().diagram(again);
  ASSERT_NE(d, nullptr);
  qint32 entityAgain = 0;
  for (const qx::engine::DiagramSymbol& s : d->document.symbols())
    if (s.type() == kEntity) entityAgain = s.handle;
  EXPECT_TRUE(drawn(again, entityAgain));
  combo = modesCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "Logical");
}

TEST_F(ProgramModesTest, VerifyAndAssertRelationsReportInAnOutputWindow) {
  const qint32 erp = store().findByName(qx::engine::kDefinitionClass, 40, QStringLiteral("ERP"));
  const qint32 platform = store().findByName(qx::engine::kDiagramClass, 2, QStringLiteral("Order Platform"));
  ASSERT_TRUE(erp && platform);
  // The ERP has no owner, which an application system must have, and its host is drawn on the
  // diagram but not written down.
  qx::engine::ItemRecord rec;
  ASSERT_TRUE(store().read(erp, &rec));
  rec.properties.set(QStringLiteral("Hosted On"), QString());
  ASSERT_TRUE(store().save(rec));

  qx::engine::QXViewBrowser* explorer = viewsExplorer();
  ASSERT_NE(explorer, nullptr);
  const QModelIndex erpRow = rowOf(explorer, erp);
  ASSERT_TRUE(erpRow.isValid()) << "the ERP is not in the views explorer";
  explorer->select(erpRow);
  explorer->runCommand(36);  // Verify
  settle();
  const QString verified = outputText();
  EXPECT_TRUE(verified.contains(u"1 item(s) checked, 1 problem(s) found")) << verified.toStdString();
  EXPECT_TRUE(verified.contains(u"Application System \"ERP\"")) << verified.toStdString();
  EXPECT_TRUE(verified.contains(u"the required property \"Owner\" is empty")) << verified.toStdString();
  saveShot(form, "verify-output.png");

  const QModelIndex diagramRow = rowOf(explorer, platform);
  ASSERT_TRUE(diagramRow.isValid()) << "the Order Platform is not in the views explorer";
  explorer->select(diagramRow);
  explorer->runCommand(37);  // Assert Relations
  settle();
  const QString asserted = outputText();
  EXPECT_TRUE(asserted.contains(u"Assert relations: 1 relation(s) written.")) << asserted.toStdString();
  EXPECT_TRUE(asserted.contains(u"\"Hosted On\" now names Server \"Application Server\"")) << asserted.toStdString();
  QString hostedOn;
  ASSERT_TRUE(store().read(erp, &rec));
  store().propertyValue(rec, QStringLiteral("Hosted On"), &hostedOn);
  EXPECT_EQ(hostedOn, "Application Server");
}

}  // namespace
}  // namespace qx::main::test
