// Stored-file names: which names may be stored and exported, and what file an export makes.
#include "platform/engine/StoredFileName.h"

#include <gtest/gtest.h>

using namespace qx::engine;

// Runs a table of names through the check for storable names and through the function that gives
// an export's file name. The two are independent: a refused name such as "../x" still has the leaf
// "x", so a leaf says nothing about whether its name may be used.
TEST(StoredFileName, SafeNamesAndTheirDiskLeaf) {
  // Two dots are refused as a whole path step, not as part of a name: "..x" passes, "a\\..\\..\\x"
  // does not.
  const struct {
    const char* name;
    bool safe;
    const char* leaf;
  } cases[] = {
      {"qxmodeler.mst", true, "qxmodeler.mst"},
      {"images\\a.png", true, "a.png"},
      {"images/a.png", true, "a.png"},
      {"a\\b\\c.txt", true, "c.txt"},
      {"..x", true, "..x"},
      {"x..", true, "x.."},
      {"", false, ""},
      {"..", false, ".."},
      {"..\\x", false, "x"},
      {"a\\..\\..\\x", false, "x"},
      {"../x", false, "x"},
      {"/etc/x", false, "x"},
      {"\\x", false, "x"},
      {"\\\\server\\share\\x", false, "x"},
      {"C:\\x", false, "x"},
      {"c:x", false, "c:x"},
      {"images\\", false, ""},
      {"images\\.", false, "."},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(isSafeStoredName(name), c.safe) << c.name;
    EXPECT_EQ(storedNameLeaf(name), QString::fromUtf8(c.leaf)) << c.name;
  }
}

TEST(StoredFileName, NamesMatchIgnoringCaseAndSeparator) {
  EXPECT_TRUE(sameStoredName("Images\\A.PNG", "images/a.png"));
  // These are Ä and ä in UTF-8, so folding case for ASCII letters alone would not pass.
  EXPECT_TRUE(sameStoredName(QString::fromUtf8("\xC3\x84rger.txt"), QString::fromUtf8("\xC3\xA4RGER.TXT")));
  EXPECT_FALSE(sameStoredName("a.png", "b.png"));
}
