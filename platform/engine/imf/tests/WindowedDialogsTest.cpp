// The engine's dialogs as windows, answered as a user would.
#include "ImfFixture.h"

#include "ModalDialogs.h"
#include "WindowedDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qx::engine;
using namespace qx::engine::test;

TEST_F(EngineTest, TheDefinitionEditorSavesWhatTheUserChanged) {
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  const QString shot = qx::test::testRoot() + QStringLiteral("/editor.png");
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* description = d->findChild<QPlainTextEdit*>(QStringLiteral("property:Description"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->toPlainText(), "A person or company that buys from us.");
    description->setPlainText(QStringLiteral("Changed in the editor"));
    qx::ui::saveScreenshot(d, shot);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  run({{"QXEditDefinition", {"@id:Customer", 0}, 0},
       {"QXGetAttribute", {"@H:Customer", "Description", "", 100}, 0, {{2, "Changed in the editor"}}},
       {"QXGetAttribute", {"@H:Customer", "Expected Rows", "", 100}, 0, {{2, "25000"}}}});
  EXPECT_TRUE(QFile::exists(shot));
  EXPECT_TRUE(host.members().contains("EditDefinitionPostOK"));
}

TEST_F(EngineTest, ACancelledEditorChangesNothing) {
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Renamed"));
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  run({{"QXEditDefinition", {"@id:Customer", 0}, 0}, {"QXFindDefinition", {0, "Customer", 30, 0}, 0, {{3, "@id:Customer"}}}});
  EXPECT_FALSE(host.members().contains("EditDefinitionPostOK"));
}

TEST_F(EngineTest, ANewDefinitionIsNamedInADialog) {
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Courier"));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); });
  qint32 id = 0;
  EXPECT_EQ(createAndEditDefinition(30, QString(), &id), 0);
  EXPECT_EQ(id, idOf(kDefinitionClass, QStringLiteral("Courier")));
}
