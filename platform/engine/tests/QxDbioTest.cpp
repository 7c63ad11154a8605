// The database-library calls on the engine state: control block, exists, import, export, read, write.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/QxDbio.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace qx::engine;

namespace {

// A caller's 2049-byte text buffer.
struct Buffer {
  // The zero fill ends any shorter text with a null byte. A buffer built without text therefore
  // holds an empty string, which the export tests pass when they want the stored name used.
  char data[kDbioBufferSize] = {};
  // The copy is not bounded here, so the text must be shorter than kDbioBufferSize for text() to
  // find its terminating zero.
  explicit Buffer(const QByteArray& text = {}) { std::memcpy(data, text.constData(), size_t(text.size())); }
  QString text() const { return QString::fromUtf8(data); }
};

// A file that cannot be opened gives the same empty array as an empty file. The tests compare with
// non-empty content, so a missing file still fails them.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes one level deep only: a subfolder appears as a name and its contents are not visited. Hidden
// entries are included, so a leftover hidden file would also show up in the comparisons.
QStringList entriesBelow(const QString& folder) {
  QStringList all;
  QDir dir(folder);
  for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    all << fi.fileName();
  return all;
}

// Each test runs against one encyclopedia opened in the EngineState singleton. Because that state
// is shared by the whole process, TearDown resets it so that no open encyclopedia or handle
// reaches the next test.
class QxDbioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = qx::test::testRoot();
    enc_ = root_ + "/model.qxe";
    ASSERT_TRUE(Encyclopedia::create(enc_));
    Error err;
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(enc_, {}, &err)) << err.message.toStdString();
    // The handle has to be fetched after the open, since it is 0 while nothing is open.
    cb_ = QXDBIO_GetControlBlock();
    QDir().mkpath(root_ + "/in");
    // The nested folder gives the export tests a parent to inspect: a name that climbed out of
    // out/deep would leave its file in out or in the root.
    QDir().mkpath(root_ + "/out/deep");
  }
  void TearDown() override { EngineState::instance().reset(); }

  // Both buffers are input and output. On success the call writes back the file name and folder it
  // used, and the tests read them from the same objects.
  qint32 exportFile(const char* stored, Buffer& name, Buffer& folder) {
    return QXDBIO_EncyFileExport(cb_, stored, name.data, folder.data);
  }

  QString root_, enc_;
  qint32 cb_ = 0;
};

}  // namespace

TEST_F(QxDbioTest, ControlBlockIsZeroWhenClosedAndStaleHandlesFail) {
  ASSERT_NE(cb_, 0);
  // Stored before the close so that the failures below cannot be blamed on an absent file, and so
  // that the reopened encyclopedia has something to find.
  ASSERT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "a.txt", "abc", 3, kEncyFileWriteCall), kDbioOk);

  // A file that cannot be opened leaves the open encyclopedia and its handle alone.
  qx::test::writeTextFile(root_ + "/junk.qxe", "this is not a database at all, just text");
  Error err;
  EXPECT_FALSE(EngineState::instance().openEncyclopedia(root_ + "/junk.qxe", {}, &err));
  EXPECT_EQ(err.code, ErrorCode::NotAnEncyclopedia);
  EXPECT_EQ(QXDBIO_GetControlBlock(), cb_);

  EngineState::instance().closeEncyclopedia();
  EXPECT_EQ(QXDBIO_GetControlBlock(), 0);

  // The list holds the closed value 0, the handle that was valid until the close, and two numbers
  // that do not match an open encyclopedia.
  for (qint32 handle : {0, cb_, 12345, -1}) {
    Buffer name, folder(QFile::encodeName(root_ + "/out"));
    // Starting at 7 proves that the call sets the location to 0 even when it rejects the handle.
    qint32 where = 7;
    qint32 size = 0;
    // The exists call has no error code for a bad handle; it answers 0, just as it does for a file
    // that is not stored.
    EXPECT_EQ(QXDBIO_EncyFileExists_Where(handle, "a.txt", &where), 0);
    EXPECT_EQ(where, 0);
    EXPECT_EQ(QXDBIO_EncyFileExport(handle, "a.txt", name.data, folder.data), kDbioBadControlBlock);
    EXPECT_EQ(QXDBIO_EncyFileImport(handle, "model.qxe", nullptr, "b.txt", nullptr), kDbioBadControlBlock);
    EXPECT_EQ(QXDBIO_EncyFileRead_Old(handle, "a.txt", nullptr, &size, nullptr, kEncyFileReadCall),
              kDbioBadControlBlock);
    EXPECT_EQ(QXDBIO_EncyFileWrite_Old(handle, "a.txt", "x", 1, kEncyFileWriteCall), kDbioBadControlBlock);
  }
  EXPECT_TRUE(entriesBelow(root_ + "/out").contains("deep"));
  EXPECT_EQ(entriesBelow(root_ + "/out").size(), 1);

  // Reopened: a new handle; the old one stays unknown; the stored file is still there.
  ASSERT_TRUE(EngineState::instance().openEncyclopedia(enc_));
  const qint32 again = QXDBIO_GetControlBlock();
  EXPECT_NE(again, 0);
  // If a handle were reused, a caller still holding the old one would reach the newly opened
  // encyclopedia unnoticed.
  EXPECT_NE(again, cb_);
  qint32 size = 0;
  EXPECT_EQ(QXDBIO_EncyFileRead_Old(cb_, "a.txt", nullptr, &size, nullptr, kEncyFileReadCall), kDbioBadControlBlock);
  // A null buffer turns the read into a size query, which here answers 3 for the stored "abc".
  EXPECT_EQ(QXDBIO_EncyFileRead_Old(again, "a.txt", nullptr, &size, nullptr, kEncyFileReadCall), kDbioOk);
  EXPECT_EQ(size, 3);
}

