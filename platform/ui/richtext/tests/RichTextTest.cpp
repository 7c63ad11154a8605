// The rich-text view: selection members and their clamping, RTF put at the caret and over a
// selection, formats over a range, files, notifications, late-bound use and a screenshot.
#include "platform/ui/richtext/RichText.h"

#include "platform/com/Com.h"
#include "platform/ui/ModalDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it must stand in the global namespace
// beside QString, outside the unnamed one below. Failed checks then show the text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// The number of the ComError that f raises, or 0 when it returns normally. It also demands a
// description with the error; an exception of another type passes through and fails the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    EXPECT_FALSE(e.description().isEmpty());
    return e.number();
  }
  return 0;
}

TEST(RichText, SelectionIsClampedToTheText) {
  auto rt = qx::com::makePtr<RichText>();
  rt->setText(QStringLiteral("hello\r\nworld"));  // 11 characters: the break is one
  EXPECT_EQ(rt->Text(), QStringLiteral("hello\nworld"));
  struct Case {
    qint32 start, length;
    qint32 gotStart, gotLength;
    QString selected;
  };
  // A length of 100 from 6 is cut to 11 - 6 = 5. A start of 100 becomes 11, where nothing is left
  // to select, so a length of 4 gives 0.
  const Case cases[] = {
      {0, 5, 0, 5, "hello"},  {3, 5, 3, 5, "lo\nwo"}, {6, 100, 6, 5, "world"},
      {100, 0, 11, 0, ""},    {100, 4, 11, 0, ""},    {11, 0, 11, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The start goes first, as the length is counted from it.
    rt->setSelStart(c.start);
    rt->setSelLength(c.length);
    EXPECT_EQ(rt->SelStart(), c.gotStart);
    EXPECT_EQ(rt->SelLength(), c.gotLength);
    EXPECT_EQ(rt->SelText(), c.selected);
  }
  rt->setSelStart(2);
  rt->setSelLength(2);
  // Both refused values come after a valid selection, to show that raising the error leaves start
  // and length as they were.
  EXPECT_EQ(errorOf([&] { rt->setSelStart(-1); }), 380);
  EXPECT_EQ(errorOf([&] { rt->setSelLength(-2); }), 380);
  EXPECT_EQ(rt->SelStart(), 2);  // unchanged
  EXPECT_EQ(rt->SelLength(), 2);
}

TEST(RichText, AppendingAsALogWindowDoes) {
  auto rt = qx::com::makePtr<RichText>();
  // The log's road: caret to the end, put the text, select what was put, format it.
  const QStringList lines{"first line\n", "second, in red\n", "third\n"};
  for (int i = 0; i < lines.size(); ++i) {
    rt->setSelStart(rt->Text().size() + 10);  // past the end: the end
    // Reads the clamped position back, since the value just set was 10 too large; the later
    // selection needs the real one.
    const qint32 start = rt->SelStart();
    rt->setSelText(lines[i]);
    EXPECT_EQ(rt->SelStart(), start + lines[i].size());
    rt->setSelStart(start);
    rt->setSelLength(lines[i].size());
    if (i == 1) {
      rt->setSelColor(0x0000FF);
      rt->setSelBold(true);
      rt->SelFont(QStringLiteral("DejaVu Serif"), 13.5f);
    }
  }
  EXPECT_EQ(rt->Text(), lines.join(QString()));
  const rtf::Runs runs = rt->runs();
  // Points into runs, which is const and stays in scope, so the address remains good. The search
  // uses startsWith to leave open where the run ends.
  const rtf::Run* red = nullptr;
  for (const rtf::Run& r : runs)
    if (r.text.startsWith(QLatin1String("second"))) red = &r;
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(red->format.bold);
  EXPECT_EQ(red->format.colour, 0x0000FF);
  EXPECT_EQ(red->format.font, QStringLiteral("DejaVu Serif"));
  // 13.5 points are 27 half-points, the unit of the runs.
  EXPECT_EQ(red->format.halfPoints, 27);
  EXPECT_FALSE(runs.first().format.bold);  // the first line kept its look
  EXPECT_EQ(runs.first().format.colour, -1);
}

TEST(RichText, FormatsOverARangeAndMixedSelections) {
  auto rt = qx::com::makePtr<RichText>();
  rt->setText(QStringLiteral("abcdefgh"));
  rt->setSelStart(2);
  rt->setSelLength(3);
  rt->setSelItalic(true);
  // A number serves as well as a Boolean: 1 switches the format on.
  rt->setSelUnderline(1);
  rt->setSelColor(0x00FF00);
  EXPECT_EQ(rt->SelItalic(), QVariant(true));
  EXPECT_EQ(rt->SelColor().toInt(), 0x00FF00);
  rt->setSelStart(0);
  rt->setSelLength(4);  // two plain, two italic
  EXPECT_TRUE(qx::com::isNull(rt->SelItalic()));
  EXPECT_TRUE(qx::com::isNull(rt->SelColor()));
  rt->setSelLength(2);
  EXPECT_EQ(rt->SelItalic(), QVariant(false));
  // An automatic colour is -1 in the runs but reads as 0 here.
  EXPECT_EQ(rt->SelColor().toInt(), 0);
  EXPECT_EQ(errorOf([&] { rt->setSelColor(-5); }), 380);
  // 0x1000000 is the first value that no longer fits the three colour bytes.
  EXPECT_EQ(errorOf([&] { rt->setSelColor(0x1000000); }), 380);
  EXPECT_EQ(errorOf([&] { rt->SelFont(QStringLiteral("x"), -1); }), 380);
  const rtf::Runs runs = rt->runs();
  // The formats cover positions 2 to 4, which splits the text into "ab", "cde" and "fgh".
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ(runs[1].text, QStringLiteral("cde"));
  EXPECT_TRUE(runs[1].format.italic && runs[1].format.underline);
}

TEST(RichText, SelRtfAtTheCaretAndOverASelection) {
  auto rt = qx::com::makePtr<RichText>();
  rt->setText(QStringLiteral("one two three"));
  rt->setSelStart(4);
  // The space after the inner group is text, so four characters go in at 4 and the caret ends at
  // 8, just before "two".
  rt->setSelRTF(QStringLiteral("{\\rtf1 {\\b NEW} }"));
  EXPECT_EQ(rt->Text(), QStringLiteral("one NEW two three"));
  EXPECT_EQ(rt->SelStart(), 8);
  rt->setSelStart(8);
  rt->setSelLength(3);  // "two"
  // The \par becomes one line break, so the three characters of "two" give way to the four of
  // "2\n2b".
  rt->setSelRTF(QStringLiteral("{\\rtf1 \\i 2\\par 2b}"));
  EXPECT_EQ(rt->Text(), QStringLiteral("one NEW 2\n2b three"));
  rt->setSelStart(4);
  rt->setSelLength(3);
  EXPECT_EQ(rt->SelBold(), QVariant(true));
  // The selection's RTF carries its formats.
  const rtf::Runs sel = rtf::read(rt->SelRTF().toLatin1());
  ASSERT_EQ(sel.size(), 1);
  EXPECT_EQ(sel[0].text, QStringLiteral("NEW"));
  EXPECT_TRUE(sel[0].format.bold);
  // Text that is no RTF goes in as it stands.
  rt->setSelRTF(QStringLiteral("plain {x}"));
  // Without "{\rtf" at its start the string is plain text and its braces survive. The space that
  // followed "NEW" is still there before the 2.
  EXPECT_TRUE(rt->Text().startsWith(QStringLiteral("one plain {x} 2")));
}

TEST(RichText, WholeTextRtfReadsBackTheSame) {
  auto a = qx::com::makePtr<RichText>();
  a->setTextRTF(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red200\\green0\\blue0;}"
                               "\\f0\\fs20 Caf\\'e9 \\b\\cf1 bold red\\b0\\cf0\\par \\ul under\\ulnone\\tab \\u8364?}"));
  EXPECT_EQ(a->Text(), QStringLiteral("Café bold red\nunder\t€"));
  auto b = qx::com::makePtr<RichText>();
  b->setTextRTF(a->TextRTF());
  // Compares runs rather than RTF strings, because the written form need not match the source:
  // fonts and colours are numbered afresh.
  EXPECT_EQ(b->runs(), a->runs());
}

