// The property comparison driven as QXUI's callers drive it, on the real main window
// (offscreen) over a fresh copy of the sample encyclopedia: a definition saved twice more is
// compared version against version through the engine's property-history reader; the window
// docks at the right, is photographed, exported as comma-separated text and as a
// spreadsheet (both read back) and printed to a PDF file.
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/display/frmPropCompare.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/commands/CommandHandlers.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/ZipEntry.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

using qx::test::zipEntry;

class PropCompareRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleCompare.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    commandLineOptions().gWorkspacesOn = true;  // as a start without -WSOff sets it
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    previousServices = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    qx::win::MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    setQXUIServiceCalls(previousServices);
    setCommandHandlers(previousHandlers);
    setPaneNeighbours(nullptr);
    objectModelState().gEncyclopedia.reset();
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

  std::shared_ptr<QXUIServiceCalls> previousServices;
  std::shared_ptr<CommandHandlers> previousHandlers;
};

TEST_F(PropCompareRoadTest, TwoSavedVersionsComparedDockedExportedAndPrinted) {
  ASSERT_TRUE(form);
  form->resize(1200, 760);
  form->show();
  QApplication::processEvents();

  // A definition saved twice more: its description changes, then also its letter case.
  const QList<qint32> defs = store().find(qx::engine::ItemFilter{qx::engine::kDefinitionClass, 0, {}, 0});
  ASSERT_FALSE(defs.isEmpty());
  const qint32 id = defs.first();
  qx::engine::ItemRecord record;
  ASSERT_TRUE(store().read(id, &record));
  const QString guid = record.item.guid;
  const QString name = record.item.name;
  const qint32 first = record.item.version;
  for (const char* text : {"Sells to retail stores\r\nin the north", "Sells to Retail stores\r\nin the north"}) {
    qx::engine::ItemRecord next;
    ASSERT_TRUE(store().read(id, &next));
    next.properties.set(QStringLiteral("Description"), QLatin1String(text));
    qx::engine::Error err;
    ASSERT_TRUE(store().save(next, &err)) << err.message.toStdString();
  }

  // QXUI's entry, with the higher version given first: it still shows in column 2.
  const auto ui = qx::com::makePtr<QXUI>();
  ASSERT_EQ(ui->ShowPropertyComparisonAcrossWorkspaces(QStringLiteral("Compare ") + name, 0, guid, first + 2, 0, guid,
                                                       first + 1),
            0)
      << qx::win::MessageBoxService::recorded().size();
  QApplication::processEvents();
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  frmPropCompare* window = form->findChild<frmPropCompare*>();
  ASSERT_TRUE(window);
  ASSERT_NE(window->paneId(), 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->leftVersion(), first + 1);
  qx::ui::Grid* grid = window->fgGrid();
  int description = -1, versionRow = -1;
  for (int r = 1; r < grid->Rows(); ++r) {
    if (grid->TextMatrix(r, 0) == QStringLiteral("Description")) description = r;
    if (grid->TextMatrix(r, 0) == LocalString(701)) versionRow = r;
  }
  ASSERT_GT(description, 0);
  EXPECT_EQ(grid->TextMatrix(description, 1), QStringLiteral("Sells to retail stores in the north"));
  EXPECT_EQ(grid->TextMatrix(description, 2), QStringLiteral("Sells to Retail stores in the north"));
  EXPECT_TRUE(grid->RowData(description).toBool());
  EXPECT_TRUE(grid->cellItalic(description, 2));
  ASSERT_GT(versionRow, 0);
  EXPECT_EQ(grid->TextMatrix(versionRow, 1), QString::number(first + 1));
  EXPECT_EQ(grid->TextMatrix(versionRow, 2), QString::number(first + 2));
  // The pickers of QXUI's entry, filled from the sample's workspace tree.
  auto* picker = window->CommandBars()->ActiveMenuBar()->FindControl(QVariant(), frmPropCompare::CmdLeftPicker);
  ASSERT_TRUE(picker);
  EXPECT_GE(picker->ListCount(), 1);
  EXPECT_GE(picker->ListIndex(), 1);
  saveShot(form, QStringLiteral("propcompare_docked.png"));

  // Exports read back.
  const QString csv = qx::test::testRoot() + QStringLiteral("/compare.csv");
  window->ExportGrid(csv, 1);
  QFile csvFile(csv);
  ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
  const QString csvText = QString::fromUtf8(csvFile.readAll());
  EXPECT_TRUE(csvText.contains(QStringLiteral("Description,Sells to retail stores in the north,Sells to Retail stores in the north\r\n")))
      << csvText.toStdString();
  const QString xlsx = qx::test::testRoot() + QStringLiteral("/compare.xls");
  window->ExportGrid(xlsx, 3);
  const QString strings = QString::fromUtf8(zipEntry(xlsx, "xl/sharedStrings.xml"));
  EXPECT_TRUE(strings.contains(QStringLiteral("Sells to Retail stores in the north"))) << strings.toStdString();
  EXPECT_TRUE(strings.contains(LocalString(612)));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // Printed to a PDF file.
  const QString pdf = qx::test::testRoot() + QStringLiteral("/compare.pdf");
  window->setPrintToFile(pdf);
  window->PrintCompareGrid();
  QFile pdfFile(pdf);
  ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF"));
  EXPECT_GT(pdfFile.size(), 1000);

  // The list of one version, docked beside it.
  ASSERT_EQ(ui->ShowProperties(QString(), 0, guid, first + 2, 0), 0);
  QApplication::processEvents();
  EXPECT_EQ(form->findChildren<frmPropCompare*>().size(), 2);
  saveShot(form, QStringLiteral("propcompare_list.png"));
}

}  // namespace
}  // namespace qx::main::test
