// The QXDUtils_* exports and the diagram and accessibility exports, loaded from libQXDUtils.so
// with dlopen and called as an outside native caller does: one table per buffer protocol (null
// buffer, exact size, one byte short), the settings and folder functions over the real
// utilities library, and the forwards to the classes of QXUtils with stand-ins registered and
// with none, the error message shown or not as the quiet switch says.
#include "native/exports/DiagramExports.h"
#include "native/testsupport/UtilitiesFakes.h"
#include "native/exports/UtilsExports.h"

#include "testsupport/TestEnvironment.h"

#include "platform/win/ComServers.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/win/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "native/testsupport/ExportApi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::native::test;

namespace {

// An X-macro list: X is applied to each name and P is handed through untouched, so one list can
// feed several expansions. The names are the exported C symbols, so their uneven capitals
// (QXDUtils_, QXDUTils_, QXDUTILS_) have to stay exactly as they are.
#define QXN_EXPORTS(X, P) \
  X(P, QXDUtils_ReadSetting) X(P, QXDUtils_ReadSettingCheckWriteable) X(P, QXDUtils_ReadSettingSection) \
  X(P, QXDUtils_ReadSettingInt) X(P, QXDUtils_ReadSettingAndCompare) X(P, QXDUtils_WriteSetting) \
  X(P, QXDUtils_WriteSettingSection) X(P, QXDUtils_ReadFileLocation) X(P, QXDUtils_WriteFileLocation) \
  X(P, QXDUtils_ReadInternalApplicationFileLocationList) X(P, QXDUtils_EncyFileExists) X(P, QXDUtils_ExportToFile) \
  X(P, QXDUtils_ImportFromFile) X(P, QXDUtils_ReadEncyFile) X(P, QXDUtils_WriteEncyFile) X(P, QXDUTils_UpdateEncyFile) \
  X(P, QXDUTils_UpdateEncyFiles) X(P, QXDUTils_CloseEncyFile) X(P, QXDUtils_TemporaryFilePath) \
  X(P, QXDUtils_TemporaryFileName) X(P, QXDUtils_CreateTempFolderEx) X(P, QXDUtils_SpecialFolderLocation) \
  X(P, QXDUtils_CheckFolderExists) X(P, QXDUtils_CopyFolder) X(P, QXDUtils_DeleteFolder) X(P, QXDUtils_IsReservedFile) \
  X(P, QXDUtils_ReservedFilesAsXML) X(P, QXDUtils_ConvertWideCharToMultiByte) X(P, QXDUtils_GuidGen) \
  X(P, QXDUtils_QXVersionCheck) X(P, QXDUtils_GetInternationalSeparators) X(P, QXDUtils_ActiveX_RegisteredPath) \
  X(P, QXDUtils_ShowFontPicker) X(P, QXDUtils_GetConnectionStringODBCDriverName) \
  X(P, QXDUtils_GetConnectionStringProviderTagValueForSQL) X(P, QXDUtils_GetConnectionUsingODBC) \
  X(P, QXDUtils_GetConnectionStringIntegratedSecurityComplete) X(P, QXDUtils_GetConnectionStringProviderIsSQL) \
  X(P, QXDUtils_SQLExclusiveAccessCheck) X(P, QXDUtils_SQLExclusiveAccessCheck2) X(P, QXDUTILS_DiagramToBitmap) \
  X(P, QXDUTILS_DiagramToJPEG) X(P, QXDUTILS_DiagramToPNG) X(P, QXDUTILS_DiagramToSVG)
QX_EXPORT_API(QXN_EXPORTS, , QXDUTILS_PATH)

QString root() { return qx::test::testRoot(); }
// Ends in a slash, as do the product folders below, so a file name can be appended directly.
QString installFolder() { return root() + "/install/"; }
// The product folders as the file utilities build them over the test's XDG and machine folders.
QString localProduct() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Vantorin/Modelhall/"; }
QString commonProduct() { return qEnvironmentVariable("QX_MACHINE_ROOT") + "/ProgramData/Vantorin/Modelhall/"; }

void writeFile(const QString& path, const QByteArray& content) { qx::test::writeTextFile(path, content); }

// A caller's buffer with a guard byte after the size the function is told of.
struct Buffer {
  // One byte more than `size` is allocated, and that last byte is the guard. For a size of 0 the
  // guard is the only byte, so data() points straight at it.
  explicit Buffer(int32_t size, char fill = '#') : bytes(size_t(size) + 1, fill) {}
  char* data() { return bytes.data(); }
  // Reads up to the first NUL, so it suits only buffers the call has ended; tests that expect an
  // untouched buffer look at bytes[0] instead.
  std::string text() const { return bytes.data(); }
  char guard() const { return bytes.back(); }
  std::vector<char> bytes;
};

// One function of a protocol: fills (buffer, size) and returns its result.
using Fill = std::function<int32_t(char* buffer, int32_t size)>;

// The tables derive every size from the text: its length is the full copy's result, length + 1 the
// exact buffer size, and length the size that is one byte short.
struct ProtocolCase {
  const char* name;
  Fill fill;
  std::string text;  // what the whole copy holds
};

class NativeExports : public ::testing::Test {
 protected:
  const Api& f = api();

  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no function is called through a
    // table that did not load.
    ASSERT_TRUE(f.error.empty()) << f.error;
    for (const char* library : {QX_UTILS_LIBRARY, QX_XRES_LIBRARY})
      ASSERT_FALSE(qx::win::registerComServer(QString::fromUtf8(library)).isEmpty()) << library;
    ASSERT_EQ(qx::win::registerLocalServer("QXModeler.Application", installFolder() + "qxmodeler"),
              qx::win::ERROR_SUCCESS);
    QDir().mkpath(installFolder());
    registerFakes();
  }

