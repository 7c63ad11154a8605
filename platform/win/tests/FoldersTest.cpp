// Special folders, the temporary folder and files, and the path helpers.
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace qx::win;

namespace {

QString root() { return qx::test::testRoot(); }

mode_t modeOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST(Folders, ShellFoldersMapOntoTheMachineRootAndXdgFolders) {
  const struct {
    int csidl;
    const char* below;  // below the test root
  } cases[] = {
      {CSIDL_WINDOWS, "machine/Windows"},
      {CSIDL_SYSTEM, "machine/Windows/System32"},
      {CSIDL_SYSTEMX86, "machine/Windows/System32"},
      {CSIDL_PROGRAM_FILES, "machine/Program Files"},
      {CSIDL_PROGRAM_FILESX86, "machine/Program Files"},
      {CSIDL_PROGRAM_FILES_COMMON, "machine/Program Files/Common Files"},
      {CSIDL_PROGRAM_FILES_COMMONX86, "machine/Program Files/Common Files"},
      {CSIDL_COMMON_APPDATA, "machine/ProgramData"},
      {CSIDL_COMMON_DOCUMENTS, "machine/Users/Public/Documents"},
      {CSIDL_APPDATA, "home/.config"},
      {CSIDL_LOCAL_APPDATA, "home/.local/share"},
      {CSIDL_INTERNET_CACHE, "home/.cache"},
      {CSIDL_PROFILE, "home"},
      {CSIDL_PERSONAL, "home/Documents"},
      {CSIDL_MYPICTURES, "home/Pictures"},
      {CSIDL_DESKTOP, "home/Desktop"},
      {CSIDL_DESKTOPDIRECTORY, "home/Desktop"},
      {7, "home/.local/share/qxmodeler/shell/7"},
      {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, "home/.local/share"},  // flags ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csidl);
    EXPECT_EQ(specialFolderPath(c.csidl), root() + "/" + c.below);
  }
  EXPECT_EQ(specialFolderPath(49), QString());
  EXPECT_EQ(GetWindowsDirectory(), root() + "/machine/Windows");
  EXPECT_EQ(GetSystemDirectory(), root() + "/machine/Windows/System32");
}

TEST(Folders, OneVariableMovesTheMachineTree) {
  qputenv("QX_MACHINE_ROOT", QFile::encodeName(root() + "/elsewhere"));
  EXPECT_EQ(machineRoot(), root() + "/elsewhere");
  EXPECT_EQ(specialFolderPath(CSIDL_COMMON_APPDATA), root() + "/elsewhere/ProgramData");
  EXPECT_EQ(GetWindowsDirectory(), root() + "/elsewhere/Windows");
  // Without it, the per-user default below the XDG state folder.
  qunsetenv("QX_MACHINE_ROOT");
  qputenv("XDG_STATE_HOME", QFile::encodeName(root() + "/state"));
  EXPECT_EQ(machineRoot(), root() + "/state/qxmodeler/machine");
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(machineRoot(), root() + "/home/.local/state/qxmodeler/machine");
}

TEST(Folders, ShellCallsCreateOnRequest) {
  QString path;
  EXPECT_EQ(SHGetFolderPath(0, CSIDL_COMMON_APPDATA, nullptr, 0, &path), E_FAIL);
  EXPECT_EQ(SHGetFolderPath(0, CSIDL_COMMON_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, &path),
            S_OK);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(SHGetFolderPath(0, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, &path), S_OK);
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(SHGetFolderPath(0, 200, nullptr, 0, &path), E_INVALIDARG);

  EXPECT_TRUE(SHGetSpecialFolderPath(0, &path, CSIDL_PROGRAM_FILES, 0));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(SHGetSpecialFolderPath(0, &path, CSIDL_PROGRAM_FILES, 1));
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_FALSE(SHGetSpecialFolderPath(0, &path, 60, 1));
}

TEST(Folders, TemporaryFolderIsPrivateToTheUser) {
  const QString expected = root() + "/tmp/qxmodeler-" + QString::number(::geteuid()) + "/";
  EXPECT_EQ(GetTempPath(), expected);
  EXPECT_EQ(modeOf(expected), 0700u);
  // Wider permissions are narrowed.
  ::chmod(QFile::encodeName(expected).constData(), 0777);
  EXPECT_EQ(GetTempPath(), expected);
  EXPECT_EQ(modeOf(expected), 0700u);
}

TEST(Folders, TemporaryFolderTakenBySomeoneElseIsNotUsed) {
  const QString shared = root() + "/tmp/qxmodeler-" + QString::number(::geteuid());
  // A link planted under the name (it could point anywhere).
  QDir().mkpath(root() + "/victim");
  ASSERT_TRUE(QFile::link(root() + "/victim", shared));
  const QString t = GetTempPath();
  ASSERT_FALSE(t.isEmpty());
  EXPECT_TRUE(t.startsWith(shared + "-")) << t.toStdString();
  EXPECT_EQ(modeOf(t), 0700u);
  EXPECT_EQ(GetTempPath(), t);  // the same folder for the rest of the process
  EXPECT_TRUE(QDir(root() + "/victim").isEmpty());
}

TEST(Folders, TemporaryFolderOwnedByAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's folder";
  const QString shared = root() + "/tmp/qxmodeler-0";
  QDir().mkpath(shared);
  ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 12345, 12345), 0);
  const QString t = GetTempPath();
  EXPECT_TRUE(t.startsWith(shared + "-")) << t.toStdString();
}

