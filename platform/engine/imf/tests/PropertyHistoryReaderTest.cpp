// The property-history reader over the sample encyclopedia: a definition saved twice more is
// read back version by version, by GUID or by id, and every request it cannot answer gives 0
// with the outputs untouched.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/QxDbio.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// The reader is created by class id and called by member name, the way an outside client would
// reach it, so argument order and by-reference passing are tested too.
constexpr char kReaderClass[] = "{5506F481-61D7-4D41-94E4-347C4DE4F911}";

// The result and outputs of one call, gathered so that cases can be compared field by field.
struct Read {
  qint32 rc = 0;
  qint32 version = 0;
  QString name, text;
  qint32 itemClass = -1, type = -1;
};

class PropertyHistoryReaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    id = idOf(kDefinitionClass, QStringLiteral("Customer"));
    ASSERT_NE(id, 0);
    ItemRecord r;
    ASSERT_TRUE(store().read(id, &r));
    guid = r.item.guid;
    first = r.item.version;
    // The two saves make versions first + 1 and first + 2. The second text extends the first with
    // another line, so "and pays" tells the two apart. The item is read again before each save so
    // that the save builds on the version just written.
    for (const char* description : {"Buys things", "Buys things\r\nand pays"}) {
      ItemRecord next;
      ASSERT_TRUE(store().read(id, &next));
      next.properties.set(QStringLiteral("Description"), QLatin1String(description));
      Error err;
      ASSERT_TRUE(store().save(next, &err)) << err.message.toStdString();
    }
    workspace = EngineState::instance().encyclopedia()->currentWorkspace();
  }

  // Calls a new reader each time, so nothing carries over between calls. The id goes in by value
  // here, while workspace and version go in by reference and may be changed by the call.
  Read read(const QVariant& block, qint32 ws, const QVariant& ddId, const QString& g, qint32 version,
            const char* member = "PropertyHistoryVersion") {
    const auto reader = qx::com::createObject(QString::fromLatin1(kReaderClass));
    // The outputs start with marker values no real answer would have, so a test can tell an output
    // that was left alone from one that was written.
    QVariant vWs = ws, vVersion = version, name = QStringLiteral("untouched"), text = QStringLiteral("untouched"),
             cls = -1, type = -1;
    Read out;
    out.rc = qx::com::call(reader, member,
                           {block, QString(), qx::com::byRef(vWs), ddId, g, qx::com::byRef(vVersion),
                            qx::com::byRef(name), qx::com::byRef(text), qx::com::byRef(cls), qx::com::byRef(type)})
                 .toInt();
    out.version = vVersion.toInt();
    out.name = name.toString();
    out.text = text.toString();
    out.itemClass = cls.toInt();
    out.type = type.toInt();
    return out;
  }

  qint32 id = 0, first = 0, workspace = 0;
  QString guid;
};

TEST_F(PropertyHistoryReaderTest, ReadsEachSavedVersion) {
  const QVariant block = QXDBIO_GetControlBlock();
  const Read latest = read(block, workspace, 0, guid, first + 2);
  ASSERT_NE(latest.rc, 0);
  EXPECT_EQ(latest.version, first + 2);
  EXPECT_EQ(latest.name, QStringLiteral("Customer"));
  EXPECT_EQ(latest.itemClass, kDefinitionClass);
  EXPECT_GT(latest.type, 0);
  // A property appears as its name in triple brackets on a line of its own, followed by the value,
  // whose own line break is kept.
  EXPECT_TRUE(latest.text.contains(QStringLiteral("[[[Description]]]\r\nBuys things\r\nand pays")))
      << latest.text.toStdString();

  const Read before = read(block, workspace, 0, guid, first + 1);
  ASSERT_NE(before.rc, 0);
  EXPECT_EQ(before.version, first + 1);
  EXPECT_TRUE(before.text.contains(QStringLiteral("[[[Description]]]\r\nBuys things\r\n"))) << before.text.toStdString();
  // Shows that the older text is returned and not the current one, since the two begin alike.
  EXPECT_FALSE(before.text.contains(QStringLiteral("and pays")));

  // Workspace 0 is the current one; a negative version is the latest; the GUID in any case;
  // the id instead of the GUID.
  struct Case {
    const char* what;
    qint32 ws;
    QVariant ddId;
    QString guid;
    qint32 version;
    const char* member;
  };
  // These requests differ in how they name the same version, so they must all give the text of
  // first + 2. Asking for -1 also brings back the real version number.
  const Case same[] = {
      {"workspace 0", 0, 0, guid, first + 2, "PropertyHistoryVersion"},
      {"latest", workspace, 0, guid, -1, "PropertyHistoryVersion"},
      {"lower-case GUID", workspace, 0, guid.toLower(), first + 2, "PropertyHistoryVersion"},
      {"by id", workspace, id, QString(), first + 2, "PropertyHistoryVersion"},
  };
  for (const Case& c : same) {
    const Read r = read(block, c.ws, c.ddId, c.guid, c.version, c.member);
    EXPECT_NE(r.rc, 0) << c.what;
    EXPECT_EQ(r.version, first + 2) << c.what;
    EXPECT_EQ(r.text, latest.text) << c.what;
  }
}