  // The engine state is one object for the whole process, so a repository left open would still be
  // there for a later test; RepositoryFiles, for one, begins by expecting none.
  void TearDown() override { qx::engine::EngineState::instance().closeEncyclopedia(); }

  // The library's switch, set through its COM class.
  static void setQuiet(bool quiet) {
    const auto utils = qx::com::createObject(QStringLiteral("QXDUtils.Utils"));
    // The switch travels as the text "true" or "false", not as a boolean.
    qx::com::call(utils, "SetQXDUtilsSettings", {QStringLiteral("bQuiet"), quiet ? "true" : "false"});
  }
};

// ---- buffer protocols

TEST_F(NativeExports, QueryOrCopy) {
  // Each row of the table is called four times: null buffer, exact size, one byte short and size
  // 0. The files and the repository must therefore exist before the loop starts, and a call may
  // not change what the next one reads.
  writeFile(localProduct() + "qxmodeler.ini", "[S]\nA=1\n");
  auto ency = qx::engine::Encyclopedia::create(root() + "/model.qxe");
  // The repository is filled through an object of its own, which is dropped before the engine
  // state opens the same file by path.
  ASSERT_TRUE(ency && ency->files().write("notes.txt", "stored notes"));
  ency.reset();
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(root() + "/model.qxe"));

  // 14 UTF-16 units but 17 bytes in UTF-8, as ü, ß and ö take two each, so a count of units would
  // fail the size checks. The final "n" is a single byte, which lets the short copy lose exactly
  // one byte.
  const std::u16string wide = u"Grüße aus Köln";
  const ProtocolCase cases[] = {
      {"ReadFileLocation",
       [&](char* b, int32_t s) {
         // Starts at a value that is neither true nor false, so the check proves the function
         // stored 0 itself, also on the call with a null buffer.
         int32_t isEncyFile = 7;
         const int32_t r = f.QXDUtils_ReadFileLocation("qxmodeler.ini", b, s, 0, &isEncyFile, 0);
         EXPECT_EQ(isEncyFile, 0);
         return r;
       },
       (localProduct() + "qxmodeler.ini").toStdString()},
      {"ReadInternalApplicationFileLocationList",
       [&](char* b, int32_t s) { return f.QXDUtils_ReadInternalApplicationFileLocationList("win.ini", 0, b, s); },
       (qEnvironmentVariable("QX_MACHINE_ROOT") + "/Windows/win.ini").toStdString()},
      {"SpecialFolderLocation", [&](char* b, int32_t s) { return f.QXDUtils_SpecialFolderLocation(267, b, s, 0); },
       localProduct().toStdString()},
      {"ReadEncyFile", [&](char* b, int32_t s) { return f.QXDUtils_ReadEncyFile("notes.txt", b, s); },
       "stored notes"},
      {"ConvertWideCharToMultiByte",
       [&](char* b, int32_t s) {
         return f.QXDUtils_ConvertWideCharToMultiByte(reinterpret_cast<const uint16_t*>(wide.c_str()), b, s);
       },
       "Grüße aus Köln"},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t length = int32_t(c.text.size());
    // The size of 100 has no effect with a null buffer. For "stored notes" (12 bytes) the query
    // gives 13, a buffer of 13 gives 12, and a buffer of 12 gives 11 with "stored note".
    EXPECT_EQ(c.fill(nullptr, 100), length + 1);

    Buffer exact(length + 1);
    EXPECT_EQ(c.fill(exact.data(), length + 1), length);
    EXPECT_EQ(exact.text(), c.text);
    EXPECT_EQ(exact.guard(), '#');

    Buffer shortBy1(length);
    EXPECT_EQ(c.fill(shortBy1.data(), length), length - 1);
    EXPECT_EQ(shortBy1.text(), c.text.substr(0, c.text.size() - 1));
    EXPECT_EQ(shortBy1.guard(), '#');

    // With a size of 0 there is no room even for the NUL, so the first byte, here the guard, must
    // keep its filler.
    Buffer none(0);
    EXPECT_EQ(c.fill(none.data(), 0), 0);
    EXPECT_EQ(none.guard(), '#');
  }

  // A UTF-8 sequence is never cut: one byte short of "…ö" leaves the whole "ö" out.
  const std::u16string umlaut = u"Kö";
  // "Kö" is three bytes. A size of 3 leaves two for text, which would split the ö, so only "K" is
  // copied and the result is 1.
  Buffer b(3);
  EXPECT_EQ(f.QXDUtils_ConvertWideCharToMultiByte(reinterpret_cast<const uint16_t*>(umlaut.c_str()), b.data(), 3),
            1);
  EXPECT_EQ(b.text(), "K");
  // No text at all: the query is 0.
  EXPECT_EQ(f.QXDUtils_ReadFileLocation("never-listed.cfg", nullptr, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(f.QXDUtils_ConvertWideCharToMultiByte(nullptr, nullptr, 0), 0);
  // A failed repository read gives its negative code and leaves the buffer alone.
  Buffer untouched(20);
  // The negative code comes before the buffer protocol, so a caller has to test for it before
  // taking the result as a length.
  EXPECT_EQ(f.QXDUtils_ReadEncyFile("missing.txt", untouched.data(), 20), -1);
  EXPECT_EQ(untouched.bytes[0], '#');
}

// The fixed 261 is a buffer size that callers can allocate, not the length of the text; only the
// copying calls tell the real length.
TEST_F(NativeExports, FixedQuery) {
  const QString temp = localProduct() + "Temp/";
  const std::string path = temp.toStdString();
  const int32_t length = int32_t(path.size());
  EXPECT_EQ(f.QXDUtils_TemporaryFilePath(nullptr, 0, 0), 261);
  Buffer exact(length + 1);
  EXPECT_EQ(f.QXDUtils_TemporaryFilePath(exact.data(), length + 1, 0), length);
  EXPECT_EQ(exact.text(), path);
  Buffer shortBy1(length);
  EXPECT_EQ(f.QXDUtils_TemporaryFilePath(shortBy1.data(), length, 0), length - 1);
  EXPECT_EQ(shortBy1.text(), path.substr(0, path.size() - 1));
  EXPECT_EQ(shortBy1.guard(), '#');

  // The query of a temporary file name makes no file; the copy names a new empty file.
  const auto filesIn = [&] { return QDir(temp).entryList(QDir::Files).size(); };
  const qsizetype before = filesIn();
  EXPECT_EQ(f.QXDUtils_TemporaryFileName("", "qxt", nullptr, 0, 0), 261);
  EXPECT_EQ(filesIn(), before);
  // Uses the size the query answered, as a caller following the protocol would.
  Buffer name(261);
  const int32_t n = f.QXDUtils_TemporaryFileName("", "qxt", name.data(), 261, 0);
  EXPECT_EQ(n, int32_t(name.text().size()));
  // rfind with position 0 can match only at the start, so this tests that the name begins with the
  // temporary folder.
  EXPECT_EQ(name.text().rfind(path, 0), 0u) << name.text();
  EXPECT_TRUE(QFileInfo(QString::fromStdString(name.text())).isFile());
  EXPECT_EQ(filesIn(), before + 1);
}

TEST_F(NativeExports, CopyOnly) {
  // The answers are set before the first call because the driver name is kept for the process once
  // it is not empty. The check that it was asked for once therefore also needs a process in which
  // no earlier call has fetched it.
  Fakes::answers.insert("QX_ADO_GetConnectionStringODBCDriverName", "SQL Server Native");
  Fakes::answers.insert("QX_ADO_GetConnectionStringIntegratedSecurityComplete", "Trusted_Connection=yes;");
  const std::string folder = (root() + "/parent/work/").toStdString();
  const ProtocolCase cases[] = {
      {"CreateTempFolderEx",
       [&](char* b, int32_t s) {
         // With ensureUnique 0 the repeated calls name the same folder, which the table's single
         // expected text needs. With autoDelete 0 the folder can still be found after the loop.
         // The temporary strings live until the call returns, so their pointers stay valid for it.
         return f.QXDUtils_CreateTempFolderEx("work", (root() + "/parent").toUtf8().constData(), b, s, 0, 0, 0);
       },
       folder},
      {"GetConnectionStringODBCDriverName",
       [&](char* b, int32_t s) { return f.QXDUtils_GetConnectionStringODBCDriverName(b, s); }, "SQL Server Native"},
      {"GetConnectionStringIntegratedSecurityComplete",
       [&](char* b, int32_t s) { return f.QXDUtils_GetConnectionStringIntegratedSecurityComplete("SQLOLEDB", b, s); },
       "Trusted_Connection=yes;"},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t length = int32_t(c.text.size());
    // Unlike the query protocols, a null buffer gives 0 here, so a caller cannot learn the needed
    // size this way.
    EXPECT_EQ(c.fill(nullptr, 100), 0);
    Buffer exact(length + 1);
    EXPECT_EQ(c.fill(exact.data(), length + 1), length);
    EXPECT_EQ(exact.text(), c.text);
    Buffer shortBy1(length);
    EXPECT_EQ(c.fill(shortBy1.data(), length), length - 1);
    EXPECT_EQ(shortBy1.text(), c.text.substr(0, c.text.size() - 1));
    EXPECT_EQ(shortBy1.guard(), '#');
  }
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
  // A non-empty driver name is kept for the process: the utilities were asked once.
  EXPECT_EQ(std::count_if(Fakes::calls.begin(), Fakes::calls.end(),
                          [](const FakeCall& c) { return c.member == "QX_ADO_GetConnectionStringODBCDriverName"; }),
            1);
}

TEST_F(NativeExports, CopyWhenItFits) {
  // The result is the text's length + 1, so it can be used directly as the buffer size.
  const int32_t size = f.QXDUtils_ReservedFilesAsXML(nullptr, 0);
  ASSERT_GT(size, 20);
  Buffer exact(size);
  EXPECT_EQ(f.QXDUtils_ReservedFilesAsXML(exact.data(), size), size);
  EXPECT_EQ(int32_t(exact.text().size()), size - 1);
  EXPECT_EQ(exact.text().rfind("<ReservedFiles", 0), 0u) << exact.text();
  // One byte too few copies nothing at all, yet the result is still the full size. A caller sees
  // that the copy failed by comparing the result with the size it passed.
  Buffer shortBy1(size - 1);
  EXPECT_EQ(f.QXDUtils_ReservedFilesAsXML(shortBy1.data(), size - 1), size);
  EXPECT_EQ(shortBy1.bytes[0], '#');  // untouched

  // 36 characters and the NUL.
  Buffer guid(37);
  EXPECT_EQ(f.QXDUtils_GuidGen(guid.data(), 37), 37);
  const std::string text = guid.text();
  ASSERT_EQ(text.size(), 36u);
  for (size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    // The dashes follow groups of 8, 4, 4 and 4 digits, which puts them at indexes 8, 13, 18 and
    // 23; the remaining positions hold lower-case hexadecimal digits.
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(text[i], '-');
    else
      EXPECT_TRUE(std::isdigit(text[i]) || (text[i] >= 'a' && text[i] <= 'f'));
  }
  Buffer again(37);
  f.QXDUtils_GuidGen(again.data(), 37);
  EXPECT_NE(again.text(), text);
  // The result repeats the size even when nothing was copied, so it cannot tell success from
  // failure; only the buffer shows it.
  Buffer tooSmall(36);
  EXPECT_EQ(f.QXDUtils_GuidGen(tooSmall.data(), 36), 36);
  EXPECT_EQ(tooSmall.bytes[0], '#');
  Buffer ten(10);
  EXPECT_EQ(f.QXDUtils_GuidGen(ten.data(), 10), 10);
  EXPECT_EQ(ten.bytes[0], '#');
  EXPECT_EQ(f.QXDUtils_GuidGen(nullptr, 5), 5);
}

// Here the null-buffer query leaves the NUL out, unlike the other queries: a caller has to add 1
// to the result for its buffer, as `exact` does.
TEST_F(NativeExports, RegisteredServerPath) {
  // The registration holds the program's path alone, which may contain spaces and dashes.
  const QString folder = root() + "/QX Modeler -beta/bin/";
  // Registers the same ProgID as SetUp did, so the new path has to replace the one under the
  // install folder.
  ASSERT_EQ(qx::win::registerLocalServer("QXModeler.Application", folder + "qxmodeler"), qx::win::ERROR_SUCCESS);
  const std::string path = folder.toStdString();
  const int32_t length = int32_t(path.size());
  EXPECT_EQ(f.QXDUtils_ActiveX_RegisteredPath("QXModeler.Application", nullptr, 0), length);
  Buffer exact(length + 1);
  // The ProgID is given in lower case on purpose: the lookup must not depend on case.
  EXPECT_EQ(f.QXDUtils_ActiveX_RegisteredPath("qxmodeler.application", exact.data(), length + 1), length);
  EXPECT_EQ(exact.text(), path);
  Buffer shortBy1(length);
  EXPECT_EQ(f.QXDUtils_ActiveX_RegisteredPath("QXModeler.Application", shortBy1.data(), length), length - 1);
  EXPECT_EQ(shortBy1.text(), path.substr(0, path.size() - 1));
  EXPECT_EQ(shortBy1.guard(), '#');
  Buffer zero(0);
  EXPECT_EQ(f.QXDUtils_ActiveX_RegisteredPath("QXModeler.Application", zero.data(), 0), 0);
  EXPECT_EQ(zero.guard(), '#');
  // An unknown ProgID gives 0, which cannot be a real folder's length, since such a text ends in
  // '/' and so has at least one byte.
  EXPECT_EQ(f.QXDUtils_ActiveX_RegisteredPath("Nothing.Registered", nullptr, 0), 0);
}

TEST_F(NativeExports, InternationalSeparators) {
  struct Case {
    const char* decimal;
    const char* list;
    std::string wantDecimal;
    // The second row has the same character for both separators, and the decimal one is then
    // expected as "."; the third has neither entry and expects "." and ",". The last shows that a
    // separator may be longer than one character.
    std::string wantList;
  } cases[] = {{",", ";", ",", ";"}, {",", ",", ".", ","}, {nullptr, nullptr, ".", ","}, {"::", "; ", "::", ";"}};
  QDir().mkpath(qEnvironmentVariable("QX_MACHINE_ROOT") + "/Windows");  // where "win.ini" lives
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantDecimal + c.wantList);
    // A null key removes the whole [Intl] section, so an entry set by the previous row cannot leak
    // into one that leaves it out.
    qx::win::WritePrivateProfileStringA("Intl", nullptr, nullptr, "win.ini");
    if (c.decimal) qx::win::WritePrivateProfileStringA("Intl", "sDecimal", c.decimal, "win.ini");
    if (c.list) qx::win::WritePrivateProfileStringA("Intl", "sList", c.list, "win.ini");
    Buffer decimal(4), list(2);  // the list buffer holds one character and the NUL
    EXPECT_EQ(f.QXDUtils_GetInternationalSeparators(decimal.data(), 4, list.data(), 2), 1);
    EXPECT_EQ(decimal.text(), c.wantDecimal);
    // Two bytes hold one character and the NUL, so any longer list separator is cut to its first
    // character.
    EXPECT_EQ(list.text(), c.wantList.substr(0, 1));
    EXPECT_EQ(list.guard(), '#');
  }
}

