// The settings forwarder QXUtils.QXDUtilsVB end to end: the native, utilities and resource
// libraries registered as the program's registration step does it (nothing linked), settings
// files in the test's tree, and every road of the forwarder called by member name: the members
// of QXDUtils.Utils, the two exports bound from libQXDUtils.so with their buffers, and the
// growing section read.
#include "testsupport/TestEnvironment.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/win/ComServers.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Profile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

// Exercises the COM forwarder against files seeded afresh for each test, checking both what a call
// returns and what it leaves on disk. SetUp registers the servers, writes a master file and a user
// file, and then creates the forwarder that member() calls by name. Writes are read back with the
// profile functions, so a forwarder that misdirected its reads and writes alike would still be
// caught. PrintTo sits beside QVariant in the global namespace, where GoogleTest finds it and
// prints type and text on a mismatch.
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isValid() ? v.typeName() : "Empty") << "(" << v.toString().toStdString() << ")";
}

namespace {

using qx::com::byRef;
using qx::com::call;

QString root() { return qx::test::testRoot(); }
// The environment is read on each call rather than once at start-up, so the folder follows what
// the test environment has set by then.
QString localProduct() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Vantorin/Modelhall/"; }
QString commonProduct() { return qEnvironmentVariable("QX_MACHINE_ROOT") + "/ProgramData/Vantorin/Modelhall/"; }

class NativeForwarder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs with only
    // some of the libraries registered.
    for (const char* library : {QXDUTILS_PATH, QX_UTILS_LIBRARY, QX_XRES_LIBRARY})
      ASSERT_FALSE(qx::win::registerComServer(QString::fromUtf8(library)).isEmpty()) << library;
    ASSERT_EQ(qx::win::registerLocalServer("QXModeler.Application", root() + "/install/qxmodeler"),
              qx::win::ERROR_SUCCESS);
    // Level stands in both files with different values, so reading it shows which file wins.
    qx::test::writeTextFile(commonProduct() + "qxmodeler.mst", "[Fixed]\nLocale=409\nLevel=master\n");
    qx::test::writeTextFile(localProduct() + "qxmodeler.ini",
                            "[Fixed]\nLevel=user\n[Options]\nName=Grüße\nCount=42x\n[Pair]\na=1\nb=2\n");
    forwarder = qx::com::createObject(QStringLiteral("QXUtils.QXDUtilsVB"));
  }

  QVariant member(const char* name, std::initializer_list<qx::com::Arg> args = {}) {
    return call(forwarder, name, args);
  }

  qx::com::Ptr<qx::com::Object> forwarder;
};

TEST_F(NativeForwarder, ReadsAndWritesThroughTheNativeObject) {
  EXPECT_EQ(member("QXDUtilsVB_ReadSetting", {"", "Options", "Name", "d"}), "Grüße");
  // The user file says "user" for the same key: the master file's value takes precedence.
  EXPECT_EQ(member("QXDUtilsVB_ReadSetting", {"qxmodeler.ini", "Fixed", "Level", "d"}), "master");
  EXPECT_EQ(member("QXDUtilsVB_ReadSetting", {"", "Options", "Absent", "d"}), "d");
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingInt", {"Options", "Count", 7, ""}), 42);
  // The explicit length 8 keeps the embedded NULs: two entries of three characters, each with its
  // terminator.
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingSection", {"", "Pair"}), QString::fromLatin1("a=1\0b=2\0", 8));

  EXPECT_EQ(member("QXDUtilsVB_WriteSetting", {"Options", "Added", "new value", ""}), true);
  EXPECT_EQ(member("QXDUtilsVB_WriteSettingSection", {"Pair", "c=3", ""}), true);
  const QString file = localProduct() + "qxmodeler.ini";
  QString value;
  qx::win::GetPrivateProfileString("Options", "Added", "", value, 100, file);
  EXPECT_EQ(value, "new value");
  EXPECT_EQ(qx::win::GetPrivateProfileInt("Pair", "c", 0, file), 3u);
  // Writing a section replaces it whole, so the old key a is gone and the default 0 comes back.
  EXPECT_EQ(qx::win::GetPrivateProfileInt("Pair", "a", 0, file), 0u);

  // Starts as true, so the false expected below proves that the output was written.
  QVariant isEncyFile = true;
  EXPECT_EQ(member("QXDUtilsVB_ReadFileLocation", {"qxmodeler.ini", false, byRef(isEncyFile), 0}), file);
  EXPECT_EQ(isEncyFile, false);
  EXPECT_EQ(member("QXDUtilsVB_ReadApplicationFileLocationList", {"win.ini", false}),
            qEnvironmentVariable("QX_MACHINE_ROOT") + "/Windows/win.ini");

  EXPECT_EQ(member("QXDUtilsVB_SetUtilSetting", {"FolderGUID", "{G}"}), true);
  EXPECT_EQ(member("QXDUtilsVB_GetUtilSetting", {"folderguid"}), "{G}");
  EXPECT_EQ(member("QXDUTILSVB_QXVersionCheck", {"11.4.12", "11.4.0.12"}), 0);
  QVariant decimal, list;
  member("QXDUTILSVB_GetInternationalSeparators", {byRef(decimal), byRef(list)});
  EXPECT_EQ(decimal, ".");
  EXPECT_EQ(list, ",");
}

