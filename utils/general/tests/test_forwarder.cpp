// QXUtils.QXDUtilsVB: members forwarded by name to QXDUtils.Utils, the two direct exports
// with buffers the forwarder allocates, the growing section read, and failures.
#include "utils/general/NativeSettingsExports.h"
#include "utils/general/QXDUtilsVB.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "testsupport/TestEnvironment.h"
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::call;
using qx::com::Ptr;

namespace {

using ForwarderTest = UtilsTest;

// Creation by ProgID makes the calls on the result late bound, as a script or another library
// would make them.
Ptr<qx::com::Object> makeForwarder() { return qx::com::createObject(QStringLiteral("QXUtils.QXDUtilsVB")); }

// Each row calls one member by name, then checks the converted result, the native member reached
// and the exact arguments it got. The fake native object answers with whatever the row prepared
// for it.
TEST_F(ForwarderTest, MembersCallTheNativeObjectByName) {
  const struct {
    const char* member;
    QVariantList args;
    const char* native;
    // Arguments as the native side must see them. True arrives as -1 and False as 0, and the file
    // name moves to the front: ReadSettingInt called with S, I, 5, f.ini arrives as f.ini, S, I,
    // 5.
    QVariantList nativeArgs;
    QVariant nativeResult;
    // The native number turned into the member's own type: for the yes/no members 1 becomes True
    // and 0 False, while UpdateEncyFile hands its -3 through unchanged. An invalid value means
    // that the result is not compared.
    QVariant expected;
  } cases[] = {
      {"QXDUtilsVB_ReadApplicationFileLocationList", {"a.ini", true}, "ReadApplicationFileLocationList",
       {"a.ini", -1}, "x|y", "x|y"},
      {"QXDUtilsVB_SetEncyOpenStatus", {false}, "SetEncyOpenStatus", {0}, {}, {}},
      {"QXDUtilsVB_SetUtilSetting", {"bQuiet", "TRUE"}, "SetQXDUtilsSettings", {"bQuiet", "TRUE"}, 1, true},
      {"QXDUtilsVB_SetUtilSetting", {"nothing", "x"}, "SetQXDUtilsSettings", {"nothing", "x"}, 0, false},
      {"QXDUtilsVB_GetUtilSetting", {"bQuiet"}, "GetQXDUtilsSetting", {"bQuiet"}, "TRUE", "TRUE"},
      {"QXDUtilsVB_SetUtilSettingsCmdLine", {"-bquiet"}, "SetQXDUtilsSettingsFromCmdLine", {"-bquiet"}, 1, true},
      {"QXDUtilsVB_CheckFolderExists", {"/x", true}, "CheckFolderExists", {"/x", -1}, 1, true},
      {"QXDUtilsVB_EncyFileExists", {"f.xml"}, "EncyFileExists", {"f.xml"}, 0, false},
      {"QXDUtilsVB_ExportEncyFile", {"e", "x"}, "ExportEncyFile", {"e", "x"}, 1, true},
      {"QXDUtilsVB_ImportEncyFile", {"x", "e", true}, "ImportEncyFile", {"x", "e", -1}, 1, true},
      {"QXDUtilsVB_ReadEncyFile", {"e"}, "ReadEncyFile", {"e"}, "content", "content"},
      {"QXDUtilsVB_ReadSetting", {"f.ini", "S", "I", "D"}, "ReadSetting", {"f.ini", "S", "I", "D"}, "v", "v"},
      {"QXDUtilsVB_ReadSettingInt", {"S", "I", 5, "f.ini"}, "ReadSettingInt", {"f.ini", "S", "I", 5}, 12, 12},
      {"QXDUtilsVB_ReadSettingSection", {"f.ini", "S"}, "ReadSettingSection", {"f.ini", "S"}, "a=1", "a=1"},
      {"QXDUtilsVB_WriteEncyFile", {"e", "data"}, "WriteEncyFile", {"e", "data"}, 1, true},
      {"QXDUtilsVB_WriteSetting", {"S", "I", "V", "f.ini"}, "WriteSetting", {"f.ini", "S", "I", "V"}, 1, true},
      {"QXDUtilsVB_WriteSettingSection", {"S", "a=1", "f.ini"}, "WriteSettingSection", {"f.ini", "S", "a=1"}, 0,
       false},
      {"QXDUtilsVB_WriteFileLocation", {"f.ini", "///QXInstall"}, "WriteFileLocation", {"f.ini", "///QXInstall"}, 1,
       true},
      {"QXDUtilsVB_UpdateEncyFile", {"e"}, "UpdateEncyFile", {"e"}, -3, -3},
      {"QXDUtilsVB_UpdateEncyFiles", {}, "UpdateEncyFiles", {}, 0, 0},
      {"QXDUTILSVB_ReadQXZWProfilePath", {}, "ReadQXZWProfilePath", {}, "/p", "/p"},
      {"QXDUTILSVB_CommandLine", {}, "CommandLine", {}, "qxmodeler -nomsg", "qxmodeler -nomsg"},
      {"QXDUTILSVB_QXVersionCheck", {"1.2", "1.10"}, "QXVersionCheck", {"1.2", "1.10"}, -1, -1},
      {"QXDUtilsVB_CloseEncyFile", {"e"}, "CloseEncyFile", {"e"}, 0, 0},
  };
  Ptr<qx::com::Object> forwarder = makeForwarder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    // Calls recorded for an earlier row would break the count of exactly one call below.
    FakeUtils::reset();
    // The answer is stored under the native name, not the forwarder's, so a member forwarded to
    // the wrong name would not get it.
    FakeUtils::results.insert(QString::fromLatin1(c.native), c.nativeResult);
    QVariantList args = c.args;
    // Texts become QString whatever type the table's literal gave the variant, so a difference in
    // text type alone cannot fail the comparison of arguments.
    for (QVariant& a : args)
      if (a.metaType().id() == QMetaType::QString || a.metaType().id() == QMetaType::QByteArray)
        a = a.toString();
    const QVariant result = call(forwarder, c.member, args);
    if (c.expected.isValid()) {
      EXPECT_EQ(result, c.expected);
    }
    // Stops the test when nothing was recorded, since the next lines read the first entry of the
    // list.
    ASSERT_EQ(FakeUtils::calls.size(), 1);
    EXPECT_EQ(FakeUtils::calls[0].member, QString::fromLatin1(c.native));
    QVariantList expectedArgs = c.nativeArgs;
    for (QVariant& a : expectedArgs)
      if (a.metaType().id() == QMetaType::QByteArray) a = a.toString();
    EXPECT_EQ(FakeUtils::calls[0].args, expectedArgs);
  }
}

