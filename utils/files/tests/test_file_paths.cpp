// QX_File_Utils path helpers and tests: path parts, existence and validity tests, long and
// short forms, date stamps, the folder picker entry and the reserved-file list.
#include "utils/files/tests/FileUtilsTestSupport.h"
#include "utils/files/QX_File_Utils.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using PathsTest = FileUtilsTest;

// Uses no fixture, because these methods work on the text alone and the named files need not
// exist.
TEST(FilePathParts, PathNameExtensionAndSlash) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const struct {
    const char* text;
    const char* path;
    const char* name;
    // Taken after the last dot of the name, not of the whole text: C:\T.d\readme has none,
    // archive.tar.gz gives gz, and .profile gives profile.
    const char* extension;
    // A closing separator is not doubled. In these rows texts with a drive letter get a backslash
    // and the others a slash, even /a/b.c\d, which contains a backslash; the empty text becomes a
    // single slash.
    const char* withSlash;
  } cases[] = {
      {"C:\\T\\a.txt", "C:\\T\\", "a.txt", "txt", "C:\\T\\a.txt\\"},
      {"C:\\T\\", "C:\\T\\", "", "", "C:\\T\\"},
      {"a.txt", "", "a.txt", "txt", "a.txt/"},
      {"/t/archive.tar.gz", "/t/", "archive.tar.gz", "gz", "/t/archive.tar.gz/"},
      {"C:\\T.d\\readme", "C:\\T.d\\", "readme", "", "C:\\T.d\\readme\\"},
      {"/a/b.c\\d", "/a/b.c\\", "d", "", "/a/b.c\\d/"},
      {"/home/u/.profile", "/home/u/", ".profile", "profile", "/home/u/.profile/"},
      {"", "", "", "", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(files->QX_File_Path(text), QVariant(QString::fromUtf8(c.path)));
    EXPECT_EQ(files->QX_File_Name(text), QVariant(QString::fromUtf8(c.name)));
    EXPECT_EQ(files->QX_File_GetExtension(text), QString::fromUtf8(c.extension));
    EXPECT_EQ(files->QX_File_AddSlashIfNeeded(text), QString::fromUtf8(c.withSlash));
  }
}

// Valid means that the name could be used, not that it exists: Dir/new is valid both as a folder
// and as a file. An existing file is no valid folder name, nor the reverse, and missing/new fails
// both because its parent is missing.
TEST_F(PathsTest, ExistenceAndValidityTests) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  makeFile(under(QStringLiteral("Dir/File.txt")));
  const struct {
    QString name;
    bool fileExists, folderExists, validFolder, validFile;
  } cases[] = {
      {under(QStringLiteral("Dir/File.txt")), true, false, false, true},
      {backslashed(under(QStringLiteral("dir/file.TXT"))), true, false, false, true},
      {under(QStringLiteral("Dir")), false, true, true, false},
      {under(QStringLiteral("DIR\\")), false, true, true, false},
      {under(QStringLiteral("Dir/new")), false, false, true, true},
      {under(QStringLiteral("missing/new")), false, false, false, false},
      {QStringLiteral("\\\\server\\share\\x"), false, false, false, false},
      {QString(), false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The methods take the name by reference, so each row works on a copy that can be compared
    // with the original afterwards.
    QString name = c.name;
    EXPECT_EQ(files->QX_File_Exists(name), c.fileExists);
    EXPECT_EQ(files->QX_File_FolderExists(name), c.folderExists);
    EXPECT_EQ(files->QX_File_ValidFolderName(name), c.validFolder);
    EXPECT_EQ(files->QX_File_ValidFileName(name), c.validFile);
    EXPECT_EQ(name, c.name);  // by reference, not changed
  }
  // The probes left nothing behind.
  EXPECT_EQ(QDir(under(QStringLiteral("Dir"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("File.txt")});
  // Refusing missing/new must not create the parent folder as a side effect.
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("missing"))));

  // A bare name: its folder is the product's temporary folder, the probe file is made (and
  // removed) in the current folder.
  EXPECT_TRUE(files->QX_File_ValidFileName(QStringLiteral("bare.txt")));
  // Set-up made the tree the current folder, so a probe file left behind would be found here.
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("bare.txt"))));
  EXPECT_TRUE(QFileInfo(dataHome() + QStringLiteral("/Vantorin/Modelhall/Temp")).isDir());
}

// Both methods give the text back as it is, even for a missing file and for a Windows path, whose
// drive letter and backslashes stay.
TEST_F(PathsTest, LongAndShortFormsAreThePath) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  makeFile(under(QStringLiteral("a b/long name.txt")));
  for (const QString& p : {under(QStringLiteral("a b/long name.txt")), under(QStringLiteral("missing")),
                           QStringLiteral("C:\\T\\x")}) {
    EXPECT_EQ(files->QX_File_GetLongPath(p), p);
    EXPECT_EQ(files->QX_File_GetShortPath(p), p);
  }
}

