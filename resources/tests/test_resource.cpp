// QXXRes.Resource: texts by id with the US fallback per string and per locale, the locale
// check, placeholder filling, the caller's pending error, the log, and the table files.
#include "resources/Resource.h"
#include "resources/tests/ResourceTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "testsupport/TestEnvironment.h"
#include "platform/com/Variant.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <functional>
#include <gtest/gtest.h>

using namespace qx::res;
using namespace qx::res::test;
using qx::com::call;
using qx::com::Ptr;

namespace {

// A string annotator under the annotator's class id: a note for one id, or an error.
class FakeAnnotator : public qx::com::Object {
  Q_OBJECT
 public:
  // Both switches are static because the resource object creates the annotator itself, so a test
  // has no instance to set them on. SetUp puts them back before each test.
  static inline qint32 noteFor = 0;
  static inline bool fails = false;
  Q_INVOKABLE QVariant Annotate(qint32& id) {
    if (fails) throw qx::com::ComError(5);
    return id == noteFor ? QVariant(QStringLiteral("N%1").arg(id)) : QVariant(QString());
  }
};

// The same annotator declared with the note as text, as the lookups call it.
class TypedAnnotator : public qx::com::Object {
  Q_OBJECT
 public:
  // Passes the call to a FakeAnnotator, so both declarations obey the same noteFor and fails; an
  // id without a note becomes an empty text, and the error of a failing annotator passes through.
  Q_INVOKABLE QString Annotate(qint32& id) { return FakeAnnotator().Annotate(id).toString(); }
};

// The class id ties this class to the lookups, which create their annotator by that id. The name
// QXTest.Annotator serves the tests that take the class out again with unregisterClass or put
// another one in its place.
void registerFakeAnnotator() {
  qx::com::registerClass(QStringLiteral("QXTest.Annotator"),
                         [] { return qx::com::Ptr<qx::com::Object>(new FakeAnnotator); },
                         QUuid::fromString(QLatin1String("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}")));
}

// Gives each test a program folder with a US table (409) and a German one (407), an empty settings
// store and a registered annotator that has no note for the ids used. Settings and replacement
// tables have to be in place before the object's first request, since that is when it loads the
// tables and reads its settings.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeForwarder::reset();
    FakeAnnotator::noteFor = 0;
    FakeAnnotator::fails = false;
    registerFakeForwarder();
    registerFakeAnnotator();
    program = qx::test::testRoot() + QStringLiteral("/program");
    logs = qx::test::testRoot() + QStringLiteral("/logs");
    QDir().mkpath(logs);
    // Id 4 holds a character above U+00FF for the wide forms, id 5 an escaped NUL for the narrow
    // cut, and 55028 names the settings section that the tests write to.
    writeTable(program, QStringLiteral("409"),
               {QStringLiteral("# US English"), QStringLiteral("1\tOne"), QStringLiteral("2\tTwo"),
                QStringLiteral("3\tThree"), QStringLiteral("4\tGr\u00fc\u00dfe \u20ac"), QStringLiteral("5\tCut\\0here"),
                QStringLiteral("55028\tModelhall")});
    // Id 1 is absent and id 3 is present but empty, the two ways a text can fall back to the US
    // table. The 55028 entry differs from the US one, so a section name taken from the wrong table
    // would miss every setting.
    writeTable(program, QStringLiteral("407"),
               {QStringLiteral("2\tZwei"), QStringLiteral("3\t"), QStringLiteral("55028\tNotUsedForTheSection")});
  }

  // To be called before the object's first request, as the settings are read while the tables
  // load. The capital "Y" also checks that the switch is accepted in either case.
  void logToFolder() {
    FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("RecordStringtableWarnings"), QStringLiteral("Y"));
    FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("StringtableLogPath"), logs);
  }

  // Sets the folder before any lookup, so the log does not get the lines about requests made too
  // early. Tests of those early requests create the object directly instead.
  Ptr<Resource> makeResource() {
    Ptr<Resource> r = qx::com::createObject<Resource>(QStringLiteral("QXXRes.Resource"));
    r->SetStringtablePath(program);
    return r;
  }

  QString program;
  QString logs;
};

