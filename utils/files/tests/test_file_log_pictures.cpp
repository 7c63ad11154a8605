// QX_File_Utils log file (the log switch, once per object, appending lines) and pictures
// (BMP and JPEG loaded as they are, PNG and SVG converted through a fresh temporary file).
#include "utils/files/tests/FileUtilsTestSupport.h"
#include "utils/general/LibraryFolder.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/files/StdPicture.h"

#include "platform/com/Dispatch.h"
#include "platform/win/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using LogTest = FileUtilsTest;

void setLogSwitch(const char* value) { FakeNative::setValue("Modelhall", "Log", value); }

TEST_F(LogTest, LogSwitchDecidesTheLogFile) {
  const struct {
    QByteArray value;
    QString expected;
  } cases[] = {
      {"Y", libraryFolder() + QStringLiteral("/qxmodeler.log")},
      {"y, " + backslashed(under(QStringLiteral("Logs"))).toUtf8(), under(QStringLiteral("Logs/qxmodeler.log"))},
      {"Yes,\t" + under(QStringLiteral("Logs/")).toUtf8() + " ", under(QStringLiteral("Logs/qxmodeler.log"))},
      {"No," + under(QStringLiteral("Logs")).toUtf8(), QString()},
      {"", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.constData());
    setLogSwitch(c.value.constData());
    EXPECT_EQ(qx::com::makePtr<QX_File_Utils>()->QX_File_GetQxLogFile(), c.expected);
  }
  // No setting at all: no log.
  FakeNative::reset();
  EXPECT_EQ(qx::com::makePtr<QX_File_Utils>()->QX_File_GetQxLogFile(), QString());
}

TEST_F(LogTest, SwitchIsReadOncePerObject) {
  setLogSwitch("N");
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  EXPECT_EQ(files->QX_File_GetQxLogFile(), QString());
  setLogSwitch(("Y," + under(QStringLiteral("L"))).toUtf8().constData());
  EXPECT_EQ(files->QX_File_GetQxLogFile(), QString());
  EXPECT_FALSE(files->QX_File_WriteLog(QString(), QStringLiteral("dropped")));
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("L/qxmodeler.log"))));
  EXPECT_EQ(qx::com::makePtr<QX_File_Utils>()->QX_File_GetQxLogFile(), under(QStringLiteral("L/qxmodeler.log")));
}

TEST_F(LogTest, WriteLogAppendsDatedLines) {
  QDir().mkpath(under(QStringLiteral("L")));
  setLogSwitch(("Y," + under(QStringLiteral("L"))).toUtf8().constData());
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  EXPECT_TRUE(files->QX_File_WriteLog(QString(), QStringLiteral("first")));
  EXPECT_TRUE(files->QX_File_WriteLog(QString(), QStringLiteral("zweite Zeile äö")));
  const QString text = QString::fromUtf8(fileContent(under(QStringLiteral("L/qxmodeler.log"))));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - first")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - zweite Zeile äö")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("/"))) << lines[0].toStdString();  // the date
  EXPECT_EQ(lines[2], QString());
  // A file of the caller's; a folder that does not exist gives false.
  EXPECT_TRUE(files->QX_File_WriteLog(under(QStringLiteral("own.log")), QStringLiteral("x")));
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("own.log"))).isFile());
  EXPECT_FALSE(files->QX_File_WriteLog(under(QStringLiteral("none/own.log")), QStringLiteral("x")));
}

// Pictures: small images made by the test.
class PictureTest : public FileUtilsTest {
 protected:
  void SetUp() override {
    FileUtilsTest::SetUp();
    files = qx::com::makePtr<QX_File_Utils>();
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));  // transparent corner
    ASSERT_TRUE(saveIn(image, "pics.png/a.PNG", "PNG"));
    ASSERT_TRUE(saveIn(image, "b.bmp", "BMP"));
    ASSERT_TRUE(saveIn(image, "c.jpg", "JPEG"));
    // 200 by 100, its left half red, the rest transparent.
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
        "<rect x='0' y='0' width='100' height='100' fill='#ff0000'/></svg>";
    makeFile(under(QStringLiteral("d.svg")), svg);
    makeFile(under(QStringLiteral("e.svg01")), svg);
    makeFile(under(QStringLiteral("broken.svg")), "<svg");
    makeFile(under(QStringLiteral("text.txt")), "not a picture");
  }
  static bool saveIn(const QImage& image, const char* relative, const char* format) {
    const QString path = under(QString::fromLatin1(relative));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, format);
  }
  static QStringList intermediates() {
    return QDir(qx::win::GetTempPath()).entryList({QStringLiteral("qxpicture-*")}, QDir::Files);
  }
  Ptr<QX_File_Utils> files;
};