// ---- settings, files and folders

// The value (or the default) and its NUL go into the caller's buffer; the caller's filler after
// the NUL stays, as the forwarder hands the whole buffer back.
TEST_F(NativeExports, SettingReadsKeepTheCallersFillerAfterTheNul) {
  writeFile(localProduct() + "qxmodeler.ini", "[S]\nA=value\nEmpty=\n");
  const struct Case {
    const char* item;
    const char* defaultValue;
    int32_t size;
    // The texts are built with an explicit length because a NUL sits inside them: "value", the NUL
    // and four fillers make the 10 bytes of the first row. A key that is present but empty gives
    // an empty text, not the default.
    std::string expected;  // the whole buffer afterwards
  } cases[] = {
      {"A", "dflt", 10, std::string("value\0####", 10)},
      {"A", "dflt", 6, std::string("value\0", 6)},
      {"A", "dflt", 4, std::string("val\0", 4)},
      {"Empty", "dflt", 6, std::string("\0#####", 6)},
      {"Absent", "dflt", 8, std::string("dflt\0###", 8)},
      {"Absent", "default", 4, std::string("def\0", 4)},
      {"Absent", "", 5, std::string("\0####", 5)},
      {"Absent", nullptr, 5, std::string("\0####", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " size " + std::to_string(c.size));
    Buffer buffer(c.size);
    f.QXDUtils_ReadSetting("S", c.item, c.defaultValue, buffer.data(), c.size, nullptr);
    // Compares all `size` bytes rather than the text, since the filler behind the NUL is what
    // matters here.
    EXPECT_EQ(std::string(buffer.bytes.data(), size_t(c.size)), c.expected);
    EXPECT_EQ(buffer.guard(), '#');
  }
}

TEST_F(NativeExports, SettingsReadAndWrite) {
  // The same section is spread over two files: "Fixed" stands in the common product folder's
  // master file and the other keys in the user's own file. The reads below must find both, and
  // only the user's value counts as writeable.
  writeFile(commonProduct() + "qxmodeler.mst", "[S]\nFixed=master\n");
  writeFile(localProduct() + "qxmodeler.ini", "[S]\nA=user value\nN=12abc\nL=letters\n[Sec]\na=1\nb=2\n");

  Buffer value(64);
  // The count leaves out the NUL: "user value" is 10 bytes. The calls below pass a null or empty
  // file name and still reach the same settings.
  EXPECT_EQ(f.QXDUtils_ReadSetting("S", "A", "dflt", value.data(), 64, "qxmodeler.ini"), 10);
  EXPECT_EQ(value.text(), "user value");
  // Absent: the default, cut to size - 1.
  Buffer small(4);
  f.QXDUtils_ReadSetting("S", "Absent", "default", small.data(), 4, nullptr);
  EXPECT_EQ(small.text(), "def");
  EXPECT_EQ(small.guard(), '#');

  // Has to be 0 before the call, as the function is only said to set it. The locked key is read
  // first and leaves it 0, so the non-zero value after the second read must come from that read.
  int32_t writeable = 0;
  f.QXDUtils_ReadSettingCheckWriteable("S", "Fixed", "", value.data(), 64, "", &writeable);
  EXPECT_EQ(value.text(), "master");
  EXPECT_EQ(writeable, 0);
  f.QXDUtils_ReadSettingCheckWriteable("S", "A", "", value.data(), 64, "", &writeable);
  EXPECT_NE(writeable, 0);

  // Leading digits count and the rest is dropped, so "12abc" is 12. A value without digits is 0,
  // not the default; the default of 5 is for an absent key.
  EXPECT_EQ(f.QXDUtils_ReadSettingInt("S", "N", 5, nullptr), 12);
  EXPECT_EQ(f.QXDUtils_ReadSettingInt("S", "L", 5, nullptr), 0);
  EXPECT_EQ(f.QXDUtils_ReadSettingInt("S", "Absent", 5, nullptr), 5);
  // The second last argument switches case checking: 0 lets "USER VALUE" match "user value", 1
  // does not. For an absent key the default is what gets compared.
  EXPECT_EQ(f.QXDUtils_ReadSettingAndCompare("S", "A", "USER VALUE", "", 0, nullptr), 1);
  EXPECT_EQ(f.QXDUtils_ReadSettingAndCompare("S", "A", "USER VALUE", "", 1, nullptr), 0);
  EXPECT_EQ(f.QXDUtils_ReadSettingAndCompare("S", "Absent", "x", "x", 1, nullptr), 1);

  // A section: entries each ended by a NUL and a final NUL; too small a buffer gives size - 2.
  Buffer section(32);
  // Two entries of three characters with a NUL each make 8; the final NUL is the ninth byte and is
  // not counted.
  EXPECT_EQ(f.QXDUtils_ReadSettingSection("Sec", section.data(), 32, nullptr), 8);
  EXPECT_EQ(std::string(section.data(), 9), std::string("a=1\0b=2\0\0", 9));
  Buffer tight(6);
  // The 8 bytes of entries do not fit into 6, so the result is 6 - 2 = 4, which is how a caller
  // recognises a cut list.
  EXPECT_EQ(f.QXDUtils_ReadSettingSection("Sec", tight.data(), 6, nullptr), 4);
  EXPECT_EQ(tight.guard(), '#');

  EXPECT_NE(f.QXDUtils_WriteSetting("S", "New", "written", nullptr), 0);
  // The literal's own terminating NUL supplies the second NUL that ends the list, so only one is
  // written after the last entry.
  EXPECT_NE(f.QXDUtils_WriteSettingSection("Sec", "c=3\0d=4\0", "qxmodeler.ini"), 0);
  const QString file = localProduct() + "qxmodeler.ini";
  EXPECT_EQ(qx::win::GetPrivateProfileInt("Sec", "d", 0, file), 4u);
  // "a" was in the section before, so reading the default 0 shows that the write replaces the
  // whole section instead of merging into it.
  EXPECT_EQ(qx::win::GetPrivateProfileInt("Sec", "a", 0, file), 0u);
  f.QXDUtils_ReadSetting("S", "New", "", value.data(), 64, nullptr);
  EXPECT_EQ(value.text(), "written");
  // A null value deletes the key.
  f.QXDUtils_WriteSetting("S", "New", nullptr, nullptr);
  f.QXDUtils_ReadSetting("S", "New", "gone", value.data(), 64, nullptr);
  EXPECT_EQ(value.text(), "gone");
}

TEST_F(NativeExports, FoldersAndReservedFiles) {
  const QString missing = root() + "/a/b/c";
  // Without the create flag the call only looks: even the first missing parent must not appear.
  // With it, the whole chain a/b/c is made at once.
  EXPECT_EQ(f.QXDUtils_CheckFolderExists(missing.toUtf8().constData(), 0), 0);
  EXPECT_FALSE(QDir(root() + "/a").exists());
  EXPECT_EQ(f.QXDUtils_CheckFolderExists(missing.toUtf8().constData(), 1), 1);
  EXPECT_TRUE(QDir(missing).exists());

  writeFile(root() + "/src/inner/one.txt", "one");
  // The target does not exist beforehand, so the copy has to make it together with the inner
  // folder.
  EXPECT_EQ(f.QXDUtils_CopyFolder((root() + "/src").toUtf8().constData(), (root() + "/dst").toUtf8().constData(), 0),
            1);
  EXPECT_TRUE(QFile::exists(root() + "/dst/inner/one.txt"));
  EXPECT_EQ(f.QXDUtils_DeleteFolder((root() + "/dst").toUtf8().constData(), 1), 1);
  EXPECT_FALSE(QDir(root() + "/dst").exists());

  // Given in capitals to show that the comparison with the reserved names ignores case.
  EXPECT_NE(f.QXDUtils_IsReservedFile("QXMODELER.INI"), 0);
  EXPECT_EQ(f.QXDUtils_IsReservedFile("my own notes.txt"), 0);

  // The location is stored and read back as given; nothing in the test creates a file or folder at
  // that path.
  EXPECT_EQ(f.QXDUtils_WriteFileLocation("custom.cfg", (root() + "/mine").toUtf8().constData()), 1);
  Buffer location(200);
  f.QXDUtils_ReadFileLocation("custom.cfg", location.data(), 200, 0, nullptr, 0);
  EXPECT_EQ(location.text(), (root() + "/mine").toStdString());
}

// The steps build on each other: the exported file serves as the source of both imports, and its
// size of 6 is the length of "stored".
TEST_F(NativeExports, RepositoryFiles) {
  EXPECT_EQ(f.QXDUtils_EncyFileExists("notes.txt"), 0);  // no repository open
  auto ency = qx::engine::Encyclopedia::create(root() + "/model.qxe");
  ASSERT_TRUE(ency && ency->files().write("notes.txt", "stored"));
  ency.reset();
  ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(root() + "/model.qxe"));

  EXPECT_NE(f.QXDUtils_EncyFileExists("notes.txt"), 0);
  const QString out = root() + "/out.txt";
  EXPECT_EQ(f.QXDUtils_ExportToFile("notes.txt", out.toUtf8().constData()), 0);
  EXPECT_EQ(QFile(out).size(), 6);
  EXPECT_EQ(f.QXDUtils_ExportToFile("absent.txt", out.toUtf8().constData()), -3);
  // "notes.txt" is stored already and overwrite is 0, so the import is refused with -2; under the
  // new name "copy.txt" the same source is accepted.
  EXPECT_EQ(f.QXDUtils_ImportFromFile(out.toUtf8().constData(), "notes.txt", 0), -2);
  EXPECT_EQ(f.QXDUtils_ImportFromFile((root() + "/none.txt").toUtf8().constData(), "new.txt", 0), -3);
  EXPECT_EQ(f.QXDUtils_ImportFromFile(out.toUtf8().constData(), "copy.txt", 0), 0);
  EXPECT_NE(f.QXDUtils_WriteEncyFile("written.txt", "data"), 0);
  Buffer data(16);
  EXPECT_EQ(f.QXDUtils_ReadEncyFile("written.txt", data.data(), 16), 4);
  EXPECT_EQ(data.text(), "data");
  EXPECT_EQ(f.QXDUTils_UpdateEncyFiles(), 0);
}

