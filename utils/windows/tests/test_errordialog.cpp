// The error dialog as QX_ErrorHelper shows it: its three layouts, the details area, the help
// (button and F1), driven through its widgets.
#include "utils/windows/QX_ErrorHelper.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Twips.h"

#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::ui::pixelsX;
using qx::ui::pixelsY;

namespace {

using ErrorDialogTest = UiTest;

// What a test reads off the shown dialog.
struct Seen {
  // The texts are copied out of the widgets, because the tests compare them after Display has
  // returned and the dialog is closed.
  QString caption, numberLine, description, details;
  bool icon = false, numberVisible = false, descriptionVisible = false, withIcon = false, withoutIcon = false;
  bool helpVisible = false, detailsEnabled = false, frameVisible = false;
  // All of these are pixels. The two expected values are worked out from the positions of other
  // widgets, so the tests hold however many lines the description wraps to.
  int detailsLeft = 0, buttonTop = 0, expectedButtonTop = 0, clientHeight = 0, expectedHeight = 0, clientWidth = 0;
};

// Must run while the dialog is on screen: isVisible of a child is false whenever its window is
// hidden, so a later call would report every widget as invisible.
Seen look(QDialog* d) {
  Seen s;
  s.caption = d->windowTitle();
  auto* lblError = child<QLabel>(d, "lblError");
  auto* lblDescription = child<QLabel>(d, "lblDescription");
  auto* ok = child<QPushButton>(d, "cmdOK");
  auto* details = child<QPushButton>(d, "cmdDetails");
  s.numberLine = lblError->text();
  s.description = lblDescription->text();
  s.details = child<QPlainTextEdit>(d, "txtDetails")->toPlainText();
  s.icon = child<QLabel>(d, "Picture1")->isVisible();
  s.numberVisible = lblError->isVisible();
  s.descriptionVisible = lblDescription->isVisible();
  s.withIcon = child<QLabel>(d, "lblErrorWithIcon")->isVisible();
  s.withoutIcon = child<QLabel>(d, "lblErrorWithoutIcon")->isVisible();
  s.helpVisible = child<QPushButton>(d, "cmdHelp")->isVisible();
  s.detailsEnabled = details->isEnabled();
  s.frameVisible = child<QGroupBox>(d, "fraDetails")->isVisible();
  s.detailsLeft = details->x();
  s.buttonTop = ok->y();
  // The OK button belongs 210 twips below the bottom edge of the description label. A hidden label
  // keeps its geometry, so the formula also serves the layouts that do not show it.
  s.expectedButtonTop = lblDescription->y() + lblDescription->height() + pixelsY(210);
  s.clientHeight = d->height();
  // This is the height of the collapsed dialog, which ends 105 twips below the OK button. For the
  // expanded dialog the caller must replace it.
  s.expectedHeight = ok->y() + ok->height() + pixelsY(105);
  s.clientWidth = d->width();
  return s;
}

// The help program: records its arguments in the test tree.
QString helpOutput() { return qx::test::testRoot() + QStringLiteral("/help-args.bin"); }

// Must be called before the help is opened. The faked setting supplies a command line whose
// program path is quoted, so a path with spaces stays one argument, followed by an argument of its
// own that the tests expect to see first.
void useRecordingHelp() {
  FakeUtils::results.insert(QStringLiteral("ReadSetting"),
                            QStringLiteral("\"%1\" --viewer").arg(QString::fromUtf8(QX_ARGVDUMP)));
  // The help program inherits the environment of the test, so the variable has to be set before it
  // starts.
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(helpOutput()));
  // An old file would end the wait in helpArgumentsSeen at once and pass off the arguments of an
  // earlier start as the new ones.
  QFile::remove(helpOutput());
}

// The help runs as a process of its own, so its output is polled for every 20 ms, for up to 5
// seconds.
QStringList helpArgumentsSeen() {
  QElapsedTimer wait;
  wait.start();
  while (!QFile::exists(helpOutput()) && wait.elapsed() < 5000) QThread::msleep(20);
  // The file exists as soon as the program has created it, which may be before its content is
  // written; the pause leaves time for that.
  QThread::msleep(50);
  QFile f(helpOutput());
  // The marker makes a help that did not start differ visibly from one started without arguments.
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<help not started>")};
  QStringList args;
  // The arguments are separated by NUL bytes. Empty pieces are dropped, so a closing NUL adds no
  // entry, and an empty argument leaves none either.
  for (const QByteArray& a : f.readAll().split('\0'))
    if (!a.isEmpty()) args << QString::fromUtf8(a);
  return args;
}

