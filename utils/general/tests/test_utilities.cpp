// QXUtils.QXUtilities: settings, quoting, trimming, version comparison, property texts, the
// null check, error records, and the localised Office value through the resource library.
#include "utils/general/NativeSettingsExports.h"
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "testsupport/TestEnvironment.h"
#include "platform/com/Variant.h"

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::call;
using qx::com::Ptr;

namespace {

using UtilitiesTest = UtilsTest;

// Names a library file that does not exist, so that each later read through the exports fails
// while the native object itself stays available.
void breakNativeLibrary() {
  setNativeLibraryPathForTests(qx::test::testRoot() + QStringLiteral("/missing/libQXDUtils.so"));
}

TEST_F(UtilitiesTest, GetSettingReadsProductSettingsAndReportsAbsence) {
  FakeNative::setValue("Wizard", "Six", "abcdef");
  FakeNative::setValue("Other", "Key", "v");
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  // The old text shows that an absent key empties the value and does not leave the caller's text
  // in place.
  QString value = QStringLiteral("old");
  EXPECT_FALSE(u->QXGetSetting(QStringLiteral("Absent"), value, 10));
  EXPECT_EQ(value, QString());
  // The third argument limits the length: with 3 the stored "abcdef" comes back as "abc", and the
  // call still counts as a success.
  EXPECT_TRUE(u->QXGetSetting(QStringLiteral("Six"), value, 3));
  EXPECT_EQ(value, QStringLiteral("abc"));
  // No section was passed, so this is the default one.
  EXPECT_EQ(FakeNative::lastSection(), QStringLiteral("Wizard"));
  EXPECT_EQ(FakeNative::lastFile(), QString());  // the product's default settings file
  EXPECT_TRUE(u->QXGetSetting(QStringLiteral("Six"), value, 100));
  EXPECT_EQ(value, QStringLiteral("abcdef"));

  // By name, with the section given; Value comes back by reference.
  QVariantList args{QStringLiteral("Key"), QVariant(), 5, QStringLiteral("Other")};
  // The call writes the result back into the second element of the list, so the list must be a
  // variable and not a temporary.
  EXPECT_EQ(call(u, "QXGetSetting", args), QVariant(true));
  EXPECT_EQ(args[1], QVariant(QStringLiteral("v")));

  // A failing read counts as an absent key, never as an error.
  breakNativeLibrary();
  value = QStringLiteral("old");
  qx::com::Err().Clear();
  EXPECT_FALSE(u->QXGetSetting(QStringLiteral("Six"), value, 3));
  EXPECT_EQ(value, QString());
  // The failed read must not leave its error pending either, or later code that looks at Err would
  // take it for its own.
  EXPECT_EQ(qx::com::Err().Number, 0);
}

TEST_F(UtilitiesTest, SetSettingWritesThroughTheNativeObject) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  FakeUtils::results.insert(QStringLiteral("WriteSetting"), 0);  // its answer is not looked at
  EXPECT_TRUE(u->QXSetSetting(QStringLiteral("Key"), QStringLiteral("Value")));
  ASSERT_EQ(FakeUtils::calls.size(), 1);
  EXPECT_EQ(FakeUtils::calls[0].member, QStringLiteral("WriteSetting"));
  // The empty first argument stands for the default settings file, and the section falls back to
  // Wizard because none was passed.
  EXPECT_EQ(FakeUtils::calls[0].args,
            (QVariantList{QString(), QStringLiteral("Wizard"), QStringLiteral("Key"), QStringLiteral("Value")}));
  FakeUtils::failing = QStringLiteral("WriteSetting");
  // An error from the native object becomes False here; it does not reach the caller.
  EXPECT_FALSE(u->QXSetSetting(QStringLiteral("Key"), QStringLiteral("Value"), QStringLiteral("S")));
}

TEST_F(UtilitiesTest, SettingsFailWithoutTheNativeObject) {
  qx::com::unregisterClass(QStringLiteral("QXDUtils.Utils"));
  // The setting does exist, so the False below can only come from the missing object and not from
  // an absent key.
  FakeNative::setValue("Wizard", "Key", "v");
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QString value;
  // Reading fails as well, although its values come from the exports and not from the native
  // object.
  EXPECT_FALSE(u->QXGetSetting(QStringLiteral("Key"), value, 5));
  EXPECT_FALSE(u->QXSetSetting(QStringLiteral("Key"), QStringLiteral("v")));
}

