// Connection strings without a database: the settings of section "ADO" and the fragments and
// strings built from them, single items read, written and removed, the extended-properties
// items, the details of a string, and data-link files.
#include "utils/ado/tests/AdoUtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"

#include <QFile>

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

// One row of the builder table: the settings to store first, the six arguments of the builder and
// the exact string it must return. The rows use positional initialisers, so the order of the
// fields matters.
struct BuildCase {
  // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
  // only characters googletest accepts there, such as letters and digits.
  const char* name;
  // Key and value pairs stored before the object under test is created; an empty list tests the
  // defaults.
  QList<std::pair<const char*, const char*>> settings;
  QString provider, dataSource, catalog;
  // Takes precedence over the login: with true, a user and password in the same row leave no trace
  // in the string.
  bool integrated;
  QString user, password;
  // Empty means that the builder declines to build and returns an empty string. That is how it
  // treats a missing provider, server, login or SQL Server database, while a value it cannot quote
  // raises an error instead.
  QString expected;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BuildCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class ConstructTest : public AdoUtilsTest, public ::testing::WithParamInterface<BuildCase> {};

// The encryption fragment an OLE DB string carries when encryption is off. The ODBC row ends with
// its Driver item instead, and a data type compatibility item would follow this fragment.
const QString kTail = QStringLiteral("Use Encryption for Data=False;");

// The rows fix the order of the items too, as whole strings are compared. A compatibility setting
// is cut at its first separator, so "80;ignored" gives 80. Once a numbered server setting exists,
// encryption applies just to listed servers: "OTHER" leaves srv unencrypted although the general
// setting is yes, while "SRV" in the second entry switches it on for srv without the general
// setting, ignoring case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructTest,
    ::testing::Values(
        BuildCase{"Integrated", {}, "SQLOLEDB", "srv", "db", true, "", "",
                  "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"IntegratedIgnoresUser", {}, "SQLOLEDB", "srv", "db", true, "bob", "pw",
                  "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"UserWithoutPassword", {}, "SQLOLEDB", "srv", "db", false, "bob", "",
                  "Provider=SQLOLEDB;User ID=bob;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"UserAndPassword", {}, "SQLOLEDB", "srv", "db", false, "bob", "pw",
                  "Provider=SQLOLEDB;User ID=bob;Password=pw;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"OracleWithoutDatabase", {}, "OraOLEDB.Oracle", "orcl", "", true, "", "",
                  "Provider=OraOLEDB.Oracle;OSAuthent=1;Data Source=orcl;" + kTail},
        BuildCase{"SqlServerNeedsDatabase", {}, "SQLOLEDB", "srv", "", true, "", "", ""},
        BuildCase{"NoProvider", {}, "", "srv", "db", true, "", "", ""},
        BuildCase{"NoServer", {}, "SQLOLEDB", "", "db", true, "", "", ""},
        BuildCase{"NeitherIntegratedNorUser", {}, "SQLOLEDB", "srv", "db", false, "", "pw", ""},
        BuildCase{"ValueWithSeparatorIsQuoted", {}, "SQLOLEDB", "srv", "db", false, "bob", "a;Data Source=evil",
                  "Provider=SQLOLEDB;User ID=bob;Password=\"a;Data Source=evil\";Initial Catalog=db;Data Source=srv;" +
                      kTail},
        BuildCase{"Odbc",
                  {{"Connections_ODBCDriverName", "SQL Server"}},
                  "MSDASQL.1", "srv", "db", true, "", "",
                  "Provider=MSDASQL.1;Trusted_Connection=yes;Initial Catalog=db;Data Source=srv;Driver={SQL Server};"},
        BuildCase{"NativeClientProviderSetting",
                  {{"Connections_SQLProvider", "SQLNCLI11"}},
                  "SQLNCLI11", "srv", "db", true, "", "",
                  "Provider=SQLNCLI11;Trusted_Connection=yes;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"EncryptionAndCompatibility",
                  {{"Connections_UseEncryption", "yes"}, {"Connections_DataTypeCompatibility", "80;ignored"}},
                  "SQLOLEDB", "srv", "db", true, "", "",
                  "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;"
                  "Use Encryption for Data=True;DataTypeCompatibility=80;"},
        BuildCase{"EncryptionForListedServerOnly",
                  {{"Connections_UseEncryption", "yes"}, {"Connections_UseEncryption_Server1", "OTHER"}},
                  "SQLOLEDB", "srv", "db", true, "", "",
                  "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;" + kTail},
        BuildCase{"EncryptionForThisServer",
                  {{"Connections_UseEncryption_Server1", "other"}, {"Connections_UseEncryption_Server2", "SRV"}},
                  "SQLOLEDB", "srv", "db", true, "", "",
                  "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;"
                  "Use Encryption for Data=True;"}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST_P(ConstructTest, BuildsTheString) {
  const BuildCase& c = GetParam();
  // The settings must be stored before the next line creates the object, because an object keeps
  // the values it has read.
  for (const auto& [key, value] : c.settings) setAdoSetting(key, value);
  const auto fresh = newAdo();
  EXPECT_EQ(fresh->QX_ADO_ConstructConnectionString(c.provider, c.dataSource, c.catalog, c.integrated, c.user,
                                                    c.password),
            c.expected);
}

using SettingsTest = AdoUtilsTest;

// The driver setting decides first: a real driver name turns ODBC on and forces the tag MSDASQL.1,
// whatever the provider setting says. Otherwise the provider setting is the tag, with SQLOLEDB as
// the default.
TEST_F(SettingsTest, DriverAndProviderSettingsAsTheyDecide) {
  struct Case {
    const char* driver;
    const char* provider;
    bool odbc;
    QString tag;
  };
  // "N" and "n" both mean no driver, but for the provider just the lower-case "n" means none: "N"
  // is taken literally and becomes the tag.
  const Case cases[] = {{"", "", false, "SQLOLEDB"},        {"N", "", false, "SQLOLEDB"},
                        {"n", "N", false, "N"},             {"", "n", false, "SQLOLEDB"},
                        {"Native", "SQLNCLI", true, "MSDASQL.1"}, {"", "MSOLEDBSQL", false, "MSOLEDBSQL"}};
  for (const Case& c : cases) {
    setAdoSetting("Connections_ODBCDriverName", c.driver);
    setAdoSetting("Connections_SQLProvider", c.provider);
    const auto fresh = newAdo();
    // Names the driver and provider pair in a failure message, since all pairs run through the
    // same three checks.
    SCOPED_TRACE(std::string(c.driver) + "/" + c.provider);
    EXPECT_EQ(fresh->QX_ADO_GetConnectionStringUsingODBC(), c.odbc);
    EXPECT_EQ(fresh->QX_ADO_GetConnectionStringProviderTagValueForSQL(), c.tag);
    // This getter returns the setting as stored, so "n" comes back as "n" although the tag falls
    // back to SQLOLEDB.
    EXPECT_EQ(fresh->QX_ADO_GetConnectionStringSQLProvider(), QString::fromLatin1(c.provider));
  }
}

TEST_F(SettingsTest, CachedPerObject) {
  // This first call makes the object read its setting, so the change below comes too late for it.
  // Without this call the test would not show that a value already read is kept.
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringProviderTagValueForSQL(), QStringLiteral("SQLOLEDB"));
  setAdoSetting("Connections_SQLProvider", "SQLNCLI11");
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringProviderTagValueForSQL(), QStringLiteral("SQLOLEDB"));
  EXPECT_EQ(newAdo()->QX_ADO_GetConnectionStringProviderTagValueForSQL(), QStringLiteral("SQLNCLI11"));
}

