// QXCommonDlg: the replies of the dialogs read into the records (tables), and the Qt dialogs
// driven as a user would: files, several files, save, a font, a colour, cancel, print, centring.
#include "utils/dialogs/CommonDlgReplies.h"
#include "utils/dialogs/QXChooseFonts.h"
#include "utils/dialogs/QXCommonDlg.h"
#include "utils/dialogs/QXOpenFileName.h"
#include "utils/dialogs/QXPrintDlgs.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestFonts.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace qx::utils::test {
namespace {

using qx::com::Object;
using qx::com::Ptr;

// The records' truth value in these tests. Flags such as bCanceled and bBold are compared exactly,
// so a 1 in one of them fails the test.
constexpr qint16 kTrue = -1;
constexpr QChar kNul(u'\0');

// The tables write '|' because a NUL inside a C string literal would end QString::fromLatin1(const
// char*) at that point. The text is taken by value since replace() changes it in place.
QString nul(QString text) { return text.replace(QLatin1Char('|'), kNul); }

// ---- replies read into the records ---------------------------------------------------------

TEST(CommonDialogReplies, OpenReplyTable) {
  // One reply with the flags it is read under and the record expected from it. The flags decide
  // how the end is found: one NUL without multi-select, two with it.
  struct Case {
    const char* reply;  // '|' stands for NUL
    qint32 flags;
    qint16 count;
    const char* folder;
    QStringList files;
    qint16 cancelled;
  };
  // The folder is what stands before the last separator, without that separator.
  // "/d|a.txt|b.txt||" read without multi-select is cut to "/d", which splits into an empty folder
  // and the file "d". "/d/x.txt|" counts as cancelled under multi-select because its second NUL is
  // not there.
  const QList<Case> cases = {
      {"/d/x.txt|", 0, 1, "/d", {"x.txt"}, 0},
      {"C:\\d\\x.txt|", 0, 1, "C:\\d", {"x.txt"}, 0},
      // multi-select with one file: a full path and two NULs, read as without multi-select
      {"/d/x.txt||", QXEnums::OFN_ALLOWMULTISELECT, 1, "/d", {"x.txt"}, 0},
      {"C:\\d|a.txt|b.txt|c.txt||", QXEnums::OFN_ALLOWMULTISELECT, 3, "C:\\d", {"a.txt", "b.txt", "c.txt"}, 0},
      // without multi-select the reply ends at the first NUL
      {"/d|a.txt|b.txt||", 0, 1, "", {"d"}, 0},
      {"/x.txt|", 0, 1, "", {"x.txt"}, 0},
      // no end: cancelled
      {"/d/x.txt", 0, 0, "", {}, kTrue},
      {"/d/x.txt|", QXEnums::OFN_ALLOWMULTISELECT, 0, "", {}, kTrue},
  };
  for (const Case& c : cases) {
    const SelectedFile r = openFileResult(nul(QString::fromLatin1(c.reply)), c.flags);
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(r.nFilesSelected, c.count);
    EXPECT_EQ(r.sLastDirectory, QString::fromLatin1(c.folder));
    EXPECT_EQ(r.bCanceled, c.cancelled);
    if (c.cancelled) {
      EXPECT_TRUE(r.sFiles.isEmpty());
    } else {
      // The list is one longer than the count, so three files give four elements. This is an
      // ASSERT because first() below must not run on an empty list.
      ASSERT_EQ(r.sFiles.size(), c.files.size() + 1);
      EXPECT_EQ(r.sFiles.first(), QString());  // element 0 unused; files at 1..n
      EXPECT_EQ(r.sFiles.mid(1), c.files);
    }
  }
}

TEST(CommonDialogReplies, SaveReplyKeepsTheFoldersSeparatorAndAnEmptyElementZero) {
  // The second argument is the position where the file name starts: "C:\d\" has 5 characters, so
  // the name begins at index 5. Folder and name are cut there, which is why the separator stays on
  // the folder, unlike in an open reply. The spaces after the NUL do not become part of the name.
  const SelectedFile r = saveFileResult(nul(QStringLiteral("C:\\d\\x.txt|   ")), 5);
  EXPECT_EQ(r.sLastDirectory, QStringLiteral("C:\\d\\"));
  EXPECT_EQ(r.nFilesSelected, 1);
  EXPECT_EQ(r.sFiles, QStringList({QString(), QStringLiteral("x.txt")}));
  EXPECT_EQ(r.bCanceled, 0);
}

TEST(CommonDialogReplies, ReplyForChosenPathsReadsBack) {
  // Both offsets count from 0. "/tmp/d/" has 7 characters, so the name starts at 7; "report.final"
  // adds 12, which puts the last dot at 19 and the extension at 20. An earlier dot in the name
  // does not count.
  const FileReply one = fileReplyFor({QStringLiteral("/tmp/d/report.final.txt")}, false);
  EXPECT_EQ(one.text, nul(QStringLiteral("/tmp/d/report.final.txt|")));
  EXPECT_EQ(one.fileOffset, 7);
  EXPECT_EQ(one.fileExt, 20);
  EXPECT_EQ(one.fileTitle, nul(QStringLiteral("report.final.txt|")));
  // Feeds the built reply and its offset back into the reader, so the writing and the reading side
  // have to agree on the layout.
  const SelectedFile saved = saveFileResult(one.text, one.fileOffset);
  EXPECT_EQ(saved.sLastDirectory, QStringLiteral("/tmp/d/"));
  EXPECT_EQ(saved.sFiles.value(1), QStringLiteral("report.final.txt"));

  // For several files the folder stands once, without its separator, followed by the bare names in
  // the order chosen. "/tmp/d" has 6 characters and its NUL is at index 6, so the first name
  // starts at 7. The extension offset is 0, although the second name has an extension.
  const FileReply several = fileReplyFor({QStringLiteral("/tmp/d/b"), QStringLiteral("/tmp/d/a.x")}, true);
  EXPECT_EQ(several.text, nul(QStringLiteral("/tmp/d|b|a.x||")));
  EXPECT_EQ(several.fileOffset, 7);
  EXPECT_EQ(several.fileExt, 0);
  const SelectedFile opened = openFileResult(several.text, QXEnums::OFN_ALLOWMULTISELECT);
  EXPECT_EQ(opened.sFiles.mid(1), QStringList({QStringLiteral("b"), QStringLiteral("a.x")}));
}

TEST(CommonDialogReplies, FontWeightSizeAndFaceTable) {
  struct Case {
    qint32 weight;
    qint32 pointSize;
    qint16 bold;
    qint16 size;
  };
  // A weight is bold from 401 up, so 400 is plain. Point sizes are tenths and a half goes to the
  // even number: 125 is 12.5 and gives 12, 135 is 13.5 and gives 14, 95 is 9.5 and gives 10, and 5
  // is 0.5 and gives 0.
  const QList<Case> cases = {{400, 100, 0, 10},  {401, 120, kTrue, 12}, {500, 125, kTrue, 12},
                             {700, 135, kTrue, 14}, {0, 95, 0, 10},       {1000, 5, kTrue, 0}};
  for (const Case& c : cases) {
    LOGFONT lf;
    lf.lfWeight = c.weight;
    lf.lfItalic = 1;
    // Set to 2 where italic is set to 1, to show that a nonzero byte of either value is read as
    // -1. The underline byte is left as the new record has it and must read as 0.
    lf.lfStrikeOut = 2;
    const QByteArray face = QByteArrayLiteral("DejaVu Sans");
    // Copies the 11 letters without a terminator. The name ends correctly because the rest of the
    // field in a new LOGFONT is zero.
    std::copy(face.begin(), face.end(), lf.lfFaceName.begin());
    CHOOSEFONTS cf;
    cf.iPointSize = c.pointSize;
    cf.rgbColors = 0x123456;
    const SelectedFont r = fontResult(lf, cf);
    EXPECT_EQ(r.bBold, c.bold) << c.weight;
    EXPECT_EQ(r.nSize, c.size) << c.pointSize;
    EXPECT_EQ(r.bItalic, kTrue);
    EXPECT_EQ(r.bUnderline, 0);
    EXPECT_EQ(r.bStrikeOut, kTrue);
    EXPECT_EQ(r.lColor, 0x123456);
    EXPECT_EQ(r.sSelectedFont, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(r.bCanceled, 0);
    EXPECT_TRUE(r.sFaceName.isEmpty());
    EXPECT_EQ(r.bShowColor, 0);
  }
  // A face name that fills all 33 bytes is read as its first 32.
  LOGFONT full;
  full.lfFaceName.fill('a');
  EXPECT_EQ(fontResult(full, CHOOSEFONTS{}).sSelectedFont, QString(32, QLatin1Char('a')));
}

TEST(CommonDialogReplies, ColourCommandAndReplyTable) {
  // The number holds red in its low byte and blue in the third, while the digits are written red
  // first. 0x000080FF has red FF, green 80 and blue 00, hence "FF8000".
  EXPECT_EQ(colourDigits(0x000080FF), QStringLiteral("FF8000"));
  EXPECT_EQ(colourDigits(0), QStringLiteral("000000"));
  EXPECT_EQ(colourDigits(0x00FF0000), QStringLiteral("0000FF"));
  EXPECT_EQ(colourDigits(qint32(0x80000005u)), QStringLiteral("80000005"));  // high byte: unchanged
  EXPECT_EQ(colourCommand(1234, true, 0x000080FF), QStringLiteral("<c hWnd='1234' center='T' hrgb='FF8000'></c>"));
  // Without a starting colour the hrgb attribute is left out altogether, not sent empty or as
  // black.
  EXPECT_EQ(colourCommand(0, false, std::nullopt), QStringLiteral("<c hWnd='0' center='F'></c>"));

  // Reading swaps the bytes back: "FF8000" becomes 0x000080FF. The next checks show that the
  // element's name does not matter, that lower-case digits are accepted, and that eight digits
  // with a high byte are taken over without a swap, as colourDigits writes them.
  EXPECT_EQ(colourFromReply(QStringLiteral("<c hrgb='FF8000'/>")), 0x000080FF);
  EXPECT_EQ(colourFromReply(QStringLiteral("<r hrgb='0a0b0c'></r>")), 0x000C0B0A);
  EXPECT_EQ(colourFromReply(QStringLiteral("<c hrgb='80000005'/>")), qint32(0x80000005u));
  // Text that is not XML, a missing attribute, digits that are not hexadecimal and an empty reply
  // must each raise an error. Which error it is stays open here.
  for (const char* bad : {"not xml", "<c/>", "<c hrgb='GGGGGG'/>", ""})
    EXPECT_NE(errorOf([&] { colourFromReply(QString::fromLatin1(bad)); }), 0) << bad;
}

// ---- the colour picker through a recording component ---------------------------------------

class RecordingPicker : public Object {
  Q_OBJECT
 public:
  // These are static because the instance is created by the registered factory during the dialog
  // call, where the test has no pointer to it. SetUp empties commands, while reply and cancelled
  // keep their last value until a test assigns them.
  static inline QStringList commands;
  static inline QString reply;
  static inline qint32 cancelled = 0;
  // Stands in for the component's dialog call: it notes the command and answers through the two
  // reference parameters without opening a window.
  Q_INVOKABLE void RunDialogXml(const QString& command, QString& r, qint32& c) {
    commands << command;
    r = reply;
    c = cancelled;
  }
};

class ColourPicker : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RecordingPicker::commands.clear();
    // Registers the recorder under the ProgID and class id that the dialog's colour methods use,
    // so their commands land in RecordingPicker. The CommonDialogs fixture further down registers
    // nothing of the kind, since its colour test needs the real dialog.
    qx::com::registerClass(
        QStringLiteral("XmlCommandDialog.XmlCommandDialog"), [] { return Ptr<Object>(new RecordingPicker); },
        QUuid(QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")));
  }
};

SelectedColor colourOf(const QVariant& v) { return v.value<SelectedColor>(); }

// Checks both directions of the exchange: the XML built from window handle, centring and starting
// colour, and the record made from the answer.
TEST_F(ColourPicker, CommandsSentAndRepliesRead) {
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  RecordingPicker::reply = QStringLiteral("<c hrgb='FF8000'/>");
  QVariant c = 0x000080FF;
  SelectedColor r = colourOf(qx::com::call(dlg, "ShowColor2", {77, true, qx::com::byRef(c)}));
  EXPECT_EQ(r.oSelectedColor, 0x000080FF);
  EXPECT_EQ(r.bCanceled, 0);
  // ShowColor takes just the owner here and asks for a centred dialog. In ShowColor2 a plain 1
  // counts as true and also gives center='T', unlike the centring argument of ShowOpen, where 1 is
  // not true.
  r = colourOf(qx::com::call(dlg, "ShowColor", {5}));
  r = colourOf(qx::com::call(dlg, "ShowColor2", {5, 1}));
  r = colourOf(qx::com::call(dlg, "ShowColor2", {5, false}));
  EXPECT_EQ(RecordingPicker::commands,
            QStringList({QStringLiteral("<c hWnd='77' center='T' hrgb='FF8000'></c>"),
                         QStringLiteral("<c hWnd='5' center='T'></c>"), QStringLiteral("<c hWnd='5' center='T'></c>"),
                         QStringLiteral("<c hWnd='5' center='F'></c>")}));

  // Cancelled; a reply that is not XML or not hexadecimal gives the result so far.
  RecordingPicker::cancelled = 1;
  // The reply still holds FF8000 from the first part, so the colour 0 shows that a cancelled run
  // does not hand the reply's colour on.
  r = colourOf(qx::com::call(dlg, "ShowColor", {5}));
  EXPECT_EQ(r.bCanceled, kTrue);
  EXPECT_EQ(r.oSelectedColor, 0);
  RecordingPicker::cancelled = 0;
  // No error reaches the caller for these replies, although colourFromReply itself raises one for
  // text of this kind. The record comes back with colour 0 and not cancelled.
  for (const char* bad : {"<c", "<c hrgb='xyz'/>"}) {
    RecordingPicker::reply = QString::fromLatin1(bad);
    r = colourOf(qx::com::call(dlg, "ShowColor", {5}));
    EXPECT_EQ(r.bCanceled, 0) << bad;
    EXPECT_EQ(r.oSelectedColor, 0) << bad;
  }
}

TEST_F(ColourPicker, MissingComponentGivesTheEmptyResult) {
  // The factory fails as an uninstalled component would. Its return type is spelled out because a
  // lambda that only throws would otherwise be deduced to return void. ShowColor must absorb the
  // error and return a record with zero in both fields.
  qx::com::registerClass(
      QStringLiteral("XmlCommandDialog.XmlCommandDialog"),
      []() -> Ptr<Object> { throw qx::com::ComError(qx::com::CantCreateObject); },
      QUuid(QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")));
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  const SelectedColor r = colourOf(qx::com::call(dlg, "ShowColor", {0}));
  EXPECT_EQ(r.oSelectedColor, 0);
  EXPECT_EQ(r.bCanceled, 0);
}

// ---- the Qt dialogs, driven as a user would -------------------------------------------------

class CommonDialogs : public UiTest {
 protected:
  // Creates real files, since several tests ask for OFN_FILEMUSTEXIST and the dialog would not
  // accept a missing name. A failed ASSERT in SetUp keeps the test body from running.
  void SetUp() override {
    UiTest::SetUp();
    folder = QDir(qx::test::testRoot()).filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.xml"}) {
      QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }

  // Types the names into the file dialog's name box and presses its accept button.
  static void typeAndAccept(QDialog* d, const QString& names, const QString& shot = QString()) {
    // The helper is static so that lambdas without a capture can call it. It returns void because
    // ASSERT macros need that.
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    if (!shot.isEmpty()) screenshot(fd, shot);
    // fileNameEdit and buttonBox are the object names inside Qt's own file dialog. A native system
    // dialog has no such child widgets, so these tests depend on the Qt one being shown.
    fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names);
    QDialogButtonBox* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // The accept button has a different role in each mode, so asking for the wrong one gives null,
    // which the ASSERT below catches.
    QPushButton* accept = box->button(fd->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                  : QDialogButtonBox::Open);
    ASSERT_NE(accept, nullptr);
    accept->click();
  }

  // Fills the record directly, as a caller would before ShowOpen or ShowSave. The filter consists
  // of pairs of description and pattern, separated by NULs and closed by two. The filter index
  // counts from 1, so 1 picks "Text files".
  Ptr<QXCommonDlg> dialogIn(const QString& dir, qint32 flags) {
    Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
    QString filter = QStringLiteral("Text files (*.txt)|*.txt|All files|*.*||");
    dlg->fileBag().record().sFilter = nul(filter);
    dlg->fileBag().record().nFilterIndex = 1;
    dlg->fileBag().record().sInitDir = dir;
    dlg->fileBag().record().flags = flags;
    return dlg;
  }

  QString folder;
};

TEST_F(CommonDialogs, OpenOneFile) {
  const Ptr<QXCommonDlg> dlg = dialogIn(folder, QXEnums::OFN_FILEMUSTEXIST);
  // The handler has to be set before the call, because ShowOpen does not return until the dialog
  // closes. The handler is what closes it.
  qx::ui::onNextModalDialog([](QDialog* d) { typeAndAccept(d, QStringLiteral("b.txt"), QStringLiteral("open_dialog")); });
  const auto r = qx::com::call(dlg, "ShowOpen", {0}).value<SelectedFile>();
  EXPECT_EQ(r.bCanceled, 0);
  EXPECT_EQ(r.nFilesSelected, 1);
  EXPECT_EQ(r.sLastDirectory, folder);
  EXPECT_EQ(r.sFiles.value(1), QStringLiteral("b.txt"));

  // The record holds the dialog's reply and the fixed flags.
  const OPENFILENAME& ofn = dlg->fileBag().record();
  EXPECT_EQ(ofn.sFile, folder + QStringLiteral("/b.txt") + kNul);
  // The folder is followed by one slash, so the name starts one past the folder's length.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
  // dialogIn sets no structure size and passes just OFN_FILEMUSTEXIST. The size and the
  // m_lngOpenFlags bits checked here are therefore added by ShowOpen, which keeps the caller's own
  // flag beside them.
  EXPECT_EQ(ofn.nStructSize, 76);
  EXPECT_EQ(ofn.flags, QXEnums::OFN_FILEMUSTEXIST | QXCommonDlg::m_lngOpenFlags);
  EXPECT_EQ(ofn.nFilterIndex, 1);
}

TEST_F(CommonDialogs, OpenSeveralFilesAndOneWithMultiSelect) {
  const Ptr<QXCommonDlg> dlg = dialogIn(folder, QXEnums::OFN_ALLOWMULTISELECT | QXEnums::OFN_FILEMUSTEXIST);
  qx::ui::onNextModalDialog([](QDialog* d) {
    // Quoted names separated by spaces are how Qt's file dialog takes several files. They are
    // typed out of alphabetical order, so the check below proves that the chosen order survives.
    typeAndAccept(d, QStringLiteral("\"c.txt\" \"a.txt\" \"b.txt\""), QStringLiteral("open_dialog_multi"));
  });
  auto r = qx::com::call(dlg, "ShowOpen", {0, false}).value<SelectedFile>();
  EXPECT_EQ(r.nFilesSelected, 3);
  EXPECT_EQ(r.sLastDirectory, folder);
  EXPECT_EQ(r.sFiles.mid(1), QStringList({QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

  // The previous reply's first part (the folder) is the next initial name; one file chosen
  // with multi-select reads as a single choice.
  qx::ui::onNextModalDialog([](QDialog* d) { typeAndAccept(d, QStringLiteral("a.txt")); });
  r = qx::com::call(dlg, "ShowOpen", {0}).value<SelectedFile>();
  EXPECT_EQ(r.nFilesSelected, 1);
  EXPECT_EQ(r.sLastDirectory, folder);
  EXPECT_EQ(r.sFiles.value(1), QStringLiteral("a.txt"));
  // Under multi-select even a single full path ends in two NULs. With one, openFileResult would
  // read the reply as cancelled, as the table above shows.
  EXPECT_EQ(dlg->fileBag().record().sFile, folder + QStringLiteral("/a.txt") + kNul + kNul);
}

TEST_F(CommonDialogs, SaveGivesTheFolderWithItsSeparator) {
  const Ptr<QXCommonDlg> dlg = dialogIn(folder, QXEnums::OFN_ALLOWMULTISELECT);
  // The default extension is given without its dot. The typed name "new" has none, so it comes
  // back as "new.txt".
  dlg->fileBag().record().sDefFileExt = QStringLiteral("txt");
  qx::ui::onNextModalDialog([](QDialog* d) { typeAndAccept(d, QStringLiteral("new"), QStringLiteral("save_dialog")); });
  const auto r = qx::com::call(dlg, "ShowSave", {0}).value<SelectedFile>();
  EXPECT_EQ(r.bCanceled, 0);
  EXPECT_EQ(r.nFilesSelected, 1);
  EXPECT_EQ(r.sLastDirectory, folder + QLatin1Char('/'));
  EXPECT_EQ(r.sFiles, QStringList({QString(), QStringLiteral("new.txt")}));
  // The multi-select flag stays in the record, yet a save still gives a single name, split at its
  // offset.
  EXPECT_EQ(dlg->fileBag().record().flags, QXEnums::OFN_ALLOWMULTISELECT | QXCommonDlg::m_lngSaveFlags);
}

TEST_F(CommonDialogs, CancelledFileDialogs) {
  // Both members must answer a cancel in the same way: flag set, count 0, no files and no folder,
  // although the record held a name before the call.
  for (const char* member : {"ShowOpen", "ShowSave"}) {
    const Ptr<QXCommonDlg> dlg = dialogIn(folder, 0);
    dlg->fileBag().record().sFile = QStringLiteral("a.txt");
    qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
    const auto r = qx::com::call(dlg, member, {0}).value<SelectedFile>();
    EXPECT_EQ(r.bCanceled, kTrue) << member;
    EXPECT_EQ(r.nFilesSelected, 0);
    EXPECT_TRUE(r.sFiles.isEmpty());
    EXPECT_TRUE(r.sLastDirectory.isEmpty());
    // The record does not grow from call to call.
    EXPECT_EQ(dlg->fileBag().record().sFile, QStringLiteral("a.txt"));
    // The size is the 5 characters of "a.txt" plus a fixed 65536. Since sFile is left at its 5
    // characters, the next call starts from the same length and arrives at the same size.
    EXPECT_EQ(dlg->fileBag().record().nFileSize, 5 + 65536);
  }
}

// A family the font dialog offers with a bold and an italic style: the one setup installs.
QString fontFamily() { return QString::fromLatin1(qx::test::kSansFamily); }

// Picks the font in the dialog: family, the style of its weight and slant, size.
void chooseFont(QDialog* d, QFont font, const QString& shot, int colourIndex = -1) {
  auto* fd = qobject_cast<QFontDialog*>(d);
  ASSERT_NE(fd, nullptr);
  // The font dialog works with named styles, so weight and slant are turned into a style name
  // first. Several styles can match, and the shortest name wins: of "Condensed Bold" and "Bold" it
  // takes "Bold". If none matches, the font goes in without a style name.
  for (const QString& style : QFontDatabase::styles(font.family()))
    if (QFontDatabase::italic(font.family(), style) == font.italic() &&
        QFontDatabase::weight(font.family(), style) == font.weight() &&
        (font.styleName().isEmpty() || style.size() < font.styleName().size()))
      font.setStyleName(style);
  fd->setCurrentFont(font);
  // The default of -1 leaves the colour list alone, which the tests with a hidden list need.
  if (colourIndex >= 0) fd->findChild<QComboBox*>(QStringLiteral("cboColor"))->setCurrentIndex(colourIndex);
  screenshot(fd, shot);
  fd->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

TEST_F(CommonDialogs, ShowFontHidesTheColourListAndReadsTheChosenFont) {
  const QString family = fontFamily();
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  // Starts as true so that the test fails if the handler never runs. A list that is absent and one
  // that is hidden both count as not shown.
  bool colourListShown = true;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QComboBox*>(QStringLiteral("cboColor"));
    colourListShown = list && list->isVisible();
    QFont f(family, 14, QFont::Bold, true);
    f.setUnderline(true);
    chooseFont(d, f, QStringLiteral("font_dialog"));
  });
  const auto r = qx::com::call(dlg, "ShowFont", {0, family}).value<SelectedFont>();
  EXPECT_FALSE(colourListShown);
  EXPECT_EQ(r.bCanceled, 0);
  EXPECT_EQ(r.sSelectedFont, family);
  EXPECT_EQ(r.nSize, 14);
  EXPECT_EQ(r.bBold, kTrue);
  EXPECT_EQ(r.bItalic, kTrue);
  EXPECT_EQ(r.bUnderline, kTrue);
  EXPECT_EQ(r.bStrikeOut, 0);
  // The test picks no colour and the list is hidden, so this value is supplied by ShowFont itself.
  EXPECT_EQ(r.lColor, 0xFFFF00);  // RGB(0, 255, 255)
  const CHOOSEFONTS& cf = dlg->fontBag().record();
  // The record keeps tenths of a point: 14 points are stored as 140, which fontResult turns back
  // into 14.
  EXPECT_EQ(cf.iPointSize, 140);
  EXPECT_EQ(cf.lStructSize, 60);
  // ShowFont works with the hook enabled, and that goes together with the hidden colour list. The
  // test after this one checks that a call without the hook clears both hook fields again.
  EXPECT_EQ(cf.flags, 0x141 | QXEnums::CF_ENABLEHOOK);
  EXPECT_EQ(cf.lpfnHook, QXCommonDlg::kFontHookProc);
}

TEST_F(CommonDialogs, ShowFontDialogWithColourShowsTheListAfterAHookedCall) {
  const QString family = fontFamily();
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  SelectedFont start;
  start.sSelectedFont = family;
  start.nSize = 10;
  start.lColor = 0x000080;  // maroon
  start.bStrikeOut = kTrue;
  QVariant startVar = QVariant::fromValue(start);
  qx::ui::onNextModalDialog([&](QDialog* d) { chooseFont(d, QFont(family, 10), QStringLiteral("font_dialog_hooked")); });
  // The last argument, 1, asks for the hooked form. The starting colour comes back unchanged,
  // while the strike-out is gone because the font picked in the dialog replaces the starting one.
  SelectedFont r = qx::com::call(dlg, "ShowFontDialog", {0, qx::com::byRef(startVar), 1}).value<SelectedFont>();
  EXPECT_EQ(r.lColor, 0x000080);
  EXPECT_EQ(r.bStrikeOut, 0);

  // Second call on the same object, now with bShowColor set and the hook argument left out.
  // Reusing the object matters: its font record still carries the hook from the first call, which
  // the last two checks expect to be removed.
  start.bShowColor = kTrue;
  startVar = QVariant::fromValue(start);
  bool shown = false;
  QFont startFont;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QComboBox*>(QStringLiteral("cboColor"));
    shown = list && list->isVisible() && d->findChild<QLabel*>(QStringLiteral("lblColor"))->isVisible();
    // Read before chooseFont replaces the font, so it shows what the dialog was opened with: 10
    // points and struck out.
    startFont = qobject_cast<QFontDialog*>(d)->currentFont();
    // Entry 9 of the colour list is red.
    chooseFont(d, QFont(family, 12), QStringLiteral("font_dialog_colours"), 9);
  });
  r = qx::com::call(dlg, "ShowFontDialog", {0, qx::com::byRef(startVar)}).value<SelectedFont>();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(startFont.strikeOut());
  EXPECT_EQ(startFont.pointSize(), 10);
  EXPECT_EQ(r.lColor, 0x0000FF);
  EXPECT_EQ(r.nSize, 12);
  EXPECT_EQ(dlg->fontBag().record().flags & QXEnums::CF_ENABLEHOOK, 0);
  EXPECT_EQ(dlg->fontBag().record().lpfnHook, 0);
}

TEST_F(CommonDialogs, FontConfirmedAtOnceKeepsAPlainStartingFont) {
  const QString family = fontFamily();
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  SelectedFont start;
  start.sSelectedFont = family;
  start.nSize = 11;
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // Calls the typed method directly instead of going through the dispatch layer. Nothing is
  // changed in the dialog, so a plain starting font must not come back bold or italic merely from
  // being converted to a dialog font and back.
  const SelectedFont r = dlg->ShowFontDialog(0, start, QVariant(true));
  EXPECT_EQ(r.sSelectedFont, family);
  EXPECT_EQ(r.nSize, 11);
  EXPECT_EQ(r.bBold, 0);
  EXPECT_EQ(r.bItalic, 0);
}

// The native library's font picker does not share the record's type: it passes the fields as
// a map and reads the answer as one.
TEST_F(CommonDialogs, FontRecordAsAFieldMapFromAnotherLibrary) {
  const QString family = fontFamily();
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  // Just some of the record's fields are given, and the fields left out must not stop the call.
  // The answer is also read by name, including bCanceled, which the starting map does not contain.
  QVariant start = QVariantMap{{"sSelectedFont", family}, {"nSize", 11}, {"bItalic", 0}};
  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  const QVariantMap r = qx::com::call(dlg, "ShowFontDialog", {0, qx::com::byRef(start), 1}).toMap();
  EXPECT_EQ(r.value("sSelectedFont").toString(), family);
  EXPECT_EQ(r.value("nSize").toInt(), 11);
  EXPECT_EQ(r.value("bCanceled").toInt(), 0);
}

TEST_F(CommonDialogs, FontCancelAndOverlongFaceName) {
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  const auto r = qx::com::call(dlg, "ShowFont", {0, QStringLiteral("Sans")}).value<SelectedFont>();
  // A cancel returns an empty record: the starting name "Sans" is not echoed back as if it had
  // been chosen.
  EXPECT_EQ(r.bCanceled, kTrue);
  EXPECT_EQ(r.nSize, 0);
  EXPECT_TRUE(r.sSelectedFont.isEmpty());

  // 34 bytes do not fit the face-name field: refused before any dialog opens.
  EXPECT_EQ(errorOf([&] { qx::com::call(dlg, "ShowFont", {0, QString(34, QLatin1Char('x'))}); }),
            qx::com::SubscriptOutOfRange);
  // A value that is neither a font record nor a field map is refused with a type error. No dialog
  // handler is set for this call or the overlong name before it.
  QVariant notAFont = 5;
  EXPECT_EQ(errorOf([&] { qx::com::call(dlg, "ShowFontDialog", {0, qx::com::byRef(notAFont)}); }),
            qx::com::TypeMismatch);
}

// Runs the same colour call as the recorder tests, this time through to a real QColorDialog, so
// the byte order is checked at both ends.
TEST_F(CommonDialogs, ColourPickerThroughTheDialogComponent) {
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  QColor shownAtStart;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* cd = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(cd, nullptr);
    shownAtStart = cd->currentColor();
    cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
    screenshot(cd, QStringLiteral("colour_dialog"));
    cd->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QVariant c = 0x000080FF;
  SelectedColor r = colourOf(qx::com::call(dlg, "ShowColor2", {0, true, qx::com::byRef(c)}));
  EXPECT_EQ(shownAtStart, QColor(0xFF, 0x80, 0x00));
  // The colour with red 12, green 34 and blue 56 is returned with red in the low byte, hence
  // 0x563412. The start value is turned the other way: 0x000080FF shows as red FF, green 80, blue
  // 00.
  EXPECT_EQ(r.oSelectedColor, 0x563412);
  EXPECT_EQ(r.bCanceled, 0);

  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  r = colourOf(qx::com::call(dlg, "ShowColor", {0}));
  EXPECT_EQ(r.bCanceled, kTrue);
  EXPECT_EQ(r.oSelectedColor, 0);
}

TEST_F(CommonDialogs, CentredOverTheOwnerOnlyForTrue) {
  QWidget owner;
  owner.setGeometry(40, 30, 500, 400);
  owner.show();
  const auto handle = qint32(qx::ui::handleOf(&owner));
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The screen's size is laid at (0, 0), so the expected centre does not include the screen's own
  // position on the desktop.
  const QPoint screenCentre = QRect(QPoint(0, 0), screen->geometry().size()).center();

  struct Case {
    qint32 owner;
    QVariant centre;
    QPoint expected;
  };
  // Both a boolean true and -1 centre over the owner. Every other row expects the middle of the
  // screen, and the owner window sits off-centre to keep the two points apart.
  const QList<Case> cases = {{handle, QVariant(true), owner.frameGeometry().center()},
                             {handle, QVariant(-1), owner.frameGeometry().center()},
                             {handle, QVariant(1), screenCentre},  // 1 is not true here
                             {handle, QVariant(false), screenCentre},
                             {0, QVariant(true), screenCentre}};  // no owner: the screen
  for (const Case& c : cases) {
    const Ptr<QXCommonDlg> dlg = dialogIn(folder, 0);
    QPoint centre;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      // The position has to be read while the dialog is open, before reject() closes it.
      centre = d->frameGeometry().center();
      d->reject();
    });
    qx::com::call(dlg, "ShowOpen", {c.owner, c.centre});
    // Allows two pixels in total over both axes, since halving an odd width or height rounds.
    EXPECT_LE((centre - c.expected).manhattanLength(), 2) << c.centre.toString().toStdString() << " " << c.owner;
  }
}

TEST_F(CommonDialogs, PrintDialogConfirmedAndCancelled) {
  const Ptr<QXCommonDlg> dlg = qx::com::makePtr<QXCommonDlg>();
  // Set before the cancelled call and still expected as 2 in the second dialog, so a cancel must
  // leave the number of copies in the record.
  dlg->printBag().record().nCopies = 2;
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  EXPECT_EQ(qx::com::call(dlg, "ShowPrinter", {0}).toInt(), 0);
  EXPECT_EQ(dlg->printBag().record().lStructSize, 66);

  const QString pdf = QDir(qx::test::testRoot()).filePath(QStringLiteral("out.pdf"));
  int copiesShown = 0;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // The spin box and the file name field are looked up by Qt's object names. Without the spin
    // box copiesShown stays 0 and the check below fails.
    if (auto* copies = d->findChild<QSpinBox*>(QStringLiteral("copies"))) {
      copiesShown = copies->value();
      copies->setValue(3);
    }
    // Sends the output to a PDF under the test folder.
    if (auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"))) file->setText(pdf);
    screenshot(d, QStringLiteral("print_dialog"));
    d->accept();
  });
  const qint32 result = qx::com::call(dlg, "ShowPrinter", {0}).toInt();
  // The confirmed result is just required to be nonzero, to set it apart from the 0 of a cancel.
  // The copies changed in the dialog must be written back to the record: 2 on opening, 3
  // afterwards.
  EXPECT_NE(result, 0);
  EXPECT_EQ(copiesShown, 2);
  EXPECT_EQ(dlg->printBag().record().nCopies, 3);
  EXPECT_EQ(dlg->printBag().record().hdc, 0);
}

}  // namespace
}  // namespace qx::utils::test

#include "test_common_dialogs.moc"
