// IQXImf over the real IMF engine object on a copy of the sample encyclopedia: two IQXImf
// objects, each with an engine object of its own, open, read and close the same diagram.
#include "main/macros/IQXImf.h"
#include "main/macros/tests/IQXImfTestSupport.h"

#include "main/infrastructure/ProgramState.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "testsupport/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using qx::engine::EngineState;
using qx::engine::IME_OK;

namespace qx::main::test {
namespace {

class IQXImfEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    registerFakeQXUI(&journal);
    registerImfEngine([this] {
      auto e = qx::com::makePtr<qx::engine::ImfEngine>();
      engines << e.get();
      return qx::com::Ptr<qx::com::Object>(e);
    });
    ency = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), ency));
    QFile::setPermissions(ency, QFile::ReadOwner | QFile::WriteOwner);
    EngineState::instance().setHost(&host);
    ASSERT_TRUE(qx::engine::Login::instance()
                    .submit(QStringLiteral("SAMPLE"), QStringLiteral("sample-password-1"), QString())
                    .ok());
    // The shell's diagram windows, numbered from 7001.
    host.answer(QStringLiteral("OpenDiagramWindowCallback"), [this](QVariantList& args) {
      args[0] = ++window;
      return QVariant(0);
    });
  }
  void TearDown() override {
    EngineState::instance().reset();
    resetProgramState();
  }

  static qint32 call(const qx::com::Ptr<IQXImf>& imf, const char* member, QVariantList& args) {
    return qx::com::call(imf, member, args).toInt();
  }
  static qint32 diagramId(const QString& name) {
    return EngineState::instance().encyclopedia()->store().findNext(
        qx::engine::ItemFilter{qx::engine::kDiagramClass, 0, name, 0}, 0);
  }

  QString ency;
  QStringList journal;
  QList<QObject*> engines;
  qx::engine::RecordingEngineHost host;
  qint32 window = 7000;
};

TEST_F(IQXImfEngineTest, TwoInterfacesWithEnginesOfTheirOwnSeeTheSameOpenDiagram) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> first = CreateIQXImf();
  qx::com::Ptr<IQXImf> second = CreateIQXImf();
  ASSERT_EQ(engines.size(), 2);
  EXPECT_NE(engines[0], engines[1]);

  QVariantList path{ency};
  ASSERT_EQ(call(first, "qxSetEncyclopediaPath", path), IME_OK);
  const qint32 id = diagramId(QStringLiteral("Sales Data Model"));
  ASSERT_GT(id, 0);

  // Opened by id through the first, inside the busy bracket.
  QVariantList open{id, 0};
  ASSERT_EQ(call(first, "QXOPENDIAGRAM", open), IME_OK);
  const qint32 h = open[1].toInt();
  EXPECT_EQ(h, 7001);
  EXPECT_EQ(open[0].toInt(), id);
  EXPECT_EQ(journal, QStringList({"QXIsBusy 7", "QXIsBusy 9"}));
  EXPECT_EQ(host.members().count(QStringLiteral("DiagramOpen")), 1);

  // Both read its name (DIAGFLD_QXNAME) under the maximum of 81.
  for (const auto& imf : {first, second}) {
    QVariantList field{h, 18, QString(), 81};
    ASSERT_EQ(call(imf, "qxgetdiagramfield", field), IME_OK);
    EXPECT_EQ(field[2].toString(), "Sales Data Model");
  }
  QVariantList current{0};
  ASSERT_EQ(call(second, "QXGetCurrentDiagram", current), IME_OK);
  EXPECT_EQ(current[0].toInt(), h);

  // Closed through the second, it is closed for the first too.
  QVariantList close{h};
  ASSERT_EQ(call(second, "QXCloseDiagram", close), IME_OK);
  EXPECT_EQ(host.members().count(QStringLiteral("DiagramClose")), 1);
  QVariantList after{h, 18, QString(), 81};
  EXPECT_NE(call(first, "QXGetDiagramField", after), IME_OK);
  EXPECT_EQ(journal.size(), 2);  // closing is no busy member
}

// Writes a file at path and dates its modification and access times back to 2001.
void writeOldFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  ASSERT_TRUE(f.flush());
  const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileAccessTime));
}

TEST_F(IQXImfEngineTest, FileExportDatesTheCopyNowAndAFailedExportLeavesTheOutputAlone) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  QVariantList path{ency};
  ASSERT_EQ(call(imf, "QXSetEncyclopediaPath", path), IME_OK);
  const QString out = qx::test::testRoot() + QStringLiteral("/Readme.txt");

  // A stored file over an older one at the output path.
  writeOldFile(out, "old");
  const qint64 called = QDateTime::currentSecsSinceEpoch();
  QVariantList stored{"Notes\\Readme.txt", out};
  ASSERT_EQ(call(imf, "QXFileExport", stored), IME_OK);
  QFileInfo fi(out);
  EXPECT_LE(qAbs(fi.lastModified().toSecsSinceEpoch() - called), 2);
  EXPECT_LE(qAbs(fi.lastRead().toSecsSinceEpoch() - called), 2);
  EXPECT_GT(fi.size(), 0);

  // A stored file that does not exist: the engine's code, and the old file as it was.
  writeOldFile(out, "old");
  QVariantList missing{"Notes\\Nope.txt", out};
  EXPECT_EQ(call(imf, "QXFileExport", missing), qx::engine::IME_FILENOTFOUND);
  fi = QFileInfo(out);
  EXPECT_EQ(fi.lastModified().toSecsSinceEpoch(), 1000000000);
  EXPECT_EQ(fi.lastRead().toSecsSinceEpoch(), 1000000000);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
}

}  // namespace
}  // namespace qx::main::test
