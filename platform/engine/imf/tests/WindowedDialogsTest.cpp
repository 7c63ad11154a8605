// The engine's dialogs as windows, answered as a user would.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/engine/imf/WindowedDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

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

// The login and open windows of the dialog component, created by its class id as the program
// creates it.
TEST_F(EngineTest, LoginAndOpenWindowsAnswerWhatTheUserEntered) {
  setConnectionDialogs(std::make_shared<WindowedConnectionDialogs>());
  const qx::com::Ptr<qx::com::Object> dialogs =
      qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}"));
  const QString shot = qx::test::testRoot() + QStringLiteral("/login.png");
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* auditId = d->findChild<QLineEdit*>(QStringLiteral("auditId"));
    EXPECT_TRUE(auditId->isReadOnly());  // the audit id offered is fixed
    // A required password that is missing keeps the window open.
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("message"))->text().isEmpty());
    d->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("typed"));
    qx::ui::saveScreenshot(d, shot);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  QVariantList login{false, true, QStringLiteral("SAMPLE"), QString(), QString()};
  EXPECT_TRUE(qx::com::call(dialogs, "LoginDialog", login).toBool());
  EXPECT_EQ(login[2].toString(), QStringLiteral("SAMPLE"));
  EXPECT_EQ(login[3].toString(), QStringLiteral("typed"));
  EXPECT_TRUE(QFile::exists(shot));

  qx::ui::onNextModalDialog([&](QDialog* d) {
    d->findChild<QRadioButton*>(QStringLiteral("optFile"))->setChecked(true);
    d->findChild<QLineEdit*>(QStringLiteral("filePath"))->setText(ency);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  QVariantList open{0, QString(), QString(), 0, 0, 0, 263};
  EXPECT_EQ(qx::com::call(dialogs, "OpenEncyDialog", open).toInt(), kOpenEncyExisting);
  EXPECT_EQ(open[2].toString(), QStringLiteral("UDL=%1|Provider=SQLite;Data Source=%1").arg(ency));
  EXPECT_EQ(open[5].toInt(), 2);

  // A reopen of a named encyclopedia is answered without a window; a cancelled one answers 0.
  QVariantList reopen{0, ency, QString(), 0, 0, 0, 256};
  EXPECT_EQ(qx::com::call(dialogs, "OpenEncyDialog", reopen).toInt(), kOpenEncyExisting);
  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  QVariantList cancelled{0, ency, QString(), 0, 0, 0, 263};
  EXPECT_EQ(qx::com::call(dialogs, "OpenEncyDialog", cancelled).toInt(), kOpenEncyCancel);
  setConnectionDialogs(nullptr);
}

// A location handed to the open window that names no encyclopedia is shown with the reason, as
// the window's OK button gives it; a connection string is shown without its password.
TEST_F(EngineTest, TheOpenWindowSaysWhyTheLocationItWasGivenDoesNotOpen) {
  setConnectionDialogs(std::make_shared<WindowedConnectionDialogs>());
  const qx::com::Ptr<qx::com::Object> dialogs =
      qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}"));
  const QString missing = qx::test::testRoot() + QStringLiteral("/nowhere/e.qxe");
  const struct {
    const char* name;
    QString initial;
    QString filePath;
    QString message;
  } cases[] = {
      {"a missing file", missing, missing, missing + QStringLiteral(" does not exist.")},
      {"a connection string", QStringLiteral("Provider=SQLOLEDB;Server=s;Password=LEAK"), QString(),
       QStringLiteral("\"Provider=SQLOLEDB;Server=s\" is not an encyclopedia.")},
      {"a folder to start in", qx::test::testRoot(), QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      shown = true;
      EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("filePath"))->text(), c.filePath);
      EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("message"))->text(), c.message);
      d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    QVariantList open{0, c.initial, QString(), 0, 0, 0, 256};  // taken without asking, if it could be
    EXPECT_EQ(qx::com::call(dialogs, "OpenEncyDialog", open).toInt(), kOpenEncyCancel);
    EXPECT_TRUE(shown);
  }
  setConnectionDialogs(nullptr);
}

