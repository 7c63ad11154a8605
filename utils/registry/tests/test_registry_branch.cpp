// QX_Registry's branch XML: a settings branch read into a document and written back, value
// types and bad documents on the way in, and key names from documents kept inside the branch.
#include "utils/registry/QX_Registry.h"
#include "utils/registry/tests/RegistryTestSupport.h"

#include "testsupport/TestEnvironment.h"

#include <QDirIterator>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

// Used without a section, this name stands for the key Software\Vantorin\App, where the raw checks
// below look.
const QString kApp = QStringLiteral("App");
// The key that kApp with section Sec resolves to. Calls under test take the two names and the raw
// helpers take this whole path, so a change to one needs the same change to the other.
const QString kSettings = QStringLiteral("Software\\Vantorin\\App\\Sec");

using RegistryBranchTest = RegistryFixture;

TEST_F(RegistryBranchTest, BranchReadsAsXmlAndWritesBackAfterDeletion) {
  setRaw(kCurrentUser, kSettings, QStringLiteral("s"), qx::win::REG_SZ, qx::win::regStringData(QStringLiteral("Grüße <&>")));
  setRaw(kCurrentUser, kSettings, QStringLiteral("n"), qx::win::REG_DWORD, qx::win::regDwordData(5));
  // The binary and the expandable string are planted to show that such values are left out of the
  // document without failing the read: the expected text has no element for either.
  setRaw(kCurrentUser, kSettings, QStringLiteral("bin"), qx::win::REG_BINARY, QByteArray("\x01", 1));
  setRaw(kCurrentUser, kSettings, QStringLiteral("exp"), qx::win::REG_EXPAND_SZ, qx::win::regStringData("%x%"));
  setRaw(kCurrentUser, kSettings + QStringLiteral("\\Sub"), QStringLiteral("v"), qx::win::REG_SZ,
         qx::win::regStringData("x"));
  // A second level of subkeys, so that a read or write which handles only direct children would
  // fail.
  setRaw(kCurrentUser, kSettings + QStringLiteral("\\Sub\\Deep"), QStringLiteral("d"), qx::win::REG_DWORD,
         qx::win::regDwordData(12));

  // The text fixes the order as well as the content: at each level subkeys come before values, and
  // s precedes n, as they were set. Section holds the parent's path and Name only the last part.
  // Root is the HKEY_CURRENT_USER handle 0x80000001 read as a signed 32-bit number. Numbers are
  // padded to three digits, so 5 gives 005 and 12 gives 012.
  const QString expected = QStringLiteral(
      "<Vantorin>"
      "<Key Root=\"-2147483647\" Section=\"Software\\Vantorin\\App\\Sec\" Name=\"Sub\">"
      "<Key Root=\"-2147483647\" Section=\"Software\\Vantorin\\App\\Sec\\Sub\" Name=\"Deep\">"
      "<Value Type=\"4\" Name=\"d\" Data=\"012\"/>"
      "</Key>"
      "<Value Type=\"1\" Name=\"v\" Data=\"x\"/>"
      "</Key>"
      "<Value Type=\"1\" Name=\"s\" Data=\"Grüße &lt;&amp;&gt;\"/>"
      "<Value Type=\"4\" Name=\"n\" Data=\"005\"/>"
      "</Vantorin>\n");
  const QString xml = reg->QX_Reg_ReadBranchAsXML(kCurrentUser, kApp, QStringLiteral("Sec"));
  EXPECT_EQ(xml, expected);

  // With the branch gone, the later read can only find what the document put back. A missing key
  // reads as an empty start element, not as an error.
  ASSERT_EQ(qx::win::RegDeleteTree(qx::win::HKEY_CURRENT_USER, kSettings), qx::win::ERROR_SUCCESS);
  EXPECT_EQ(reg->QX_Reg_ReadBranchAsXML(kCurrentUser, kApp, QStringLiteral("Sec")), QStringLiteral("<Vantorin/>\n"));

  reg->QX_Reg_WriteBranchFromXML(kCurrentUser, xml, kApp, QStringLiteral("Sec"));
  // Equality with the first text also means that bin and exp are not restored; a round trip keeps
  // only what the document holds.
  EXPECT_EQ(reg->QX_Reg_ReadBranchAsXML(kCurrentUser, kApp, QStringLiteral("Sec")), expected);
  // The raw look shows that the padded text 005 went back as the number 5 and not as a string.
  const RawValue n = getRaw(kCurrentUser, kSettings, QStringLiteral("n"));
  EXPECT_EQ(n.type, qx::win::REG_DWORD);
  EXPECT_EQ(qx::win::regDwordFromData(n.data), 5u);

  // The place comes from the call, not from the document's Root and Section attributes.
  reg->QX_Reg_WriteBranchFromXML(kCurrentUser, xml, QStringLiteral("Copy"));
  // Sub\Deep as a section reaches the nested key, and the setting read pads the number just as the
  // document does.
  EXPECT_EQ(reg->QX_Reg_ReadSetting(kCurrentUser, QStringLiteral("d"), QStringLiteral("Copy"), QStringLiteral("Sub\\Deep")),
            QStringLiteral("012"));
}