TEST_F(NativeForwarder, TheTwoExportsWithTheirBuffers) {
  QVariant buffer = QString(20, u' ');
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingNTS", {"Options", "Name", "", byRef(buffer), 20, ""}), 7);  // UTF-8 bytes
  EXPECT_EQ(buffer.toString().left(6), QStringLiteral("Grüße") + QChar(0));
  // A buffer too small for the value: cut, never inside a character; the count is size - 1.
  buffer = QString(4, u' ');
  // "Gr" takes two bytes and "ü" would need two more, past the three that fit. The result is still
  // 3, so the text ends at its NUL and not at the returned count.
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingNTS", {"Options", "Name", "", byRef(buffer), 4, ""}), 3);
  EXPECT_EQ(buffer.toString().left(3), QStringLiteral("Gr") + QChar(0));

  buffer = QString(64, u' ');
  // The 8 counts both entries with their NULs but not the extra NUL that closes the list.
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingSectionNTS", {"Pair", byRef(buffer), 64, ""}), 8);
  EXPECT_EQ(buffer.toString().left(9), QString::fromLatin1("a=1\0b=2\0\0", 9));
}

TEST_F(NativeForwarder, TheGrowingSectionReadGetsAWholeLargeSection) {
  QByteArray content = "[Large]\n";
  QString entries;
  // Ten entries of 20 characters and fifty of 22, NULs included, make 1300. The sizes 100, 350,
  // 600, 850 and 1100 are too small, so the read has to grow to 1350.
  for (int i = 0; i < 60; ++i) {
    const QString entry = QStringLiteral("key%1=value number %1").arg(i);
    content += entry.toUtf8() + "\n";
    entries += entry + QChar(0);
  }
  qx::test::writeTextFile(localProduct() + "qxmodeler.ini", content);
  QVariant value = "untouched";
  EXPECT_EQ(member("QXDUtilsVB_ReadSettingSectionNTS2", {"Large", byRef(value), 100, 250, ""}), 0);
  const QString text = value.toString();
  EXPECT_EQ(text.size() % 250, 100);  // 100 grown by 250 until the section fitted
  EXPECT_EQ(text.left(entries.size() + 1), entries + QChar(0));
}

TEST_F(NativeForwarder, AFailingNativeMemberReachesTheCaller) {
  try {
    member("QXDUtilsVB_CheckFolderExists", {root() + "/missing", false});
    // Reached only when the call raises nothing; without it a silent success would pass.
    FAIL() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::E_FAIL);
  }
  // The same forwarder still works after the error, and the true flag creates the missing folders.
  EXPECT_EQ(member("QXDUtilsVB_CheckFolderExists", {root() + "/made/here", true}), true);
  EXPECT_TRUE(QDir(root() + "/made/here").exists());
}

}  // namespace
