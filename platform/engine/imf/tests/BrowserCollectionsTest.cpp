// The browser-tab collections of qxdesign, loaded by name as the browser panes load them.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/win/Folders.h"
#include "platform/win/Library.h"

#include <cstring>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// The depth is counted from the handle given to walk: its direct children are 1, their children 2.
struct Node {
  int32_t kind, major, minor;
  QString name;
  int depth;
};

// Every node below a tree handle, depth first, walked four levels deep.
QList<Node> walk(int32_t handle) {
  // These functions are looked up by name at run time, so the signature written in each cast has
  // to be kept in step with the library by hand. A null handle ends a list of children or
  // siblings.
  auto first = qxdesignFunction<int32_t (*)(int32_t)>("Slct5GetFirstChild");
  auto next = qxdesignFunction<int32_t (*)(int32_t)>("Slct5GetNext");
  auto data = qxdesignFunction<int32_t (*)(int32_t, int32_t*, int32_t*, int32_t*, char*, int32_t)>("Slct5GetNodeData");
  QList<Node> nodes;
  // A std::function rather than plain auto, because the lambda has to call itself through the
  // captured name.
  std::function<void(int32_t, int)> visit = [&](int32_t parent, int depth) {
    // Bounds the recursion. The tree test expects nothing below depth 2, so walking on to 4 lets
    // an unexpected deeper node turn up in the result instead of being cut off unseen.
    if (depth > 4) return;
    for (int32_t n = first(parent); n; n = next(n)) {
      Node node{};
      char name[256];
      EXPECT_EQ(data(n, &node.kind, &node.major, &node.minor, name, sizeof name), 0);
      node.name = QString::fromUtf8(name);
      node.depth = depth;
      // Added before its children are visited, which puts every parent ahead of its subtree in the
      // list.
      nodes << node;
      visit(n, depth + 1);
    }
  };
  visit(handle, 1);
  return nodes;
}

}  // namespace

TEST_F(EngineTest, Slct5CollectionsFollowTheStoredCollections) {
  auto getData = qxdesignFunction<int32_t (*)(int32_t, const char**, const char**)>("Slct5GetCollectionData");
  auto hasDiagrams = qxdesignFunction<int32_t (*)(int32_t)>("Slct5CollectionHasDiagrams");
  const auto stored = EngineState::instance().encyclopedia()->collections();
  // Keeps the loop below from passing on an empty list.
  ASSERT_GE(stored.size(), 2);
  for (int32_t i = 0; i < stored.size(); ++i) {
    const char* longName = nullptr;
    const char* shortName = nullptr;
    // Success is nonzero here, while Slct5GetNodeData reports success as 0. The assertion stops
    // the test before the name pointers are used.
    ASSERT_NE(getData(i, &longName, &shortName), 0) << i;
    EXPECT_EQ(QString::fromUtf8(longName), stored[i].longName);
    EXPECT_EQ(QString::fromUtf8(shortName), stored[i].shortName);
    EXPECT_EQ(hasDiagrams(i) != 0, stored[i].hasDiagrams);
  }
  // Starts as a non-null pointer, so that finding null afterwards proves the failed call cleared
  // it. The index is one past the last collection, and a null pointer is passed for the name that
  // isn't wanted.
  const char* longName = "x";
  EXPECT_EQ(getData(int32_t(stored.size()), &longName, nullptr), 0);
  EXPECT_EQ(longName, nullptr);
  EXPECT_EQ(getData(-1, nullptr, nullptr), 0);
}

