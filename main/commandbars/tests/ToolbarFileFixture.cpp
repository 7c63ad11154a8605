/*
 * Sets up a toolbars folder under the install folder and helps tests write files there, put new
 * toolbars over separate command bars and read back tool names, XML and the log. The writing
 * helpers need the folder path that SetUp stores.
 */
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/infrastructure/ProgramState.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace qx::main::test {

void ToolbarFileTest::SetUp() {
  ToolbarTest::SetUp();
  folder = installFolder() + QStringLiteral("/toolbars");
  QDir().mkpath(folder);
  // A failed copy ends SetUp here, with the user file path and logging not yet set.
  ASSERT_TRUE(
      QFile::copy(binFolder() + QStringLiteral("/MenuExtension.xsd"), folder + QStringLiteral("/MenuExtension.xsd")));
  // Only the folder is made; the user file itself does not exist yet.
  QDir().mkpath(folder + QStringLiteral("/user"));
  engine->userToolbarFile = folder + QStringLiteral("/user/qxuser.tbf");
  state().gAppLogging = true;  // the log goes to the registered program folder
}

QString ToolbarFileTest::write(const QString& name, const QString& text) const {
  const QString path = folder + QStringLiteral("/") + name;
  QFile f(path);
  // A failed open marks the test as failed but does not stop it. Truncating means a second file of
  // the same name replaces the first.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text.toUtf8());
  return path;
}

QString ToolbarFileTest::definitionFile(const QString& tools, const QString& bands) const {
  // Both texts go in with one arg call, so a "%2" inside tools stays as it is.
  return write(QStringLiteral("qxmodeler.tbf"),
               QStringLiteral("<QXToolbar><QXTools>%1</QXTools><QXBands>%2</QXBands></QXToolbar>").arg(tools, bands));
}

qx::com::Ptr<QXToolbar> ToolbarFileTest::freshToolbar() {
  // The toolbar gets a bare pointer, so the list keeps these bars alive as long as the fixture.
  m_moreBars.append(qx::com::makePtr<qx::ui::CommandBars>());
  return qx::com::makePtr<QXToolbar>(m_moreBars.last().get());
}

QStringList ToolbarFileTest::bandToolNames(QXToolbarBand* band) {
  QStringList names;
  if (!band) return names;
  for (qint32 i = 0; i < band->Tools()->Count(); ++i) names << band->Tools()->itemAt(i)->name();
  return names;
}

QString ToolbarFileTest::log() { return readFile(logFileIn(installFolder())); }

qx::xml::Document ToolbarFileTest::loadXml(const QString& path) {
  qx::xml::Document doc = qx::xml::Document::create();
  EXPECT_TRUE(doc.load(path)) << path.toStdString();
  return doc;
}

QString base64Bitmap(const QColor& colour) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return QString::fromLatin1(bytes.toBase64());
}

}  // namespace qx::main::test
