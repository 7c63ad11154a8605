// The browser tab configuration over a fresh copy of the sample encyclopedia: its files and
// settings, the dialog's model built from the engine's collections or from a configuration
// document, the tab layout, the file label, the rename and reset questions, and the dialog on a
// real (offscreen) window.
#include "main/browser/BrowserTabFiles.h"
#include "main/browser/FBrowserTabConfig.h"
#include "main/browser/FBrowserTabRename.h"
#include "main/browser/FBrowserTabReset.h"

#include "main/browser/BrowserState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/tests/EncyTestSupport.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qx::main;
using namespace qx::main::test;
using qx::engine::EngineState;

namespace {

using Tab = FBrowserTabConfig::TabType;
using Available = FBrowserTabConfig::AvailableType;

// The engine library, counting the calls on the encyclopedia's own tab file; with `tree` set,
// the collections and their node trees are scripted instead: tree[c] lists collection c's
// nodes as (parent index or -1 for the top level, kind, major, minor, name).
class TabCalls : public QxdesignCalls {
 public:
  // A collection's tree is one flat list: `parent` is an index into that same list, not a handle,
  // and siblings are the entries that share a parent, taken in list order.
  struct Node {
    int parent;
    qint32 kind, major, minor;
    QByteArray name;
  };
  // While this list is empty, each of the five collection overrides below forwards to the real
  // library, so a test that leaves it alone runs on the collections of the sample encyclopedia.
  QList<QList<Node>> tree;
  // Needs one entry for each collection in `tree`, because Slct5GetCollectionData checks an id
  // against the tree's size and then indexes this list with it. It hands out raw pointers into
  // these byte arrays, so the list must stay unchanged while a caller still uses them.
  QList<QPair<QByteArray, QByteArray>> names;  // scripted long and short names per collection
  int existsCalls = 0;
  int tempCalls = 0;
  QByteArray lastDefaultPath;

  // Counts the question and lets the library answer it, so a test gets the true result and can
  // also show that the program asks once and remembers.
  qint32 Slct5DoesEncyBrowserTabsFileExist() override {
    ++existsCalls;
    return QxdesignCalls::Slct5DoesEncyBrowserTabsFileExist();
  }
  // The library still makes the copy; only the count and the path of the file to fall back on are
  // kept for the test to read afterwards.
  void Slct5CreateEncyBrowserTabsTempFile(char* buffer, qint32 size, const QByteArray& defaultPath) override {
    ++tempCalls;
    lastDefaultPath = defaultPath;
    QxdesignCalls::Slct5CreateEncyBrowserTabsTempFile(buffer, size, defaultPath);
  }

  qint32 Slct5GetCollectionData(qint32 id, const char** l, const char** s) override {
    if (tree.isEmpty()) return QxdesignCalls::Slct5GetCollectionData(id, l, s);
    // An id outside the list answers 0 and leaves both pointers untouched. With two scripted
    // collections, ids 0 and 1 answer 1 and id 2 answers 0.
    if (id < 0 || id >= tree.size()) return 0;
    *l = names[id].first.constData();
    *s = names[id].second.constData();
    return 1;
  }
  // Handles: collection c's root is (c + 1) * 1000, its node i (c + 1) * 1000 + i + 1.
  qint32 StartSlct5Collection(qint32 id) override {
    if (tree.isEmpty()) return QxdesignCalls::StartSlct5Collection(id);
    // Collections 0 and 1 get the roots 1000 and 2000. The smallest handle of this scheme is 1000,
    // so 0 stays free to mean that there is no such collection or node.
    return id >= 0 && id < tree.size() ? (id + 1) * 1000 : 0;
  }
  qint32 Slct5GetFirstChild(qint32 h) override {
    if (tree.isEmpty()) return QxdesignCalls::Slct5GetFirstChild(h);
    // Root 2000 decodes to collection 1 and parent -1, which is how top-level nodes name their
    // parent, so roots and nodes need no separate handling. Handle 2002 decodes to parent index 1.
    // The last three digits leave room for 999 nodes in a collection; one more would run into the
    // next collection's handles.
    const int c = h / 1000 - 1, parent = h % 1000 - 1;
    for (int i = 0; i < tree[c].size(); ++i)
      if (tree[c][i].parent == parent) return (c + 1) * 1000 + i + 1;
    return 0;
  }
  qint32 Slct5GetNext(qint32 h) override {
    if (tree.isEmpty()) return QxdesignCalls::Slct5GetNext(h);
    const int c = h / 1000 - 1, self = h % 1000 - 1;
    // The search starts behind the node itself, so siblings must stand in the list in the order
    // they are to be walked; entries with another parent in between are passed over. In the tree
    // of the depth test below, handle 2002 (index 1, top level) skips indexes 2 to 8 and goes on
    // to index 9, handle 2010.
    for (int i = self + 1; i < tree[c].size(); ++i)
      if (tree[c][i].parent == tree[c][self].parent) return (c + 1) * 1000 + i + 1;
    return 0;
  }
  qint32 Slct5GetNodeData(qint32 h, qint32* kind, qint32* major, qint32* minor, char* name, qint32 size) override {
    if (tree.isEmpty()) return QxdesignCalls::Slct5GetNodeData(h, kind, major, minor, name, size);
    // Takes node handles only. A collection's root such as 1000 would decode to index -1, so the
    // root must first go through Slct5GetFirstChild.
    const Node& n = tree[h / 1000 - 1][h % 1000 - 1];
    *kind = n.kind;
    *major = n.major;
    *minor = n.minor;
    // qstrncpy cuts a longer name to size - 1 bytes and still ends it with a NUL, so a long
    // scripted name cannot run over the caller's buffer.
    qstrncpy(name, n.name.constData(), size_t(size));
    // Here 0 is the answer once the data is filled in, the reverse of Slct5GetCollectionData
    // above, where 1 means that the collection was found.
    return 0;
  }
};

// Opens the sample encyclopedia for each test and puts the counting calls in place of the plain
// ones. The forms work on program-wide state (the current document, the file name, the edited
// flag, the recorded messages), so a test that runs several cases in a loop has to reset by hand
// whatever the previous case left there.
class BrowserTabsTest : public EncyTest {
 protected:
  void SetUp() override {
    EncyTest::SetUp();
    qx::engine::OpenOptions options;
    options.auditId = "ALICE";
    qx::engine::Error err;
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    setQxdesignCalls(calls);
    // The message boxes are recorded in one place for the whole program; without the reset,
    // messages from an earlier test would be counted in this one.
    qx::win::MessageBoxService::reset();
    // A static of the dialog's class, which outlives each form and would carry one test's choice
    // into the next.
    FBrowserTabConfig::gUserSelectedHisOwnOverrideFile = false;
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    // Tests that make the temporary copy may leave it on disk. Its path is known only from the
    // program state, and an empty path means that there is no copy to remove.
    if (!objectModelState().gEncyTabsTempFile.isEmpty()) QFile::remove(objectModelState().gEncyTabsTempFile);
    setQxdesignCalls(nullptr);
    EngineState::instance().closeEncyclopedia();
    EncyTest::TearDown();
  }

  static qx::engine::Encyclopedia* ency() { return EngineState::instance().encyclopedia(); }
  // The engine's name of a type.
  static QString typeName(qint32 major, qint32 type) {
    // An unknown number gives an empty name instead of a failure, so two unknown types would
    // compare equal. A test that builds on a name should first check that it is not empty.
    const qx::engine::MetaType* t = ency()->metamodel().type(major, type);
    return t ? t->name : QString();
  }
  // The ASSERT leaves only this helper: a text that does not load is recorded as a failure, but
  // the calling test goes on with the document it has. The same holds for writeFile below.
  static void setDocument(const QString& xml) {
    browserState().gBrowserTabsDoc = qx::xml::Document::create();
    ASSERT_TRUE(browserState().gBrowserTabsDoc.loadXML(xml)) << xml.toStdString();
  }
  static void writeFile(const QString& path, const QByteArray& data) {
    // Makes the folders above the file first, since QFile creates the file but not its folder. An
    // existing file is replaced as a whole.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
  }