TEST_F(ResourceTest, LocaleTableFallsBackToUSEnglishPerString) {
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("Locale"), QStringLiteral("407"));
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));    // absent in 407
  EXPECT_EQ(r->GetLocalString(3), QStringLiteral("Three"));  // empty in 407
  EXPECT_EQ(r->GetLocalString(99), QString());
  // The US form passes over the loaded 407 table, although that table has its own text for id 2.
  EXPECT_EQ(r->GetUSEnglishString(2), QStringLiteral("Two"));
  QString locale;
  r->GetLocale(locale);
  EXPECT_EQ(locale, QStringLiteral("407"));
  // The locale is read once, from the product section named by the US table, in qxmodeler.ini.
  EXPECT_EQ(FakeForwarder::requests.count(QStringLiteral("Modelhall|Locale|qxmodeler.ini")), 1);
  // One forwarder instance serves all the settings reads of the object, not one for each setting.
  EXPECT_EQ(FakeForwarder::creations, 1);
}

TEST_F(ResourceTest, MissingLocaleTableFallsBackToUSEnglishWithOneWarning) {
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("Locale"), QStringLiteral("40C"));
  logToFolder();
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Two"));
  QString locale;
  r->GetLocale(locale);
  // GetLocale names the table in use, not the setting: 40C has no file, so 409 is reported. When
  // the US table is missing too, the configured code stays, as WithoutAnyTableLookupsAreEmpty
  // shows.
  EXPECT_EQ(locale, QStringLiteral("409"));

  QString name;
  const QStringList lines = logLines(logs, &name);
  EXPECT_TRUE(name.startsWith(QStringLiteral("test_resource-"))) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral("ms.log"))) << name.toStdString();
  // The initialisation line and one warning: the second lookup adds nothing, because the missing
  // table is reported when the tables are loaded and not at each request.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Initialised. Calling module is: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", stringtable path is: ") + program));
  EXPECT_EQ(lines[1], QStringLiteral("Warning: The stringtable dll for the requested 40C locale could not be loaded."));
}

TEST_F(ResourceTest, OnlyHexadecimalCodesOfOneToFourDigitsAreLocales) {
  // A table planted outside the string folder must never be reached through the locale.
  qx::test::writeTextFile(program + QStringLiteral("/evil.txt"), "1\tEvil");
  // Both files would be found if the setting were used as a path: from data/strings, "../../evil"
  // leads to evil.txt in the program folder and "sub/x" to this one. Id 1 would then read "Evil"
  // instead of "One".
  qx::test::writeTextFile(program + QStringLiteral("/data/strings/sub/x.txt"), "1\tEvil");
  const struct {
    const char* setting;
    const char* locale;
    const char* text1;
  } cases[] = {
      {"407", "407", "One"},          {"../../evil", "409", "One"}, {"sub/x", "409", "One"},
      {"12345", "409", "One"},        {"", "409", "One"},           {"4 07", "409", "One"},
      {"0x40", "409", "One"},         {"407\\..", "409", "One"},
  };
  // Each case needs a new object, because the locale setting is read once per object. The 407 case
  // also expects "One", since that table has no id 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("Locale"), QString::fromUtf8(c.setting));
    Ptr<Resource> r = makeResource();
    EXPECT_EQ(r->GetLocalString(1), QString::fromUtf8(c.text1));
    QString locale;
    r->GetLocale(locale);
    EXPECT_EQ(locale, QString::fromUtf8(c.locale));
  }
  // The last setting of the loop is still in force and is no valid code, so this object starts
  // from 409. A refused SetLocale must leave it there, and a valid one afterwards must still work.
  Ptr<Resource> r = makeResource();
  r->SetLocale(QStringLiteral("../../evil"));
  QString locale;
  r->GetLocale(locale);
  EXPECT_EQ(locale, QStringLiteral("409"));
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  r->SetLocale(QStringLiteral("407"));
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
}

TEST_F(ResourceTest, WithoutAnyTableLookupsAreEmpty) {
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("Locale"), QStringLiteral("407"));
  Ptr<Resource> r = makeResource();
  // Replaces the folder before the first request, so the tables of the program folder play no part
  // here. The new folder does not exist, which leaves both the US and the locale table null.
  r->SetStringtablePath(qx::test::testRoot() + QStringLiteral("/empty"));
  EXPECT_EQ(r->GetLocalString(1), QString());
  EXPECT_EQ(r->GetLocalStringW(1), QString());
  EXPECT_EQ(r->GetUSEnglishString(1), QString());
  QString locale;
  r->GetLocale(locale);
  EXPECT_EQ(locale, QStringLiteral("407"));  // the configured locale
  // Without the US table the section is the built-in one.
  EXPECT_TRUE(FakeForwarder::requests.contains(QStringLiteral("Modelhall|Locale|qxmodeler.ini")));
}