TEST_F(QxDbioTest, ImportThenExportRoundTripsBinaryContent) {
  // The length is given explicitly because the content has null bytes inside and at its end;
  // without it the array would stop after the first four bytes.
  const QByteArray content("PK\x03\x04\x00\x00\xFF\x00tail\x00", 13);
  qx::test::writeTextFile(root_ + "/in/Icons.ZIP", content);
  const QByteArray inFolder = QFile::encodeName(root_ + "/in/");
  ASSERT_EQ(QXDBIO_EncyFileImport(cb_, "Icons.ZIP", inFolder.constData(), "ExplorerIconBitmaps.zip", nullptr),
            kDbioOk);

  // Another spelling finds it; an empty target name means the stored name.
  Buffer name, folder(QFile::encodeName(root_ + "/out/deep/"));
  // The lookup ignores case, but the name written back is the spelling given at import, not the
  // one used in this call.
  ASSERT_EQ(exportFile("EXPLORERICONBITMAPS.ZIP", name, folder), kDbioOk);
  EXPECT_EQ(name.text(), "ExplorerIconBitmaps.zip");
  // The folder comes back without the trailing slash it was passed with.
  EXPECT_EQ(folder.text(), root_ + "/out/deep");
  EXPECT_EQ(fileBytes(root_ + "/out/deep/ExplorerIconBitmaps.zip"), content);

  // An explicit target name, over an existing file.
  qx::test::writeTextFile(root_ + "/out/copy.bin", "old content, longer than the new one");
  Buffer name2("copy.bin"), folder2(QFile::encodeName(root_ + "/out"));
  ASSERT_EQ(exportFile("explorericonbitmaps.zip", name2, folder2), kDbioOk);
  EXPECT_EQ(fileBytes(root_ + "/out/copy.bin"), content);
  EXPECT_EQ(name2.text(), "copy.bin");
}

