// The settings store over a temporary machine root: reads through the three layers of
// "qxmodeler.ini" (master "qxmodeler.mst" in the all-users product folder, the user's own
// file, the defaults "qxmodeler.def"), defaults and truncation, section reads, writes and
// deletes, reads and writes by path, the QA report and the existence switch.
#include "native/testsupport/NativeTestSupport.h"
#include "native/settings/SettingsStore.h"

#include "platform/win/MessageBox.h"

#include <cstring>
#include <string>

using namespace qx::native;
using namespace qx::native::test;

namespace {

struct Read {
  std::int32_t count = 0;
  std::string value;
  std::int32_t writeable = 0;
};

Read readSetting(const char* file, const char* section, const char* key, const char* def,
                 std::int32_t size = 256) {
  Read r;
  std::string buffer(size_t(size > 0 ? size : 1), '#');
  r.count = ReadSettingValue(file, section, key, def, buffer.data(), size, &r.writeable);
  r.value = std::string(buffer.c_str());
  return r;
}

// The entries of a NUL-separated list as one text with '|' between them.
std::string listText(const char* buffer) {
  std::string out;
  for (const char* p = buffer; *p; p += std::strlen(p) + 1) {
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

class SettingsStoreTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    writeFile(commonProduct() + "qxmodeler.mst", "[S]\nA=mst\nE=\n");
    writeFile(localProduct() + "qxmodeler.ini",
              "[S]\nA=ini\nB=ini\nC=\nF = \"quoted\" \nthis line has no equals sign\n=\n"
              "[Empty]\n");
    writeFile(localProduct() + "qxmodeler.def",
              "[S]\nA=def\nB=def\nC=def\nD=def\n[Empty]\nX=def\n[DefOnly]\nK1=v1\nK2=v2\n");
  }
};

}  // namespace

TEST_F(SettingsStoreTest, ThreeLayerReadsWithWriteableFlag) {
  struct Case {
    const char* key;
    const char* expected;
    std::int32_t writeable;
  } cases[] = {
      {"A", "mst", 0},      // the master file fixes the value: not writeable
      {"E", "", 0},         // present and empty in the master file: stops there
      {"B", "ini", 1},      // the user's own file
      {"C", "", 1},         // present and empty in the user's file: not the defaults' value
      {"D", "def", 1},      // only in the defaults file, after the writeable user file
      {"b", "ini", 1},      // keys match ignoring case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Read r = readSetting("qxmodeler.ini", "S", c.key, "fallback");
    EXPECT_EQ(r.value, c.expected);
    EXPECT_EQ(r.writeable, c.writeable);
    EXPECT_EQ(r.count, std::int32_t(std::strlen(c.expected)));
  }
  // An empty or absent file name is the main settings file.
  EXPECT_EQ(readSetting("", "S", "B", "").value, "ini");
  EXPECT_EQ(readSetting(nullptr, "S", "D", "").value, "def");
  EXPECT_EQ(readSetting("QXMODELER.INI", "s", "F", "").value, "quoted");
}

TEST_F(SettingsStoreTest, MissingKeyGivesDefaultCutToBuffer) {
  struct Case {
    const char* def;
    std::int32_t size;
    const char* expected;
  } cases[] = {
      {"fallback", 256, "fallback"}, {"fallback", 5, "fall"}, {"fallback", 1, ""},
      {"", 256, ""},                 {nullptr, 256, ""},      {"g\xC3\xA9n\xC3\xA9ral", 3, "g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Read r = readSetting("qxmodeler.ini", "S", "Nowhere", c.def, c.size);
    EXPECT_EQ(r.value, c.expected);
    EXPECT_EQ(r.count, 0);  // the count of the last file read, not of the default
    EXPECT_EQ(r.writeable, 1);
  }
}

TEST_F(SettingsStoreTest, ValueCutToBufferNeverSplitsACharacter) {
  writeFile(localProduct() + "qxmodeler.ini", "[S]\nU=ab\xC3\xA9\n");
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "U", "", 4).value, "ab");
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "U", "", 5).value, "ab\xC3\xA9");
}

