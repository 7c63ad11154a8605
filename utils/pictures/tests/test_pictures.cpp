// Pictures as bytes, Base64 with line breaks, ZIP archives with unsafe entry names or beyond
// the unpacking limits, and the explorer icons unpacked from an archive stored in a test
// encyclopedia.
#include "utils/pictures/ExplorerIcons.h"
#include "utils/general/QXUtilities.h"
#include "utils/files/StdPicture.h"
#include "utils/testsupport/UtilsTestSupport.h"
#include "utils/pictures/ZipArchive.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/QxDbio.h"
#include "testsupport/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include <zip.h>

#include <functional>
#include <utility>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::ComError;

namespace {

// Encodes a one-colour picture as a complete BMP file in memory. The buffer writes straight into
// `bytes`, and RGB32 has no transparency, so a decoded pixel can be compared with the plain
// colour.
QByteArray bmpFile(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// A ZIP archive of the given entries, written to `path`.
void writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
  // ZIP_TRUNCATE discards an archive already at `path`, so tests can reuse one file name. The
  // function returns void because ASSERT_ macros need that, and a failed one leaves this function
  // but not the test that called it.
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(archive);
  for (const auto& [name, data] : entries) {
    // The entries' data lives in `entries` until the archive is written at its close.
    zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    // The name goes in exactly as given, "..", backslashes and absolute paths included, which is
    // how the tests get their unsafe archives. On success the archive takes over the source, so it
    // is not freed here.
    ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0) << name.constData();
  }
  // libzip reads the sources and writes the file here, so a bad source or an unwritable path shows
  // up at this call and not at the adds above.
  ASSERT_EQ(zip_close(archive), 0);
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing the result
// with non-empty bytes therefore also proves that the file exists.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fetches a message by its number from the resource object, created by name. Tests compare against
// this text, so they check which message was chosen and do not depend on its wording.
QString localString(qint32 id) {
  return qx::com::call(qx::com::createObject(QStringLiteral("QXXRes.Resource")), "GetLocalString", {id}).toString();
}

// Googletest builds a new fixture object for each test, so `u` is a new QXUtilities instance every
// time.
class PicturesTest : public UtilsTest {
 protected:
  qx::com::Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
};

// A test encyclopedia open for the engine calls, into which the tests store icon archives.
class ExplorerIconsTest : public PicturesTest {
 protected:
  // The open encyclopedia belongs to the process-wide engine state and would outlive the fixture.
  // TearDown also runs after a failed ASSERT_, so a test that needs no encyclopedia open can rely
  // on that at its start.
  void TearDown() override { qx::engine::EngineState::instance().closeEncyclopedia(); }
  // Must run before storeArchive, which writes through the engine's control block into the
  // encyclopedia that is open.
  void openEncyclopedia() {
    const QString path = qx::test::testRoot() + QStringLiteral("/model.qxe");
    ASSERT_TRUE(qx::engine::Encyclopedia::create(path));
    ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(path));
  }
  // Builds the archive as a file, reads it back and stores the bytes in the encyclopedia under the
  // one fixed name the icon tests use. A later call in the same test stands in for the earlier
  // archive.
  void storeArchive(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    const QString zip = qx::test::testRoot() + QStringLiteral("/icons.zip");
    writeZip(zip, entries);
    const QByteArray data = fileBytes(zip);
    ASSERT_EQ(qx::engine::QXDBIO_EncyFileWrite_Old(qx::engine::QXDBIO_GetControlBlock(), "ExplorerIconBitmaps.zip",
                                                   data.constData(), qint32(data.size()),
                                                   qx::engine::kEncyFileWriteCall),
              qx::engine::kDbioOk);
  }
  QString lastError() {
    // The preset text tells a call that never wrote its argument from one that returned an empty
    // message.
    QString text = QStringLiteral("unset");
    u->QX_GetLastIconForExplorerErrorMsg(text);
    return text;
  }
  // Every file or folder left below the temporary tree whose name starts with "Icons".
  QStringList iconFoldersLeft() {
    QStringList left;
    // Walks directories at any depth. The prefix test below is case-sensitive, so lower-case names
    // such as "icons" do not count.
    QDirIterator it(qx::test::testRoot(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (QFileInfo(path).fileName().startsWith(QStringLiteral("Icons"))) left << path;
    }
    return left;
  }
};

}  // namespace