TEST_F(ResourceTest, ProductSectionComesFromTheUSTable) {
  // The new US table has no id 2, so "Zwei" can come only from the 407 table. That table is loaded
  // only if the locale was looked up under ProductX; under Modelhall there is no setting and the
  // lookup would be empty.
  writeTable(program, QStringLiteral("409"), {QStringLiteral("1\tOne"), QStringLiteral("55028\tProductX")});
  FakeForwarder::set(QStringLiteral("ProductX"), QStringLiteral("Locale"), QStringLiteral("407"));
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
  EXPECT_EQ(FakeForwarder::requests.first(), QStringLiteral("ProductX|Locale|qxmodeler.ini"));
}

TEST_F(ResourceTest, ChangedFolderReloadsAtTheNextRequest) {
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  // The same folder again: no reload, the loaded table stays.
  writeTable(program, QStringLiteral("409"), {QStringLiteral("1\tChanged")});
  // The file on disk now says "Changed", so getting "One" again shows that setting an equal path
  // does not read the tables anew.
  r->SetStringtablePath(program);
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  const QString other = qx::test::testRoot() + QStringLiteral("/other");
  writeTable(other, QStringLiteral("409"), {QStringLiteral("1\tOther one")});
  r->SetStringtablePath(other);
  QString folder;
  r->GetStringtablePath(folder);
  EXPECT_EQ(folder, other);
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("Other one"));
  // The tables were loaded from two folders, but the locale found at the first load is kept for
  // the second.
  EXPECT_EQ(FakeForwarder::requests.count(QStringLiteral("Modelhall|Locale|qxmodeler.ini")), 1);  // read once
}

TEST_F(ResourceTest, TableFileEscapesAndBadLines) {
  // Each bad line must be dropped alone, with the entries after it still read: an id that is no
  // number, a line without a tab and an unknown escape. The entry ending in CR is followed by the
  // LF of the join, which makes it a CR LF line inside an LF file.
  writeTable(program, QStringLiteral("409"),
             {QStringLiteral("1\tLine one\\nLine two\\tTabbed \\\\ back"), QStringLiteral("x1\tNot an id"),
              QStringLiteral("2 no tab"), QStringLiteral("3\tBad \\q escape"), QStringLiteral("4\tFirst"),
              QStringLiteral("4\tSecond"), QStringLiteral("5\tCR at end\r"), QStringLiteral("-7\tNegative id")});
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("Line one\nLine two\tTabbed \\ back"));
  // The unknown escape discards the whole entry; the part before it, "Bad ", is not kept.
  EXPECT_EQ(r->GetLocalString(3), QString());
  EXPECT_EQ(r->GetLocalString(4), QStringLiteral("First"));
  EXPECT_EQ(r->GetLocalString(5), QStringLiteral("CR at end"));
  EXPECT_EQ(r->GetLocalString(-7), QStringLiteral("Negative id"));
}

TEST_F(ResourceTest, NarrowLookupCutsAtNulAndWideFormsKeepEveryCharacter) {
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(5), QStringLiteral("Cut"));
  EXPECT_EQ(r->GetUSEnglishString(5), QStringLiteral("Cut"));
  const QString text = QStringLiteral("Gr\u00fc\u00dfe \u20ac");
  // The packed form holds two characters per UTF-16 unit, each carrying one byte, low byte first.
  // The euro sign is at index 6 of the text, so its bytes stand at 12 and 13: U+20AC gives 0xAC,
  // then 0x20. The ForVB forms below return the text unpacked.
  const QString packed = r->GetLocalStringW(4);
  ASSERT_EQ(packed.size(), text.size() * 2);
  EXPECT_EQ(packed[0], QChar(u'G'));
  EXPECT_EQ(packed[1], QChar(0));
  EXPECT_EQ(packed[12].unicode(), 0xAC);  // the euro sign, low byte first
  EXPECT_EQ(packed[13].unicode(), 0x20);
  EXPECT_EQ(r->GetLocalStringWForVB(4), text);
  QString out;
  r->GetLocalStringWForVBExt(4, out);
  EXPECT_EQ(out, text);
}

