// The feedback dialog (categories, the opt-in choice, OK and Cancel, the links' failures) and
// the auto-refresh question.
#include "main/dialogs/FAutoRefreshOpt.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/shell/UsageReport.h"
#include "main/shell/frmFeedback.h"

#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/VbSettings.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qx::main::test {
namespace {

// Removes modal handlers that a test did not use up, so that none of them answers a dialog of a
// later test.
class FeedbackTest : public MainTest {
 protected:
  void TearDown() override {
    qx::ui::clearModalHandlers();
    MainTest::TearDown();
  }
  // The default "<absent>" separates a key that does not exist from one stored with an empty text.
  static QString startup(const QString& key) { return GetUsageSetting("Startup", key, "<absent>"); }
  static QStringList entries(frmFeedback& form) {
    QStringList texts;
    auto* list = form.findChild<QListWidget*>("lstCategory");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
};

}  // namespace

TEST_F(FeedbackTest, TheCategoriesKeepTheirNumbersWhenTheProgrammeEntryIsLeftOut) {
  struct Case {
    bool disabled;
    QList<int> entryIds;
    QList<int> categoryForRow;
  };
  // The category belongs to the entry and not to its row. With entry 302 left out, row 0 must
  // answer category 1 and row 1 category 2, the same numbers these entries have in the full list.
  const QList<Case> cases = {{false, {302, 308, 300}, {0, 1, 2}}, {true, {308, 300}, {1, 2}}};
  for (const Case& c : cases) {
    engine->cepDisabled = c.disabled;
    frmFeedback form;
    QStringList expected;
    for (int id : c.entryIds) expected << LocalString(id);
    EXPECT_EQ(entries(form), expected) << c.disabled;
    EXPECT_EQ(form.visibleCategory(), c.categoryForRow.first()) << "first entry selected at load";
    auto* list = form.findChild<QListWidget*>("lstCategory");
    // The rows are taken from last to first because row 0 is already selected at load; this way
    // each step changes the selection.
    for (int row = int(c.categoryForRow.size()) - 1; row >= 0; --row) {
      list->setCurrentRow(row);
      EXPECT_EQ(form.visibleCategory(), c.categoryForRow[row]) << c.disabled << " row " << row;
    }
  }
  // Two empty texts would also compare equal, so this makes sure the comparison above had
  // something to compare.
  EXPECT_FALSE(LocalString(302).isEmpty());
}

TEST_F(FeedbackTest, TheChoiceShownFollowsTheStoredAnswerExactly) {
  // A capital T alone means yes; a small t and a missing answer both leave No selected.
  const QList<std::pair<QString, bool>> cases = {{"T", true}, {"F", false}, {"t", false}, {"", false}};
  for (const auto& [stored, yes] : cases) {
    // The empty case stands for no stored answer, so the section is deleted instead of an empty
    // text being saved.
    if (stored.isEmpty())
      qx::win::DeleteSetting(LocalString(55898), QString("Startup"));
    else
      SaveUsageSetting("Startup", "CEP", stored);
    frmFeedback form;
    EXPECT_EQ(form.findChild<QRadioButton*>("optYes")->isChecked(), yes) << stored.toStdString();
    EXPECT_EQ(form.findChild<QRadioButton*>("optNo")->isChecked(), !yes) << stored.toStdString();
  }
}

TEST_F(FeedbackTest, OkWritesTheChoiceAndOnlyTheFirstTimeTheIdAndADateThirteenDaysBack) {
  // Read once, so that the date checks below count from the same day.
  const QDate today = QDate::currentDate();
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QRadioButton*>("optYes")->click();
    if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(d, QString(dir) + "/feedback.png");
    d->findChild<QPushButton*>("cmdOK")->click();
  });
  ShowFeedbackDialog();
  EXPECT_EQ(startup("CEP"), "T");
  const QString id = startup("CEPID");
  // Eight digits with no leading zero, that is 10000000 to 99999999.
  EXPECT_TRUE(QRegularExpression("^[1-9][0-9]{7}$").match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(startup("CEPDate"), today.addDays(-13).toString("yyyy-MM-dd"));
  // The first report goes out on the first load at least a day later.
  EXPECT_FALSE(UsageReportDue(today));
  // The stored date lies 13 days back, so today the gap is 13 days and no report is due; tomorrow
  // it is 14 and one is.
  EXPECT_TRUE(UsageReportDue(today.addDays(1)));

  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QRadioButton*>("optNo")->click();
    d->findChild<QPushButton*>("cmdOK")->click();
  });
  // A date that the dialog would not write itself replaces the first one, so that an unwanted
  // second write would show.
  SaveUsageSetting("Startup", "CEPDate", "2026-01-02");
  ShowFeedbackDialog();
  EXPECT_EQ(startup("CEP"), "F");
  EXPECT_EQ(startup("CEPID"), id);
  EXPECT_EQ(startup("CEPDate"), "2026-01-02");
}

