// ADODB.Stream: text in character sets, binary, lines, files and misuse.
#include "platform/ado/AdoError.h"
#include "platform/ado/Stream.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qx::ado;

namespace {

// Exercises the stream as encoded text, as lines, as raw bytes and through files, first by its C++
// methods and at the end late bound, by member name. Writing leaves the position after the data,
// so a test that reads back what it wrote first sets the position to 0. errorNumber runs one
// action and returns the number of the ComError it raised, or 0 if it raised none.
int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Stream, TextIsWrittenInItsCharsetWithTheByteOrderMark) {
  struct Case {
    const char* charset;
    QByteArray expected;
    // Overridden only for us-ascii, where é is written as a question mark and cannot be recovered.
    QString readBack = QStringLiteral("aé\r\n");
  };
  // Lengths are given because the UTF-16 bytes contain zeros, which would end a plain C string.
  // That case has 2 bytes of mark and 4 characters of 2 bytes each, 10 in all.
  const Case cases[] = {
      {"UTF-8", QByteArray("\xEF\xBB\xBF" "a\xC3\xA9\r\n", 8)},
      {"Unicode", QByteArray("\xFF\xFE" "a\0\xE9\0\r\0\n\0", 10)},
      {"iso-8859-1", QByteArray("a\xE9\r\n", 4)},
      {"us-ascii", QByteArray("a?\r\n", 4), QStringLiteral("a?\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    Stream s;
    s.Open();
    s.setCharset(QString::fromUtf8(c.charset));
    s.WriteText(QStringLiteral("aé"), adWriteLine);
    EXPECT_EQ(s.bytes(), c.expected);
    s.setPosition(0);
    // The mark is in the bytes but not in the text that is read back.
    EXPECT_EQ(s.ReadText(), c.readBack);
    EXPECT_TRUE(s.EOS());
  }
}

TEST(Stream, ReadsTextInPiecesAndByLine) {
  Stream s;
  s.Open();
  s.setCharset(QStringLiteral("UTF-8"));
  QString text;
  // The accented letter and the emoji take several bytes each in UTF-8, and the emoji two QChars,
  // so a piece could end inside a character.
  for (int i = 0; i < 3000; ++i) text += QStringLiteral("ligne %1 é😀\n").arg(i);
  s.WriteText(text);
  s.setPosition(0);
  QString back;
  while (!s.EOS()) {
    // The text is 43,890 QChars long, so it takes at least five reads.
    const QString piece = s.ReadText(10000);
    ASSERT_LE(piece.size(), 10000);
    back += piece;
  }
  EXPECT_EQ(back, text) << "pieces join to the text; no character is cut";

  Stream lines;
  lines.Open();
  // The text below has bare line feeds, so the default separator, CR LF, would never be found in
  // it.
  lines.setLineSeparator(adLF);
  lines.WriteText(QStringLiteral("one\ntwo\n\nfour"));
  lines.setPosition(0);
  EXPECT_EQ(lines.ReadText(adReadLine), QStringLiteral("one"));
  lines.SkipLine();
  // The empty line between two separators is returned as a line of its own and not skipped.
  EXPECT_EQ(lines.ReadText(adReadLine), QString());
  // The last line has no separator; the end of the stream closes it.
  EXPECT_EQ(lines.ReadText(adReadLine), QStringLiteral("four"));
  EXPECT_TRUE(lines.EOS());
}

TEST(Stream, BinaryFilesLoadAndSave) {
  const QString dir = QDir::tempPath();
  const QByteArray data("\x00\x01\x02\xff\xfe", 5);
  Stream s;
  s.setType(adTypeBinary);
  s.Open();
  s.Write(data);
  s.SaveToFile(dir + QStringLiteral("/a.bin"));
  EXPECT_EQ(fileBytes(dir + QStringLiteral("/a.bin")), data);
  // Without the overwrite option, saving refuses a file that already exists.
  EXPECT_EQ(errorNumber([&] { s.SaveToFile(dir + QStringLiteral("/a.bin")); }), adErrWriteFile);
  s.SaveToFile(dir + QStringLiteral("/a.bin"), adSaveCreateOverWrite);
  EXPECT_EQ(errorNumber([&] { s.SaveToFile(dir + QStringLiteral("/no/such/dir/a.bin"), adSaveCreateOverWrite); }),
            adErrWriteFile);

  Stream in;
  in.setType(adTypeBinary);
  in.Open();
  in.LoadFromFile(dir + QStringLiteral("/a.bin"));
  EXPECT_EQ(in.Size(), 5);
  EXPECT_EQ(in.Read(2).toByteArray(), data.left(2));
  // Cuts the stream at the current position, which is 2 after the read above, so the size falls
  // from 5 to 2.
  in.SetEOS();
  EXPECT_EQ(in.Size(), 2);
  // At the end of a binary stream Read gives Null and not an empty array.
  EXPECT_TRUE(qx::com::isNull(in.Read()));
  EXPECT_EQ(errorNumber([&] { in.LoadFromFile(dir + QStringLiteral("/missing.bin")); }), adErrOpeningFile);
}

TEST(Stream, MisuseRaisesAdoErrors) {
  Stream s;
  EXPECT_EQ(errorNumber([&] { s.ReadText(); }), adErrObjectClosed);
  s.Open();
  // A new stream is of text type, so the binary Read is refused even though it is open.
  EXPECT_EQ(errorNumber([&] { s.Read(); }), adErrIllegalOperation);
  EXPECT_EQ(errorNumber([&] { s.setCharset(QStringLiteral("klingon")); }), adErrInvalidArgument);
  s.WriteText(QStringLiteral("x"));
  EXPECT_EQ(errorNumber([&] { s.setType(adTypeBinary); }), adErrIllegalOperation);
  EXPECT_EQ(errorNumber([&] { s.setPosition(99); }), adErrInvalidArgument);
  EXPECT_EQ(errorNumber([&] { s.Open(); }), adErrObjectOpen);
}

TEST(Stream, CopiesTextLateBound) {
  auto src = qx::com::createObject(QStringLiteral("ADODB.Stream"));
  auto dst = qx::com::createObject(QStringLiteral("ADODB.Stream"));
  for (const auto& s : {src, dst}) {
    qx::com::put(s, "Charset", QStringLiteral("UTF-8"));
    qx::com::call(s, "Open", {qx::com::missing(), 0, -1, QString(), QString()});
  }
  qx::com::call(src, "WriteText", {QStringLiteral("copied text")});
  qx::com::put(src, "Position", 0);
  // Copies four characters at a time: the 11 characters arrive as pieces of 4, 4 and 3.
  while (!qx::com::get(src, "EOS").toBool())
    qx::com::call(dst, "WriteText", {qx::com::call(src, "ReadText", {4})});
  const QString path = QDir::tempPath() + QStringLiteral("/copy.txt");
  qx::com::call(dst, "SaveToFile", {path, int(adSaveCreateOverWrite)});
  // One mark only, at the start: the source's mark is not copied, and the later writes add none.
  EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBF" "copied text"));
}

}  // namespace
