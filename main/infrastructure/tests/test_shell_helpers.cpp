// The shell helpers: top-level windows, pictures from metafiles and from the icon sets,
// refreshing the browsers, usage counters, and opening mail drafts, documents and addresses
// through the desktop's handler (a stand-in that records its arguments).
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/Dispatch.h"
#include "platform/gfx/Metafile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VbSettings.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QThread>
#include <QWidget>

using namespace qx::main;
using namespace qx::main::test;

namespace fakeforms {

// Stand-ins of the browser windows, with the members the refresh calls; the others raise 438.
class FBrowse : public QWidget, public ClassicExplorerPane {
  Q_OBJECT
 public:
  int refreshes = 0;
  // Only this member works. A refresh that called another one would raise an error instead of
  // passing unnoticed.
  void RefreshAllTabs() override { ++refreshes; }
  QObject* ctlBrowse() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void NewRequested(qint32&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// The refresh test opens two of these, so that stopping after the first window found would show.
class FViewBrowser : public QWidget, public ViewsExplorerPane {
  Q_OBJECT
 public:
  int refreshes = 0;
  void RefreshViewBrowser() override { ++refreshes; }
  QObject* uctViewBrowserctl() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void SetFocusToBrowserTree() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void AutoRefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// Is no window itself and can be reached only through the FGeneric that hosts it.
// FrameworkBrowserControl is what marks it as a browser.
class QXBrowser : public qx::com::Object, public FrameworkBrowserControl {
  Q_OBJECT
 public:
  int refreshes = 0;
  void Init(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Refresh() override { ++refreshes; }
};

// Offers a Refresh by name but not the browser interface. Its counter must stay 0, which shows
// that the hosted object is chosen by its interface and not by its method names.
class OtherControl : public qx::com::Object {
  Q_OBJECT
 public:
  int refreshes = 0;
  Q_INVOKABLE void Refresh() { ++refreshes; }
};

class FGeneric : public QWidget, public GenericWindow {
  Q_OBJECT
 public:
  // One window of the refresh test leaves this empty, so a host without a control is met as well.
  qx::com::ObjectRef hosted;
  QObject* ctlUser() const override { return hosted.get(); }
  QString Title() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

}  // namespace fakeforms

namespace {

QString root() { return qx::test::testRoot(); }

// Waits (up to 10 s) for a file that a detached program writes.
bool waitForFile(const QString& path) {
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(path) && t.elapsed() < 10000) QThread::msleep(20);
  QThread::msleep(50);
  // Looks once more instead of assuming success, so running out of time gives false.
  return QFileInfo::exists(path);
}

// Replaces PATH by a folder that holds only the recording script, so the desktop's real handler
// cannot be started. PATH is put back in TearDown, because the environment is shared by the whole
// process.
class ShellHelpersTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // A desktop handler that writes its arguments, NUL-separated, to opened.bin.
    const QString bin = root() + "/handler";
    out = root() + "/opened.bin";
    // The script writes to a second name and then renames it, since waitForFile only looks whether
    // the file exists and could otherwise meet it half written. A NUL after each argument keeps
    // them apart whatever blanks or quotes they hold. The full path of mv is needed because PATH
    // no longer leads to it.
    qx::test::writeTextFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + out.toUtf8() +
                                                    ".part\" && /bin/mv \"" + out.toUtf8() + ".part\" \"" +
                                                    out.toUtf8() + "\"\n");
    // The script needs the read right as well, because its interpreter opens it as a file.
    QFile::setPermissions(bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    MainTest::TearDown();
  }
  // What the handler was given for one opening; empty when it was not started.
  QStringList opened(const std::function<bool()>& open, bool* result) {
    // The previous case's file must go first, or waitForFile would find it at once and return the
    // old arguments.
    QFile::remove(out);
    *result = open();
    // A refused opening starts no program, so there is nothing to wait ten seconds for.
    if (!*result) return {};
    // Success was reported but no handler ran; the marker makes the comparison fail with a
    // readable text.
    if (!waitForFile(out)) return {"<not started>"};
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    QStringList args;
    for (const QByteArray& a : f.readAll().split('\0')) args << QString::fromUtf8(a);
    // Every argument ends with a NUL, so the split leaves one empty piece behind the last: "a\0"
    // gives "a" and "". Only that piece is dropped, and an argument that is really empty stays.
    args.removeLast();
    return args;
  }
  // The edge length serves as the picture's identity: tests give each file another size and tell
  // from the width which one was loaded.
  void writeBitmap(const QString& name, int size) {
    QDir().mkpath(installFolder() + "/data/resources");
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(installFolder() + "/data/resources/" + name, "BMP"));
  }
  // Gives -1 for no picture, the same mark as in the table of icon sets.
  static qint32 widthOf(const qx::com::ObjectRef& picture) {
    return picture ? qx::com::get(picture, "Width").toInt() : -1;
  }
  // Converts pixels at 96 per inch to hundredths of a millimetre, 2540 per inch: 2 pixels are 52.9
  // and round to 53.
  static qint32 himetric(int pixels) { return qint32(std::lround(pixels * 2540.0 / 96.0)); }

  QString out;
  QByteArray oldPath;
};

}  // namespace

TEST_F(ShellHelpersTest, OpensMailDraftsAsOneArgument) {
  // Empty parts are left out together with their names, and whichever part comes first follows the
  // question mark. A mailto prefix is not added twice, whatever its case. Blanks, quotes and
  // semicolons are passed on unencoded.
  const struct {
    const char* address;
    const char* subject;
    const char* body;
    const char* url;
  } cases[] = {
      {"A", "", "Hi", "mailto:A?body=Hi"},
      {"A", "S", "B", "mailto:A?subject=S&body=B"},
      {"MAILTO:a@b.example", "", "", "MAILTO:a@b.example"},
      {"a@b.example", "Bug report", "it's \"broken\"; $(rm -rf x) `id`",
       "mailto:a@b.example?subject=Bug report&body=it's \"broken\"; $(rm -rf x) `id`"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    // A list of exactly one entry is expected: a command line put through a shell would be split
    // at the blanks and its substitutions carried out.
    EXPECT_EQ(opened([&] { return OpenMailTo(c.address, c.subject, c.body); }, &ok), QStringList{c.url});
    EXPECT_TRUE(ok) << c.url;
  }
  EXPECT_FALSE(QFileInfo::exists(root() + "/x"));
}

TEST_F(ShellHelpersTest, OpensDocumentsAndWebAddressesOnly) {
  qx::test::writeTextFile(root() + "/docs/-notes.txt", "x");
  // A web address needs a host, and a port, if there is a colon for one, must be a number. Colons
  // inside the brackets of an IPv6 host do not start a port, and a user name before the host does
  // not hide a bad one. Other schemes are refused, while a path passes if it exists. What is
  // accepted reaches the handler unchanged.
  const struct {
    QString target;
    QString given;  // what the handler gets; empty: refused
  } cases[] = {
      {"https://www.vantorin.example/modelhall/support", "https://www.vantorin.example/modelhall/support"},
      {"http://host:8080/a b?x=1;y", "http://host:8080/a b?x=1;y"},
      {root() + "/docs/-notes.txt", root() + "/docs/-notes.txt"},
      {root() + "/docs", root() + "/docs"},
      {"http://host:80x/", ""},          // a port that is no number
      {"http://host:/", ""},
      {"http://user@host:8o/", ""},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"https:///nohost", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"smb://server/share", ""},
      {"", ""},
      {root() + "/docs/missing.txt", ""},  // the shell refuses a missing document
  };
  for (const auto& c : cases) {
    bool ok = false;
    const QStringList given = opened([&] { return ShellOpen(c.target); }, &ok);
    // Refusal has two sides, a false result and no handler started, so both are checked.
    EXPECT_EQ(ok, !c.given.isEmpty()) << c.target.toStdString();
    EXPECT_EQ(given, c.given.isEmpty() ? QStringList() : QStringList{c.given}) << c.target.toStdString();
  }
  // Refusals are silent.
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(ShellHelpersTest, IconSetPictureFallsBackToThePlainNumber) {
  writeBitmap("blu1000.bmp", 2);
  writeBitmap("1000.bmp", 3);
  writeBitmap("1001.bmp", 4);
  writeBitmap("BLU1002.bmp", 5);  // only in the BLU set; found whatever the case on disk
  // The set's own file is tried first, then the one with the plain number: BLU 1001 has no file in
  // the set and gives the 4-pixel picture, while BLU 1003 has neither.
  const struct {
    const char* set;
    qint32 number;
    qint32 kind;
    int pixels;  // -1: none
  } cases[] = {
      {"BLU", 1000, 0, 2}, {"BLU", 1001, 0, 4}, {"BLU", 1002, 0, 5}, {"BLU", 1003, 0, -1},
      {"ORG", 1000, 0, 3}, {"ORG", 1002, 0, -1},                      // ORG: the plain number only
      {"GRN", 1000, 0, 3},                                            // a set without pictures
      {"BLU", 1000, 1, -1},                                           // no icon of that number
      {"BLU", 1000, 7, -1},                                           // no such kind
      {"../resources/1000", 1001, 0, 4},                              // no resource name: plain number
  };
  for (const auto& c : cases) {
    // The set is no parameter but shared startup state, so it must be in place before each load.
    startupSettings().gIconBase = c.set;
    EXPECT_EQ(widthOf(LoadIconSetPicture(c.number, c.kind)), c.pixels < 0 ? -1 : himetric(c.pixels))
        << c.set << " " << c.number;
  }
}

TEST_F(ShellHelpersTest, PictureTakesOverTheMetafile) {
  QPicture drawing;
  {
    QPainter p(&drawing);
    p.drawRect(0, 0, 40, 20);
  }
  const quint32 enhanced = qx::gfx::metafileFromPicture(drawing);
  const qx::com::ObjectRef own = CreatePictureFromHandle(enhanced, 0, 0, false);
  ASSERT_TRUE(own);
  EXPECT_EQ(qx::com::get(own, "Type").toInt(), 4);
  // The picture is still alive here, so the handle was given up when the picture was created, and
  // the caller must not use or free it afterwards.
  EXPECT_FALSE(qx::gfx::metafileInfo(enhanced).has_value());  // released with the picture

  const quint32 plain = qx::gfx::metafileFromPicture(drawing);
  const qx::com::ObjectRef sized = CreatePictureFromHandle(plain, 2540, 1270, true);
  ASSERT_TRUE(sized);
  // The size asked for comes back unchanged, in hundredths of a millimetre: one inch by half an
  // inch.
  EXPECT_EQ(qx::com::get(sized, "Width").toInt(), 2540);
  EXPECT_EQ(qx::com::get(sized, "Height").toInt(), 1270);

  // A zero handle and a spent one both give an empty reference and raise nothing, so callers have
  // to test the result.
  EXPECT_FALSE(CreatePictureFromHandle(0, 10, 10, true));
  EXPECT_FALSE(CreatePictureFromHandle(plain, 10, 10, true));  // already released
}

TEST_F(ShellHelpersTest, UsageCountersCountUnlessSwitchedOff) {
  const QString app = LocalString(55898);
  CountToolUsage("AppUse");
  CountToolUsage("AppUse");
  CountToolUsage("Exp17");
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "AppUse"), "2");
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "Exp17"), "1");

  qx::win::SaveSetting(app, "ToolUsage", "173", "many");
  CountToolUsage("173");  // not a number: left as it is
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "173"), "many");
  // The largest signed 32-bit number: the counter stays there instead of wrapping round to a
  // negative one.
  qx::win::SaveSetting(app, "ToolUsage", "174", "2147483647");
  CountToolUsage("174");
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "174"), "2147483647");

  engine->cepDisabled = true;
  CountToolUsage("AppUse");
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "AppUse"), "2");

  // Without a main window to ask, nothing is counted and nothing fails.
  setEngineCalls(nullptr);
  EXPECT_NO_THROW(CountToolUsage("AppUse"));
  EXPECT_EQ(qx::win::GetSetting(app, "ToolUsage", "AppUse"), "2");
}

