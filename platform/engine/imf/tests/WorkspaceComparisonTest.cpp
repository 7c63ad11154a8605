// Workspace comparison over a copy of the sample: a child workspace changed in every way
// (renamed, a property changed, a symbol moved, an item added, one deleted) compared with its
// parent, whole and for one diagram; the back end made by its ProgID shows the lines or says
// why not. A diagram's export imported back over it in the child lists only what the document
// changed. BaselineWorkspace's own refusals.
#include "platform/engine/components/WorkspaceComparison.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/libs/qxdesign.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"

#include "testsupport/SampleEncyclopedia.h"

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

class ShownComparison : public EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  void showComparison(const QString&, const QList<ComparisonLine>& shown) override { lines = shown; ++times; }
  QList<ComparisonLine> lines;
  int times = 0;
};

class WorkspaceComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qx::test::openSampleCopy("CompareSample.qxe"));
    ency_ = EngineState::instance().encyclopedia();
    top_ = ency_->currentWorkspace();
    Error err;
    // A definition that the child is to delete, made before the child copies the top.
    ItemRecord doomed;
    ASSERT_TRUE(ency_->store().prepareNew(3, firstDefinitionType(),
                                          QStringLiteral("Going away"), &doomed, &err));
    ASSERT_TRUE(ency_->store().save(doomed, &err)) << err.message.toStdString();
    deleted_ = doomed.item.ddId;
    deletedName_ = doomed.item.name;
    child_ = ency_->createWorkspace(top_, QStringLiteral("Changes"), {}, &err);
    ASSERT_NE(child_, 0) << err.message.toStdString();
    ASSERT_TRUE(EngineState::instance().setWorkspace(child_, &err)) << err.message.toStdString();
    ModelStore& store = ency_->store();
    // A diagram with two symbols, one depicting a definition; another definition elsewhere.
    for (const qint32 id : store.find(ItemFilter{1, 0, {}, 0})) {
      DiagramDocument d;
      ASSERT_TRUE(d.load(store, id));
      for (const DiagramSymbol& s : d.symbols())
        if (s.definitionId != 0 && !depicted_) {
          diagram_ = id;
          symbol_ = s.ddId();
          depicted_ = s.definitionId;
        }
      if (depicted_) break;
    }
    ASSERT_NE(depicted_, 0);
    for (const qint32 id : store.find(ItemFilter{3, 0, {}, 0}))
      if (id != depicted_ && !other_) other_ = id;
    ASSERT_NE(other_, 0);
  }
  void TearDown() override {
    setEngineDialogs(nullptr);
    EngineState::instance().reset();
  }
  void changeChild() {
    ModelStore& store = ency_->store();
    Error err;
    ItemRecord rec;
    ASSERT_TRUE(store.read(other_, &rec));
    oldName_ = rec.item.name;
    rec.item.name = oldName_ + QStringLiteral(" renamed");
    rec.properties.set(QStringLiteral("Description"), QStringLiteral("changed here"));
    ASSERT_TRUE(store.save(rec, &err)) << err.message.toStdString();
    ASSERT_TRUE(ency_->connection().exec(QStringLiteral("UPDATE SymbolData SET X = X + 40 WHERE ddId = ? AND WID = ?"),
                                         {symbol_, child_}, &err));
    ItemRecord added;
    ASSERT_TRUE(store.prepareNew(3, rec.item.type, QStringLiteral("Only in the child"), &added, &err));
    ASSERT_TRUE(store.save(added, &err)) << err.message.toStdString();
    added_ = added.item.ddId;
    ASSERT_TRUE(store.deleteDeep(deleted_, &err)) << err.message.toStdString();
  }
  qint32 firstDefinitionType() {
    Item item;
    ency_->store().read(ency_->store().find(ItemFilter{3, 0, {}, 0}).first(), &item);
    return item.type;
  }
  const WorkspaceDifference* find(const QList<WorkspaceDifference>& diffs, qint32 ddId) {
    for (const WorkspaceDifference& d : diffs)
      if (d.ddId == ddId) return &d;
    return nullptr;
  }

  Encyclopedia* ency_ = nullptr;
  qint32 top_ = 0, child_ = 0, diagram_ = 0, symbol_ = 0, depicted_ = 0, other_ = 0, added_ = 0, deleted_ = 0;
  QString oldName_, deletedName_;
};