TEST_F(PicturesTest, Base64RoundTripsWithLineBreaks) {
  // Together with the fixed cases this covers remainders of 0, 1 and 2 bytes in the last group of
  // three, the line limit at 57 and 58 bytes, and a text of several lines.
  QByteArray random(300, '\0');
  for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
  const QByteArray cases[] = {QByteArray(), QByteArray("a"), QByteArray("ab"), QByteArray("abc"),
                              QByteArray(57, 'x'), QByteArray(58, 'y'), random};
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    const QString text = u->QX_Util_EncodeBase64(bytes);
    for (const QString& line : text.split(u'\n')) EXPECT_LE(line.size(), 76);
    // 57 bytes make 76 characters, one full line, and a break stands only between lines. So 57
    // bytes give 56 / 57 = 0 breaks, 58 give 57 / 57 = 1 and 300 give 299 / 57 = 5.
    EXPECT_EQ(text.count(u'\n'), bytes.isEmpty() ? 0 : (bytes.size() - 1) / 57);
    EXPECT_EQ(u->QX_Util_DecodeBase64(text), bytes);
    // As stored toolbar images carry them: CR LF line breaks, indentation, a final break.
    QString stored = text;
    stored.replace(u'\n', QStringLiteral("\r\n    "));
    EXPECT_EQ(u->QX_Util_DecodeBase64(stored + QStringLiteral("\r\n")), bytes);
  }
  // The break falls between two whole groups: QUJD is ABC and REVG is DEF.
  EXPECT_EQ(u->QX_Util_DecodeBase64(QStringLiteral("QUJD\nREVG")), QByteArray("ABCDEF"));
  // White space is skipped, but another character outside the alphabet is an error, even after a
  // complete group.
  EXPECT_EQ(errorOf([&] { u->QX_Util_DecodeBase64(QStringLiteral("QUJD!")); }), qx::com::E_FAIL);
  // A character beyond ASCII must fail as well and not get lost when the text is narrowed to
  // bytes.
  EXPECT_EQ(errorOf([&] { u->QX_Util_DecodeBase64(QStringLiteral("QUJDé")); }), qx::com::E_FAIL);
  // A last group of one character stands for no whole byte: an error, never 0 bytes.
  for (const char* impossible : {"Q", "QUJDR", "QUJD\nR", "Q===", "QUJDR==="}) {
    SCOPED_TRACE(impossible);
    // One character carries six bits, two short of a byte. In "QUJDR" the group QUJD gives ABC and
    // R is left alone; neither a line break before it nor padding after it makes up the missing
    // bits.
    EXPECT_EQ(errorOf([&] { u->QX_Util_DecodeBase64(QString::fromLatin1(impossible)); }), qx::com::E_FAIL);
  }
  EXPECT_EQ(u->QX_Util_DecodeBase64(QStringLiteral("QQ")), QByteArray("A"));  // padding may be left out
  EXPECT_EQ(u->QX_Util_DecodeBase64(QStringLiteral("QUI=")), QByteArray("AB"));
  EXPECT_EQ(u->QX_Util_DecodeBase64(QString()), QByteArray());
}

TEST_F(PicturesTest, PicturesToAndFromBytes) {
  // Unequal sides make a swap of width and height visible in the size check below.
  const QByteArray bmp = bmpFile(3, 2, Qt::red);
  const qx::com::ObjectRef pic = u->QX_Util_PictureFromByteArray(bmp);
  ASSERT_FALSE(pic.isNothing());
  const StdPicture* picture = pic.as<StdPicture>();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Type(), StdPicture::PICTYPE_BITMAP);
  EXPECT_EQ(picture->pixelSize(), QSize(3, 2));

  // The old content must be replaced and not appended to, which the "BM" signature at the start
  // shows; the returned count is the new length.
  QByteArray bytes("unchanged");
  const qint32 n = u->QX_Util_PictureToByteArray(bytes, pic);
  EXPECT_TRUE(bytes.startsWith("BM"));
  EXPECT_EQ(n, bytes.size());
  const qx::com::ObjectRef again = u->QX_Util_PictureFromByteArray(bytes);
  ASSERT_FALSE(again.isNothing());
  // Pixel (2, 1) is the far corner of the 3 by 2 picture, so a lost row or column would be
  // noticed.
  EXPECT_EQ(again.as<StdPicture>()->image().pixelColor(2, 1), QColor(Qt::red));

  // Through Base64, as the toolbar keeps its images.
  const QVariant decoded = qx::com::call(u, "QX_Util_DecodeBase64", {u->QX_Util_EncodeBase64(bmp)});
  EXPECT_FALSE(qx::com::toObjectRef(qx::com::call(u, "QX_Util_PictureFromByteArray", {decoded})).isNothing());

  // The assignment yields `bytes` itself, which is then passed by reference. With no picture the
  // call returns 0 and must leave the array as it was.
  EXPECT_EQ(u->QX_Util_PictureToByteArray(bytes = "same", qx::com::ObjectRef()), 0);
  EXPECT_EQ(bytes, QByteArray("same"));
  // Bytes that hold no picture give Nothing, while an empty array raises an error; callers have to
  // handle the two differently.
  EXPECT_TRUE(u->QX_Util_PictureFromByteArray(QByteArray("no picture")).isNothing());
  EXPECT_EQ(errorOf([&] { u->QX_Util_PictureFromByteArray(QByteArray()); }), qx::com::SubscriptOutOfRange);
}

