#include "main/metamodel/tests/MetamodelFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"

#include <cstring>

namespace qx::main::test {

namespace {

// The tables for a class and type share this key: class 3, type 4 gives "3:4". Tests must fill
// them with the same form.
QString typeKey(qint32 c, qint32 t) { return QStringLiteral("%1:%2").arg(c).arg(t); }

// Gives 0 outside the list, which ends a walk by index: for {5, 7} the indexes 0, 1 and 2 give 5,
// 7 and 0.
qint32 walk(const QList<qint32>& list, qint32 index) { return index >= 0 && index < list.size() ? list[index] : 0; }

}  // namespace

// ---- qxdesign --------------------------------------------------------------------------------

qint32 ScriptedQxdesign::DefTypeIsInstantiable(qint32 t) {
  calls << QStringLiteral("DefTypeIsInstantiable %1").arg(t);
  // Odd types are instantiable: type 3 gives 1, type 4 gives 0.
  return t % 2;
}

qint32 ScriptedQxdesign::DefTypeIsAddressable(qint32 t) {
  calls << QStringLiteral("DefTypeIsAddressable %1").arg(t);
  return t == 1 ? 1 : 0;
}

qint32 ScriptedQxdesign::bIsDefinitionExplicitRelation(qint32 t) {
  calls << QStringLiteral("bIsDefinitionExplicitRelation %1").arg(t);
  return explicitRelations.contains(t) ? 1 : 0;
}

qint32 ScriptedQxdesign::DefSubTypeOf(qint32 t, qint32 index) {
  calls << QStringLiteral("DefSubTypeOf %1 %2").arg(t).arg(index);
  return walk(parents.value(t), index);
}

qint32 ScriptedQxdesign::GetDictSubType(qint32 c, qint32 t, qint32 index) {
  calls << QStringLiteral("GetDictSubType %1 %2 %3").arg(c).arg(t).arg(index);
  return walk(subTypes.value(typeKey(c, t)), index);
}

// Keeps no state, since GetDictAllSubTypes is given its index each time. The entry in calls lets a
// test check that a walk is opened and disposed of in the right order.
void ScriptedQxdesign::InitGetDictAllSubTypes(qint32 c, qint32 t) {
  calls << QStringLiteral("InitGetDictAllSubTypes %1 %2").arg(c).arg(t);
}

qint32 ScriptedQxdesign::GetDictAllSubTypes(qint32 c, qint32 t, qint32 index) {
  calls << QStringLiteral("GetDictAllSubTypes %1 %2 %3").arg(c).arg(t).arg(index);
  return walk(allSubTypes.value(typeKey(c, t)), index);
}

void ScriptedQxdesign::DisposeGetDictAllSubTypes() { calls << QStringLiteral("DisposeGetDictAllSubTypes"); }

// Walks a list with a remembered position, one for each pass and not for each diagram type, so a
// walk over another diagram type must begin with first set. With {2, 3} assigned, the calls give
// 2, 3 and then 0, and go on giving 0 until the next restart.
qint16 ScriptedQxdesign::GetNextAssignedSymbolType(qint32 diagramType, qint16 pass, qint16 first) {
  calls << QStringLiteral("GetNextAssignedSymbolType %1 %2 %3").arg(diagramType).arg(pass).arg(first);
  const int p = pass ? 1 : 0;
  if (first) next_[p] = 0;
  const QList<qint16> list = assigned[p].value(diagramType);
  return next_[p] < list.size() ? list[next_[p]++] : qint16(0);
}

qint32 ScriptedQxdesign::GetMetaDataRefType(qint32 handle, qint32* refType, qint32* next) {
  calls << QStringLiteral("GetMetaDataRefType %1").arg(handle);
  // A handle that is not in the table gives a record of zeros: result 0, type 0 and no next
  // handle.
  const RefTypeRecord r = refTypeChain.value(handle);
  *refType = r.refType;
  *next = r.next;
  return r.rc;
}

qint32 ScriptedQxdesign::GetXControlIndexToPropNum(qint32 c, qint32 t, qint32 index, qint32* propertyNumber,
                                                   qint32* groupNumber) {
  calls << QStringLiteral("GetXControlIndexToPropNum %1 %2 %3").arg(c).arg(t).arg(index);
  const QMap<qint32, Control> list = controls.value(typeKey(c, t));
  // The two outputs are left untouched here, so a caller must look at the result before it uses
  // them.
  if (!list.contains(index)) return 1;
  *propertyNumber = list[index].propertyNumber;
  *groupNumber = list[index].groupNumber;
  return 0;
}

qint16 ScriptedQxdesign::GetMetaItemInformation4(qint32 c, qint32 t, qint32 owning, qint16 attribute, char* buffer,
                                                qint16 size) {
  // These calls go into a list of their own, so they do not appear among the entries of calls.
  itemInformationCalls << QStringLiteral("%1 %2 %3 %4 %5").arg(c).arg(t).arg(owning).arg(attribute).arg(size);
  const QPair<qint16, QString> answer = itemInformation.value(attribute);
  const QByteArray text = answer.second.toUtf8();
  // With size 4, "ab" is followed by two NULs, while "abcd" fills the buffer and has no NUL, so
  // the reader must limit the length itself.
  std::strncpy(buffer, text.constData(), size_t(size));
  return answer.first;
}

// ---- fixture ---------------------------------------------------------------------------------

void MetamodelTest::SetUp() {
  MainTest::SetUp();
  imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gImfEngine = imf;
  state().gServicesEngine = services;
  design = std::make_shared<ScriptedQxdesign>();
  // The binding that was in place is kept so that TearDown can put it back for later tests.
  previousDesign = setQxdesignCalls(design);
  // The items get a separate engine, so their image file calls do not change what imfCount finds
  // on imf.
  itemImf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  // Arguments 2 and 4 are the outputs: class 2, type 5 gives "d2_5.png" and "m2_5.png".
  itemImf->answer("QXGetImageFileNames", [](QVariantList& a) {
    a[2] = QStringLiteral("d%1_%2.png").arg(a[0].toInt()).arg(a[1].toInt());
    a[4] = QStringLiteral("m%1_%2.png").arg(a[0].toInt()).arg(a[1].toInt());
    return 0;
  });
  state().gAppRunning = true;  // the items' IQXImf objects check it
  // The factory holds its own Ptr to the engine, and each object it makes works over that same
  // engine, so imageFileCalls sees the calls of all items together.
  MetaItem::setImfFactory([engine = itemImf] { return iqximfOver(engine); });
  app = qx::com::makePtr<MetaApplication>();
  app->ency = qx::com::makePtr<MetaEncyclopedia>();
  objectModelState().gApplication = app;
  objectModelState().gEncyclopedia = app->ency;

  // A type's number is its place in the list counted from 1, so "Process" is type 1 in classes 1
  // and 2 but type 4 in class 3.
  script.types[1] = {QStringLiteral("Process"), QStringLiteral("Data Flow"), QStringLiteral("Class")};
  script.types[2] = {QStringLiteral("Process"), QStringLiteral("Store"), QStringLiteral("Flow"),
                     QStringLiteral("Note"), QStringLiteral("Actor")};
  script.types[3] = {QStringLiteral("Entity"), QStringLiteral("Attribute"), QStringLiteral("Flows Into"),
                     QStringLiteral("Process")};
  script.supported[1] = {QStringLiteral("Class"), QStringLiteral("Process")};
  script.supported[3] = {QStringLiteral("Process"), QString(), QStringLiteral("Entity")};
  script.symbols[1] = {1, 2, 3};
  script.symbols[3] = {4, 2};
  scriptEngines();
}

void MetamodelTest::TearDown() {
  // The factory is static and outlives the fixture; clearing it also lets go of the engine it
  // captured.
  MetaItem::setImfFactory(nullptr);
  setQxdesignCalls(previousDesign);
  objectModelState().gEncyclopedia.reset();
  objectModelState().gApplication.reset();
  state().gImfEngine.reset();
  state().gServicesEngine.reset();
  app.reset();
  itemImf.reset();
  MainTest::TearDown();
}

qx::com::Ptr<MetaModel> MetamodelTest::newModel() {
  auto model = qx::com::makePtr<MetaModel>();
  // The parent is set before InitMetaModel runs, and the Encyclopedia gets the model after it, so
  // the Application leads to an initialised model.
  model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
  model->InitMetaModel();
  app->ency->SetMetaModel(model);
  return model;
}

qint32 MetamodelTest::imfCount(const QString& member) const { return qint32(imf->members().count(member)); }
// Arguments 2 and 4 are left out because the engine's answer overwrites them with the file names.
QStringList MetamodelTest::imageFileCalls() const {
  QStringList calls;
  for (const qx::engine::RecordingMembers::Call& call : itemImf->calls())
    if (call.member == u"QXGetImageFileNames")
      calls << QStringLiteral("QXGetImageFileNames %1 %2 %3 %4")
                   .arg(call.arguments[0].toInt())
                   .arg(call.arguments[1].toInt())
                   .arg(call.arguments[3].toInt())
                   .arg(call.arguments[5].toInt());
  return calls;
}

qint32 MetamodelTest::servicesCount(const QString& member) const { return qint32(services->members().count(member)); }

// The answers capture a pointer to script, not a copy, so they see its contents at the time of
// each call and must not be used after the fixture is gone. Each takes the engine's argument list,
// writes the outputs into their places and returns the result code, 0 for success. Tables are read
// with value, so an unknown class or type gives zeros or empty text instead of a failure.
void MetamodelTest::scriptEngines() {
  ScriptMetamodel* s = &script;
  imf->answer("QXGetMetaDataMaxClass", [s](QVariantList& a) { a[0] = s->maxClass; return 0; });
  imf->answer("QXGetMetaDataMaxType", [s](QVariantList& a) {
    a[1] = qint32(s->types.value(a[0].toInt()).size());
    return 0;
  });
  imf->answer("QXGetMetaDataUpdateStatus", [](QVariantList& a) {
    a[2] = a[1].toInt() % 2;  // odd types can be newed
    a[3] = 1;
    a[4] = 0;
    return 0;
  });
  imf->answer("QXGetMinorTypeName2", [s](QVariantList& a) {
    const qint32 c = a[0].toInt(), t = a[1].toInt();
    // The name argument is not written on this failure, so the caller keeps whatever it passed in.
    if (s->failTypeName == typeKey(c, t)) return 17;
    a[2] = s->types.value(c).value(t - 1);
    return 0;
  });
  imf->answer("QXGetCountSupportedTypes", [s](QVariantList& a) {
    a[1] = qint32(s->supported.value(a[0].toInt()).size());
    return 0;
  });
  imf->answer("QXGetSupportedTypeName", [s](QVariantList& a) {
    // The index counts from 0 here, unlike the type number in QXGetMinorTypeName2, which has 1
    // taken off.
    a[2] = s->supported.value(a[0].toInt()).value(a[1].toInt());
    return 0;
  });
  imf->answer("QXGetTypeId2", [s](QVariantList& a) {
    // indexOf gives -1 for an unknown name, which becomes 0; the first name becomes type 1.
    a[3] = qint32(s->types.value(a[0].toInt()).indexOf(a[1].toString()) + 1);
    return 0;
  });
  // Symbol list handles: diagram type * 100 + index + 1.
  imf->answer("QXGetMetaDataSymbolsList", [s](QVariantList& a) {
    a[1] = s->symbols.value(a[0].toInt()).isEmpty() ? 0 : a[0].toInt() * 100 + 1;
    return 0;
  });
  imf->answer("QXGetMetaDataNextSymbol", [s](QVariantList& a) {
    // Takes the handle apart again. For diagram type 3 with the symbols {4, 2}, handle 301 gives
    // symbol 4 and next handle 302, and 302 gives symbol 2 and 0 for the end. A diagram type can
    // have at most 99 symbols, or its handles would run into those of the next type.
    const qint32 h = a[0].toInt(), dgm = h / 100, index = h % 100 - 1;
    const QList<qint32> list = s->symbols.value(dgm);
    a[1] = list.value(index);
    a[2] = QStringLiteral("unused");
    a[4] = index + 1 < list.size() ? h + 1 : 0;
    return 0;
  });
  imf->answer("QXGetMetaDataMaxPropertyCnt", [s](QVariantList& a) {
    a[2] = qint32(s->properties.value(typeKey(a[0].toInt(), a[1].toInt())).size());
    return 0;
  });
  imf->answer("QXGetMetaDataProperty", [s](QVariantList& a) {
    // Property numbers count from 1. A number past the end gives a default ScriptProperty, with no
    // name but with edit type 1.
    const ScriptProperty p = s->properties.value(typeKey(a[0].toInt(), a[1].toInt())).value(a[2].toInt() - 1);
    a[3] = p.name;
    a[5] = p.editType;
    a[6] = 80;
    a[7] = p.key;
    a[8] = p.ofMajor;
    a[9] = p.ofMinor;
    a[12] = p.keyedBy;
    return 0;
  });
  imf->answer("QXGetMetaDataProperty2", [s](QVariantList& a) {
    const ScriptProperty p = s->properties.value(typeKey(a[0].toInt(), a[1].toInt())).value(a[2].toInt() - 1);
    // The label is made from the name, so a test can tell which of the two a reader has used.
    a[7] = p.name + QStringLiteral(" label");
    a[13] = p.editClass;
    a[17] = p.editFlags;
    a[18] = p.required;
    a[20] = p.refTypes;
    a[21] = p.valueList;
    a[22] = p.metaFlags;
    return 0;
  });
  services->answer("GetPropertyDetails", [s](QVariantList& a) {
    const ScriptProperty p = s->properties.value(typeKey(a[0].toInt(), a[1].toInt())).value(a[2].toInt() - 1);
    a[4] = p.inheritedFrom;
    a[5] = p.fromDef;
    a[6] = p.toDef;
    a[7] = p.fromTag;
    a[8] = p.toTag;
    return 0;
  });
  services->answer("GetModeText", [s](QVariantList& a) {
    const qint32 c = a[0].toInt(), t = a[1].toInt(), n = a[2].toInt();
    // Property number -1 asks for the text of the type itself, and argument 5 is then left as it
    // was. For property 2 that argument becomes 42. Both texts have blanks around them, so a
    // reader that shows them without blanks has trimmed them.
    if (n == -1) {
      a[3] = QStringLiteral("  mode %1 %2  ").arg(c).arg(t);
    } else {
      a[3] = QStringLiteral(" ") + s->properties.value(typeKey(c, t)).value(n - 1).mode + QStringLiteral("   ");
      a[5] = 40 + n;
    }
    return 0;
  });
  services->answer("GetEmbeddedSymbolType", [s](QVariantList& a) {
    // The position is static: it is shared by all diagram types and lives on from one test to the
    // next. A walk must therefore start with a nonzero second argument; past the end of the list
    // the answer is 0.
    static qint32 next = 0;
    if (a[1].toInt() != 0) next = 0;
    a[2] = s->embedded.value(a[0].toInt()).value(next++);
    return 0;
  });
}

}  // namespace qx::main::test