TEST_F(NativeExports, VersionCheck) {
  // Parts are compared as numbers, so 11.10 is above 11.9, and a part that is no number counts as
  // 0. A three-part version is read with its last part in fourth place: 11.4.12 equals 11.4.0.12.
  // A version that lacks parts ranks below one that spells them out as zeros, so 3 is below 3.0.
  // Parts of twenty digits exceed 64 bits, and the next part must still decide.
  const struct {
    const char* a;
    const char* b;
    int32_t want;
  } cases[] = {
      {"11.4.12", "11.4.0.12", 0}, {"11.4", "11.4.0.0", -1}, {"11.10", "11.9", 1},  {"1.x", "1.0", 0},
      {"11.4.1", "11.4", 1},       {"", "0", 0},             {"2.10", "2.9", 1},    {"3", "3.0", -1},
      {"11.4.2001", "11.4.0.2001", 0}, {"99999999999999999999.1", "99999999999999999999.2", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(f.QXDUtils_QXVersionCheck(c.a, c.b), c.want);
    // Swapping the two versions must flip the sign, so each row tests both directions.
    EXPECT_EQ(f.QXDUtils_QXVersionCheck(c.b, c.a), -c.want);
  }
}

// ---- forwards to the classes of QXUtils

TEST_F(NativeExports, FontPicker) {
  // The out values start at 9 and the buffers full of "x", so a value the function failed to clear
  // or fill would show.
  int16_t style = 9, size = 9;
  int32_t colour = 9;
  Buffer face(32, 'x'), selected(32, 'x');
  auto pick = [&] {
    // The style flags ask for bold and strike-out, which have to arrive as -1 in the starting
    // record below, while italic stays 0.
    return f.QXDUtils_ShowFontPicker(77, -1, 0x2 | 0x10, 0x00FF00, 12, "Arial", "Arial Bold", &style, &colour, &size,
                                     face.data(), 32, selected.data(), 32);
  };

  // Chosen: the out values from the record; the face arrives in the selected-font buffer.
  Fakes::answers.insert("ShowFontDialog", QVariantMap{{"sSelectedFont", "Courier New"},
                                                      {"bCanceled", 0},
                                                      {"bItalic", -1},
                                                      {"bUnderline", true},
                                                      {"nSize", 14},
                                                      {"lColor", 0x0000FF}});
  EXPECT_EQ(pick(), 0);
  // Both -1 and true count as set, giving 0x4 + 0x8 = 12. The record has no entry for bold or
  // strike-out, and an absent entry counts as off.
  EXPECT_EQ(style, 0x4 | 0x8);
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_EQ(size, 14);
  EXPECT_EQ(face.text(), "");
  EXPECT_EQ(selected.text(), "Courier New");
  // One dialog call is expected, so its recorded arguments can be read by index: owner, starting
  // record, then the centring flag.
  ASSERT_EQ(Fakes::calls.size(), 1);
  const QVariantList& args = Fakes::calls[0].args;
  EXPECT_EQ(args[0].toInt(), 77);
  EXPECT_EQ(args[2].toInt(), 1);  // centred on the screen, not over the owner
  const QVariantMap starting = args[1].toMap();
  EXPECT_EQ(starting["sFaceName"].toString(), "Arial");
  EXPECT_EQ(starting["sSelectedFont"].toString(), "Arial Bold");
  EXPECT_EQ(starting["bBold"].toInt(), -1);
  EXPECT_EQ(starting["bItalic"].toInt(), 0);
  EXPECT_EQ(starting["bStrikeOut"].toInt(), -1);
  EXPECT_EQ(starting["nSize"].toInt(), 12);
  EXPECT_EQ(starting["lColor"].toInt(), 0x00FF00);
  EXPECT_EQ(starting["bShowColor"].toInt(), -1);

  // Cancelled: -1 and the out values as cleared on entry.
  Fakes::answers.insert("ShowFontDialog", QVariantMap{{"bCanceled", -1}, {"sSelectedFont", "Ignored"}});
  // The first pick left non-zero values behind, so the zeros below prove that the call itself
  // clears them. The font name in the cancelled record must not be copied.
  EXPECT_EQ(pick(), -1);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(selected.text(), "");
  EXPECT_TRUE(shownMessages().isEmpty());
}

TEST_F(NativeExports, ForwardsWithoutTheClassGiveTheEmptyResultSilently) {
  for (const char* progId : {"QXUtils.QXCommonDlg", "QXUtils.QX_ADO_Utilities", "QXUtils.QXUtilities"})
    qx::com::unregisterClass(progId);
  int16_t style = 9, size = 9;
  int32_t colour = 9;
  Buffer face(8), selected(8);
  EXPECT_EQ(f.QXDUtils_ShowFontPicker(0, 0, 0, 0, 10, "A", "A", &style, &colour, &size, face.data(), 8,
                                      selected.data(), 8),
            -1);
  EXPECT_EQ(style + size + colour, 0);
  EXPECT_EQ(face.text(), "");
  // Null out pointers and buffers are left alone.
  EXPECT_EQ(f.QXDUtils_ShowFontPicker(0, 0, 0, 0, 10, "A", "A", nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0),
            -1);

  Buffer text(16, 'x');
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderTagValueForSQL(text.data(), 16), 0);
  EXPECT_EQ(text.text(), "");
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderIsSQL("SQLOLEDB"), 0);
  EXPECT_EQ(f.QXDUtils_SQLExclusiveAccessCheck("Server=x"), 0);
  // The answer is decided once per process, so this expectation holds only where no earlier call
  // has settled it otherwise.
  EXPECT_EQ(f.QXDUtils_GetConnectionUsingODBC(), 0);

  int32_t width = 1, height = 2;
  const QString image = root() + "/d.bmp";
  // For the diagram exports 1 is the failure result; the width handed in must then come back
  // unchanged and no file may be made.
  EXPECT_EQ(f.QXDUTILS_DiagramToBitmap(5, image.toUtf8().constData(), &width, &height, 800), 1);
  EXPECT_EQ(f.QXDUTILS_DiagramToSVG(5, image.toUtf8().constData()), 1);
  EXPECT_EQ(width, 1);
  EXPECT_TRUE(shownMessages().isEmpty());
  EXPECT_FALSE(QFile::exists(image));
}

