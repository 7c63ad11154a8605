// The object model's seam for the encyclopedia's metamodel (MetaModelCalls.h), filled with the
// MetaModel class of this area when the program's code loads; whatever links qxmain links this
// file too (main/CMakeLists.txt).
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/MetaModelCalls.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// The object as a MetaModel; 438 for any other object, as a call of a member it lacks.
MetaModel& asMetaModel(QObject& object) {
  auto* metaModel = qobject_cast<MetaModel*>(&object);
  if (!metaModel) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  return *metaModel;
}

class ProgramMetaModelCalls final : public MetaModelCalls {
 public:
  void SetParentEncyclopedia(QObject& metaModel, Encyclopedia* ency) override {
    asMetaModel(metaModel).SetParentEncyclopedia(qx::com::ObjectRef(ency));
  }
  void InitMetaModel(QObject& metaModel) override { asMetaModel(metaModel).InitMetaModel(); }
  void RefreshUpdateStatus(QObject& metaModel) override { asMetaModel(metaModel).RefreshUpdateStatus(); }
  QString WriteMetaModelCacheFile(QObject& metaModel) override {
    return asMetaModel(metaModel).WriteMetaModelCacheFile();
  }
  void AppendStdTypeXML(QObject& metaModel, const QString& name, const QVariant& typeCode, qint32 length) override {
    QString typeName = name;
    asMetaModel(metaModel).AppendStdTypeXML(typeName, typeCode, length);
  }
};

const bool g_objectModelMetaModelInstalled = (setMetaModelCalls(std::make_shared<ProgramMetaModelCalls>()), true);

}  // namespace
}  // namespace qx::main

extern "C" void qx_main_metamodel_calls_anchor() {}
