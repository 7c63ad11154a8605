// IQXImf over the real IMF engine object on a copy of the sample encyclopedia: two IQXImf
// objects, each with an engine object of its own, open, read and close the same diagram; the
// item-information and selection members answer from the real engine library.
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"

#include "main/infrastructure/EngineLibrary.h"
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

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using qx::engine::EngineState;
using qx::engine::IME_OK;

namespace qx::main::test {
namespace {

class IQXImfEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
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
  BusyNoticeRecorder busy{&journal};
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

TEST_F(IQXImfEngineTest, ItemInformationComesFromTheEngineLibrary) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  QVariantList path{ency};
  ASSERT_EQ(call(imf, "QXSetEncyclopediaPath", path), IME_OK);

  // Attribute 13 of the symbol type Entity in two bytes: what the library itself gives.
  char direct[2] = {'z', 'z'};
  const qint16 directRc = engineLibraryFunction<qint16 (*)(qint32, qint32, qint32, qint16, char*, qint16)>(
      "GetMetaItemInformation4")(2, 40, 0, 13, direct, 2);
  QString text;
  EXPECT_EQ(imf->QXGetMetaItemInformation4(2, 40, 0, 13, text, 2), directRc);
  EXPECT_EQ(text, QString::fromUtf8(direct));
  EXPECT_EQ(text, "T");
  text = QStringLiteral("unchanged");
  EXPECT_EQ(imf->QXGetMetaItemInformation4(2, 40, 0, 13, text, 0), 0);
  EXPECT_EQ(text, "unchanged");

  // Three font names without NULs, whatever the client's variables held.
  qint32 v[18];
  std::fill(std::begin(v), std::end(v), -99);
  const QString held = QString(40, u'q') + QChar(0) + QStringLiteral("more");
  QString name = held, gc = held, other = QString();
  EXPECT_EQ(imf->QXGetMetaItemInformation3(1, 40, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                           v[11], v[12], v[13], v[14], v[15], v[16], v[17], name, gc, other),
            IME_OK);
  for (const QString& font : {name, gc, other}) {
    EXPECT_FALSE(font.contains(QChar(0))) << font.toStdString();
    EXPECT_LE(font.size(), 32) << font.toStdString();
    EXPECT_FALSE(font.startsWith(u'q')) << font.toStdString();
  }
  EXPECT_EQ(v[2], 160);  // width
  EXPECT_EQ(v[3], 110);  // height
}

TEST_F(IQXImfEngineTest, AFontNameLongerThanTheBufferComesBackCut) {
  // The copy's symbol type Entity gets a font name of more than 32 bytes, with two-byte
  // characters about the cut.
  const QString face = QStringLiteral("Schriftart f\u00FCr \u00FCberlange \u00E4\u00F6\u00FC\u00E4\u00F6\u00FC Namen");
  ASSERT_GT(face.toUtf8().size(), 32);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("iqximf-metamodel"));
    db.setDatabaseName(ency);
    ASSERT_TRUE(db.open());
    QSqlQuery read(db);
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT Xml FROM MetaModel WHERE Id = 1")) && read.next());
    QString xml = read.value(0).toString();
    const QRegularExpression entity(QStringLiteral("(<Type number=\"40\" name=\"Entity\"[^>]*>\\s*<Drawing )"));
    ASSERT_TRUE(entity.match(xml).hasMatch());
    xml.replace(entity, QStringLiteral("\\1fontFace=\"%1\" ").arg(face));
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE MetaModel SET Xml = ? WHERE Id = 1"));
    write.addBindValue(xml);
    ASSERT_TRUE(write.exec());
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("iqximf-metamodel"));

  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  QVariantList path{ency};
  ASSERT_EQ(call(imf, "QXSetEncyclopediaPath", path), IME_OK);
  // What fits: whole characters in 31 bytes and the NUL.
  QString fits;
  for (const QChar c : face) {
    if ((fits + c).toUtf8().size() > 31) break;
    fits += c;
  }
  qint32 v[18] = {};
  QString name, gc, other;
  EXPECT_EQ(imf->QXGetMetaItemInformation3(1, 40, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                           v[11], v[12], v[13], v[14], v[15], v[16], v[17], name, gc, other),
            IME_OK);
  EXPECT_EQ(name, fits);
  EXPECT_EQ(gc, fits);
  EXPECT_EQ(other, fits);
}

TEST_F(IQXImfEngineTest, SelectionWalkOfAnOpenDiagramComesFromTheEngineLibrary) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  QVariantList path{ency};
  ASSERT_EQ(call(imf, "QXSetEncyclopediaPath", path), IME_OK);
  QVariantList open{diagramId(QStringLiteral("Sales Data Model")), 0};
  ASSERT_EQ(call(imf, "QXOpenDiagram", open), IME_OK);
  const qint32 h = open[1].toInt();
  const qx::engine::OpenDiagram* d = EngineState::instance().diagram(h);
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->document.symbols().size(), 3u);
  // Three symbols selected, the last one first.
  QList<qint32> selected;
  QHash<qint32, qint32> types;
  for (size_t i = 0; i < 3; ++i) {
    const auto& s = d->document.symbols()[d->document.symbols().size() - 1 - i];
    QVariantList select{h, s.handle, 1};
    ASSERT_EQ(call(imf, "QXSetSymbolSelectState", select), IME_OK);
    selected << s.handle;
    types.insert(s.handle, s.type());
  }
  QList<qint32> walked;
  QVariantList none;
  qint32 entry = qx::com::call(imf, "QXGetLastSelected", none).toInt();
  for (int guard = 0; entry != 65535 && guard < 10; ++guard) {
    walked << entry;
    QVariantList following{entry};
    entry = qx::com::call(imf, "QXGetPrevSelected", following).toInt();
  }
  // The walk starts at the symbol selected last and goes back to the first.
  QList<qint32> lastFirst(selected.crbegin(), selected.crend());
  EXPECT_EQ(walked, lastFirst);
  EXPECT_EQ(entry, 65535);
  for (const qint32 e : selected) {
    QVariantList args{e};
    EXPECT_EQ(qx::com::call(imf, "QXGetSelectedType", args).toInt(), types.value(e)) << e;
    EXPECT_NE(types.value(e), 0);
  }
  QVariantList sentinel{65535};
  EXPECT_EQ(qx::com::call(imf, "QXGetSelectedType", sentinel).toInt(), 0);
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
