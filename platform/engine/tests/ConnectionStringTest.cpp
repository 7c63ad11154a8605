// Encyclopedias named the way the shell names them: "kind|connection string", which opens the
// same database through the ado layer, and back again.
#include "platform/engine/tests/StoreTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

TEST(EncyclopediaLocation, AFileIsNamedByAConnectionStringThatTheShellAndTheStoreOpen) {
  // Characters that mean something in a connection string are quoted in it.
  const QString path = pathIn("a=b; 'c'.qxe");
  // The bare path holds "=" and ";" and still counts as a plain path, so those characters alone
  // must not make a connection string.
  EXPECT_FALSE(Encyclopedia::isConnectionString(path));
  Error err;
  auto ency = Encyclopedia::create(path, {}, &err);
  ASSERT_TRUE(ency) << text(err);
  const qint32 id = define(ency->store(), kEntityDef, "Customer");
  const QString cs = ency->connectionString();
  EXPECT_TRUE(cs.startsWith("2|Provider=SQLite;Data Source=")) << cs.toStdString();
  EXPECT_TRUE(Encyclopedia::isConnectionString(cs));

  // cs begins with the two characters "2|"; mid(2) drops them because the ado layer takes only the
  // provider string after the bar.
  auto shell = qx::ado::Connection::open(cs.mid(2));
  EXPECT_EQ(shell->execute("SELECT Name FROM Entity WHERE ddId = ?", {id})->value(0).toString(), "Customer");
  EXPECT_EQ(shell->execute("SELECT Value FROM QXProperties WHERE Name = 'professional'")->value(0).toString(), "1");
  shell.reset();

  ency.reset();
  OpenOptions readOnly;
  readOnly.readOnly = true;
  // Both spellings must open the file, with the leading "2|" and without it, and lead back to the
  // same absolute path.
  for (const QString& location : {cs, cs.mid(2)}) {
    auto again = Encyclopedia::open(location, readOnly, &err);
    ASSERT_TRUE(again) << location.toStdString() << ": " << text(err);
    EXPECT_EQ(again->path(), QFileInfo(path).absoluteFilePath());
    // The entity was defined as "Customer", so finding "customer" shows that the lookup ignores
    // case.
    EXPECT_EQ(again->store().findByName(kDefinitionClass, kEntityDef, "customer"), id);
    EXPECT_TRUE(again->connectionString().endsWith(";Mode=Read")) << again->connectionString().toStdString();
  }
  // create accepts a connection string too: it resolves to the existing file and is refused with
  // FileExists.
  EXPECT_FALSE(Encyclopedia::create(cs, {}, &err)) << "creating never overwrites";
  EXPECT_EQ(err.code, ErrorCode::FileExists);
}
