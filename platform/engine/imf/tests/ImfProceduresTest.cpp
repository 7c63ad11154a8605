// The IMF engine object's procedural members that change the store or disk files, called by
// name over a copy of the sample: the GUID form of the items, and compressing one file into
// another (round trips, and input that is no compressed file). Their plain cases are in
// ImfMembersTest's tables.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/Dispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QRandomGenerator>

using namespace qx::engine;
using namespace qx::engine::test;

TEST_F(EngineTest, ConvertASGuidWritesEveryItemsGuidInTheRegistryForm) {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  ASSERT_NE(e, nullptr);
  const qint32 wid = e->currentWorkspace();
  const qint32 customer = e->store().findByName(3, 30, QStringLiteral("Customer"));
  const qint32 order = e->store().findByName(3, 30, QStringLiteral("Order"));
  Error err;
  ASSERT_TRUE(e->connection().exec(QStringLiteral("UPDATE Entity SET GUID = ? WHERE ddId = ? AND WID = ?"),
                                   {QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"), customer, wid}, &err));
  ASSERT_TRUE(e->connection().exec(QStringLiteral("UPDATE Entity SET GUID = NULL WHERE ddId = ? AND WID = ?"), {order, wid}, &err));
  const QVariant before = e->connection().value(QStringLiteral("SELECT count(*) FROM Entity WHERE WID = ?"), {wid});
  EXPECT_EQ(qx::com::call(imf, "QXConvertASGUID").toInt(), 0);
  const auto guidOf = [&](qint32 id) {
    return e->connection().value(QStringLiteral("SELECT GUID FROM Entity WHERE ddId = ? AND WID = ?"), {id, wid}).toString();
  };
  EXPECT_EQ(guidOf(customer), u"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
  EXPECT_FALSE(QUuid::fromString(guidOf(order)).isNull()) << guidOf(order).toStdString();
  EXPECT_EQ(guidOf(order), guidOf(order).toUpper());
  // Every GUID is in that form now, and no item came or went.
  EXPECT_EQ(e->connection()
                .value(QStringLiteral("SELECT count(*) FROM Entity WHERE WID = ? AND (GUID IS NULL OR GUID NOT LIKE '{%}')"), {wid})
                .toInt(),
            0);
  EXPECT_EQ(e->connection().value(QStringLiteral("SELECT count(*) FROM Entity WHERE WID = ?"), {wid}), before);
  EXPECT_EQ(qx::com::call(imf, "QXConvertASGUID").toInt(), 0) << "a second run changes nothing";
}

TEST_F(EngineTest, CompressOneFileAndBack) {
  const QString dir = qx::test::testRoot();
  const auto write = [](const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
  };
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  };
  QByteArray text;
  for (int i = 0; i < 2000; ++i) text += "line " + QByteArray::number(i % 17) + " of a model export\n";
  QByteArray noise(50000, '\0');
  for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
  struct Round {
    const char* what;
    QByteArray data;
  };
  for (const Round& r : {Round{"text", text}, Round{"binary", noise}, Round{"empty", QByteArray()}}) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(write(dir + "/in.bin", r.data));
    ASSERT_EQ(qx::com::call(imf, "QXCompressOneFile", {dir + "/in.bin", dir + "/packed.z"}).toInt(), 0);
    ASSERT_EQ(qx::com::call(imf, "QXDecompressOneFile", {dir + "/packed.z", dir + "/out.bin"}).toInt(), 0);
    EXPECT_EQ(read(dir + "/out.bin"), r.data);
  }
  EXPECT_EQ(QFileInfo(dir + "/packed.z").size(), 4) << "an empty file packs into its length alone";
  ASSERT_TRUE(write(dir + "/in.bin", text));
  ASSERT_EQ(qx::com::call(imf, "QXCompressOneFile", {dir + "/in.bin", dir + "/packed.z"}).toInt(), 0);
  EXPECT_LT(QFileInfo(dir + "/packed.z").size(), text.size() / 10) << "text packs small";

  // Refusals: a missing input, no output name, the same file, input that is not packed (the
  // output left as it was).
  ASSERT_TRUE(write(dir + "/out.bin", "kept"));
  ASSERT_TRUE(write(dir + "/plain.txt", "this is not a compressed file"));
  struct Refusal {
    const char* member;
    QString in, out;
    qint32 rc;
  };
  for (const Refusal& r : {Refusal{"QXCompressOneFile", dir + "/none.bin", dir + "/out.bin", IME_FILENOTFOUND},
                           Refusal{"QXCompressOneFile", dir + "/in.bin", QString(), IME_BADPARAMETER},
                           Refusal{"QXCompressOneFile", dir + "/in.bin", dir + "/in.bin", IME_BADPARAMETER},
                           Refusal{"QXDecompressOneFile", dir + "/plain.txt", dir + "/out.bin", IME_PARSEERROR},
                           Refusal{"QXDecompressOneFile", dir + "/none.z", dir + "/out.bin", IME_FILENOTFOUND}}) {
    EXPECT_EQ(qx::com::call(imf, r.member, {r.in, r.out}).toInt(), r.rc) << r.member << " " << r.in.toStdString();
    EXPECT_EQ(read(dir + "/out.bin"), "kept") << r.member;
  }
  EXPECT_EQ(read(dir + "/in.bin"), text);
}