// Here the members are called directly in C++, so the out arguments are plain references and not
// variants wrapped by byRef.
TEST_F(ForwarderTest, OutArgumentsComeBack) {
  Ptr<QXDUtilsVB> forwarder = qx::com::makePtr<QXDUtilsVB>();
  FakeUtils::results.insert(QStringLiteral("ReadFileLocation"), QStringLiteral("/copy/f.xml"));
  bool isEncyFile = false;
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadFileLocation(QStringLiteral("f.xml"), false, isEncyFile),
            QStringLiteral("/copy/f.xml"));
  EXPECT_TRUE(isEncyFile);
  // The two zeros are the False argument and the flag, which was still False when the call was
  // recorded; it is True only after the call.
  EXPECT_EQ(FakeUtils::calls[0].args, (QVariantList{QStringLiteral("f.xml"), 0, 0, 1}));  // enuDL defaults to 1

  // Both start with something other than the expected separators, so a member that left its
  // arguments alone would fail. The empty return value means that the answer is in the arguments
  // only.
  QString decimal = QStringLiteral(","), list;
  EXPECT_EQ(forwarder->QXDUTILSVB_GetInternationalSeparators(decimal, list), QString());
  EXPECT_EQ(decimal, QStringLiteral("."));
  EXPECT_EQ(list, QStringLiteral(";"));
}

// An error raised by the native object must pass through the forwarder with its number unchanged,
// here E_FAIL.
TEST_F(ForwarderTest, NativeErrorsReachTheCallerAndCreationNeedsTheNativeObject) {
  Ptr<qx::com::Object> forwarder = makeForwarder();
  FakeUtils::failing = QStringLiteral("CheckFolderExists");
  EXPECT_EQ(errorOf([&] { call(forwarder, "QXDUtilsVB_CheckFolderExists", {QStringLiteral("/nope"), false}); }),
            qx::com::E_FAIL);
  // The forwarder keeps the object it was created with.
  qx::com::unregisterClass(QStringLiteral("QXDUtils.Utils"));
  // No answer is prepared for this member, so the text is empty; what counts is that the call
  // still succeeds after the class was unregistered.
  EXPECT_EQ(call(forwarder, "QXDUtilsVB_GetUtilSetting", {QStringLiteral("bQuiet")}), QVariant(QString()));
  // A new forwarder needs the native object while it is being created, so the missing class shows
  // up here and not at the first forwarded call.
  EXPECT_EQ(errorOf([] { makeForwarder(); }), qx::com::CantCreateObject);
}

