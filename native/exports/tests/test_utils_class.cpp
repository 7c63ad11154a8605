// QXDUtils.Utils called by member name as its COM clients do: creation by ProgID and CLSID,
// the result rules of the settings members, the two members that fail with E_FAIL, the
// by-reference outputs, and the switches, lists and small services behind the others.
#include "native/testsupport/NativeTestSupport.h"
#include "native/testsupport/UtilitiesFakes.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/win/Profile.h"

#include <QCoreApplication>

using namespace qx::native;
using namespace qx::native::test;
using qx::com::byRef;
using qx::com::call;

namespace {

// Fixture that gives each test its own Utils object. Members are called by name at run time, so a
// misspelt name or a wrong argument list shows up as a failing test and not as a build error.
class UtilsClassTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // The odd capitals are deliberate: a ProgID is found whatever its case.
    utils = qx::com::createObject(QStringLiteral("qxdutils.UTILS"));
  }

  QVariant member(const char* name, std::initializer_list<qx::com::Arg> args = {}) { return call(utils, name, args); }

  // The number of the error the member raises; 0 when it raises none.
  int errorOf(const char* name, std::initializer_list<qx::com::Arg> args) {
    try {
      // The result is dropped, so a member that reports failure through its return value also
      // yields 0 here.
      call(utils, name, args);
    } catch (const qx::com::ComError& e) {
      return e.number();
    }
    return 0;
  }

  qx::com::Ptr<qx::com::Object> utils;
};

TEST_F(UtilsClassTest, CreatableByProgIdAndClsid) {
  EXPECT_EQ(qx::com::className(utils.get()), "Utils");
  const auto byClsid = qx::com::createObject(QUuid(QStringLiteral("{06ED1776-979F-410C-B700-36717C8B6289}")));
  EXPECT_EQ(qx::com::className(byClsid.get()), "Utils");
  // Each creation gives a separate object, not one shared instance.
  EXPECT_NE(byClsid.get(), utils.get());
}

TEST_F(UtilsClassTest, SettingsMembers) {
  // E is present but empty here and has a value in the .def file below, while D stands only there.
  // Together they tell an empty setting, which ends the search, from an absent one, which lets it
  // go on. Long exceeds what a read returns, so it comes back cut to 1023 characters.
  writeFile(localProduct() + "qxmodeler.ini",
            "[S]\nA=user\nN=12abc\nL=abc\nE=\nLong=" + QByteArray(1500, 'v') + "\n[Two]\na=1\nb=2\n");
  writeFile(localProduct() + "qxmodeler.def", "[S]\nE=from defaults\nD=defaults\n");
  const struct {
    const char* item;
    const char* defaultValue;
    QString want;
  } reads[] = {
      {"A", "dflt", "user"},
      {"Absent", "dflt", "dflt"},
      {"E", "dflt", ""},  // present and empty: the search stops there
      {"D", "dflt", "defaults"},
      {"Long", "", QString(1023, 'v')},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.item);
    EXPECT_EQ(member("ReadSetting", {QString(), "S", r.item, r.defaultValue}).toString(), r.want);
  }
  EXPECT_EQ(member("ReadSettingInt", {"qxmodeler.ini", "S", "N", 7}), 12);
  // A value without leading digits reads as 0; the default 7 is used only when the key is absent,
  // as the next line shows.
  EXPECT_EQ(member("ReadSettingInt", {"", "S", "L", 7}), 0);
  EXPECT_EQ(member("ReadSettingInt", {"", "S", "Absent", 7}), 7);
  // The last argument selects the comparison: with 0 "user" matches "USER", with 1 the case must
  // agree.
  EXPECT_EQ(member("ReadSettingAndCompare", {"", "S", "A", "USER", "", 0}), 1);
  EXPECT_EQ(member("ReadSettingAndCompare", {"", "S", "A", "USER", "", 1}), 0);

  const QString two = member("ReadSettingSection", {"", "Two"}).toString();
  EXPECT_EQ(two, QString::fromLatin1("a=1\0b=2\0", 8));
  EXPECT_EQ(member("ReadSettingSection", {"", "NoSuchSection"}).toString(), "");

  // Writes; the by-reference arguments come back unchanged.
  QVariant item = "New", value = "written";
  EXPECT_NE(member("WriteSetting", {"", "S", byRef(item), byRef(value)}).toInt(), 0);
  EXPECT_EQ(item, "New");
  EXPECT_EQ(member("ReadSetting", {"", "S", "New", ""}), "written");
  // An empty value is written as such; a null one deletes the key.
  EXPECT_NE(member("WriteSetting", {"", "S", "New", ""}).toInt(), 0);
  EXPECT_EQ(member("ReadSetting", {"", "S", "New", "dflt"}), "");
  EXPECT_NE(member("WriteSetting", {"", "S", "New", QString()}).toInt(), 0);
  // The default comes back only because the key is really gone; an empty value would have been
  // returned as "", as above.
  EXPECT_EQ(member("ReadSetting", {"", "S", "New", "dflt"}), "dflt");

  // The section's content is the value up to its first NUL, as one entry.
  EXPECT_NE(member("WriteSettingSection", {"", "Two", QString::fromLatin1("c=3\0d=4", 7)}).toInt(), 0);
  EXPECT_EQ(member("ReadSettingSection", {"", "Two"}).toString(), QString::fromLatin1("c=3\0", 4));
}

