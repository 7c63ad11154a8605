// Data-link (.udl) files: the exact bytes, the password left out unless kept, bad files, and
// connections opened through "File Name=".
#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/Recordset.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qx::ado;

namespace {

QByteArray utf16(const char* ascii) {
  QByteArray out;
  for (const char* p = ascii; *p; ++p) {
    out.append(*p);
    out.append('\0');
  }
  return out;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(DataLink, WritesTheExactBytesAndReadsThemBack) {
  const QString path = QDir::tempPath() + QStringLiteral("/ency.udl");
  DataLink link;
  link.connectionString =
      QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Repo;Data Source=SRV\\MODELHALL");
  link.write(path);
  const QByteArray expected = QByteArray("\xFF\xFE", 2) + utf16("[oledb]\r\n") +
                              utf16("; Everything after this line is an OLE DB initstring\r\n") +
                              utf16("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Repo;"
                                    "Data Source=SRV\\MODELHALL\r\n");
  EXPECT_EQ(readAll(path), expected);
  EXPECT_EQ(DataLink::read(path).connectionString, link.connectionString);

  // A file in this form reads and writes back to the same bytes.
  const QString copy = QDir::tempPath() + QStringLiteral("/copy.udl");
  DataLink::read(path).write(copy);
  EXPECT_EQ(readAll(copy), expected);

  // Non-ASCII text survives as UTF-16.
  link.connectionString = QStringLiteral("Data Source=/données/ency.db");
  link.write(path);
  EXPECT_EQ(DataLink::read(path).connectionString, link.connectionString);
}

TEST(DataLink, LeavesThePasswordOutUnlessAskedToKeepIt) {
  const QString path = QDir::tempPath() + QStringLiteral("/pw.udl");
  DataLink link;
  link.connectionString = QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=\"top;secret\";Data Source=srv");
  link.write(path);
  EXPECT_EQ(DataLink::read(path).connectionString, QStringLiteral("Provider=SQLOLEDB;User ID=sa;Data Source=srv"));
  EXPECT_FALSE(readAll(path).contains(utf16("secret")));
  link.write(path, /*keepPassword=*/true);
  EXPECT_EQ(DataLink::read(path).connectionString, link.connectionString);
}

TEST(DataLink, RefusesFilesThatAreNotDataLinks) {
  const QString dir = QDir::tempPath();
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"nobom.udl", utf16("[oledb]\r\nProvider=x\r\n")},
      {"ansi.udl", QByteArray("\xFF\xFE[oledb]\r\n", 11)},
      {"nosection.udl", QByteArray("\xFF\xFE", 2) + utf16("Provider=x\r\n")},
      {"nostring.udl", QByteArray("\xFF\xFE", 2) + utf16("[oledb]\r\n; comment\r\n\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
    writeAll(path, c.bytes);
    try {
      DataLink::read(path);
      ADD_FAILURE() << "accepted";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), adErrInvalidArgument);
      EXPECT_TRUE(e.description().contains(path));
    }
  }
  try {
    DataLink::read(dir + QStringLiteral("/missing.udl"));
    ADD_FAILURE();
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), adErrOpeningFile);
  }
}

TEST(DataLink, ConnectionOpensThroughFileNameWithTheStringsOwnKeysWinning) {
  const QString dir = QDir::tempPath();
  const QString udl = dir + QStringLiteral("/sqlite.udl");
  DataLink link;
  link.connectionString = QStringLiteral("Data Source=%1/first.db;Create=True").arg(dir);
  link.write(udl);
  auto first = Connection::open(QStringLiteral("File Name=%1").arg(udl));
  first->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));
  first->Close();
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/first.db")));
  auto second = Connection::open(QStringLiteral("File Name=%1;Data Source=%2/second.db").arg(udl, dir));
  second->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));  // a new file: no clash with the first
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/second.db")));
}

}  // namespace
