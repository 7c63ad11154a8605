// Text primitives: the multibyte decision from the registry and "win.ini", bounded copies
// that never cut a UTF-8 sequence, and lower-casing that leaves multibyte sequences intact.
#include "native/settings/DbcsText.h"
#include "native/testsupport/NativeTestSupport.h"

#include "platform/win/Folders.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

#include <cstring>
#include <string>

using namespace qx::native;
using namespace qx::native::test;
using namespace qx::win;

namespace {

const QString kInternational = ".DEFAULT\\Control Panel\\International";
const QString kNls = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
const QString kProduct = "Software\\Vantorin\\Modelhall";

// Removes whole trees rather than single values, so that nothing set for one case can decide the
// next.
void clearLanguageSettings() {
  RegDeleteTree(HKEY_USERS, ".DEFAULT");
  RegDeleteTree(HKEY_LOCAL_MACHINE, "SYSTEM");
  RegDeleteTree(HKEY_CURRENT_USER, "Software");
  QFile::remove(GetWindowsDirectory() + "/win.ini");
  // The folder must exist before a case writes "win.ini" into it.
  QDir().mkpath(GetWindowsDirectory());
}

using DbcsTextTest = NativeTest;

}  // namespace

TEST_F(DbcsTextTest, DecisionFromLanguageSettings) {
  // A null field leaves that setting out altogether, which is not the same as an empty text. The
  // rows show that turning detection off silences the system default only, and that the switches
  // take "y" in either case but not "Yes".
  struct Case {
    const char* name;
    const char* userLanguage;     // HKEY_USERS .DEFAULT sLanguage
    const char* profileLanguage;  // win.ini [intl] sLanguage
    const char* disableDetection;
    const char* systemDefault;    // Nls\Language Default
    const char* enable;
    bool expected;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, nullptr, false},
      {"Western default", nullptr, nullptr, nullptr, "0409", nullptr, false},
      {"Chinese default in capitals", nullptr, nullptr, nullptr, "0C04", nullptr, true},
      {"Korean default", nullptr, nullptr, nullptr, "0412", nullptr, true},
      {"default ignored when detection is off", nullptr, nullptr, "y", "0411", nullptr, false},
      {"user language counts when detection is off", "jpn", nullptr, "Y", "0409", nullptr, true},
      {"profile language counts when detection is off", nullptr, "CHT", "Y", nullptr, nullptr, true},
      {"switched on", nullptr, nullptr, nullptr, "0409", "y", true},
      {"switch other than Y", nullptr, nullptr, nullptr, nullptr, "Yes", false},
      {"too long a value is not read", nullptr, nullptr, nullptr, "0411xxxxxxxx", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearLanguageSettings();
    if (c.userLanguage) setText(HKEY_USERS, kInternational, "sLanguage", c.userLanguage);
    if (c.profileLanguage)
      WritePrivateProfileStringA("intl", "sLanguage", c.profileLanguage, "win.ini");
    if (c.disableDetection) setText(HKEY_CURRENT_USER, kProduct, "DisableLanguageDetection", c.disableDetection);
    if (c.systemDefault) setText(HKEY_LOCAL_MACHINE, kNls, "Default", c.systemDefault);
    if (c.enable) setText(HKEY_CURRENT_USER, kProduct, "EnableDBCSSupport", c.enable);
    // The decision is kept in the library state, so the state must go before each check; otherwise
    // the first row's answer would be returned for all the rows.
    unloadLibraryState();
    EXPECT_EQ(IsDBCSSupportOn(), c.expected);
  }
  // Decided once per process: later changes take effect after the next load.
  clearLanguageSettings();
  setText(HKEY_CURRENT_USER, kProduct, "EnableDBCSSupport", "Y");
  unloadLibraryState();
  EXPECT_TRUE(IsDBCSSupportOn());
  unloadLibraryState();
  EXPECT_TRUE(IsDBCSSupportOn());
  // The loaded state still holds the decision made from "Y", so "N" has no effect without another
  // unload.
  setText(HKEY_CURRENT_USER, kProduct, "EnableDBCSSupport", "N");
  EXPECT_TRUE(IsDBCSSupportOn());
}