TEST(ExplorerIconNamesTest, NamesOfIconFiles) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {{"2_0005.bmp", true},  {"2_0005.BMP", true},  {"9_9999.Bmp", true}, {"2-0005.bmp", false},
               {"2_005.bmp", false},  {"a_0005.bmp", false}, {"2_0005.png", false}, {"2_00005.bmp", false},
               {"_20005.bmp", false}, {"2_000x.bmp", false}};
  // The accepted names have one digit, an underscore, four digits and ".bmp" in any case. The
  // others each break one part of that form.
  for (const auto& c : cases) EXPECT_EQ(isExplorerIconFileName(QString::fromLatin1(c.name)), c.accepted) << c.name;
  EXPECT_EQ(explorerIconFileName(2, 5), QStringLiteral("2_0005.bmp"));
  // The second number is padded to at least four digits and neither number is cut: 5 becomes 0005,
  // while 12 and 12345 stay whole.
  EXPECT_EQ(explorerIconFileName(12, 5), QStringLiteral("12_0005.bmp"));
  EXPECT_EQ(explorerIconFileName(3, 12345), QStringLiteral("3_12345.bmp"));
}

TEST(ZipArchiveTest, EntriesOutsideTheFolderAreRefused) {
  // Archives lie in this folder and are unpacked into its "out" subfolder, so "../evil.bmp" and
  // "ok/../../evil.bmp" would both land at evil.bmp directly under `root`, where the loop looks
  // for it.
  const QString root = qx::test::testRoot() + QStringLiteral("/zip");
  // The absolute name points into the test's own tree, so that a regression writes nowhere else.
  const QByteArray unsafe[] = {"../evil.bmp", "ok/../../evil.bmp", (root + QStringLiteral("/evil.bmp")).toUtf8(),
                               "..\\evil.bmp", "C:\\evil.bmp", "\\evil.bmp"};
  for (const QByteArray& name : unsafe) {
    SCOPED_TRACE(name.constData());
    // Starts each name from an empty tree, so a file left by one case cannot fail or hide the
    // next.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/out"));
    // The harmless entry comes first on purpose: an unpacker that checked names one at a time
    // while writing would leave first.bmp behind before it met the bad one.
    writeZip(root + QStringLiteral("/a.zip"), {{"first.bmp", "x"}, {name, "evil"}});
    const QString message = extractZipFile(root + QStringLiteral("/a.zip"), root + QStringLiteral("/out"));
    EXPECT_TRUE(message.contains(QString::fromUtf8(name))) << message.toStdString();
    // Backslash names are ordinary file names on Unix and would land inside the folder, so the
    // check for evil.bmp outside it would not notice them; this one does.
    EXPECT_TRUE(QDir(root + QStringLiteral("/out")).isEmpty());  // nothing written at all
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/evil.bmp")));
  }
  // A safe archive, with a folder.
  writeZip(root + QStringLiteral("/b.zip"), {{"a.bmp", "1"}, {"sub/b.bmp", "22"}, {"dots..bmp", "3"}});
  EXPECT_EQ(extractZipFile(root + QStringLiteral("/b.zip"), root + QStringLiteral("/out")), QString());
  EXPECT_EQ(fileBytes(root + QStringLiteral("/out/sub/b.bmp")), QByteArray("22"));
  EXPECT_EQ(fileBytes(root + QStringLiteral("/out/dots..bmp")), QByteArray("3"));
  // A missing archive is reported through the returned text, like a refused one.
  EXPECT_FALSE(extractZipFile(root + QStringLiteral("/missing.zip"), root + QStringLiteral("/out")).isEmpty());
}

// An archive whose one entry carries the mode of a symbolic link pointing at `target`.
void writeLinkZip(const QString& path, const QByteArray& name, const QByteArray& target) {
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(archive);
  // The data of a link entry is the path it points to. The buffer is not copied, so `target` has
  // to live until zip_close.
  zip_source_t* source = zip_source_buffer(archive, target.constData(), zip_uint64_t(target.size()), 0);
  const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
  ASSERT_GE(index, 0);
  // With Unix as the creating system, the upper 16 bits of the attributes hold the file mode:
  // octal 0120000 marks a symbolic link and 0777 its permissions. Without the shift the entry
  // would read as a plain file.
  ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16), 0);
  ASSERT_EQ(zip_close(archive), 0);
}