TEST(RichText, FilesOfBothKinds) {
  QTemporaryDir dir;
  auto rt = qx::com::makePtr<RichText>();
  rt->setTextRTF(QStringLiteral("{\\rtf1 plain \\b bold \\i both\\par next \\u1046?}"));
  const QString rtfPath = dir.filePath(QStringLiteral("log.rtf")), txtPath = dir.filePath(QStringLiteral("log.txt"));
  rt->SaveFile(rtfPath, 0);
  rt->SaveFile(txtPath, 1);
  QFile txt(txtPath);
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(txt.readAll()), QStringLiteral("plain bold both\nnext Ж"));

  struct Case {
    QString path;
    qint32 kind;
    QString text;
    bool formatted;
  };
  // Kind 0 with a text file must fall back to plain text instead of raising an error.
  const Case cases[] = {
      {rtfPath, 0, QStringLiteral("plain bold both\nnext Ж"), true},
      {txtPath, 0, QStringLiteral("plain bold both\nnext Ж"), false},  // no RTF: plain text
      {txtPath, 1, QStringLiteral("plain bold both\nnext Ж"), false},
  };
  for (const Case& c : cases) {
    auto other = qx::com::makePtr<RichText>();
    other->LoadFile(c.path, c.kind);
    EXPECT_EQ(other->Text(), c.text);
    // Works in both directions: the RTF file has to bring the formats back, and the plain loads
    // must differ from the original runs.
    EXPECT_EQ(other->runs() == rt->runs(), c.formatted);
  }
  auto raw = qx::com::makePtr<RichText>();
  raw->LoadFile(rtfPath, 1);  // RTF read as text shows its codes
  EXPECT_TRUE(raw->Text().startsWith(QStringLiteral("{\\rtf1")));

  const QString before = rt->Text();
  EXPECT_EQ(errorOf([&] { rt->LoadFile(dir.filePath(QStringLiteral("none.rtf")), 0); }), 53);
  // The file exists, so the unknown kind alone accounts for the error.
  EXPECT_EQ(errorOf([&] { rt->LoadFile(rtfPath, 2); }), 380);
  EXPECT_EQ(errorOf([&] { rt->SaveFile(dir.filePath(QStringLiteral("no/such/x.rtf")), 0); }), 75);
  // On Linux /proc takes no new files, so this fails even for a user with full rights.
  EXPECT_EQ(errorOf([&] { rt->SaveFile(QStringLiteral("/proc/qx-log.rtf"), 1); }), 75);
  EXPECT_EQ(errorOf([&] { rt->SaveFile(rtfPath, 3); }), 380);
  EXPECT_EQ(rt->Text(), before);
}