TEST_F(RegistryBranchTest, DocumentsAreWrittenByTypeAndStopAtBadElements) {
  struct Expect {
    // The section is appended to the App path as it is, so it brings its own leading backslash:
    // \a\b gives Software\Vantorin\App\a\b. Empty means the App key itself.
    QString section, name;
    qx::win::DWORD type;
    // The exact stored bytes. Strings include their closing NUL, so the text 005 is four bytes,
    // and the length is spelled out because a QByteArray made from a bare literal would end before
    // that NUL.
    QByteArray data;
  };
  const struct Case {
    QString xml;
    // The code the call must raise, with 0 for a call that raises nothing.
    int error;
    QList<Expect> written;
    // A value name that must not turn up directly under App; left empty when the case has nothing
    // to rule out.
    QString absent;
  } cases[] = {
      {QStringLiteral("<Vantorin><Value Type='4' Name='n' Data='12abc'/></Vantorin>"), 0,
       {{QString(), QStringLiteral("n"), qx::win::REG_DWORD, qx::win::regDwordData(12)}}, {}},
      {QStringLiteral("<Vantorin><Value Type='1' Name='s' Data='005'/></Vantorin>"), 0,
       {{QString(), QStringLiteral("s"), qx::win::REG_SZ, QByteArray("005\0", 4)}}, {}},
      {QStringLiteral("<Vantorin><Key Name='a'><Key Name='b'><Value Type='1' Name='v' Data='deep'/></Key></Key>"
                      "<Value Type='4' Name='big' Data='4000000000'/></Vantorin>"),
       0,
       {{QStringLiteral("\\a\\b"), QStringLiteral("v"), qx::win::REG_SZ, QByteArray("deep\0", 5)},
        {QString(), QStringLiteral("big"), qx::win::REG_DWORD, qx::win::regDwordData(4000000000u)}},
       {}},
      // A document that does not parse is reported; one without the start element writes nothing.
      {QStringLiteral("<Vantorin><Value"), qx::com::E_FAIL, {}, QStringLiteral("Value")},
      {QStringLiteral("<Other><Value Type='1' Name='o' Data='x'/></Other>"), 0, {}, QStringLiteral("o")},
      // An element without an attribute fails the call; what came before stays.
      {QStringLiteral("<Vantorin><Value Type='1' Name='first' Data='1'/><Value Type='1' Name='second'/></Vantorin>"),
       qx::com::ObjectVariableNotSet,
       {{QString(), QStringLiteral("first"), qx::win::REG_SZ, QByteArray("1\0", 2)}},
       QStringLiteral("second")},
      {QStringLiteral("<Vantorin><Key><Value Type='1' Name='k' Data='1'/></Key></Vantorin>"),
       qx::com::ObjectVariableNotSet, {}, QStringLiteral("k")},
      // Only strings and numbers are stored.
      {QStringLiteral("<Vantorin><Value Type='2' Name='x' Data='%x%'/></Vantorin>"), qx::com::InvalidProcedureCall, {},
       QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml.toStdString());
    // The result is not checked, because a case that wrote nothing may leave no key to delete.
    qx::win::RegDeleteTree(qx::win::HKEY_CURRENT_USER, QStringLiteral("Software"));  // from the case before
    EXPECT_EQ(errorOf([&] { reg->QX_Reg_WriteBranchFromXML(kCurrentUser, c.xml, kApp); }), c.error);
    for (const Expect& e : c.written) {
      const RawValue raw = getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\App") + e.section, e.name);
      EXPECT_TRUE(raw.found) << e.name.toStdString();
      EXPECT_EQ(raw.type, e.type);
      EXPECT_EQ(raw.data, e.data);
    }
    if (!c.absent.isEmpty()) {
      EXPECT_FALSE(getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\App"), c.absent).found);
    }
    // Cases that write nothing must not leave an empty App key either, so a bad first element has
    // to be noticed before the branch key is created.
    if (c.written.isEmpty()) {
      EXPECT_FALSE(keyExists(kCurrentUser, QStringLiteral("Software\\Vantorin\\App")));
    }
  }
}

// A number value goes through the document and back bit for bit; data that is no 32-bit number
// is refused, never stored as 0 or as another number.
TEST_F(RegistryBranchTest, NumbersRoundTripBitForBitAndOthersAreRefused) {
  // The first two have the top bit set and would come out negative if treated as signed;
  // 2147483647 is the largest that would not.
  const quint32 numbers[] = {4294967295u, 2147483648u, 2147483647u, 0u, 5u};
  for (const quint32 n : numbers)
    setRaw(kCurrentUser, kSettings, QStringLiteral("n%1").arg(n), qx::win::REG_DWORD, qx::win::regDwordData(n));
  const QString xml = reg->QX_Reg_ReadBranchAsXML(kCurrentUser, kApp, QStringLiteral("Sec"));
  // The document must show the unsigned form, 4294967295 and not -1. The check ends the test here
  // because the copy below depends on this text.
  ASSERT_TRUE(xml.contains(QStringLiteral("Data=\"4294967295\""))) << xml.toStdString();
  // Copy is a different key from the source, so the values found there can only have come from the
  // document.
  reg->QX_Reg_WriteBranchFromXML(kCurrentUser, xml, QStringLiteral("Copy"));
  for (const quint32 n : numbers) {
    SCOPED_TRACE(n);
    const RawValue raw = getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\Copy"), QStringLiteral("n%1").arg(n));
    EXPECT_EQ(raw.type, qx::win::REG_DWORD);
    EXPECT_EQ(raw.data, qx::win::regDwordData(n));
  }

  // Accepted numbers run from -2147483648 to 4294967295, and negative ones are stored as their
  // 32-bit pattern, so -1 becomes 0xFFFFFFFF. One step beyond either end overflows. A leading
  // blank is skipped and reading stops at the first character that does not fit, so " 7 apples"
  // gives 7, while text with no number at all is a type mismatch. The stored field counts only
  // when error is 0.
  const struct Case {
    const char* data;
    int error;
    quint32 stored;
  } cases[] = {
      {"-1", 0, 0xFFFFFFFFu},          {"-2147483648", 0, 0x80000000u}, {"&H10000", 0, 0x10000u},
      {" 7 apples", 0, 7u},            {"4294967296", qx::com::Overflow, 0}, {"-2147483649", qx::com::Overflow, 0},
      {"1e20", qx::com::Overflow, 0},  {"abc", qx::com::TypeMismatch, 0},     {"", qx::com::TypeMismatch, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    qx::win::RegDeleteTree(qx::win::HKEY_CURRENT_USER, QStringLiteral("Software"));
    // Escaping turns &H10000 into &amp;H10000. A bare ampersand would make the document
    // ill-formed, and the case would then test the parser instead of the number.
    const QString doc = QStringLiteral("<Vantorin><Value Type='4' Name='v' Data='%1'/></Vantorin>").arg(QString::fromLatin1(c.data).toHtmlEscaped());
    EXPECT_EQ(errorOf([&] { reg->QX_Reg_WriteBranchFromXML(kCurrentUser, doc, kApp); }), c.error);
    const RawValue raw = getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\App"), QStringLiteral("v"));
    // A refused number must leave no value behind, not even a zero.
    EXPECT_EQ(raw.found, c.error == 0);
    if (raw.found) EXPECT_EQ(raw.data, qx::win::regDwordData(c.stored));
  }
}

// The registry's limits: a key name over 255 characters, or a key deeper than the registry
// holds, is refused with an error instead of being left out unseen.
TEST_F(RegistryBranchTest, KeysBeyondTheRegistrysLimitsAreRefused) {
  // The longest name that is accepted; reading it back under all 255 characters shows that it was
  // not shortened.
  const QString longest(255, QLatin1Char('k'));
  reg->QX_Reg_WriteBranchFromXML(
      kCurrentUser,
      QStringLiteral("<Vantorin><Key Name='%1'><Value Type='1' Name='v' Data='x'/></Key></Vantorin>").arg(longest), kApp);
  EXPECT_EQ(reg->QX_Reg_ReadSetting(kCurrentUser, QStringLiteral("v"), kApp, longest), QStringLiteral("x"));

  const QString tooLong(256, QLatin1Char('k'));
  EXPECT_EQ(errorOf([&] {
              reg->QX_Reg_WriteBranchFromXML(
                  kCurrentUser,
                  QStringLiteral("<Vantorin><Value Type='1' Name='before' Data='1'/>"
                                 "<Key Name='%1'><Value Type='1' Name='v' Data='x'/></Key></Vantorin>")
                      .arg(tooLong),
                  QStringLiteral("Long"));
            }),
            qx::com::InvalidProcedureCall);
  // Elements are written in document order and nothing is rolled back, so the value ahead of the
  // refused key stays.
  EXPECT_TRUE(getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\Long"), QStringLiteral("before")).found);
  EXPECT_FALSE(keyExists(kCurrentUser, QStringLiteral("Software\\Vantorin\\Long\\") + tooLong));

  // Software\Vantorin\Deep is 3 levels; keys to level 256 are written, the one below is refused.
  QString open, close;
  // The loop runs one level past the limit. Both %1 marks take the level, so each key's value
  // tells which key it belongs to. That value stands before the next nested key and is therefore
  // written before the descent goes on to the key that is refused.
  for (int level = 4; level <= qx::win::kMaxKeyDepth + 1; ++level) {
    open += QStringLiteral("<Key Name='L%1'><Value Type='1' Name='v' Data='%1'/>").arg(level);
    close += QStringLiteral("</Key>");
  }
  const QString deep = QStringLiteral("<Vantorin>") + open + close + QStringLiteral("</Vantorin>");
  EXPECT_EQ(errorOf([&] { reg->QX_Reg_WriteBranchFromXML(kCurrentUser, deep, QStringLiteral("Deep")); }),
            qx::com::InvalidProcedureCall);
  QString path = QStringLiteral("Software\\Vantorin\\Deep");
  // Rebuilds the path to the deepest allowed key. Its value equals the limit itself, which proves
  // that everything down to there was written before the error.
  for (int level = 4; level <= qx::win::kMaxKeyDepth; ++level) path += QStringLiteral("\\L%1").arg(level);
  EXPECT_EQ(reg->QX_Reg_ReadRegistry(kCurrentUser, path, QStringLiteral("v")), QString::number(qx::win::kMaxKeyDepth));
}

// Names and data holding characters that XML does not allow travel through the document and
// come back as they were.
TEST_F(RegistryBranchTest, ControlCharactersInNamesAndDataSurviveTheRoundTrip) {
  // XML 1.0 forbids 0x01 and 0x1F even as character references, so they need some other form in
  // the document. U+E000 is legal but reserved for private use, and must come back unchanged too.
  const QString odd = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1F) + QChar(0xE000) + QStringLiteral("c");
  // The odd text is tried as data here and as a value name next; the third place, a key name, gets
  // a vertical tab.
  setRaw(kCurrentUser, kSettings, QStringLiteral("plain"), qx::win::REG_SZ, qx::win::regStringData(odd));
  setRaw(kCurrentUser, kSettings, odd, qx::win::REG_SZ, qx::win::regStringData(QStringLiteral("named")));
  setRaw(kCurrentUser, kSettings + QStringLiteral("\\Key") + QChar(0x0B), QStringLiteral("v"), qx::win::REG_SZ,
         qx::win::regStringData(QStringLiteral("x")));
  const QString xml = reg->QX_Reg_ReadBranchAsXML(kCurrentUser, kApp, QStringLiteral("Sec"));
  // An ordinary name has to appear unaltered in the document.
  ASSERT_TRUE(xml.contains(QStringLiteral("Name=\"plain\""))) << xml.toStdString();
  reg->QX_Reg_WriteBranchFromXML(kCurrentUser, xml, QStringLiteral("Copy"));
  EXPECT_EQ(getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\Copy"), QStringLiteral("plain")).data,
            qx::win::regStringData(odd));
  EXPECT_EQ(getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\Copy"), odd).data,
            qx::win::regStringData(QStringLiteral("named")));
  EXPECT_TRUE(getRaw(kCurrentUser, QStringLiteral("Software\\Vantorin\\Copy\\Key") + QChar(0x0B), QStringLiteral("v")).found);
}

// Climbing three levels from Software\Vantorin\App would end at the root of the hive, so the first
// name would put its value in a key called escape there. The second name has four steps, one more
// than the path has levels. Both values must instead be found under App by the literal names.
TEST_F(RegistryBranchTest, KeyNamesFromDocumentsStayInsideTheBranch) {
  reg->QX_Reg_WriteBranchFromXML(kCurrentUser,
                                 QStringLiteral("<Vantorin>"
                                                "<Key Name='..\\..\\..\\escape'><Value Type='1' Name='v' Data='a'/></Key>"
                                                "<Key Name='../../../../escape2'><Value Type='1' Name='v' Data='b'/></Key>"
                                                "</Vantorin>"),
                                 kApp);
  // ".." is an ordinary key name: the values lie below the branch.
  EXPECT_EQ(reg->QX_Reg_ReadRegistry(kCurrentUser, QStringLiteral("Software\\Vantorin\\App\\..\\..\\..\\escape"),
                                     QStringLiteral("v")),
            QStringLiteral("a"));
  // The place the first name would reach if its dots were followed. A missing value is answered
  // with this text and not with an error.
  EXPECT_EQ(reg->QX_Reg_ReadRegistry(kCurrentUser, QStringLiteral("escape"), QStringLiteral("v")),
            QStringLiteral("Not Found"));
  EXPECT_EQ(reg->QX_Reg_ReadSetting(kCurrentUser, QStringLiteral("v"), kApp, QStringLiteral("../../../../escape2")),
            QStringLiteral("b"));
  // And no name reached the file system.
  QDirIterator it(qx::test::testRoot(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) EXPECT_FALSE(it.next().contains(QStringLiteral("escape"))) << it.filePath().toStdString();
}

}  // namespace
