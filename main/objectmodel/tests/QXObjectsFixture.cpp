/*
 * Prepares what the result-list tests read: a string table file for one test and a new
 * encyclopedia with five definitions. SetUp creates the encyclopedia through a handle of its own,
 * saves the items, gives that handle up and then opens the same path through the shared engine
 * state. Along the way it fills type and ids, and fiveDefinitions depends on type and on the open
 * encyclopedia, so it is of use only once SetUp has run to its end.
 */
#include "main/objectmodel/tests/QXObjectsFixture.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qx::main::test {

// A failed ASSERT here leaves only this function, so the calling test goes on unless it checks for
// a fatal failure itself.
void useMainStrings(const QMap<qint32, QString>& textsByMainId) {
  const QString folder = qx::test::testRoot() + QStringLiteral("/strings");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/data/strings")));
  QFile file(folder + QStringLiteral("/data/strings/409.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (auto it = textsByMainId.cbegin(); it != textsByMainId.cend(); ++it)
    file.write(QStringLiteral("%1\t%2\n").arg(shipId(it.key())).arg(it.value()).toUtf8());
  // Closing writes out the buffered lines before the table is read back below.
  file.close();
  qx::com::call(ResourceObject(), "SetStringtablePath", {folder});
  // Needs a map with at least one text, since the smallest id is looked up to show that the new
  // table is in use.
  ASSERT_EQ(LocalString(textsByMainId.firstKey()), textsByMainId.first());
}

void QXObjectsTest::SetUp() {
  EncyclopediaTest::SetUp();
  // A fatal failure in the base fixture returns only from the base's SetUp, so it has to be asked
  // for here.
  if (HasFatalFailure()) return;
  qx::engine::EngineState& engine = qx::engine::EngineState::instance();
  engine.closeEncyclopedia();
  const QString path = qx::test::testRoot() + QStringLiteral("/Five.qxe");
  qx::engine::Error err;
  {
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    // The handle lives in this inner block, so it is destroyed before the engine opens the same
    // path.
    std::unique_ptr<qx::engine::Encyclopedia> made = qx::engine::Encyclopedia::create(path, options, &err);
    ASSERT_TRUE(made) << err.message.toStdString();
    const QList<const qx::engine::MetaType*> types = made->metamodel().types(3);
    ASSERT_FALSE(types.isEmpty());
    type = types.first()->number;
    for (int i = 1; i <= 5; ++i) {
      qx::engine::ItemRecord record;
      ASSERT_TRUE(made->store().prepareNew(3, type, QStringLiteral("Item %1").arg(i), &record, &err))
          << err.message.toStdString();
      ASSERT_TRUE(made->store().save(record, &err)) << err.message.toStdString();
      ids << record.item.ddId;
    }
  }
  // The ids were collected in the order of saving; the lists are compared against ascending ids.
  std::sort(ids.begin(), ids.end());
  qx::engine::OpenOptions options;
  options.auditId = QStringLiteral("SAMPLE");
  ASSERT_TRUE(engine.openEncyclopedia(path, options, &err)) << err.message.toStdString();
}

qx::com::Ptr<QXObjects> QXObjectsTest::fiveDefinitions() {
  QString all = QStringLiteral("*");
  return ency->GetFilteredDefinitions(all, type).ptr<QXObjects>();
}

}  // namespace qx::main::test