TEST_F(SettingsTest, ProviderIsSqlServer) {
  setAdoSetting("Connections_SQLProvider", "SQLNCLI11");
  const auto fresh = newAdo();
  // Matching is case-sensitive and has two parts: the configured name may stand anywhere in the
  // provider, so "x SQLNCLI11.2" passes, while SQLOLEDB is accepted beside it just as an exact
  // name. With SQLNCLI11 configured, "SQLOLEDB.1" therefore fails.
  const std::pair<const char*, bool> cases[] = {{"SQLNCLI11", true},     {"SQLNCLI11.1", true},  {"x SQLNCLI11.2", true},
                                                {"SQLOLEDB", true},      {"sqlncli11", false},   {"SQLOLEDB.1", false},
                                                {"OraOLEDB.Oracle", false}, {"", false}};
  for (const auto& [provider, expected] : cases)
    EXPECT_EQ(fresh->QX_ADO_GetConnectionStringProviderIsSQL(QString::fromLatin1(provider)), expected) << provider;
}

TEST_F(SettingsTest, FragmentsAndSecurityItems) {
  // With no driver set, the provider passed in selects the item: SSPI for SQL Server, OSAuthent
  // for Oracle.
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringIntegratedSecurityComplete(QStringLiteral("SQLOLEDB")),
            QStringLiteral("Integrated Security=SSPI;"));
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringIntegratedSecurityComplete(QStringLiteral("OraOLEDB.Oracle")),
            QStringLiteral("OSAuthent=1;"));
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringEncryptionComplete(), kTail);
  EXPECT_EQ(ado->QX_ADO_GetConnectionStringDataTypeCompatibilityComplete(), QString());
  // From here on a driver is configured, and the existing object would not notice, hence the new
  // one below.
  setAdoSetting("Connections_ODBCDriverName", "Driver");
  setAdoSetting("Connections_UseEncryption", "yes");
  const auto odbc = newAdo();
  // ODBC is decided before the provider name is looked at, so even the Oracle provider gets
  // Trusted_Connection here.
  EXPECT_EQ(odbc->QX_ADO_GetConnectionStringIntegratedSecurityComplete(QStringLiteral("OraOLEDB.Oracle")),
            QStringLiteral("Trusted_Connection=yes;"));
  EXPECT_EQ(odbc->QX_ADO_GetConnectionStringEncryptionComplete(), QStringLiteral("Encrypt=yes;"));
  setAdoSetting("Connections_UseEncryption", "Yes");  // only "yes" switches it on
  // The driver is still set, so this is the ODBC form: encryption that is off yields no fragment
  // at all, whereas the OLE DB form spells out False.
  EXPECT_EQ(newAdo()->QX_ADO_GetConnectionStringEncryptionComplete(), QString());
}