// A start with a frame window asks the user through windows (the engine's dialogs and the
// login, open and workspace dialogs) and the end takes them away again; a start without a
// frame, a quiet one, or dialogs a host installed before the start keep what they had.
TEST(ServicesStartUp, AStartWithAFrameAsksThroughWindows) {
  struct Case {
    const char* name;
    qint32 frame;
    bool quiet;
    bool installedBefore;
    bool windowed;
  };
  const Case cases[] = {
      {"frame", 7, false, false, true},
      {"no frame", 0, false, false, false},
      {"quiet", 7, true, false, false},
      {"installed before", 7, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineObjects();
    EngineSession::instance().quietMode = c.quiet;
    const auto before = std::make_shared<QuietConnectionDialogs>();
    if (c.installedBefore) setConnectionDialogs(before);
    auto services = qx::com::makePtr<ServicesEngine>();
    qint32 menu = 0;
    services->QXObjStart(c.frame, c.frame, QString(), menu);
    EXPECT_EQ(dynamic_cast<WindowedConnectionDialogs*>(&connectionDialogs()) != nullptr, c.windowed);
    if (c.installedBefore) EXPECT_EQ(&connectionDialogs(), before.get());
    if (c.windowed) {
      EXPECT_NE(dynamic_cast<WindowedEngineDialogs*>(&engineDialogs()), nullptr);
      // The login window comes up through the dialog component, as the program's login asks.
      bool shown = false;
      qx::ui::onNextModalDialog([&](QDialog* d) {
        shown = true;
        d->reject();
      });
      QVariantList login{true, true, QString(), QString(), QString()};
      EXPECT_FALSE(qx::com::call(qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}")),
                                 "LoginDialog", login)
                       .toBool());
      EXPECT_TRUE(shown);
    }
    services->QXObjEnd();
    EXPECT_EQ(dynamic_cast<WindowedConnectionDialogs*>(&connectionDialogs()), nullptr);
    EXPECT_EQ(dynamic_cast<WindowedEngineDialogs*>(&engineDialogs()), nullptr);
    setConnectionDialogs(nullptr);
    EngineSession::instance().quietMode = false;
  }
  resetEngineObjects();
}