TEST_F(ShellHelpersTest, TopLevelWindowsAndScreenDepth) {
  QWidget top;
  QWidget* panel = new QWidget(&top);
  QWidget* button = new QWidget(panel);
  // Declared after its parent and so destroyed before it. The other way round, the parent would
  // delete an object that lives on the stack.
  QWidget owned(&top, Qt::Tool);  // an owned top-level window is its own top
  const qx::win::HWND hTop = qx::ui::handleOf(&top);
  EXPECT_EQ(GetTopLevelWindow(qx::ui::handleOf(button)), hTop);
  EXPECT_EQ(GetTopLevelWindow(qx::ui::handleOf(panel)), hTop);
  EXPECT_EQ(GetTopLevelWindow(hTop), hTop);
  EXPECT_EQ(GetTopLevelWindow(qx::ui::handleOf(&owned)), qx::ui::handleOf(&owned));
  // A zero handle is answered with zero, without an error.
  EXPECT_EQ(GetTopLevelWindow(0), 0u);

  // The depth depends on the screen the test runs on, so only a positive number can be asked for.
  EXPECT_GT(GetScreenColourDepth(), 0);
}

TEST_F(ShellHelpersTest, RefreshReachesEveryBrowserWindow) {
  // None of these windows is ever shown, so the refresh has to find them by their existence and
  // not by their visibility.
  fakeforms::FBrowse classic;
  fakeforms::FViewBrowser views1, views2;
  fakeforms::FGeneric withBrowser, withOther, empty;
  // The test keeps its own references, so both counters can be read after the refresh.
  qx::com::Ptr<fakeforms::QXBrowser> browser(new fakeforms::QXBrowser);
  qx::com::Ptr<fakeforms::OtherControl> other(new fakeforms::OtherControl);
  withBrowser.hosted = qx::com::ObjectRef(browser);
  withOther.hosted = qx::com::ObjectRef(other);
  // Has none of the pane interfaces; the refresh must pass over it without an error.
  QWidget unrelated;

  RefreshAllBrowsers();
  // Exactly one refresh is expected, so a window reached by two routes would show as well.
  EXPECT_EQ(classic.refreshes, 1);
  EXPECT_EQ(views1.refreshes, 1);
  EXPECT_EQ(views2.refreshes, 1);
  EXPECT_EQ(browser->refreshes, 1);
  EXPECT_EQ(other->refreshes, 0);
}

#include "test_shell_helpers.moc"