TEST_F(SettingsStoreTest, SectionReads) {
  char buffer[512];
  // Only in the defaults file.
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_GT(ReadSettingSection("qxmodeler.ini", "DefOnly", buffer, sizeof buffer), 0);
  EXPECT_EQ(listText(buffer), "K1=v1|K2=v2");
  // Present but empty in the user's file: the search stops there with -1.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(ReadSettingSection("qxmodeler.ini", "Empty", buffer, sizeof buffer), -1);
  EXPECT_EQ(listText(buffer), "");
  // Nowhere.
  EXPECT_EQ(ReadSettingSection("qxmodeler.ini", "Nowhere", buffer, sizeof buffer), -1);
  // The master file's section wins; malformed lines of the user's file are skipped.
  std::memset(buffer, 0, sizeof buffer);
  ReadSettingSection("qxmodeler.ini", "S", buffer, sizeof buffer);
  EXPECT_EQ(listText(buffer), "A=mst|E=");
}

// An empty section of the user's file stops the search under every spelling the profile calls
// match: other letter case beyond ASCII, blanks around the name.
TEST_F(SettingsStoreTest, EmptySectionStopsTheSearchUnderEverySpellingOfItsName) {
  writeFile(localProduct() + "qxmodeler.ini", "[\xC3\xA4rger]\n[Empty]\n");
  writeFile(localProduct() + "qxmodeler.def", "[\xC3\x84rger]\nX=def\n[Empty]\nX=def\n");
  for (const char* section : {"\xC3\xA4rger", "\xC3\x84RGER", "\xC3\x84rger", " Empty ", "EMPTY"}) {
    SCOPED_TRACE(section);
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ReadSettingSection("qxmodeler.ini", section, buffer, sizeof buffer), -1);
    EXPECT_EQ(listText(buffer), "");
  }
}

TEST_F(SettingsStoreTest, WritesGoToTheUsersFile) {
  const QString user = localProduct() + "qxmodeler.ini";
  const QByteArray master = readFile(commonProduct() + "qxmodeler.mst");

  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "New", "one"), 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "New", "").value, "one");
  EXPECT_TRUE(readFile(user).contains("New=one"));
  EXPECT_EQ(readFile(commonProduct() + "qxmodeler.mst"), master);

  // A key fixed by the master file is written, but the master still wins.
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "A", "mine"), 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "A", "").value, "mst");

  // A null value deletes the key: the defaults show through again.
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "S", "B", nullptr), 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "B", "").value, "def");

  // An empty item writes the whole section from the value; a null value deletes it.
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "W", "", "K=v"), 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "W", "K", "").value, "v");
  EXPECT_EQ(WriteSettingValue("qxmodeler.ini", "W", nullptr, nullptr), 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "W", "K", "gone").value, "gone");

  // A whole section from a list replaces what was there.
  const char list[] = "X=1\0Y=2\0";
  EXPECT_EQ(WriteSettingSection("qxmodeler.ini", "Empty", list), 1);
  char buffer[128] = {};
  EXPECT_GT(ReadSettingSection("qxmodeler.ini", "Empty", buffer, sizeof buffer), 0);
  EXPECT_EQ(listText(buffer), "X=1|Y=2");
  EXPECT_EQ(WriteSettingSection("qxmodeler.ini", "Empty", nullptr), 1);
  EXPECT_FALSE(readFile(user).contains("[Empty]"));
}

TEST_F(SettingsStoreTest, UnknownBareNameLivesInTheLocalProductFolder) {
  EXPECT_EQ(WriteSettingValue("tool.ini", "T", "K", "v"), 1);
  EXPECT_TRUE(readFile(localProduct() + "tool.ini").contains("K=v"));
  EXPECT_EQ(readSetting("tool.ini", "T", "K", "").value, "v");
}

TEST_F(SettingsStoreTest, ReadsAndWritesByPath) {
  const QString path = qx::test::testRoot() + "/own.ini";
  const QByteArray p = path.toUtf8();
  EXPECT_EQ(WriteSettingValue(p.constData(), "P", "K", "v"), 1);
  const Read r = readSetting(p.constData(), "P", "K", "");
  EXPECT_EQ(r.value, "v");
  EXPECT_EQ(r.writeable, 1);  // a path is always writeable
  EXPECT_EQ(WriteSettingValue(p.constData(), "P", "", "Only=1"), 1);
  EXPECT_EQ(readSetting(p.constData(), "P", "K", "none").value, "none");
  EXPECT_EQ(readSetting(p.constData(), "P", "Only", "").value, "1");
}