// ---- items ---------------------------------------------------------------------------------------

TEST_F(AdoUtilsTest, ReadsItems) {
  // Covers the awkward shapes in one string: an empty value, a quoted value holding a separator
  // and an equals sign, and a last value whose quote is never closed.
  const QString cs = QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Initial Catalog=;Password=\"a;b=c\";X=\"open");
  // Names match without regard to case, with or without a trailing equals sign, and also as the
  // end of a longer name: "Source" finds Data Source. Text inside quotes is not searched, so "b"
  // finds nothing in "a;b=c". An empty, an unterminated and a missing item all read as empty, so
  // the caller cannot tell them apart.
  const std::pair<const char*, const char*> cases[] = {
      {"Data Source", "srv"},       {"data source=", "srv"}, {"Source", "srv"},     {"Initial Catalog", ""},
      {"Password", "a;b=c"},        {"X", ""},               {"Missing", ""},       {"b", ""},
  };
  for (const auto& [item, expected] : cases)
    EXPECT_EQ(ado->QX_ADO_ReadItemFromConnectionString(QString::fromLatin1(item), cs), QString::fromLatin1(expected))
        << item;
}

TEST_F(AdoUtilsTest, WritesAndRemovesItems) {
  struct Case {
    const char* name;
    bool write;  // else remove
    const char* item;
    const char* value;
    const char* before;
    const char* after;
    // False means refused or not found, and the text is then unchanged. True does not prove a
    // change: an unterminated quoted value gives true and leaves the text as it was.
    bool result;
  };
  // Appending to a text that is not empty adds a separator even after an existing one, so
  // "Provider=X;" gains ";;". Replacing keeps the spelling of the name and the quotes already
  // there. Removing an unquoted item takes the separator after it, while a quoted one leaves it
  // behind: Provider=X;Password="a;b";User ID=u becomes Provider=X;;User ID=u.
  const Case cases[] = {
      {"append to empty", true, "User ID", "bob", "", "User ID=bob", true},
      {"append after ;", true, "User ID", "bob", "Provider=X;", "Provider=X;;User ID=bob", true},
      {"fill empty value", true, "Initial Catalog", "db", "Initial Catalog=;Data Source=s",
       "Initial Catalog=db;Data Source=s", true},
      {"replace quoted", true, "password", "new", "Password=\"old\";X=1", "Password=\"new\";X=1", true},
      {"unterminated stays", true, "Password", "new", "Password=\"old", "Password=\"old", true},
      {"separator quoted", true, "Password", "x;Data Source=evil", "Password=old;Data Source=srv",
       "Password=\"x;Data Source=evil\";Data Source=srv", true},
      {"quote refused", true, "Password", "\"x;y", "Password=old", "Password=old", false},
      {"quote in quoted refused", true, "Password", "a\"b", "Password=\"old\"", "Password=\"old\"", false},
      {"remove middle", false, "Data Source", "", "Provider=X;Data Source=s;Initial Catalog=db",
       "Provider=X;Initial Catalog=db", true},
      {"remove last", false, "Initial Catalog", "", "Provider=X;Initial Catalog=db", "Provider=X;", true},
      {"remove quoted middle", false, "Password", "", "Provider=X;Password=\"a;b\";User ID=u",
       "Provider=X;;User ID=u", true},
      {"remove absent", false, "Password", "", "Provider=X", "Provider=X", false},
      {"remove unterminated", false, "Password", "", "Password=\"abc", "Password=\"abc", true},
  };
  for (const Case& c : cases) {
    // Both methods edit their last argument in place, so each row needs its own modifiable copy.
    QString text = QString::fromLatin1(c.before);
    const bool result =
        c.write ? ado->QX_ADO_WriteItemInConnectionString(QString::fromLatin1(c.item), QString::fromLatin1(c.value), text)
                : ado->QX_ADO_RemoveItemFromConnectionString(QString::fromLatin1(c.item), text);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.name;
  }
}

