// Reserved file names: the built-in list with its patterns, "ReservedFiles.cfg" in the
// install folder (new names appended to the XML, repeats ignored, a malformed file ignored),
// and the temporary files and folders the library hands out.
#include "native/testsupport/NativeTestSupport.h"
#include "native/files/ReservedFiles.h"
#include "native/files/TempData.h"

#include "platform/win/EventLog.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace qx::native;
using namespace qx::native::test;

namespace {
using ReservedFilesTest = NativeTest;
}

// Matching ignores case and takes either slash. A pattern covers the whole name from its start:
// "qxprp12.bin" fits "QXPRP*.BIN", "xqxprp1.bin" does not. A folder's content is reserved at any
// depth, but not the bare folder name "images".
TEST_F(ReservedFilesTest, BuiltInNamesAndPatterns) {
  struct Case {
    const char* name;
    bool reserved;
  } cases[] = {
      {"qxprops.cfg", true},         {"QXPROPS.CFG", true},         {"qxmodeler.ini", true},
      {"QXPRP.BIN", true},           {"qxprp12.bin", true},         {"other.bin", false},
      {"xqxprp1.bin", false},        {"images\\a.png", true},       {"images/a.png", true},
      {"my images\\a.png", false},   {"Framework\\deep\\x", true},  {"Property Set\\p", true},
      {"usrmatrx.xml", true},        {"user.ini", false},           {"images", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsReservedFileName(c.name), c.reserved);
  }
  qx::xml::Document xml = qx::xml::Document::create();
  ASSERT_TRUE(xml.loadXML(ReservedFilesAsXML()));
  // The count of built-in entries; ConfigurationFileAddsNames builds its own count and positions
  // on it, so a new built-in name changes both tests.
  EXPECT_EQ(xml.selectNodes("ReservedFiles/ReservedFile").length(), 22);
  // The XML keeps the spelling of the list, upper case included, although matching ignores case.
  EXPECT_EQ(xml.selectSingleNode("ReservedFiles/ReservedFile[3]").getAttribute("Name"), "QXPRP*.BIN");
}

TEST_F(ReservedFilesTest, ConfigurationFileAddsNames) {
  // A raw string, so the single backslashes reach the file as they are written here.
  writeFile(installFolder() + "ReservedFiles.cfg", R"(<ReservedFiles>
  <ReservedFile Name="qxmodeler.ini"/>
  <ReservedFile Name="Custom.dat"/>
  <ReservedFile Name="reports\*.rpt"/>
  <ReservedFile Name="folder\"/>
  <ReservedFile Name=""/>
</ReservedFiles>)");
  unloadLibraryState();  // the list is read when the library loads
  EXPECT_TRUE(IsReservedFileName("custom.DAT"));
  EXPECT_TRUE(IsReservedFileName("reports\\x.rpt"));
  EXPECT_FALSE(IsReservedFileName("folder\\x"));  // no "*": reserves nothing
  EXPECT_FALSE(IsReservedFileName("folder\\"));
  qx::xml::Document xml = qx::xml::Document::create();
  ASSERT_TRUE(xml.loadXML(ReservedFilesAsXML()));
  const auto all = xml.selectNodes("ReservedFiles/ReservedFile");
  // Five entries are in the file; the repeated "qxmodeler.ini" and the empty name drop out, so 22
  // + 3 = 25.
  ASSERT_EQ(all.length(), 25);  // the repeated name adds nothing
  // Positions count from 0, so 22 is the first entry after the built-in ones; added names follow
  // in file order.
  EXPECT_EQ(all.item(22).getAttribute("Name"), "Custom.dat");
  // Listed in the XML even though it reserves nothing.
  EXPECT_EQ(all.item(24).getAttribute("Name"), "folder\\");
}

TEST_F(ReservedFilesTest, MalformedConfigurationIsIgnored) {
  // Set up before the reload, because the entry is logged while the list is being read.
  qx::win::RecordingEventLog log;
  writeFile(installFolder() + "ReservedFiles.cfg", "<ReservedFiles><ReservedFile Name=");
  unloadLibraryState();
  EXPECT_TRUE(IsReservedFileName("qxmodeler.mst"));
  EXPECT_FALSE(IsReservedFileName("custom.dat"));
  ASSERT_EQ(log.entries().size(), 1);
  EXPECT_TRUE(log.entries().first().message.contains("ReservedFiles.cfg"));
}

TEST_F(ReservedFilesTest, AConfigurationThatIsNoRegularFileIsNotRead) {
  // A FIFO would hold up the library's load waiting for a writer; a device would never end.
  const QString path = installFolder() + "ReservedFiles.cfg";
  for (const bool fifo : {true, false}) {
    // Clears the FIFO of the first round; mkfifo and QFile::link both fail when the path already
    // exists.
    QFile::remove(path);
    if (fifo) ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else ASSERT_TRUE(QFile::link("/dev/zero", path));
    // A new log in each round, so that the count of one holds for the link as well as for the
    // FIFO.
    qx::win::RecordingEventLog log;
    unloadLibraryState();
    EXPECT_TRUE(IsReservedFileName("qxmodeler.mst"));
    ASSERT_EQ(log.entries().size(), 1);
    // The message names the path in the install folder, not the device the link points to.
    EXPECT_TRUE(log.entries().first().message.contains(path + "\" is not a regular file"))
        << log.entries().first().message.toStdString();
  }
}

TEST_F(ReservedFilesTest, TemporaryFilesAndFolders) {
  const QString temp = TemporaryFolderPath(true);
  EXPECT_EQ(temp, GetSpecialFolderPath(QXSF_QXLocalAppDataTemp));
  // Six characters are passed, but only the first three, "qxt", end up in the file name.
  const QString file = TemporaryFileName("", "qxtemp", false);
  ASSERT_FALSE(file.isEmpty());
  EXPECT_EQ(QFileInfo(file).absolutePath() + "/", temp);
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith("qxt"));
  EXPECT_TRUE(QFile::exists(file));
  // The first file still exists, so its name is taken and the same request has to yield another.
  EXPECT_NE(TemporaryFileName("", "qxtemp", false), file);

  // Not registered for deletion: autoDelete is off, and the delay flag alone does not register it.
  const QString plain = CreateTempFolderEx("work", "", false, false, true);
  EXPECT_EQ(plain, temp + "work/");
  EXPECT_EQ(CreateTempFolderEx("work", "", false, false, true), plain);  // the existing one
  // "work" exists by now, so asking for a unique folder gives a new name that starts with "work_".
  const QString unique = CreateTempFolderEx("work", "", true, true, false);
  EXPECT_TRUE(unique.startsWith(temp + "work_"));
  EXPECT_TRUE(QDir(unique).exists());
  const QString below = CreateTempFolderEx("x", qx::test::testRoot() + "/parent", false, true, true);
  EXPECT_EQ(below, qx::test::testRoot() + "/parent/x/");
  // Deletes the two folders made with autoDelete, whichever way their delay flag was set, and
  // leaves "work" in place.
  unloadLibraryState();
  EXPECT_FALSE(QDir(unique).exists());  // registered although the delay flag was off
  EXPECT_FALSE(QDir(below).exists());
  EXPECT_TRUE(QDir(plain).exists());
}