TEST_F(SettingsStoreTest, IntegerAndComparisonReads) {
  writeFile(localProduct() + "qxmodeler.ini",
            "[N]\nDigitsFirst=42abc\nLetters=abc\nEmpty=\nNegative= -17\nWord=Yes\n");
  struct Case {
    const char* key;
    std::int32_t expected;
  } cases[] = {{"DigitsFirst", 42}, {"Letters", 0}, {"Empty", 0}, {"Negative", -17}, {"Absent", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReadSettingInt("qxmodeler.ini", "N", c.key, 7), c.expected);
  }
  EXPECT_EQ(ReadSettingAndCompare("qxmodeler.ini", "N", "Word", "yes", "", 0), 1);
  EXPECT_EQ(ReadSettingAndCompare("qxmodeler.ini", "N", "Word", "yes", "", 1), 0);
  EXPECT_EQ(ReadSettingAndCompare("qxmodeler.ini", "N", "Absent", "dflt", "DFLT", 0), 1);
}

TEST_F(SettingsStoreTest, UserDefinedFolderHoldsMasterAndDefaults) {
  const QString own = qx::test::testRoot() + "/own-settings/";
  // Malformed lines around the entry are skipped.
  writeFile(localProduct() + "FileLocations.ini",
            ("[File Paths]\n=\ngarbage without equals\nqxmodeler.ini=" + own + "\n[\n").toUtf8());
  writeFile(own + "qxmodeler.mst", "[S]\nB=own-master\n");
  writeFile(own + "qxmodeler.def", "[S]\nG=own-default\n");
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "B", "").value, "own-master");
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "B", "").writeable, 0);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "G", "").value, "own-default");
}

TEST_F(SettingsStoreTest, QaReportOfRequestsByPath) {
  const QString temp = GetSpecialFolderPath(QXSF_TemporaryFolder);
  struct Case {
    QString file;
    bool quiet;
    int reports;
  } cases[] = {
      {"C:\\Settings\\own.ini", false, 1},            // a Windows-style path is reported
      {temp + "sub\\own.ini", false, 0},               // inside the temporary folder
      {qx::test::testRoot() + "/own.ini", false, 0},   // written with '/' only
      {"qxmodeler.ini", false, 0},                     // a bare name
      {"C:\\Settings\\own.ini", true, 0},              // the library is quiet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    unloadLibraryState();
    qx::win::MessageBoxService::reset();
    SetUtilsSetting("QAMessageBox", "true");
    SetUtilsSetting("bQuiet", c.quiet ? "TRUE" : "false");
    const QByteArray f = c.file.toUtf8();
    readSetting(f.constData(), "S", "K", "");
    const auto shown = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(shown.size(), c.reports);
    if (c.reports) {
      EXPECT_EQ(shown.first().request.text,
                "QAReporting: Setting read or write request using path or unknown file name \"" +
                    c.file + "\".");
      EXPECT_EQ(shown.first().request.style & qx::win::MB_ICONMASK, qx::win::vbCritical);
    }
  }
  // Switched off: nothing is shown.
  unloadLibraryState();
  qx::win::MessageBoxService::reset();
  readSetting("C:\\Settings\\own.ini", "S", "K", "");
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(SettingsStoreTest, ExistenceSwitchSkipsAFileFoundMissing) {
  QFile::remove(commonProduct() + "qxmodeler.mst");
  setSwitch("FileExistsCheck", 1);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "A", "").value, "ini");
  // The file appears later: this process keeps it for missing.
  writeFile(commonProduct() + "qxmodeler.mst", "[S]\nA=mst\n");
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "A", "").value, "ini");
  // Without the switch (the next process) the file is read.
  unloadLibraryState();
  setSwitch("FileExistsCheck", 0);
  EXPECT_EQ(readSetting("qxmodeler.ini", "S", "A", "").value, "mst");
}
