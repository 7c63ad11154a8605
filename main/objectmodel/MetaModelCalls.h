#pragma once
// What the object model asks of the encyclopedia's metamodel object (the MetaModel class), which
// stands on a floor above it: the Encyclopedia makes it by ProgID ("QXModeler.MetaModel") and
// binds, initialises and refreshes it through this seam; the open and the engine's callback ask
// it for its cache file and hand it the standard types. The metamodel area fills the seam
// (main/metamodel/MetaModelClassCalls.h, installed by the program's start-up); tests install
// their own. The object model reads the metamodel's classes,
// items and properties through MetaModelReads.h.
//
// Until an implementation is installed there is no metamodel: every member raises 91, as a
// call on Nothing does.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

class QObject;

namespace qx::main {

class Encyclopedia;

class MetaModelCalls {
 public:
  virtual ~MetaModelCalls() = default;
  virtual void SetParentEncyclopedia(QObject& metaModel, Encyclopedia* ency);
  virtual void InitMetaModel(QObject& metaModel);
  virtual void RefreshUpdateStatus(QObject& metaModel);
  // The file of the supported part of the metamodel written for the services engine; "" when
  // it could not be written.
  virtual QString WriteMetaModelCacheFile(QObject& metaModel);
  virtual void AppendStdTypeXML(QObject& metaModel, const QString& name, const QVariant& typeCode, qint32 length);
};

// The installed implementation, or the stand-in described above.
MetaModelCalls& metaModelCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<MetaModelCalls> setMetaModelCalls(std::shared_ptr<MetaModelCalls> calls);
// The metamodel object of a reference; 91 for Nothing, as a call on it.
QObject& metaModelObject(const qx::com::ObjectRef& metaModel);

}  // namespace qx::main