// sendEvent delivers the key directly and returns after it has been handled, so the widget needs
// no keyboard focus.
void pressKey(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TEST_F(ErrorDialogTest, FullChainWithIconNumberDetailsAndHelp) {
  QX_ErrorHelper h;
  // Errors are wrapped from the innermost outwards. The last one gives the caption, number and
  // description; the two before it go to the details, the newer first.
  h.WrapStoredError(11, QStringLiteral("Inner.Part"), QStringLiteral("The file could not be read."));
  h.WrapStoredError(22, QStringLiteral("Middle.Part"), QStringLiteral("Loading failed."));
  h.WrapStoredError(-2147220991, QStringLiteral("QXModeler.Open"),
                    QStringLiteral("The encyclopedia could not be opened because one of its files is damaged."),
                    QStringLiteral("qxhelp.chm"), QStringLiteral("4711"));
  QWidget owner;
  owner.resize(600, 400);
  owner.show();
  Seen collapsed, expanded;
  QStringList helpArgs;
  useRecordingHelp();
  // The handler has to be queued before Display, which runs the dialog. It works through both
  // states of the same dialog and finally closes it, and the results are checked afterwards.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    collapsed = look(d);
    screenshot(d, QStringLiteral("errordialog-collapsed"));
    child<QPushButton>(d, "cmdDetails")->click();
    expanded = look(d);
    // Expanded, the dialog ends 210 twips below the details frame instead of below the button.
    // QRect::bottom() is the last row inside the rectangle (top 100 and height 50 give 149), hence
    // the 1.
    expanded.expectedHeight = child<QGroupBox>(d, "fraDetails")->geometry().bottom() + 1 + pixelsY(210);
    screenshot(d, QStringLiteral("errordialog-expanded"));
    child<QPushButton>(d, "cmdHelp")->click();
    helpArgs = helpArgumentsSeen();
    child<QPushButton>(d, "cmdOK")->click();
  });
  h.Display(qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(&owner))));

  EXPECT_EQ(collapsed.caption, QStringLiteral("QXModeler.Open"));
  EXPECT_EQ(collapsed.numberLine, QStringLiteral("Error number: -2147220991"));
  EXPECT_TRUE(collapsed.icon && collapsed.numberVisible && collapsed.descriptionVisible);
  EXPECT_FALSE(collapsed.withIcon || collapsed.withoutIcon);
  EXPECT_TRUE(collapsed.helpVisible);
  // The text edit hands its lines back separated by a single line feed, so the expected text is
  // converted before it is compared.
  EXPECT_EQ(collapsed.details, QStringLiteral("Number: 22\r\nSource: Middle.Part\r\nDescription: Loading failed.\r\n\r\n"
                                              "Number: 11\r\nSource: Inner.Part\r\nDescription: The file could not be read.")
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  EXPECT_TRUE(collapsed.detailsEnabled);
  EXPECT_EQ(collapsed.detailsLeft, collapsed.clientWidth - pixelsX(105) - pixelsX(1440));  // right-aligned
  EXPECT_FALSE(collapsed.frameVisible);
  EXPECT_EQ(collapsed.buttonTop, collapsed.expectedButtonTop);
  EXPECT_EQ(collapsed.clientHeight, collapsed.expectedHeight);
  EXPECT_EQ(collapsed.clientWidth, pixelsX(5865));

  EXPECT_TRUE(expanded.frameVisible);
  // Details works in one direction: the click shows the frame and disables the button.
  EXPECT_FALSE(expanded.detailsEnabled);
  EXPECT_EQ(expanded.clientHeight, expanded.expectedHeight);
  // The help opens at the error's context, handed on as one argument.
  EXPECT_EQ(helpArgs, QStringList({"--viewer", "4711"}));
}

