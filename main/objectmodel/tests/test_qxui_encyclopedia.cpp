// QXUI's members over the open encyclopedia (a copy of the sample): the workspace path and the
// two conversions, with a stand-in conversion dialog that answers as scripted.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ConversionDialogs.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace qx::main::test {
namespace {

// The conversion dialog: its result is there as soon as it is shown.
class ScriptedConversion : public QObject, public ConversionDialog {
  Q_OBJECT
 public:
  static inline qint32 scripted = 1;
  static inline QStringList shown;
  qint32 lResult = 0;
  QString strMessage;
  void ShowConversion() override {
    shown << QStringLiteral("Show");
    lResult = scripted;
    strMessage = QStringLiteral("dropped");
  }
  qint32 ConversionResult() override { return lResult; }
  QString ConversionMessage() override { return strMessage; }
  bool ConversionShown() override { return true; }
};

class QXUIEncyclopediaTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    EncyclopediaTest::SetUp();
    ProgramState& s = state();
    s.gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    s.gCreatingMainApplication = false;
    objectModelState().gEncyclopedia = ency;
    ui = qx::com::makePtr<QXUI>();
  }
  void TearDown() override {
    ui = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    objectModelState().gApplication = nullptr;
    EncyclopediaTest::TearDown();
  }
  qx::com::Ptr<QXUI> ui;
};

TEST_F(QXUIEncyclopediaTest, TheWorkspacePathOfTheOpenEncyclopedia) {
  QString path = QStringLiteral("before");
  ui->GetWorkspacePathAsString(1, path);
  // An encyclopedia file answers the workspace path from its own workspace table, as a server
  // does: the open workspace (1, the root) replaces what the caller's variable held.
  EXPECT_EQ(path, "Master");
  objectModelState().gEncyclopedia = nullptr;
  EXPECT_THROW(ui->GetWorkspacePathAsString(1, path), qx::com::ComError) << "no encyclopedia open";
}

TEST_F(QXUIEncyclopediaTest, ConversionsAnswerMinusOneWhenTheySucceeded) {
  const ConversionDialogMaker previous =
      setConversionDialogMaker([](ConversionKind) { return std::make_shared<ScriptedConversion>(); });
  struct Case {
    bool oracle;
    qint32 dialogResult;
    qint32 expected;
  };
  for (const Case& c : {Case{false, 1, -1}, Case{false, -1, 0}, Case{true, 1, -1}, Case{true, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.oracle << " " << c.dialogResult);
    ScriptedConversion::scripted = c.dialogResult;
    EXPECT_EQ(c.oracle ? ui->RunOracleEntityXmlConversion() : ui->RunOptimizedZWReaderConversion(), c.expected);
  }
  EXPECT_EQ(ScriptedConversion::shown.size(), 4);
  setConversionDialogMaker(previous);
}

// An additional collection over the engine library: while it exists the browser lists it as
// the only collection; destroyed, the encyclopedia's own collections come back.
TEST_F(QXUIEncyclopediaTest, AnAdditionalCollectionIsBuiltListedAndDestroyed) {
  const qint32 own = ui->BrowserGetNextMainCollectionId();
  ASSERT_GE(own, 1) << "the sample has collections of its own";
  const qint32 id = ui->BrowserAdditionalCollectionFreeIndex(1);
  ASSERT_GE(id, 1);
  QString name = "Processes and data";
  QString shortName = "Proc";
  ASSERT_TRUE(ui->BrowserAdditionalCollectionStart(name, shortName, true, false, id));
  EXPECT_EQ(name, "Processes and data");
  EXPECT_EQ(shortName, "Proc");
  EXPECT_EQ(ui->BrowserAdditionalCollectionFreeIndex(id), id + 1) << "the one being built is taken";
  EXPECT_TRUE(ui->BrowserAdditionalCollectionDiagram(1, true));
  EXPECT_TRUE(ui->BrowserAdditionalCollectionDefinition(1, false));
  EXPECT_FALSE(ui->BrowserAdditionalCollectionEnd(id + 1)) << "not the one being built";
  ASSERT_TRUE(ui->BrowserAdditionalCollectionEnd(id));
  EXPECT_EQ(ui->BrowserGetNextMainCollectionId(), 1);
  const char* longName = nullptr;
  const char* small = nullptr;
  ASSERT_NE(qxdesign().Slct5GetCollectionData(0, &longName, &small), 0);
  EXPECT_STREQ(longName, "Processes and data");
  EXPECT_STREQ(small, "Proc");
  EXPECT_TRUE(ui->BrowserAdditionalCollectionDestroy(id));
  EXPECT_FALSE(ui->BrowserAdditionalCollectionDestroy(id)) << "gone";
  EXPECT_EQ(ui->BrowserGetNextMainCollectionId(), own);
  EXPECT_EQ(ui->BrowserAdditionalCollectionFreeIndex(id), id);
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_encyclopedia.moc"