TEST_F(UtilsClassTest, OnlyCheckFolderExistsAndReadEncyFileFail) {
  const QString missing = qx::test::testRoot() + "/x/y";
  EXPECT_EQ(errorOf("CheckFolderExists", {missing, 0}), qx::com::E_FAIL);
  // With the flag 0 not even the parent folder may be left behind.
  EXPECT_FALSE(QDir(qx::test::testRoot() + "/x").exists());
  // The flag is an Automation boolean, where true is -1; both missing levels, x and y, are
  // created.
  EXPECT_EQ(member("CheckFolderExists", {missing, -1}).toInt(), 1);
  EXPECT_TRUE(QDir(missing).exists());
  EXPECT_EQ(member("CheckFolderExists", {missing, 0}).toInt(), 1);

  EXPECT_EQ(errorOf("ReadEncyFile", {"stored.txt"}), qx::com::E_FAIL);  // no repository open
  auto ency = qx::engine::Encyclopedia::create(qx::test::testRoot() + "/m.qxe");
  ASSERT_TRUE(ency && ency->files().write("stored.txt", "content"));
  // The creating object is released before the same path is opened as the engine's current
  // repository.
  ency.reset();
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(qx::test::testRoot() + "/m.qxe"));
  EXPECT_EQ(member("ReadEncyFile", {"stored.txt"}), "content");
  EXPECT_EQ(errorOf("ReadEncyFile", {"absent.txt"}), qx::com::E_FAIL);
  EXPECT_NE(member("EncyFileExists", {"stored.txt"}).toInt(), 0);
  // Translated results of export and import: 1 for success, 0 otherwise.
  EXPECT_EQ(member("ExportEncyFile", {"stored.txt", qx::test::testRoot() + "/out.txt"}), 1);
  // The library's own export tells a file that is not stored from other failures; callers of this
  // member see 0 for either.
  EXPECT_EQ(member("ExportEncyFile", {"absent.txt", qx::test::testRoot() + "/out.txt"}), 0);
  // The name is already stored and the overwrite flag is 0, so the import is refused before the
  // source is looked at. The next call differs only in the flag and succeeds.
  EXPECT_EQ(member("ImportEncyFile", {qx::test::testRoot() + "/out.txt", "stored.txt", 0}), 0);
  EXPECT_EQ(member("ImportEncyFile", {qx::test::testRoot() + "/out.txt", "stored.txt", -1}), 1);
  EXPECT_NE(member("WriteEncyFile", {"new.txt", "data"}).toInt(), 0);
  EXPECT_EQ(member("ReadEncyFile", {"new.txt"}), "data");
  // The engine state is one shared instance, so a repository left open would carry over into later
  // tests in this process.
  qx::engine::EngineState::instance().closeEncyclopedia();

  // Every other member reports failure by its result.
  EXPECT_EQ(errorOf("ReadSetting", {"/no/such/folder/x.ini", "S", "K", "d"}), 0);
  // The output argument is passed here as a plain value and not by reference, and the name is
  // empty; neither raises an error.
  EXPECT_EQ(errorOf("ReadFileLocation", {"", 0, QVariant(0), 0}), 0);
}