TEST_F(QxDbioTest, BackslashIsAStoreFolderAndExportUsesTheLastComponent) {
  qx::test::writeTextFile(root_ + "/in/a.png", "png bytes");
  const QByteArray inFolder = QFile::encodeName(root_ + "/in");  // no trailing separator
  // The folder argument and the name are joined with a backslash, so the file is stored under
  // Images\A.png.
  ASSERT_EQ(QXDBIO_EncyFileImport(cb_, "a.png", inFolder.constData(), "A.png", "Images"), kDbioOk);
  EXPECT_TRUE(EngineState::instance().encyclopedia()->files().exists("images\\a.png"));

  qint32 where = 0;
  // Slash and backslash are equal in a lookup, as are upper and lower case.
  EXPECT_NE(QXDBIO_EncyFileExists_Where(cb_, "IMAGES/A.PNG", &where), 0);
  EXPECT_EQ(where, kDbioLocationEncyclopedia);
  // A bare name is not searched for inside store folders; the full stored name is needed.
  EXPECT_EQ(QXDBIO_EncyFileExists_Where(cb_, "a.png", &where), 0);
  EXPECT_EQ(where, kDbioLocationNone);

  Buffer name, folder(QFile::encodeName(root_ + "/out/deep"));
  // Only A.png is created in the target. The store folder Images is dropped, not recreated on
  // disk.
  ASSERT_EQ(exportFile("images\\a.png", name, folder), kDbioOk);
  EXPECT_EQ(name.text(), "A.png");
  EXPECT_EQ(entriesBelow(root_ + "/out/deep"), QStringList{"A.png"});
  EXPECT_EQ(fileBytes(root_ + "/out/deep/A.png"), QByteArray("png bytes"));
}

TEST_F(QxDbioTest, ReadAndWriteWithSizeQuery) {
  const QByteArray data("key=1\0key=2\r\n", 13);
  ASSERT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "qxmodeler.def", data.constData(), qint32(data.size()), kEncyFileWriteCall),
            kDbioOk);

  // With a null buffer the incoming size does not matter, so even -5 is accepted and replaced by
  // the stored size.
  qint32 size = -5;
  EncyFileInfo info{};
  ASSERT_EQ(QXDBIO_EncyFileRead_Old(cb_, "QXModeler.DEF", nullptr, &size, &info, kEncyFileReadCall), kDbioOk);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(info.size, 13);
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(std::strlen(info.date), 19u);

  // One byte too small for the 13 stored. The call copies nothing, not even a part, and reports
  // the size needed so the caller can try again.
  QByteArray small(12, '#');
  size = 12;
  EXPECT_EQ(QXDBIO_EncyFileRead_Old(cb_, "qxmodeler.def", small.data(), &size, nullptr, kEncyFileReadCall),
            kDbioBufferTooSmall);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(small, QByteArray(12, '#'));

  QByteArray buffer(20, '#');
  // On input this is the buffer's capacity, 20; on output it is the number of bytes stored, 13.
  size = 20;
  ASSERT_EQ(QXDBIO_EncyFileRead_Old(cb_, "qxmodeler.def", buffer.data(), &size, nullptr, kEncyFileReadCall), kDbioOk);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(buffer.left(13), data);

  // Rewriting bumps the version; an empty write stores an empty file.
  ASSERT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "qxmodeler.def", nullptr, 0, kEncyFileWriteCall), kDbioOk);
  ASSERT_EQ(QXDBIO_EncyFileRead_Old(cb_, "qxmodeler.def", nullptr, &size, &info, kEncyFileReadCall), kDbioOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(info.version, 2);

  EXPECT_EQ(QXDBIO_EncyFileRead_Old(cb_, "absent.def", nullptr, &size, nullptr, kEncyFileReadCall), kDbioNotStored);
  // Read and write each accept only their own call constant, so passing the other one is refused
  // before any data moves.
  EXPECT_EQ(QXDBIO_EncyFileRead_Old(cb_, "qxmodeler.def", nullptr, &size, nullptr, kEncyFileWriteCall),
            kDbioBadCallConstant);
  EXPECT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "x.def", "x", 1, kEncyFileReadCall), kDbioBadCallConstant);
  EXPECT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "x.def", "x", -1, kEncyFileWriteCall), kDbioBadArgument);
  EXPECT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "..\\x.def", "x", 1, kEncyFileWriteCall), kDbioBadName);
}