TEST_F(PropertyHistoryReaderTest, WhatCannotBeReadGivesZeroAndLeavesTheOutputs) {
  const QVariant block = QXDBIO_GetControlBlock();
  qint32 other = 0;
  // Any workspace but the current one will do. The definition was saved in the current one, so the
  // other has no rows for it.
  for (const Workspace& w : EngineState::instance().encyclopedia()->workspaces())
    if (w.id != workspace) other = w.id;
  ASSERT_NE(other, 0);
  struct Case {
    const char* what;
    QVariant block;
    qint32 ws;
    QVariant ddId;
    QString guid;
    qint32 version;
    // Equal to the version passed in for all these cases, -1 included: a failed read does not
    // resolve "latest" to a number.
    qint32 versionAfter;
  };
  // The control block cases use otherwise valid requests, so the block alone must cause the
  // refusal, whether it is a wrong number or text that is no number.
  const Case cases[] = {
      {"no such version", block, workspace, 0, guid, first + 7, first + 7},
      {"unknown GUID", block, workspace, 0, QStringLiteral("{00000000-0000-0000-0000-000000000001}"), -1, -1},
      {"no GUID and no id", block, workspace, 0, QString(), 1, 1},
      {"another workspace without its rows", block, other, 0, guid, first + 2, first + 2},
      {"stale control block", block.toInt() + 99, workspace, 0, guid, first + 2, first + 2},
      {"control block not a number", QStringLiteral("abc"), workspace, 0, guid, first + 2, first + 2},
  };
  for (const Case& c : cases) {
    const Read r = read(c.block, c.ws, c.ddId, c.guid, c.version);
    EXPECT_EQ(r.rc, 0) << c.what;
    EXPECT_EQ(r.version, c.versionAfter) << c.what;
    EXPECT_EQ(r.name, QStringLiteral("untouched")) << c.what;
    EXPECT_EQ(r.text, QStringLiteral("untouched")) << c.what;
    EXPECT_EQ(r.itemClass, -1) << c.what;
  }
  // This comes last because nothing can be read afterwards. The control block was valid until now,
  // and the same request would have succeeded before the close.
  EngineState::instance().closeEncyclopedia();
  EXPECT_EQ(read(block, workspace, 0, guid, first + 2).rc, 0) << "closed encyclopedia";
}

// ReadVersion, the member the restore uses: the item's id comes back through DdId, and a
// version the history lacks turns the version negative; what cannot be asked at all leaves it.
TEST_F(PropertyHistoryReaderTest, ReadVersionAnswersTheIdAndANegativeVersionForAMissingOne) {
  const QVariant block = QXDBIO_GetControlBlock();
  struct Case {
    const char* what;
    QVariant block;
    // Passed by reference in this member, so the same argument carries the request in and the
    // item's id out.
    qint32 ddIdIn;
    QString guid;
    qint32 version;
    qint32 rc;  // non-zero: read
    qint32 ddIdAfter, versionAfter;
  };
  // Version -1 means the question was understood but the history has no answer: first + 7 and the
  // unknown GUID both end so. With neither GUID nor id, or with a stale block, the version stays
  // as given, 1 and first + 1 here.
  const Case cases[] = {
      {"by GUID", block, 0, guid, first + 1, 1, id, first + 1},
      {"by id", block, id, QString(), first + 2, 1, id, first + 2},
      {"no such version", block, 0, guid, first + 7, 0, 0, -1},
      {"unknown GUID", block, 0, QStringLiteral("{00000000-0000-0000-0000-000000000001}"), 1, 0, 0, -1},
      {"no GUID and no id", block, 0, QString(), 1, 0, 0, 1},
      {"stale control block", block.toInt() + 99, 0, guid, first + 1, 0, 0, first + 1},
  };
  for (const Case& c : cases) {
    const auto reader = qx::com::createObject(QString::fromLatin1(kReaderClass));
    QVariant ws = workspace, ddId = c.ddIdIn, version = c.version, name = QStringLiteral("untouched"),
             text = QStringLiteral("untouched"), v1 = 0, v2 = 0;
    const qint32 rc = qx::com::call(reader, "ReadVersion",
                                    {c.block, QString(), qx::com::byRef(ws), qx::com::byRef(ddId), c.guid,
                                     qx::com::byRef(version), qx::com::byRef(name), qx::com::byRef(text),
                                     qx::com::byRef(v1), qx::com::byRef(v2)})
                          .toInt();
    // Compared as zero or non-zero, since the 1 in the table merely stands for a successful read
    // and not for an exact code.
    EXPECT_EQ(rc != 0, c.rc != 0) << c.what;
    EXPECT_EQ(ddId.toInt(), c.ddIdAfter) << c.what;
    EXPECT_EQ(version.toInt(), c.versionAfter) << c.what;
    EXPECT_EQ(name.toString(), c.rc ? QStringLiteral("Customer") : QStringLiteral("untouched")) << c.what;
  }
}

}  // namespace
