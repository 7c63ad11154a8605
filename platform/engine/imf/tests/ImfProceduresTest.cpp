// The IMF engine object's procedural members that change the store or disk files, called by
// name over a copy of the sample: the GUID form of the items, and compressing one file into
// another (round trips, and input that is no compressed file), loading definitions from CSV
// files. Their plain cases are in
// ImfMembersTest's tables.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/CsvReader.h"

#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QUuid>
#include <QRandomGenerator>

using namespace qx::engine;
using namespace qx::engine::test;

// Seeds the two states the conversion has to deal with, a GUID in the wrong form and no GUID at
// all, then checks both items by name and the whole workspace by count.
TEST_F(EngineTest, ConvertASGuidWritesEveryItemsGuidInTheRegistryForm) {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  ASSERT_NE(e, nullptr);
  const qint32 wid = e->currentWorkspace();
  const qint32 customer = e->store().findByName(3, 30, QStringLiteral("Customer"));
  const qint32 order = e->store().findByName(3, 30, QStringLiteral("Order"));
  Error err;
  // The same digits as the value expected after the run, but in small letters and without braces.
  // The conversion may change only the form: an item that got a fresh GUID here would have lost
  // its identity.
  ASSERT_TRUE(e->connection().exec(QStringLiteral("UPDATE Entity SET GUID = ? WHERE ddId = ? AND WID = ?"),
                                   {QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"), customer, wid}, &err));
  // With NULL there is nothing to reformat, so the item must be given a new GUID. Its value can't
  // be known beforehand, which is why the checks on Order only ask that it parses and is in
  // capitals.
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

// Packs and unpacks three kinds of data, then feeds both members input they must refuse. The files
// in.bin, packed.z and out.bin are reused throughout, so the order of the steps matters.
TEST_F(EngineTest, CompressOneFileAndBack) {
  const QString dir = qx::test::testRoot();
  const auto write = [](const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
  };
  // The marker text keeps an absent file apart from an empty one. Without it the empty round would
  // pass even if no output file had been written.
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  };
  QByteArray text;
  // Seventeen different lines repeated up to 2000 give 50,820 bytes, highly repetitive, so the
  // later check demands a packed size below 5,082 bytes.
  for (int i = 0; i < 2000; ++i) text += "line " + QByteArray::number(i % 17) + " of a model export\n";
  QByteArray noise(50000, '\0');
  // bounded(256) yields 0 to 255, so zero bytes and bytes above 127 occur. Random data hardly
  // compresses, which also covers packed output that is no smaller than its input.
  for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));
  struct Round {
    const char* what;
    QByteArray data;
  };
  // The empty round must stay last, because the size check after the loop looks at the packed.z it
  // leaves behind.
  for (const Round& r : {Round{"text", text}, Round{"binary", noise}, Round{"empty", QByteArray()}}) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(write(dir + "/in.bin", r.data));
    ASSERT_EQ(qx::com::call(imf, "QXCompressOneFile", {dir + "/in.bin", dir + "/packed.z"}).toInt(), 0);
    ASSERT_EQ(qx::com::call(imf, "QXDecompressOneFile", {dir + "/packed.z", dir + "/out.bin"}).toInt(), 0);
    EXPECT_EQ(read(dir + "/out.bin"), r.data);
  }
  // Four bytes are the big-endian length that qCompress also puts first, here zero, with no stream
  // after it.
  EXPECT_EQ(QFileInfo(dir + "/packed.z").size(), 4) << "an empty file packs into its length alone";
  // The loop left in.bin empty. It is filled again for the size check and stays as the input of
  // the refusals, whose last check expects this text.
  ASSERT_TRUE(write(dir + "/in.bin", text));
  ASSERT_EQ(qx::com::call(imf, "QXCompressOneFile", {dir + "/in.bin", dir + "/packed.z"}).toInt(), 0);
  EXPECT_LT(QFileInfo(dir + "/packed.z").size(), text.size() / 10) << "text packs small";

  // Refusals: a missing input, no output name, the same file, input that is not packed, a
  // length beyond what a file may unpack to (512 MiB, as an archive) and a stream that holds
  // more than its length says (the output left as it was).
  ASSERT_TRUE(write(dir + "/out.bin", "kept"));
  ASSERT_TRUE(write(dir + "/plain.txt", "this is not a compressed file"));
  // Overwrites the first four bytes, where qCompress stores the unpacked length in big-endian
  // order. The array is taken by value, so the caller's data keeps its own length.
  const auto withLength = [](QByteArray packed, quint32 length) {
    qToBigEndian(length, packed.data());
    return packed;
  };
  ASSERT_TRUE(write(dir + "/claims2g.z", withLength(qCompress(QByteArray("tiny")), 0x7FFFFFFFu)));
  // (512 << 20) + 1 is 536,870,913, a single byte over the limit, so this row pins the boundary
  // while the one before it lies far beyond.
  ASSERT_TRUE(write(dir + "/claims512m.z", withLength(qCompress(QByteArray("tiny")), (512u << 20) + 1)));
  // The stream unpacks to 100,000 bytes but claims 100. The claim passes the limit, so the excess
  // can only show while unpacking.
  ASSERT_TRUE(write(dir + "/longer.z", withLength(qCompress(QByteArray(100000, 'x')), 100)));
  // The length in front stays true at 50,820 and within the limit, but the stream breaks off. The
  // refusal therefore comes from unpacking, as a parse error and not as a size error.
  ASSERT_TRUE(write(dir + "/cut.z", qCompress(text).left(200)));
  struct Refusal {
    const char* member;
    QString in, out;
    qint32 rc;
  };
  // The first four bytes of plain.txt, "this", read as a length are 0x74686973, about 1.95 billion
  // and over the limit. The expected answer is still IME_PARSEERROR, so input that is no packed
  // stream has to be recognised before its length is judged.
  for (const Refusal& r : {Refusal{"QXCompressOneFile", dir + "/none.bin", dir + "/out.bin", IME_FILENOTFOUND},
                           Refusal{"QXCompressOneFile", dir + "/in.bin", QString(), IME_BADPARAMETER},
                           Refusal{"QXCompressOneFile", dir + "/in.bin", dir + "/in.bin", IME_BADPARAMETER},
                           Refusal{"QXDecompressOneFile", dir + "/plain.txt", dir + "/out.bin", IME_PARSEERROR},
                           Refusal{"QXDecompressOneFile", dir + "/none.z", dir + "/out.bin", IME_FILENOTFOUND},
                           Refusal{"QXDecompressOneFile", dir + "/claims2g.z", dir + "/out.bin", IME_FILETOOLARGE},
                           Refusal{"QXDecompressOneFile", dir + "/claims512m.z", dir + "/out.bin", IME_FILETOOLARGE},
                           Refusal{"QXDecompressOneFile", dir + "/longer.z", dir + "/out.bin", IME_FILETOOLARGE},
                           Refusal{"QXDecompressOneFile", dir + "/cut.z", dir + "/out.bin", IME_PARSEERROR}}) {
    EXPECT_EQ(qx::com::call(imf, r.member, {r.in, r.out}).toInt(), r.rc) << r.member << " " << r.in.toStdString();
    EXPECT_EQ(read(dir + "/out.bin"), "kept") << r.member;
  }
  // One refusal named in.bin as both input and output. Opening it for writing would have emptied
  // it, so its content is checked once more.
  EXPECT_EQ(read(dir + "/in.bin"), text);
}