TEST_F(AdoUtilsTest, AValueWrittenCannotAddOrHideAnItem) {
  // The password stands before Data Source and Initial Catalog in the built string. Unquoted, its
  // own "Data Source=evil" would come first and be found in place of srv; quoted, it stays part of
  // the value.
  QString cs = ado->QX_ADO_ConstructConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("srv"),
                                                     QStringLiteral("db"), false, QStringLiteral("bob"),
                                                     QStringLiteral("pw;Data Source=evil;Initial Catalog=x"));
  EXPECT_EQ(ado->QX_ADO_ReadItemFromConnectionString(QStringLiteral("Data Source"), cs), QStringLiteral("srv"));
  EXPECT_EQ(ado->QX_ADO_ReadItemFromConnectionString(QStringLiteral("Initial Catalog"), cs), QStringLiteral("db"));
  EXPECT_EQ(ado->QX_ADO_ReadItemFromConnectionString(QStringLiteral("Password"), cs),
            QStringLiteral("pw;Data Source=evil;Initial Catalog=x"));
  // The ado layer reads the same items.
  const qx::ado::ConnectString parsed = qx::ado::ConnectString::parse(cs);
  // The utility and the ado layer each read the string, so both must agree on where the quoted
  // value ends. Otherwise a string checked by one could mean another server to the other.
  EXPECT_EQ(parsed.value(u"Data Source"), QStringLiteral("srv"));
  EXPECT_EQ(parsed.value(u"Password"), QStringLiteral("pw;Data Source=evil;Initial Catalog=x"));
  // A value that cannot be written safely is refused by the builder.
  try {
    // This password holds both a quote and a separator. The separator calls for quoting, and the
    // quote inside would end the quoted value early.
    ado->QX_ADO_ConstructConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("srv"), QStringLiteral("db"),
                                          false, QStringLiteral("bob"), QStringLiteral("a\";b"));
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::InvalidProcedureCall);
    // The refused value is a password, so the error text, which may end up in a log or message
    // box, must not repeat it.
    EXPECT_FALSE(e.description().contains(QStringLiteral("a\";b")));
  }
}

