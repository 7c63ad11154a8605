#pragma once
// The metamodel tests' fixture: the recording IMF and services engines answer from a small
// scripted metamodel, the qxdesign binding is scripted and counts its calls, the IQXImf objects
// the items make are real ones over a recording engine of their own, and the main Application
// reaches the MetaModel under test through a stand-in Encyclopedia.
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/Statline.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/metamodel/MetaModel.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/Object.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace qx::main::test {

struct ScriptProperty {
  ScriptProperty(QString n = {}, qint32 edit = 1, QString cls = {}, qint32 major = 0, qint32 minor = 0)
      : name(std::move(n)), editType(edit), editClass(std::move(cls)), ofMajor(major), ofMinor(minor) {}
  QString name;
  qint32 editType = 1;
  QString editClass;
  qint32 ofMajor = 0, ofMinor = 0;
  qint32 metaFlags = 0;
  qint32 required = 0;
  qint32 fromDef = 0, toDef = 0, fromTag = 0, toTag = 0;
  qint32 inheritedFrom = 0;
  QString mode;
  qint32 key = 0;
  qint32 keyedBy = 0, editFlags = 0, refTypes = 0, valueList = 0;  // chain handles and flags
};

struct ScriptMetamodel {
  qint32 maxClass = 3;
  QMap<qint32, QStringList> types;      // class -> type names, type t at t - 1
  QMap<qint32, QStringList> supported;  // class -> supported type names, in engine order
  QMap<qint32, QList<qint32>> symbols;  // diagram type -> its symbol types
  QMap<qint32, QList<qint32>> embedded; // diagram type -> its embedded symbol types
  QMap<QString, QList<ScriptProperty>> properties;  // "class:type" -> properties
  // QXGetMinorTypeName2 of this "class:type" answers 17 while failTypeName is set.
  QString failTypeName;
};

// qxdesign: definition-type flags, parents and sub-types from tables; every call counted.
class ScriptedQxdesign : public QxdesignCalls {
 public:
  QStringList calls;
  QList<qint32> explicitRelations;            // definition types that are explicit relations
  QMap<qint32, QList<qint32>> parents;        // definition type -> parents
  QMap<QString, QList<qint32>> subTypes;      // "class:type" -> direct sub-types
  QMap<QString, QList<qint32>> allSubTypes;   // "class:type" -> descendants
  QMap<qint32, QList<qint16>> assigned[2];    // [pass] diagram type -> assigned symbol types
  struct RefTypeRecord {
    qint32 refType = 0, next = 0, rc = 0;
  };
  QMap<qint32, RefTypeRecord> refTypeChain;   // chain handle -> record
  struct Control {
    qint32 propertyNumber = 0, groupNumber = 0;
  };
  QMap<QString, QMap<qint32, Control>> controls;  // "class:type" -> control index -> control
  // Item information: attribute -> (result, text), the text copied as strncpy copies it (no NUL
  // when it fills the buffer); each call kept as "class type owning attribute size".
  QMap<qint32, QPair<qint16, QString>> itemInformation;
  QStringList itemInformationCalls;

  qint32 DefTypeIsInstantiable(qint32 t) override;
  qint32 DefTypeIsAddressable(qint32 t) override;
  qint32 bIsDefinitionExplicitRelation(qint32 t) override;
  qint32 DefSubTypeOf(qint32 t, qint32 index) override;
  qint32 GetDictSubType(qint32 c, qint32 t, qint32 index) override;
  void InitGetDictAllSubTypes(qint32 c, qint32 t) override;
  qint32 GetDictAllSubTypes(qint32 c, qint32 t, qint32 index) override;
  void DisposeGetDictAllSubTypes() override;
  qint16 GetNextAssignedSymbolType(qint32 diagramType, qint16 pass, qint16 first) override;
  qint32 GetMetaDataRefType(qint32 handle, qint32* refType, qint32* next) override;
  // A control that is not in `controls` answers 1.
  qint32 GetXControlIndexToPropNum(qint32 c, qint32 t, qint32 index, qint32* propertyNumber,
                                   qint32* groupNumber) override;
  qint16 GetMetaItemInformation4(qint32 c, qint32 t, qint32 owning, qint16 attribute, char* buffer,
                                 qint16 size) override;

 private:
  qint32 next_[2] = {0, 0};
};

class MetaEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // The temporary-files object the metamodel's XML writers name their files with (null: none).
  qx::com::Ptr<qx::com::Object> files;
  qx::com::ObjectRef tempFilesObj() const override { return qx::com::ObjectRef(files); }
};

// A status bar that keeps every text panel 1 was shown, in order.
class StatusLineHistory : public RecordingStatusBar {
 public:
  QStringList texts;
  void SetText(qint32 panel, const QString& text) override {
    if (panel == 1) texts << text;
    RecordingStatusBar::SetText(panel, text);
  }
};

class MetaApplication : public qx::main::Application {
  Q_OBJECT
 public:
  MetaApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<MetaEncyclopedia> ency;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

class MetamodelTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers the engines from `script`; call after changing it.
  void scriptEngines();
  // A MetaModel made and initialised as the Encyclopedia makes it.
  qx::com::Ptr<MetaModel> newModel();
  // The IMF calls of one member since the last clear.
  qint32 imfCount(const QString& member) const;
  qint32 servicesCount(const QString& member) const;
  // The QXGetImageFileNames calls of the items' IQXImf objects, as
  // "QXGetImageFileNames class type diagramMax menuMax".
  QStringList imageFileCalls() const;

  ScriptMetamodel script;
  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  // The engine of the real IQXImf objects the items make; it answers the image file names
  // "d<class>_<type>.png" and "m<class>_<type>.png".
  qx::com::Ptr<qx::engine::RecordingImfEngine> itemImf;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  std::shared_ptr<ScriptedQxdesign> design;
  std::shared_ptr<QxdesignCalls> previousDesign;
  qx::com::Ptr<MetaApplication> app;
};

}  // namespace qx::main::test