TEST_F(QxDbioTest, ExportNeverLeavesTheTargetFolder) {
  // Rows such names could come from: another tool writing the Files table directly.
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  // The last component of all six names is a plain x. An export that merely cut the name down to
  // it would succeed, so these rows show that the stored name itself is checked.
  const char* const bad[] = {"..\\x", "/etc/x", "C:\\x", "a\\..\\..\\x", "\\x", "../../x"};
  for (const char* name : bad) {
    ASSERT_TRUE(ency->connection().exec("INSERT INTO Files (Name, WID, Data) VALUES (?, 1, ?)",
                                        {QString::fromUtf8(name), QByteArray("evil")}));
  }
  for (const char* name : bad) {
    Buffer target, folder(QFile::encodeName(root_ + "/out/deep"));
    EXPECT_EQ(exportFile(name, target, folder), kDbioBadName) << name;
    // Supplying a harmless target name must not bypass the check of the stored name.
    Buffer explicitName("x"), folder2(QFile::encodeName(root_ + "/out/deep"));
    EXPECT_EQ(exportFile(name, explicitName, folder2), kDbioBadName) << name;
    EXPECT_EQ(target.text(), "") << "buffers untouched on failure";
  }
  EXPECT_TRUE(entriesBelow(root_ + "/out/deep").isEmpty());
  // From out/deep, both ..\x and a\..\..\x would land in out, while ../../x would land in the
  // root, which the next check covers.
  EXPECT_EQ(entriesBelow(root_ + "/out"), QStringList{"deep"});
  EXPECT_FALSE(QFile::exists(root_ + "/x"));

  // Target names and folders of the caller: a bare name and a real folder only.
  ASSERT_EQ(QXDBIO_EncyFileWrite_Old(cb_, "good.txt", "ok", 2, kEncyFileWriteCall), kDbioOk);
  // The stored name is valid here, so the refusal comes from the target name alone. The last entry
  // has no separator and is still refused.
  for (const char* targetName : {"../x", "sub/x", "..\\x", ".."}) {
    Buffer target(targetName), folder(QFile::encodeName(root_ + "/out/deep"));
    EXPECT_EQ(exportFile("good.txt", target, folder), kDbioBadTarget) << targetName;
  }
  Buffer target, noFolder;
  EXPECT_EQ(exportFile("good.txt", target, noFolder), kDbioBadTarget);
  // A folder that does not exist is an I/O error and is not created, unlike an empty folder
  // argument, which is a bad target.
  Buffer target2, missingFolder(QFile::encodeName(root_ + "/out/missing"));
  EXPECT_EQ(exportFile("good.txt", target2, missingFolder), kDbioIoError);
  Buffer target3, folder3(QFile::encodeName(root_ + "/out/deep"));
  EXPECT_EQ(exportFile("absent.txt", target3, folder3), kDbioNotStored);
  EXPECT_TRUE(entriesBelow(root_ + "/out/deep").isEmpty());
  EXPECT_FALSE(QFile::exists(root_ + "/out/x"));

  // A name too long for the buffer convention is refused, not cut.
  QByteArray longName(kDbioBufferSize, 'a');
  Buffer target4, folder4(QFile::encodeName(root_ + "/out/deep"));
  // The name has kDbioBufferSize characters, one more than fits beside the terminating null.
  EXPECT_EQ(QXDBIO_EncyFileExport(cb_, longName.constData(), target4.data, folder4.data), kDbioBadName);
}

TEST_F(QxDbioTest, ImportFailures) {
  const QByteArray inFolder = QFile::encodeName(root_ + "/in/");
  EXPECT_EQ(QXDBIO_EncyFileImport(cb_, "missing.txt", inFolder.constData(), "m.txt", nullptr), kDbioSourceMissing);
  // An empty source name is reported as a missing source, although the folder it is combined with
  // exists.
  EXPECT_EQ(QXDBIO_EncyFileImport(cb_, "", inFolder.constData(), "m.txt", nullptr), kDbioSourceMissing);
  // The source exists from here on, so the remaining failures come from the stored name and folder
  // arguments.
  qx::test::writeTextFile(root_ + "/in/s.txt", "s");
  EXPECT_EQ(QXDBIO_EncyFileImport(cb_, "s.txt", inFolder.constData(), "x", ".."), kDbioBadName);
  EXPECT_EQ(QXDBIO_EncyFileImport(cb_, "s.txt", inFolder.constData(), "/abs.txt", ""), kDbioBadName);
  EXPECT_EQ(QXDBIO_EncyFileImport(cb_, "s.txt", inFolder.constData(), nullptr, nullptr), kDbioBadArgument);
  // None of the refused imports may leave a row behind.
  EXPECT_TRUE(EngineState::instance().encyclopedia()->files().list().isEmpty());
}