TEST(DbcsText, CopyToCallerBuffer) {
  const char* const ten = "0123456789";
  const char* const accented = "ab\xC3\xA9\xE2\x82\xAC";  // "abé€": 2 + 2 + 3 bytes
  // The size includes the NUL while the result does not. For the accented text and size 7, six
  // bytes are free: "ab" and the e-acute take four, the euro sign would need three more, so the
  // result is 4.
  struct Case {
    const char* text;
    std::int32_t size;
    std::int32_t result;
    const char* expected;
  } cases[] = {
      {ten, 11, 10, "0123456789"},
      {ten, 10, 9, "012345678"},
      {ten, 1, 0, ""},
      {ten, 0, 0, nullptr},                       // nothing copied
      {accented, 8, 7, accented},                 // fits with its NUL
      {accented, 7, 4, "ab\xC3\xA9"},             // the euro sign does not fit whole
      {accented, 6, 4, "ab\xC3\xA9"},
      {accented, 4, 2, "ab"},                     // stops before the e-acute
      {"", 5, 0, ""},
      {nullptr, 5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + (c.text ? c.text : "(null)"));
    char buffer[16];
    // The filler shows which bytes the call wrote. The buffer is larger than the largest size in
    // the table, 11, so the byte just past the size can be checked in each case.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CopyToCallerBuffer(buffer, c.text, c.size), c.result);
    if (c.expected) {
      EXPECT_STREQ(buffer, c.expected);
      // The rest of the caller's size is filled with NULs, not just the one byte after the text.
      for (std::int32_t i = std::int32_t(std::strlen(buffer)); i < c.size; ++i) EXPECT_EQ(buffer[i], '\0');
    } else {
      // With size 0 there is no room even for a NUL, so the first byte keeps its filler.
      EXPECT_EQ(buffer[0], '#');
    }
    EXPECT_EQ(buffer[c.size], '#');  // never written beyond the size
  }
  EXPECT_EQ(CopyToCallerBuffer(nullptr, ten, 5), 0);
}

TEST(DbcsText, EndsInLeadByteAndBoundedCopy) {
  const char* const text = "a\xC3\xA9z";  // a, e-acute (2 bytes), z
  // The number is how many bytes of the text are taken. Only 2 ends between the two bytes of the
  // e-acute; 1 ends before it and 3 after it.
  EXPECT_FALSE(EndsInLeadByte(text, 0));
  EXPECT_FALSE(EndsInLeadByte(text, 1));
  EXPECT_TRUE(EndsInLeadByte(text, 2));
  EXPECT_FALSE(EndsInLeadByte(text, 3));
  EXPECT_FALSE(EndsInLeadByte(text, 10));  // the text ends first

  char buffer[6];
  std::memset(buffer, '#', sizeof buffer);
  // Size 2 leaves room for one byte and the NUL, and the third byte must keep its filler.
  CopyTextDBCS(buffer, text, 2);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_EQ(buffer[1], '\0');
  EXPECT_EQ(buffer[2], '#');
  CopyTextDBCS(buffer, text, 6);
  EXPECT_STREQ(buffer, text);
  // The text takes four bytes and its NUL the fifth, so a NUL here shows that the remainder is
  // padded too.
  EXPECT_EQ(buffer[5], '\0');
}

TEST(DbcsText, LowerCasingAndConversions) {
  // Only the ASCII letters change: the capital E-acute, bytes C3 89, comes back as it was.
  EXPECT_EQ(LowerCaseDBCS(QByteArray("Key\xC3\x89T\xC3\xA9")), QByteArray("key\xC3\x89t\xC3\xA9"));
  // An array rather than a pointer to a literal, because this overload changes the text in place.
  char text[] = "ABC\xC3\x84x";
  LowerCaseDBCS(text);
  EXPECT_STREQ(text, "abc\xC3\x84x");

  EXPECT_EQ(WideToAnsi(QString()), QByteArray(""));
  EXPECT_EQ(WideToAnsi(QStringLiteral("\u00e9t\u00e9")), QByteArray("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(AnsiToWide("\xC3\xA9"), QStringLiteral("\u00e9"));
  EXPECT_EQ(AnsiToWide(nullptr), QString(""));
  // The size counts the closing NUL, except that a null string needs no room at all: null gives 0,
  // empty 1, and the euro sign 3 + 1 = 4.
  EXPECT_EQ(AnsiSize(QString()), 0);
  EXPECT_EQ(AnsiSize(QStringLiteral("")), 1);
  EXPECT_EQ(AnsiSize(QStringLiteral("\u20ac")), 4);
}