TEST_F(ResourceTest, TextsOverTheCountLimitGiveEmptyLookups) {
  // Each pair of texts lies on both sides of a limit. Narrow texts pass with 32766 characters and
  // fail with 32767. The wide form doubles the count, so 16383 characters give 32766 and pass,
  // while 16384 would give 32768 and fail.
  writeTable(program, QStringLiteral("409"),
             {QStringLiteral("1\t") + QString(32766, u'a'), QStringLiteral("2\t") + QString(32767, u'a'),
              QStringLiteral("3\t") + QString(16383, u'w'), QStringLiteral("4\t") + QString(16384, u'w')});
  Ptr<Resource> r = makeResource();
  EXPECT_EQ(r->GetLocalString(1).size(), 32766);
  EXPECT_EQ(r->GetLocalString(2), QString());
  EXPECT_EQ(r->GetLocalStringW(3).size(), 2 * 16383);
  EXPECT_EQ(r->GetLocalStringW(4), QString());
  // The same overlong text raises here, while GetLocalString swallows the error and returns an
  // empty text.
  EXPECT_EQ(errorOf([&] { r->GetUSEnglishString(2); }), qx::com::Overflow);
}

TEST_F(ResourceTest, FillsPlaceholdersInOrderAlsoInsideArguments) {
  Ptr<Resource> r = makeResource();
  // Placeholders are filled in one pass per argument, in index order, over the result so far. For
  // "{0}" with "{1}" and "y", pass 0 gives "{1}" and pass 1 turns that into "y"; in the reverse
  // case pass 0 is already over when "{0}" appears, so it stays.
  const struct {
    const char* source;
    QVariantList args;
    const char* expected;
  } cases[] = {
      {"{0} of {1}", {QStringLiteral("a"), QStringLiteral("b")}, "a of b"},
      {"{0}-{0}", {QStringLiteral("x")}, "x-x"},
      {"{0} and {2}", {QStringLiteral("x")}, "x and {2}"},
      {"{0}", {QStringLiteral("{1}"), QStringLiteral("y")}, "y"},            // filled again at {1}'s turn
      {"{1}", {QStringLiteral("a"), QStringLiteral("{0}")}, "{0}"},          // {0}'s turn is over
      {"{0} items, {1}", {12, 1.5}, "12 items, 1.5"},
      {"no placeholders", {}, "no placeholders"},
      {"{0}", {}, "{0}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A late-bound call takes one flat list: the source text comes first and everything after it
    // lands in the ParamArray.
    QVariantList args{QString::fromUtf8(c.source)};
    args += c.args;
    EXPECT_EQ(call(r, "FormatLocalString", args), QVariant(QString::fromUtf8(c.expected)));
  }
  // Any number of arguments, late-bound as VB passes a ParamArray.
  QVariantList many{QStringLiteral("{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}|{12}")};
  // Twelve arguments, "a" to "l", reach the two-digit indexes: {10} must give "k" and not be taken
  // for {1}. {12} has no argument and stays as it is.
  for (int i = 0; i < 12; ++i) many << QString(QChar(u'a' + i));
  EXPECT_EQ(call(r, "FormatLocalString", many), QVariant(QStringLiteral("abcdefghijkl|{12}")));
  // An argument without a text form raises to the caller.
  EXPECT_EQ(errorOf([&] { call(r, "FormatLocalString", {QStringLiteral("{0}"), qx::com::null()}); }),
            qx::com::InvalidUseOfNull);
}

TEST_F(ResourceTest, FormatExtCutsSourceAndArgumentsAtNul) {
  Ptr<Resource> r = makeResource();
  QString target;
  // The second {0} stands behind the NUL and must vanish with the rest of the source; otherwise
  // the result would be "a/ca". The first argument is cut in the same way, from "a", NUL, "b" to
  // "a".
  const QString source = QStringLiteral("{0}/{1}") + QChar(0) + QStringLiteral("{0}");
  r->FormatLocalStringExt(source, target,
                          QVariant::fromValue(qx::com::SafeArray(
                              {QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("c")})));
  EXPECT_EQ(target, QStringLiteral("a/c"));
  // Arguments are taken from index 0: an array based at 1 has no element 0.
  EXPECT_EQ(errorOf([&] {
              r->FormatLocalStringExt(QStringLiteral("{0}"), target,
                                      QVariant::fromValue(qx::com::SafeArray({QStringLiteral("x")}, 1)));
            }),
            qx::com::SubscriptOutOfRange);
  // A plain text is not accepted in place of the array, not even for a single argument.
  EXPECT_EQ(errorOf([&] { r->FormatLocalStringExt(QStringLiteral("{0}"), target, QStringLiteral("x")); }),
            qx::com::TypeMismatch);
}

TEST_F(ResourceTest, LookupsKeepTheCallersPendingError) {
  Ptr<Resource> r = makeResource();
  // Fills all five fields, so that a lookup which restores only the number or the description is
  // noticed.
  auto pend = [] {
    qx::com::Err().Clear();
    qx::com::Err().Number = 1234;
    qx::com::Err().Source = QStringLiteral("Caller");
    qx::com::Err().Description = QStringLiteral("pending");
    qx::com::Err().HelpFile = QStringLiteral("help.chm");
    qx::com::Err().HelpContext = 77;
  };
  auto expectPending = [] {
    EXPECT_EQ(qx::com::Err().Number, 1234);
    EXPECT_EQ(qx::com::Err().Source, QStringLiteral("Caller"));
    EXPECT_EQ(qx::com::Err().Description, QStringLiteral("pending"));
    EXPECT_EQ(qx::com::Err().HelpFile, QStringLiteral("help.chm"));
    EXPECT_EQ(qx::com::Err().HelpContext, 77);
  };
  // The settings read clears Err on its way, as VB-style code does.
  FakeForwarder::clearsErr = true;
  pend();
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  expectPending();
  EXPECT_EQ(r->GetLocalStringWForVB(2), QStringLiteral("Two"));
  expectPending();

  // A failing settings forwarder: the lookup gives nothing and still leaves the error alone.
  Ptr<Resource> failing = makeResource();
  FakeForwarder::failReads = true;
  pend();
  // Even the US text is withheld: the settings are read as part of loading, so an error there ends
  // the lookup before any text is fetched.
  EXPECT_EQ(failing->GetLocalString(1), QString());
  EXPECT_EQ(failing->GetLocalStringW(1), QString());
  expectPending();
  // GetLocale and GetUSEnglishString pass the forwarder's error on.
  QString locale;
  // Still raised after two failed lookups, so a load that failed is not taken as done but tried
  // again at the next request.
  EXPECT_EQ(errorOf([&] { failing->GetLocale(locale); }), 53);
  EXPECT_EQ(errorOf([&] { failing->GetUSEnglishString(1); }), 53);
}

TEST_F(ResourceTest, LogsEarlyRequestsUntilTheFolderIsSet) {
  logToFolder();
  // Without SetStringtablePath the tables come from the library's own folder (bin/data).
  Ptr<Resource> r = qx::com::createObject<Resource>(QStringLiteral("QXXRes.Resource"));
  // These ids are in the table that lies in the library's folder, not in the one written by SetUp,
  // which has neither of them.
  EXPECT_EQ(r->GetLocalString(55811), QStringLiteral("Value_"));
  EXPECT_EQ(r->GetLocalString(55812), QStringLiteral("MSOfficeValues"));
  QString folder;
  r->GetStringtablePath(folder);
  r->SetStringtablePath(folder);  // the same folder: no reload, but the early requests end
  EXPECT_EQ(r->GetLocalString(55811), QStringLiteral("Value_"));

  const QStringList lines = logLines(logs);
  // Initialisation, two warning lines and one line for each of the two early lookups. The third
  // lookup, made after SetStringtablePath, must not add a sixth.
  ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Initialised. Calling module is: ")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("test_resource")));
  EXPECT_TRUE(lines[1].endsWith(
      QStringLiteral("Warning: The stringtable path was not initialised before a string request was made. ")));
  EXPECT_EQ(lines[2], QStringLiteral(
                          "The following logs detail which strings were requested before the stringtable path was set."));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral("String requested. ID: 55811 String returned: \"Value_\"")));
  EXPECT_TRUE(lines[4].endsWith(QStringLiteral("String requested. ID: 55812 String returned: \"MSOfficeValues\"")));
  // Hours, minutes, seconds and milliseconds may come without leading zeros, hence the ranges of
  // digits.
  EXPECT_TRUE(lines[4].contains(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{1,2}:\\d{1,2}:\\d{1,3} String"))));
}

TEST_F(ResourceTest, LogsNoTableWarningAndRequestOnce) {
  logToFolder();
  Ptr<Resource> r = makeResource();
  r->SetStringtablePath(qx::test::testRoot() + QStringLiteral("/empty"));
  EXPECT_EQ(r->GetLocalString(1), QString());
  EXPECT_EQ(r->GetLocalString(2), QString());
  const QStringList lines = logLines(logs);
  // Initialisation, the warning and the first request. The second lookup fails in the same way but
  // leaves no line, which keeps a program without tables from filling its log.
  ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Warning: No stringtable dll could be loaded."));
  EXPECT_TRUE(lines[2].endsWith(
      QStringLiteral("String requested when no language dll could be loaded. ID: 1 String returned: \"\"")));
}

TEST_F(ResourceTest, UnwritableLogFolderDoesNotCostTheText) {
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("RecordStringtableWarnings"), QStringLiteral("y"));
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("StringtableLogPath"),
                     qx::test::testRoot() + QStringLiteral("/no/such/folder"));
  FakeForwarder::set(QStringLiteral("Modelhall"), QStringLiteral("Locale"), QStringLiteral("40C"));  // a warning
  qx::com::Err().Clear();
  // Not made with makeResource: with the folder left unset, each lookup has an early request to
  // log on top of the warning about 40C. So several writes fail here, and neither the texts nor
  // Err may show it.
  Ptr<Resource> r = qx::com::createObject<Resource>(QStringLiteral("QXXRes.Resource"));  // early requests log too
  EXPECT_EQ(r->GetLocalString(55811), QStringLiteral("Value_"));
  EXPECT_EQ(r->GetLocalStringWForVB(55812), QStringLiteral("MSOfficeValues"));
  EXPECT_EQ(qx::com::Err().Number, 0);
}