TEST_F(WorkspaceComparisonTest, ListsAddedDeletedAndChangedItemsWithTheirProperties) {
  Error err;
  EXPECT_TRUE(compareWorkspaces(*ency_, top_, child_, 0, &err).isEmpty()) << "a fresh copy differs";
  changeChild();
  const QList<WorkspaceDifference> diffs = compareWorkspaces(*ency_, top_, child_, 0, &err);
  EXPECT_EQ(err.code, ErrorCode::None) << err.message.toStdString();
  using K = WorkspaceDifference::Kind;
  const WorkspaceDifference* renamed = find(diffs, other_);
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->kind, K::Changed);
  QStringList changed;
  for (const auto& p : renamed->properties) changed << p.name + u'=' + p.before + u'>' + p.after;
  EXPECT_TRUE(changed.contains(QStringLiteral("Name=%1>%1 renamed").arg(oldName_))) << changed.join(u'|').toStdString();
  EXPECT_TRUE(changed.filter(QStringLiteral("Description=")).value(0).endsWith(u">changed here"));
  const WorkspaceDifference* moved = find(diffs, symbol_);
  ASSERT_NE(moved, nullptr);
  ASSERT_EQ(moved->properties.size(), 1);
  EXPECT_EQ(moved->properties[0].name, u"Position");
  ASSERT_NE(find(diffs, added_), nullptr);
  EXPECT_EQ(find(diffs, added_)->kind, K::Added);
  ASSERT_NE(find(diffs, deleted_), nullptr);
  EXPECT_EQ(find(diffs, deleted_)->kind, K::Deleted);
  EXPECT_EQ(find(diffs, deleted_)->name, deletedName_);
  // The other way round, what was added is deleted.
  EXPECT_EQ(find(compareWorkspaces(*ency_, child_, top_, 0, &err), added_)->kind, K::Deleted);
  // One diagram: its moved symbol only, not the definitions elsewhere.
  const QList<WorkspaceDifference> scoped = compareWorkspaces(*ency_, top_, child_, diagram_, &err);
  ASSERT_EQ(scoped.size(), 1);
  EXPECT_EQ(scoped[0].ddId, symbol_);
  // An unknown workspace answers nothing with the reason.
  EXPECT_TRUE(compareWorkspaces(*ency_, 999, child_, 0, &err).isEmpty());
  EXPECT_EQ(err.code, ErrorCode::NoSuchWorkspace);
}

TEST_F(WorkspaceComparisonTest, TheBackEndByItsProgIdShowsTheComparisonOrSaysWhyNot) {
  changeChild();
  auto shown = std::make_shared<ShownComparison>();
  setEngineDialogs(shown);
  const qx::com::Ptr<qx::com::Object> backEnd = qx::com::createObject(QStringLiteral("PartVisBackEnd.clsPartVis"));
  qx::com::call(backEnd, "Visualize");
  EXPECT_FALSE(qx::com::get(backEnd, "sSrvrErrMsg").toString().isEmpty()) << "not asked for workspaces";
  qx::com::put(backEnd, "WorkspaceCompare", true);
  qx::com::call(backEnd, "Visualize");
  EXPECT_TRUE(qx::com::get(backEnd, "sSrvrErrMsg").toString().contains(u"No workspace"));
  EXPECT_EQ(shown->times, 0);
  qx::com::call(backEnd, "AddQXObject", {diagram_, QStringLiteral("The diagram"), top_});
  qx::com::call(backEnd, "SetCmpFlag", {2});
  qx::com::call(backEnd, "Visualize");
  EXPECT_EQ(qx::com::get(backEnd, "sSrvrErrMsg").toString(), QString());
  ASSERT_EQ(shown->times, 1);
  ASSERT_EQ(shown->lines.size(), 3);  // heading, the moved symbol, its position
  EXPECT_TRUE(shown->lines[0].cells.value(0).contains(u"\"The diagram\" in \"Changes\" against"));
  EXPECT_EQ(shown->lines[1].level, 1);
  EXPECT_EQ(shown->lines[1].cells.value(0), u"Changed");
  EXPECT_EQ(shown->lines[2].cells.value(2), u"Position");
  // A workspace that does not exist is the back end's message, and nothing is shown.
  const qx::com::Ptr<qx::com::Object> second = qx::com::createObject(QStringLiteral("PartVisBackEnd.clsPartVis"));
  qx::com::put(second, "WorkspaceCompare", true);
  qx::com::call(second, "AddQXObject", {0, QString(), 4321});
  qx::com::call(second, "Visualize");
  EXPECT_TRUE(qx::com::get(second, "sSrvrErrMsg").toString().contains(u"4321"));
  EXPECT_EQ(shown->times, 1);
}

