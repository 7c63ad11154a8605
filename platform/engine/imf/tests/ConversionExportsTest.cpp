// The conversion exports of qxdesign, loaded by name as the shell loads them: every definition
// saved again as one change, and the diagrams' SVG pictures kept among the stored files.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/FaultInjection.h"
#include "platform/engine/FileStore.h"

#include <QXmlStreamReader>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Each definition's id, version and history count.
QList<QList<qint32>> definitionState(ModelStore& store) {
  QList<QList<qint32>> out;
  QList<ItemRecord> records;
  EXPECT_TRUE(store.readAll(ItemFilter{kDefinitionClass, 0, {}, 0}, &records));
  for (const ItemRecord& r : records)
    out << QList<qint32>{r.item.ddId, r.item.version, qint32(store.history(r.item.ddId).size())};
  return out;
}

}  // namespace

TEST_F(EngineTest, UpdateAllDefinitionsSavesEveryDefinitionOrNone) {
  for (const char* name : {"bUpdateAllDefinition", "bUpdateAllDefinitionWorkSpace"}) {
    SCOPED_TRACE(name);
    auto update = qxdesignFunction<int32_t (*)(int32_t, int32_t)>(name);
    const QList<QList<qint32>> before = definitionState(store());
    ASSERT_GT(before.size(), 4);

    // A failure half-way leaves every definition as it was.
    FaultInjector::instance().failCall(QStringLiteral("ModelStore.save"), 192, int(before.size() / 2));
    EXPECT_EQ(update(0, 1), 0);
    FaultInjector::instance().clear();
    EXPECT_EQ(definitionState(store()), before);

    EXPECT_NE(update(0, 1), 0);
    const QList<QList<qint32>> after = definitionState(store());
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i][0], before[i][0]);
      EXPECT_EQ(after[i][1], before[i][1] + 1) << "saved again";
      EXPECT_EQ(after[i][2], before[i][2] + 1) << "with a history row";
    }
  }
}

TEST_F(EngineTest, ZWReaderSaveSVGStoresAWholePictureOfEveryDiagram) {
  auto save = qxdesignFunction<int32_t (*)()>("bZWReaderSaveSVG");
  EXPECT_NE(save(), 0);
  FileStore& files = EngineState::instance().encyclopedia()->files();
  const QList<qint32> diagrams = store().find(ItemFilter{kDiagramClass, 0, {}, 0});
  ASSERT_FALSE(diagrams.isEmpty());
  for (qint32 id : diagrams) {
    SCOPED_TRACE(id);
    QByteArray svg;
    ASSERT_TRUE(files.read(QStringLiteral("ZWReader\\%1.svg").arg(id), &svg));
    QXmlStreamReader xml(svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  }
}
