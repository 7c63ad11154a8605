// The workspace-tree readers: tool states from the tree, depth, where two workspaces meet,
// names by id, and ids that could change the XPath expression.
#include "main/infrastructure/CommandLineOptions.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/WorkspaceXml.h"

#include "platform/com/ComError.h"
#include "testsupport/TestEnvironment.h"
#include "platform/xml/NodeList.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

// 1 holds 2 and 3; 3 holds 4 (a baseline); 5 is a second top workspace of another root.
const char* const kTree =
    "<?xml version=\"1.0\"?>"
    "<Workspaces>"
    "<Workspace ID=\"1\" Name=\"Main\" Baseline=\"0\">"
    "<Workspace ID=\"2\" Name=\"Sales\" Baseline=\"0\"/>"
    "<Workspace ID=\"3\" Name=\"Build\" Baseline=\"0\">"
    "<Workspace ID=\"4\" Name=\"Release 1\" Baseline=\"1\"/>"
    "</Workspace>"
    "</Workspace>"
    "<Workspace ID=\"5\" Name=\"Other\"/>"
    "<Workspace ID=\"6\"/>"
    "</Workspaces>";

class WorkspaceXmlTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    commandLineOptions().gWorkspacesOn = true;
    tree = NewWorkspaceTreeDocument();
    ASSERT_TRUE(tree.loadXML(kTree));
  }
  qx::xml::Document tree;
};

}  // namespace

TEST_F(WorkspaceXmlTest, ToolStatesFollowTheTree) {
  const struct {
    const char* tree;
    bool fail;
    const char* requests;
  } cases[] = {
      {"<W><Workspace ID='1' Baseline='0'/></W>", false,
       "Show QXIDM_814 0,Enable QXIDM_814 0,Show QXIDM_813 0,Enable QXIDM_813 0,Show QXIDM_421 0,Enable QXIDM_421 0"},
      {"<W><Workspace ID='1'><Workspace ID='2' Baseline='1'/></Workspace></W>", false,
       "Show QXIDM_814 1,Enable QXIDM_814 1,Show QXIDM_813 1,Enable QXIDM_813 1,Show QXIDM_421 1,Enable QXIDM_421 1"},
      {"<W><Workspace ID='1'/><Workspace ID='2'/></W>", false,
       "Show QXIDM_814 0,Enable QXIDM_814 0,Show QXIDM_813 1,Enable QXIDM_813 1,Show QXIDM_421 1,Enable QXIDM_421 1"},
      {"<W><Workspace", false,  // not XML: both false
       "Show QXIDM_814 0,Enable QXIDM_814 0,Show QXIDM_813 0,Enable QXIDM_813 0,Show QXIDM_421 0,Enable QXIDM_421 0"},
      {"", true,  // the encyclopedia gives no tree
       "Show QXIDM_814 0,Enable QXIDM_814 0,Show QXIDM_813 0,Enable QXIDM_813 0,Show QXIDM_421 0,Enable QXIDM_421 0"},
  };
  for (const auto& c : cases) {
    engine->toolRequests.clear();
    engine->workspaceTree = c.tree;
    engine->failWorkspaceTree = c.fail;
    EXPECT_NO_THROW(UpdateWorkspaceTools());
    EXPECT_EQ(engine->toolRequests.join(u','), c.requests) << c.tree;
  }
}

TEST_F(WorkspaceXmlTest, ToolStatesStayWithWorkspacesOffOrWhenARequestFails) {
  engine->workspaceTree = kTree;
  commandLineOptions().gWorkspacesOn = false;
  UpdateWorkspaceTools();
  EXPECT_TRUE(engine->toolRequests.isEmpty());
  EXPECT_FALSE(engine->calls.contains("GetWorkspaceTree"));

  commandLineOptions().gWorkspacesOn = true;
  engine->failToolRequest = true;
  EXPECT_NO_THROW(UpdateWorkspaceTools());
  EXPECT_EQ(engine->calls.filter("Tool").size(), 1);  // the steps after the failure are not made
}

