// The sample encyclopedia: built from the shipped source, it holds usable models in two
// workspaces; a broken source builds nothing.
#include "platform/engine/EngineData.h"
#include "platform/engine/SampleBuilder.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

// Builds into the test's own folder, opens the result as an ordinary client and walks each
// workspace in turn: every diagram is loaded and its symbols checked against the metamodel.
TEST(Sample, BuildsUsableModelsInTwoWorkspaces) {
  Error err;
  ASSERT_TRUE(buildSampleEncyclopedia(sampleSourcePath(), pathIn("Sample.qxe"), &err)) << text(err);
  auto ency = openEncyclopedia("Sample.qxe", "VISITOR");
  ASSERT_TRUE(ency);
  EXPECT_EQ(ency->displayName(), "Sample");
  const QList<Workspace> workspaces = ency->workspaces();
  // Fatal on a wrong count, because the next line indexes the second workspace.
  ASSERT_EQ(workspaces.size(), 2);
  EXPECT_EQ(workspaces[1].name, "Returns Proposal");
  ModelStore& store = ency->store();
  for (const Workspace& w : workspaces) {
    // The one store reference serves both workspaces: the switch decides which of them the
    // searches and loads below read, so it has to come first.
    ASSERT_TRUE(ency->setCurrentWorkspace(w.id, &err)) << text(err);
    const QList<qint32> diagrams = store.find({kDiagramClass, 0, {}, 0});
    EXPECT_GE(diagrams.size(), 3) << w.name.toStdString();
    EXPECT_GE(store.find({kDefinitionClass, 0, {}, 0}).size(), 40) << w.name.toStdString();
    for (qint32 id : diagrams) {
      DiagramDocument d;
      ASSERT_TRUE(d.load(store, id, &err)) << text(err);
      if (ency->metamodel().type(kDiagramClass, d.type())->vox) {
        // A drawing has no symbols: its drawing file holds what it shows.
        EXPECT_TRUE(d.symbols().empty());
        EXPECT_TRUE(ency->files().exists(ModelStore::dgxFileName(id))) << "no drawing for " << id;
        continue;
      }
      EXPECT_GE(d.symbols().size(), 5u);
      for (const DiagramSymbol& s : d.symbols()) {
        const MetaType* t = ency->metamodel().type(kSymbolClass, s.type());
        // Stops here on an unknown type, since the branch below dereferences it.
        ASSERT_TRUE(t);
        if (s.isLine()) {
          EXPECT_TRUE(s.fromSymbol && s.toSymbol) << "line " << s.ddId();
          EXPECT_GE(s.points.size(), 2);
        } else if (t->definedByType && !s.record.item.name.isEmpty()) {
          // Only a named symbol whose type is defined by another must point at a definition; an
          // unnamed one may have 0.
          EXPECT_NE(s.definitionId, 0) << s.record.item.name.toStdString();
        }
      }
    }
  }
  // The loop leaves the last workspace current, so go back to the first before looking at files,
  // which differ between the two.
  ASSERT_TRUE(ency->setCurrentWorkspace(1, &err));
  EXPECT_TRUE(ency->files().exists("notes\\readme.txt"));
  EXPECT_FALSE(ency->files().exists("Notes\\Returns.txt")) << "only in the proposal";
  const qint32 erp = store.findByName(kDefinitionClass, 40, "ERP");
  ASSERT_TRUE(erp);
  EXPECT_EQ(store.related(191, erp).size(), 1) << "the asset that contains it";
}

TEST(Sample, TheBuildMadeOneTheProgramCanOpen) {
  ASSERT_TRUE(QFile::exists(sampleEncyclopediaPath())) << sampleEncyclopediaPath().toStdString();
  // Opened read-only: the copy in the build stays as it is.
  const QByteArray before = fileBytes(sampleEncyclopediaPath());
  OpenOptions options;
  options.readOnly = true;
  Error err;
  auto ency = Encyclopedia::open(sampleEncyclopediaPath(), options, &err);
  ASSERT_TRUE(ency) << text(err);
  EXPECT_GE(ency->store().find({kDiagramClass, 0, {}, 0}).size(), 3);
  // Closes before the second read, so that a write made on closing would show up in the comparison
  // too.
  ency.reset();
  EXPECT_EQ(fileBytes(sampleEncyclopediaPath()), before);
}

TEST(Sample, ABrokenSourceBuildsNothing) {
  QFile in(sampleSourcePath());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray source = in.readAll();
  // If the source no longer held this text, replace would change nothing, the build would succeed
  // and the EXPECT_FALSE below would fail.
  source.replace("type=\"Exclusive Gateway\" name=\"Credit OK?\"", "type=\"Decision Diamond\" name=\"Credit OK?\"");
  QDir().mkpath(pathIn("src"));
  QFile::copy(QFileInfo(sampleSourcePath()).dir().filePath("sample.xsd"), pathIn("src/sample.xsd"));
  qx::test::writeTextFile(pathIn("src/sample.xml"), source);
  Error err;
  EXPECT_FALSE(buildSampleEncyclopedia(pathIn("src/sample.xml"), pathIn("out/Sample.qxe"), &err));
  // Both names are required, so a build that failed for another reason, such as an unreadable
  // source, does not pass.
  EXPECT_TRUE(err.message.contains("Decision Diamond") && err.message.contains("Order to Cash")) << text(err);
  // A folder that was never created lists as empty too, so this holds whether or not the build got
  // as far as making it.
  EXPECT_TRUE(QDir(pathIn("out")).entryList(QDir::Files).isEmpty());
}