TEST_F(AdoUtilsTest, ExtendedItems) {
  QString cs = QStringLiteral("Provider=MSDASQL.1");
  // The first extended item creates the Extended Properties item itself, quoted from the start
  // because its value may later hold several inner items split by separators.
  EXPECT_TRUE(ado->QX_ADO_WriteExtendedItemInConnectionString(QStringLiteral("DSN"), QStringLiteral("repo"), cs));
  EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=repo\""));
  EXPECT_TRUE(ado->QX_ADO_WriteExtendedItemInConnectionString(QStringLiteral("UID"), QStringLiteral("bob"), cs));
  EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=repo;UID=bob\""));
  // The inner name follows the rules of the outer items: case is ignored and a trailing equals
  // sign is allowed. The value is replaced where it stands, so DSN keeps its spelling and its
  // place before UID.
  EXPECT_TRUE(ado->QX_ADO_WriteExtendedItemInConnectionString(QStringLiteral("dsn="), QStringLiteral("other"), cs));
  EXPECT_EQ(cs, QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=other;UID=bob\""));
  EXPECT_EQ(ado->QX_ADO_ReadExtendedItemInConnectionString(QStringLiteral("UID"), cs), QStringLiteral("bob"));
  EXPECT_EQ(ado->QX_ADO_ReadExtendedItemInConnectionString(QStringLiteral("PWD"), cs), QString());
  EXPECT_EQ(ado->QX_ADO_ReadExtendedItemInConnectionString(QStringLiteral("DSN"), QStringLiteral("Provider=X")),
            QString());
  // An unquoted extended value is quoted when it is written back with a second item.
  cs = QStringLiteral("Extended Properties=DSN=a;Data Source=s");
  // The old value is "DSN=a", running from the first equals sign to the separator. With UID added
  // it holds a separator itself, and unquoted UID would become an outer item.
  EXPECT_TRUE(ado->QX_ADO_WriteExtendedItemInConnectionString(QStringLiteral("UID"), QStringLiteral("u"), cs));
  EXPECT_EQ(cs, QStringLiteral("Extended Properties=\"DSN=a;UID=u\";Data Source=s"));
}

TEST_F(AdoUtilsTest, DetailsOfAString) {
  struct Case {
    QString cs;
    QString server, user, password, ency;
    // Reports the kind of login: 0 for integrated security, 1 for a database login.
    qint32 security;
  };
  // The value sspi is accepted in any case, but Trusted_Connection counts just with the lower-case
  // "yes": "Yes" is reported as a database login, code 1. A catalog missing from the string gives
  // an empty result.
  const Case cases[] = {
      {"Provider=SQLOLEDB;User ID=bob;Password=pw;Initial Catalog=db;Data Source=srv;", "srv", "bob", "pw", "db", 1},
      {"Provider=SQLOLEDB;integrated security=sspi;Initial Catalog=db;Data Source=srv", "srv", "", "", "db", 0},
      {"Provider=MSDASQL.1;Trusted_Connection=yes;Data Source=srv", "srv", "", "", "", 0},
      {"Provider=MSDASQL.1;Trusted_Connection=Yes;Data Source=srv", "srv", "", "", "", 1},
      {"Provider=OraOLEDB.Oracle;OSAuthent=1;Data Source=orcl;Initial Catalog=REPO", "orcl", "", "", "REPO", 0},
  };
  for (const Case& c : cases) {
    QString server, user, password, ency;
    // Starts at a value that is neither code, so the check below also proves that the call
    // assigned it.
    qint32 security = -1;
    // The return value carries nothing; the results come back through the five reference
    // arguments.
    EXPECT_FALSE(ado->QX_ADO_ReadDetailsFromConnectString(c.cs, server, user, password, ency, security).isValid());
    EXPECT_EQ(server, c.server) << c.cs.toStdString();
    EXPECT_EQ(user, c.user) << c.cs.toStdString();
    EXPECT_EQ(password, c.password) << c.cs.toStdString();
    EXPECT_EQ(ency, c.ency) << c.cs.toStdString();
    EXPECT_EQ(security, c.security) << c.cs.toStdString();
    // The yes-or-no method must agree with the code from the details call, where 0 is the
    // integrated case.
    EXPECT_EQ(ado->QX_ADO_IsConnectStringUsingIntegratedSecurity(c.cs), c.security == 0);
  }
}

