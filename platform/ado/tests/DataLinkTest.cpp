// Data-link (.udl) files: the exact bytes, the password left out unless kept, bad files, and
// connections opened through "File Name=".
#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataLink.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/fuzz/RoundTrip.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::ado;

namespace {

// Widens ASCII to UTF-16 little-endian by putting a zero byte after each character, so "A" gives
// 41 00. It adds no byte-order mark and stops at the terminating zero; characters beyond ASCII
// would come out wrong.
QByteArray utf16(const char* ascii) {
  QByteArray out;
  for (const char* p = ascii; *p; ++p) {
    out.append(*p);
    out.append('\0');
  }
  return out;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing file
// shows up as a mismatch in the caller's comparison.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves just this helper, and the test
// that called it goes on. The QFile closes as it goes out of scope, so the bytes are on disk for
// the read that follows.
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
  // The layout is the byte-order mark, the section line, the comment line and the string, each
  // line ending in CR LF. The link sets just connectionString, so the first two lines come from
  // the defaults of DataLink. The explicit length 2 makes the mark exactly two bytes.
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
  // The semicolon inside the quoted password matters: a removal that cut at the first semicolon
  // would leave the second half of the password in the file.
  link.connectionString = QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=\"top;secret\";Data Source=srv");
  link.write(path);
  EXPECT_EQ(DataLink::read(path).connectionString, QStringLiteral("Provider=SQLOLEDB;User ID=sa;Data Source=srv"));
  // Searches the raw file in its own encoding; the plain ASCII word would not match UTF-16 bytes
  // even if the password were there.
  EXPECT_FALSE(readAll(path).contains(utf16("secret")));
  link.write(path, /*keepPassword=*/true);
  EXPECT_EQ(DataLink::read(path).connectionString, link.connectionString);
}

// A string that does not parse is never written: its password could not be told from the rest.
TEST(DataLink, AStringThatDoesNotParseIsRefusedAndNothingIsWritten) {
  const QString path = QDir::tempPath() + QStringLiteral("/unparsed.udl");
  DataLink link;
  link.connectionString = QStringLiteral("Provider=QXPG;Password=s3cret;Data Source=\"srv");
  // Keeping the password makes no difference: an unparsed string is refused both ways.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    try {
      link.write(path, keep);
      ADD_FAILURE() << "written";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), adErrInvalidArgument);
      EXPECT_TRUE(e.description().contains(QLatin1String("does not parse"))) << e.description().toStdString();
      EXPECT_FALSE(e.description().contains(QLatin1String("s3cret")));
    }
    // The string has to be checked before the file is opened for writing, or a refusal would leave
    // an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
  }
  // An existing file stays as it was.
  DataLink good;
  good.connectionString = QStringLiteral("Provider=QXPG;Data Source=srv");
  good.write(path);
  const QByteArray before = readAll(path);
  // The same rule for overwriting: opening with truncation before the check would destroy the good
  // file.
  EXPECT_THROW(link.write(path), qx::com::ComError);
  EXPECT_EQ(readAll(path), before);
  EXPECT_FALSE(withoutPassword(link.connectionString).contains(QLatin1String("s3cret")));
}

// Every case the fuzzer found: written and read back, the string is the same.
TEST(DataLink, StringsReadBackExactly) {
  const QString path = QDir::tempPath() + QStringLiteral("/exact.udl");
  // Line feeds inside quotes, even an empty line, must not end the string. Strings of semicolons
  // or with outer blanks must come back without tidying. "Provider=x\r" is stored as x, CR, CR,
  // LF, so the reader may drop just one CR as part of the line end.
  const QString cases[] = {
      QStringLiteral("Data Source=\"line1\nline2\";Initial Catalog=Repo"),
      QStringLiteral("Data Source=\"line1\r\nline2\r\n\";Initial Catalog=Repo"),
      QStringLiteral("Extended Properties='a\n\nb';Provider=x"),
      QStringLiteral(";Provider=SQLOLEDB;Data Source=srv"),
      QStringLiteral(";"),
      QStringLiteral("  ;Provider=x"),
      QStringLiteral("Provider=x;Data Source=\u00A0srv\u00A0"),
      QStringLiteral("\u00A0Provider=x\v"),
      QStringLiteral("Provider=x\r"),
      QStringLiteral("Provider=x;User ID=\"\u00A0u\f\""),
      QStringLiteral("Password=\"p\nw\";Provider=x"),
  };
  for (const QString& cs : cases) {
    SCOPED_TRACE(cs.toStdString());
    DataLink link;
    link.connectionString = cs;
    // The password is kept so that the last case can be compared whole; without it the string
    // would come back shorter.
    link.write(path, /*keepPassword=*/true);
    EXPECT_EQ(DataLink::read(path).connectionString, cs);
    // Runs the fuzz target's check on the same string and on the file just written, covering the
    // form without the password as well. An empty answer means nothing broke.
    EXPECT_EQ(qx::ado::fuzz::checkDataLink(cs, readAll(path)), QString());
  }
  // A value with a line break written through the connection string is quoted: it reads back.
  ConnectString built;
  built.set(QStringLiteral("Provider"), QStringLiteral("x"));
  built.set(QStringLiteral("Data Source"), QStringLiteral("line1\nline2"));
  DataLink link;
  // toString puts the value in quotes, which is what lets write accept its line feed; a bare one
  // is refused.
  link.connectionString = built.toString();
  link.write(path);
  EXPECT_EQ(ConnectString::parse(DataLink::read(path).connectionString).value(u"Data Source"),
            QStringLiteral("line1\nline2"));
}