TEST(ZipArchiveTest, RefusedEntriesLeaveTheFolderEmpty) {
  const QString root = qx::test::testRoot() + QStringLiteral("/zipkinds");
  const QString out = root + QStringLiteral("/out");
  struct Case {
    const char* kind;
    std::function<void(const QString&)> make;
  };
  // The first three archives begin with a harmless ok.txt, so an empty folder afterwards shows
  // that the refusal came before, or undid, the first write. "D:evil.txt" has no slash at all and
  // must still count as a drive path.
  const Case cases[] = {
      {"absolute path", [&](const QString& a) { writeZip(a, {{"ok.txt", "1"}, {(root + "/abs.txt").toUtf8(), "x"}}); }},
      {"drive letter", [](const QString& a) { writeZip(a, {{"ok.txt", "1"}, {"D:evil.txt", "x"}}); }},
      {"dot-dot part", [](const QString& a) { writeZip(a, {{"ok.txt", "1"}, {"sub/../../evil.txt", "x"}}); }},
      {"symbolic link", [&](const QString& a) { writeLinkZip(a, "link", (root + "/elsewhere").toUtf8()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QDir(root).removeRecursively();
    QDir().mkpath(out);
    c.make(root + QStringLiteral("/a.zip"));
    // A new object for each case keeps an errorMessage of the previous case from passing for this
    // one's. The object reports failure through that property.
    qx::com::Ptr<qx::com::Object> zip = qx::com::createObject(QStringLiteral("QX.NET.Utils.ZipUtils"));
    qx::com::call(zip, "ExtractZipFile", {root + QStringLiteral("/a.zip"), out});
    EXPECT_FALSE(qx::com::get(zip, "errorMessage").toString().isEmpty());
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/abs.txt")));
  }
}

TEST(ZipArchiveTest, NeverWritesThroughALinkInTheFolder) {
  const QString root = qx::test::testRoot() + QStringLiteral("/ziplink");
  QDir(root).removeRecursively();
  QDir().mkpath(root + QStringLiteral("/out"));
  QDir().mkpath(root + QStringLiteral("/elsewhere"));
  // Here the entry names are harmless and the danger lies in the target folder: "sub" is a link
  // that leads out of it.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), root + QStringLiteral("/out/sub")));
  // victim.txt does not exist, so the link dangles. Opening file.txt for writing would follow the
  // link and create the victim, which is what the loop checks for.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/victim.txt"), root + QStringLiteral("/out/file.txt")));
  for (const QByteArray& name : {QByteArray("sub/evil.txt"), QByteArray("file.txt")}) {
    SCOPED_TRACE(name.constData());
    writeZip(root + QStringLiteral("/a.zip"), {{name, "evil"}});
    EXPECT_FALSE(extractZipFile(root + QStringLiteral("/a.zip"), root + QStringLiteral("/out")).isEmpty());
    EXPECT_TRUE(QDir(root + QStringLiteral("/elsewhere")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/victim.txt")));
  }
}

// The first entry's unpacked size as its local and central headers give it, changed to
// `declared`: an archive that says less, or more, than it holds.
void declareSize(const QString& path, quint32 declared) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  ASSERT_GE(bytes.size(), 22);
  // The end record is 22 bytes when no comment follows it, and the signature check below confirms
  // that it was found.
  const qsizetype end = bytes.size() - 22;  // the end record, without a comment
  ASSERT_EQ(bytes.mid(end, 4), QByteArray("PK\x05\x06", 4));
  // The end record holds the start of the central directory at offset 16; the first entry's
  // central header stands there.
  const quint32 central = qFromLittleEndian<quint32>(bytes.constData() + end + 16);
  ASSERT_EQ(bytes.mid(0, 4), QByteArray("PK\x03\x04", 4));
  ASSERT_EQ(bytes.mid(central, 4), QByteArray("PK\x01\x02", 4));
  // The unpacked size lies at offset 22 of a local header and at offset 24 of a central one. Both
  // are changed alike, so the two headers still agree with each other.
  qToLittleEndian<quint32>(declared, bytes.data() + 22);
  qToLittleEndian<quint32>(declared, bytes.data() + central + 24);
  // Reading left the position at the end of the file, so without the seek the changed bytes would
  // be appended to the old ones.
  ASSERT_TRUE(f.seek(0));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(ZipArchiveTest, ArchivesBeyondTheLimitsAreRefused) {
  const QString root = qx::test::testRoot() + QStringLiteral("/zipbomb");
  const QString out = root + QStringLiteral("/out");
  const QString archive = root + QStringLiteral("/a.zip");
  // Against a limit of 1000 bytes, one entry of 600 fits but two make 1200 and do not, while two
  // of 500 reach exactly 1000 and must still unpack.
  const QByteArray six(600, '\0'), five(500, '\0'), lots(5000, '\0'), mega(1024 * 1024, '\0');
  struct Case {
    const char* what;
    std::function<void()> make;
    ZipLimits limits;  // the program's own when not given
    const char* says;  // "" when the archive unpacks
  };
  const Case cases[] = {
      {"more bytes than the limit", [&] { writeZip(archive, {{"a", six}, {"b", six}}); }, {1000, 10}, "more than 1000 bytes"},
      {"more entries than the limit", [&] { writeZip(archive, {{"a", "1"}, {"b", "2"}, {"c", "3"}}); }, {1000, 2},
       "3 entries, more than the 2"},
      {"an entry holding more than it says",
       [&] {
         writeZip(archive, {{"a", lots}});
         // The entry claims 10 bytes and holds 5000. The claim passes a check of the headers, so
         // the limit has to be applied to the bytes that really come out.
         declareSize(archive, 10);
       },
       {1000, 10}, "more than 1000 bytes"},
      {"at the limits", [&] { writeZip(archive, {{"a", five}, {"sub/b", five}}); }, {1000, 3}, ""},
      // A 4 GiB entry by what the archive says: refused before anything is read.
      {"more than the program's limit, as the archive says",
       [&] {
         writeZip(archive, {{"a", "1"}});
         // The value is 16 below 2^32, far over the limit, though the entry really holds one byte.
         // The refusal therefore rests on the stated size alone.
         declareSize(archive, 0xFFFFFFF0);  // (all ones would point at a 64-bit field)
       },
       {}, "more than 512 MiB"},
      // Some 500 kB of archive that would fill 520 MB.
      {"an archive that unpacks to more than the program's limit",
       [&] {
         QList<std::pair<QByteArray, QByteArray>> entries;
         // 520 entries of 1 MiB pass 512 MiB, though no single one is large. The byte arrays share
         // one buffer, so the list itself costs little memory.
         for (int i = 0; i < 520; ++i) entries.append({QByteArray::number(i), mega});
         writeZip(archive, entries);
         // Proves that the zeros were compressed, so the small size of the archive cannot be what
         // gives it away.
         ASSERT_LT(QFileInfo(archive).size(), 4 * 1024 * 1024);
       },
       {}, "more than 512 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(root).removeRecursively();
    // Also creates `root`, where `make` writes the archive, so it has to come first.
    QDir().mkpath(out);
    c.make();
    const QString message = extractZipFile(archive, out, c.limits);
    if (!*c.says) {
      EXPECT_EQ(message, QString());
      EXPECT_EQ(fileBytes(out + QStringLiteral("/sub/b")), five);
      continue;
    }
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.says)) && message.contains(archive)) << message.toStdString();
    // Looks for files at any depth, as a limit can be hit after some entries were written. Folders
    // are not counted. The streamed next() is evaluated just when the check fails, when there is a
    // file to name.
    QDirIterator written(out, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(written.hasNext()) << "nothing is left unpacked: " << written.next().toStdString();
  }
}

// Stored (uncompressed) archive pieces written by hand, for directories no archiver writes.
static void put16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
static void put32(QByteArray& out, quint32 v) { put16(out, v & 0xFFFF); put16(out, v >> 16); }
// The CRC-32 that ZIP uses, worked bit by bit. `0u - (crc & 1u)` is all ones when the low bit is
// set and zero otherwise, so it applies the polynomial without a branch. Empty data gives 0.
static quint32 crcOf(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
// The fixed part is 30 bytes, followed by the name and the data. The cases below count on that:
// with a five-letter name the data starts at 30 + 5 = 35.
static QByteArray localHeader(const QByteArray& name, const QByteArray& data) {
  QByteArray out;
  // 0x0800 marks the name as UTF-8, and the 0 after it is the method "stored", which is why the
  // packed and unpacked sizes written next are equal.
  put32(out, 0x04034b50); put16(out, 20); put16(out, 0x0800); put16(out, 0); put32(out, 0);
  put32(out, crcOf(data)); put32(out, quint32(data.size())); put32(out, quint32(data.size()));
  put16(out, quint32(name.size())); put16(out, 0);
  return out + name + data;
}
// `data` is used just for its checksum and size and is not written. A caller can therefore
// describe other bytes than the local header does, and `offset` need not point at a real header.
static QByteArray centralHeader(const QByteArray& name, const QByteArray& data, quint32 offset) {
  QByteArray out;
  put32(out, 0x02014b50); put16(out, 0x0314); put16(out, 20); put16(out, 0x0800); put16(out, 0); put32(out, 0);
  put32(out, crcOf(data)); put32(out, quint32(data.size())); put32(out, quint32(data.size()));
  put16(out, quint32(name.size())); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0);
  // The 3 in the high byte of 0x0314 above means Unix, so the upper half of this field is a file
  // mode: 0100644, a regular file.
  put32(out, 0100644u << 16); put32(out, offset);
  return out + name;
}
static QByteArray endRecord(quint32 count, quint32 size, quint32 offset) {
  QByteArray out;
  // The entry count is written twice, for this disk and for the whole archive; both are the same
  // in an archive of one part.
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0); put16(out, count); put16(out, count);
  put32(out, size); put32(out, offset); put16(out, 0);
  return out;
}
// The archive of the local parts (each at the offset it lands on) and then the central headers.
static QByteArray assemble(const QByteArray& locals, const QByteArray& central, quint32 count) {
  // The central directory starts where the local parts end, so its offset is their total size.
  // Offsets of the entries are up to the caller.
  return locals + central + endRecord(count, quint32(central.size()), quint32(locals.size()));
}

// Archives that two readers could read two ways are refused whole: the unpacking and its checks
// see one directory, the one every reader sees.
TEST(ZipArchiveTest, AmbiguousDirectoriesAreRefused) {
  const QString root = qx::test::testRoot() + QStringLiteral("/zipambiguous");
  const QString out = root + QStringLiteral("/out");
  const QString archive = root + QStringLiteral("/a.zip");
  const QByteArray b = localHeader("b.txt", "second");
  struct Case {
    const char* what;
    std::function<QByteArray()> make;
    const char* says;  // "" when the archive unpacks
  };
  const Case cases[] = {
      {"well formed",
       [&] {
         const QByteArray a = localHeader("a.txt", "first");
         // a.txt takes 30 + 5 + 5 = 40 bytes, so the header of b.txt starts at 40, its offset
         // here.
         return assemble(a + b, centralHeader("a.txt", "first", 0) + centralHeader("b.txt", "second", quint32(a.size())), 2);
       },
       ""},
      // a.txt's data holds a central directory of its own and an end record pointing at it.
      {"two end records",
       [&] {
         const quint32 dataAt = 30 + 5;
         const QByteArray hiddenCentral = centralHeader("a.txt", "x", 0);
         // Once embedded, the hidden directory stands at offset 35 of the file, where its end
         // record says it is. A reader that took this record would see one entry, and a reader
         // that took the last record would see two.
         const QByteArray hidden = hiddenCentral + endRecord(1, quint32(hiddenCentral.size()), dataAt);
         const QByteArray a = localHeader("a.txt", hidden);
         return assemble(a + b, centralHeader("a.txt", hidden, 0) + centralHeader("b.txt", "second", quint32(a.size())), 2);
       },
       "2 end records"},
      // b.txt's local header and data lie inside a.txt's data.
      {"overlapping entries",
       [&] {
         const QByteArray a = localHeader("a.txt", b);
         // Offset 35 is the first byte of a.txt's data, which is a valid local header for b.txt.
         // Each entry is consistent alone; just their ranges show the trouble.
         return assemble(a, centralHeader("a.txt", b, 0) + centralHeader("b.txt", "second", 30 + 5), 2);
       },
       "overlap"},
      {"local name unlike the central one",
       [&] {
         // Both names have seven letters, so the lengths and the position of the data match and
         // the names themselves must be compared.
         const QByteArray a = localHeader("evil.sh", "first");
         return assemble(a, centralHeader("good.sh", "first", 0), 1);
       },
       "disagree"},
      {"local size unlike the central one",
       [&] {
         const QByteArray a = localHeader("a.txt", "first and more");
         // The local header states 14 bytes and the central one 5, so two readers would unpack
         // different contents.
         return assemble(a, centralHeader("a.txt", "first", 0), 1);
       },
       "disagree"},
      {"a central entry with no local header",
       [&] {
         const QByteArray a = localHeader("a.txt", "first");
         // Offset 3 falls inside the first local header, where no header signature begins.
         return assemble(a + "padding", centralHeader("a.txt", "first", 0) + centralHeader("b.txt", "x", 3), 2);
       },
       "no local header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(root).removeRecursively();
    QDir().mkpath(out);
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = c.make();
    ASSERT_EQ(f.write(bytes), bytes.size());
    // Closing flushes the bytes to disk; extractZipFile opens the archive by its path and might
    // otherwise read a part of it.
    f.close();
    const QString message = extractZipFile(archive, out);
    if (!*c.says) {
      EXPECT_EQ(message, QString());
      EXPECT_EQ(fileBytes(out + QStringLiteral("/a.txt")), "first");
      EXPECT_EQ(fileBytes(out + QStringLiteral("/b.txt")), "second");
      continue;
    }
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.says)) && message.contains(archive)) << message.toStdString();
    // Hidden entries count too, so a leftover whose name starts with a dot would also fail the
    // case.
    EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }
}

// Names that start with ":" (Qt's mark of a resource path) are plain names: they are unpacked
// into the folder and packed from it, never from or into the current folder (the test runner
// restores it after each test).
TEST(ZipArchiveTest, NamesStartingWithAColonStayInTheFolder) {
  const QString root = qx::test::testRoot() + QStringLiteral("/zipcolon");
  QDir(root).removeRecursively();
  const QString out = root + QStringLiteral("/out"), back = root + QStringLiteral("/back"), current = root + QStringLiteral("/current");
  for (const QString& folder : {out, back, current}) QDir().mkpath(folder);
  // With an empty current folder of its own, the test can see a name that was wrongly resolved
  // against it: the file would turn up there.
  ASSERT_TRUE(QDir::setCurrent(current));
  const QList<std::pair<QByteArray, QByteArray>> entries = {{":d/one.txt", "1"}, {":/two.txt", "22"}, {":three.txt", "333"}};
  writeZip(root + QStringLiteral("/a.zip"), entries);
  ASSERT_EQ(extractZipFile(root + QStringLiteral("/a.zip"), out), QString());
  for (const auto& [name, data] : entries) EXPECT_EQ(fileBytes(out + u'/' + QString::fromUtf8(name)), data) << name.constData();
  EXPECT_TRUE(QDir(current).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  // A file of the same name in the current folder is not the one packed.
  QFile decoy(current + QStringLiteral("/:three.txt"));
  ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
  // The decoy differs from the real content "333", so packing the wrong file would show when the
  // archive is unpacked into `back`.
  decoy.write("decoy");
  decoy.close();
  ASSERT_EQ(createZipFile(out, root + QStringLiteral("/b.zip")), QString());
  ASSERT_EQ(extractZipFile(root + QStringLiteral("/b.zip"), back), QString());
  for (const auto& [name, data] : entries) EXPECT_EQ(fileBytes(back + u'/' + QString::fromUtf8(name)), data) << name.constData();
  // The decoy alone may be here: neither packing nor the second unpacking may add to the current
  // folder.
  EXPECT_EQ(QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral(":three.txt")});
}

TEST(ZipArchiveTest, NestedFoldersRoundTrip) {
  const QString root = qx::test::testRoot() + QStringLiteral("/ziptrip");
  QDir(root).removeRecursively();
  const QString in = root + QStringLiteral("/in");
  QDir().mkpath(in + QStringLiteral("/a/b/c"));
  QDir().mkpath(in + QStringLiteral("/empty"));
  const QList<std::pair<QString, QByteArray>> files = {
      {"top.bpmn", "<x/>"}, {"a/one.txt", "1"}, {"a/b/two.txt", "22"}, {"a/b/c/three.bin", QByteArray("\0\1\2", 3)}};
  for (const auto& [name, data] : files) {
    // The file is closed, and so flushed, at the end of each pass, before the folder is packed.
    QFile f(in + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QFile::link(root + QStringLiteral("/outside"), in + QStringLiteral("/link"));  // left out
  qx::com::Ptr<qx::com::Object> zip = qx::com::createObject(QStringLiteral("QX.NET.Utils.ZipUtils"));
  qx::com::call(zip, "CreateZipFile", {in, root + QStringLiteral("/x.zip")});
  ASSERT_EQ(qx::com::get(zip, "errorMessage").toString(), QString());
  QDir().mkpath(root + QStringLiteral("/out"));
  qx::com::call(zip, "ExtractZipFile", {root + QStringLiteral("/x.zip"), root + QStringLiteral("/out")});
  ASSERT_EQ(qx::com::get(zip, "errorMessage").toString(), QString());
  for (const auto& [name, data] : files) EXPECT_EQ(fileBytes(root + QStringLiteral("/out/") + name), data) << name.toStdString();
  // No file lies in this folder, so it comes back just because folders get entries of their own.
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/out/empty")).isDir());
  EXPECT_FALSE(QFileInfo(root + QStringLiteral("/out/link")).exists());

  // Not an archive, and a folder that does not exist: the text says so.
  qx::com::call(zip, "ExtractZipFile", {in + QStringLiteral("/top.bpmn"), root + QStringLiteral("/out")});
  EXPECT_TRUE(qx::com::get(zip, "errorMessage").toString().contains(QStringLiteral("top.bpmn")));
  qx::com::call(zip, "CreateZipFile", {root + QStringLiteral("/missing"), root + QStringLiteral("/y.zip")});
  EXPECT_FALSE(qx::com::get(zip, "errorMessage").toString().isEmpty());
  // A failed packing must not leave an archive behind that could be taken for a good one.
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/y.zip")));
}

TEST_F(ExplorerIconsTest, IconsFromTheRepositoryArchive) {
  openEncyclopedia();
  // The blue icon is larger than 16 by 16 to make the loader scale it; the last two entries have
  // names that are not icon names and must be passed over without failing the load.
  storeArchive({{"2_0005.bmp", bmpFile(20, 20, Qt::blue)},
                {"3_0001.BMP", bmpFile(16, 16, Qt::green)},
                {"2-0006.bmp", bmpFile(16, 16, Qt::red)},
                {"readme.txt", "icons"}});
  bool exists = false;
  const qx::com::ObjectRef icon = u->QX_GetUserSuppliedIconForExplorer(2, 5, exists);
  EXPECT_TRUE(exists);
  ASSERT_FALSE(icon.isNothing());
  EXPECT_EQ(icon.as<StdPicture>()->pixelSize(), QSize(16, 16));
  // The centre pixel shows that the picture was scaled and not replaced by an empty one of the
  // right size.
  EXPECT_EQ(icon.as<StdPicture>()->image().pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_EQ(lastError(), QString());
  EXPECT_FALSE(u->QX_GetUserSuppliedIconForExplorer(3, 1, exists).isNothing());  // name in another case
  EXPECT_TRUE(u->QX_GetUserSuppliedIconForExplorer(2, 6, exists).isNothing());   // not an icon name
  EXPECT_TRUE(u->QX_GetUserSuppliedIconForExplorer(12, 5, exists).isNothing());
  // `exists` tells whether icons were loaded at all, not whether this one was found: it is still
  // true after lookups that returned Nothing.
  EXPECT_TRUE(exists);
  EXPECT_EQ(iconFoldersLeft(), QStringList());  // unpacked only while loading

  // Late-bound, as the explorer calls it.
  QVariant flag = false;
  // The flag has to come back through the by-reference variant, so it starts out false and is
  // checked afterwards.
  EXPECT_FALSE(qx::com::toObjectRef(qx::com::call(u, "QX_GetUserSuppliedIconForExplorer", {2, 5, qx::com::byRef(flag)}))
                   .isNothing());
  EXPECT_TRUE(flag.toBool());
}

TEST_F(ExplorerIconsTest, LoadFailuresAndTheirMessages) {
  // Starts as true, so the check below proves that a failed lookup writes false.
  bool exists = true;
  // No repository open: nothing to export; the message stays for the first lookup only.
  EXPECT_TRUE(u->QX_GetUserSuppliedIconForExplorer(2, 5, exists).isNothing());
  EXPECT_FALSE(exists);
  EXPECT_EQ(lastError(), localString(41150));
  u->QX_GetUserSuppliedIconForExplorer(2, 5, exists);
  EXPECT_EQ(lastError(), QString());

  // An archive with an entry that would land outside the folder is not unpacked.
  openEncyclopedia();
  // The icon asked for is sound, yet the other entry makes the whole archive unusable, so the
  // lookup for 2 and 5 must find nothing.
  storeArchive({{"2_0005.bmp", bmpFile(16, 16, Qt::blue)}, {"../2_0006.bmp", bmpFile(16, 16, Qt::red)}});
  // A failed load came before this archive was stored; the reset makes the next lookup load again.
  u->QX_ResetExplorerIconsForNewEncy();
  EXPECT_TRUE(u->QX_GetUserSuppliedIconForExplorer(2, 5, exists).isNothing());
  EXPECT_FALSE(exists);
  // Just the start is compared, as further detail may follow the message text.
  EXPECT_TRUE(lastError().startsWith(localString(41151)));
  EXPECT_EQ(iconFoldersLeft(), QStringList());
  // Matches both entries of the refused archive anywhere in the test tree, including beside the
  // unpacking folder, where "../2_0006.bmp" would have landed.
  QDirIterator all(qx::test::testRoot(), {QStringLiteral("2_000*")}, QDir::Files, QDirIterator::Subdirectories);
  EXPECT_FALSE(all.hasNext());

  // An archive without icon files.
  storeArchive({{"readme.txt", "none"}});
  u->QX_ResetExplorerIconsForNewEncy();
  // This archive unpacks without trouble but yields no icon, which counts as a failed load with a
  // message of its own.
  u->QX_GetUserSuppliedIconForExplorer(2, 5, exists);
  EXPECT_FALSE(exists);
  EXPECT_EQ(lastError(), localString(41152));

  // A good archive after a failed load: no message of the failed load stays behind.
  storeArchive({{"2_0005.bmp", bmpFile(16, 16, Qt::blue)}});
  u->QX_ResetExplorerIconsForNewEncy();
  EXPECT_FALSE(u->QX_GetUserSuppliedIconForExplorer(2, 5, exists).isNothing());
  EXPECT_TRUE(exists);
  EXPECT_EQ(lastError(), QString());
}
