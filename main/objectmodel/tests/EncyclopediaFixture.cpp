#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/services/EngineObjects.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>

namespace qx::main::test {

using qx::engine::EngineState;

// ---- metamodel stand-in ---------------------------------------------------------------------

QStringList& FakeMetaModel::calls() {
  // One list for the whole process, because the code under test creates the metamodels itself and
  // a test has no instance to ask. It outlives a test, hence the clearing in SetUp.
  static QStringList list;
  return list;
}

QList<MetaPropertySpec>& FakeMetaModel::properties() {
  static QList<MetaPropertySpec> list;
  return list;
}

void FakeMetaModel::SetParentEncyclopedia(const qx::com::ObjectRef& ency) {
  calls() << QStringLiteral("SetParentEncyclopedia %1").arg(qx::com::className(ency.get()));
}

// Answers by number at both levels through nested closures, and accepts any class or type number.
// An unknown type gives an item with an empty TypeName and not an error, unlike XMetaModel.
qx::com::ObjectRef FakeMetaModel::metaClasses() {
  auto classes = qx::com::makePtr<FakeCollection>();
  classes->byNumber = [](qint32 itemClass) {
    auto items = qx::com::makePtr<FakeCollection>();
    items->byNumber = [itemClass](qint32 type) {
      auto item = qx::com::makePtr<FakeMetaItem>();
      item->itemClass = itemClass;
      item->type = type;
      const qx::engine::MetaType* t = EngineState::instance().encyclopedia()->metamodel().type(itemClass, type);
      item->typeName = t ? t->name : QString();
      return qx::com::toVariant(item);
    };
    auto holder = qx::com::makePtr<FakeMetaClass>();
    holder->items = items;
    return qx::com::toVariant(holder);
  };
  return qx::com::ObjectRef(classes);
}

// Properties set by the test replace those of all items, whatever their type. With none set they
// come from the engine's type, and a type the engine does not know gives an empty list. Only items
// is filled, so the result is meant to be walked.
qx::com::ObjectRef FakeMetaItem::metaProperties() {
  auto list = qx::com::makePtr<FakeCollection>();
  QList<MetaPropertySpec> specs = FakeMetaModel::properties();
  if (specs.isEmpty()) {
    if (const qx::engine::MetaType* t = EngineState::instance().encyclopedia()->metamodel().type(itemClass, type))
      for (const qx::engine::MetaProperty& p : t->properties) specs << MetaPropertySpec{p.name, p.editFlags, p.key, p.defaultValue};
  }
  for (const MetaPropertySpec& s : specs) {
    auto p = qx::com::makePtr<FakeMetaProperty>();
    p->name = s.name;
    p->editFlags = s.editFlags;
    p->key = s.key;
    p->defaultValue = s.defaultValue;
    list->items << qx::com::toVariant(p);
  }
  return qx::com::ObjectRef(list);
}

// ---- diagram stand-in -----------------------------------------------------------------------

QStringList& FakeDiagram::calls() {
  static QStringList list;
  return list;
}

FakeDiagram::~FakeDiagram() {
  // As the Diagram does: its end takes its key out of the cache.
  if (auto* e = qobject_cast<Encyclopedia*>(ency.get())) e->RemoveDiagramFromCollection(this);
}

void FakeDiagram::SetEncyclopedia(Encyclopedia* e) {
  // Held through a weak pointer, so the diagram does not keep the Encyclopedia alive; the
  // destructor skips the removal when there is none.
  ency = e;
  calls() << QStringLiteral("SetEncyclopedia %1 %2").arg(id).arg(e ? "set" : "Nothing");
}

void FakeDiagram::OpenDiagram() {
  calls() << QStringLiteral("OpenDiagram %1").arg(id);
  // Takes the mode the Encyclopedia is opening in at this moment, so SetEncyclopedia must have
  // been called with an object before. The flag then decides GetKeySuffix, "R" or "W", and the
  // answer to field 12.
  readOnly = qobject_cast<Encyclopedia*>(ency.get())->IsOpeningReadOnly();
}

// Field 12 gives "T" when the diagram is read-only; any other field gives "F" in both modes.
QString FakeDiagram::GetField(qint32 field) { return field == 12 && readOnly ? QStringLiteral("T") : QStringLiteral("F"); }

// ---- fixture --------------------------------------------------------------------------------

void EncyclopediaTest::SetUp() {
  MainTest::SetUp();
  qx::engine::resetEngineObjects();
  FakeMetaModel::calls().clear();
  FakeMetaModel::properties().clear();
  FakeDiagram::calls().clear();
  qx::com::registerClass<FakeMetaModel>(QStringLiteral("QXModeler.MetaModel"));
  qx::com::registerClass<FakeDiagram>(QStringLiteral("QXModeler.Diagram"));
  sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
  // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
  QFile::remove(sample);
  ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
  // The copy takes over the permissions of its source, so a write-protected sample would otherwise
  // give a file that cannot be changed.
  QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  state().gImfEngine = NewImfEngine();
  qx::engine::Error err;
  qx::engine::OpenOptions options;
  options.auditId = QStringLiteral("SAMPLE");
  ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
  ency = qx::com::makePtr<Encyclopedia>();
  ency->InitEncyclopedia();
}

void EncyclopediaTest::TearDown() {
  // Cleared first so that a fault injected by the test does not strike the closing calls below.
  qx::engine::FaultInjector::instance().clear();
  // ency is still null when an assertion in SetUp ended it early, since TearDown runs even then.
  if (ency) ency->CloseEncyclopedia();
  ency.reset();
  // Code that throws inside engineCallsDuring leaves the journal on, so it is switched off and
  // emptied here for the next test.
  EngineState::instance().journal().setEnabled(false);
  EngineState::instance().journal().clear();
  EngineState::instance().closeEncyclopedia();
  state().gImfEngine.reset();
  qx::com::unregisterClass(QStringLiteral("QXModeler.MetaModel"));
  qx::com::unregisterClass(QStringLiteral("QXModeler.Diagram"));
  qx::engine::resetEngineObjects();
  MainTest::TearDown();
}

qint32 EncyclopediaTest::typeNumber(qint32 itemClass, const QString& typeName) {
  const qx::engine::MetaType* t = EngineState::instance().encyclopedia()->metamodel().typeByName(itemClass, typeName);
  // 0 stands for a name that the class does not have.
  return t ? t->number : 0;
}

// Searches class 3, the definitions, only.
qint32 EncyclopediaTest::idOf(const QString& typeName, const QString& name) {
  return EngineState::instance().encyclopedia()->store().findByName(3, typeNumber(3, typeName), name);
}

qx::com::Ptr<Definition> EncyclopediaTest::lookup(qint32 id) {
  return qx::com::ptrCast<Definition>(qx::com::Ptr<qx::com::Object>(ency->GetDefinitionById(id).object()));
}

QStringList EncyclopediaTest::engineCallsDuring(const std::function<void()>& fn) {
  qx::engine::CallJournal& journal = EngineState::instance().journal();
  // Drops what was journaled earlier, so the result holds nothing from before fn. The calls are
  // copied out before the second clear, and a nested use would empty the outer one's journal.
  journal.clear();
  journal.setEnabled(true);
  fn();
  journal.setEnabled(false);
  QStringList calls = journal.calls();
  journal.clear();
  return calls;
}

}  // namespace qx::main::test
