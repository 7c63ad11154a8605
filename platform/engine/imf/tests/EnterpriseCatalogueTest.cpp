// The enterprise-manager catalogue as the engine hands it out for one repository's connection:
// the four reference members (object and number forms), the entries of the connection's server,
// a repository's registration and its reader views, and the status a new repository on a
// listed server is made with.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/EnterpriseCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

const QByteArray kCatalogue = R"(<EnterpriseCatalogue>
  <Server name="EMHOST" kind="1" auditId="SAMPLE">
    <Encyclopedia name="sales" connection="Provider=PostgreSQL;Server=EMHOST;Database=sales"/>
    <UserDocument user="ALICE" encyclopedia="sales">a</UserDocument>
    <UserDocument user="BOB" encyclopedia="Sales">b</UserDocument>
    <UserDocument user="ALICE" encyclopedia="stock">c</UserDocument>
  </Server>
  <Server name="EMHOST" kind="2" auditId="ORACLE"/>
</EnterpriseCatalogue>)";

void writeCatalogue(const QByteArray& text) {
  const QString path = enterpriseCataloguePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
}

QString catalogueText() {
  QFile f(enterpriseCataloguePath());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

// The catalogue object of a connection through one of the members; Nothing when none came.
QVariant reference(qx::com::Ptr<ImfEngine>& imf, const char* member, const QString& connection, qint32* rc) {
  const QByteArray name(member);
  QVariantList args{connection};
  if (name.contains("Ex")) args << (name.endsWith("AsLong") ? QVariant(1) : QVariant(true));
  args << (name.endsWith("AsLong") ? QVariant(0) : QVariant());
  *rc = qx::com::call(imf, member, args).toInt();
  if (!name.endsWith("AsLong")) return args.last();
  const qint32 number = args.last().toInt();
  if (number == 0) return {};
  QVariant object = qx::com::toVariant(EngineState::instance().objectOf(number));
  EngineState::instance().removeObject(number);
  return object;
}

const char* const kMembers[] = {"QXGetEnterpriseManagerReference", "QXGetEnterpriseManagerReferenceAsLong",
                                "QXGetEnterpriseManagerReferenceEx", "QXGetEnterpriseManagerReferenceExAsLong"};

}  // namespace

// The entries of a connection are the servers that serve it (by data source and kind); each
// answers the audit id its users work under.
TEST_F(EngineTest, EnterpriseManagerReferenceListsTheServersOfTheConnection) {
  writeCatalogue(kCatalogue);
  struct Case {
    QString connection;
    qint32 count;
    QString user;
  };
  const Case cases[] = {
      {"Provider=PostgreSQL;Server=emhost;Database=sales", 1, "SAMPLE"},
      {"2|Provider=OraOLEDB.Oracle.1;Data Source=EMHOST", 1, "ORACLE"},
      {"x.udl|Provider=SQLOLEDB;Data Source=EMHOST;Initial Catalog=new", 1, "SAMPLE"},
      {"Provider=PostgreSQL;Server=elsewhere;Database=sales", 0, ""},
      {"/files/Model.qxe", 0, ""},
  };
  for (const char* member : kMembers)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(member) + " " + c.connection.toStdString());
      qint32 rc = -1;
      const QVariant manager = reference(imf, member, c.connection, &rc);
      ASSERT_EQ(rc, IME_OK);
      ASSERT_TRUE(qx::com::isObject(manager) && !qx::com::isNothing(manager));
      const QVariant entries = qx::com::get(manager, "Entries");
      ASSERT_EQ(qx::com::get(entries, "Count").toInt(), c.count);
      if (c.count > 0) {
        EXPECT_EQ(qx::com::get(qx::com::call(entries, "Item", {1, 3}), "UserID").toString(), c.user);
      }
      EXPECT_THROW(qx::com::call(entries, "Item", {c.count + 1, 3}), qx::com::ComError);
      EXPECT_EQ(qx::com::get(manager, "CatalogName").toString(), u"enterprise-catalogue");
    }
}

// No catalogue: result 0, no object and the caller's variable as it was; a damaged one: the
// parse error, no object either.
TEST_F(EngineTest, EnterpriseManagerReferenceWithoutAUsableCatalogue) {
  for (const QByteArray& text : {QByteArray(), QByteArray("<EnterpriseCatalogue><Server name=\"x\"")}) {
    if (!text.isEmpty()) writeCatalogue(text);
    const qint32 want = text.isEmpty() ? IME_OK : IME_PARSEERROR;
    for (const char* member : kMembers) {
      SCOPED_TRACE(std::string(member) + (text.isEmpty() ? " none" : " damaged"));
      const QByteArray name(member);
      QVariantList args{QStringLiteral("Provider=PostgreSQL;Server=EMHOST")};
      if (name.contains("Ex")) args << 1;
      args << (name.endsWith("AsLong") ? QVariant(7) : QVariant(QStringLiteral("kept")));
      EXPECT_EQ(qx::com::call(imf, member, args).toInt(), want);
      EXPECT_EQ(args.last().toString(), name.endsWith("AsLong") ? u"0" : u"kept");
    }
  }
}