TEST(Folders, TemporaryFileNames) {
  const QString dir = root() + "/data";
  QDir().mkpath(dir);
  QString first;
  QString second;
  const UINT n1 = GetTempFileName(dir, "QXDiagram", 0, &first);
  const UINT n2 = GetTempFileName(dir + "/", "QXDiagram", 0, &second);
  ASSERT_NE(n1, 0u);
  ASSERT_NE(n2, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, dir + "/QXD" + QString::number(n1, 16).toUpper() + ".tmp");
  EXPECT_TRUE(QFileInfo(first).isFile());
  EXPECT_TRUE(QFileInfo(second).isFile());
  // A given number only forms the name (its low 16 bits).
  QString named;
  EXPECT_EQ(GetTempFileName(dir, "ab", 0x1ABCD, &named), 0x1ABCDu);
  EXPECT_EQ(named, dir + "/abABCD.tmp");
  EXPECT_FALSE(QFileInfo::exists(named));
  // A folder that does not exist gives 0.
  EXPECT_EQ(GetTempFileName(root() + "/missing", "x", 0, &named), 0u);
}

TEST(Paths, SeparatorsDrivesAndCase) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\T\\a.ini", "/T/a.ini"}, {"c:/T/a.ini", "/T/a.ini"}, {"sub\\a.ini", "sub/a.ini"},
               {"\\\\server\\share\\x", "//server/share/x"}, {"C:", "/"}, {"CD:\\x", "CD:/x"}};
  for (const auto& c : cases) EXPECT_EQ(toDiskPath(c.in), c.out) << c.in;
  EXPECT_TRUE(isBareFileName(u"qxmodeler.ini"));
  EXPECT_FALSE(isBareFileName(u"a\\b"));
  EXPECT_FALSE(isBareFileName(u"a/b"));
  EXPECT_TRUE(endsWithSeparator(u"C:\\T\\"));

  qx::test::writeTextFile(root() + "/data/Images/Logo.PNG", "x");
  EXPECT_EQ(findExistingPath(root() + "/DATA/images/logo.png"), root() + "/data/Images/Logo.PNG");
  EXPECT_EQ(findExistingPath(root() + "\\data\\Images\\Logo.PNG"), root() + "/data/Images/Logo.PNG");
  EXPECT_EQ(findExistingPath(root() + "/data/images/none.png"), QString());
  EXPECT_EQ(resolvePathCase(root() + "/DATA/images/New/x.png"), root() + "/data/Images/New/x.png");

  QString shortPath;
  EXPECT_EQ(GetShortPathName(root() + "/data/Images/Logo.PNG", &shortPath),
            DWORD((root() + "/data/Images/Logo.PNG").size()));
  EXPECT_EQ(shortPath, root() + "/data/Images/Logo.PNG");
  EXPECT_EQ(GetShortPathName(root() + "/data/nothing", &shortPath), 0u);
}

// Compacting keeps the last component and replaces the middle by "...", within cchMax - 1.
TEST(Paths, CompactPathKeepsTheFileNameAndCutsTheMiddle) {
  const QString longPath = "/home/user/.local/share/Vantorin/Framework/settings/BrowserTabsDefault.xml";
  const struct {
    QString in;
    UINT max;
    QString out;
  } cases[] = {
      {"/a/b.xml", 70, "/a/b.xml"},                                    // fits
      {"/abcdef/g.xml", 14, "/abcdef/g.xml"},                            // exactly 13 + NUL
      {"/abcdef/g.xml", 13, "/ab.../g.xml"},                            // one too long
      {"C:\\Program Files\\x\\tabs.xml", 20, "C:\\Prog...\\tabs.xml"},   // backslashes too
      {"/x/averyveryverylongname.xml", 12, "averyver..."},               // the name alone does not fit
      {"nofolderatall.xml", 8, "nofo..."},
      {longPath, 70, longPath.left(69 - 3 - 23) + ".../BrowserTabsDefault.xml"},
  };
  for (const auto& c : cases) {
    QString out;
    EXPECT_TRUE(PathCompactPathEx(&out, c.in, c.max, 0)) << c.in.toStdString();
    EXPECT_EQ(out, c.out) << c.in.toStdString();
    EXPECT_LE(out.size(), qsizetype(c.max) - 1);
  }
  QString out = "old";
  EXPECT_FALSE(PathCompactPathEx(&out, "/a", 0, 0));
  EXPECT_EQ(out, QString());
}

