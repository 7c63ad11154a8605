// The toolbar's pool of ids for run-time tools: seeding from a toolbar file, handing out, and
// the two states in which it must hand out nothing usable (not seeded, run out).
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/ToolIdPool.h"

#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QStringList>

using namespace qx::main;
using namespace qx::main::test;

namespace {

constexpr qint32 kBound = ToolIdPool::kUpperBound;

qx::xml::Document toolbarFile(const QString& body) {
  qx::xml::Document doc = qx::xml::Document::create();
  EXPECT_TRUE(doc.loadXML("<CommandBars>" + body + "</CommandBars>")) << body.toStdString();
  return doc;
}

class ToolIdPoolTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    state().gAppLogging = true;  // the log goes to the registered program folder
  }
  QString outOfIdsMessage() const {
    return LocalString(15) + "\r\n" + FormatLocalString(LocalString(380), {engine->userToolbarFile, LocalString(55022)});
  }
  static QString log() { return readFile(logFileIn(installFolder())); }
};

}  // namespace

TEST_F(ToolIdPoolTest, SeedingStartsAboveTheHighestIdOfTheFile) {
  const struct {
    const char* body;
    qint32 counter;
  } cases[] = {
      {"<CommandBar BarID='3'><Controls><Control Id='61234'/><Control Id='60010'/></Controls></CommandBar>", 61235},
      {"<Control Id='100'/><QXTags ToolID='61234'/>", 61235},                      // ToolID counts too
      {"<Control Id='61234' ToolID='61300'/>", 61301},                             // both on one element
      {"<Control Id='100'/><Control Id='35001'/>", 60001},                         // nothing above the floor
      {"<Control Caption='no ids'/>", 60001},                                      // no ids at all
      {"<Control Id='abc'/><Control Id='99999999999'/><Control Id='60005'/>", 60006},  // not numbers: ignored
      {"<Control Id='-70000'/><Control ToolID='0'/>", 60001},
      {"<Control Id='2147483638'/>", 2147483639},
  };
  for (const auto& c : cases) {
    ToolIdPool pool;
    EXPECT_EQ(pool.seed(toolbarFile(c.body)), c.counter) << c.body;
    EXPECT_EQ(pool.counter(), c.counter) << c.body;
  }
  EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(ToolIdPoolTest, SeedingReplacesTheCounterAndIdsComeInOrder) {
  ToolIdPool& pool = atb->toolIdPool();
  pool.seed(toolbarFile("<Control Id='61234'/>"));
  EXPECT_EQ(atb->GetNextInternalToolID(), 61235);
  EXPECT_EQ(atb->GetNextInternalToolID(), 61236);
  // A later load may set it lower than before.
  pool.seed(toolbarFile(""));
  EXPECT_EQ(atb->GetNextInternalToolID(), 60001);
  EXPECT_EQ(atb->GetNextInternalToolID(), 60002);
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ToolIdPoolTest, BeforeSeedingNoIdIsHandedOut) {
  for (bool qa : {false, true}) {
    SCOPED_TRACE(qa);
    qx::win::MessageBoxService::reset();
    commandLineOptions().gQAReporting = qa;
    ToolIdPool pool;
    // Never -1, 0, 1 ... counting up: those are the ids of engine commands.
    EXPECT_EQ(pool.next(), -1);
    EXPECT_EQ(pool.next(), -1);
    EXPECT_EQ(pool.counter(), ToolIdPool::kNotSeeded);
    const QString warning = "Error in the main tool ID generator. Not Initialised";
    EXPECT_EQ(messages(), qa ? QStringList({warning, warning}) : QStringList());
    EXPECT_TRUE(log().contains(warning));
  }
}

TEST_F(ToolIdPoolTest, TheLastIdBelowTheBoundIsTheLastOneHandedOut) {
  ToolIdPool pool;
  pool.setCounter(kBound - 1);
  EXPECT_EQ(pool.next(), kBound - 1);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(pool.next(), -1);
  EXPECT_EQ(pool.next(), -1);  // every later call says it again
  EXPECT_EQ(pool.counter(), kBound);
  EXPECT_EQ(messages(), QStringList({outOfIdsMessage(), outOfIdsMessage()}));
  EXPECT_EQ(qx::win::MessageBoxService::recorded().first().request.style, 16);
  EXPECT_EQ(log().count("TBSUBS - Out of Tool IDs"), 2);
  EXPECT_EQ(log().count("TBSUBS - Re-using Tool ID : -1"), 2);
  EXPECT_TRUE(messages().first().contains(engine->userToolbarFile));
}

TEST_F(ToolIdPoolTest, AFileThatUsesUpTheIdsLeavesThePoolEmpty) {
  for (const char* body : {"<Control Id='2147483640'/>", "<Control ToolID='2147483647'/>"}) {
    SCOPED_TRACE(body);
    qx::win::MessageBoxService::reset();
    ToolIdPool pool;
    EXPECT_EQ(pool.seed(toolbarFile(body)), kBound);
    EXPECT_EQ(messages(), QStringList{outOfIdsMessage()});
    // Not 0, 1, 2 ... afterwards: the pool stays at its bound.
    EXPECT_EQ(pool.next(), -1);
    EXPECT_EQ(pool.next(), -1);
    EXPECT_EQ(messages().size(), 3);
  }
}

TEST_F(ToolIdPoolTest, TheSeedingTakesAnyStartAndBound) {
  const qx::xml::Document doc = toolbarFile("<Control Id='120'/><Control ToolID='90'/>");
  EXPECT_EQ(ToolIdPool::firstFreeId(100, 1000, doc), 121);
  EXPECT_EQ(ToolIdPool::firstFreeId(500, 1000, doc), 501);
  EXPECT_EQ(ToolIdPool::firstFreeId(100, 120, doc), 120);
  EXPECT_EQ(messages().size(), 1);
}
