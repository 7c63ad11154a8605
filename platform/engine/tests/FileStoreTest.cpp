// The stored-files table: store, replace, read, list, delete; names ignore case.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineClock.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

// Gives each test an encyclopedia created in SetUp and reaches its stored files through files().
// The fatal assertion in SetUp makes gtest skip the test body when creation fails, so files()
// never dereferences a null ency_ there.
class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ency_ = Encyclopedia::create(qx::test::testRoot() + "/model.qxe");
    ASSERT_TRUE(ency_);
  }
  // A test's clock lambda may capture its own locals by reference, so the clock must be replaced
  // before the next test runs.
  void TearDown() override { setClockForTesting({}); }
  FileStore& files() { return ency_->files(); }

  std::unique_ptr<Encyclopedia> ency_;
};

}  // namespace

TEST_F(FileStoreTest, StoreReplaceAndReadBackIgnoringCase) {
  const QDateTime first(QDate(2024, 3, 1), QTime(10, 0, 0));
  // Time stands still for the whole test, so both writes happen at the same instant and the stored
  // date can be compared exactly.
  setClockForTesting([&] { return first; });
  // The explicit length is needed because the data starts with a zero byte, where a C string would
  // end. The last escape also takes in the "e", giving nine bytes: 00 01 FF z i p 0E n d.
  const QByteArray binary("\x00\x01\xFFzip\x00end", 9);
  ASSERT_TRUE(files().write("Images\\Logo.PNG", binary));

  // The lookup differs in its slash as well as its case.
  auto info = files().info("images/logo.png");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "Images\\Logo.PNG");
  EXPECT_EQ(info->size, 9);
  EXPECT_EQ(info->version, 1);
  EXPECT_EQ(info->activity, "A");
  EXPECT_EQ(info->date, first);
  EXPECT_EQ(info->workspaceId, 1);  // the top workspace

  // Replaced under another spelling in the same second: one row, first spelling kept,
  // version raised, and a stamp that still changes.
  ASSERT_TRUE(files().write("IMAGES\\LOGO.png", "new"));
  auto again = files().info("Images\\Logo.PNG");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->name, "Images\\Logo.PNG");
  EXPECT_EQ(again->version, 2);
  EXPECT_EQ(again->activity, "C");
  EXPECT_NE(again->time32, info->time32);
  EXPECT_EQ(files().list().size(), 1);

  QByteArray data;
  ASSERT_TRUE(files().read("images\\LOGO.PNG", &data));
  EXPECT_EQ(data, QByteArray("new"));
}

TEST_F(FileStoreTest, NonAsciiNamesAlsoIgnoreCase) {
  // C3 84 and C3 A4 are the UTF-8 forms of Ä and ä, so folding ASCII letters alone would leave two
  // rows.
  ASSERT_TRUE(files().write(QString::fromUtf8("\xC3\x84nderungen.txt"), "1"));
  ASSERT_TRUE(files().write(QString::fromUtf8("\xC3\xA4NDERUNGEN.TXT"), "2"));
  ASSERT_EQ(files().list().size(), 1);
  QByteArray data;
  ASSERT_TRUE(files().read(QString::fromUtf8("\xC3\xA4nderungen.txt"), &data));
  EXPECT_EQ(data, "2");
}

TEST_F(FileStoreTest, EmptyFileIsStoredAsEmptyNotMissing) {
  ASSERT_TRUE(files().write("empty.ini", QByteArray()));
  // Starts non-empty so that a read which leaves the buffer untouched is noticed.
  QByteArray data("x");
  ASSERT_TRUE(files().read("empty.ini", &data));
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ(files().info("empty.ini")->size, 0);
}

TEST_F(FileStoreTest, ListDeleteAndErrors) {
  ASSERT_TRUE(files().write("b.txt", "b"));
  ASSERT_TRUE(files().write("A.txt", "a"));
  ASSERT_TRUE(files().write("c\\d.txt", "d"));
  QStringList names;
  for (const StoredFile& f : files().list()) names << f.name;
  // Written as b, A, c, so insertion order would not pass.
  EXPECT_EQ(names, (QStringList{"A.txt", "b.txt", "c\\d.txt"}));

  Error err;
  ASSERT_TRUE(files().remove("a.TXT", &err)) << err.message.toStdString();
  EXPECT_FALSE(files().exists("A.txt"));
  EXPECT_FALSE(files().remove("A.txt", &err));
  EXPECT_EQ(err.code, ErrorCode::NotStored);
  EXPECT_FALSE(files().read("nothing.txt", nullptr, &err));
  EXPECT_EQ(err.code, ErrorCode::NotStored);
  EXPECT_FALSE(files().write("..\\escape.txt", "x", &err));
  EXPECT_EQ(err.code, ErrorCode::BadName);
  // Three files written less one removed: the rejected name added no row.
  EXPECT_EQ(files().list().size(), 2);
}