TEST_F(EngineTest, Slct5TreesHoldTheCollectionTypesAtDepthTwo) {
  auto start = qxdesignFunction<int32_t (*)(int32_t)>("StartSlct5Collection");
  auto data = qxdesignFunction<int32_t (*)(int32_t, int32_t*, int32_t*, int32_t*, char*, int32_t)>("Slct5GetNodeData");
  const auto stored = EngineState::instance().encyclopedia()->collections();
  for (int32_t i = 0; i < stored.size(); ++i) {
    const int32_t root = start(i);
    ASSERT_GT(root, 0);
    QList<QPair<int32_t, int32_t>> types;
    bool modelMarker = false;
    for (const Node& n : walk(root)) {
      // Kind 6 at depth 2 carries a member's item class and type. The same kind at depth 1 is a
      // separate marker, so it is checked on its own and kept out of the list.
      if (n.kind == 6 && n.depth == 2) types << qMakePair(n.major, n.minor);
      if (n.kind == 6 && n.depth == 1) {
        EXPECT_EQ(n.major, 3);
        EXPECT_TRUE(n.minor == 265 || n.minor == 426) << n.minor;
        modelMarker = true;
      }
      EXPECT_LE(n.depth, 2);
    }
    QList<QPair<int32_t, int32_t>> expected;
    for (const auto& m : stored[i].members) expected << qMakePair(m.itemClass, m.type);
    // Both lists are sorted, so the order of the nodes in the tree is not compared, but a missing,
    // extra or repeated member still makes them differ.
    std::sort(types.begin(), types.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(types, expected) << i;
    bool listsModel = false;
    // A member with class 3 and type 265 sets this, one with class 3 and any type other than 265
    // or 426 does not. The marker must be present exactly when such a member is stored.
    for (const auto& m : stored[i].members) listsModel |= m.itemClass == 3 && (m.type == 265 || m.type == 426);
    EXPECT_EQ(modelMarker, listsModel) << i;
  }
  // A tree started again makes the earlier handles stale; unknown handles read nothing.
  const int32_t first = start(0);
  // Collection 0 is started twice on purpose: even the same collection gets a fresh handle, and
  // the first then yields -1 where the second yields 0.
  const int32_t again = start(0);
  int32_t kind = 0;
  EXPECT_EQ(data(first, &kind, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(data(again, &kind, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(start(int32_t(stored.size())), 0);
  EXPECT_EQ(qxdesignFunction<int32_t (*)(int32_t)>("Slct5GetFirstChild")(12345), 0);
}

// The encyclopedia's own tab file: asked for, and handed over through a private temporary file
// (a copy of the default file while none is stored).
TEST_F(EngineTest, EncyBrowserTabsFileIsCopiedToATemporaryFile) {
  auto exists = qxdesignFunction<int32_t (*)()>("Slct5DoesEncyBrowserTabsFileExist");
  auto copy = qxdesignFunction<void (*)(char*, int32_t, const char*)>("Slct5CreateEncyBrowserTabsTempFile");
  const QString defaults = qx::test::testRoot() + "/BrowserTabsDefault.xml";
  qx::test::writeTextFile(defaults, "<BrowserTabs/>");
  const QByteArray stored = "<BrowserTabs><BrowserTab Name=\"Stored\"/></BrowserTabs>";
  auto contentOf = [](const char* path) {
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  };
  // The order of the rows matters: a stored file stays for the rows after it, so those that need
  // none come first. In the last row the file still exists, and only the copy fails for want of
  // room.
  const struct {
    const char* what;
    bool store;
    QByteArray defaultPath;
    int32_t bufferSize;
    int32_t exists;
    QByteArray content;  // "<none>": no file, empty buffer
  } cases[] = {
      {"no stored file: the default file", false, defaults.toUtf8(), 255, 0, "<BrowserTabs/>"},
      {"no stored file and no default file: an empty file", false, "/no/such/file.xml", 255, 0, ""},
      {"the stored file", true, defaults.toUtf8(), 255, 1, stored},
      {"a buffer too small for the path", true, defaults.toUtf8(), 8, 1, "<none>"},
  };
  for (const auto& c : cases) {
    if (c.store) ASSERT_TRUE(EngineState::instance().encyclopedia()->files().write("EncyBrowserTabs.xml", stored));
    EXPECT_EQ(exists() != 0, c.exists != 0) << c.what;
    // Filled with spaces, so a leading null byte can only come from the call. QByteArray keeps its
    // own terminator after the last byte.
    QByteArray buffer(c.bufferSize, ' ');
    copy(buffer.data(), c.bufferSize, c.defaultPath.constData());
    EXPECT_EQ(contentOf(buffer.constData()), c.content) << c.what;
    if (c.content == "<none>") EXPECT_EQ(buffer[0], '\0') << c.what;
    else EXPECT_TRUE(QString::fromUtf8(buffer.constData()).startsWith(qx::win::GetTempPath())) << c.what;
    QFile::remove(QString::fromUtf8(buffer.constData()));
  }
  // Has to come after the loop, which writes through the encyclopedia.
  resetEngineObjects();  // no encyclopedia
  EXPECT_EQ(exists(), 0);
}

// The collections the browser-tab configuration makes (the stored tabs, a new one and the QUILL
// tab) are those the browser trees read, at the positions where the tab strip lists them; once
// they are gone the stored ones are read again.
TEST_F(EngineTest, AdditionalCollectionsAreTheCollectionsTheBrowserTreesRead) {
  auto start = qxdesignFunction<int32_t (*)(char*, char*, int16_t, int16_t, int32_t)>("AdditionalCollectionStart");
  auto definition = qxdesignFunction<int32_t (*)(int32_t, int16_t)>("AdditionalCollectionDefinition");
  auto end = qxdesignFunction<int32_t (*)(int32_t)>("AdditionalCollectionEnd");
  auto destroy = qxdesignFunction<int32_t (*)(int32_t)>("AdditionalCollectionDestroy");
  auto getData = qxdesignFunction<int32_t (*)(int32_t, const char**, const char**)>("Slct5GetCollectionData");
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  // Taken before any additional collection is started, as the baseline for the count here and for
  // the size check at the end.
  const auto stored = ency->collections();
  // With 2 stored collections this makes 4, under the ids 1 to 4.
  const int32_t count = int32_t(stored.size()) + 2;
  for (int32_t id = 1; id <= count; ++id) {
    QByteArray name = "Tab " + QByteArray::number(id), shortName = "T" + QByteArray::number(id);
    ASSERT_EQ(start(name.data(), shortName.data(), 0, 0, id), 1);
    ASSERT_EQ(definition(id, -1), 1);
    ASSERT_EQ(end(id), 1);
  }
  const auto read = ency->browserCollections();
  // Must hold before the loop indexes the list by position.
  ASSERT_EQ(read.size(), count);
  for (int32_t i = 0; i < count; ++i) {
    const char* longName = nullptr;
    ASSERT_NE(getData(i, &longName, nullptr), 0) << i;
    EXPECT_EQ(read[i].longName, QString::fromUtf8(longName));
    // Ids passed to the configuration calls start at 1, positions in the list at 0. The collection
    // started as id 3 is read at position 2 with id 2, and its single member has type 3.
    EXPECT_EQ(read[i].id, i);
    ASSERT_EQ(read[i].members.size(), 1);
    EXPECT_EQ(read[i].members[0].type, i + 1);
  }
  // All of them are destroyed before the count is checked again, since the stored collections
  // return only once none is left.
  for (int32_t id = 1; id <= count; ++id) EXPECT_EQ(destroy(id), 1);
  EXPECT_EQ(ency->browserCollections().size(), stored.size());
}