TEST_F(UtilsClassTest, FileLocationsAndByReferenceFlag) {
  // Starts at 5, a value the member would not give, so the 0 below proves that it was written.
  QVariant isEncyFile = 5;
  EXPECT_EQ(member("ReadFileLocation", {"qxmodeler.ini", 0, byRef(isEncyFile), 0}).toString(),
            localProduct() + "qxmodeler.ini");
  EXPECT_EQ(isEncyFile.toInt(), 0);
  // A name without entry in mode 0: the folder recorded for it, or none.
  EXPECT_TRUE(member("ReadFileLocation", {"mine.cfg", 0, byRef(isEncyFile), 0}).toString().isNull());
  QVariant folder = qx::test::testRoot() + "/mine";
  EXPECT_EQ(member("WriteFileLocation", {"mine.cfg", byRef(folder)}), 1);
  // The result is the recorded folder itself, without the file name appended.
  EXPECT_EQ(member("ReadFileLocation", {"mine.cfg", 0, byRef(isEncyFile), 0}), qx::test::testRoot() + "/mine");
  // Candidates are joined by "|", the Windows folder before the install folder; the order is part
  // of the expected text.
  EXPECT_EQ(member("ReadApplicationFileLocationList", {"qxmodeler.ini", -1}),
            windowsFolder() + "qxmodeler.ini|" + installFolder() + "qxmodeler.ini");
  EXPECT_EQ(member("ReadQXZWProfilePath"), "");
}

TEST_F(UtilsClassTest, SwitchesAndTemporaryItems) {
  // Switch names ignore case, and the value "True" is kept as "TRUE". An unknown name is refused
  // with 0 and reads back as "".
  EXPECT_EQ(member("SetQXDUtilsSettings", {"BQUIET", "True"}), 1);
  EXPECT_EQ(member("GetQXDUtilsSetting", {"bQuiet"}), "TRUE");
  EXPECT_EQ(member("SetQXDUtilsSettings", {"Unknown", "x"}), 0);
  EXPECT_EQ(member("GetQXDUtilsSetting", {"Unknown"}), "");
  EXPECT_EQ(member("SetQXDUtilsSettingsFromCmdLine", {"qxmodeler -SettingsLog"}), 1);
  EXPECT_EQ(member("GetQXDUtilsSetting", {"settingslog"}), "TRUE");
  member("SetEncyOpenStatus", {-1});
  // Asked of the library directly, which shows that the object sets the library's own status and
  // not one of its own.
  EXPECT_TRUE(EncyIsOpen());
  member("SetEncyOpenStatus", {0});
  EXPECT_FALSE(EncyIsOpen());

  const QString file = qx::test::testRoot() + "/t/f.tmp";
  const QString folder = qx::test::testRoot() + "/t/dir";
  writeFile(file, "x");
  writeFile(folder + "/inner.tmp", "y");
  member("TempDataFileToDelete", {file});
  member("TempDataFolderToDelete", {folder});
  // The two members above only record the paths; unloading the library's state deletes them, the
  // folder together with the file inside it.
  unloadLibraryState();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(UtilsClassTest, ReservedFilesVersionsSeparatorsAndCommandLine) {
  EXPECT_NE(member("IsReservedFile", {"QXMODELER.INI"}).toInt(), 0);
  EXPECT_EQ(member("IsReservedFile", {"notes.txt"}).toInt(), 0);
  EXPECT_TRUE(member("ReservedFilesAsXML").toString().startsWith("<ReservedFiles"));

  // A three-part version equals the four-part one with 0 in third place, so 11.4.2001 matches
  // 11.4.0.2001. Parts compare as numbers: 2.10 is newer than 2.9, though as text it would sort
  // lower. A part that is no number counts as 0.
  const struct {
    const char* a;
    const char* b;
    int want;
  } versions[] = {{"11.4.2001", "11.4.0.2001", 0}, {"11.4.1", "11.4", 1}, {"2.10", "2.9", 1}, {"x", "0", 0}};
  for (const auto& v : versions) {
    SCOPED_TRACE(std::string(v.a) + " " + v.b);
    EXPECT_EQ(member("QXVersionCheck", {v.a, v.b}), v.want);
  }

  // Both separators are set to a comma, which would make lists of decimal numbers ambiguous; the
  // member then gives "." for the decimal separator and keeps the comma for lists.
  qx::win::WritePrivateProfileStringA("intl", "sDecimal", ",", "win.ini");
  qx::win::WritePrivateProfileStringA("intl", "sList", ",", "win.ini");
  QVariant decimal, list;
  member("GetInternationalSeparators", {byRef(decimal), byRef(list)});
  EXPECT_EQ(decimal, ".");
  EXPECT_EQ(list, ",");

  const QString commandLine = member("CommandLine").toString();
  // Only the start is compared, because arguments given to the test program may follow its path.
  EXPECT_TRUE(commandLine.startsWith(QCoreApplication::applicationFilePath())) << commandLine.toStdString();
}

}  // namespace