  // Shared, because the global slot holds the object while the test reads its counters and fills
  // its script through this member.
  std::shared_ptr<TabCalls> calls = std::make_shared<TabCalls>();
};

// ---- files, settings and text helpers --------------------------------------------------------

TEST(BrowserTabText, TextBeforeNulAndCutAtNul) {
  // The lengths given to fromUtf16 matter: without them the text would end at the NUL and the case
  // would test nothing. Length 7 keeps "abc", the NUL and three blanks, and both functions cut
  // that to "abc". They differ only for a text without a NUL, where TextBeforeNul gives nothing
  // and CutAtNul gives everything.
  const struct {
    QString in, before, cut;
  } cases[] = {
      {QStringLiteral("abc"), "", "abc"},  // no NUL: nothing before it, or the whole text
      {QString::fromUtf16(u"abc\0   ", 7), "abc", "abc"},
      {QString::fromUtf16(u"\0x", 2), "", ""},
      {QString(), "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBeforeNul(c.in), c.before) << c.in.toStdString();
    EXPECT_EQ(CutAtNul(c.in), c.cut) << c.in.toStdString();
  }
}

TEST_F(BrowserTabsTest, DefaultAndStartUpFilesCompareTheirFirstHundredThousandBytes) {
  const QString defaults = GetDefaultConfigFileName();
  const QString startUp = GetStartUpConfigFileName();
  ASSERT_TRUE(defaults.endsWith("BrowserTabsDefault.xml")) << defaults.toStdString();
  ASSERT_TRUE(startUp.endsWith("BrowserTabsStartUpConfig.xml")) << startUp.toStdString();
  const QByteArray xml = "<BrowserTabs><BrowserTab Name=\"A\"/></BrowserTabs>\r\n";
  // The two big files are 100,008 and 100,010 bytes long and differ only behind byte 100,000. They
  // still count as the same, so neither the sizes nor the tails take part in the comparison. Below
  // that limit each byte counts: a last line of one space makes a pair differ although the XML
  // means the same.
  const QByteArray big(100000, 'x');
  const struct {
    const char* what;
    QByteArray defaults, startUp;
    bool writeDefaults, writeStartUp;
    bool same;
  } cases[] = {
      {"equal files", xml, xml, true, true, true},
      {"a trailing line holding one space", xml + " \r\n", xml, true, true, false},
      {"equal in the first 100,000 bytes", big + "tail one", big + "other tail", true, true, true},
      {"different within them", "<a/>", "<b/>", true, true, false},
      {"no default file", {}, xml, false, true, false},
      {"no start-up file", xml, {}, true, false, false},
  };
  for (const auto& c : cases) {
    // Both files go before each case, because a case that writes only one of them relies on the
    // other being absent. A missing file on either side counts as different.
    QFile::remove(defaults);
    QFile::remove(startUp);
    if (c.writeDefaults) writeFile(defaults, c.defaults);
    if (c.writeStartUp) writeFile(startUp, c.startUp);
    EXPECT_EQ(IsDefaultSameAsStartUp(), c.same) << c.what;
  }
}

TEST_F(BrowserTabsTest, StartUpFileWrittenUnderTheOlderSpellingIsFound) {
  const QString startUp = GetStartUpConfigFileName();
  // Only one letter differs, "Startup" against "StartUp", so the test says something only on a
  // file system that tells the two apart. No file is ever written under `startUp`; the three
  // functions asked below must each find the older spelling from the newer name.
  const QString older = QFileInfo(startUp).absolutePath() + "/BrowserTabsStartupConfig.xml";
  writeFile(older, "<BrowserTabs><BrowserTab Name=\"Old\"><Definition TypeAndName=\"10=x\"/></BrowserTab></BrowserTabs>");
  writeFile(GetDefaultConfigFileName(), "<BrowserTabs><BrowserTab Name=\"Old\"><Definition TypeAndName=\"10=x\"/></BrowserTab></BrowserTabs>");
  EXPECT_TRUE(CanOpenTabFile(startUp));
  EXPECT_TRUE(IsDefaultSameAsStartUp());
  bool loaded = false;
  const qx::xml::Document doc = LoadTabsDocument(startUp, &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(doc.documentElement().firstChild().getAttribute("Name"), "Old");
}

TEST_F(BrowserTabsTest, EncyclopediaFileIsCopiedOnceAlsoWithoutAStoredFile) {
  // The encyclopedia holds no tab file: the answer is "", the copy is made all the same (from the
  // default file) and only once.
  writeFile(GetDefaultConfigFileName(), "<BrowserTabs><BrowserTab Name=\"Default\"/></BrowserTabs>");
  // The empty answer is remembered as well. The second call must come from the stored state, which
  // the two counters below show by standing at one each after two calls.
  EXPECT_EQ(GetEncyConfigFileName(), QString());
  EXPECT_EQ(GetEncyConfigFileName(), QString());
  EXPECT_EQ(calls->existsCalls, 1);
  EXPECT_EQ(calls->tempCalls, 1);
  EXPECT_EQ(QString::fromUtf8(calls->lastDefaultPath), GetDefaultConfigFileName());
  ASSERT_FALSE(objectModelState().gEncyTabsTempFile.isEmpty());
  QFile copy(objectModelState().gEncyTabsTempFile);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "<BrowserTabs><BrowserTab Name=\"Default\"/></BrowserTabs>");
  copy.close();
  QFile::remove(objectModelState().gEncyTabsTempFile);

  // A stored file, asked again after the flags were reset by an open: its name, and a copy of it.
  const QByteArray stored = "<BrowserTabs><BrowserTab Name=\"Stored\"/></BrowserTabs>";
  ASSERT_TRUE(ency()->files().write("EncyBrowserTabs.xml", stored));
  // The flag and the path are cleared together, so the next call looks again and makes a new copy;
  // otherwise the empty answer from the first half would still be in force.
  browserState().gEncyTabsLookedUp = false;
  objectModelState().gEncyTabsTempFile.clear();
  EXPECT_EQ(GetEncyConfigFileName(), "EncyBrowserTabs.xml");
  EXPECT_TRUE(browserState().gEncyTabsExist);
  QFile storedCopy(objectModelState().gEncyTabsTempFile);
  ASSERT_TRUE(storedCopy.open(QIODevice::ReadOnly));
  EXPECT_EQ(storedCopy.readAll(), stored);
  EXPECT_TRUE(objectModelState().gEncyTabsTempFile.startsWith(QDir::cleanPath(qEnvironmentVariable("TMPDIR"))))
      << objectModelState().gEncyTabsTempFile.toStdString();
}

// ---- the model -----------------------------------------------------------------------------------

TEST_F(BrowserTabsTest, HasBrowserTabsCountsRealTabs) {
  // The placeholder matters only when it is the single tab: one placeholder tab answers false,
  // while two of them answer true, just as two real tabs do.
  const struct {
    const char* xml;
    bool has;
  } cases[] = {
      {"<BrowserTabs/>", false},
      {"<BrowserTabs><BrowserTab Name=\"~Placeholder~\"/></BrowserTabs>", false},
      {"<BrowserTabs><BrowserTab Name=\"Processes\"/></BrowserTabs>", true},
      // The first attribute counts, whatever its name.
      {"<BrowserTabs><BrowserTab ShortName=\"~Placeholder~\"/></BrowserTabs>", false},
      {"<BrowserTabs><BrowserTab Name=\"~Placeholder~\"/><BrowserTab Name=\"~Placeholder~\"/></BrowserTabs>", true},
      {"<BrowserTabs><BrowserTab Name=\"A\"/><BrowserTab Name=\"B\"/></BrowserTabs>", true},
  };
  FBrowserTabConfig form;
  for (const auto& c : cases) {
    setDocument(c.xml);
    EXPECT_EQ(form.HasBrowserTabs(), c.has) << c.xml;
  }
  // A default-made document is null, which is a different state from the loaded but empty
  // `<BrowserTabs/>` in the table; it has to answer false as well.
  browserState().gBrowserTabsDoc = qx::xml::Document();
  EXPECT_FALSE(form.HasBrowserTabs());
}

TEST_F(BrowserTabsTest, LoadFromEngineTakesEveryCollectionOfTheSample) {
  const auto collections = ency()->collections();
  ASSERT_EQ(collections.size(), 4);
  FBrowserTabConfig form;
  form.LoadFromEngine();
  ASSERT_EQ(form.m_lngTabCount, 4);
  EXPECT_EQ(form.SSTab1->Tabs(), 4);
  EXPECT_EQ(form.m_astrTabName.size(), 5);  // one spare element
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.m_astrTabName[i], collections[i].longName);
    EXPECT_EQ(form.m_astrTabShortName[i], collections[i].shortName);
    EXPECT_EQ(form.SSTab1->TabCaption(i), collections[i].longName);
    QList<Tab> expected;
    // Two passes, because the model holds a collection's diagram types (class 1) before its
    // definition types (class 3), each group in member order, however the members themselves are
    // mixed.
    for (const auto& m : collections[i].members)
      if (m.itemClass == 1) expected << Tab{i, 1, typeName(1, m.type)};
    for (const auto& m : collections[i].members)
      if (m.itemClass == 3) expected << Tab{i, 3, typeName(3, m.type)};
    // Collection 0 also lists its Model and Package markers at the top level.
    if (i == 0) expected = QList<Tab>{Tab{0, 3, "Model"}, Tab{0, 3, "Package"}} + expected;
    EXPECT_EQ(form.typesOf(i), expected) << i;
  }
  // Collection 0 is model- and package-based (types 265 and 426); the others are not.
  EXPECT_EQ(form.m_astrModelBased.mid(0, 4), QList<QString>({"T", "", "", ""}));
  // mid(0, 4) leaves out the spare element at the end. From the engine a flag is "T" or empty; the
  // "F" for a tab that is not based on packages belongs to the saved file format.
  EXPECT_EQ(form.m_astrPackageBased.mid(0, 4), QList<QString>({"T", "", "", ""}));
  // The available types are collection 0's types two levels down, not its top-level markers.
  QList<Available> available;
  for (const Tab& t : form.typesOf(0).mid(2)) available << Available{t.major, t.name};
  EXPECT_EQ(form.m_astrAvailableTypes, available);
}

TEST_F(BrowserTabsTest, EngineWalksTwoLevelsForCollectionZeroAndFourForTheOthers) {
  using N = TabCalls::Node;
  // A type node at every depth from 1 to 5, under group nodes (kind 1).
  const QList<N> deep = {N{-1, 6, 3, 265, "Model"}, N{-1, 1, 3, 0, "Group"}, N{1, 6, 3, 11, "Depth2"},
                         N{1, 1, 3, 0, "Sub"},      N{3, 6, 1, 2, "Depth3"}, N{3, 1, 3, 0, "Sub2"},
                         N{5, 6, 3, 12, "Depth4"},  N{5, 1, 3, 0, "Sub3"},  N{7, 6, 3, 13, "Depth5"},
                         N{-1, 6, 3, 426, "Package"}};
  // Both collections get the same tree, so whatever differs in the results comes from the
  // collection number alone. The groups of kind 1 are walked through but are not listed
  // themselves.
  calls->tree = {deep, deep};
  calls->names = {{"Zero", "Z"}, {"One", "O"}};
  FBrowserTabConfig form;
  form.LoadFromEngine();
  ASSERT_EQ(form.m_lngTabCount, 2);
  // Collection 0 supplies the available types from its second level only: "Model" and "Package"
  // stand on the first level and "Depth3" on the third, so just "Depth2" is left.
  EXPECT_EQ(form.m_astrAvailableTypes, QList<Available>({{3, "Depth2"}}));
  // Collection 1 is listed in walk order: "Model", then down through the groups to "Depth2",
  // "Depth3" and "Depth4", and last "Package" back at the top. "Depth5" lies under "Sub3", one
  // level deeper than the walk goes.
  const QList<Tab> one = {{1, 3, "Model"}, {1, 3, "Depth2"}, {1, 1, "Depth3"}, {1, 3, "Depth4"}, {1, 3, "Package"}};
  EXPECT_EQ(form.typesOf(1), one);
  EXPECT_EQ(form.m_astrModelBased[1], "T");
  EXPECT_EQ(form.m_astrPackageBased[1], "T");
  EXPECT_EQ(form.m_astrTabName[1], "One");
  EXPECT_EQ(form.m_astrTabShortName[1], "O");
}