// Number 0 hides the number line and the description and shows the message in a single label
// beside the icon. Without the icon the other label is used, and the number stays hidden even
// though it is 5.
TEST_F(ErrorDialogTest, LayoutsWithoutNumberAndWithoutIcon) {
  const struct {
    const char* name;
    int number;
    // Chooses the method to call and is also the expected visibility of the icon.
    bool icon;
    bool numberVisible, descriptionVisible, withIcon, withoutIcon;
  } cases[] = {
      {"errordialog-no-number", 0, true, false, false, true, false},
      {"errordialog-no-icon", 5, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    qx::com::Ptr<QX_ErrorHelper> hp = qx::com::makePtr<QX_ErrorHelper>();
    QX_ErrorHelper& h = *hp;
    h.WrapStoredError(c.number, QStringLiteral("Source.Member"),
                      QStringLiteral("A description long enough to wrap onto a second line of the dialog's label."));
    Seen s;
    QString text;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      s = look(d);
      text = child<QLabel>(d, c.withIcon ? "lblErrorWithIcon" : "lblErrorWithoutIcon")->text();
      screenshot(d, QString::fromLatin1(c.name));
      child<QPushButton>(d, "cmdOK")->click();
    });
    if (c.icon)
      h.Display(QVariant(), QXEnums::QX_Error_Final);
    else
      qx::com::call(hp, "DisplayWithoutIcon", {QVariant(), QXEnums::QX_Error_Final});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.icon, c.icon);
    EXPECT_EQ(s.numberVisible, c.numberVisible);
    EXPECT_EQ(s.descriptionVisible, c.descriptionVisible);
    EXPECT_EQ(s.withIcon, c.withIcon);
    EXPECT_EQ(s.withoutIcon, c.withoutIcon);
    EXPECT_TRUE(text.startsWith(QStringLiteral("A description")));
    // The buttons sit below where the description label ends, even when it is hidden.
    EXPECT_EQ(s.buttonTop, s.expectedButtonTop);
    EXPECT_EQ(s.clientHeight, s.expectedHeight);
    // Final: no details; Details stays disabled at its designed place. No help file: no Help.
    EXPECT_FALSE(s.detailsEnabled);
    // With details the button moves to 5865 - 105 - 1440 = 4320 twips; here it stays at 4290,
    // which is 2 pixels further left at 15 twips to the pixel.
    EXPECT_EQ(s.detailsLeft, pixelsX(4290));
    EXPECT_FALSE(s.helpVisible);
  }
}

TEST_F(ErrorDialogTest, F1OpensTheHelpWithoutAHelpButton) {
  const struct {
    QVariant context;
    QStringList expected;
  } cases[] = {
      {QVariant(), {"--viewer"}},             // empty context: the table of contents
      {QStringLiteral("0"), {"--viewer", "0"}},  // the default context 0 is a context
  };
  for (const auto& c : cases) {
    QX_ErrorHelper h;
    // The context itself is not passed on, it only selects the way the error is made.
    // WrapStoredError without help arguments leaves the context at "0", so an empty one has to
    // come from XML written out here.
    if (c.context.isValid())
      h.WrapStoredError(1, QStringLiteral("S"), QStringLiteral("D"));
    else
      h.Store(qx::com::ComError(1, QStringLiteral(
          "<Errors><Error Number=\"1\" Source=\"S\" Description=\"D\" HelpFile=\"\" HelpContext=\"\"/></Errors>")));
    useRecordingHelp();
    QStringList seen;
    // Starts as true, so the check below also fails if the handler never ran.
    bool helpButton = true;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      helpButton = child<QPushButton>(d, "cmdHelp")->isVisible();
      // The key is sent to a control and not to the dialog, so this also shows that F1 pressed on
      // a control reaches the help.
      pressKey(child<QPushButton>(d, "cmdOK"), Qt::Key_F1);
      seen = helpArgumentsSeen();
      // Hiding a QDialog ends its modal loop, so no button is needed to let Display return.
      d->hide();
    });
    h.Display(QVariant());
    EXPECT_FALSE(helpButton);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(ErrorDialogTest, ADialogIsShownOnlyWhenTheErrorHasAllFiveAttributes) {
  QX_ErrorHelper h;
  // HelpFile and HelpContext are absent here, not merely empty as in the F1 test, where the dialog
  // does appear.
  h.Store(qx::com::ComError(1, QStringLiteral("<Errors><Error Number=\"1\" Source=\"S\" Description=\"D\"/></Errors>")));
  h.Display(QVariant());  // no handler queued: a dialog shown here would be rejected with a warning
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
              std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                           [](QWidget* w) { return w->objectName() == QLatin1String("frmErrorDialog"); }));
}

}  // namespace