// Names that differ only in letter case side by side: the exact name wins; otherwise reads
// take one of them, and an operation that changes what it finds is told instead of guessing.
TEST(Paths, SeveralNamesMatchingIgnoringCase) {
  qx::test::writeTextFile(root() + "/x/real/f", "lower");
  qx::test::writeTextFile(root() + "/x/Real/f", "upper");
  qx::test::writeTextFile(root() + "/x/only/f", "one");
  const struct {
    const char* path;
    const char* forChange;  // what findExistingPathForChange finds ("" when none)
    bool ambiguous;
  } cases[] = {
      {"/x/real", "/x/real", false},        // exact names win
      {"/x/Real/f", "/x/Real/f", false},
      {"/x/REAL", "", true},                // two matches, neither exact
      {"/x/rEaL/f", "", true},
      {"/X/real", "/x/real", false},        // one match ignoring case
      {"/x/ONLY/F", "/x/only/f", false},
      {"/x/missing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    bool ambiguous = !c.ambiguous;
    const QString expected = *c.forChange ? root() + c.forChange : QString();
    EXPECT_EQ(findExistingPathForChange(root() + c.path, &ambiguous), expected);
    EXPECT_EQ(ambiguous, c.ambiguous);
    EXPECT_EQ(resolvePathCaseForChange(root() + c.path + "/new", &ambiguous).isEmpty(), c.ambiguous);
    EXPECT_EQ(ambiguous, c.ambiguous);
    if (!c.ambiguous) EXPECT_EQ(findExistingPath(root() + c.path), expected);
  }
  // A read still finds one of the two.
  EXPECT_FALSE(findExistingPath(root() + "/x/REAL/f").isEmpty());
}

// A folder's names are read once and kept while the folder stays as it was: names added,
// removed or renamed later are seen, whether the folder last changed long ago (its names kept)
// or a moment before the lookup (not kept, as a change in the same clock tick would not show).
TEST(Paths, LookupsIgnoringCaseSeeLaterChanges) {
  for (const bool changedLongAgo : {true, false}) {
    SCOPED_TRACE(changedLongAgo ? "changed long ago" : "changed just now");
    const QString dir = root() + (changedLongAgo ? "/old" : "/new") + "/Pictures";
    qx::test::writeTextFile(dir + "/Logo.PNG", "x");
    // Each change is followed by a lookup that reads the folder; "long ago" then sets the
    // folder's time back (each time to another second), so that the names read are kept.
    int step = 0;
    auto settle = [&] {
      if (!changedLongAgo) return;
      const time_t then = ::time(nullptr) - 600 + ++step;
      const struct timespec times[2] = {{then, 0}, {then, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0), 0);
    };
    const QString missing = dir + "/../pictures/NEW.png";
    settle();
    EXPECT_EQ(findExistingPath(missing), QString());
    EXPECT_EQ(findExistingPath(missing), QString());  // asked twice: the same answer
    EXPECT_EQ(findExistingPath(dir + "/logo.png"), dir + "/Logo.PNG");
    // Names as written, there and not there, answered again (from the kept names when kept).
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(findExistingPath(dir + "/Logo.PNG"), dir + "/Logo.PNG");
      EXPECT_EQ(findExistingPath(dir + "/none.png"), QString());
    }
    qx::test::writeTextFile(dir + "/new.png", "y");
    EXPECT_EQ(findExistingPath(missing), dir + "/../Pictures/new.png");
    settle();
    EXPECT_EQ(findExistingPath(dir + "/logo.png"), dir + "/Logo.PNG");
    ASSERT_TRUE(QFile::rename(dir + "/Logo.PNG", dir + "/Other.png"));
    EXPECT_EQ(findExistingPath(dir + "/logo.png"), QString());
    EXPECT_EQ(findExistingPath(dir + "/OTHER.PNG"), dir + "/Other.png");
    settle();
    EXPECT_EQ(findExistingPath(dir + "/OTHER.PNG"), dir + "/Other.png");
    ASSERT_TRUE(QFile::remove(dir + "/Other.png"));
    EXPECT_EQ(findExistingPath(dir + "/OTHER.PNG"), QString());
    // Two names that match only ignoring case: a change is refused, a read takes one.
    qx::test::writeTextFile(dir + "/Twin.png", "1");
    qx::test::writeTextFile(dir + "/TWIN.png", "2");
    settle();
    bool ambiguous = false;
    EXPECT_EQ(findExistingPathForChange(dir + "/twin.png", &ambiguous), QString());
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(findExistingPathForChange(dir + "/Twin.png", &ambiguous), dir + "/Twin.png");
    EXPECT_FALSE(ambiguous);
    EXPECT_FALSE(findExistingPath(dir + "/twin.PNG").isEmpty());
  }
}