TEST_F(BrowserTabsTest, LoadFromXmlReadsTabsByPositionAndTypesByNumber) {
  const QString processes = typeName(3, 10), data = typeName(1, 70);
  ASSERT_FALSE(processes.isEmpty());
  // Attributes are read as first to fourth: name, short name, model-based, package-based. The
  // third tab writes them in another order, so its short name becomes the name and its
  // PackageBased="t" becomes the model flag. The first tab only holds the place of collection 0:
  // its name, its flags and its type 11 are not used.
  setDocument(
      "<BrowserTabs>"
      "<BrowserTab Name=\"File's first\" ShortName=\"F\" ModelBased=\"F\" PackageBased=\"F\">"
      "<Definition TypeAndName=\"11=x\"/></BrowserTab>"
      "<BrowserTab Name=\"Empty\" ShortName=\"E\" ModelBased=\"T\" PackageBased=\"T\"/>"
      "<BrowserTab ShortName=\"Short first\" Name=\"Long second\" PackageBased=\"t\" ModelBased=\"yes\">"
      "<Diagram TypeAndName=\"70=Old diagram name\"/><Definition TypeAndName=\"10=Stale\"/></BrowserTab>"
      "<BrowserTab Name=\"Only a name\"><Definition TypeAndName=\"10\"/></BrowserTab>"
      "</BrowserTabs>");
  FBrowserTabConfig form;
  form.LoadFromXml();
  // The empty tab left the document as well as the model.
  EXPECT_EQ(browserState().gBrowserTabsDoc.getElementsByTagName("BrowserTab").length(), 3);
  // Four tabs are in the text and one lists no types, so three remain and those behind it move up:
  // "Short first" becomes tab 1 and "Only a name" tab 2.
  ASSERT_EQ(form.m_lngTabCount, 3);
  EXPECT_EQ(form.SSTab1->Tabs(), 3);
  const auto collection0 = ency()->collections()[0];
  const struct {
    QString name, shortName, model, package;
  } expected[] = {
      {collection0.longName, collection0.shortName, "T", "T"},  // tab 0 is the engine's collection 0
      {"Short first", "Long second", "t", "yes"},               // by position, kept as read
      {"Only a name", "", "", ""},                              // missing attributes read as empty
  };
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(form.m_astrTabName[k], expected[k].name) << k;
    EXPECT_EQ(form.SSTab1->TabCaption(k), expected[k].name) << k;
    EXPECT_EQ(form.m_astrTabShortName[k], expected[k].shortName) << k;
    EXPECT_EQ(form.m_astrModelBased[k], expected[k].model) << k;
    EXPECT_EQ(form.m_astrPackageBased[k], expected[k].package) << k;
  }
  // Tab 0's types are the engine's; the others' are named by number with the current names.
  EXPECT_EQ(form.typesOf(0).size(), 2 + collection0.members.size());
  EXPECT_EQ(form.typesOf(1), QList<Tab>({{1, 1, data}, {1, 3, processes}}));
  // This tab's entry is a bare "10" without an equals sign; the number alone is enough to find the
  // type.
  EXPECT_EQ(form.typesOf(2), QList<Tab>({{2, 3, processes}}));
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(BrowserTabsTest, DocumentWhoseTabsAreAllEmptyGivesTheEngineModel) {
  setDocument("<BrowserTabs><BrowserTab Name=\"A\"/><BrowserTab Name=\"B\"/></BrowserTabs>");
  FBrowserTabConfig form;
  // Two tabs are enough for a true answer here, although neither lists a type. That they are empty
  // shows only in LoadFromXml, which drops both and then falls back to the engine's four
  // collections.
  ASSERT_TRUE(form.HasBrowserTabs());
  form.LoadFromXml();
  EXPECT_EQ(form.m_lngTabCount, 4);
  EXPECT_EQ(form.m_astrTabName[1], ency()->collections()[1].longName);
}

TEST_F(BrowserTabsTest, BadTypeNumberIsReportedAndTheTabKeepsWhatItRead) {
  const struct {
    const char* child;
    qint32 number;  // the error number the message names
  } cases[] = {
      {"<Definition TypeAndName=\"abc=Not a number\"/>", 13},
      {"<Definition/>", 13},
      {"<Definition TypeAndName=\"99999=No such type\"/>", 0},  // the engine's error, whatever its number
  };
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    setDocument(QString("<BrowserTabs><BrowserTab Name=\"Zero\"><Definition TypeAndName=\"10=a\"/></BrowserTab>"
                        "<BrowserTab Name=\"One\"><Definition TypeAndName=\"10=a\"/>%1"
                        "<Definition TypeAndName=\"11=b\"/></BrowserTab></BrowserTabs>")
                    .arg(c.child));
    FBrowserTabConfig form;
    form.LoadFromXml();
    // Type 10 stands before the bad child and is kept; type 11 stands behind it and is missing.
    // Reading of the tab therefore ends at the bad child instead of stepping over it.
    EXPECT_EQ(form.typesOf(1), QList<Tab>({{1, 3, typeName(3, 10)}})) << c.child;
    const auto shown = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(shown.size(), 1) << c.child;
    // The message ends with a blank line, string 245 and the error number, so its end can be
    // compared exactly wherever the table knows the number.
    EXPECT_TRUE(shown[0].request.text.contains("\r\n\r\n" + LocalString(245))) << shown[0].request.text.toStdString();
    if (c.number) EXPECT_TRUE(shown[0].request.text.endsWith(LocalString(245) + QString::number(c.number)));
    EXPECT_TRUE(shown[0].request.title.endsWith(LocalString(kBrowserTabsCaption)));
  }
}

TEST_F(BrowserTabsTest, ArrangeTabsFitsTheTreeToTheRowsOfCaptions) {
  // The strip shows two captions per row, and the tree loses 325 twips of height and 110 of width
  // for each row, except that a single row costs no width. Nine tabs make five rows: 5 * 325 =
  // 1625 and 5 * 110 = 550. Three tabs make two rows: 650 and 220.
  const struct {
    qint32 tabs;
    double heightLess, widthLess;
  } cases[] = {{1, 325, 0}, {2, 325, 0}, {3, 650, 220}, {9, 1625, 550}, {20, 3250, 1100}};
  for (const auto& c : cases) {
    FBrowserTabConfig form;
    form.m_lngTabCount = c.tabs;
    form.SSTab1->setTabs(c.tabs);
    form.ArrangeTabs();
    const QRect strip = form.SSTab1->geometry();
    // The tree's measures are kept in twips while the strip's geometry is in pixels, hence the
    // conversions before the two are compared.
    EXPECT_DOUBLE_EQ(form.treeHeight, qx::ui::twipsY(strip.height()) - c.heightLess) << c.tabs;
    EXPECT_DOUBLE_EQ(form.treeWidth, qx::ui::twipsX(strip.width()) - c.widthLess) << c.tabs;
    EXPECT_DOUBLE_EQ(form.treeLeft, qx::ui::twipsX(strip.left()));
    EXPECT_DOUBLE_EQ(form.treeTop, qx::ui::twipsY(strip.top()));
    // Arranging goes back to page 0, the engine's own collection 0, and on that page neither
    // Delete nor Rename is offered.
    EXPECT_EQ(form.SSTab1->Tab(), 0);
    EXPECT_FALSE(form.cmdDeleteTab->isEnabled());
    EXPECT_FALSE(form.cmdRenameTab->isEnabled());
  }
}

TEST_F(BrowserTabsTest, FileLabelShowsTheCompactedFileOrTheRepository) {
  FBrowserTabConfig form;
  // The path has 89 characters. The expected label is its first 43, three dots and the 23
  // characters from the last slash on, together exactly the 69 that the loop allows. The cut falls
  // in the folders, and the file name stays whole.
  const QString longPath = "/home/someone/.local/share/Vantorin/Framework/a/much/longer/folder/BrowserTabsDefault.xml";
  const struct {
    QString file, shown;
  } cases[] = {
      {"/short/BrowserTabsDefault.xml", "/short/BrowserTabsDefault.xml"},
      {longPath, longPath.left(43) + ".../BrowserTabsDefault.xml"},
      {"", ""},
  };
  for (const auto& c : cases) {
    browserState().gBrowserTabsFile = c.file;
    form.ShowFileLocation();
    EXPECT_EQ(form.lblFileLocation->text(), c.shown);
    EXPECT_LE(form.lblFileLocation->text().size(), 69);
  }
}

// ---- activation ------------------------------------------------------------------------------------

