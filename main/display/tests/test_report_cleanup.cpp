// The clean-up of report files on real files in the test's temporary tree: breadth-first over
// the links, each file once, cycles ending, other link types logged, nothing deleted outside
// the temporary folder when asked, the extract file of a report given as text (only in the
// temporary folder, whatever folder the text names), and names that would lead out of a
// report's folder refused.
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;

// Calls DeepDeleteReportXML on reports written to disk, then compares which files are left and
// what the log says. The fixture asks FileUtilsObject for the temporary folder, adds a second
// folder to stand for any other place, and switches logging on so that refusals can be counted.
// One test walks a small graph of linked files from a single start. The other runs a table of
// paths and report texts against one set of files, written anew before each row because a row may
// delete them.
const QString kNs = QStringLiteral(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");

// Puts all links into one item, each with the same type. An empty list gives a well-formed report
// without links, used as a leaf. Names go in unescaped, so they must not hold XML special
// characters.
QString linksReport(const QStringList& hrefs, const QString& type = QStringLiteral("simple")) {
  QString links;
  for (const QString& h : hrefs)
    links += QStringLiteral("<QXLink xlink:type=\"%1\" xlink:href=\"%2\"/>").arg(type, h);
  return QStringLiteral("<QXReport Name=\"R\"%1><QXLevel Number=\"1\"><QXItem>%2</QXItem></QXLevel></QXReport>")
      .arg(kNs, links);
}

class ReportCleanupTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    temp = call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 259, false}).toString();
    // Stops the test here: with an empty folder the next line would make temp "/", and the tests
    // would write and delete at the root of the drive.
    ASSERT_FALSE(temp.isEmpty());
    if (!temp.endsWith(u'/') && !temp.endsWith(u'\\')) temp += u'/';
    QDir().mkpath(temp);
    elsewhere = qx::test::testRoot() + QStringLiteral("/elsewhere/");
    QDir().mkpath(elsewhere);
    logFolder = qx::test::testRoot() + QStringLiteral("/log");
    QDir().mkpath(logFolder);
    writeSetting(MainSection(), QStringLiteral("Log"), QStringLiteral("y,") + logFolder);
  }
  // Returns void because ASSERT_TRUE needs it; a failed open leaves only this helper. The parent
  // folder must exist already.
  static void write(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
  // Reads the log afresh at each call. A log that cannot be opened gives empty text, so the
  // expectations on its messages fail.
  QString logText() const {
    QFile f(logFolder + QStringLiteral("/qxmodeler.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // With file true, report is a path; with false it is the XML itself. A new object per call keeps
  // state in the object from reaching the next row.
  static void deepDelete(const QString& report, bool file, bool onlyTemp) {
    call(qx::com::createObject(QStringLiteral("QXModeler.QXDisplay")), "DeepDeleteReportXML", {report, file, onlyTemp});
  }

  // temp and elsewhere end in a separator because the tests append file names directly; logFolder
  // does not.
  QString temp, elsewhere, logFolder;
};

TEST_F(ReportCleanupTest, LinkedFilesInTheTemporaryFolderAreDeletedOnceEach) {
  write(temp + QStringLiteral("main.xml"),
        linksReport({QStringLiteral("a.xml"), QStringLiteral("A.XML"), QStringLiteral("b.xml"),
                     QStringLiteral("../outside.xml"), QStringLiteral("..\\outside.xml")}));
  write(temp + QStringLiteral("a.xml"), linksReport({QStringLiteral("b.xml"), QStringLiteral("main.xml")}));
  write(temp + QStringLiteral("c.xml"), linksReport({}));
  // A real file one level above the folder, so its survival shows a refusal and not merely a wrong
  // name.
  write(temp + QStringLiteral("../outside.xml"), linksReport({}));
  // A link of another type, and a link without its attributes.
  write(temp + QStringLiteral("b.xml"),
        QStringLiteral("<QXReport%1><QXLink xlink:type=\"extended\" xlink:href=\"c.xml\"/><QXLink/></QXReport>").arg(kNs));

  deepDelete(temp + QStringLiteral("main.xml"), true, true);

  for (const char* gone : {"main.xml", "a.xml", "b.xml"})
    EXPECT_FALSE(QFile::exists(temp + QString::fromLatin1(gone))) << gone;
  EXPECT_TRUE(QFile::exists(temp + QStringLiteral("c.xml"))) << "a link that is not simple is not followed";
  EXPECT_TRUE(QFile::exists(temp + QStringLiteral("../outside.xml"))) << "nothing outside the folder";
  const QString log = logText();
  EXPECT_TRUE(log.contains(QStringLiteral("Display: DeepDeleteReportXMLInner: Unexpected error 1")));
  EXPECT_TRUE(log.contains(QStringLiteral("Display: DeepDeleteReportXMLInner: Unexpected error 2")));
  // a.xml, A.XML and the second link to b.xml must add no failed load of their own, or the count
  // would exceed 1.
  EXPECT_EQ(log.count(QStringLiteral("Display: DeepDeleteReportXMLInner: Failed to load xml")), 1)
      << "the cycle back to main.xml is walked once, then ends";
  EXPECT_EQ(log.count(QStringLiteral("is not followed")), 2) << "both escaping links refused";
}

TEST_F(ReportCleanupTest, PermissionAndExtractFiles) {
  struct Row {
    const char* what;
    QString report;
    bool file;
    bool onlyTemp;
    QStringList deleted;  // files expected gone, of those written below
  };
  // The folder is empty and %1 stays open, to be filled with a file name in each row that uses it.
  const QString extractHeader =
      QStringLiteral("<QXReport><QXReportHeader ExtractFile_Folder=\"\" ExtractFile_Name=\"%1\"/></QXReport>");
  const QString foreignHeader =
      QStringLiteral("<QXReport%1><QXReportHeader ExtractFile_Folder=\"%2\" ExtractFile_Name=\"r.xml\"/>"
                     "<QXLink xlink:type=\"simple\" xlink:href=\"s.xml\"/></QXReport>")
          .arg(kNs, elsewhere);
  const QList<Row> rows = {
      {"a report elsewhere, only in the temporary folder: nothing", elsewhere + QStringLiteral("r.xml"), true, true, {}},
      {"a report elsewhere, anywhere: it and its link", elsewhere + QStringLiteral("r.xml"), true, false,
       {elsewhere + QStringLiteral("r.xml"), elsewhere + QStringLiteral("s.xml")}},
      {"a report without a folder, only in the temporary folder: nothing", QStringLiteral("r.xml"), true, true, {}},
      {"the extract file of a report text, only in the temporary folder", extractHeader.arg(QStringLiteral("x.csv")),
       false, true, {temp + QStringLiteral("x.csv")}},
      {"the extract file of a report text, anywhere", extractHeader.arg(QStringLiteral("x.csv")), false, false,
       {temp + QStringLiteral("x.csv")}},
      {"an extract name leading out of the folder", extractHeader.arg(QStringLiteral("../x.csv")), false, false, {}},
      {"an extract name with a folder", extractHeader.arg(QStringLiteral("sub/x.csv")), false, false, {}},
      {"a report text without a header: nothing", QStringLiteral("<QXReport/>"), false, false, {}},
      {"a report text naming the temporary folder: its extract file",
       QStringLiteral("<QXReport><QXReportHeader ExtractFile_Folder=\"%1\" ExtractFile_Name=\"x.csv\"/></QXReport>")
           .arg(temp),
       false, false, {temp + QStringLiteral("x.csv")}},
      // The folder comes from the text itself: a report from elsewhere would have any file deleted.
      {"a report text naming another folder, anywhere: nothing of it", foreignHeader, false, false, {}},
      {"a report text naming another folder, only in the temporary folder: nothing", foreignHeader, false, true, {}},
  };
  // The order matters: mid(2, 3) below picks indexes 2 to 4, the three plain data files, while the
  // reports are written one by one.
  const QStringList files = {elsewhere + QStringLiteral("r.xml"), elsewhere + QStringLiteral("s.xml"),
                             temp + QStringLiteral("x.csv"), temp + QStringLiteral("../x.csv"),
                             temp + QStringLiteral("sub/x.csv"), temp + QStringLiteral("r.xml")};
  QDir().mkpath(temp + QStringLiteral("sub"));
  // Makes the bare name "r.xml" point at an existing file in the temporary folder, so the row
  // without a folder has something it could wrongly delete.
  QDir::setCurrent(temp);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    write(elsewhere + QStringLiteral("r.xml"), linksReport({QStringLiteral("s.xml")}));
    write(elsewhere + QStringLiteral("s.xml"), linksReport({}));
    write(temp + QStringLiteral("r.xml"), linksReport({}));
    for (const QString& f : files.mid(2, 3)) write(f, QStringLiteral("data"));
    deepDelete(r.report, r.file, r.onlyTemp);
    // Checks both directions: a file listed in the row must be gone, the others must remain. Paths
    // in deleted must be spelt exactly as in files, since they are compared as text.
    for (const QString& f : files) EXPECT_EQ(QFile::exists(f), !r.deleted.contains(f)) << f.toStdString();
  }
  // Read once after the loop, so this is a total over all rows.
  EXPECT_EQ(logText().count(QStringLiteral("is not the temporary folder: nothing of the report is deleted")), 2);
}

}  // namespace
}  // namespace qx::main::test
