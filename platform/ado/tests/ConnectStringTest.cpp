// Connection strings: reading quoted values, writing them so that no value can add a key,
// refusing broken quoting, and resolving providers and keys.
#include "platform/ado/AdoError.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataSource.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using namespace qx::ado;

namespace {

// Each row parses one string and looks up one key, so a row fails on its own under its
// SCOPED_TRACE text. The lookup keys differ in case from the text in several rows to show that
// case does not count.
TEST(ConnectString, ReadsItemsWithQuotesAndKeysWithoutCase) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // Blanks around keys and values go and runs inside a key shrink to one space, so "  Data
  // Source = srv " gives Data Source and srv. Inside quotes a doubled quote of the same kind
  // stands for one, and the other kind is plain text. A doubled "=" belongs to the key, empty
  // items between semicolons are skipped, and of two items with the same key the later value wins.
  const Case cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv", "data source", "srv"},
      {"  Data   Source = srv ; x=1", "DATA SOURCE", "srv"},
      {"Password=\"a;b=c\";User ID=u", "password", "a;b=c"},
      {"Password='it''s';User ID=u", "Password", "it's"},
      {"Password=\"say \"\"hi\"\"\"", "Password", "say \"hi\""},
      {"Password='\"quoted\"'", "Password", "\"quoted\""},
      {"Extended Properties=\"DSN=x;UID=y\"", "Extended Properties", "DSN=x;UID=y"},
      {"Key==Name=v", "Key=Name", "v"},
      {"A=1;;B=2;", "B", "2"},
      {"A=1;A=2", "a", "2"},
      {"Empty=;Next=n", "Empty", ""},
      {"Unknown Key=kept", "unknown key", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConnectString cs = ConnectString::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(cs.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
  }
}

TEST(ConnectString, RefusesBrokenQuotingWithoutShowingTheValue) {
  // The first two leave a quote open, the third has text after its closing quote, and the rest
  // lack an "=" or a key. In "A=1;B" a good first item does not save the string.
  for (const char* text : {"Password=\"secret;User ID=u", "Password='secret", "Password=\"a\"b;User=u",
                           "JustText", "=value", "A=1;B"}) {
    SCOPED_TRACE(text);
    QString why;
    // The null out pointer asks just for the verdict and the reason; tryParse has to accept it.
    EXPECT_FALSE(ConnectString::tryParse(QString::fromUtf8(text), nullptr, &why));
    EXPECT_FALSE(why.contains(QLatin1String("secret")));
    try {
      ConnectString::parse(QString::fromUtf8(text));
      // Reached when parse returns without throwing, which would mean the string was taken.
      ADD_FAILURE() << "accepted";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), provider::DB_E_BADINITSTRING);
      EXPECT_FALSE(e.description().contains(QLatin1String("secret")));
    }
  }
}

TEST(ConnectString, ValuesThatCouldAddAKeyAreQuotedAndRoundTrip) {
  // Written bare, "x;Password=owned" would read back as a User ID of x plus a Password item,
  // giving four items instead of three. The others test the "=", both quote marks, outer blanks
  // and the empty value.
  const QString values[] = {QStringLiteral("plain"),          QStringLiteral("x;Password=owned"),
                            QStringLiteral("a=b"),            QStringLiteral("\"start"),
                            QStringLiteral("it's \"both\";"), QStringLiteral(" padded "),
                            QStringLiteral("'single'"),       QString()};
  for (const QString& v : values) {
    SCOPED_TRACE(v.toStdString());
    ConnectString cs;
    cs.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB"));
    // The value stands between two other items, so a quoting error shows as a changed count or a
    // swallowed neighbour, not just as a different User ID.
    cs.set(QStringLiteral("User ID"), v);
    cs.set(QStringLiteral("Data Source"), QStringLiteral("srv"));
    const ConnectString back = ConnectString::parse(cs.toString());
    EXPECT_EQ(back.value(u"User ID"), v);
    EXPECT_EQ(back.items().size(), 3) << cs.toString().toStdString();
    EXPECT_FALSE(back.contains(u"Password"));
  }
  // Double quotes are the first choice. A value that itself holds a double quote is wrapped in
  // single quotes instead, which saves doubling: a"b; becomes 'a"b;'.
  EXPECT_EQ(ConnectString::quoteValue(QStringLiteral("x;y")), QStringLiteral("\"x;y\""));
  EXPECT_EQ(ConnectString::quoteValue(QStringLiteral("a\"b;")), QStringLiteral("'a\"b;'"));
  ConnectString cs;
  // A key has no quoted form to fall back on here, so set throws for one with a semicolon instead
  // of writing it.
  EXPECT_THROW(cs.set(QStringLiteral("Bad;Key"), QStringLiteral("v")), qx::com::ComError);
}