TEST_F(BrowserTabsTest, ActivationLoadsTheConfigurationFileOrTheEngine) {
  const QString defaults = GetDefaultConfigFileName();
  const QByteArray twoTabs =
      "<BrowserTabs><BrowserTab Name=\"Zero\" ShortName=\"Z\" ModelBased=\"F\" PackageBased=\"F\">"
      "<Definition TypeAndName=\"10=a\"/></BrowserTab>"
      "<BrowserTab Name=\"Mine\" ShortName=\"M\" ModelBased=\"F\" PackageBased=\"F\">"
      "<Definition TypeAndName=\"11=b\"/></BrowserTab></BrowserTabs>";
  const struct {
    const char* what;
    QByteArray file;  // empty: none
    qint32 currentTab;
    qint32 tabs;
    qint32 page;
  } cases[] = {
      {"a configuration file", twoTabs, 1, 2, 1},
      {"no file", {}, 2, 4, 2},
      {"a malformed file", "<BrowserTabs><BrowserTab", 0, 4, 0},
      {"a tab past the last page", twoTabs, 7, 2, 0},
  };
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    // With a null document Form_Activate reads the file. A document left by the previous case
    // could be used again instead, as the dialog test further down shows, and the file written
    // here would go unread.
    browserState().gBrowserTabsDoc = qx::xml::Document();
    QFile::remove(defaults);
    if (!c.file.isEmpty()) writeFile(defaults, c.file);
    browserState().gCurrentBrowserTab = c.currentTab;
    FBrowserTabConfig form;
    form.Form_Activate();
    // With no option set the default file is the chosen one even when it does not exist or cannot
    // be parsed. In those two cases only the tabs come from the engine, and no message is shown.
    EXPECT_EQ(form.m_strConfigFile, defaults) << c.what;
    EXPECT_EQ(browserState().gBrowserTabsFile, defaults) << c.what;
    EXPECT_EQ(form.m_lngTabCount, c.tabs) << c.what;
    // Page 2 fits into the engine's four tabs and is kept; page 7 of a model with two tabs falls
    // back to page 0.
    EXPECT_EQ(form.SSTab1->Tab(), c.page) << c.what;
    EXPECT_EQ(form.lblFileLocation->text().right(22), "BrowserTabsDefault.xml") << c.what;
    EXPECT_TRUE(messages().isEmpty()) << c.what;
    EXPECT_TRUE(form.m_blnActivated);
    // Loading must not count as an edit, since the flag makes a later showing read the file again.
    EXPECT_FALSE(browserState().gBrowserTabsEdited);
  }
}

TEST_F(BrowserTabsTest, OptionTwoShowsTheRepositoryName) {
  WriteBrowserTabSetting("BrowserTabsOverrideOption", "2");
  FBrowserTabConfig form;
  form.Form_Activate();
  // With option "2" the label names the encyclopedia, introduced by string 244, where the other
  // cases show the path of a file.
  EXPECT_TRUE(form.lblFileLocation->text().startsWith(LocalString(244)));
  EXPECT_TRUE(form.lblFileLocation->text().endsWith("Sample.qxe"));
  // Option "2" is never written back, even when no encyclopedia file was found.
  EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideOption", 10)), "2");
}

// ---- the two questions -----------------------------------------------------------------------------

TEST_F(BrowserTabsTest, RenameQuestionHandsTheNamesBack) {
  enum Action { Ok, Cancel, Close, Escape };
  const struct {
    const char* what;
    QString longIn, shortIn;
    QString typedLong, typedShort;  // null: unchanged
    Action action;
    bool cancel;
    QString longOut, shortOut;
  } cases[] = {
      {"OK unchanged", "Processes", "P", {}, {}, Ok, false, "Processes", "P"},
      {"OK with an empty long name", "Processes", "P", "", {}, Ok, false, "", "P"},
      {"OK with new names", "Processes", "P", "Flows", "F", Ok, false, "Flows", "F"},
      {"Cancel keeps the names", "Data", "D", "typed", "t", Cancel, true, "Data", "D"},
      {"the frame's close is Cancel", "Data", "D", "typed", {}, Close, true, "Data", "D"},
      {"Esc is Cancel", "Data", "D", "typed", {}, Escape, true, "Data", "D"},
  };
  for (const auto& c : cases) {
    // The names travel through static members in both directions: they are set before the dialog
    // is made and read after it has closed. OK writes the fields back, and the three ways of
    // cancelling leave the statics as they were.
    FBrowserTabRename::TabLongName = c.longIn;
    FBrowserTabRename::TabShortName = c.shortIn;
    // Starts with the opposite of the expected answer, so a dialog that does not set the flag at
    // all fails the check.
    FBrowserTabRename::CancelPressed = !c.cancel;
    QString shownLong, shownShort, title;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      auto* r = static_cast<FBrowserTabRename*>(d);
      shownLong = r->txtTabLongName->text();
      shownShort = r->txtTabShortName->text();
      title = r->windowTitle();
      // Null and empty mean different things in the table: a null text leaves the field alone,
      // while "" clears it, as the case with the empty long name needs. A test with isEmpty would
      // skip that case's input.
      if (!c.typedLong.isNull()) r->txtTabLongName->setText(c.typedLong);
      if (!c.typedShort.isNull()) r->txtTabShortName->setText(c.typedShort);
      switch (c.action) {
        case Ok: r->cmdOK->click(); break;
        case Cancel: r->cmdCancel->click(); break;
        case Close: r->close(); break;
        case Escape: d->reject(); break;
      }
    });
    FBrowserTabRename dialog;
    dialog.ShowModal();
    // No handler left means that the dialog was really shown and answered; without this the later
    // checks could pass on statics that nothing touched.
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << c.what;
    EXPECT_EQ(shownLong, c.longIn) << c.what;
    EXPECT_EQ(shownShort, c.shortIn) << c.what;
    EXPECT_EQ(title, LocalString(253));
    EXPECT_EQ(FBrowserTabRename::CancelPressed, c.cancel) << c.what;
    EXPECT_EQ(FBrowserTabRename::TabLongName, c.longOut) << c.what;
    EXPECT_EQ(FBrowserTabRename::TabShortName, c.shortOut) << c.what;
  }
}

TEST_F(BrowserTabsTest, ResetQuestionAnswersWithTheChosenOption) {
  enum Action { Ok, PriorThenOk, Cancel, Close };
  // The answer is built from two choices, one tab or all and start-up or prior, which gives the
  // four option texts. In the first two cases the option before is a "prior" one, so they also
  // show that an earlier answer is not selected again.
  const struct {
    const char* what;
    bool all;
    Action action;
    QString optionBefore;
    bool cancel;
    QString option;
  } cases[] = {
      {"one tab, OK untouched", false, Ok, "ResetAllToPrior", false, "ResetOneToStartUp"},
      {"all tabs, OK untouched", true, Ok, "ResetOneToPrior", false, "ResetAllToStartUp"},
      {"one tab, prior", false, PriorThenOk, "", false, "ResetOneToPrior"},
      {"all tabs, prior", true, PriorThenOk, "", false, "ResetAllToPrior"},
      {"Cancel keeps the option", true, Cancel, "ResetAllToPrior", true, "ResetAllToPrior"},
      {"the frame's close is Cancel", false, Close, "ResetOneToPrior", true, "ResetOneToPrior"},
  };
  for (const auto& c : cases) {
    FBrowserTabReset::gCurrentTabLongName = "Business Processes";
    FBrowserTabReset::g_bResetAll = c.all;
    FBrowserTabReset::gUserOption = c.optionBefore;
    FBrowserTabReset::gCancelPressed = !c.cancel;
    QString title;
    bool startUpSelected = false;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      auto* r = static_cast<FBrowserTabReset*>(d);
      title = r->windowTitle();
      startUpSelected = r->optResetToStartUpDefauts->isChecked();
      switch (c.action) {
        case Ok: r->cmdOK->click(); break;
        case PriorThenOk:
          r->optlResetToBeforeThisSession->click();
          r->cmdOK->click();
          break;
        case Cancel: r->cmdCancel->click(); break;
        case Close: r->close(); break;
      }
    });
    FBrowserTabReset dialog;
    dialog.ShowModal();
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << c.what;
    EXPECT_TRUE(startUpSelected) << c.what;
    EXPECT_EQ(title, c.all ? LocalString(261) : FormatLocalString(LocalString(262), {"Business Processes"})) << c.what;
    // Both sides are bool, so != is an exclusive or: the title must name the tab when one tab is
    // reset and must not name it when all are.
    EXPECT_TRUE(title.contains("Business Processes") != c.all) << title.toStdString();
    EXPECT_EQ(FBrowserTabReset::gCancelPressed, c.cancel) << c.what;
    EXPECT_EQ(FBrowserTabReset::gUserOption, c.option) << c.what;
  }
}

TEST_F(BrowserTabsTest, QuestionsKeepTheirValuesBetweenShowings) {
  FBrowserTabRename::TabLongName = "Kept";
  FBrowserTabRename::TabShortName = "K";
  // A handler answers one dialog and is then used up, so each showing needs its own, set before
  // ShowModal, which returns only when the dialog has closed.
  qx::ui::onNextModalDialog([](QDialog* d) { static_cast<FBrowserTabRename*>(d)->cmdOK->click(); });
  { FBrowserTabRename first; first.ShowModal(); }
  QString shown;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    shown = static_cast<FBrowserTabRename*>(d)->txtTabLongName->text();
    static_cast<FBrowserTabRename*>(d)->cmdCancel->click();
  });
  { FBrowserTabRename second; second.ShowModal(); }
  EXPECT_EQ(shown, "Kept");
  EXPECT_EQ(FBrowserTabRename::TabLongName, "Kept");

  FBrowserTabReset::g_bResetAll = true;
  qx::ui::onNextModalDialog([](QDialog* d) { static_cast<FBrowserTabReset*>(d)->cmdOK->click(); });
  { FBrowserTabReset first; first.ShowModal(); }
  qx::ui::onNextModalDialog([](QDialog* d) { static_cast<FBrowserTabReset*>(d)->cmdCancel->click(); });
  { FBrowserTabReset second; second.ShowModal(); }
  EXPECT_TRUE(FBrowserTabReset::g_bResetAll);
  // This option was chosen in the first showing and survives the Cancel of the second. The option
  // alone therefore does not tell whether the last question was answered; gCancelPressed has to be
  // looked at first.
  EXPECT_EQ(FBrowserTabReset::gUserOption, "ResetAllToStartUp");
  EXPECT_TRUE(FBrowserTabReset::gCancelPressed);
}

