// The library globals and start code of QXUtils, and the resource library reading its locale
// through the real settings forwarder and the native exports.
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXDUtilsVB.h"
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UtilsTestSupport.h"
#include "utils/general/XRes.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <thread>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using StartCodeTest = UtilsTest;

// The separator added follows the path itself: a path with backslashes gets a backslash, and one
// without them, the empty path included, gets a slash. A path that already ends in its separator
// is unchanged.
TEST(ProjectGlobals, AddBackslashEndsPathsInOneSeparator) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}, {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"", "/"},
      {"rel", "rel/"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected));
}

// The folder is recognised in any letter case, and the new part takes over the separator found in
// front of it, so a Windows path keeps its backslashes. A path without the marker comes back as it
// is.
TEST(ProjectGlobals, StringtableFolderOfADeveloperTree) {
  const struct {
    const char* library;
    const char* expected;
  } cases[] = {
      {"D:\\work\\QXUtils\\bin", "D:\\work\\win32\\bin"},
      {"/srv/qxutils/bin", "/srv/win32/bin"},
      {"/opt/qxmodeler/bin", "/opt/qxmodeler/bin"},
      {"/srv/QXUtilsX/QXUtils/bin", "/srv/win32/bin"},  // the first occurrence counts
  };
  for (const auto& c : cases)
    EXPECT_EQ(stringtableFolderFor(QString::fromUtf8(c.library)), QString::fromUtf8(c.expected)) << c.library;
}

// Neither a folder of that name nor a longer file name may count, while letter case makes no
// difference.
TEST(ProjectGlobals, MainProgramIsRecognisedByItsFileNameOnly) {
  const struct {
    const char* path;
    bool expected;
  } cases[] = {
      {"/opt/modelhall/bin/qxmodeler", true},
      {"/opt/modelhall/bin/QXMODELER", true},
      {"/opt/qxmodeler/bin/sleep", false},
      {"/opt/modelhall/bin/qxmodelercd", false},
      {"/qxmodeler", false},  // 10 characters or fewer do not count
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isMainProgramFile(QString::fromUtf8(c.path)), c.expected) << c.path;
}

TEST(ProjectGlobals, RunningMainProgramIsFound) {
  // A copy of a harmless program under the main program's name, in any letter case.
  const QString program = qx::test::testRoot() + QStringLiteral("/install/bin/QXModeler");
  // QFile::copy does not create missing folders, so the target folder has to exist first.
  QDir().mkpath(QFileInfo(program).absolutePath());
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
  // The owner's execute right is needed to start the copy.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
  QProcess process;
  // The process has to outlive the check below, and 30 seconds is ample for that.
  process.start(program, {QStringLiteral("30")});
  ASSERT_TRUE(process.waitForStarted());
  EXPECT_TRUE(IsMainWindowRunning());
  // Ending the process and waiting for it keeps it from being found as a running main program
  // later on.
  process.kill();
  process.waitForFinished();
}

TEST_F(StartCodeTest, EachThreadHasItsOwnSharedObjects) {
  Ptr<QXUtilities> mine = g_objUtilities();
  EXPECT_EQ(mine, g_objUtilities());
  Ptr<QXDUtilsVB> forwarder = g_objDUtilsVB();
  EXPECT_EQ(forwarder, g_objDUtilsVB());
  // Only the address leaves the thread, and it is compared but never followed, because the object
  // may be gone once the thread has ended. The object held by "mine" is still alive, so the two
  // addresses cannot be equal by reuse.
  QXUtilities* other = nullptr;
  // The join comes before the comparison, so the pointer has been written by the time it is read.
  std::thread([&] { other = g_objUtilities().get(); }).join();
  EXPECT_NE(other, mine.get());
}

// The first request creates the object and runs the start code; the second must return the same
// object.
TEST_F(StartCodeTest, StartCodePointsTheResourceObjectAtTheStringtableFolder) {
  Ptr<qx::com::Object> resource = g_objResource();
  EXPECT_EQ(resource, g_objResource());
  QVariant folder;
  qx::com::call(resource, "GetStringtablePath", {qx::com::byRef(folder)});
  // The expected folder is computed from the place of the built library, so the test holds in
  // whichever folder the build lies.
  EXPECT_EQ(folder.toString(), stringtableFolderFor(QFileInfo(QString::fromUtf8(QX_UTILS_LIBRARY)).absolutePath()));
  // The shipped table is there, and the folder counts as set (no early-request logging).
  EXPECT_EQ(qx::com::call(resource, "GetLocalString", {55028}), QVariant(QStringLiteral("Modelhall")));
}

TEST_F(StartCodeTest, StartCodeFailsWithoutTheResourceLibrary) {
  // Points the ProgID at a library file that does not exist, so creation fails and the error has
  // to pass through the start code to whoever asked for the object.
  qx::com::registerServer(QStringLiteral("QXXRes.Resource"), qx::test::testRoot() + QStringLiteral("/none.so"));
  EXPECT_EQ(errorOf([] { g_objResource(); }), qx::com::CantCreateObject);
}

// Nothing between the resource object and the fake exports is replaced here, so the test covers
// the whole path of a locale lookup.
TEST_F(StartCodeTest, ResourceReadsItsLocaleThroughTheForwarderAndTheExports) {
  const QString program = qx::test::testRoot() + QStringLiteral("/program");
  qx::test::writeTextFile(program + QStringLiteral("/data/strings/409.txt"), "1\tOne\n2\tTwo\n55028\tModelhall\n");
  // This table deliberately lacks text 2, so that the lookup has to fall back on the other one.
  qx::test::writeTextFile(program + QStringLiteral("/data/strings/407.txt"), "1\tEins\n");
  FakeNative::setValue("Modelhall", "Locale", "407");
  Ptr<qx::com::Object> resource = qx::com::createObject(QStringLiteral("QXXRes.Resource"));
  // This is the program folder; the tables are found below it in data/strings.
  qx::com::call(resource, "SetStringtablePath", {program});
  EXPECT_EQ(qx::com::call(resource, "GetLocalString", {1}), QVariant(QStringLiteral("Eins")));
  // Text 2 is missing from table 407, so it comes from table 409.
  EXPECT_EQ(qx::com::call(resource, "GetLocalString", {2}), QVariant(QStringLiteral("Two")));
  QVariant locale;
  qx::com::call(resource, "GetLocale", {qx::com::byRef(locale)});
  EXPECT_EQ(locale, QVariant(QStringLiteral("407")));
  // Shows that the locale was read through the native export and from this settings file, not from
  // the default one.
  EXPECT_EQ(FakeNative::lastFile(), QStringLiteral("qxmodeler.ini"));
}

}  // namespace