// A catalogue that is no regular file, or is larger than the cap, is not read (a FIFO would
// hold the engine waiting for a writer, a device would never end, a huge file would be held
// whole): no catalogue, the reason naming the file, and the file left as it was.
TEST_F(EngineTest, ACatalogueThatIsNoRegularFileOrTooLargeIsNotRead) {
  const QString path = enterpriseCataloguePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  enum class Kind { Fifo, Device, OverCap };
  const struct {
    Kind kind;
    const char* reason;
  } cases[] = {{Kind::Fifo, "it is not a regular file"}, {Kind::Device, "it is not a regular file"}, {Kind::OverCap, "it is larger than 16 MB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    QFile::remove(path);
    if (c.kind == Kind::Fifo) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    if (c.kind == Kind::Device) {
      ASSERT_TRUE(QFile::link("/dev/zero", path));
    }
    if (c.kind == Kind::OverCap) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(kCatalogue) > 0 && f.resize(kMaxCatalogueBytes + 1));
    }
    QString why;
    EXPECT_FALSE(readEnterpriseCatalogue(path, &why));
    EXPECT_EQ(why, "The catalogue " + path + " cannot be read: " + c.reason + ".");
    // The engine's members answer as for a damaged catalogue and write nothing.
    qint32 rc = -1;
    reference(imf, "QXGetEnterpriseManagerReference", QStringLiteral("Provider=PostgreSQL;Server=EMHOST;Database=x"), &rc);
    EXPECT_EQ(rc, IME_PARSEERROR);
    if (c.kind == Kind::OverCap) {
      EXPECT_EQ(QFileInfo(path).size(), kMaxCatalogueBytes + 1);
    }
  }
  QFile::remove(path);
}

// Registration: the repository is listed under its server once, without its password; its
// reader views are the users' documents of it, which go; what cannot be registered raises and
// leaves the file as it was.
TEST_F(EngineTest, EnterpriseManagerRegistersARepositoryAndDropsItsReaderViews) {
  writeCatalogue(kCatalogue);
  const QString fresh = QStringLiteral("Provider=PostgreSQL;Server=EMHOST;Database=newone;Password=pw1");
  qint32 rc = -1;
  const QVariant manager = reference(imf, "QXGetEnterpriseManagerReference", fresh, &rc);
  ASSERT_EQ(rc, IME_OK);
  const QString catalog = qx::com::get(manager, "CatalogName").toString();

  const QVariant repository = qx::com::call(manager, "OpenRepository", {fresh, catalog});
  EXPECT_EQ(qx::com::get(repository, "Name").toString(), u"newone");
  qx::com::call(manager, "OpenRepository", {fresh, catalog});
  QString kept = catalogueText();
  EXPECT_EQ(kept.count(u"name=\"newone\""), 1) << kept.toStdString();
  EXPECT_FALSE(kept.contains(u"pw1")) << kept.toStdString();
  EXPECT_EQ(qx::com::get(qx::com::call(qx::com::get(manager, "Entries"), "Item", {1, 3}), "Encyclopedias").toStringList(),
            (QStringList{"sales", "newone"}));

  // The listed repository found again by its connection (the key case and a kind prefix do not
  // count); its reader views dropped, those of others kept.
  const QVariant sales = qx::com::call(manager, "OpenRepository", {QStringLiteral("1|provider=PostgreSQL;Server=EMHOST;Database=sales"), catalog});
  EXPECT_EQ(qx::com::get(sales, "Name").toString(), u"sales");
  qx::com::call(sales, "DeleteZWReaderViews");
  kept = catalogueText();
  EXPECT_FALSE(kept.contains(u">a<") || kept.contains(u">b<")) << kept.toStdString();
  EXPECT_TRUE(kept.contains(u">c<")) << kept.toStdString();

  struct Refused {
    QString connection, catalog;
  };
  const Refused refused[] = {
      {fresh, QStringLiteral("another")},                                        // not this catalogue
      {QStringLiteral("Provider=PostgreSQL;Server=elsewhere;Database=x"), catalog},  // no such server
      {QStringLiteral("Provider=PostgreSQL;Server=EMHOST;Database=sales;Port=5433"), catalog},  // name taken
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.connection.toStdString());
    EXPECT_THROW(qx::com::call(manager, "OpenRepository", {r.connection, r.catalog}), qx::com::ComError);
    EXPECT_EQ(catalogueText(), kept);
  }
}

// A new repository on a server the catalogue lists is made reached through the catalogue and in
// its reader's format (status 1 and 4); any other new repository keeps status 0.
TEST_F(EngineTest, ANewRepositoryOnAListedServerIsMadeWithTheCatalogueStatus) {
  const QString listed = qx::test::testRoot() + QStringLiteral("/Listed.qxe");
  writeCatalogue("<EnterpriseCatalogue><Server name=\"" + listed.toUtf8() + "\" kind=\"1\"/></EnterpriseCatalogue>");
  struct Case {
    QString location, file;
    qint32 status;
  };
  const Case cases[] = {
      {QStringLiteral("Provider=SQLite;Create=True;Data Source=") + listed, listed, 5},
      {QStringLiteral("Provider=SQLite;Create=True;Data Source=") + qx::test::testRoot() + QStringLiteral("/Other.qxe"),
       qx::test::testRoot() + QStringLiteral("/Other.qxe"), 0},
      {qx::test::testRoot() + QStringLiteral("/Plain.qxe"), qx::test::testRoot() + QStringLiteral("/Plain.qxe"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    const OpenOutcome made = createEncyclopediaAt(c.location);
    ASSERT_TRUE(made.ok()) << made.message.toStdString();
    OpenOptions options;
    options.readOnly = true;
    Error err;
    std::unique_ptr<Encyclopedia> e = Encyclopedia::open(c.file, options, &err);
    ASSERT_NE(e, nullptr) << err.message.toStdString();
    EXPECT_EQ(e->property(QStringLiteral("StatusWord")).toInt(), c.status);
  }
}