TEST(DataLink, WhatWouldNotReadBackIsRefused) {
  const QString path = QDir::tempPath() + QStringLiteral("/refused.udl");
  struct Case {
    QString connectionString, section, comment;
    const char* why;
  };
  const QString section = QStringLiteral("[oledb]");
  const QString comment = QStringLiteral("; comment");
  // The last column is a word the error text must hold, so each row proves it was refused for its
  // own reason. A line feed outside quotes is refused even at the end of the string. The section
  // must be [oledb] alone, and the comment must be one line that starts with a semicolon.
  const Case cases[] = {
      {QStringLiteral("Provider=x\nData Source=y"), section, comment, "line break"},
      {QStringLiteral("Provider=x\n"), section, comment, "line break"},
      {QStringLiteral(" \u00A0"), section, comment, "empty"},
      {QString(), section, comment, "empty"},
      {QStringLiteral("Password=s3cret"), section, comment, "empty"},  // nothing left without it
      {QStringLiteral("Provider=x"), QStringLiteral("[other]"), comment, "section"},
      {QStringLiteral("Provider=x"), QStringLiteral("[oledb]\nProvider=y"), comment, "section"},
      {QStringLiteral("Provider=x"), section, QStringLiteral("no semicolon"), "comment"},
      {QStringLiteral("Provider=x"), section, QString(), "comment"},
      {QStringLiteral("Provider=x"), section, QStringLiteral(";a\nb"), "comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectionString.toStdString() + " / " + c.section.toStdString() + " / " + c.comment.toStdString());
    DataLink link;
    link.connectionString = c.connectionString;
    link.section = c.section;
    link.comment = c.comment;
    try {
      // Written with the default, which leaves the password out; that is why a string of nothing
      // but a password counts as empty.
      link.write(path);
      ADD_FAILURE() << "written";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), adErrInvalidArgument);
      EXPECT_TRUE(e.description().contains(QLatin1String(c.why))) << e.description().toStdString();
      EXPECT_FALSE(e.description().contains(QLatin1String("s3cret")));
    }
    EXPECT_FALSE(QFile::exists(path));
  }
}

// The fuzz target's corpus: every input keeps the promises the target checks.
TEST(DataLink, FuzzCorpusKeepsItsPromises) {
  // Without the flag for subdirectories, just the files directly in the corpus folder are visited.
  QDirIterator it(QString::fromUtf8(QX_ADO_FUZZ_CORPUS), QDir::Files);
  int count = 0;
  while (it.hasNext()) {
    const QString file = it.next();
    SCOPED_TRACE(file.toStdString());
    const QByteArray bytes = readAll(file);
    // Decoded as the fuzz target does it: bytes that are not valid UTF-8 turn into replacement
    // characters in the text, while the raw bytes go unchanged to the data-link check.
    const QString text = QString::fromUtf8(bytes);
    EXPECT_EQ(qx::ado::fuzz::checkConnectString(text), QString());
    EXPECT_EQ(qx::ado::fuzz::checkDataLink(text, bytes), QString());
    ++count;
  }
  // A wrong or empty folder would skip the loop and pass unnoticed, so at least 11 inputs must
  // have been seen.
  EXPECT_GT(count, 10);
}

TEST(DataLink, RefusesFilesThatAreNotDataLinks) {
  const QString dir = QDir::tempPath();
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // In order: no byte-order mark; a mark followed by single-byte text, 2 + 7 + 2 = 11 bytes; a
  // string without a section line; and a section and comment with just an empty line where the
  // string belongs.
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
      // The message names the file, so a user with several links can tell which one is bad.
      EXPECT_TRUE(e.description().contains(path));
    }
  }
  // A file that cannot be opened has its own error number, apart from the one for bad contents.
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
  // The string has no Provider, which selects SQLite, and Create=True lets the database file be
  // made on opening.
  link.connectionString = QStringLiteral("Data Source=%1/first.db;Create=True").arg(dir);
  link.write(udl);
  auto first = Connection::open(QStringLiteral("File Name=%1").arg(udl));
  first->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));
  first->Close();
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/first.db")));
  // Data Source beside File Name overrides the one in the file, while Create=True still comes from
  // the file; otherwise second.db could not be made. Had first.db been opened again, the CREATE
  // TABLE below would fail because T exists there.
  auto second = Connection::open(QStringLiteral("File Name=%1;Data Source=%2/second.db").arg(udl, dir));
  second->execute(QStringLiteral("CREATE TABLE T (X INTEGER)"));  // a new file: no clash with the first
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/second.db")));
}

}  // namespace
