// QX_File_Utils folder copy, move and delete: whole trees, the errors of the file system,
// and symbolic links that point out of a tree, which are never followed.
#include "utils/files/tests/FileUtilsTestSupport.h"
#include "utils/files/QX_File_Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

// A source tree with a file, a sub-folder, and links to a folder and a file outside it.
class TreeTest : public FileUtilsTest {
 protected:
  // The links are asserted, not just expected: without them the checks for damage outside the tree
  // would prove nothing. A failed assertion here makes GoogleTest skip the test body, so a null
  // `files` is not used.
  void SetUp() override {
    FileUtilsTest::SetUp();
    makeFile(under(QStringLiteral("outside/secret.txt")), "secret");
    makeFile(under(QStringLiteral("src/a.txt")), "a");
    makeFile(under(QStringLiteral("src/sub/b.txt")), "b");
    ASSERT_TRUE(QFile::link(under(QStringLiteral("outside")), under(QStringLiteral("src/dirlink"))));
    ASSERT_TRUE(QFile::link(under(QStringLiteral("outside/secret.txt")), under(QStringLiteral("src/filelink"))));
    files = qx::com::makePtr<QX_File_Utils>();
  }
  void expectOutsideUntouched() {
    // The listing must be exactly this one name, so a file added through a link shows up as well
    // as one deleted; the content check below catches a file overwritten in place.
    EXPECT_EQ(QDir(under(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("secret.txt")});
    EXPECT_EQ(fileContent(under(QStringLiteral("outside/secret.txt"))), QByteArray("secret"));
  }
  Ptr<QX_File_Utils> files;
};

TEST_F(TreeTest, CopyKeepsLinksAsLinks) {
  // The source ends in a backslash and the target in a slash; neither changes the result, and the
  // contents land in dst itself, not in dst/src.
  files->QX_File_FolderCopy(backslashed(under(QStringLiteral("src\\"))), under(QStringLiteral("dst/")), false);
  EXPECT_EQ(fileContent(under(QStringLiteral("dst/a.txt"))), QByteArray("a"));
  EXPECT_EQ(fileContent(under(QStringLiteral("dst/sub/b.txt"))), QByteArray("b"));
  for (const char* link : {"dst/dirlink", "dst/filelink"}) {
    const QFileInfo info(under(QString::fromLatin1(link)));
    // Reading through the path would work for a followed copy too, so isSymLink is what tells a
    // link from a real folder or file put in its place.
    EXPECT_TRUE(info.isSymLink()) << link;
  }
  EXPECT_EQ(QFileInfo(under(QStringLiteral("dst/dirlink"))).symLinkTarget(), under(QStringLiteral("outside")));
  expectOutsideUntouched();

  // Copying again: an existing file is an error without overwrite, replaced with it.
  makeFile(under(QStringLiteral("src/a.txt")), "a2");
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("dst")), false); }),
            58);
  files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("dst")), true);
  // The source changed from "a" to "a2" after the first copy, so a copy that merely skipped
  // existing files would still leave "a" here.
  EXPECT_EQ(fileContent(under(QStringLiteral("dst/a.txt"))), QByteArray("a2"));
  expectOutsideUntouched();
}

TEST_F(TreeTest, CopyNeverWritesThroughALinkInTheTarget) {
  // The target's "sub" leads outside; the copy's files must not land there.
  QDir().mkpath(under(QStringLiteral("dst")));
  // A copy that simply wrote dst/sub/b.txt would create outside/b.txt, and the listing in
  // expectOutsideUntouched would then hold two names.
  ASSERT_TRUE(QFile::link(under(QStringLiteral("outside")), under(QStringLiteral("dst/sub"))));
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("dst")), false); }),
            58);
  expectOutsideUntouched();
  files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("dst")), true);
  // Overwrite replaces the link itself with a real folder. This check is needed because
  // dst/sub/b.txt would also read "b" through a link that was still there.
  EXPECT_FALSE(QFileInfo(under(QStringLiteral("dst/sub"))).isSymLink());
  EXPECT_EQ(fileContent(under(QStringLiteral("dst/sub/b.txt"))), QByteArray("b"));
  expectOutsideUntouched();
}