// The pen pickers: the user's pen comes back with cancel 0; a cancel (or no window at all, as in
// the quiet mode) gives cancel 1 and the start values back.
TEST_F(EngineTest, ThePenPickerAnswersWithThePenTheUserChose) {
  auto services = qx::com::makePtr<ServicesEngine>();
  qint32 cancel = -7, style = -7, colour = -7, enabled = -7;
  // Quiet: no dialog, the start values.
  EXPECT_EQ(services->ShowPenPicker2(1, 2 | 48, 0x0000FF, true, cancel, style, colour, enabled), 0);
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(style, 2 | 48);
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_EQ(enabled, 1);

  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  qx::ui::onNextModalDialog([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "frmPenPicker");
    auto* kind = d->findChild<QComboBox*>(QStringLiteral("cboStyle"));
    auto* width = d->findChild<QComboBox*>(QStringLiteral("cboWidth"));
    ASSERT_TRUE(kind && width);
    EXPECT_EQ(kind->currentIndex(), 2);  // the start style is shown
    EXPECT_EQ(width->currentIndex(), 1);
    kind->setCurrentIndex(1);
    width->setCurrentIndex(3);
    d->findChild<QCheckBox*>(QStringLiteral("chkColorEnabled"))->setChecked(false);
    qx::ui::onNextModalDialog([](QDialog* colours) {
      auto* picker = qobject_cast<QColorDialog*>(colours);
      ASSERT_TRUE(picker);
      picker->setCurrentColor(QColor(0x10, 0x20, 0x30));
      picker->accept();
    });
    d->findChild<QPushButton*>(QStringLiteral("cmdColor"))->click();
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  EXPECT_EQ(services->ShowPenPicker2(1, 2 | 48, 0x0000FF, true, cancel, style, colour, enabled), 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(style, 1 | 128);
  EXPECT_EQ(colour, 0x302010);
  EXPECT_EQ(enabled, 0);

  // Without the colour offered, the colour stays; the first picker has no colour switch.
  qx::ui::onNextModalDialog([](QDialog* d) {
    EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("cmdColor"))->isVisibleTo(d));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  EXPECT_EQ(services->ShowPenPicker(0, 3, 0x00FF00, cancel, style, colour), 0);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(style, 3);
  EXPECT_EQ(colour, 0x00FF00);

  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  EXPECT_EQ(services->ShowPenPicker(1, 4, 0x123456, cancel, style, colour), 0);
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(style, 4);
  EXPECT_EQ(colour, 0x123456);
  setEngineDialogs(nullptr);
}

TEST_F(EngineTest, TheReportEditorAnswersWithTheQueryTheUserTyped) {
  auto services = qx::com::makePtr<ServicesEngine>();
  QString edited = QStringLiteral("kept");
  // Quiet: no editor, cancelled, the caller's text unchanged.
  EXPECT_EQ(services->EditInternalReportExt(0, 1, 0, "\tWHERE a\r\n", edited, 32768), 0);
  EXPECT_EQ(edited, QStringLiteral("kept"));

  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  qx::ui::onNextModalDialog([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "frmReportQuery");
    auto* text = d->findChild<QPlainTextEdit*>(QStringLiteral("txtQuery"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("\tWHERE a\n"));  // shown with plain line ends
    text->setPlainText(QStringLiteral("\tWHERE a\n\tWHERE b\n"));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  EXPECT_EQ(services->EditInternalReportExt(0, 1, 0, "\tWHERE a\r\n", edited, 32768), 1);
  EXPECT_EQ(edited, QStringLiteral("\tWHERE a\r\n\tWHERE b\r\n"));

  // The longest query asked for; a cancel keeps the caller's text.
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QPlainTextEdit*>(QStringLiteral("txtQuery"))->setPlainText(QStringLiteral("abcdef"));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  EXPECT_EQ(services->EditInternalReportExt(0, 1, 0, "", edited, 4), 1);
  EXPECT_EQ(edited, QStringLiteral("abcd"));
  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  EXPECT_EQ(services->EditInternalReportExt(0, 1, 0, "x", edited, 32768), 0);
  EXPECT_EQ(edited, QStringLiteral("abcd"));
  setEngineDialogs(nullptr);
}

// Compare for Merge on the sample through the merge component, its windows worked by a user: the
// merge dialog offers the two workspaces without the options of a started merge, and the
// comparison window heads what a merge of the proposal into the top workspace would take.
TEST_F(EngineTest, CompareForMergeChoosesTheWorkspacesAndShowsWhatAMergeWouldTake) {
  setConnectionDialogs(std::make_shared<WindowedConnectionDialogs>());
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  const auto merge = qx::com::createObject(QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}"));
  bool optionsShown = true;
  QString heading, title;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    EXPECT_EQ(d->objectName(), QStringLiteral("frmWorkspaceMerge"));
    optionsShown = d->findChild<QLineEdit*>(QStringLiteral("mergeName"))->isVisible() ||
                   d->findChild<QCheckBox*>(QStringLiteral("cloneMode"))->isVisible();
    auto* a = d->findChild<QComboBox*>(QStringLiteral("workspaceA"));
    auto* b = d->findChild<QComboBox*>(QStringLiteral("workspaceB"));
    a->setCurrentIndex(a->findText(QStringLiteral("Master\\Returns Proposal")));
    b->setCurrentIndex(b->findText(QStringLiteral("Master")));
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  qx::ui::onNextModalDialog([&](QDialog* d) {
    title = d->windowTitle();
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("differences"));
    if (tree && tree->topLevelItemCount() > 0) heading = tree->topLevelItem(0)->text(0);
    d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
  });
  QVariant result, first, value;
  qx::com::call(merge, "MergeCommand3", {qx::com::byRef(result), qx::com::byRef(first), 0, qx::com::byRef(value), false, 1});
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_FALSE(optionsShown);
  EXPECT_EQ(title, QStringLiteral("Compare for Merge"));
  EXPECT_TRUE(heading.startsWith(QStringLiteral("A merge of \"Returns Proposal\" into \"Master\" would take %1 item(s)")
                                     .arg(first.toInt())))
      << heading.toStdString();
  setConnectionDialogs(nullptr);
  setEngineDialogs(nullptr);
}
