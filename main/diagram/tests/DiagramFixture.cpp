/*
 * Replaces the engine behind the diagram tests with scripted answers. SetUp puts the recording
 * engine into the program state first, because the Encyclopedia and the diagrams opened later call
 * through it. The answers look up the fixture's tables at the time of the call, so a test may
 * change a table after SetUp. FakeSymbol logs what is done to it and can be told to fail.
 */
#include "main/diagram/tests/DiagramFixture.h"

#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/tests/MetaModelBuilder.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main::test {

namespace {
// The types of each class of the hand-made metamodel: more than the tests' type numbers.
constexpr qint32 kMetaTypes = 1300;
}  // namespace

qint32 FakeSymbol::Handle() const {
  if (handleFails) qx::com::raiseError(5);
  return handle;
}

void FakeSymbol::SetEncyclopedia(const qx::com::ObjectRef& e) {
  calls << (e ? QStringLiteral("SetEncyclopedia") : QStringLiteral("SetEncyclopedia Nothing"));
}

void FakeSymbol::SetDiagram(const qx::com::ObjectRef& d) {
  calls << (d ? QStringLiteral("SetDiagram") : QStringLiteral("SetDiagram Nothing"));
  heldDiagram = d.ptr<qx::com::Object>();
}

QString FakeSymbol::GetField(qint32 field) {
  // Only field 42, the identity, is answered. A negative id makes that fail too, which lets a test
  // play a symbol whose identity cannot be read.
  if (field != 42 || id < 0) qx::com::raiseError(5);
  return QString::number(id);
}

void DiagramTest::SetUp() {
  MainTest::SetUp();
  imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  state().gImfEngine = imf;
  ency = qx::com::makePtr<Encyclopedia>();
  ency->InitEncyclopedia();
  // Definitions open through QXOpenDefinition of the recording engine.
  ency->setOpenObjectsAsReadOnly(true);

  metaModel = handMadeMetaModel(kMetaTypes);
  ency->SetMetaModel(metaModel);
  imf->answer("QXGetMinorTypeName2", [this](QVariantList& a) {
    a[2] = typeName;
    return 0;
  });

  imf->answer("QXFindWindowById", [this](QVariantList& a) {
    // A result of 1 stands for a diagram without an open window; the handle slot is then left
    // untouched.
    if (!windows.contains(a[0].toInt())) return 1;
    a[1] = windows.value(a[0].toInt());
    return 0;
  });
  auto field = [this](QVariantList& a) {
    // A field absent from the table fails with 3, so a test must enter each field it expects to be
    // read.
    if (!diagramFields.contains(a[1].toInt())) return 3;
    a[2] = diagramFields.value(a[1].toInt());
    return 0;
  };
  imf->answer("QXGetDiagramField", field);
  imf->answer("QXGetDiagramFieldDGX", field);
  auto attribute = [this](QVariantList& a) {
    // Cuts the value to the length the caller passes: "Process" with 5 gives "Proce". An unknown
    // attribute succeeds with empty text, unlike an unknown field.
    a[2] = attributes.value(a[1].toString()).left(a[3].toInt());
    return 0;
  };
  imf->answer("QXGetDiagramAttribute", attribute);
  imf->answer("QXGetDiagramAttributeDGX", attribute);
  imf->answer("QXOpenDefinition", [](QVariantList& a) {
    // The offset keeps handles apart from ids: definition 12 gets handle 512, so a mix-up of the
    // two shows in a test.
    a[1] = 500 + a[0].toInt();
    return 0;
  });
  imf->answer("QXGetDefinitionField", [this](QVariantList& a) {
    a[2] = definitionFields.value(a[1].toInt());
    return 0;
  });
  imf->answer("QXGetDefinitionType", [this](QVariantList& a) {
    a[1] = definitionType;
    return 0;
  });
  imf->answer("QXGetDefinitionName", [](QVariantList& a) {
    a[1] = QStringLiteral("Closed name");
    return 0;
  });
  imf->answer("QXIsThisaVOXDiagramType", [this](QVariantList& a) {
    a[1] = voxTypes.contains(a[0].toInt()) ? 1 : 0;
    return 0;
  });
  auto create = [this](QVariantList& a) {
    // The handle is written before the hook runs, and createResult is read after it, so the hook
    // can still change the outcome but not the handle.
    a[2] = createdHandle;
    if (duringCreate) duringCreate();
    return createResult;
  };
  imf->answer("QXCreateDiagram", create);
  imf->answer("QXCreateDiagramDGX", create);
}

void DiagramTest::TearDown() {
  // Closed while the recording engine is still installed, so that calls made on closing have an
  // engine to reach.
  if (ency) ency->CloseEncyclopedia();
  ency.reset();
  state().gImfEngine.reset();
  imf.reset();
  MainTest::TearDown();
}

void DiagramTest::setMetaProperties(const QList<qx::com::Ptr<MetaProperty>>& properties) {
  setMetaProperties(propertyCollection(properties));
}

void DiagramTest::setMetaProperties(const qx::com::Ptr<QXCollection>& properties) {
  // Covers classes 1 to 3 with 1300 types each, 3900 entries, all given the same collection.
  for (qint32 c = 1; c <= 3; ++c)
    for (qint32 t = 1; t <= kMetaTypes; ++t) metaModel->classByKey(c).itemByKey(t).setMetaProperties(properties);
}

qx::com::Ptr<MetaProperty> DiagramTest::property(const QString& name, qint32 editFlags, bool key,
                                                 const QString& defaultValue) {
  const qx::com::Ptr<MetaProperty> p = handMadeProperty(name, editFlags);
  p->setKey(key);
  p->setDefault(defaultValue);
  return p;
}

qx::com::Ptr<Diagram> DiagramTest::bound(qint32 ddId) {
  auto dgm = qx::com::makePtr<Diagram>();
  // Identity, class and encyclopedia are set before OpenDiagram, which works on the wrapper as
  // bound so far.
  dgm->SetDdId(ddId);
  dgm->SetQXClass(1);
  dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
  try {
    dgm->OpenDiagram();
  } catch (const qx::com::ComError&) {
    // As the Encyclopedia does: the wrapper is kept.
  }
  return dgm;
}

QStringList DiagramTest::called(const QStringList& words) const {
  QStringList out;
  for (const QString& m : imf->members()) {
    for (const QString& w : words) {
      if (m.contains(w)) {
        out << m;
        // Leaves the word loop at the first match, so a member that contains two of the words is
        // listed once per call.
        break;
      }
    }
  }
  return out;
}

}  // namespace qx::main::test