TEST_F(TreeTest, CopyErrors) {
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("nothing")), under(QStringLiteral("d")), true); }),
            76);
  // The copy does not make missing parents of the target: the folder "no" does not exist, so the
  // call fails with path not found.
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("no/d")), true); }),
            76);
  // A target inside the source is refused with permission denied; such a copy could otherwise meet
  // its own output among the items to copy.
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("src/in")), true); }),
            70);
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("src/in"))));
}

TEST_F(TreeTest, DeleteRemovesLinksNotWhatTheyPointAt) {
  files->QX_File_FolderDelete(under(QStringLiteral("src/")), true);
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("src"))));
  expectOutsideUntouched();
  // A folder that does not exist is left alone, without an error.
  EXPECT_EQ(files->QX_File_FolderDelete(under(QStringLiteral("src")), true), QVariant());
}

TEST_F(TreeTest, DeleteOfAFolderGivenAsALinkRemovesTheLink) {
  ASSERT_TRUE(QFile::link(under(QStringLiteral("outside")), under(QStringLiteral("alias"))));
  files->QX_File_FolderDelete(backslashed(under(QStringLiteral("alias"))), true);
  EXPECT_FALSE(QFileInfo(under(QStringLiteral("alias"))).isSymLink());
  expectOutsideUntouched();
}

TEST_F(TreeTest, DeleteOfReadOnlyItemsNeedsForce) {
  QFile::setPermissions(under(QStringLiteral("src/sub/b.txt")), QFileDevice::ReadOwner);
  // On Linux removing a file needs write permission on its folder, not on the file, so this
  // refusal depends on the file's own permission being looked at before the removal.
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderDelete(under(QStringLiteral("src")), false); }), 70);
  EXPECT_TRUE(QFileInfo::exists(under(QStringLiteral("src/sub/b.txt"))));
  files->QX_File_FolderDelete(under(QStringLiteral("src")), true);
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("src"))));
  expectOutsideUntouched();
}

TEST_F(TreeTest, Move) {
  files->QX_File_FolderMove(under(QStringLiteral("src/")), backslashed(under(QStringLiteral("moved\\"))));
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("src"))));
  EXPECT_EQ(fileContent(under(QStringLiteral("moved/sub/b.txt"))), QByteArray("b"));
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("moved/dirlink"))).isSymLink());
  expectOutsideUntouched();
  QDir().mkpath(under(QStringLiteral("taken")));
  // An existing target is refused even when it is an empty folder: the source is neither merged
  // into it nor placed below it.
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderMove(under(QStringLiteral("moved")), under(QStringLiteral("taken"))); }), 58);
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderMove(under(QStringLiteral("gone")), under(QStringLiteral("x"))); }), 76);
  EXPECT_TRUE(QFileInfo(under(QStringLiteral("moved/a.txt"))).isFile());
}

// Two folders whose names differ only in case: delete, move and overwrite by a third spelling
// refuse (error 75) and leave both; the exact names work as usual.
TEST_F(TreeTest, SeveralNamesMatchingIgnoringCaseAreNotGuessed) {
  // Both folders can exist only on a file system that tells letter case apart; elsewhere the
  // second write would replace the first and bothThere would fail.
  makeFile(under(QStringLiteral("x/real/f")), "lower");
  makeFile(under(QStringLiteral("x/Real/f")), "upper");
  const auto bothThere = [&] {
    EXPECT_EQ(fileContent(under(QStringLiteral("x/real/f"))), QByteArray("lower"));
    EXPECT_EQ(fileContent(under(QStringLiteral("x/Real/f"))), QByteArray("upper"));
  };
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderDelete(under(QStringLiteral("x/REAL")), true); }), 75);
  bothThere();
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderMove(under(QStringLiteral("x/REAL")), under(QStringLiteral("y"))); }), 75);
  bothThere();
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("y"))));
  EXPECT_EQ(errorOf([&] { files->QX_File_FolderCopy(under(QStringLiteral("src")), under(QStringLiteral("x/rEaL")), true); }),
            75);
  bothThere();
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("x/real/a.txt"))));
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("x/Real/a.txt"))));

  // An exact match wins over the one differing in case, so Real goes and real stays, without error
  // 75.
  files->QX_File_FolderDelete(under(QStringLiteral("x/Real")), true);
  EXPECT_FALSE(QFileInfo::exists(under(QStringLiteral("x/Real"))));
  EXPECT_EQ(fileContent(under(QStringLiteral("x/real/f"))), QByteArray("lower"));
}

}  // namespace