TEST_F(FeedbackTest, CancelWritesNothingEvenWhenNothingIsSet) {
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QRadioButton*>("optYes")->click();
    d->findChild<QPushButton*>("cmdCancel")->click();
  });
  ShowFeedbackDialog();
  // An empty optional means that the whole section is missing, which is stricter than checking
  // single keys.
  EXPECT_FALSE(qx::win::GetAllSettings(LocalString(55898), "Startup").has_value());
}

TEST_F(FeedbackTest, LinksThatCannotBeOpenedTellTheUserAndTheDialogStays) {
  // No desktop handler on the path: every opening fails.
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(QDir::tempPath() + "/no-handler-here"));
  frmFeedback form;
  form.lblMoreInfo_Click();
  form.lblTSLink_Click();
  form.lblEmailLink_Click();
  // PATH belongs to the whole process, so it is put back before the checks and before other tests
  // run.
  qputenv("PATH", oldPath);
  QStringList shown;
  for (const auto& r : qx::win::MessageBoxService::recorded()) {
    shown << r.request.text;
    EXPECT_EQ(r.request.style, qx::win::vbExclamation);
    EXPECT_EQ(r.request.title, LocalString(55022));
  }
  // The messages are expected in the order of the clicks: the first two links share text 313, and
  // the e-mail link has its own, 312.
  EXPECT_EQ(shown, (QStringList{LocalString(313), LocalString(313), LocalString(312)}));
  EXPECT_EQ(form.result(), 0);
}

TEST_F(FeedbackTest, TheAutoRefreshAnswerIsYesUnlessNoIsTheLastChoice) {
  struct Case {
    QStringList clicks;
    bool answer;
  };
  // No click at all keeps the Yes selected at load; the third case shows that a No can be taken
  // back before OK.
  const QList<Case> cases = {{{}, true}, {{"Option_No"}, false}, {{"Option_No", "Option_Yes"}, true}};
  for (const Case& c : cases) {
    FAutoRefreshOpt form;
    EXPECT_EQ(form.windowTitle(), ProductTitle() + LocalString(554));
    EXPECT_TRUE(form.findChild<QRadioButton*>("Option_Yes")->isChecked());
    qx::ui::onNextModalDialog([&c](QDialog* d) {
      for (const QString& name : c.clicks) d->findChild<QRadioButton*>(name)->click();
      if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(d, QString(dir) + "/autorefresh.png");
      d->findChild<QPushButton*>("OKButton")->click();
    });
    qx::ui::showModal(&form);
    EXPECT_EQ(form.AutoRefresh(), c.answer) << c.clicks.join(",").toStdString();
    // The answer must also be readable by name through Qt's property system, with the same value
    // as the method gives.
    EXPECT_EQ(form.property("AutoRefresh").toBool(), c.answer);
  }
}

}  // namespace qx::main::test