TEST_F(UtilitiesTest, QuotesNamesWithSpecialCharactersOrALeadingDigit) {
  const struct {
    const char* text;
    // Matters for the empty text only: True turns it into a pair of quotes, False leaves it empty.
    bool quoteBlank;
    // The current rules. Besides blanks, tabs, dots, backslashes and a leading digit, they also
    // quote for a star, a bar, a grave accent and a quote inside the text. Inner quotes are not
    // doubled, and a text that already starts with a quote is left alone.
    const char* mode1;
    // The earlier rules, which leave the star, the bar, the grave accent and the inner quote
    // unquoted. The other rows must give the same text under both.
    const char* mode2;
  } cases[] = {
      {"two words", false, "\"two words\"", "\"two words\""},
      {"plain", false, "plain", "plain"},
      {"9lives", false, "\"9lives\"", "\"9lives\""},
      {"", false, "", ""},
      {"", true, "\"\"", "\"\""},
      {"\"a b\" c", false, "\"a b\" c", "\"a b\" c"},
      {"star*", false, "\"star*\"", "star*"},
      {"pipe|", false, "\"pipe|\"", "pipe|"},
      {"grave`", false, "\"grave`\"", "grave`"},
      {"in\"side", false, "\"in\"side\"", "in\"side"},
      {"a.b", false, "\"a.b\"", "\"a.b\""},
      {"back\\slash", false, "\"back\\slash\"", "\"back\\slash\""},
      {"tab\there", false, "\"tab\there\"", "\"tab\there\""},
      {"x9", false, "x9", "x9"},
  };
  Ptr<QXUtilities> current = qx::com::makePtr<QXUtilities>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(current->QXQuoteIfNeeded(QString::fromUtf8(c.text), c.quoteBlank), QString::fromUtf8(c.mode1));
  }
  // The earlier set, for objects made after the setting is "Y"; the first object keeps its mode.
  FakeNative::setValue("Modelhall", "RevertQuotingChange", "y");
  // The setting is read when an object is created, and a small "y" counts as well as a capital
  // one.
  Ptr<QXUtilities> earlier = qx::com::makePtr<QXUtilities>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(earlier->QXQuoteIfNeeded(QString::fromUtf8(c.text), c.quoteBlank), QString::fromUtf8(c.mode2));
  }
  // The first object was made before the setting changed and must still quote the star, so the two
  // modes can exist side by side.
  EXPECT_EQ(current->QXQuoteIfNeeded(QStringLiteral("star*")), QStringLiteral("\"star*\""));
}

// Quotes are removed only as a pair: a text with an opening quote but no closing one stays whole,
// and of two quotes at each end only the outer pair goes.
TEST_F(UtilitiesTest, UnquoteDropsOneQuoteAtEachEnd) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\"a b\"", "a b"}, {"\"\"x\"\"", "\"x\""}, {"plain", "plain"}, {"\"open", "\"open"},
      {"\"\"", ""},       {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(u->QXUnQuote(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
  }
  // A single quote is the first and the last character at once, so there are no two quotes to
  // drop, and the member raises an error.
  EXPECT_EQ(errorOf([&] { call(u, "QXUnQuote", {QStringLiteral("\"")}); }), qx::com::InvalidProcedureCall);
}

TEST_F(UtilitiesTest, ComparesVersionsPartByPart) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const struct {
    const char* a;
    const char* b;
    const char* separator;
    // 0 means equal, 1 that the first version is higher and 2 that the second is. This is not the
    // usual sign of a comparison, so the result must not be tested with "less than zero".
    int expected;
  } cases[] = {
      {"1.2", "1.10", ".", 2},   {"1.2.0", "1.2", ".", 1},   {"", "", ".", 0},      {"5", "", ".", 1},
      {"", "5", ".", 2},         {"1,2", "1,3", ",", 2},     {"1.0.0", "1.0", ".", 1}, {"2.10", "2.9", ".", 1},
      {"3.1", "3.1", ".", 0},    {"3.1b", "3.1a", ".", 0},   {"x.1", "0.1", ".", 0},   {"10.0", "9.99", ".", 1},
      {"1.2", "1.2", ",", 0},    {"1.2", "1.3", ",", 2},
  };
  // Parts compare as numbers, so 1.2 is below 1.10. When the common parts are equal, the longer
  // version is higher: 1.2.0 beats 1.2. Letters after the digits are ignored, and a part without
  // digits counts as 0, which makes x.1 equal to 0.1. With a comma as separator, 1.2 and 1.3 are
  // single parts and still differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(u->QXCompareVersionStrings(QString::fromUtf8(c.a), QString::fromUtf8(c.b), QString::fromUtf8(c.separator)),
              c.expected);
  }
  // Without a third argument the dot separates the parts; 2 is below 10, so the second version is
  // higher.
  EXPECT_EQ(call(u, "QXCompareVersionStrings", {QStringLiteral("2.0"), QStringLiteral("10.0")}), QVariant(2));
}

