// The About box: its texts from the engine's information texts and the program's strings, the
// legal sign of the language builds, the repository counts, the registry reader and the
// system-information button; the product icon of forms.
#include "main/dialogs/tests/DialogFakes.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/dialogs/FAbout.h"
#include "main/tests/MainTestSupport.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SystemResources.h"

#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <unistd.h>

namespace qx::main::test {
namespace {

using namespace qx::win;

// Puts fakes of the two engines and of the application into the program's state before each test,
// so the box reads known texts and counts.
class AboutTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    state().gServicesEngine = services;
    state().gImfEngine = imf;
    objectModelState().gApplication = application;
    // Three different percentages make a mixed-up kind visible in the text. Kind 0, for example,
    // gives (0 + 2) % 3 = 2, hence 40 + 20 = 60.
    setResourceMeter([](qint16 kind) -> qint16 { return qint16(40 + 10 * ((kind + 2) % 3)); });  // 1:40 2:50 0:60
    // Text 4 carries a NUL with junk behind it, while the expected details end that line at "Repo
    // [Main]": the box has to cut the text at the NUL.
    services->texts = {{1, "V9.1"}, {3, "Copyright line"}, {4, QString("Repo [Main]") + QChar(0) + "junk"},
                       {5, "Licence"}, {6, "alice"}, {7, "/data/repo.qxe"}, {8, "Modelhall Pro"}, {9, "Repo"},
                       {10, "Build 77"}};
    application->values = {{1, 12}, {2, 3}};
  }
  void TearDown() override {
    // The meter is set through a free function and not held by the fixture, so it is emptied here
    // to keep it from reaching later tests.
    setResourceMeter({});
    MainTest::TearDown();
  }

  template <typename T = QLabel>
  T* control(FAbout& box, const char* name) {
    T* w = box.findChild<T*>(name);
    // A missing control is reported by name and the helper goes on, because the ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(w) << name;
    return w;
  }

  static QStringList messages() {
    QStringList out;
    for (const MessageBoxRecord& r : MessageBoxService::recorded())
      out << QString("%1 [%2]").arg(r.request.text).arg(r.request.style);
    // The style follows the text in brackets, so that one string comparison checks both.
    return out;
  }

  static void setValue(const QString& key, const QString& name, DWORD type, const QByteArray& data) {
    HKEY k = 0;
    // A failed ASSERT leaves this helper only; the test that called it runs on.
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, key, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, name, type, data), ERROR_SUCCESS);
    RegCloseKey(k);
  }

  qx::com::Ptr<FakeServicesEngine> services = qx::com::makePtr<FakeServicesEngine>();
  qx::com::Ptr<FakeImfEngine> imf = qx::com::makePtr<FakeImfEngine>();
  qx::com::Ptr<FakeApplication> application = qx::com::makePtr<FakeApplication>();
};

// The line the fixture's meter leads to: kinds 1, 2 and 0 give the 40, 50 and 60 in this order.
const QString kMeterLine = "Free graphics resources: 40%   Free user-interface resources: 50%   Free system resources: 60%";

TEST_F(AboutTest, TheDetailsAreBuiltFromTheInformationTexts) {
  struct Case {
    const char* what;
    QMap<qint32, QString> changes;
    QMap<qint32, qint32> counts;
    QString details;
  };
  // Empty texts 4 and 6 are shown as "(none)", while empty texts 5, 7 and 10 lose their lines
  // altogether. A count line depends on whether the application answers the item, not on its
  // value: a count of 0 still gets its line, and an item missing from the map gets none.
  const QList<Case> cases = {
      {"every text", {}, {{1, 12}, {2, 3}},
       "Encyclopedia: Repo [Main]\r\nUser: alice\r\nCopyright line\r\n/data/repo.qxe\r\nLicence\r\nBuild 77\r\n" +
           kMeterLine + "\r\nCached definitions: 12\r\nCached diagrams: 3\r\n"},
      {"empty texts", {{4, ""}, {6, ""}, {5, ""}, {7, ""}, {10, ""}}, {},
       "Encyclopedia: (none)\r\nUser: (none)\r\nCopyright line\r\n" + kMeterLine + "\r\n"},
      {"one count", {{10, ""}}, {{2, 0}},
       "Encyclopedia: Repo [Main]\r\nUser: alice\r\nCopyright line\r\n/data/repo.qxe\r\nLicence\r\n" + kMeterLine +
           "\r\nCached diagrams: 0\r\n"},
  };
  // Kept aside so that each case starts from the fixture's texts, without the changes of the case
  // before.
  const QMap<qint32, QString> texts = services->texts;
  for (const Case& c : cases) {
    services->texts = texts;
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) services->texts[it.key()] = it.value();
    application->values = c.counts;
    FAbout box;
    // Activation is called directly, so the box is filled without being shown.
    box.Form_Activate();
    EXPECT_EQ(box.sessionText(), c.details) << c.what;
    EXPECT_EQ(box.windowTitle(), "About Modelhall Repo") << c.what;
    EXPECT_EQ(control(box, "lblTitle")->text(), "Modelhall Pro");
    EXPECT_EQ(control(box, "lblVersion")->text(), "V9.1");
  }
}