TEST_F(PictureTest, EachFormatLoads) {
  const struct {
    const char* file;
    qint16 type;
    QSize size;
  } cases[] = {
      {"pics.png/a.PNG", StdPicture::PICTYPE_BITMAP, {8, 6}},
      {"b.bmp", StdPicture::PICTYPE_BITMAP, {8, 6}},
      {"c.jpg", StdPicture::PICTYPE_BITMAP, {8, 6}},
      {"d.svg", StdPicture::PICTYPE_ENHMETAFILE, {200, 100}},
      {"e.svg01", StdPicture::PICTYPE_BITMAP, {200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const qx::com::ObjectRef ref = files->QX_File_LoadPicture(backslashed(under(QString::fromLatin1(c.file))));
    const Ptr<StdPicture> picture = ref.ptr<StdPicture>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Type(), c.type);
    EXPECT_EQ(picture->pixelSize(), c.size);
    EXPECT_EQ(picture->Width(), qRound(c.size.width() * 2540.0 / 96.0));
    // Late bound, as callers read a picture.
    EXPECT_EQ(qx::com::get(ref, "Type").toInt(), c.type);
  }
  // The PNG's transparent corner shows white in the bitmap, the rest stays blue.
  const QImage png = files->loadPicture2(under(QStringLiteral("pics.png/a.PNG")), false, 0, 0, 0, 0, 0)->image();
  EXPECT_EQ(QColor(png.pixel(0, 0)), QColor(Qt::white));
  EXPECT_EQ(QColor(png.pixel(3, 3)), QColor(0, 0, 255));
  // The metafile draws the red half.
  const QImage svg = files->loadPicture2(under(QStringLiteral("d.svg")), false, 0, 0, 0, 0, 0)->image();
  EXPECT_EQ(QColor(svg.pixel(50, 50)), QColor(255, 0, 0));
  EXPECT_TRUE(intermediates().isEmpty());
}

TEST_F(PictureTest, SvgBitmapKeepsTheAspectRatioAndFillsTheBackground) {
  const Ptr<StdPicture> kept = files->loadPicture2(under(QStringLiteral("e.svg01")), true, 100, 100, 0, 255, 0);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pixelSize(), QSize(100, 50));
  EXPECT_EQ(QColor(kept->image().pixel(20, 25)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(kept->image().pixel(80, 25)), QColor(0, 255, 0));
  // Without the aspect ratio the box is taken as it is.
  EXPECT_EQ(files->loadPicture2(under(QStringLiteral("e.svg01")), false, 40, 30, 0, 0, 0)->pixelSize(), QSize(40, 30));
  // A box with a side of 0 and the aspect kept: the picture's own size.
  EXPECT_EQ(files->loadPicture2(under(QStringLiteral("e.svg01")), true, 0, 30, 0, 0, 0)->pixelSize(), QSize(200, 100));
  // An ordinary SVG ignores size and colour: a metafile.
  EXPECT_EQ(files->loadPicture2(under(QStringLiteral("d.svg")), true, 10, 10, 0, 0, 0)->Type(),
            StdPicture::PICTYPE_ENHMETAFILE);
  EXPECT_TRUE(intermediates().isEmpty());
}

TEST_F(PictureTest, NoPictureGivesNothingAndLeavesNoFiles) {
  for (const char* file : {"text.txt", "broken.svg", "missing.png", "missing.bmp", "text.png.txt"}) {
    SCOPED_TRACE(file);
    if (QByteArray(file) == "text.png.txt") makeFile(under(QStringLiteral("text.png.txt")), "x");
    EXPECT_TRUE(files->QX_File_LoadPicture(under(QString::fromLatin1(file))).isNothing());
  }
  // A PNG file that has another name is not read by the plain loader.
  QFile::copy(under(QStringLiteral("pics.png/a.PNG")), under(QStringLiteral("renamed.dat")));
  EXPECT_TRUE(files->QX_File_LoadPicture(under(QStringLiteral("renamed.dat"))).isNothing());
  EXPECT_TRUE(intermediates().isEmpty());
}

TEST_F(PictureTest, ConversionNeverTouchesFilesBesideTheSource) {
  // Where a name made by replacing ".png" in the whole path would lead: another folder.
  makeFile(under(QStringLiteral("pics.bmp/a.bmp")), "precious");
  makeFile(under(QStringLiteral("pics.png/a.bmp")), "precious too");
  makeFile(under(QStringLiteral("d.emf")), "keep");
  EXPECT_FALSE(files->QX_File_LoadPicture(under(QStringLiteral("pics.png/a.PNG"))).isNothing());
  EXPECT_FALSE(files->QX_File_LoadPicture(under(QStringLiteral("d.svg"))).isNothing());
  EXPECT_EQ(fileContent(under(QStringLiteral("pics.bmp/a.bmp"))), QByteArray("precious"));
  EXPECT_EQ(fileContent(under(QStringLiteral("pics.png/a.bmp"))), QByteArray("precious too"));
  EXPECT_EQ(fileContent(under(QStringLiteral("d.emf"))), QByteArray("keep"));
  EXPECT_EQ(QDir(under(QStringLiteral("pics.png"))).entryList(QDir::Files).size(), 2);
  EXPECT_TRUE(intermediates().isEmpty());
}

}  // namespace
