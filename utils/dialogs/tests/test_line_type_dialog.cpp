// The dialog component's text measuring and its line-type picker: the width of a text in a
// window's font (0 for a handle that is no window), and the picker over a copy of the sample
// encyclopedia, worked as a user would: the line types its rules allow for the request's
// symbol types, the answer for a chosen type, a cancel, and a request that is not one.
#include "utils/dialogs/XmlCommandDialog.h"

#include "platform/com/ComError.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/xml/Document.h"
#include "testsupport/TestEnvironment.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace qx::utils::test {
namespace {

// Drops the number of each pair and keeps the order, so the tests below can check for line types
// by name.
QStringList names(const QList<QPair<qint32, QString>>& types) {
  QStringList list;
  for (const auto& t : types) list << t.second;
  return list;
}

TEST(XmlCommandDialogMeasure, WidthOfTextInTheWindowsFont) {
  QWidget window;
  QFont font = window.font();
  // A size set on the window itself tells its font apart from a default one, provided the default
  // is not 20 points as well.
  font.setPointSize(20);
  window.setFont(font);
  qint32 hdc = qint32(qx::ui::handleOf(&window));
  // Both results start at -1, which no measurement gives, so a call that left them unwritten would
  // fail the comparisons below.
  qint32 hFont = 0, width = -1, height = -1;
  QString text = QStringLiteral("Default Style A");
  XmlCommandDialog dialog;
  dialog.GDIP_MeasureString(hdc, hFont, text, width, height);
  EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(text));
  EXPECT_EQ(height, QFontMetrics(font).height());
  EXPECT_GT(width, 0);

  // The variables still hold the positive results of the first call, so the zeros expected next
  // show that a failed measurement writes both of them.
  qint32 stale = 987654;
  dialog.GDIP_MeasureString(stale, hFont, text, width, height);
  EXPECT_EQ(width, 0) << "a handle that is no window cannot be measured";
  EXPECT_EQ(height, 0);
}

// Gives each test a newly opened encyclopedia of its own, because the pickable line types are read
// from the one EngineState instance and not passed in.
class LineTypeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString copy = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    // QFile::copy does not overwrite, so a file left by an earlier run would make the copy fail.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), copy));
    // The copy takes over the permissions of its source, so a read-only sample would otherwise
    // give a read-only copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("ALICE");
    qx::engine::Error err;
    ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(copy, options, &err)) << err.message.toStdString();
  }
  // Runs even when an assertion in SetUp fails. A dialog handler that was never used must be
  // cleared here, or it would answer a dialog of a later test.
  void TearDown() override {
    qx::ui::clearModalHandlers();
    qx::engine::EngineState::instance().closeEncyclopedia();
  }
};

TEST_F(LineTypeDialogTest, OffersTheLineTypesTheRulesAllow) {
  // An empty list of symbol types sets no restriction, and this result is the full set the
  // narrower answers are compared with.
  const QStringList all = names(XmlCommandDialog::PickableLineTypes({}));
  ASSERT_TRUE(all.contains(QStringLiteral("Sequence Flow")));
  ASSERT_TRUE(all.contains(QStringLiteral("Data Association")));
  const QStringList tasks = names(XmlCommandDialog::PickableLineTypes({QStringLiteral("Task"), QStringLiteral("Task")}));
  EXPECT_TRUE(tasks.contains(QStringLiteral("Sequence Flow")));
  EXPECT_LT(tasks.size(), all.size());
  const QStringList data =
      names(XmlCommandDialog::PickableLineTypes({QStringLiteral("Task"), QStringLiteral("Data Object")}));
  EXPECT_TRUE(data.contains(QStringLiteral("Data Association")));
  EXPECT_FALSE(data.contains(QStringLiteral("Sequence Flow")));
  // An unknown symbol type empties the answer even next to a known one; it is not skipped.
  EXPECT_TRUE(XmlCommandDialog::PickableLineTypes({QStringLiteral("No Such Type"), QStringLiteral("Task")}).isEmpty());
}

TEST_F(LineTypeDialogTest, AnswersTheChosenTypeOrNothing) {
  XmlCommandDialog dialog;
  const QString request = QStringLiteral(
      "<picklinetype hwnd=\"0\" mode=\"1\" mode2=\"3\" Sym1=\"Task\" Sym2=\"Data Object\" Def1=\"Task\" >"
      "<Connections/></picklinetype>");
  qint32 offered = 0;
  // The handler has to be in place before ExecuteXmlCommand, which returns only after the modal
  // dialog has closed. It writes offered by reference, so the count can be checked after the call.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>(QStringLiteral("lstLineTypes"));
    offered = list->count();
    list->setCurrentRow(0);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  const QString answer = dialog.ExecuteXmlCommand(request);
  EXPECT_GT(offered, 0);
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(answer)) << answer.toStdString();
  const qint32 chosen = doc.documentElement().getAttribute(QStringLiteral("symTypeNum")).toInt();
  // Row 0 was chosen in the dialog, so this also ties the order of the list to the order of
  // PickableLineTypes for the same two symbols.
  EXPECT_EQ(chosen, XmlCommandDialog::PickableLineTypes({QStringLiteral("Task"), QStringLiteral("Data Object")}).first().first);
  EXPECT_EQ(doc.documentElement().getAttribute(QStringLiteral("explicitSubTypeIndex")), QStringLiteral("0"));

  // A cancel is answered with an empty string, not with an XML element that lacks a choice.
  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  EXPECT_EQ(dialog.ExecuteXmlCommand(request), QString());

  // The first text cannot be parsed; the second is well-formed but its root element is not a known
  // request. Both must raise the same error, and a call that returns normally is reported by
  // ADD_FAILURE.
  for (const QString& bad : {QStringLiteral("not xml"), QStringLiteral("<c hWnd='0'/>")}) {
    try {
      dialog.ExecuteXmlCommand(bad);
      ADD_FAILURE() << bad.toStdString();
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), qx::com::E_INVALIDARG);
    }
  }
}

}  // namespace
}  // namespace qx::utils::test