TEST_F(AboutTest, TheResourceLineShowsCountsWhereTheSystemKeepsThem) {
  // The first count alone picks the form of the line: 1 and 0 still give the counts, while 0 and 7
  // give the percentages.
  EXPECT_EQ(AboutResourceLine(5, 7, 1, 2, 3), "Graphics objects: 5   User-interface objects: 7");
  EXPECT_EQ(AboutResourceLine(1, 0, 1, 2, 3), "Graphics objects: 1   User-interface objects: 0");
  EXPECT_EQ(AboutResourceLine(0, 7, 1, 2, 3),
            "Free graphics resources: 1%   Free user-interface resources: 2%   Free system resources: 3%");
}

TEST_F(AboutTest, AsianBuildsWriteTheLegalSignAsText) {
  struct Case {
    const char* build;
    QString sign;
    int disclaimerPoints;
  };
  // With the empty build name the language checks answer 0, and the sign stays the character 0xA9.
  // The four named builds expect "(c)" instead, and of these the two Chinese ones also expect the
  // disclaimer at 10 points rather than 7.
  for (const Case& c : {Case{"", QString(QChar(0xA9)), 7}, Case{"Japanese", "(c)", 7}, Case{"Korean", "(c)", 7},
                        Case{"OldChinese", "(c)", 10}, Case{"NewChinese", "(c)", 10}}) {
    imf->build = c.build;
    FAbout box;
    box.Form_Activate();
    EXPECT_EQ(control(box, "lblDescription")->text(), c.sign + " 1998-2026 Vantorin. All rights reserved.") << c.build;
    EXPECT_EQ(control(box, "lblDisclaimer")->font().pointSize(), c.disclaimerPoints) << c.build;
  }
}

TEST_F(AboutTest, AFailingCountEndsTheActivationWithWhatWasFilled) {
  // Item 2 raises an error after item 1 has been answered, so the text is expected to stop behind
  // the definitions line.
  application->failingItem = 2;
  FAbout box;
  auto* tabs = control<QTabWidget>(box, "SSTab1");
  // Starting on the second tab makes the switch to the details observable: index 1 stays after the
  // failure, and index 0 follows the run that succeeds.
  tabs->setCurrentIndex(1);
  box.Form_Activate();
  EXPECT_TRUE(box.sessionText().endsWith(kMeterLine + "\r\nCached definitions: 12\r\n"));
  EXPECT_EQ(tabs->currentIndex(), 1);  // not switched to the details
  // An override cursor applies to the whole application, so one left behind by the failed run
  // would stay on view after it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  application->failingItem = 0;
  // The same box is activated again, which shows that the failure leaves nothing that blocks a
  // later run.
  box.Form_Activate();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), "Details");
  EXPECT_EQ(tabs->tabText(1), "Credits");
}

TEST_F(AboutTest, RegistryValuesAreReadAsText) {
  const QString key = "SOFTWARE\\Vantorin\\Test";
  setValue(key, "Text", REG_SZ, regStringData("/opt/tools"));
  // The expandable string is expected back as it is stored, with %HOME% not replaced.
  setValue(key, "Expand", REG_EXPAND_SZ, regStringData("%HOME%/x"));
  setValue(key, "Number", REG_DWORD, regDwordData(260));
  setValue(key, "Bytes", REG_BINARY, QByteArray("\x01\x02", 2));
  setValue(key, "Huge", REG_SZ, regStringData(QString(2000, 'x')));
  struct Case {
    QString key, name;
    bool read;
    QString value;
  };
  const QList<Case> cases = {
      {key, "Text", true, "/opt/tools"}, {key, "Expand", true, "%HOME%/x"}, {key, "Number", true, "260"},
      {key, "Bytes", true, "before"},  // another type leaves the text
      {key, "Huge", false, ""},         // longer than the reader's buffer
      {key, "Missing", false, ""},      {key + "\\Nope", "Text", false, ""},
  };
  FAbout box;
  for (const Case& c : cases) {
    // The text set beforehand tells a value left alone from one that was emptied: the binary value
    // keeps "before", while the failed reads clear it.
    QString value = "before";
    EXPECT_EQ(box.GetKeyValue(HKEY_LOCAL_MACHINE, c.key, c.name, value), c.read) << c.name.toStdString();
    EXPECT_EQ(value, c.value) << c.name.toStdString();
  }
}