TEST_F(PathsTest, DateStamp) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  const QString file = under(QStringLiteral("stamp.txt"));
  makeFile(file);
  // The file must be open for its time to be set; ReadWrite opens it without emptying it.
  auto setModified = [&](const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  };
  // 14:05:09.400 comes out as 2:05:09 PM: a twelve-hour clock, no leading zero on the hour, and no
  // fraction of a second.
  setModified(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 400)));
  EXPECT_EQ(files->QX_File_DateStamp(file), QStringLiteral("3/5/2024 2:05:09 PM"));
  // Format 7 gives the same text as leaving the format out, and a path with backslashes finds the
  // same file.
  EXPECT_EQ(files->QX_File_DateStamp(backslashed(file), 7), QStringLiteral("3/5/2024 2:05:09 PM"));
  setModified(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
  EXPECT_EQ(files->QX_File_DateStamp(file, 2), QStringLiteral("12/31/2023"));
  // For formats 0 and 1 only some text is required; its form is left open.
  EXPECT_FALSE(files->QX_File_DateStamp(file, 0).isEmpty());
  EXPECT_FALSE(files->QX_File_DateStamp(file, 1).isEmpty());
  // A missing file raises error 53 instead of giving an empty stamp.
  EXPECT_EQ(errorOf([&] { files->QX_File_DateStamp(under(QStringLiteral("missing.txt"))); }), 53);
}

// The folder picker as the file utilities call it.
class FakePicker : public qx::com::Object {
  Q_OBJECT
 public:
  // Static because the library creates the picker itself through the class registry, so the test
  // holds no pointer to the object that was called.
  static inline QVariantList lastArgs;
  Q_INVOKABLE QVariant OpenDirectoryTV(const QVariant& owner, QVariant& msg, QVariant& title, QVariant& defaultPath,
                                       QVariant& icon, const QVariant& validate, const QVariant& flags) {
    // Keeps whether the icon is nothing, not the icon itself, so the whole list can be compared by
    // value. Flags are at index 6.
    lastArgs = {owner, msg, title, defaultPath, qx::com::isNothing(icon), validate, flags};
    return QStringLiteral("/chosen");
  }
};

TEST_F(PathsTest, FolderBrowserOpensThePickerWithoutValidation) {
  const Ptr<qx::com::Object> files = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
  qx::com::unregisterClass(QStringLiteral("QXUtils.ShOpenDirTV"));  // the library's own picker is registered
  // With no picker registered the failure to create it reaches the caller.
  EXPECT_EQ(errorOf([&] { qx::com::call(files, "QX_File_FolderBrowser", {0, QStringLiteral("m"), QStringLiteral("t")}); }),
            qx::com::CantCreateObject);
  // The files object made before this registration still finds the fake, so the picker is looked
  // up at the call and not when the object is made.
  qx::com::registerClass<FakePicker>(QStringLiteral("QXUtils.ShOpenDirTV"));
  EXPECT_EQ(qx::com::call(files, "QX_File_FolderBrowser", {7, QStringLiteral("m"), QStringLiteral("t")}),
            QVariant(QStringLiteral("/chosen")));
  // Shows what the method fills in for omitted arguments: an empty start path, no icon and flags
  // 97. Validation is passed as false.
  EXPECT_EQ(FakePicker::lastArgs,
            (QVariantList{7, QStringLiteral("m"), QStringLiteral("t"), QString(), true, false, 97}));
  // The icon is marked as missing, so that the flags after it can still be given by position.
  qx::com::call(files, "QX_File_FolderBrowser",
                {7, QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("/start"), qx::com::missing(), 65});
  EXPECT_EQ(FakePicker::lastArgs[3], QVariant(QStringLiteral("/start")));
  EXPECT_EQ(FakePicker::lastArgs[6], QVariant(65));
}

TEST_F(PathsTest, ReservedFilesComeFromTheNativeLibrary) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  // The fake ignores letter case and answers -1 or 0, which the method turns into true or false.
  EXPECT_TRUE(files->QX_File_IsReservedFile(QStringLiteral("reservedfiles.CFG")));
  EXPECT_FALSE(files->QX_File_IsReservedFile(QStringLiteral("other.ini")));
  // Each name arrives once and in the caller's own spelling.
  EXPECT_EQ(FakeFileNative::reservedAsked, (QStringList{QStringLiteral("reservedfiles.CFG"), QStringLiteral("other.ini")}));
  EXPECT_EQ(files->QX_File_ReservedFilesAsXML(), QStringLiteral("<ReservedFiles><File Name=\"a.ini\"/></ReservedFiles>"));
}

}  // namespace

#include "test_file_paths.moc"