TEST(CsvReader, ReadsRecordsAsRfc4180HasThem) {
  struct Row {
    const char* text;
    QList<QStringList> records;
  };
  // A line break ends a record rather than starting another, so the last one is optional and empty
  // text gives no records. A lone comma gives two empty fields, and quoted fields keep commas,
  // line breaks and doubled quotes as content.
  const QList<Row> good = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
      {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
      {"a,,\r\n,\r\n", {{"a", "", ""}, {"", ""}}},
      {"", {}},
  };
  for (const Row& r : good) {
    QList<QStringList> records;
    QString why;
    EXPECT_TRUE(readCsv(QString::fromUtf8(r.text), &records, &why)) << r.text << ": " << why.toStdString();
    EXPECT_EQ(records, r.records) << r.text;
  }
  for (const char* bad : {"a,\"open\r\n", "a,b\"c\r\n", "\"q\"x,y\r\n"}) {
    QList<QStringList> records;
    QString why;
    EXPECT_FALSE(readCsv(QString::fromUtf8(bad), &records, &why)) << bad;
    EXPECT_TRUE(why.startsWith(u"Line 1")) << why.toStdString();
  }
  // The three leading bytes are the UTF-8 byte order mark. Left in, it would become part of the
  // first column's name, and "Name" would not be found.
  EXPECT_EQ(csvFileText(QByteArray("\xEF\xBB\xBFName\r\n")), u"Name\r\n");
  // A lone E9 byte at the end is not valid UTF-8, so the text has to be read in a single-byte
  // encoding, where E9 is é.
  EXPECT_EQ(csvFileText(QByteArray("Caf\xE9")), QStringLiteral("Caf\u00E9"));
}