// Each round makes four failing calls, one per forwarded function, and compares the collected
// messages at the end. The results are the same in both rounds; only the messages differ.
TEST_F(NativeExports, AFailingCallIsShownUnlessQuiet) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    // Set in both rounds, since the switch belongs to the loaded library and outlasts a single
    // call.
    setQuiet(quiet);
    // Empties the collected messages, so the second round does not count the four of the first.
    qx::win::MessageBoxService::reset();
    Buffer text(16, 'x');
    // Names the single member that fails, so it has to be changed before each of the calls below.
    Fakes::failing = "QX_ADO_GetConnectionStringIntegratedSecurityComplete";
    EXPECT_EQ(f.QXDUtils_GetConnectionStringIntegratedSecurityComplete("SQLOLEDB", text.data(), 16), 0);
    EXPECT_EQ(text.text(), "");
    Fakes::failing = "QX_ADO_SQLServerExclusiveAccessCheckConnStr2";
    EXPECT_EQ(f.QXDUtils_SQLExclusiveAccessCheck2("Server=x", 2, 1), 0);
    Fakes::failing = "ShowFontDialog";
    int16_t style = 0, size = 0;
    int32_t colour = 0;
    EXPECT_EQ(f.QXDUtils_ShowFontPicker(0, 0, 0, 0, 10, "A", "A", &style, &colour, &size, nullptr, 0, nullptr, 0), -1);
    Fakes::failing = "QX_DiagramToPNGNoErrStr";
    int32_t width = 0, height = 0;
    EXPECT_EQ(f.QXDUTILS_DiagramToPNG(3, "/tmp/x.png", &width, &height, 100), 1);
    // Quiet expects an empty list; otherwise the same text four times, for the string query, the
    // access check, the font dialog and the PNG export.
    EXPECT_EQ(shownMessages(), quiet ? QStringList() : QStringList(4, Fakes::failureText));
  }
}

