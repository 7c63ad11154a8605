// A writer killed with SIGKILL in the middle of its writes leaves a consistent store: every
// item it reported stored is there whole, nothing is half there, and its locks are released
// when the encyclopedia is next opened.
#include "platform/engine/tests/StoreTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

const char* const kEnvPath = "QX_CRASH_ENCYCLOPEDIA";
constexpr int kProperties = 5;

}  // namespace

// The writer, run in a child process by the test below (disabled when run on its own).
TEST(StoreCrash, DISABLED_Writer) {
  const QString path = qEnvironmentVariable(kEnvPath);
  ASSERT_FALSE(path.isEmpty());
  OpenOptions options;
  options.auditId = "WRITER";
  Error err;
  auto ency = Encyclopedia::open(path, options, &err);
  ASSERT_TRUE(ency) << text(err);
  ModelStore& store = ency->store();
  const qint32 first = define(store, kEntityDef, "Locked by the writer");
  ASSERT_TRUE(store.lock(first, &err)) << text(err);
  std::printf("locked %d\n", first);
  std::fflush(stdout);
  QList<qint32> made;
  for (int i = 0;; ++i) {
    ItemRecord rec;
    ASSERT_TRUE(store.prepareNew(kDefinitionClass, kTaskDef, QString("Task %1").arg(i), &rec, &err)) << text(err);
    for (int p = 0; p < kProperties; ++p) rec.properties.set(QString("P%1").arg(p), QString(200, QChar('a' + p)));
    ASSERT_TRUE(store.save(rec, &err)) << text(err);
    made << rec.item.ddId;
    std::printf("definition %d\n", rec.item.ddId);
    if (i % 5 == 4) {
      DiagramDocument d;
      ASSERT_TRUE(d.create(store, kProcessDiagram, QString("Diagram %1").arg(i), &err)) << text(err);
      const qint32 a = d.addSymbol(store, kStartEvent, "")->handle;
      const qint32 b = d.addSymbol(store, kTaskSymbol, "t")->handle;
      const qint32 c = d.addSymbol(store, kEndEvent, "")->handle;
      const qint32 l1 = d.addSymbol(store, kSequenceFlow, "")->handle;
      const qint32 l2 = d.addSymbol(store, kSequenceFlow, "")->handle;
      d.symbol(b)->definitionId = rec.item.ddId;
      ASSERT_TRUE(d.connect(store, l1, true, a) && d.connect(store, l1, false, b) && d.connect(store, l2, true, b) &&
                  d.connect(store, l2, false, c));
      ASSERT_TRUE(d.save(store, &err)) << text(err);
      std::printf("diagram %d\n", d.ddId());
    }
    if (i % 7 == 6) {
      const qint32 victim = made.takeFirst();
      ASSERT_TRUE(store.deleteDeep(victim, &err)) << text(err);
      std::printf("deleted %d\n", victim);
    }
    std::fflush(stdout);
  }
}

TEST(StoreCrash, KilledWriterLeavesAConsistentStore) {
  {
    auto ency = newEncyclopedia("crash.qxe");
    ASSERT_TRUE(ency);
  }
  QProcess child;
  QProcessEnvironment env = storeChildEnvironment();
  env.insert(kEnvPath, pathIn("crash.qxe"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=StoreCrash.DISABLED_Writer", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForStarted());

  // Let it write for a while, then kill it wherever it is.
  QByteArray out;
  QElapsedTimer timer;
  timer.start();
  while (out.count("definition ") < 60 && timer.elapsed() < 60000) {
    child.waitForReadyRead(1000);
    out += child.readAllStandardOutput();
    if (child.state() != QProcess::Running) break;
  }
  ASSERT_EQ(child.state(), QProcess::Running) << out.toStdString() << child.readAllStandardError().toStdString();
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished());
  out += child.readAllStandardOutput();
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  waitForClientsToLeave("crash.qxe");

  QSet<qint32> definitions, diagrams, deleted;
  qint32 locked = 0;
  for (const QByteArray& line : out.split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 2) continue;
    const qint32 id = parts[1].toInt();
    if (parts[0] == "definition") definitions.insert(id);
    else if (parts[0] == "diagram") diagrams.insert(id);
    else if (parts[0] == "deleted") deleted.insert(id);
    else if (parts[0] == "locked") locked = id;
  }
  ASSERT_GE(definitions.size(), 60);

  auto ency = openEncyclopedia("crash.qxe", "CHECKER");
  ASSERT_TRUE(ency);
  EXPECT_EQ(integrityCheck(*ency), "ok");
  ModelStore& store = ency->store();

  // What the writer reported stored is there (its last report may not have been flushed).
  for (qint32 id : std::as_const(definitions))
    EXPECT_EQ(store.exists(id), !deleted.contains(id)) << "definition " << id;
  for (qint32 id : std::as_const(diagrams)) EXPECT_TRUE(store.exists(id)) << "diagram " << id;
  // Nothing is there in part.
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity e WHERE Class = 3 AND Type = ? AND "
                         "(SELECT count(*) FROM Properties p WHERE p.ddId = e.ddId AND p.WID = e.WID AND p.Name LIKE 'P_') <> ?",
                  {kTaskDef, kProperties}),
            0);
  // A diagram has its five symbols, or two once the task shown on it was deleted deeply.
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity d WHERE Class = 1 AND "
                         "(SELECT count(*) FROM Entity s WHERE s.DiagramId = d.ddId AND s.WID = d.WID) NOT IN (2, 5)"),
            0);
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity l JOIN SymbolData sd ON sd.ddId = l.ddId AND sd.WID = l.WID "
                         "WHERE sd.NatureFlags = 1 AND (SELECT count(*) FROM Relationship r WHERE r.Id2 = l.ddId "
                         "AND r.RelType IN (6, 8)) <> 2"),
            0);
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity e WHERE NOT EXISTS "
                         "(SELECT 1 FROM History h WHERE h.ddId = e.ddId AND h.ChangeKind = 'A')"),
            0);
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM Entity WHERE Class = 2 AND NOT EXISTS "
                         "(SELECT 1 FROM SymbolData sd WHERE sd.ddId = Entity.ddId AND sd.WID = Entity.WID)"),
            0);
  // The killed writer's session and lock are gone.
  ASSERT_GT(locked, 0);
  EXPECT_EQ(store.lockHolder(locked), "");
  Error err;
  EXPECT_TRUE(store.lock(locked, &err)) << text(err);
  EXPECT_EQ(count(*ency, "SELECT count(*) FROM EngineSession"), 1);
}
