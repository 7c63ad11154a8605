// The drawing editor's store over a copy of the sample: which items have a drawing, a save that
// lands in the diagram's drawing file with the diagram's history, and the engine's roads that
// open and create a drawing (in the shell's external editor, never in a diagram window).
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/ui/VoxEditor.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

constexpr qint32 kSketchType = 80;

class VoxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::instance().setHost(&host);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    // The store this library installed.
    factory = qx::ui::setVoxDrawingStoreFactory(nullptr);
    qx::ui::setVoxDrawingStoreFactory(factory);
    ASSERT_TRUE(factory);
  }
  void TearDown() override { EngineState::instance().reset(); }
  ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  qint32 idOf(qint32 itemClass, qint32 type, const char* name) { return store().findByName(itemClass, type, name); }

  RecordingEngineHost host;
  qx::ui::VoxDrawingStoreFactory factory;
};

TEST_F(VoxStoreTest, OnlyDiagramsOfADrawingTypeHaveADrawing) {
  struct Case {
    qint32 id;
    bool read;
    const char* says;  // part of the data (read) or of the error
  };
  const Case cases[] = {
      {idOf(kDiagramClass, kSketchType, "Order Desk Layout"), true, "Order desk"},
      {idOf(kDiagramClass, 1, "Order to Cash"), false, "no diagram of a drawing type"},
      {idOf(kDefinitionClass, 350, "Systems and Tasks"), false, "no diagram of a drawing type"},
      {987654, false, "987654"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0);
    QByteArray data;
    QString name, error;
    EXPECT_EQ(factory()->read(c.id, &data, &name, &error), c.read) << c.id;
    EXPECT_TRUE(c.read ? data.contains(c.says) : error.contains(QLatin1String(c.says)))
        << c.id << ": " << error.toStdString();
    if (!c.read) EXPECT_FALSE(factory()->write(c.id, "<Drawing version='1'/>", &error)) << c.id;
  }
}

TEST_F(VoxStoreTest, ASaveStoresTheDrawingFileAndTheDiagramsHistory) {
  const qint32 id = idOf(kDiagramClass, kSketchType, "Order Desk Layout");
  Item before;
  ASSERT_TRUE(store().read(id, &before));
  QString error;
  const QByteArray drawing = "<Drawing version=\"1\"><Text id=\"1\" x=\"5\" y=\"5\">new</Text></Drawing>";
  ASSERT_TRUE(factory()->write(id, drawing, &error)) << error.toStdString();
  QByteArray stored;
  ASSERT_TRUE(EngineState::instance().encyclopedia()->files().read(ModelStore::dgxFileName(id), &stored));
  EXPECT_EQ(stored, drawing);
  Item after;
  ASSERT_TRUE(store().read(id, &after));
  EXPECT_EQ(after.version, before.version + 1);
}

TEST_F(VoxStoreTest, TheEngineOpensAndCreatesDrawingsInTheExternalEditor) {
  host.answer("OpenExternalDiagram", [](QVariantList&) { return 0; });
  const qint32 sample = idOf(kDiagramClass, kSketchType, "Order Desk Layout");
  Error err;
  EXPECT_EQ(DiagramWindows::open(sample, DiagramWindows::kReadOnly, 0, &err), sample) << err.message.toStdString();
  const qint32 made = DiagramWindows::create("New Sketch", kSketchType, 0, &err);
  ASSERT_GT(made, 0) << err.message.toStdString();
  EXPECT_EQ(idOf(kDiagramClass, kSketchType, "New Sketch"), made) << "stored at once";
  EXPECT_FALSE(host.members().contains("OpenDiagramWindowCallback")) << "no diagram window for a drawing";
  QList<QVariantList> opened;
  for (const auto& call : host.calls())
    if (call.member == u"OpenExternalDiagram") opened << call.arguments;
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0].mid(0, 4), (QVariantList{"Sketch", "Order Desk Layout", sample, true}));
  EXPECT_EQ(opened[1].mid(0, 4), (QVariantList{"Sketch", "New Sketch", made, false}));

  // The shell's refusal is the engine's failure.
  host.answer("OpenExternalDiagram", [](QVariantList&) { return 4; });
  EXPECT_EQ(DiagramWindows::open(sample, DiagramWindows::kEditable, 0, &err), 0);
  EXPECT_FALSE(err.message.isEmpty());
}

}  // namespace