// One notion of blank for quoting and reading: a value that starts or ends with any Unicode
// space, or holds a line break, is quoted and reads back as it was.
TEST(ConnectString, ValuesWithAnyBlankOrLineBreakReadBackUnchanged) {
  // Parsing trims bare values, so an outer blank that quoteValue overlooked would be lost on the
  // way back. The last value has its blank inside, where trimming does not reach.
  const QString values[] = {QStringLiteral("\u00A0lead"), QStringLiteral("trail\u00A0"), QStringLiteral("\vv"),
                            QStringLiteral("f\f"),         QStringLiteral("\u2003em"),    QStringLiteral("line1\nline2"),
                            QStringLiteral("a\rb"),         QStringLiteral("\u00A0"),      QStringLiteral("in\u00A0side")};
  for (const QString& v : values) {
    SCOPED_TRACE(v.toStdString());
    ConnectString cs;
    cs.set(QStringLiteral("User ID"), v);
    cs.set(QStringLiteral("Data Source"), QStringLiteral("srv"));
    const ConnectString back = ConnectString::parse(cs.toString());
    EXPECT_EQ(back.value(u"User ID"), v) << cs.toString().toStdString();
    EXPECT_EQ(back.items().size(), 2);
  }
  // The set goes beyond ASCII: the no-break space (00A0) and the ideographic space (3000) count as
  // blank too.
  for (QChar c : {QChar(u' '), QChar(u'\t'), QChar(u'\v'), QChar(u'\f'), QChar(0x00A0), QChar(0x3000)})
    EXPECT_TRUE(ConnectString::isBlank(c)) << int(c.unicode());
  // Unquoted blanks of every kind used here are trimmed on both sides of the "=", so the key is
  // found as plain Data Source and the value is srv.
  EXPECT_EQ(ConnectString::parse(QStringLiteral("\u00A0Data Source\v=\f srv\u00A0;")).value(u"Data Source"),
            QStringLiteral("srv"));
}