TEST_F(UtilitiesTest, TrimsSpacesTabsAndLineBreaks) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  // Each row lists the three results side by side. White space inside the text stays, and a text
  // of blanks only becomes empty whichever end is trimmed.
  const struct {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {"\t \n inner text \r\n\t", "inner text \r\n\t", "\t \n inner text", "inner text"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"x", "x", "x", "x"},
      {"\va\v", "\va\v", "\va\v", "\va\v"},  // only the four white-space codes count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(u->QXTrimLeftWhiteSpace(QString::fromUtf8(c.text)), QString::fromUtf8(c.left));
    EXPECT_EQ(u->QXTrimRightWhiteSpace(QString::fromUtf8(c.text)), QString::fromUtf8(c.right));
    EXPECT_EQ(u->QXTrimWhiteSpace(QString::fromUtf8(c.text)), QString::fromUtf8(c.both));
  }
}

TEST_F(UtilitiesTest, ReadsPropertyTextsEntryByEntry) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const QString memo = QStringLiteral("[[[A]]]\r\n1\r\n[[[B]]]\r\n2");
  // Positions count from 1, as in VB's string functions, and the same variable is passed on from
  // call to call.
  qint32 pos = 1;
  QString name, value;
  EXPECT_TRUE(u->QXUtil_GetNextProperty(memo, pos, name, value));
  EXPECT_EQ(name, QStringLiteral("A"));
  EXPECT_EQ(value, QStringLiteral("1"));
  // The first entry takes 12 characters with its line breaks, so the next one starts at position
  // 13, counted from 1.
  EXPECT_EQ(pos, memo.indexOf(QStringLiteral("[[[B")) + 1);
  // False does not mean that nothing was read: the last entry is delivered together with False,
  // and the position becomes 0.
  EXPECT_FALSE(u->QXUtil_GetNextProperty(memo, pos, name, value));
  EXPECT_EQ(name, QStringLiteral("B"));
  EXPECT_EQ(value, QStringLiteral("2"));
  EXPECT_EQ(pos, 0);

  // The last value loses a final line break; values without breaks; an empty value whose
  // line break serves both entries.
  const struct {
    const char* memo;
    QStringList entries;  // name=value
  } cases[] = {
      {"[[[A]]]x[[[B]]]y\r\n", {"A=x", "B=y"}},
      {"[[[A]]]\r\n[[[B]]]\r\n", {"A=", "B="}},
      {"[[[Multi]]]\r\nline 1\r\nline 2\r\n\r\n[[[N]]]v", {"Multi=line 1\r\nline 2\r\n", "N=v"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo);
    const QString text = QString::fromUtf8(c.memo);
    QStringList entries;
    qint32 p = 1;
    bool more = true;
    while (more) {
      // The entry is stored before the loop looks at the result, because the last entry arrives
      // with False. A loop that tested the result first would lose it.
      more = u->QXUtil_GetNextProperty(text, p, name, value);
      entries << name + QLatin1Char('=') + value;
    }
    EXPECT_EQ(entries, c.entries);
  }
  // Nothing found: false, and the arguments stay as they were.
  pos = 1;
  name = QStringLiteral("keep");
  // An opening mark without its closing brackets is no entry. The unchanged position tells this
  // False from the one that comes with the last entry, where the position is 0.
  EXPECT_FALSE(u->QXUtil_GetNextProperty(QStringLiteral("no entries [[[x"), pos, name, value));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(name, QStringLiteral("keep"));
}