TEST_F(ResourceTest, AnnotatorNotesGoBeforeTheText) {
  logToFolder();
  // SetUp has registered the annotator, so it is taken out before the first lookup tries to create
  // it.
  qx::com::unregisterClass(QStringLiteral("QXTest.Annotator"));
  Ptr<Resource> r = makeResource();
  // No annotator registered: the bare text, and an error line in the log.
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  QStringList lines = logLines(logs);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Error on requesting string. ID of string requested: 1 "
                                                     "String returned: \"One\" - Error num 429, desc=>")))
      << lines.last().toStdString();

  // The failed creation is remembered, but a class registered since makes the next request try
  // again at once, without waiting for the second to pass.
  registerFakeAnnotator();  // created at the next request
  FakeAnnotator::noteFor = 1;
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("N1: One"));
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Two"));
  EXPECT_EQ(r->GetLocalStringWForVB(1), QStringLiteral("N1: One"));
  // The annotator is already held by now, so this covers a failing call rather than a failing
  // creation: the note is lost and the text stays.
  FakeAnnotator::fails = true;
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
}

// Lookups repeated (texts already met) give what the first gave, through either declaration
// of the annotator, and follow a change of locale; a failing annotator leaves the bare text
// and Err as it was.
TEST_F(ResourceTest, RepeatedLookupsGiveTheSameTextsWithEitherAnnotator) {
  // The two declarations differ in the return type, a variant or a text, and the lookups may call
  // them in different ways; the results have to agree.
  const std::function<Ptr<qx::com::Object>()> annotators[] = {
      [] { return Ptr<qx::com::Object>(new FakeAnnotator); }, [] { return Ptr<qx::com::Object>(new TypedAnnotator); }};
  for (const auto& create : annotators) {
    qx::com::registerClass(QStringLiteral("QXTest.Annotator"), create,
                           QUuid::fromString(QLatin1String("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}")));
    FakeAnnotator::noteFor = 1;
    FakeAnnotator::fails = false;
    Ptr<Resource> r = makeResource();
    // The second round meets texts remembered by the first. The note must not be remembered with
    // them, or id 1 would come back as "N1: N1: One". Id 77 checks that an absent text stays empty
    // when asked for again.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(r->GetLocalString(1), QStringLiteral("N1: One"));
      EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Two"));
      EXPECT_EQ(r->GetLocalString(5), QStringLiteral("Cut"));
      EXPECT_EQ(r->GetLocalString(77), QString());
    }
    // Texts remembered for 409 must be dropped here; a stale one would still give "Two" for id 2.
    r->SetLocale(QStringLiteral("407"));
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
      EXPECT_EQ(r->GetLocalString(3), QStringLiteral("Three"));  // empty here: the US text
    }
    // Id 1 was last looked up with its note, so getting the bare "One" shows that the annotator is
    // asked again each time.
    FakeAnnotator::fails = true;
    qx::com::Err().Number = 11;
    EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
    EXPECT_EQ(qx::com::Err().Number, 11);
    qx::com::Err().Clear();
  }
}

