// Encyclopedia.CRRef and CRRefWarningOn on the real main window's toolbar (offscreen): the
// repository's "CRRefIsPlainText" row, read through the ado layer from the repository that the
// engine's connection string names, chooses between the typed reference and the one from the list.
#include "main/objectmodel/Encyclopedia.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/engine/EncyConnection.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// Checks which toolbar tools CRRef and CRRefWarningOn read, with the real main window loaded and
// its tools given known values. repositoryWithRow builds a repository file with the wanted
// CRRefIsPlainText row and makes the recording engine answer with its connection string; an
// Encyclopedia then follows that string to the row. With "1" the reference is the text of
// QXIDM_10055 and the warning follows QXIDM_10056; with "0" or no row the reference comes from
// QXIDM_10053 and the warning is off.
class CRRefWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    state().gImfEngine = imf;
  }
  void TearDown() override {
    state().gImfEngine.reset();
    MainWindowTest::TearDown();
  }

  // A repository whose QXProperties row says `value` (no row for a null value).
  void repositoryWithRow(const QString& file, const QVariant& value) {
    qx::engine::Error err;
    auto repository = qx::engine::Encyclopedia::create(file, {}, &err);
    ASSERT_TRUE(repository) << err.message.toStdString();
    // Removed first, so that a null value leaves the repository without the row whatever create
    // put there.
    repository->connection().exec(QStringLiteral("DELETE FROM QXProperties WHERE Name = ?"),
                                  {QStringLiteral("CRRefIsPlainText")});
    if (!value.isNull()) ASSERT_TRUE(repository->setProperty(QStringLiteral("CRRefIsPlainText"), value.toString()));
    // Taken before the repository is closed and captured by value, because the engine is asked for
    // it only later.
    const QString connect = repository->connectionString();
    repository.reset();
    imf->answer(QStringLiteral("QXGetEncyConnectionString"), [connect](QVariantList& a) {
      a[0] = connect;
      return 0;
    });
  }

  static QXToolbarTool* tool(const QString& name) {
    // The temporary reference ends here, so the raw pointer is good only while the toolbar keeps
    // the tool.
    return mainToolbarCalls().MainToolbar()->Tools()->Item(name).ptr<QXToolbarTool>().get();
  }

  qx::com::Ptr<qx::engine::RecordingImfEngine> imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
};

TEST_F(CRRefWindowTest, TheReferenceAndTheWarningFollowTheToolsTheRepositoryChooses) {
  tool(QStringLiteral("QXIDM_10055"))->setText(QStringLiteral("CR-42 typed"));
  tool(QStringLiteral("QXIDM_10053"))->setText(QStringLiteral("LIST-7"));
  // Stays checked through the whole loop, so the False of the list cases can come only from the
  // row.
  tool(QStringLiteral("QXIDM_10056"))->setChecked(true);
  struct Case {
    const char* file;
    QVariant row;
    const char* reference;
    bool warning;
  };
  for (const Case& c : {Case{"plain.qxe", QStringLiteral("1"), "CR-42 typed", true},
                        Case{"list.qxe", QStringLiteral("0"), "LIST-7", false},
                        Case{"none.qxe", QVariant(), "LIST-7", false}}) {
    repositoryWithRow(qx::test::testRoot() + QLatin1Char('/') + QLatin1String(c.file), c.row);
    auto ency = qx::com::makePtr<Encyclopedia>();  // the answer is kept per object
    EXPECT_EQ(ency->CRRef(), QString::fromUtf8(c.reference)) << c.file;
    EXPECT_EQ(ency->CRRefWarningOn(), c.warning) << c.file;
  }
  // With the row at "1" the warning follows this tool: unchecked gives False where plain.qxe gave
  // True.
  tool(QStringLiteral("QXIDM_10056"))->setChecked(false);
  auto ency = qx::com::makePtr<Encyclopedia>();
  repositoryWithRow(qx::test::testRoot() + QStringLiteral("/plain2.qxe"), QStringLiteral("1"));
  EXPECT_FALSE(ency->CRRefWarningOn());
}

}  // namespace
}  // namespace qx::main::test