TEST_F(WorkspaceXmlTest, DepthAndMeetingPoints) {
  EXPECT_EQ(GetNodeDepth(tree), 0);
  EXPECT_EQ(GetNodeDepth(tree.documentElement()), 1);
  EXPECT_EQ(GetNodeDepth(tree.selectSingleNode("//Workspace[@ID='4']")), 4);

  const struct {
    const char* a;
    const char* b;
    const char* meet;
  } cases[] = {
      {"2", "3", "1"}, {"3", "3", "3"}, {"1", "3", "1"}, {"4", "2", "1"}, {"4", "3", "3"},
      {"3", "4", "3"},
      {"5", "6", ""},   // they meet at the root element, which has no ID
      {"2", "5", ""},
      {"9", "2", ""},   // not in the tree
      {"2", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveWorkspaceIds(tree, c.a, c.b), c.meet) << c.a << " " << c.b;
    EXPECT_EQ(ResolveWorkspaceIds(tree.documentElement(), c.b, c.a), c.meet) << c.b << " " << c.a;
  }
  // A document that is not there.
  EXPECT_EQ(ResolveWorkspaceIds(qx::xml::Document(), "1", "1"), "");
  // A root element that is no workspace is no meeting point, whatever attributes it carries.
  qx::xml::Document rooted = NewWorkspaceTreeDocument();
  ASSERT_TRUE(rooted.loadXML(
      "<Workspaces ID=\"9\"><Workspace ID=\"1\"/><Workspace ID=\"2\"><Workspace ID=\"3\"/></Workspace></Workspaces>"));
  EXPECT_EQ(ResolveWorkspaceIds(rooted, "1", "3"), "");
  EXPECT_EQ(ResolveWorkspaceIds(rooted, "3", "2"), "2");
}

TEST_F(WorkspaceXmlTest, IdsThatAreNoNumberSelectNothing) {
  for (const char* id : {"1' or '1'='1", "1']|//*[@ID='2", "' or @Name='Main", "-1", "1 ", "0x1", "１"})
    EXPECT_EQ(ResolveWorkspaceIds(tree, id, id), "") << id;
  EXPECT_EQ(GetWorkspaceNameById(tree, -1), "");
}

TEST_F(WorkspaceXmlTest, NamesByIdFromAGivenOrAFetchedTree) {
  EXPECT_EQ(GetWorkspaceNameById(tree, 4), "Release 1");
  EXPECT_EQ(GetWorkspaceNameById(tree, 6), "");   // no Name attribute
  EXPECT_EQ(GetWorkspaceNameById(tree, 99), "");
  EXPECT_FALSE(engine->calls.contains("GetWorkspaceTree"));

  engine->workspaceTree = kTree;
  EXPECT_EQ(GetWorkspaceNameById(qx::xml::Document(), 2), "Sales");
  EXPECT_EQ(engine->calls.count("GetWorkspaceTree"), 1);

  engine->workspaceTree = "not xml";
  EXPECT_EQ(GetWorkspaceNameById(qx::xml::Document(), 2), "");

  // Entities of the engine's text are not fetched from outside.
  qx::test::writeTextFile(qx::test::testRoot() + "/secret.txt", "top secret");
  engine->workspaceTree = "<!DOCTYPE W [<!ENTITY x SYSTEM \"file://" + qx::test::testRoot() +
                          "/secret.txt\">]><W><Workspace ID=\"2\" Name=\"a&x;\"/></W>";
  EXPECT_FALSE(GetWorkspaceNameById(qx::xml::Document(), 2).contains("secret"));

  // A failure to fetch the tree reaches the caller.
  engine->failWorkspaceTree = true;
  EXPECT_THROW(GetWorkspaceNameById(qx::xml::Document(), 2), qx::com::ComError);
}