// The texts' generation lets a caller keep texts: the same number while lookups give the same
// texts, a new one when they may change, and -1 while they may differ at every request.
TEST_F(ResourceTest, TheTextsGenerationChangesWhenTheTextsMay) {
  // While an annotator is held the answer is -1, so the numbers can be compared only without one.
  qx::com::unregisterClass(QStringLiteral("QXTest.Annotator"));
  Ptr<Resource> r = makeResource();
  // Asked before any lookup: the number can be 0 or more only if this call loads the tables
  // itself.
  const qint64 first = r->TextsGeneration();
  ASSERT_GE(first, 0);
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Two"));
  EXPECT_EQ(r->TextsGeneration(), first);  // lookups change nothing

  r->SetLocale(QStringLiteral("407"));
  // Read before the next lookup, so a caller that checks the number first learns of the new locale
  // without having to fetch a text.
  const qint64 german = r->TextsGeneration();
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
  EXPECT_NE(german, first);

  // Paths are compared as text, so the added slash counts as a change. The texts stay the same,
  // yet the number differs, as it belongs to one load and not to the contents.
  r->SetStringtablePath(program + QStringLiteral("/"));  // another folder text: loaded again
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("Zwei"));
  const qint64 reloaded = r->TextsGeneration();
  EXPECT_NE(reloaded, german);

  // A second Resource object never repeats another's number.
  Ptr<Resource> other = makeResource();
  EXPECT_NE(other->TextsGeneration(), reloaded);

  // A class registered since may be the annotator; once one is held, nothing may be kept.
  registerFakeAnnotator();
  // Registration alone must change the number, or a caller would go on using texts without notes.
  // The lookup that follows creates the annotator, and from then on the answer is -1.
  EXPECT_NE(r->TextsGeneration(), reloaded);
  FakeAnnotator::noteFor = 2;
  EXPECT_EQ(r->GetLocalString(2), QStringLiteral("N2: Zwei"));
  EXPECT_EQ(r->TextsGeneration(), -1);

  // No table at all: nothing to keep.
  Ptr<Resource> empty = makeResource();
  empty->SetStringtablePath(qx::test::testRoot() + QStringLiteral("/no such folder"));
  EXPECT_EQ(empty->TextsGeneration(), -1);
}