// ---- the dialog on a real window ------------------------------------------------------------------

TEST_F(BrowserTabsTest, DialogShowsOnePagePerTabAndRereadsOnlyAfterAnEdit) {
  const QString defaults = GetDefaultConfigFileName();
  const QString tab = "<BrowserTab Name=\"%1\" ShortName=\"%2\" ModelBased=\"F\" PackageBased=\"F\">"
                      "<Diagram TypeAndName=\"70=x\"/><Definition TypeAndName=\"30=y\"/></BrowserTab>";
  QString five = "<BrowserTabs>";
  for (int i = 0; i < 5; ++i) five += tab.arg(QString("Tab number %1").arg(i), QString("T%1").arg(i));
  five += "</BrowserTabs>";
  writeFile(defaults, five.toUtf8());
  browserState().gCurrentBrowserTab = 3;

  // What the dialog shows is copied here while it is open, because the dialog is a local of
  // showAndCancel and is gone when that returns.
  struct Seen {
    qint32 tabs = 0, perRow = 0, rows = 0, page = 0;
    QStringList captions, tree;
    QString label;
    bool addEnabled = false;
  };
  auto look = [](FBrowserTabConfig* f) {
    Seen s;
    s.tabs = f->SSTab1->Tabs();
    s.perRow = f->SSTab1->TabsPerRow();
    s.rows = f->SSTab1->Rows();
    s.page = f->SSTab1->Tab();
    for (int i = 0; i < s.tabs; ++i) s.captions << f->SSTab1->TabCaption(i);
    // Walks the tree from top to bottom, each root followed by its types. A type's line is
    // indented by two blanks and carries its check mark, so the list checks order, nesting and
    // state at once.
    for (QTreeWidgetItemIterator it(f->tvTreeView); *it; ++it)
      s.tree << QString("%1%2%3")
                    .arg((*it)->parent() ? "  " : "")
                    .arg((*it)->checkState(0) == Qt::Checked ? "[x] " : "[ ] ")
                    .arg((*it)->text(0));
    s.label = f->lblAvailableDgmsAndDefs->text();
    s.addEnabled = f->cmdAddNewTab->isEnabled();
    return s;
  };
  auto showAndCancel = [&](Seen* seen, const QString& shot) {
    qx::ui::onNextModalDialog([&, seen, shot](QDialog* d) {
      auto* f = static_cast<FBrowserTabConfig*>(d);
      *seen = look(f);
      if (!shot.isEmpty()) {
        const QString path = qx::test::testRoot() + "/shots/" + shot + ".png";
        EXPECT_TRUE(qx::ui::saveScreenshot(f, path));
        // An optional second place for the picture; when the variable is unset or empty, only the
        // one in the test folder is made.
        const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
        if (!extra.isEmpty()) qx::ui::saveScreenshot(f, QDir(extra).filePath(shot + ".png"));
      }
      f->close();  // the frame's close is Cancel
    });
    FBrowserTabConfig dialog;
    dialog.ShowModal();
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  };

  Seen first;
  showAndCancel(&first, "browser-tab-dialog");
  EXPECT_EQ(first.tabs, 5);
  EXPECT_EQ(first.perRow, 2);
  // Five captions at two per row fill two rows and begin a third.
  EXPECT_EQ(first.rows, 3);
  EXPECT_EQ(first.page, 3);
  EXPECT_EQ(first.captions.mid(1), QStringList({"Tab number 1", "Tab number 2", "Tab number 3", "Tab number 4"}));
  // The file calls its first tab "Tab number 0", but tab 0 always shows the engine's collection 0,
  // which is why the list above is compared from index 1.
  EXPECT_EQ(first.captions[0], ency()->collections()[0].longName);
  EXPECT_EQ(first.label, LocalString(241));
  // The tab's own types checked first, then the other available types unchecked.
  ASSERT_GE(first.tree.size(), 4);
  // The root's own box stays unchecked although a type below it is checked.
  EXPECT_EQ(first.tree[0], "[ ] Diagrams");
  EXPECT_EQ(first.tree[1], "  [x] " + typeName(1, 70));
  EXPECT_TRUE(first.tree.contains("[ ] Definitions"));
  EXPECT_TRUE(first.tree.contains("  [x] " + typeName(3, 30)));
  EXPECT_TRUE(first.tree.contains("  [ ] " + typeName(3, 10)));

  // Shown again after a Cancel without edits: the document is reused, the file not read again.
  writeFile(defaults, QString("<BrowserTabs>" + tab.arg("Changed", "C") + tab.arg("On disk", "D") + "</BrowserTabs>").toUtf8());
  Seen second;
  showAndCancel(&second, {});
  // The file now holds two tabs, so five can only come from the document kept since the first
  // showing.
  EXPECT_EQ(second.tabs, 5);
  EXPECT_EQ(second.captions[1], "Tab number 1");

  // After an edit the file is read again.
  browserState().gBrowserTabsEdited = true;
  Seen third;
  showAndCancel(&third, {});
  EXPECT_EQ(third.tabs, 2);
  EXPECT_EQ(third.captions[1], "On disk");
  EXPECT_EQ(third.page, 0);  // tab 3 is past the last page now
  // The label goes with the page: string 241 was shown on page 3, string 246 is shown on page 0.
  EXPECT_EQ(third.label, LocalString(246));
}


// ---- saving and applying ----------------------------------------------------------------------------

// Records the additional-collection calls; Destroy answers 1 for the first `existing` ids.
class ApplyCalls : public TabCalls {
 public:
  QStringList journal;
  qint32 existing = 2;
  qint32 AdditionalCollectionStart(QByteArray& name, QByteArray& shortName, qint16 model, qint16 package,
                                   qint32 id) override {
    // The names are written as they arrive, so an empty short name leaves two blanks in a row, as
    // in "Start C  0 0 1" below. The flags are 16-bit values with -1 for true and 0 for false.
    journal << QString("Start %1 %2 %3 %4 %5").arg(QString::fromUtf8(name), QString::fromUtf8(shortName)).arg(model).arg(package).arg(id);
    return 1;
  }
  qint32 AdditionalCollectionDiagram(qint32 type, qint16 key) override {
    journal << QString("Diagram %1 %2").arg(type).arg(key);
    return 1;
  }
  qint32 AdditionalCollectionDefinition(qint32 type, qint16 key) override {
    journal << QString("Definition %1 %2").arg(type).arg(key);
    return 1;
  }
  qint32 AdditionalCollectionEnd(qint32 id) override {
    journal << QString("End %1").arg(id);
    return 1;
  }
  qint32 AdditionalCollectionDestroy(qint32 id) override {
    journal << QString("Destroy %1").arg(id);
    // With two existing collections, ids 1 and 2 answer 1 and id 3 answers 0. The program goes on
    // until it gets a 0, so the journal shows one Destroy more than there are collections. Nothing
    // is passed to the library, and the engine's collections stay as they are.
    return id <= existing ? 1 : 0;
  }
};

class SaveTest : public BrowserTabsTest {
 protected:
  void SetUp() override {
    BrowserTabsTest::SetUp();
    // Takes the place of the `calls` object that the base has just installed. A test whose changes
    // must reach the engine puts `calls` back at its start.
    setQxdesignCalls(apply);
    // Gives the number for a type's name, with class 1 for diagrams and the rest for definitions.
    // The keys must be in lower case, since the save finds "TASK" in the model under "task". A
    // name that is not in the map is left out of the saved file.
    FBrowserTabConfig::typeMapSource = [](qint32 itemClass) {
      QHash<QString, qint32> map;
      if (itemClass == 1) map.insert("process flow", 1);
      else {
        map.insert("process", 10);
        map.insert("task", 11);
      }
      return map;
    };
  }
  void TearDown() override {
    // A static, so it would otherwise stay in force for later tests. It goes before the base
    // closes the encyclopedia, because some tests set a source that reads the open metamodel.
    FBrowserTabConfig::typeMapSource = nullptr;
    BrowserTabsTest::TearDown();
  }
  // A model of tabs (name, short name, model-based, package-based) and type entries.
  static void setModel(FBrowserTabConfig& form, const QList<QStringList>& tabs, const QList<Tab>& types) {
    form.m_lngTabCount = qint32(tabs.size());
    form.m_astrTabName.clear();
    form.m_astrTabShortName.clear();
    form.m_astrModelBased.clear();
    form.m_astrPackageBased.clear();
    for (const QStringList& t : tabs) {
      form.m_astrTabName << t[0];
      form.m_astrTabShortName << t[1];
      form.m_astrModelBased << t[2];
      form.m_astrPackageBased << t[3];
    }
    // Each list gets one spare element behind the last tab, the same shape that LoadFromEngine
    // leaves.
    for (auto* l : {&form.m_astrTabName, &form.m_astrTabShortName, &form.m_astrModelBased, &form.m_astrPackageBased})
      *l << QString();
    form.m_astrTabTypes = types;
  }
  static QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  std::shared_ptr<ApplyCalls> apply = std::make_shared<ApplyCalls>();
};