TEST_F(ForwarderTest, ReadSettingNTSReturnsTheBufferAsTheExportLeftIt) {
  FakeNative::setValue("Wizard", "Present", "value");
  Ptr<QXDUtilsVB> forwarder = qx::com::makePtr<QXDUtilsVB>();
  // The caller passes a text already filled with blanks, as VB code does before it calls a C
  // function that writes into a string.
  QString value(255, QLatin1Char(' '));
  // An absent key returns 0 although the default is copied into the buffer. The four letters and
  // the closing NUL take the first 5 characters, and the remaining 250 stay blanks, so callers
  // must cut the text at the NUL themselves.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingNTS(QStringLiteral("Wizard"), QStringLiteral("Absent"),
                                                 QStringLiteral("dflt"), value, 255, QStringLiteral("f.ini")),
            0);
  ASSERT_EQ(value.size(), 255);
  EXPECT_EQ(value.left(5), QStringLiteral("dflt") + QChar(0));
  EXPECT_EQ(value.mid(5), QString(250, QLatin1Char(' ')));
  EXPECT_EQ(FakeNative::lastFile(), QStringLiteral("f.ini"));

  // Through late binding, as the resource library calls it.
  QVariant buffer = QString(20, QLatin1Char(' '));
  // Section and key are written in another letter case than the stored ones and are still found.
  // The result 5 is the length of "value" without its NUL.
  EXPECT_EQ(call(forwarder, "QXDUtilsVB_ReadSettingNTS",
                 {QStringLiteral("wizard"), QStringLiteral("PRESENT"), QString(), qx::com::byRef(buffer), 20, QString()}),
            QVariant(5));
  EXPECT_EQ(buffer.toString().left(6), QStringLiteral("value") + QChar(0));
}

TEST_F(ForwarderTest, ExportsWriteOnlyIntoBuffersTheForwarderAllocated) {
  Ptr<QXDUtilsVB> forwarder = qx::com::makePtr<QXDUtilsVB>();
  FakeNative::fillWholeBuffer(true);  // the export writes all `size` bytes it is told of
  // A caller's size larger than its text: the export gets a buffer of that size.
  QString value;
  // An empty text with a size of 4096 must not give the export a shorter buffer: it fills 4095
  // characters and a closing NUL, and the caller's text grows to all 4096.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingNTS(QStringLiteral("S"), QStringLiteral("I"), QString(), value, 4096,
                                                 QString()),
            4095);
  EXPECT_EQ(value, QString(4095, QLatin1Char('x')) + QChar(0));
  // A text longer than the size keeps its tail; a negative size becomes 0.
  value = QString(300, QLatin1Char('-'));
  // Only the first 10 of the 300 characters are handed over: 9 letters and the NUL replace them,
  // and the 290 dashes behind them stay.
  forwarder->QXDUtilsVB_ReadSettingNTS(QStringLiteral("S"), QStringLiteral("I"), QString(), value, 10, QString());
  EXPECT_EQ(value, QString(9, QLatin1Char('x')) + QChar(0) + QString(290, QLatin1Char('-')));
  value = QStringLiteral("abc");
  // With the size taken as 0 there is no room to write, so the result is 0 and the text keeps its
  // three letters.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingNTS(QStringLiteral("S"), QStringLiteral("I"), QString(), value, -5,
                                                 QString()),
            0);
  EXPECT_EQ(value, QStringLiteral("abc"));

  FakeNative::fillWholeBuffer(false);
  FakeNative::setSection("Big", QByteArray("a=1") + '\0');
  value.clear();
  // The section holds one entry, "a=1" and its NUL, and the result 4 counts that NUL. The text has
  // grown from empty to the full size of 100.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingSectionNTS(QStringLiteral("Big"), value, 100, QString()), 4);
  EXPECT_EQ(value.size(), 100);
  // The second NUL marks the end of the list; the first one only ends the entry.
  EXPECT_EQ(value.left(5), QStringLiteral("a=1") + QChar(0) + QChar(0));
}