TEST_F(NativeExports, ConnectionStringQueries) {
  // "nx" starts with "n" but is not "n" alone, so it still counts as a driver name and the ODBC
  // answer is 1.
  Fakes::answers.insert("QX_ADO_GetConnectionStringODBCDriverName", "nx");
  Fakes::answers.insert("QX_ADO_GetConnectionStringProviderIsSQL", true);
  Fakes::answers.insert("QX_ADO_SQLServerExclusiveAccessCheckConnStr2", true);
  EXPECT_EQ(f.QXDUtils_GetConnectionUsingODBC(), 1);
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderIsSQL("SQLOLEDB.1"), -1);
  EXPECT_EQ(f.QXDUtils_SQLExclusiveAccessCheck2("Server=x", 2, 3), -1);
  EXPECT_EQ(f.QXDUtils_SQLExclusiveAccessCheck("Server=x"), 0);  // the stand-in answers Empty
  ASSERT_GE(Fakes::calls.size(), 3);
  EXPECT_EQ(Fakes::calls.last().args, (QVariantList{"Server=x"}));
  // Counted from the end, because how many calls came before depends on which answers had to be
  // fetched. The longer check passes its flags and its number of connections on in that order.
  EXPECT_EQ(Fakes::calls[Fakes::calls.size() - 2].args, (QVariantList{"Server=x", 2, 3}));

  // An empty answer is asked for again; a non-empty one is kept.
  Fakes::answers.insert("QX_ADO_GetConnectionStringProviderTagValueForSQL", "");
  Buffer tag(16);
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderTagValueForSQL(tag.data(), 16), 0);
  Fakes::answers.insert("QX_ADO_GetConnectionStringProviderTagValueForSQL", "SQLOLEDB");
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderTagValueForSQL(tag.data(), 16), 8);
  Fakes::answers.insert("QX_ADO_GetConnectionStringProviderTagValueForSQL", "Other");
  // Still 8, the length of the kept "SQLOLEDB"; the new answer "Other" would give 5.
  EXPECT_EQ(f.QXDUtils_GetConnectionStringProviderTagValueForSQL(tag.data(), 16), 8);
  EXPECT_EQ(tag.text(), "SQLOLEDB");
  // The ODBC answer was decided at the first call.
  Fakes::answers.insert("QX_ADO_GetConnectionStringODBCDriverName", "n");
  EXPECT_EQ(f.QXDUtils_GetConnectionUsingODBC(), 1);
}