TEST_F(AdoUtilsTest, EncodesSqlValues) {
  // Each single quote is doubled, and no enclosing quotes are added, so the caller has to supply
  // them around the result.
  EXPECT_EQ(ado->QX_ADO_EncodeSQLValue(QStringLiteral("O'Brien's")), QStringLiteral("O''Brien''s"));
  // Quotes that are already doubled are doubled again, two becoming four. A value must therefore
  // be encoded exactly once.
  EXPECT_EQ(ado->QX_ADO_EncodeSQLValue(QStringLiteral("''")), QStringLiteral("''''"));
}

// ---- data-link files -------------------------------------------------------------------------------

TEST_F(AdoUtilsTest, DataLinkFileRoundTripWithoutThePassword) {
  const QString file = path(QStringLiteral("Repo.udl"));
  const QString cs = ado->QX_ADO_ConstructConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("srv"),
                                                           QStringLiteral("db"), false, QStringLiteral("bob"),
                                                           QStringLiteral("secret"));
  ado->QX_ADO_CreateUDLFile(file, cs);
  const QByteArray bytes = readBytes(file);
  // The file is UTF-16, low byte first, behind the two-byte mark FF FE. This is an ASSERT because
  // the decoding below skips those two bytes and would compute a negative length for an empty
  // file.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE[\0o\0l\0e\0d\0b\0]\0\r\0\n\0")) << bytes.toHex().toStdString();
  EXPECT_FALSE(bytes.contains(QStringLiteral("secret").toUtf8()));
  // In UTF-16 a zero byte follows each of these letters, so the byte search above could not find
  // the password in that form. Decoding the text after the mark covers it.
  EXPECT_FALSE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                   .contains(QStringLiteral("secret")));

  QString name = file;
  QString read;
  ASSERT_TRUE(ado->QX_ADO_ReadConnectionString(name, read));
  QString expected = cs;
  ado->QX_ADO_RemoveItemFromConnectionString(QStringLiteral("Password"), expected);
  // The builder wrote a password into the string, so its absence here comes from writing the file,
  // while the user and server must survive the round trip.
  EXPECT_EQ(qx::ado::ConnectString::parse(read).value(u"Password"), QString());
  EXPECT_EQ(qx::ado::ConnectString::parse(read).value(u"User ID"), QStringLiteral("bob"));
  EXPECT_EQ(qx::ado::ConnectString::parse(read).value(u"Data Source"), QStringLiteral("srv"));

  QString server, user, password, ency;
  qint32 security = -1;
  // A file without a password still counts as valid as long as it names a user, so a caller has to
  // get the password elsewhere.
  EXPECT_TRUE(ado->QX_ADO_IsValidUDLWithDetails(file, server, user, password, ency, security).toBool());
  EXPECT_EQ(server, QStringLiteral("srv"));
  EXPECT_EQ(ency, QStringLiteral("db"));
  EXPECT_EQ(user, QStringLiteral("bob"));
  EXPECT_EQ(security, 1);
}

