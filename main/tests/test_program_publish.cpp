// Tools > Publish as HTML in the real program: the sample open, the folder chosen in the
// program's own folder dialog, and the site the publisher writes there with the message that
// says where it went.
#include "main/tests/ProgramFixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QXmlStreamReader>

namespace qx::main::test {
namespace {

class ProgramPublishTest : public ProgramFixture {};

TEST_F(ProgramPublishTest, ToolsPublishAsHtmlWritesTheSiteIntoTheChosenFolder) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  const QString folder = qx::test::testRoot() + QStringLiteral("/published");
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  script[QStringLiteral("frmChooseFolder")] = [&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
  };
  QAction* publish = menuAction(window, "Tools", "Publish as HTML...");
  ASSERT_TRUE(publish && publish->isEnabled()) << menuDump(window);
  publish->trigger();
  settle(300);
  EXPECT_TRUE(dialogs.contains(QStringLiteral("frmChooseFolder"))) << dialogs.join(",").toStdString();
  ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/index.html")))
      << "messages: " << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.join(u'|').contains(QDir::toNativeSeparators(folder))) << messages.join(" | ").toStdString();

  // One page per diagram and definition besides the index, one picture per diagram; all parse.
  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  ASSERT_NE(ency, nullptr);
  const qsizetype diagrams = ency->store().find(engine::ItemFilter{1, 0, {}, 0}).size();
  const qsizetype definitions = ency->store().find(engine::ItemFilter{3, 0, {}, 0}).size();
  const QDir site(folder);
  EXPECT_EQ(site.entryList({QStringLiteral("*.html")}, QDir::Files).size(), diagrams + definitions + 1);
  EXPECT_EQ(site.entryList({QStringLiteral("*.svg")}, QDir::Files).size(), diagrams);
  for (const QString& name : site.entryList(QDir::Files)) {
    QFile f(site.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
  }
}

}  // namespace
}  // namespace qx::main::test