TEST_F(EngineTest, LoadCsvFormatMakesOrUpdatesDefinitionsAllOrNothing) {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  ModelStore& store = e->store();
  const QString dir = qx::test::testRoot();
  const auto file = [&](const QString& name, const QByteArray& text) {
    QFile f(dir + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    return dir + u'/' + name;
  };
  const auto load = [&](const QString& path, qint32 cls, qint32 type, qint32 replace, bool freeze) {
    return qx::com::call(imf, "QXLoadCSVFormat", {path, cls, type, replace, freeze, true}).toInt();
  };
  const auto description = [&](const QString& name) {
    ItemRecord r;
    const qint32 id = store.findByName(3, 30, name);
    return id && store.read(id, &r) ? r.properties.value(QStringLiteral("Description")) : QStringLiteral("<none>");
  };
  const QString oldCustomer = description(QStringLiteral("Customer"));
  // Customer exists already and Shipper does not, so a single load shows both treatments.
  // Shipper's description holds a comma, doubled quotes and a line break, which must arrive as one
  // value.
  const QString csv = file("entities.csv",
                           "Name,Description,Expected Rows\r\n"
                           "Customer,Changed by the file,10\r\n"
                           "Shipper,\"Carries goods, \"\"fast\"\"\r\nand far\",300\r\n");
  // Existing definitions left alone; new ones made, frozen when asked.
  ASSERT_EQ(load(csv, 3, 30, 0, true), 0);
  EXPECT_EQ(description(QStringLiteral("Customer")), oldCustomer);
  EXPECT_EQ(description(QStringLiteral("Shipper")), u"Carries goods, \"fast\"\r\nand far");
  Item shipper;
  ASSERT_TRUE(store.read(store.findByName(3, 30, QStringLiteral("Shipper")), &shipper));
  EXPECT_FALSE(shipper.frozenBy.isEmpty()) << "frozen";
  // Replacing: the file's values reach the definitions that exist.
  ASSERT_EQ(load(file("customer.csv", "Name,Description\r\nCustomer,Changed by the file\r\n"), 3, 30, 1, false), 0);
  EXPECT_EQ(description(QStringLiteral("Customer")), u"Changed by the file");

  // Refusals load nothing: not even the good records before a bad one.
  struct Refusal {
    const char* what;
    QByteArray text;
    qint32 cls, type, replace, rc;
  };
  // Where a good record comes first it is NewOne, so finding that name afterwards would show a
  // partial load. "NewOne" and "newone" count as the same name, so duplicates are matched without
  // regard to case.
  const QList<Refusal> refusals = {
      {"no Name column", "Description\r\nx\r\n", 3, 30, 0, IME_PARSEERROR},
      {"unknown column", "Name,Colour\r\nNewOne,red\r\n", 3, 30, 0, IME_DEFNOSUCHATTR},
      {"short record", "Name,Description\r\nNewOne,fine\r\nNewTwo\r\n", 3, 30, 0, IME_PARSEERROR},
      {"open quote", "Name,Description\r\nNewOne,\"never closed\r\n", 3, 30, 0, IME_PARSEERROR},
      {"twice", "Name\r\nNewOne\r\nnewone\r\n", 3, 30, 0, IME_DEFDUP},
      {"diagrams", "Name\r\nNewOne\r\n", 1, 1, 0, IME_BADOBJECTCLASS},
      {"no such type", "Name\r\nNewOne\r\n", 3, 9999, 0, IME_UNKNOWNOBJECT},
      {"replace option", "Name\r\nNewOne\r\n", 3, 30, 7, IME_INVALIDVALUE},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(load(file("bad.csv", r.text), r.cls, r.type, r.replace, false), r.rc) << r.what;
    EXPECT_EQ(store.findByName(3, 30, QStringLiteral("NewOne")), 0) << r.what;
  }
  EXPECT_EQ(load(dir + "/none.csv", 3, 30, 0, false), IME_FILENOTFOUND);
}
