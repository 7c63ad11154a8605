// The one road from a report's link to its sub-report file: bare file names in the report's
// folder are followed (an existing file whose name differs in case is found); paths, "..",
// drives, and files that lead out of the folder through a link on disk are refused.
#include "main/display/ReportLinks.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<r/>");
}

TEST(ReportLinks, BareNamesInTheFolderOnly) {
  const QString root = qx::test::testRoot() + QStringLiteral("/links");
  const QString folder = root + QStringLiteral("/reports");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/nested")));
  touch(folder + QStringLiteral("/Sub.xml"));
  touch(root + QStringLiteral("/outside.xml"));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside.xml"), folder + QStringLiteral("/escape.xml")));
  const QString canonicalFolder = QDir(folder).canonicalPath();

  struct Row {
    const char* what;
    QString folder;
    QString href;
    QString expected;  // empty: refused
  };
  const QList<Row> rows = {
      {"exact name", folder, QStringLiteral("Sub.xml"), canonicalFolder + QStringLiteral("/Sub.xml")},
      {"name in another case", folder, QStringLiteral("sub.XML"), canonicalFolder + QStringLiteral("/Sub.xml")},
      {"backslash folder form", QString(folder).replace(u'/', u'\\'), QStringLiteral("Sub.xml"),
       canonicalFolder + QStringLiteral("/Sub.xml")},
      {"missing file still in the folder", folder, QStringLiteral("gone.xml"),
       canonicalFolder + QStringLiteral("/gone.xml")},
      {"parent by backslash", folder, QStringLiteral("..\\outside.xml"), QString()},
      {"parent by slash", folder, QStringLiteral("../outside.xml"), QString()},
      {"sub-folder", folder, QStringLiteral("nested/x.xml"), QString()},
      {"absolute path", folder, root + QStringLiteral("/outside.xml"), QString()},
      {"drive", folder, QStringLiteral("C:outside.xml"), QString()},
      {"dot dot", folder, QStringLiteral(".."), QString()},
      {"dot", folder, QStringLiteral("."), QString()},
      {"empty href", folder, QString(), QString()},
      {"no folder (a report given as text)", QString(), QStringLiteral("Sub.xml"), QString()},
      {"link on disk leading out", folder, QStringLiteral("escape.xml"), QString()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const LinkedReportPath got = ResolveLinkedReport(r.folder, r.href);
    EXPECT_EQ(got.path, r.expected);
    EXPECT_EQ(got.ok(), !r.expected.isEmpty());
    EXPECT_EQ(got.reason.isEmpty(), got.ok()) << "a refusal says why";
  }
}

}  // namespace
}  // namespace qx::main::test