// The password goes by key on every road, also out of a string that does not parse.
TEST(ConnectString, PasswordsAreRemovedByKeyEvenFromMalformedStrings) {
  struct Case {
    const char* text;
    const char* without;
  };
  // A broken item without a password stays as written, as in the third row. When an open quote
  // swallows a later Password item, everything from that item's key onwards goes, since the
  // password lies inside it: the second row keeps just "Provider=QXPG;". In the fifth row the
  // malformed pwd item is dropped up to its semicolon while Broken stays. Removing the last item
  // of a well-formed string also removes the semicolon before it.
  const Case cases[] = {
      {"Provider=QXPG;Password=s3cret;Data Source=\"srv", "Provider=QXPG;Data Source=\"srv"},
      {"Provider=QXPG;Data Source=\"srv;Password=s3cret", "Provider=QXPG;"},
      {"Provider=QXPG;Data Source=\"srv;User=u", "Provider=QXPG;Data Source=\"srv;User=u"},
      {"Provider=QXPG;Password=\"s3cret", "Provider=QXPG;"},
      {"PWD=s3cret;Broken;pwd = 'x' y;User ID=u", "Broken;User ID=u"},
      {"User ID=u;Password=s3cret", "User ID=u"},
      {"User ID=u", "User ID=u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConnectString::withoutPassword(QString::fromUtf8(c.text)), QString::fromUtf8(c.without));
  }
}

// A data-link file holds the string on one line but for its quoted values: the length of the
// string at the start of a text that goes on with more lines.
TEST(ConnectString, LineLengthStopsAtTheFirstLineFeedOutsideQuotes) {
  struct Case {
    const char* text;
    qsizetype length;
  };
  // The length excludes the line feed but counts a carriage return before it, so "A=1\r\nB=2"
  // gives 4. A line feed inside closed quotes is skipped: in the second row the one after B=1, at
  // index 11, ends the line. A quote that is never closed protects nothing, hence 7 for the open
  // one, and a line feed between "=" and the quote ends the line at 2.
  const Case cases[] = {
      {"A=1\r\nB=2", 4},       {"A=\"x\ny\";B=1\nrest", 11}, {"A='x\n\ny'\n", 8},
      {"A=\"open\nrest\n", 7}, {"A=1", 3},                   {"Key\n=1", 3},
      {"A=\n\"x\"", 2},        {"A=\"x\" \n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConnectString::lineLength(QString::fromUtf8(c.text)), c.length);
  }
}

// A connect text's connection string: what follows its first "|", the whole text without one.
TEST(ConnectString, ConnectPartIsTheTextAfterTheFirstBar) {
  // Later bars belong to the result, as in "b|c", and a bar at the very end gives an empty string,
  // not the whole text.
  const struct {
    const char* connect;
    const char* part;
  } cases[] = {
      {"2|Provider=SQLite;Data Source=a.qxe", "Provider=SQLite;Data Source=a.qxe"},
      {"UDL=a.udl|b|c", "b|c"},
      {"|x", "x"},
      {"x|", ""},
      {"none", "none"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(connectPartAfterBar(QString::fromUtf8(c.connect)), c.part) << c.connect;
}

TEST(ConnectString, KeepsOrderAndReplacesInPlace) {
  ConnectString cs = ConnectString::parse(QStringLiteral("Provider=SQLOLEDB;Initial Catalog=db;Data Source=srv;Foo=1"));
  // set finds the existing item whatever the case and changes just its value, so the key keeps its
  // first spelling and its place in the string.
  cs.set(QStringLiteral("initial catalog"), QStringLiteral("other"));
  EXPECT_TRUE(cs.remove(u"FOO"));
  // remove reports whether the key was there; the second call finds nothing left to take out.
  EXPECT_FALSE(cs.remove(u"Foo"));
  EXPECT_EQ(cs.toString(), QStringLiteral("Provider=SQLOLEDB;Initial Catalog=other;Data Source=srv"));
}

TEST(DataSource, ProvidersMapOntoTheTwoEngines) {
  struct Case {
    const char* provider;
    ProviderKind kind;
    Dialect dialect;
  };
  // A missing provider means SQLite. The server providers share the PostgreSQL engine and differ
  // in the dialect their SQL is read in. Case and a version suffix such as ".1" do not change the
  // result.
  const Case cases[] = {
      {"", ProviderKind::SQLite, Dialect::Native},
      {"SQLite", ProviderKind::SQLite, Dialect::Native},
      {"PostgreSQL", ProviderKind::PostgreSQL, Dialect::Native},
      {"SQLOLEDB", ProviderKind::PostgreSQL, Dialect::SqlServer},
      {"SQLOLEDB.1", ProviderKind::PostgreSQL, Dialect::SqlServer},
      {"sqlncli11", ProviderKind::PostgreSQL, Dialect::SqlServer},
      {"MSDASQL.1", ProviderKind::PostgreSQL, Dialect::SqlServer},
      {"OraOLEDB.Oracle", ProviderKind::PostgreSQL, Dialect::Oracle},
      {"OraOLEDB.Oracle.1", ProviderKind::PostgreSQL, Dialect::Oracle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider);
    ProviderKind kind;
    Dialect dialect;
    // kind and dialect start uninitialised, so this has to be an ASSERT: a failed classification
    // must end the test before they are compared.
    ASSERT_TRUE(classifyProvider(QString::fromUtf8(c.provider), &kind, &dialect));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(dialect, c.dialect);
  }
  try {
    // A provider outside the known names is an error, not a silent fall back to SQLite as for an
    // empty one.
    DataSource::resolve(ConnectString::parse(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x")));
    ADD_FAILURE();
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), adErrProviderNotFound);
  }
}

TEST(DataSource, ServerKeysBecomeHostDatabaseAndSignIn) {
  // "HOST\MODELHALL,6543" splits into host HOST and port 6543, with the instance name left out of
  // the host. The catalog master becomes the database postgres.
  DataSource ds = DataSource::resolve(ConnectString::parse(
      QStringLiteral("Provider=SQLOLEDB;Integrated Security=SSPI;User ID=sa;Password=pw;Initial Catalog=master;"
                     "Data Source=HOST\\MODELHALL,6543")));
  EXPECT_EQ(ds.host, QStringLiteral("HOST"));
  EXPECT_EQ(ds.port, 6543);
  EXPECT_EQ(ds.database, QStringLiteral("postgres"));
  EXPECT_TRUE(ds.integratedSecurity);
  EXPECT_TRUE(ds.user.isEmpty() && ds.password.isEmpty()) << "integrated security sends no credentials";

  // The short keys uid, pwd, Database and Server act like the long ones. "(local)" resolves to an
  // empty host, and Trusted_Connection=no leaves the user and password in force.
  ds = DataSource::resolve(ConnectString::parse(
      QStringLiteral("Provider=SQLOLEDB;uid=u;pwd=p;Database=Repo;Server=(local);Trusted_Connection=no")));
  EXPECT_TRUE(ds.host.isEmpty());
  EXPECT_EQ(ds.user, QStringLiteral("u"));
  EXPECT_EQ(ds.password, QStringLiteral("p"));
  EXPECT_EQ(ds.database, QStringLiteral("Repo"));
  // A path as Data Source is kept whole as the host. The two extra arguments are the user and
  // password; v replaces the u of the string.
  ds = DataSource::resolve(ConnectString::parse(QStringLiteral("Provider=SQLOLEDB;User ID=u;Data Source=/run/pg")),
                           QStringLiteral("v"), QStringLiteral("w"));
  EXPECT_EQ(ds.host, QStringLiteral("/run/pg"));
  EXPECT_EQ(ds.user, QStringLiteral("v")) << "Open's arguments win";
  EXPECT_EQ(ds.password, QStringLiteral("w"));

  // For this provider the form is host:port/database, and Initial Catalog fills the schema instead
  // of the database.
  ds = DataSource::resolve(ConnectString::parse(
      QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=dbhost:1522/repo;Initial Catalog=QXSCHEMA;OSAuthent=1")));
  EXPECT_EQ(ds.host, QStringLiteral("dbhost"));
  EXPECT_EQ(ds.port, 1522);
  EXPECT_EQ(ds.database, QStringLiteral("repo"));
  EXPECT_EQ(ds.schema, QStringLiteral("QXSCHEMA"));
  EXPECT_TRUE(ds.integratedSecurity);

  // No Provider key selects SQLite. Backslashes in the path turn into forward slashes, Mode=Read
  // sets readOnly, and create stays off unless the string asks for it.
  ds = DataSource::resolve(ConnectString::parse(QStringLiteral("Data Source=C:\\data\\ency.db;Mode=Read")));
  EXPECT_EQ(ds.kind, ProviderKind::SQLite);
  EXPECT_EQ(ds.file, QStringLiteral("C:/data/ency.db"));
  EXPECT_TRUE(ds.readOnly);
  EXPECT_FALSE(ds.create);
}

}  // namespace