TEST_F(AboutTest, AMachineKeyIsReadWithoutWriteAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  setValue("SOFTWARE\\Vantorin\\Test", "Number", REG_DWORD, regDwordData(260));
  const QString hive = registryHiveFile(HKEY_LOCAL_MACHINE);
  const QString dir = QFileInfo(hive).absolutePath();
  QFile::setPermissions(hive, QFileDevice::ReadOwner);
  // With the folder closed to writing as well, no file can be created or replaced beside the hive,
  // so a reader that needs to write anything there would fail.
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  FAbout box;
  QString value;
  EXPECT_TRUE(box.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin\\Test", "Number", value));
  EXPECT_EQ(value, "260");
  // The write permissions come back at the end, so that later changes to the hive and its folder
  // work again.
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::setPermissions(hive, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(AboutTest, TheSystemInformationToolIsFoundByPathOrByFolder) {
  const QString key = "SOFTWARE\\Vantorin\\System Information";
  const QString folder = QDir::tempPath() + "/sysinfo";
  QDir().mkpath(folder);
  // The 64 in brackets is the message box style that messages() puts behind the text.
  const QString failure = "The system information tool could not be started. [64]";
  struct Case {
    const char* what;
    QString path, folderValue;
    bool toolInFolder;
    bool started;
  };
  const QList<Case> cases = {
      {"nothing registered", "", "", false, false},
      {"folder without the tool", "", folder, false, false},
      {"folder with the tool", "", folder, true, true},
      {"path of a missing program", folder + "/none", "", false, false},
      {"path of a program", "/bin/true", "", false, true},
  };
  for (const Case& c : cases) {
    // The key is deleted for each case, because a path or folder left from the case before would
    // decide this one.
    HKEY root = 0;
    RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", &root);
    RegDeleteTree(root, "System Information");
    RegCloseKey(root);
    if (!c.path.isEmpty()) setValue(key, "Path", REG_SZ, regStringData(c.path));
    if (!c.folderValue.isEmpty()) setValue(key, "Folder", REG_SZ, regStringData(c.folderValue));
    // QFile::copy does not overwrite an existing file, and the case without the tool needs it
    // gone, so the old copy is removed first.
    QFile::remove(folder + "/MSINFO32.EXE");
    if (c.toolInFolder) {
      // A program that ends at once and opens no window takes the tool's place.
      QFile::copy("/bin/true", folder + "/MSINFO32.EXE");
      QFile::setPermissions(folder + "/MSINFO32.EXE", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    MessageBoxService::reset();
    FAbout box;
    box.findChild<QPushButton*>("cmdSysInfo")->click();
    // A successful start is recognised by silence: no message box has been recorded.
    EXPECT_EQ(messages(), c.started ? QStringList() : QStringList{failure}) << c.what;
  }
}

TEST_F(AboutTest, TheBoxIsShownModallyAndClosedWithOK) {
  bool sawTitle = false;
  // The handler is set up first because ShowAboutBox does not return until the dialog closes; the
  // click on OK inside the handler is what ends it.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* box = static_cast<FAbout*>(d);
    box->Form_Activate();
    sawTitle = box->findChild<QLabel*>("lblTitle")->text() == "Modelhall Pro";
    if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(d, QString(dir) + "/about.png");
    d->findChild<QPushButton*>("cmdOK")->click();
  });
  ShowAboutBox();
  EXPECT_TRUE(sawTitle);
  // No handler left waiting means that the dialog was really run and took the one set above.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
}

TEST_F(AboutTest, FormsGetTheProductIcon) {
  QWidget owner;
  auto* form = new QWidget(&owner, Qt::Window);  // owned by `owner`
  SetFormIcon(form, "QX", false);
  EXPECT_FALSE(form->windowIcon().isNull());
  // Equal cache keys mean that two icons share the same data. Without the application flag the
  // owner's icon must differ from the form's; with the flag both must be the same icon.
  EXPECT_TRUE(owner.windowIcon().cacheKey() != form->windowIcon().cacheKey());
  SetFormIcon(form, "QX", true);  // the owning window too
  EXPECT_EQ(owner.windowIcon().cacheKey(), form->windowIcon().cacheKey());
}

}  // namespace
}  // namespace qx::main::test