// Within a burst of lookups a folder is looked at once: answers stay as they were then, on
// this thread only, and lookups after the burst see the folder as it is.
TEST(Paths, ABurstOfLookupsTakesTheFolderAsItFirstSawIt) {
  const QString dir = root() + "/burst/Pictures";
  qx::test::writeTextFile(dir + "/Logo.PNG", "x");
  const time_t then = ::time(nullptr) - 600;
  const struct timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0), 0);
  EXPECT_EQ(findExistingPath(dir + "/LOGO.png"), dir + "/Logo.PNG");  // the names are read and kept
  {
    const FolderLookupBurst burst;
    EXPECT_EQ(findExistingPath(dir + "/logo.png"), dir + "/Logo.PNG");
    qx::test::writeTextFile(dir + "/Added.png", "y");
    EXPECT_EQ(findExistingPath(dir + "/added.png"), QString());
    {
      const FolderLookupBurst nested;
      EXPECT_EQ(findExistingPath(dir + "/ADDED.PNG"), QString());
    }
    EXPECT_EQ(findExistingPath(dir + "/added.png"), QString());  // the outer burst still holds
    // Another thread looks at the folder itself.
    QString elsewhere;
    std::thread other([&] { elsewhere = findExistingPath(dir + "/added.png"); });
    other.join();
    EXPECT_EQ(elsewhere, dir + "/Added.png");
  }
  EXPECT_EQ(findExistingPath(dir + "/added.png"), dir + "/Added.png");
}

// A folder written just now (its names are not kept past the clock's grain) is taken by a
// burst as it first saw it, as a folder written long ago is; after the burst, as it is.
TEST(Paths, ABurstTakesAFolderJustWrittenAsItFirstSawIt) {
  const QString dir = root() + "/fresh/Pictures";
  qx::test::writeTextFile(dir + "/Logo.PNG", "x");
  const auto stamp = [&](time_t at) {
    const struct timespec times[2] = {{at, 0}, {at, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0);
  };
  const time_t now = ::time(nullptr);
  ASSERT_EQ(stamp(now + 5), 0);  // "just now" as the grain sees it
  {
    const FolderLookupBurst burst;
    EXPECT_EQ(findExistingPath(dir + "/logo.png"), dir + "/Logo.PNG");
    EXPECT_EQ(findExistingPath(dir + "/none.png"), QString());
    qx::test::writeTextFile(dir + "/Added.png", "y");
    ASSERT_EQ(stamp(now + 6), 0);
    EXPECT_EQ(findExistingPath(dir + "/added.png"), QString());
    EXPECT_EQ(findExistingPath(dir + "/LOGO.PNG"), dir + "/Logo.PNG");
  }
  EXPECT_EQ(findExistingPath(dir + "/added.png"), dir + "/Added.png");
  ASSERT_TRUE(QFile::remove(dir + "/Added.png"));
  ASSERT_EQ(stamp(now + 7), 0);
  EXPECT_EQ(findExistingPath(dir + "/added.png"), QString());
}

TEST(Paths, AttributesAndTimes) {
  qx::test::writeTextFile(root() + "/data/file.txt", "x");
  qx::test::writeTextFile(root() + "/data/.hidden", "x");
  EXPECT_EQ(GetFileAttributes(root() + "/data"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(root() + "/data/FILE.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes(root() + "/data/.hidden"),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributes(root() + "/data/none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(SetFileAttributes(root() + "/data/file.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(root() + "/data/file.txt"),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributes(root() + "/data/file.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(root() + "/data/file.txt"), FILE_ATTRIBUTE_ARCHIVE);

  FileTimes times;
  ASSERT_TRUE(GetFileTimes(root() + "/data/file.txt", &times));
  EXPECT_TRUE(times.lastWrite.isValid());
  EXPECT_TRUE(times.creation.isValid());
  EXPECT_LE(qAbs(times.lastWrite.secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_FALSE(GetFileTimes(root() + "/data/none", &times));
}