TEST_F(UtilitiesTest, SmallTextAndValueHelpers) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  // Only the part up to the first bar is removed, so a later bar in the connect string survives.
  EXPECT_EQ(u->QX_GetConnectStringFromQX(QStringLiteral("SQL|Provider=x|y")), QStringLiteral("Provider=x|y"));
  EXPECT_EQ(u->QX_GetConnectStringFromQX(QStringLiteral("Provider=x")), QStringLiteral("Provider=x"));
  // The text ends at the first NUL and whatever follows is dropped; without a NUL it comes back
  // whole.
  EXPECT_EQ(u->QXCStringToVBString(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
  EXPECT_EQ(u->QXCStringToVBString(QStringLiteral("abc")), QStringLiteral("abc"));
  // Only Null is replaced, by an empty text. Other values pass unchanged, and Empty stays Empty.
  EXPECT_EQ(u->QXUtil_CheckForNull(qx::com::null()), QVariant(QString()));
  EXPECT_EQ(u->QXUtil_CheckForNull(5), QVariant(5));
  EXPECT_FALSE(u->QXUtil_CheckForNull(QVariant()).isValid());

  const struct {
    // Both members return the second value unless the comparison is true for the first. That is
    // why a Null on either side gives the second value for the maximum and the minimum alike.
    QVariant a, b, max, min;
  } cases[] = {
      {3, 10, 10, 3},
      {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")},
      {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("B")},  // binary order
      {5, QStringLiteral("1"), QStringLiteral("1"), 5},  // a number is below any text
      {2.5, 2, 2.5, 2},
      {qx::com::null(), 1, 1, 1},  // a comparison with Null is never true: b
      {1, qx::com::null(), qx::com::null(), qx::com::null()},
      {QVariant(), -1, QVariant(), -1},  // Empty is 0 beside a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.toString().toStdString() + " / " + c.b.toString().toStdString());
    const QVariant max = u->QXMax(c.a, c.b);
    const QVariant min = u->QXMin(c.a, c.b);
    // The type is compared apart from the text, because the number 1 and the text "1" would look
    // the same as texts, and so would Null and Empty.
    EXPECT_EQ(max.metaType(), c.max.metaType());
    EXPECT_EQ(max.toString(), c.max.toString());
    EXPECT_EQ(min.metaType(), c.min.metaType());
    EXPECT_EQ(min.toString(), c.min.toString());
  }
}

TEST_F(UtilitiesTest, ErrorRecords) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  // The record comes back inside a variant and has to be unpacked. The last two arguments are left
  // out on purpose.
  const auto info = call(u, "QXSaveErrInfo", {5, QStringLiteral("Src"), QStringLiteral("Desc")}).value<QXErrInfo>();
  EXPECT_EQ(info.Number, 5);
  EXPECT_EQ(info.Source, QStringLiteral("Src"));
  EXPECT_EQ(info.Description, QStringLiteral("Desc"));
  EXPECT_EQ(info.HelpFile, QString());
  // A help context that was not given is an empty text and not the number 0.
  EXPECT_EQ(info.HelpContextID, QVariant(QString()));

  qx::com::Err().Clear();
  // Raise throws, and the exception is swallowed here on purpose: the error object keeps the
  // details afterwards, and those are what the next step copies.
  try {
    qx::com::Err().Raise(1001, QStringLiteral("Here"), QStringLiteral("Went wrong"), QStringLiteral("h.chm"), 42);
  } catch (const qx::com::ComError&) {
  }
  const QXErrInfo fromErr = QXUtilities::saveErrInfoFromErr(qx::com::Err());
  EXPECT_EQ(fromErr.Number, 1001);
  EXPECT_EQ(fromErr.Source, QStringLiteral("Here"));
  EXPECT_EQ(fromErr.HelpFile, QStringLiteral("h.chm"));
  // A help context that was given keeps its number type, unlike the omitted one above.
  EXPECT_EQ(fromErr.HelpContextID, QVariant(qint32(42)));
}

TEST_F(UtilitiesTest, LocalisedOfficeValueComesFromTheSettingsNamedByStringIds) {
  // Section and key prefix are the texts of 55812 and 55811 in the shipped US table.
  FakeNative::setValue("MSOfficeValues", "Value_Yes", "Ja");
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  EXPECT_EQ(u->QXGetLocalValueForMSOffice(QStringLiteral("Yes")), QStringLiteral("Ja"));
  // No setting exists for this value, so the English word itself is returned.
  EXPECT_EQ(u->QXGetLocalValueForMSOffice(QStringLiteral("No")), QStringLiteral("No"));
}

TEST_F(UtilitiesTest, LocalisedOfficeValueWithoutTheResourceLibraryIsTheEnglishOne) {
  qx::com::registerServer(QStringLiteral("QXXRes.Resource"), qx::test::testRoot() + QStringLiteral("/none.so"));
  // The translation is there, yet it cannot be found: without the resource library the section and
  // the key prefix are unknown. The member then returns the English value and raises no error.
  FakeNative::setValue("MSOfficeValues", "Value_Yes", "Ja");
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  EXPECT_EQ(u->QXGetLocalValueForMSOffice(QStringLiteral("Yes")), QStringLiteral("Yes"));
}

}  // namespace