TEST_F(ForwarderTest, SectionReadGrowsItsBufferUntilTheSectionFits) {
  QByteArray entries;
  // The first ten entries have 26 bytes each and later ones 27, so the loop stops after 45 entries
  // at 1205 bytes, just past the target.
  for (int i = 0; entries.size() < 1200; ++i) entries += "key" + QByteArray::number(i) + "=" + QByteArray(20, 'v') + '\0';
  // Cuts the last entry short and closes it again with a NUL, which makes the section exactly 1200
  // bytes long and the expected read sizes certain.
  entries.truncate(1199);
  entries += '\0';
  ASSERT_EQ(entries.size(), 1200);
  FakeNative::setSection("Big", entries);
  Ptr<QXDUtilsVB> forwarder = qx::com::makePtr<QXDUtilsVB>();

  QString value = QStringLiteral("untouched");
  // Start size and step are both 500. Reads with 500 and 1000 are too small for 1200 bytes, and
  // the third with 1500 holds them all. The result is an error number, so 0 means success and not
  // a length.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingSectionNTS2(QStringLiteral("Big"), value, 500, 500, QString()), 0);
  EXPECT_EQ(FakeNative::sectionReadSizes(), (QList<int>{500, 1000, 1500}));
  // The text keeps the size of the last buffer and is not cut to the 1200 bytes read, so its end
  // has to be found by the double NUL.
  EXPECT_EQ(value.size(), 1500);
  EXPECT_EQ(value.left(1200), QString::fromUtf8(entries));
  EXPECT_EQ(value.at(1200), QChar(0));

  value = QStringLiteral("untouched");
  // With a step of 0 the buffer could never grow. The member returns 0 without touching the text,
  // so a caller cannot tell this from a successful read by the result alone.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingSectionNTS2(QStringLiteral("Big"), value, 500, 0, QString()), 0);
  EXPECT_EQ(value, QStringLiteral("untouched"));
  EXPECT_EQ(FakeNative::sectionReadSizes().size(), 3);  // no read
  // A negative start size is an invalid argument (5), returned, not raised.
  EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingSectionNTS2(QStringLiteral("Big"), value, -1, 10, QString()), 5);
  EXPECT_EQ(value, QStringLiteral("untouched"));
}

// Plain reads raise the error, while the growing read returns the same number as its result. In
// each case the caller's text must stay as it was.
TEST_F(ForwarderTest, MissingLibraryOrExportFailsAsADeclareDoes) {
  Ptr<QXDUtilsVB> forwarder = qx::com::makePtr<QXDUtilsVB>();
  // Starts from a clean error state, so the check at the end sees only what the calls below leave
  // behind.
  qx::com::Err().Clear();
  const struct {
    QString library;
    // VB's own numbers: 53 for a library file that is not found, 453 for a library that lacks the
    // entry point.
    int error;
  } cases[] = {
      {qx::test::testRoot() + QStringLiteral("/no/libQXDUtils.so"), 53},
      {QString::fromUtf8(QX_LIBRARY_WITHOUT_EXPORTS), 453},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library.toStdString());
    // Set anew for each row, before the first read, because the reads look for their exports in
    // the library named here.
    setNativeLibraryPathForTests(c.library);
    QString value(10, QLatin1Char(' '));
    EXPECT_EQ(errorOf([&] {
                forwarder->QXDUtilsVB_ReadSettingNTS(QStringLiteral("S"), QStringLiteral("I"), QString(), value, 10,
                                                     QString());
              }),
              c.error);
    EXPECT_EQ(errorOf([&] { forwarder->QXDUtilsVB_ReadSettingSectionNTS(QStringLiteral("S"), value, 10, QString()); }),
              c.error);
    // No errorOf here: an error raised instead of returned would escape and fail the test.
    EXPECT_EQ(forwarder->QXDUtilsVB_ReadSettingSectionNTS2(QStringLiteral("S"), value, 10, 10, QString()), c.error);
    EXPECT_EQ(value, QString(10, QLatin1Char(' ')));
  }
  EXPECT_EQ(qx::com::Err().Number, 0);  // the growing read reports the error without leaving it pending
}

}  // namespace
