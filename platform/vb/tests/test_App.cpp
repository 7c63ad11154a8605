// The App object: where the running program is, its name and its version parts.
#include "platform/vb/App.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using qx::vb::App;

TEST(VbApp, PathNameAndVersion) {
  // The expected folder comes from the running executable, so the test holds wherever the build
  // puts it.
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  EXPECT_EQ(App::Path(), exe.absolutePath());
  EXPECT_FALSE(App::Path().endsWith(u'/'));
  // Ties the test to the name of its own binary: renaming the test target breaks this line.
  EXPECT_EQ(App::EXEName(), QStringLiteral("test_platform_vb"));

  QCoreApplication::setApplicationName(QStringLiteral("Modelhall"));
  EXPECT_EQ(App::Title(), QStringLiteral("Modelhall"));

  // Parts absent from the version count as 0, so "7" gives 7, 0, 0; the third part is read as the
  // revision.
  const struct {
    const char* version;
    int major, minor, revision;
  } versions[] = {{"7.2.15", 7, 2, 15}, {"7", 7, 0, 0}, {"", 0, 0, 0}};
  for (const auto& v : versions) {
    SCOPED_TRACE(v.version);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(v.version));
    EXPECT_EQ(App::Major(), v.major);
    EXPECT_EQ(App::Minor(), v.minor);
    EXPECT_EQ(App::Revision(), v.revision);
  }
}