TEST_F(SaveTest, StartUpSaveWritesTheModelInTheFileFormat) {
  const QString file = qx::test::testRoot() + "/StartUp.xml";
  FBrowserTabConfig form;
  setModel(form,
           {{"Zero", "Z", "T", "x"},
            {"Gone", "G", "T", "T"},          // no types: not written
            {"<deleted>", "D", "T", "T"},     // deleted: not written
            {"QUILL", "Q", "T", "T"},         // a user tab of the QUILL tab's name is replaced by it
            {"Mixed", "M", "", "F"}},
           {{0, 3, "Process"}, {2, 3, "Task"}, {3, 3, "Task"}, {4, 3, "TASK"}, {4, 1, "process flow"},
            {4, 3, "No such type"}, {4, 3, "process"}});
  MakePlaceholderDocument(browserState().gBrowserTabsDoc);
  browserState().gBrowserTabsFile = file;
  // With this flag the save goes straight to gBrowserTabsFile; without it, cmdOK_Click asks for
  // the target in a dialog, as the tests further down show.
  form.m_blnStartUpSave = true;
  form.cmdOK_Click();
  const QString quill = LocalString(56187);
  // A flag is written as "T" only if it was exactly that: "x" and an empty one both become "F". In
  // "Mixed" the diagram comes first although the model lists it second, the definitions keep the
  // model's order and spelling, and "No such type" is missing because the map has no number for
  // it. The QUILL tab is added last with two fixed types.
  EXPECT_EQ(QString::fromUtf8(readFile(file)).trimmed(),
            "<BrowserTabs>"
            "<BrowserTab Name=\"Zero\" ShortName=\"Z\" ModelBased=\"T\" PackageBased=\"F\">"
            "<Definition TypeAndName=\"10=Process\"/></BrowserTab>"
            "<BrowserTab Name=\"Mixed\" ShortName=\"M\" ModelBased=\"F\" PackageBased=\"F\">"
            "<Diagram TypeAndName=\"1=process flow\"/><Definition TypeAndName=\"11=TASK\"/>"
            "<Definition TypeAndName=\"10=process\"/></BrowserTab>"
            "<BrowserTab Name=\"" + quill + "\" ShortName=\"" + quill + "\" ModelBased=\"F\" PackageBased=\"F\">"
            "<Definition TypeAndName=\"803=QUILL Object\"/><Definition TypeAndName=\"802=QUILL Transfer Unit\"/>"
            "</BrowserTab></BrowserTabs>");
  // The model took the normalised flags and the names of the tabs not written.
  EXPECT_EQ(form.m_astrPackageBased[0], "F");
  // This tab was called "Gone". It lists no types, so it is not written, and the save puts the
  // deleted mark in place of its name.
  EXPECT_EQ(form.m_astrTabName[1], "<deleted>");
  // A start-up save applies nothing and keeps no document.
  EXPECT_TRUE(apply->journal.isEmpty());
  EXPECT_TRUE(browserState().gBrowserTabsDoc.isNull());
}

TEST_F(SaveTest, ApplyRebuildsTheAdditionalCollectionsInOrder) {
  const QString neverApplied = LocalString(45611);
  setDocument(
      "<BrowserTabs>"
      "<BrowserTab Name=\"First\" ShortName=\"F\" ModelBased=\"T\" PackageBased=\"t\">"
      "<Diagram TypeAndName=\"1=a\"/><Definition TypeAndName=\"12=b\"/><Definition TypeAndName=\"abc=c\"/>"
      "<Definition TypeAndName=\"2.6=d\"/><Definition TypeAndName=\"7x=e\"/><Other TypeAndName=\"5=f\"/></BrowserTab>"
      "<BrowserTab Name=\"All Methods\" ShortName=\"A\"><Definition TypeAndName=\"3=x\"/></BrowserTab>"
      "<BrowserTab Name=\"" + neverApplied + "\" ShortName=\"O\"><Definition TypeAndName=\"3=x\"/></BrowserTab>"
      "<BrowserTab Name=\"No types\" ShortName=\"N\" ModelBased=\"F\" PackageBased=\"F\"/>"
      "<BrowserTab Name=\"Stops\" ShortName=\"S\"><Definition TypeAndName=\"4=y\"/><Definition TypeAndName=\"no equals\"/>"
      "<Definition TypeAndName=\"5=z\"/></BrowserTab>"
      "<BrowserTab Name=\"Never reached\"><Definition TypeAndName=\"6=w\"/></BrowserTab>"
      "</BrowserTabs>");
  FBrowserTabConfig form;
  form.ReadBrowserTabsFile();
  // Only a capital "T" gives -1; the "t" of the first tab gives 0. Numbers are read leniently:
  // "abc" is 0, "2.6" rounds to 3 and "7x" is 7, while the child called Other is passed over. "All
  // Methods" and the tab named by string 45611 are skipped without using up an id, so "No types"
  // is 2 and "Stops" is 3. After the stop no further tab is started.
  EXPECT_EQ(apply->journal, QStringList({"Destroy 1", "Destroy 2", "Destroy 3",
                                         "Start First F -1 0 1", "Diagram 1 -1", "Definition 12 -1", "Definition 0 -1",
                                         "Definition 3 -1", "Definition 7 -1", "End 1",
                                         // a tab without types gets definition type 1; missing flags stay as read before
                                         "Start No types N 0 0 2", "Definition 1 -1", "End 2",
                                         // a child naming no type stops the reading, and the started collection ends
                                         "Start Stops S 0 0 3", "Definition 4 -1", "End 3"}));

  // A comment child stops it too, and so does a number no Long holds; a document without tabs
  // leaves the collections alone.
  const struct {
    const char* xml;
    QStringList journal;
  } stops[] = {
      {"<BrowserTabs><BrowserTab Name=\"C\"><!-- note --><Definition TypeAndName=\"4=y\"/></BrowserTab></BrowserTabs>",
       {"Destroy 1", "Start C  0 0 1", "End 1"}},
      {"<BrowserTabs><BrowserTab Name=\"C\"><Definition TypeAndName=\"99999999999=y\"/><Definition TypeAndName=\"4=z\"/>"
       "</BrowserTab><BrowserTab Name=\"D\"><Definition TypeAndName=\"5=w\"/></BrowserTab></BrowserTabs>",
       {"Destroy 1", "Start C  0 0 1", "End 1"}},
      {"<BrowserTabs/>", {}},
  };
  for (const auto& c : stops) {
    SCOPED_TRACE(c.xml);
    apply->journal.clear();
    // With no existing collections the first Destroy already answers 0, which is why each journal
    // begins with a single Destroy line. A document without tabs does not even get that far.
    apply->existing = 0;
    setDocument(c.xml);
    form.ReadBrowserTabsFile();
    EXPECT_EQ(apply->journal, c.journal);
  }
}

