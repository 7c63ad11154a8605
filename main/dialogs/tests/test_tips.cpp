// Tips of the day: the tips file, the next-tip number and its wrapping, the navigation
// buttons, the start-up step and the wizard offer.
#include "main/dialogs/DialogsState.h"
#include "main/dialogs/FQuickTip.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/tests/MainTestSupport.h"
#include "main/dialogs/QTips.h"
#include "main/infrastructure/StartupSettings.h"

#include "platform/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace qx::main::test {
namespace {

const QString kNoTips = "There are no tips to show.";

class TipsTest : public MainTest {
 protected:
  void TearDown() override {
    // The dialog lives on between calls, so it is deleted here to keep its state out of the next
    // test.
    UnloadQuickTip();
    qx::ui::clearModalHandlers();
    MainTest::TearDown();
  }

  static void writeTips(const QStringList& tips) {
    QFile f(GetTipsFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.fileName().toStdString();
    QString xml = "<?xml version=\"1.0\"?><Tips>";
    // The tips go into the XML unescaped, so a tip given here must not contain "<" or "&".
    for (const QString& t : tips) xml += "<Tip>" + t + "</Tip>";
    // The extra element under Tips shows that nothing but Tip elements is counted.
    f.write((xml + "<Other>not a tip</Other></Tips>").toUtf8());
  }

  template <typename T = QPushButton>
  static T* control(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  static QString tipText(QDialog* d) { return control<QLabel>(d, "lblTipText")->text(); }
};

TEST_F(TipsTest, TheTipsFileIsNamedByTheLocaleInTheInstallFolder) {
  EXPECT_EQ(GetTipsFileName(), installFolder() + "/QXTips409.xml");
  // No file has been written yet, and a load that fails counts as 0 tips.
  EXPECT_EQ(GetTipCount(), 0);
  writeTips({"a", "b"});
  EXPECT_EQ(GetTipCount(), 2);
}

// Start-up shows a tip; the buttons are clicked in turn; every text on view is noted.
TEST_F(TipsTest, TheButtonsWalkThroughTheTipsAndWrapAround) {
  struct Case {
    const char* what;
    QStringList tips;
    qint32 next;
    QStringList clicks;  // "next" or "prev"
    QStringList seen;
    bool navigation;
    qint32 nextAfter;
  };
  const QStringList three = {"Tip one", "Tip two", "Tip three"};
  // In "previous twice", number 2 shows Tip two and becomes 3. The first click takes off two,
  // shows Tip one and leaves 2; the second turns 2 into the count 3, shows Tip three and wraps to
  // 1. In "number beyond the tips", 5 finds no node, so the number restarts at 1 and the next
  // click shows Tip one. Without a file the number stays as it was.
  const QList<Case> cases = {
      {"next after the last", three, 3, {"next"}, {"Tip three", "Tip one"}, true, 2},
      {"previous from the last", three, 3, {"prev"}, {"Tip three", "Tip two"}, true, 3},
      {"previous twice", three, 2, {"prev", "prev"}, {"Tip two", "Tip one", "Tip three"}, true, 1},
      {"one tip", {"Only tip"}, 1, {}, {"Only tip"}, false, 1},
      {"number beyond the tips", three, 5, {"next"}, {kNoTips, "Tip one"}, true, 2},
      {"no file", {}, 2, {}, {kNoTips}, false, 2},
  };
  for (const Case& c : cases) {
    // Removed first, so that the case without a file does not read the tips of the case before.
    QFile::remove(GetTipsFileName());
    if (!c.tips.isEmpty()) writeTips(c.tips);
    startupSettings().gQTEnabled = true;
    startupSettings().gQTNextLine = c.next;
    QStringList seen;
    bool navigation = false;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      seen << tipText(d);
      // Noted before the clicks, when the state comes from the start-up step alone.
      navigation = control(d, "btnNextTip")->isEnabled() && control(d, "btnPrevTip")->isEnabled();
      EXPECT_FALSE(control(d, "btnYes")->isVisible());
      for (const QString& click : c.clicks) {
        // The dialog is already visible at this point, so the click changes its text and does not
        // open a second modal run.
        control(d, click == "next" ? "btnNextTip" : "btnPrevTip")->click();
        seen << tipText(d);
      }
      control(d, "btnClose")->click();
    });
    ShowTipsAtStartup();
    EXPECT_EQ(seen, c.seen) << c.what;
    EXPECT_EQ(navigation, c.navigation) << c.what;
    EXPECT_EQ(startupSettings().gQTNextLine, c.nextAfter) << c.what;
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << c.what;
  }
}

TEST_F(TipsTest, WithTipsOffStartUpShowsNoneButTheToolStillWorks) {
  writeTips({"Tip one", "Tip two"});
  startupSettings().gQTEnabled = false;
  startupSettings().gQTNextLine = 1;
  ShowTipsAtStartup();  // a dialog would be rejected at once under the offscreen platform
  EXPECT_EQ(engine->toolRequests, QStringList{"Enable QXIDM_9100 1"});
  EXPECT_EQ(dialogsState().gTipCount, 2);
  // Fetching a tip would have moved the number to 2, so the 1 shows that none was fetched.
  EXPECT_EQ(startupSettings().gQTNextLine, 1);

  QString seen;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    seen = tipText(d);
    control<QCheckBox>(d, "chkLoadTipsAtStartup")->click();  // ticks it: tips at start-up on
    control(d, "btnClose")->click();
  });
  // The dialog is first made here, after the setting was turned off, so its check box starts clear
  // and one click turns tips on.
  ShowNextTip();
  EXPECT_EQ(seen, "Tip one");
  EXPECT_TRUE(startupSettings().gQTEnabled);
}