TEST(RichText, MembersByNameAndNotifications) {
  auto rt = qx::com::makePtr<RichText>();
  qx::com::put(rt, "Text", QStringLiteral("abc"));
  qx::com::put(rt, "SelStart", 1);
  qx::com::put(rt, "SelLength", 1);
  qx::com::put(rt, "SelBold", true);
  // 15.5 is exact in binary and a whole number of half-points (31), so the check below can compare
  // for equality.
  qx::com::call(rt, "SelFont", {QStringLiteral("DejaVu Sans"), 15.5});
  EXPECT_EQ(qx::com::get(rt, "SelText").toString(), QStringLiteral("b"));
  EXPECT_EQ(qx::com::get(rt, "SelFontSize").toDouble(), 15.5);
  EXPECT_NE(qx::com::get(rt, "hWnd").toInt(), 0);

  QStringList log;
  QTextEdit* edit = rt->widget();
  edit->resize(200, 100);
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  qx::com::connectEvent(rt.get(), &RichText::KeyDown, edit, [&](qint16& key, qint16&) {
    log << QStringLiteral("KeyDown %1").arg(key);
    // The code names the key, not the character, so the lower-case x typed below arrives as 88,
    // the code of 'X'.
    if (key == 'X') key = 0;  // takes X away
  });
  qx::com::connectEvent(rt.get(), &RichText::KeyPress, edit, [&](qint16& ascii) { log << QStringLiteral("KeyPress %1").arg(ascii); });
  qx::com::connectEvent(rt.get(), &RichText::KeyUp, edit, [&](qint16& key, qint16&) { log << QStringLiteral("KeyUp %1").arg(key); });
  qx::com::connectEvent(rt.get(), &RichText::MouseDown, edit,
                        [&](qint16 b, qint16, float, float) { log << QStringLiteral("MouseDown %1").arg(b); });
  qx::com::connectEvent(rt.get(), &RichText::MouseUp, edit,
                        [&](qint16 b, qint16, float, float) { log << QStringLiteral("MouseUp %1").arg(b); });
  qx::com::connectEvent(rt.get(), &RichText::Click, edit, [&] { log << QStringLiteral("Click"); });
  rt->setSelStart(3);
  QTest::keyClick(edit, 'y');
  QTest::keyClick(edit, 'x');
  EXPECT_EQ(rt->Text(), QStringLiteral("abcy"));
  // KeyDown carries the key (89) and KeyPress the character (121, 'y'). For x the sink has cleared
  // the code, so KeyPress and the insertion are missing, while KeyUp still comes.
  EXPECT_EQ(log, (QStringList{"KeyDown 89", "KeyPress 121", "KeyUp 89", "KeyDown 88", "KeyUp 88"}));
  log.clear();
  QTest::keyClick(edit, Qt::Key_Shift);  // a key without a character
  EXPECT_EQ(log, (QStringList{"KeyDown 16", "KeyUp 16"}));
  log.clear();
  // A QTextEdit gets its mouse events through the viewport, so the click goes there and not to the
  // edit itself.
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(log, (QStringList{"MouseDown 1", "MouseUp 1", "Click"}));
}

TEST(RichText, ScreenshotOfFormattedRuns) {
  auto rt = qx::com::makePtr<RichText>();
  rt->setTextRTF(QStringLiteral(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}{\\colortbl;\\red192\\green0\\blue0;\\red0\\green96\\blue0;}"
      "\\f0\\fs20 Log of the check-in\\par \\b\\cf1 3 errors\\b0\\cf0  found in \\i Model.qxe\\i0\\par"
      "\\f1\\fs28\\ul Summary\\ulnone\\par \\f0\\fs20\\cf2 done:\\tab caf\\'e9 \\u8364? \\u26085?\\par}"));
  QTextEdit* edit = rt->widget();
  edit->resize(360, 160);
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  // The directory can be set from the environment, with the temporary one as default. The test
  // checks that the picture is saved, not what it shows.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(saveScreenshot(edit, QDir(dir).filePath(QStringLiteral("richtext.png"))));
}

}  // namespace