// Needs a process in which the ODBC question has not been decided yet, since the first answer
// stays for good.
TEST_F(NativeExports, ConnectionUsingOdbcIsOffForTheDriverNameN) {
  Fakes::answers.insert("QX_ADO_GetConnectionStringODBCDriverName", "n");
  EXPECT_EQ(f.QXDUtils_GetConnectionUsingODBC(), 0);
}

TEST_F(NativeExports, DiagramExport) {
  const QString file = root() + "/diagram.jpg";
  const QByteArray name = file.toUtf8();
  int32_t width = 0, height = 0;
  // A missing argument: 1, and nothing is asked.
  EXPECT_EQ(f.QXDUTILS_DiagramToJPEG(4, name.constData(), nullptr, &height, 800), 1);
  EXPECT_EQ(f.QXDUTILS_DiagramToBitmap(4, nullptr, &width, &height, 800), 1);
  EXPECT_EQ(f.QXDUTILS_DiagramToSVG(4, nullptr), 1);
  EXPECT_TRUE(Fakes::calls.isEmpty());
  EXPECT_FALSE(QFile::exists(file));

  // Ties each export to the member it must call. The lambdas differ in type, so std::function is
  // what lets them share one array.
  const struct {
    const char* member;
    std::function<int32_t()> run;
  } cases[] = {
      {"QX_DiagramToBitmap", [&] { return f.QXDUTILS_DiagramToBitmap(4, name.constData(), &width, &height, 800); }},
      {"QX_DiagramToJPEGNoErrStr", [&] { return f.QXDUTILS_DiagramToJPEG(4, name.constData(), &width, &height, 800); }},
      {"QX_DiagramToPNGNoErrStr", [&] { return f.QXDUTILS_DiagramToPNG(4, name.constData(), &width, &height, 800); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    // Starts every row with no recorded calls, so the count of 1 below belongs to this row alone.
    Fakes::reset();
    width = 1;
    height = 2;
    Fakes::answers.insert(c.member, 2);
    // The member's own result is passed through unchanged: 2 is neither the success nor the
    // failure value used elsewhere in the test.
    EXPECT_EQ(c.run(), 2);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_EQ(Fakes::calls.size(), 1);
    EXPECT_EQ(Fakes::calls[0].member, c.member);
    // Width and height go both ways: the 1 and 2 set above are passed on as arguments, and the
    // member's 640 and 480 come back through the same pointers.
    EXPECT_EQ(Fakes::calls[0].args, (QVariantList{4, file, 1, 2, 800}));
  }
  Fakes::reset();
  // No answer is set for the SVG member, and its empty result counts as 0. This export has no size
  // arguments, so only the diagram number and the file are passed on.
  EXPECT_EQ(f.QXDUTILS_DiagramToSVG(6, name.constData()), 0);
  ASSERT_EQ(Fakes::calls.size(), 1);
  EXPECT_EQ(Fakes::calls[0].args, (QVariantList{6, file}));
}

}  // namespace