TEST_F(TipsTest, TheSettingsLoadSetsTheCheckBox) {
  InstallTipsCheckBoxSetter();
  // The two passes take different ways. In the first no dialog exists during the load, so it takes
  // the setting when it is made; in the second it exists already and the setter changes its box.
  for (bool on : {false, true}) {
    startupSettings().gQTEnabled = on;
    SaveSettings();
    LoadSettings();
    EXPECT_EQ(control<QCheckBox>(QuickTipForm(), "chkLoadTipsAtStartup")->isChecked(), on);
  }
  // The setter is not held by the fixture, so it is removed for the tests that follow.
  setTipCheckBoxSetter({});
}

// The program installs no setter: the dialog, made after the settings load, shows the setting
// (the box said "off" while tips were on).
TEST_F(TipsTest, TheCheckBoxShowsTheLoadedSettingWhenTheDialogIsMadeLater) {
  setTipCheckBoxSetter({});
  for (bool on : {true, false, true}) {
    // Each pass needs a new dialog, because one made earlier would not read the setting again
    // without a setter.
    UnloadQuickTip();
    startupSettings().gQTEnabled = on;
    SaveSettings();
    // The value in memory is reversed after saving, so the expected one can come only from
    // LoadSettings.
    startupSettings().gQTEnabled = !on;
    LoadSettings();
    EXPECT_EQ(control<QCheckBox>(QuickTipForm(), "chkLoadTipsAtStartup")->isChecked(), on);
  }
}

TEST_F(TipsTest, TheWizardOfferAsksYesOrNoAndThenTheDialogShowsTipsAgain) {
  writeTips({"Tip one", "Tip two"});
  // ShowTipsAtStartup is not run in this test, so the count it would hold is set by hand.
  dialogsState().gTipCount = 2;
  startupSettings().gQTNextLine = 1;
  for (const char* answer : {"btnYes", "btnClose"}) {
    qx::ui::onNextModalDialog([&](QDialog* d) {
      auto* tip = static_cast<FQuickTip*>(d);
      EXPECT_FALSE(tip->DisplayTipAboutQXWizard());
      EXPECT_TRUE(control(d, "btnYes")->isVisible());
      for (const char* hidden : {"btnNextTip", "btnPrevTip"}) EXPECT_FALSE(control(d, hidden)->isVisible());
      EXPECT_FALSE(control<QCheckBox>(d, "chkLoadTipsAtStartup")->isVisible());
      EXPECT_EQ(control(d, "btnClose")->text(), "&No");
      EXPECT_TRUE(tipText(d).startsWith("Would you like to run the set-up wizard now?"));
      if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(d, QString(dir) + "/wizard.png");
      control(d, answer)->click();
    });
    // Making the literal a std::string compares the characters; comparing two char pointers would
    // compare addresses.
    EXPECT_EQ(OfferWizard(), answer == std::string("btnYes")) << answer;
  }
  // After two offers the same dialog must be back in its tips form, with the navigation on view
  // and the button named Close again.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    EXPECT_FALSE(control(d, "btnYes")->isVisible());
    EXPECT_TRUE(control(d, "btnNextTip")->isVisible());
    EXPECT_EQ(control(d, "btnClose")->text(), "&Close");
    if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(d, QString(dir) + "/tips.png");
    control(d, "btnClose")->click();
  });
  ShowNextTip();
  EXPECT_EQ(QuickTipForm()->windowTitle(), "Tip of the Day");
}

}  // namespace
}  // namespace qx::main::test