TEST_F(AdoUtilsTest, DataLinkFilesThatHoldNoUsableString) {
  // Builds file content by hand, so that the cases below can hold layouts other than the one the
  // writer produces.
  auto udl = [](const QString& text) {
    // The mark comes first, with its length given explicitly as two bytes.
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : text) {
      // Low byte first, then the high byte: "[" is 0x5B and becomes 5B 00.
      b.append(char(c.unicode() & 0xFF));
      b.append(char(c.unicode() >> 8));
    }
    return b;
  };
  QString server, user, password, ency;
  qint32 security = -1;
  const QString file = path(QStringLiteral("odd.udl"));

  // An empty line ends the scan before the string: read, but empty.
  writeBytes(file, udl(QStringLiteral("[oledb]\r\n\r\nProvider=SQLOLEDB;Data Source=s;Initial Catalog=d\r\n")));
  // The old text shows that the read replaces the caller's string even when it finds nothing to
  // return.
  QString name = file, read = QStringLiteral("old");
  EXPECT_TRUE(ado->QX_ADO_ReadConnectionString(name, read));
  EXPECT_EQ(read, QString());
  // A successful read is not enough: the empty string it gave holds no server or login, so the
  // file is not valid.
  EXPECT_FALSE(ado->QX_ADO_IsValidUDLWithDetails(file, server, user, password, ency, security).toBool());

  // No line with a provider: not read.
  writeBytes(file, udl(QStringLiteral("[oledb]\r\n; comment\r\nData Source=s\r\n")));
  // Set again because the call above has already emptied it; a failed read must clear the string
  // as well.
  read = QStringLiteral("old");
  EXPECT_FALSE(ado->QX_ADO_ReadConnectionString(name, read));
  EXPECT_EQ(read, QString());

  // A database login without a user is no usable repository connection.
  writeBytes(file, udl(QStringLiteral("[oledb]\r\n; c\r\nProvider=SQLOLEDB;Initial Catalog=d;Data Source=s\r\n")));
  EXPECT_FALSE(ado->QX_ADO_IsValidUDLWithDetails(file, server, user, password, ency, security).toBool());
  // The login kind is filled in even though the file is rejected, as the string itself could be
  // read.
  EXPECT_EQ(security, 1);

  // A missing file.
  name = path(QStringLiteral("missing.udl"));
  EXPECT_FALSE(ado->QX_ADO_ReadConnectionString(name, read));
  // Reset so that the 0 below must come from this call and not from an earlier one.
  security = -1;
  EXPECT_FALSE(ado->QX_ADO_IsValidUDLWithDetails(name, server, user, password, ency, security).toBool());
  // A missing file leaves 0, the same code as integrated security, so a caller must check the
  // result before using the code.
  EXPECT_EQ(security, 0);
}

TEST_F(AdoUtilsTest, DataLinkFileThatCannotBeWrittenRaises) {
  try {
    // The parent folder does not exist. Reading a missing file just returns false, but failing to
    // create one raises an error, so callers of the writer have to catch it.
    ado->QX_ADO_CreateUDLFile(path(QStringLiteral("no/such/folder/x.udl")), QStringLiteral("Provider=SQLOLEDB"));
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_FALSE(e.description().isEmpty());
  }
}

TEST_F(AdoUtilsTest, LateBoundAsTheProgramAndTheNativeLibraryCallIt) {
  // Creates the object by its registered name and calls the methods by name, so renaming a method
  // or changing its argument order would show up here at run time and not at compile time.
  const auto object = qx::com::createObject(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  const QString tag = qx::com::call(object, "QX_ADO_GetConnectionStringProviderTagValueForSQL").toString();
  EXPECT_EQ(tag, QStringLiteral("SQLOLEDB"));
  EXPECT_EQ(qx::com::call(object, "QX_ADO_ConstructConnectionString",
                          {tag, QStringLiteral("srv"), QStringLiteral("db"), true, QString(), QString()})
                .toString(),
            "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=db;Data Source=srv;" + kTail);
  // Has to be a QVariant that outlives the call: byRef passes the variable itself, and the edited
  // string is written back into it.
  QVariant cs = QStringLiteral("Provider=X;Data Source=s");
  EXPECT_TRUE(qx::com::call(object, "QX_ADO_WriteItemInConnectionString",
                            {QStringLiteral("Initial Catalog"), QStringLiteral("db"), qx::com::byRef(cs)})
                  .toBool());
  EXPECT_EQ(cs.toString(), QStringLiteral("Provider=X;Data Source=s;Initial Catalog=db"));
  // Passes here but fails in ProviderIsSqlServer: no provider is configured now, so the tag is
  // SQLOLEDB, and the configured name may be just a part of the provider.
  EXPECT_TRUE(qx::com::call(object, "QX_ADO_GetConnectionStringProviderIsSQL", {QStringLiteral("SQLOLEDB.1")}).toBool());
  // The application object is one per process.
  EXPECT_EQ(qx::com::globalInstance(QStringLiteral("QXUtils.QX_ADO_Utilities")).get(),
            qx::com::globalInstance(QStringLiteral("QXUtils.QX_ADO_Utilities")).get());
}

}  // namespace