TEST_F(WorkspaceComparisonTest, ADiagramImportedOverItselfKeepsItsSymbols) {
  const qx::com::Ptr<ParamBag> bag = qx::com::makePtr<ParamBag>();
  ModelStore& store = ency_->store();
  QString text;
  ASSERT_EQ(bag->ExportItemXML(diagram_, 1, text, -1), 0);
  DiagramDocument before;
  ASSERT_TRUE(before.load(store, diagram_));
  ASSERT_GE(before.symbols().size(), 2u);
  const auto import = [&](const QString& xml) {
    QString document = xml;
    qint32 collision = 1, result = -1;
    bool fromFile = false, validate = true;
    bag->ImportXML(document, collision, fromFile, validate, result);
    EXPECT_EQ(result, 0) << bag->ImportError().toStdString();
  };
  using K = WorkspaceDifference::Kind;
  Error err;
  // The export as it is: the same symbols, nothing to compare.
  import(text);
  for (const WorkspaceDifference& d : compareWorkspaces(*ency_, top_, child_, diagram_, &err))
    ADD_FAILURE() << "listed: " << int(d.kind) << ' ' << d.ddId << ' ' << d.name.toStdString();
  DiagramDocument after;
  ASSERT_TRUE(after.load(store, diagram_));
  ASSERT_EQ(after.symbols().size(), before.symbols().size());
  for (const DiagramSymbol& s : before.symbols()) {
    const DiagramSymbol* same = after.symbolById(s.ddId());
    ASSERT_NE(same, nullptr) << s.ddId();
    EXPECT_EQ(same->record.item.guid, s.record.item.guid);
    EXPECT_EQ(same->fromSymbol, s.fromSymbol);
    EXPECT_EQ(same->toSymbol, s.toSymbol);
    EXPECT_EQ(same->definitionId, s.definitionId) << s.ddId();
  }
  // The export with one symbol moved and two more, one without an id and one with an id the
  // diagram does not hold: the move is a change, the two are added under new ids.
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(text));
  qx::xml::Node item = doc.documentElement().selectSingleNode(QStringLiteral("QXItem"));
  qx::xml::Node moved = item.selectSingleNode(QStringLiteral("QXSymbol[@DDID='%1']").arg(symbol_));
  ASSERT_FALSE(moved.isNull());
  moved.setAttribute(QStringLiteral("X"), QString::number(moved.getAttribute(QStringLiteral("X")).toInt() + 40));
  const qx::xml::Node node = item.selectSingleNode(QStringLiteral("QXSymbol[not(@From) and not(@To)]"));
  ASSERT_FALSE(node.isNull());
  for (const char* id : {"0", "987654"}) {
    qx::xml::Node added = node.cloneNode(true);
    added.setAttribute(QStringLiteral("DDID"), QString::fromLatin1(id));
    added.setAttribute(QStringLiteral("Definition"), QStringLiteral("0"));
    added.setAttribute(QStringLiteral("Name"), QStringLiteral("Added ") + QString::fromLatin1(id));
    item.appendChild(added);
  }
  import(doc.documentElement().xml());
  QStringList added;
  for (const WorkspaceDifference& d : compareWorkspaces(*ency_, top_, child_, diagram_, &err)) {
    if (d.kind == K::Added) {
      EXPECT_EQ(before.symbolById(d.ddId), nullptr) << d.ddId;
      EXPECT_NE(d.ddId, 987654);
      added << d.name;
    } else {
      EXPECT_EQ(d.kind, K::Changed);
      EXPECT_EQ(d.ddId, symbol_) << d.name.toStdString();
    }
  }
  added.sort();
  EXPECT_EQ(added, QStringList({QStringLiteral("Added 0"), QStringLiteral("Added 987654")}));
  // The first export again with the depicted definition beside it, the symbol and the definition
  // under ids this encyclopedia does not give them (as from another one): found by its definition,
  // the symbol keeps its id and goes back; the two added symbols, not in the document, go.
  // Nothing is left to compare.
  ASSERT_TRUE(doc.loadXML(text));
  QString definitionText;
  ASSERT_EQ(bag->ExportItemXML(depicted_, 3, definitionText, -1), 0);
  qx::xml::Document definitionDoc = qx::xml::Document::create();
  ASSERT_TRUE(definitionDoc.loadXML(definitionText));
  qx::xml::Node definition = definitionDoc.documentElement().selectSingleNode(QStringLiteral("QXItem"));
  definition.setAttribute(QStringLiteral("DDID"), QStringLiteral("444444"));
  doc.documentElement().appendChild(definition.cloneNode(true));
  for (const QString& end : {QStringLiteral("DDID"), QStringLiteral("From"), QStringLiteral("To")}) {
    const qx::xml::NodeList named = doc.documentElement().selectNodes(QStringLiteral("//QXSymbol[@%1='%2']").arg(end).arg(symbol_));
    for (int i = 0; i < named.length(); ++i) named.item(i).setAttribute(end, QStringLiteral("555555"));
  }
  doc.documentElement().selectSingleNode(QStringLiteral("//QXSymbol[@DDID='555555']"))
      .setAttribute(QStringLiteral("Definition"), QStringLiteral("444444"));
  import(doc.documentElement().xml());
  for (const WorkspaceDifference& d : compareWorkspaces(*ency_, top_, child_, diagram_, &err))
    ADD_FAILURE() << "listed: " << int(d.kind) << ' ' << d.ddId << ' ' << d.name.toStdString();
  ASSERT_TRUE(after.load(store, diagram_));
  EXPECT_EQ(after.symbols().size(), before.symbols().size());
  ASSERT_NE(after.symbolById(symbol_), nullptr);
  EXPECT_EQ(after.symbolById(symbol_)->definitionId, depicted_);
}