// Without an annotator the registry is not searched at every lookup: again only once a class
// was registered since.
TEST_F(ResourceTest, AMissingAnnotatorIsNotSoughtAtEveryLookup) {
  qx::com::unregisterClass(QStringLiteral("QXTest.Annotator"));
  int sought = 0;
  const QString annotator = QStringLiteral("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}");
  // Counts the requests for the annotator's class id that reach the resolver, and answers that
  // nothing was found. The ids are compared as QUuid, so the way the name is written does not
  // matter.
  qx::com::Resolver previous = qx::com::setResolver([&](const QString& name) {
    if (QUuid::fromString(name) == QUuid::fromString(annotator)) ++sought;
    return false;
  });
  Ptr<Resource> r = makeResource();
  // Four lookups, one of them repeated, cause one search. Another search also becomes due after a
  // second, so the count relies on the four finishing within that time.
  for (qint32 id : {1, 2, 3, 1}) EXPECT_FALSE(r->GetLocalString(id).isEmpty());
  EXPECT_EQ(sought, 1);
  // Any registration renews the search, even of a class that has nothing to do with annotators,
  // because only the registry's generation is compared.
  qx::com::registerClass(QStringLiteral("QXTest.Unrelated"), [] { return Ptr<qx::com::Object>(new FakeAnnotator); });
  EXPECT_EQ(r->GetLocalString(1), QStringLiteral("One"));
  EXPECT_EQ(sought, 2);
  qx::com::unregisterClass(QStringLiteral("QXTest.Unrelated"));
  // The resolver holds references to sought and annotator, so it has to be replaced before these
  // locals go out of scope.
  qx::com::setResolver(std::move(previous));
}

}  // namespace

#include "test_resource.moc"
