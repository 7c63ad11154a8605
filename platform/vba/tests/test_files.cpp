// The text-file statements over the file layer.
#include "platform/vb/Conversions.h"
#include "platform/vba/Vba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qx::vba;

namespace {

// Wraps the body in a function T, so whatever the body assigns to T is the result. Folder ends in
// a slash, so a body appends bare file names. Errors the body doesn't handle reach the caller as
// ScriptError.
QVariant runIn(const QTemporaryDir& dir, const QString& body) {
  Project p;
  p.setGlobal(QStringLiteral("Folder"), dir.path() + u'/');
  p.addModule(QStringLiteral("Function T()\n") + body + QStringLiteral("\nEnd Function\n"), QStringLiteral("M"));
  return p.run(QStringLiteral("T"));
}

TEST(Files, WriteThenReadBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The bare Close ends the append to #1 before the file is opened for reading. The EOF loop
  // leaves the last line, "more", in s.
  const QVariant r = runIn(dir, QStringLiteral(R"(
  Dim n, a, b, c, l, s
  n = FreeFile
  Open Folder & "data.txt" For Output As #n
  Write #n, "x, y", 42, True
  Print #n, "plain"; " text"
  Close #n
  Open Folder & "data.txt" For Append As #1
  Print #1, "more"
  Close
  Open Folder & "data.txt" For Input As #2
  Input #2, a, b, c
  Line Input #2, l
  Do Until EOF(2)
    Line Input #2, s
  Loop
  T = a & "|" & b & "|" & c & "|" & l & "|" & s & "|" & LOF(2)
  Close #2
)"));
  QFile f(dir.filePath(QStringLiteral("data.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Write quotes strings and puts commas between values, whereas Print joins its parts with
  // nothing between. Each statement ends its line with CR LF.
  EXPECT_EQ(f.readAll(), QByteArray("\"x, y\",42,#TRUE#\r\nplain text\r\nmore\r\n"));
  // LOF counts the line ends: 16 + 2, 10 + 2 and 4 + 2 bytes make 36.
  EXPECT_EQ(r.toString(), QStringLiteral("x, y|42|True|plain text|more|36"));
}

TEST(Files, FolderAndCopyStatements) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file is created with a backslash in its path and read with a slash, so both must lead to
  // the same place. Dir without an argument goes on with the last pattern and gives an empty
  // string once the matches run out.
  const QVariant r = runIn(dir, QStringLiteral(R"(
  MkDir Folder & "sub"
  Open Folder & "sub\a.txt" For Output As #1
  Print #1, "a"
  Close #1
  FileCopy Folder & "sub/a.txt", Folder & "sub/b.txt"
  T = Dir(Folder & "sub/*.txt") & "," & Dir() & "," & Dir() & "," & FileLen(Folder & "sub/b.txt")
  Kill Folder & "sub/a.txt"
  T = T & "," & Dir(Folder & "sub/a.txt") & "."
)"));
  // The 3 is the copy's length: the letter a and its CR LF. The last field is empty because a.txt
  // has been killed.
  EXPECT_EQ(r.toString(), QStringLiteral("a.txt,b.txt,,3,."));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub/b.txt"))));
}

struct FileError {
  const char* name;
  const char* body;
  // The error number the body must raise, as Err.Number would show it.
  int number;
};

class FileErrors : public ::testing::TestWithParam<FileError> {};

TEST_P(FileErrors, AreVbErrors) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  try {
    runIn(dir, QLatin1String(GetParam().body));
    // Reached only when the body raised nothing; without it a statement that wrongly succeeds
    // would pass.
    ADD_FAILURE() << GetParam().name;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), GetParam().number) << GetParam().name;
  }
}

// The setup matters in some bodies: AlreadyOpen uses another file under the same number, so it is
// the number that clashes, and PastEnd creates an empty file, so the very first read is past its
// end.
INSTANTIATE_TEST_SUITE_P(
    Statements, FileErrors,
    ::testing::Values(FileError{"Missing", "Open Folder & \"none.txt\" For Input As #1", 53},
                      FileError{"EmptyName", "Open \"\" For Output As #1", 52},
                      FileError{"AlreadyOpen", "Open Folder & \"a\" For Output As #1\nOpen Folder & \"b\" For Output As #1", 55},
                      FileError{"NotOpen", "Print #3, 1", 52},
                      FileError{"WrongMode", "Open Folder & \"a\" For Output As #1\nLine Input #1, x", 54},
                      FileError{"PastEnd", "Open Folder & \"a\" For Output As #1\nClose\nOpen Folder & \"a\" For Input As #1\nLine Input #1, x", 62},
                      FileError{"NoFolder", "Open Folder & \"no/such/a\" For Output As #1", 76},
                      FileError{"KillMissing", "Kill Folder & \"none\"", 53}));

}  // namespace