TEST_F(WorkspaceComparisonTest, BaselineRefusesWorkingCopiesAndWorkspacesInUse) {
  Error err;
  // Checked out in the child: in use.
  ASSERT_TRUE(ency_->store().freezeOrCheckOut(other_, kActionCheckOut, &err)) << err.message.toStdString();
  EXPECT_EQ(BaselineWorkspace(child_, -1, "ALICE"), kBaselineInUse);
  ASSERT_TRUE(ency_->store().freezeOrCheckOut(other_, kActionCheckIn, &err)) << err.message.toStdString();
  EXPECT_EQ(BaselineWorkspace(child_, -1, "ALICE"), 0);
  EXPECT_EQ(BaselineWorkspace(child_, 0, "ALICE"), 0);
  // A working copy is not made a baseline; its original is.
  const qint32 copy = ency_->cloneWorkspace(child_, QStringLiteral("Copy"), {}, &err);
  ASSERT_NE(copy, 0) << err.message.toStdString();
  EXPECT_EQ(BaselineWorkspace(copy, -1, "ALICE"), kBaselineNotChangeable);
  EXPECT_EQ(BaselineWorkspace(child_, -1, "ALICE"), 0);
  EXPECT_EQ(BaselineWorkspace(child_, 0, "ALICE"), 0);
}

}  // namespace