TEST_F(SaveTest, ApplyThroughTheEngineReplacesItsCollectionsUntilDestroyed) {
  // ApplyCalls would only write the calls down; here they must change the engine's collections,
  // since the snapshots read them back.
  setQxdesignCalls(calls);  // the engine library itself
  const QString startUp = qx::test::testRoot() + "/StartUp.xml";
  FBrowserTabConfig::typeMapSource = nullptr;
  FBrowserTabConfig::typeMapSource = [](qint32 itemClass) {
    QHash<QString, qint32> map;
    const auto* mm = &ency()->metamodel();
    // Tries the type numbers from 1 to 2000 and skips those without a type. If two types share a
    // name in lower case, the smaller number is kept.
    for (qint32 t = 1; t <= 2000; ++t)
      if (const auto* type = mm->type(itemClass, t); type && !map.contains(type->name.toLower())) map.insert(type->name.toLower(), t);
    return map;
  };
  // Turns the engine's tabs into plain lines, one for a tab with its names and flags and one
  // indented line for each of its types, so that two states can be compared as lists. A new form
  // each time makes sure the lines come from the engine and not from an earlier model.
  auto snapshot = [] {
    FBrowserTabConfig f;
    f.LoadFromEngine();
    QStringList out;
    for (qint32 i = 0; i < f.m_lngTabCount; ++i) {
      out << f.m_astrTabName[i] + "|" + f.m_astrTabShortName[i] + "|" + f.m_astrModelBased[i] + f.m_astrPackageBased[i];
      for (const Tab& t : f.typesOf(i)) out << QString(" %1 %2").arg(t.major).arg(t.name);
    }
    return out;
  };
  const QStringList before = snapshot();
  // Save the engine's own tabs as a start-up file, then apply that file: nothing changes but the QUILL tab.
  {
    FBrowserTabConfig form;
    MakePlaceholderDocument(browserState().gBrowserTabsDoc);
    form.LoadFromEngine();
    browserState().gBrowserTabsFile = startUp;
    form.m_blnStartUpSave = true;
    form.cmdOK_Click();
  }
  {
    FBrowserTabConfig form;
    form.RedoBrowserTabsUsingOverrides(startUp);
  }
  const QStringList after = snapshot();
  qsizetype quill = -1;
  for (qsizetype i = 0; i < after.size() && quill < 0; ++i)
    if (after[i].startsWith(LocalString(56187) + "|")) quill = i;
  // Greater than 0 and not merely found: the engine's own collections must stand before the QUILL
  // tab.
  ASSERT_GT(quill, 0) << after.join("\n").toStdString();
  EXPECT_EQ(after.mid(0, quill), before);
  // Destroying them all brings back the encyclopedia's own.
  for (qint32 id = 1; calls->AdditionalCollectionDestroy(id) != 0; ++id) {
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SaveTest, OverridesExistPicksTheFileByOptionAndWritesTheChoiceBack) {
  const QString defaults = GetDefaultConfigFileName(), startUp = GetStartUpConfigFileName();
  const QString own = qx::test::testRoot() + "/own.xml";
  const QByteArray a = "<BrowserTabs><BrowserTab Name=\"A\"/></BrowserTabs>", b = "<BrowserTabs/>";
  // Powers of two, so that one number in the table can say which files exist, for example Own |
  // Ency | DefaultDiffers = 7.
  enum File { None = 0, Own = 1, Ency = 2, DefaultDiffers = 4, DefaultSame = 8 };
  // Option "3" tries the user's own file, then the encyclopedia's, then the default one; "2"
  // begins at the second and "1" at the third. A default file equal to the start-up file is no
  // override. The option of the file found is written back, so "3" without its own file becomes
  // "2" or "1". Option "2" stays as it is whatever is found, and "1" is emptied when nothing is.
  const struct {
    const char* what;
    QString option;
    int files;
    bool found;
    QString path;  // "ency": the temporary copy
    QString optionAfter, nameAfter;
  } cases[] = {
      {"nothing at all", "", None, false, "", "", ""},
      {"option 3, own file", "3", Own | Ency | DefaultDiffers, true, own, "3", own},
      {"option 3, own file missing, encyclopedia file", "3", Ency | DefaultDiffers, true, "ency", "2", ""},
      {"option 3, only a differing default", "3", DefaultDiffers, true, defaults, "1", ""},
      {"option 2 without an encyclopedia file", "2", DefaultDiffers, true, defaults, "2", ""},
      {"option 2 with nothing", "2", None, false, "", "2", ""},
      {"option 1, default equal to the start-up file", "1", Own | DefaultSame, false, "", "", ""},
      {"option 1 ignores the other files", "1", Own | Ency, false, "", "", ""},
      {"another option tries the own file first", "x", Own, true, own, "3", own},
  };
  for (const auto& c : cases) {
    QFile::remove(defaults);
    QFile::remove(startUp);
    QFile::remove(own);
    ency()->files().remove("EncyBrowserTabs.xml");
    if (!objectModelState().gEncyTabsTempFile.isEmpty()) QFile::remove(objectModelState().gEncyTabsTempFile);
    // Both must be cleared for each case; otherwise the lookup remembered from the case before
    // would hide whether the encyclopedia has a file now.
    browserState().gEncyTabsLookedUp = false;
    objectModelState().gEncyTabsTempFile.clear();
    if (c.files & Own) writeFile(own, a);
    if (c.files & Ency) ASSERT_TRUE(ency()->files().write("EncyBrowserTabs.xml", a));
    if (c.files & (DefaultDiffers | DefaultSame)) {
      writeFile(defaults, a);
      // The & binds tighter than the ?:, so DefaultSame gives the start-up file the default's
      // bytes and DefaultDiffers gives it others.
      writeFile(startUp, c.files & DefaultSame ? a : b);
    }
    WriteBrowserTabSetting("BrowserTabsOverrideOption", c.option);
    // The name is set in each case, also where the file itself is missing. An empty name
    // afterwards therefore means that the call cleared it, not that it was never there.
    WriteBrowserTabSetting("BrowserTabsOverrideFileName", own);
    FBrowserTabConfig form;
    // Filled beforehand so that the cases without a file show that the path is emptied and not
    // just left alone.
    QString path = "old";
    EXPECT_EQ(form.BrowserTabOverridesExist(path), c.found) << c.what;
    // The name of the temporary copy is made up during the call, so the table holds the marker
    // "ency" and the real path is put in only now.
    EXPECT_EQ(path, c.path == "ency" ? objectModelState().gEncyTabsTempFile : c.path) << c.what;
    // A setting comes back with a NUL behind its value. TextBeforeNul takes the part in front of
    // it and would give an empty text if there were no NUL.
    EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideOption", 10)), c.optionAfter) << c.what;
    EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideFileName", 500)), c.nameAfter) << c.what;
  }
}

TEST_F(SaveTest, StartUpConfigurationIsSavedAndTheDefaultFileFollowsTheEncyclopedia) {
  setQxdesignCalls(calls);
  FBrowserTabConfig::typeMapSource = [](qint32) { return QHash<QString, qint32>(); };
  const QString defaults = GetDefaultConfigFileName(), startUp = GetStartUpConfigFileName();
  // Each save uses a new form, so only the files, the settings and the program-wide state carry
  // over from one save to the next.
  auto save = [] {
    FBrowserTabConfig form;
    form.BrowserTabsStartUpConfigSave(QString());
  };
  // First time: the start-up file from the engine, copied over the default file, recorded.
  save();
  const QByteArray written = readFile(startUp);
  EXPECT_TRUE(written.startsWith("<BrowserTabs><BrowserTab Name=\"All Items\"")) << written.toStdString();
  // The start-up save leaves the change date out; a save by the user writes it, as the test of
  // Cancel after an edit checks.
  EXPECT_FALSE(written.contains("DateChanged"));
  EXPECT_EQ(readFile(defaults), written);
  const QString recordedName = TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyForDefault", 255));
  EXPECT_FALSE(recordedName.isEmpty());
  EXPECT_FALSE(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyPropsDate2", 64)).isEmpty());

  // The same encyclopedia again: the user's default file stays.
  writeFile(defaults, "<BrowserTabs><BrowserTab Name=\"Mine\"/></BrowserTabs>");
  save();
  EXPECT_EQ(readFile(defaults), "<BrowserTabs><BrowserTab Name=\"Mine\"/></BrowserTabs>");

  // Another encyclopedia recorded: the default file becomes the start-up file again.
  WriteBrowserTabSetting("BrowserTabsOverrideEncyForDefault", "Another");
  save();
  // The recorded name decides whether the default file is refilled. "Another" does not match the
  // open encyclopedia, so the user's "Mine" is overwritten with the start-up tabs, and the name
  // recorded next is the current one again.
  EXPECT_EQ(readFile(defaults), written);
  EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyForDefault", 255)), recordedName);

  // Installed overrides: an existing start-up file stays; the refilled default file gets a
  // trailing space line and the option "1" when none is set.
  writeFile(startUp, "<BrowserTabs><BrowserTab Name=\"Installed\"/></BrowserTabs>");
  WriteBrowserTabSetting("BrowserTabsOverrideFileInstalled", "y");
  WriteBrowserTabSetting("BrowserTabsOverrideEncyForDefault", "Another");
  WriteBrowserTabSetting("BrowserTabsOverrideOption", "");
  save();
  EXPECT_EQ(readFile(startUp), "<BrowserTabs><BrowserTab Name=\"Installed\"/></BrowserTabs>");
  EXPECT_EQ(readFile(defaults), "<BrowserTabs><BrowserTab Name=\"Installed\"/></BrowserTabs> \r\n");
  EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideOption", 10)), "1");
  // This is what the added line of one space brings about: the files differ in their bytes, so
  // under option "1" the refilled default file counts as an override, which an exact copy would
  // not.
  EXPECT_FALSE(IsDefaultSameAsStartUp());
}


// ---- editing as a user, and the resets ----------------------------------------------------------------

TEST_F(SaveTest, UserAddsDeletesRenamesAndChecksTypes) {
  setQxdesignCalls(calls);
  FBrowserTabConfig form;
  form.LoadFromEngine();
  const auto collections = ency()->collections();
  // Add New up to 20 tabs: named by strings 247 and 248 with the count, then disabled.
  while (form.cmdAddNewTab->isEnabled()) form.cmdAddNewTab->click();
  EXPECT_EQ(form.m_lngTabCount, 20);
  EXPECT_EQ(form.SSTab1->Tabs(), 20);
  // Index 4 is the first added tab, behind the sample's four collections. The number in its name
  // is the count including the new tab, hence 5.
  EXPECT_EQ(form.m_astrTabName[4], LocalString(247) + "5");
  EXPECT_EQ(form.m_astrTabShortName[19], LocalString(248) + "20");
  EXPECT_EQ(form.SSTab1->Tab(), 19);
  EXPECT_TRUE(form.typesOf(19).isEmpty());
  EXPECT_TRUE(browserState().gBrowserTabsEdited);

  // Delete tab 2 (Yes): tab 3 moves down with its names and types; page 0 is shown.
  form.SSTab1->setTab(2);
  const QList<Tab> third = form.typesOf(3);
  // The answer has to be queued before the click, because the question is asked and answered while
  // click() is still running.
  qx::win::MessageBoxService::queueAnswer(6);
  form.cmdDeleteTab->click();
  EXPECT_EQ(form.m_lngTabCount, 19);
  EXPECT_EQ(form.m_astrTabName[2], collections[3].longName);
  QList<Tab> moved = third;
  // Each type entry carries the number of its tab. When tab 3 becomes tab 2, its entries must be
  // renumbered with it, or they would be listed under a tab that is no longer theirs.
  for (Tab& t : moved) t.tab = 2;
  EXPECT_EQ(form.typesOf(2), moved);
  EXPECT_EQ(form.SSTab1->Tab(), 0);
  EXPECT_FALSE(form.cmdAddNewTab->isEnabled());  // not enabled again in the same showing
  // No keeps the tab.
  form.SSTab1->setTab(2);
  qx::win::MessageBoxService::queueAnswer(7);
  form.cmdDeleteTab->click();
  EXPECT_EQ(form.m_lngTabCount, 19);

  // Rename tab 1.
  form.SSTab1->setTab(1);
  qx::ui::onNextModalDialog([](QDialog* d) {
    auto* r = static_cast<FBrowserTabRename*>(d);
    r->txtTabLongName->setText("Flows");
    r->txtTabShortName->setText("F");
    r->cmdOK->click();
  });
  form.cmdRenameTab->click();
  EXPECT_EQ(form.SSTab1->TabCaption(1), "Flows");
  EXPECT_EQ(form.m_astrTabShortName[1], "F");

  // Checking the Diagrams root lists every available diagram type; unchecking it lists none.
  QTreeWidgetItem* diagrams = form.tvTreeView->topLevelItem(0);
  ASSERT_EQ(diagrams->text(0), "Diagrams");
  diagrams->setCheckState(0, Qt::Checked);
  qsizetype availableDiagrams = 0;
  for (const Available& a : form.m_astrAvailableTypes) availableDiagrams += a.major == 1;
  qsizetype listed = 0;
  for (const Tab& t : form.typesOf(1)) listed += t.major == 1;
  EXPECT_EQ(listed, availableDiagrams);
  diagrams->setCheckState(0, Qt::Unchecked);
  listed = 0;
  for (const Tab& t : form.typesOf(1)) listed += t.major == 1;
  EXPECT_EQ(listed, 0);
  // One definition type unchecked, then checked again: listed again.
  QTreeWidgetItem* definition = form.tvTreeView->topLevelItem(1)->child(0);
  const QString name = definition->text(0);
  definition->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(form.typesOf(1).contains(Tab{1, 3, name}));
  definition->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(form.typesOf(1).contains(Tab{1, 3, name}));
}

TEST_F(SaveTest, CancelAfterAnEditAsksAndYesSavesIntoTheChosenFile) {
  setQxdesignCalls(calls);
  const QString defaults = GetDefaultConfigFileName();
  // The saved names must resolve to the numbers of the sample's real types. With the small map
  // from SetUp most of them would be dropped, and a tab left without types is not written at all.
  FBrowserTabConfig::typeMapSource = [](qint32 itemClass) {
    QHash<QString, qint32> map;
    for (qint32 t = 1; t <= 2000; ++t)
      if (const auto* type = ency()->metamodel().type(itemClass, t); type && !map.contains(type->name.toLower()))
        map.insert(type->name.toLower(), t);
    return map;
  };
  qx::ui::onNextModalDialog([](QDialog* d) {
    auto* f = static_cast<FBrowserTabConfig*>(d);
    f->cmdAddNewTab->click();
    f->tvTreeView->topLevelItem(0)->setCheckState(0, Qt::Checked);  // the new tab lists every diagram type
    const QString shot = qx::test::testRoot() + "/shots/browser-tab-dialog-edited.png";
    EXPECT_TRUE(qx::ui::saveScreenshot(f, shot));
    if (!qEnvironmentVariable("QX_SCREENSHOT_DIR").isEmpty())
      qx::ui::saveScreenshot(f, QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR")).filePath("browser-tab-dialog-edited.png"));
    // Cancel asks (string 252); Yes saves, and the save asks where to.
    qx::win::MessageBoxService::queueAnswer(6);
    // The handler for the target dialog and the queued answer must both be in place before the
    // click on Cancel, because that click returns only after the question, the save and the target
    // dialog are done.
    qx::ui::onNextModalDialog([](QDialog* target) {
      target->findChild<QRadioButton*>("optDefault")->click();
      target->findChild<QPushButton*>("cmdOK")->click();
    });
    f->cmdCancel->click();
  });
  {
    FBrowserTabConfig dialog;
    dialog.ShowModal();
  }
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(qx::win::MessageBoxService::recorded()[0].request.text, LocalString(252));
  const QByteArray saved = readFile(defaults);
  EXPECT_TRUE(saved.contains("Name=\"" + (LocalString(247) + "5").toUtf8() + "\"")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("DateChanged=")) << saved.toStdString();
  // Option "1" stands for the default file, which was the target chosen in the inner dialog.
  EXPECT_EQ(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideOption", 10)), "1");
  EXPECT_FALSE(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyForDefault", 255)).isEmpty());
  // The engine lists the new tab.
  FBrowserTabConfig after;
  after.LoadFromEngine();
  EXPECT_EQ(after.m_astrTabName[4], LocalString(247) + "5");
}

TEST_F(SaveTest, UnwritableTargetIsReportedAndNothingIsRecorded) {
  setQxdesignCalls(calls);
  const QString blocked = qx::test::testRoot() + "/blocked";
  // A plain file stands where the target's folder would have to be, so the path below it cannot be
  // created or opened, whatever rights the user running the test has.
  writeFile(blocked, "a file where a folder should be");
  FBrowserTabConfig form;
  MakePlaceholderDocument(browserState().gBrowserTabsDoc);
  form.LoadFromEngine();
  qx::ui::onNextModalDialog([&](QDialog* target) {
    target->findChild<QRadioButton*>("optOverride")->click();
    target->findChild<QLineEdit*>("txtOverrideFile")->setText(blocked + "/tabs.xml");
    target->findChild<QPushButton*>("cmdOK")->click();
  });
  form.cmdOK_Click();
  const auto shown = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].request.text.contains(blocked + "/tabs.xml")) << shown[0].request.text.toStdString();
  // The encyclopedia's name and date may be recorded only once the file is written; otherwise a
  // failed save would look like a finished one to the next start-up save.
  EXPECT_TRUE(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyForDefault", 255)).isEmpty());
  EXPECT_TRUE(TextBeforeNul(ReadBrowserTabSetting("BrowserTabsOverrideEncyPropsDate2", 64)).isEmpty());
}

TEST_F(SaveTest, ResetsGoBackToTheStartUpOrThePriorConfiguration) {
  setQxdesignCalls(calls);
  const QString defaults = GetDefaultConfigFileName(), startUp = GetStartUpConfigFileName();
  const QString tab = "<BrowserTab Name=\"%1\" ShortName=\"S\" ModelBased=\"F\" PackageBased=\"F\">"
                      "<Definition TypeAndName=\"%2=x\"/></BrowserTab>";
  // The two files differ in their number of tabs and in their types, so each result shows where it
  // came from: type 11 only from the start-up file, types 12 and 13 only from the default file,
  // which is the prior configuration here.
  writeFile(startUp, ("<BrowserTabs>" + tab.arg("Zero").arg(10) + tab.arg("Start one").arg(11) + "</BrowserTabs>").toUtf8());
  writeFile(defaults, ("<BrowserTabs>" + tab.arg("Zero").arg(10) + tab.arg("Prior one").arg(12) + tab.arg("Prior two").arg(13) +
                       "</BrowserTabs>").toUtf8());
  const QString t10 = typeName(3, 10), t11 = typeName(3, 11), t12 = typeName(3, 12), t13 = typeName(3, 13);
  enum Choice { StartUp, Prior, CancelIt };
  // Resetting all tabs takes over the number of tabs as well, so the start-up choice leaves two.
  // Resetting one tab keeps three and exchanges only the types of that page. The start-up file has
  // no tab 2, so that page ends up empty and string 251 is shown.
  const struct {
    const char* what;
    bool all;
    qint32 page;
    Choice choice;
    qint32 tabs;
    QList<Tab> pageTypes;
    QString message;
  } cases[] = {
      {"all to start-up", true, 1, StartUp, 2, {{1, 3, t11}}, ""},
      {"all to prior", true, 1, Prior, 3, {{1, 3, t12}}, ""},
      {"one to start-up", false, 1, StartUp, 3, {{1, 3, t11}}, ""},
      {"one to prior", false, 2, Prior, 3, {{2, 3, t13}}, ""},
      {"one to start-up past its tabs", false, 2, StartUp, 3, {}, LocalString(251)},
      {"cancel", true, 2, CancelIt, 3, {{2, 3, typeName(3, 14)}}, ""},
  };
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    browserState().gBrowserTabsDoc = qx::xml::Document();
    browserState().gCurrentBrowserTab = 0;
    FBrowserTabConfig form;
    form.Form_Activate();
    ASSERT_EQ(form.m_lngTabCount, 3) << c.what;
    // The page's types edited before the reset.
    form.RemoveTabTypes(c.page);
    // Type 14 is in neither file. If it is still listed, the page was left alone, as after Cancel;
    // if it is gone, the reset did its work.
    form.AddTabType(QString::number(c.page), 3, typeName(3, 14), 6);
    // Cleared after the edits above, so that the flag read at the end tells only what the reset
    // did.
    browserState().gBrowserTabsEdited = false;
    form.SSTab1->setTab(c.page);
    qx::ui::onNextModalDialog([&](QDialog* d) {
      auto* r = static_cast<FBrowserTabReset*>(d);
      if (c.choice == CancelIt) return r->cmdCancel->click();
      if (c.choice == Prior) r->optlResetToBeforeThisSession->click();
      r->cmdOK->click();
    });
    (c.all ? form.cmdResetAll : form.cmdResetTab)->click();
    EXPECT_EQ(form.m_lngTabCount, c.tabs) << c.what;
    EXPECT_EQ(form.typesOf(c.page), c.pageTypes) << c.what;
    EXPECT_EQ(browserState().gBrowserTabsEdited, c.choice != CancelIt) << c.what;
    const auto shown = qx::win::MessageBoxService::recorded();
    EXPECT_EQ(shown.isEmpty() ? QString() : shown[0].request.text, c.message) << c.what;
  }
  // Without a start-up file, a reset of all tabs says so (250) and keeps the engine's model.
  QFile::remove(startUp);
  browserState().gBrowserTabsDoc = qx::xml::Document();
  qx::win::MessageBoxService::reset();
  FBrowserTabConfig form;
  form.Form_Activate();
  qx::ui::onNextModalDialog([](QDialog* d) { static_cast<FBrowserTabReset*>(d)->cmdOK->click(); });
  form.cmdResetAll->click();
  // Four tabs are the engine's collections, not the three tabs of the default file.
  EXPECT_EQ(form.m_lngTabCount, 4);
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(qx::win::MessageBoxService::recorded()[0].request.text, LocalString(250));
  // A "<deleted>" page asks nothing.
  form.SSTab1->put_TabCaption(1, "<deleted>");
  form.SSTab1->setTab(1);
  form.ResetBrowserTabs(false);
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
}


TEST_F(SaveTest, OpenThenCancelChangesNothing) {
  setQxdesignCalls(apply);
  const QString own = qx::test::testRoot() + "/own/tabs.xml";
  writeFile(own, "<BrowserTabs><BrowserTab Name=\"Zero\"><Definition TypeAndName=\"10=a\"/></BrowserTab>"
                 "<BrowserTab Name=\"Own\" ShortName=\"O\"><Definition TypeAndName=\"11=b\"/></BrowserTab></BrowserTabs>");
  FBrowserTabConfig form;
  form.LoadFromEngine();
  // Cancel in the file dialog: nothing changes.
  qx::ui::onNextModalDialog([](QDialog* d) { d->done(QDialog::Rejected); });
  form.cmdOpen->click();
  EXPECT_FALSE(FBrowserTabConfig::gUserSelectedHisOwnOverrideFile);
  // An empty journal shows that the engine's additional collections were neither destroyed nor
  // started; the flag above shows that a cancelled file choice is not recorded as the user's own
  // file.
  EXPECT_TRUE(apply->journal.isEmpty());
  EXPECT_EQ(form.m_lngTabCount, 4);
  FBrowserTabConfig::gUserSelectedHisOwnOverrideFile = false;
}

}  // namespace
