// The drawing editor's store over a copy of the sample: which items have a drawing, a save that
// lands in the diagram's drawing file with the diagram's history, and the engine's roads that
// open and create a drawing (in the shell's external editor, never in a diagram window), the
// lock an editing editor holds against a second session, and the drawing file going with its
// diagram.
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/ui/VoxEditor.h"
#include "platform/win/MessageBox.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx::engine;

namespace {

constexpr qint32 kSketchType = 80;

class VoxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::instance().setHost(&host);
    qx::win::MessageBoxService::reset();
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe", &path));
    // The store this library installed.
    factory = qx::ui::setVoxDrawingStoreFactory(nullptr);
    qx::ui::setVoxDrawingStoreFactory(factory);
    ASSERT_TRUE(factory);
  }
  void TearDown() override {
    EngineState::instance().reset();
    qx::win::MessageBoxService::reset();
  }
  ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  qint32 idOf(qint32 itemClass, qint32 type, const char* name) { return store().findByName(itemClass, type, name); }

  // A second session (another user's program) on the same encyclopedia file.
  std::unique_ptr<Encyclopedia> otherSession() {
    OpenOptions options;
    options.auditId = "BOB";
    Error err;
    auto ency = Encyclopedia::open(path, options, &err);
    EXPECT_TRUE(ency) << err.message.toStdString();
    return ency;
  }
  static bool open(qx::ui::VoxEditor& editor, qint32 id, bool readOnly) {
    QVariant ddId = id, ro = readOnly;
    return editor.OpenQXDiagramEx(QVariant(), ddId, ro);
  }
  QByteArray storedDrawing(qint32 id) {
    QByteArray data;
    EngineState::instance().encyclopedia()->files().read(ModelStore::dgxFileName(id), &data);
    return data;
  }
  bool hasDrawingFile(qint32 id) {
    return EngineState::instance().encyclopedia()->files().exists(ModelStore::dgxFileName(id));
  }

  RecordingEngineHost host;
  qx::ui::VoxDrawingStoreFactory factory;
  QString path;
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

// While the other session edits the drawing, this one opens it read-only with a notice and
// cannot store over it; once that session is done, this one edits and holds the drawing in turn
// until its editor goes.
TEST_F(VoxStoreTest, AnEditingEditorHoldsTheDrawingAgainstAnotherSession) {
  const qint32 id = idOf(kDiagramClass, kSketchType, "Order Desk Layout");
  const QByteArray original = storedDrawing(id);
  ASSERT_FALSE(original.isEmpty());
  auto bob = otherSession();
  ASSERT_TRUE(bob);
  ASSERT_TRUE(bob->store().lock(id));

  host.answer("OpenExternalDiagram", [](QVariantList&) { return 0; });
  Error err;
  {
    qx::ui::VoxEditor editor;
    QVariant ddId = id, readOnly = false;
    EXPECT_TRUE(editor.OpenQXDiagramEx(QVariant(), ddId, readOnly)) << "shown, read-only";
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(readOnly, QVariant(true)) << "the host is told";
    EXPECT_FALSE(editor.drawing().elements.isEmpty()) << "the stored drawing is shown";
    const auto boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().request.text.contains("locked by another user")) << boxes.first().request.text.toStdString();
    EXPECT_TRUE(boxes.first().request.text.contains("BOB")) << boxes.first().request.text.toStdString();
    EXPECT_EQ(editor.addShape(qx::ui::VoxElement::Rectangle, QRectF(0, 0, 50, 50), "mine"), 0);
    EXPECT_FALSE(editor.SaveQXDiagram());
    // Not even the store lets this session write while the other one holds the diagram.
    QString error;
    EXPECT_FALSE(factory()->write(id, "<Drawing version=\"1\"/>", &error));
    EXPECT_TRUE(error.contains("BOB")) << error.toStdString();
    EXPECT_EQ(storedDrawing(id), original);
  }
  ASSERT_TRUE(bob->store().unlock(id));

  {
    qx::win::MessageBoxService::reset();
    qx::ui::VoxEditor editor;
    ASSERT_TRUE(open(editor, id, false));
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
    EXPECT_FALSE(bob->store().lock(id)) << "held while this editor edits";
    ItemRecord record;
    ASSERT_TRUE(bob->store().read(id, &record));
    Error bobErr;
    EXPECT_FALSE(bob->store().save(record, &bobErr)) << "the other session cannot store over it";
    EXPECT_EQ(bobErr.code, ErrorCode::Locked);
    EXPECT_GT(editor.addShape(qx::ui::VoxElement::Ellipse, QRectF(0, 0, 60, 40), "new"), 0);
    ASSERT_TRUE(editor.SaveQXDiagram());
    // Opening another drawing in the same editor gives the first one back.
    const qint32 made = DiagramWindows::create("Second Sketch", kSketchType, 0, &err);
    ASSERT_GT(made, 0) << err.message.toStdString();
    ASSERT_TRUE(open(editor, made, false));
    EXPECT_TRUE(bob->store().lock(id));
    ASSERT_TRUE(bob->store().unlock(id));
    EXPECT_FALSE(bob->store().lock(made));
  }
  EXPECT_NE(storedDrawing(id), original);
  EXPECT_TRUE(bob->store().lock(id)) << "released when the editor went";
  EXPECT_TRUE(bob->store().lock(idOf(kDiagramClass, kSketchType, "Second Sketch")));
  EXPECT_EQ(EngineState::instance().encyclopediaLockCount(), 0);

  // A read-only open takes no lock.
  ASSERT_TRUE(bob->store().unlock(id));
  {
    qx::ui::VoxEditor editor;
    ASSERT_TRUE(open(editor, id, true));
    EXPECT_TRUE(bob->store().lock(id));
  }
}

// A deleted drawing diagram takes its drawing file along; a refused delete keeps both, and
// diagrams without a drawing file delete as before.
TEST_F(VoxStoreTest, TheDrawingFileGoesWithItsDiagram) {
  host.answer("OpenExternalDiagram", [](QVariantList&) { return 0; });
  Error err;
  const qint32 made = DiagramWindows::create("Doomed Sketch", kSketchType, 0, &err);
  ASSERT_GT(made, 0) << err.message.toStdString();
  QString error;
  ASSERT_TRUE(factory()->write(made, "<Drawing version=\"1\"/>", &error)) << error.toStdString();
  auto bob = otherSession();
  ASSERT_TRUE(bob);

  struct Case {
    const char* what;
    qint32 id;
    bool lockedByOther;
    bool hadFile;
    bool deleted;
  };
  const Case cases[] = {
      {"drawing held by the other session", made, true, true, false},
      {"drawing made here", made, false, true, true},
      {"sample drawing", idOf(kDiagramClass, kSketchType, "Order Desk Layout"), false, true, true},
      {"diagram without a drawing file", idOf(kDiagramClass, 1, "Order to Cash"), false, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0) << c.what;
    EXPECT_EQ(hasDrawingFile(c.id), c.hadFile) << c.what;
    if (c.lockedByOther) ASSERT_TRUE(bob->store().lock(c.id)) << c.what;
    Error e;
    EXPECT_EQ(store().deleteDeep(c.id, &e), c.deleted) << c.what << ": " << e.message.toStdString();
    Item item;
    EXPECT_EQ(store().read(c.id, &item), !c.deleted) << c.what;
    EXPECT_EQ(hasDrawingFile(c.id), c.hadFile && !c.deleted) << c.what;
    if (c.lockedByOther) ASSERT_TRUE(bob->store().unlock(c.id)) << c.what;
  }
}

}  // namespace
