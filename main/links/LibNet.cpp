#include "main/links/LibNet.h"

#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/imf/IQXImf.h"
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

namespace qx::main {

namespace {

constexpr qint32 kStatusEnterpriseManager = 1;
constexpr qint32 kStatusLibNet = 4;
constexpr qint32 kConnectionStringMax = 1024;

const QByteArray kAddPropertiesXmlColumn = QByteArrayLiteral("exec SP_QX_AddPropertiesXMLColumn");
const QByteArray kDeleteZWReaderViews = QByteArrayLiteral("exec QXSP_DeleteZWReaderViews 1,'','',''");

std::shared_ptr<LibNetCalls>& installed() {
  static std::shared_ptr<LibNetCalls> calls;
  return calls;
}

bool statusBitSet(qint32 bit) {
  LibNetCalls& c = libNetCalls();
  qint32 status = 0;
  return c.ADO_GetEncyStatus(c.QXDBIO_GetControlBlock(), status) == 0 && (status & bit) != 0;
}

// Puts the dialog's window into the topmost band or takes it out, without activating it.
void placeInTopmostBand(ConversionStepDialog& dialog, bool topmost) {
  QWidget* window = dialog.StepsWindow();
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
  const bool shown = window->isVisible();
  window->setAttribute(Qt::WA_ShowWithoutActivating, true);
  window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  if (shown) window->show();
  window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

// Step 3: the metamodel cache written and handed to the services engine.
bool handOverMetaModelCache() {
  LibNetCalls& c = libNetCalls();
  const QString path = c.WriteMetaModelCacheFile();
  return !path.isEmpty() && c.SetMetaModelCacheFile(path) == 0;
}

// The enterprise-manager object's three calls for a repository: its catalog name, the
// repository opened in that catalog (which lists it there), and that repository's reader views
// deleted. A failing call raises.
void openThroughEnterpriseManager(const QVariant& manager, const QString& connection) {
  const qx::com::ObjectRef enterprise = qx::com::toObjectRef(manager);
  if (!enterprise) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const QString catalog = qx::com::get(enterprise, "CatalogName").toString();
  const qx::com::ObjectRef repository =
      qx::com::toObjectRef(qx::com::call(enterprise, "OpenRepository", {connection, catalog}));
  if (!repository) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qx::com::call(repository, "DeleteZWReaderViews");
}

// Step 4 for a repository reached through the enterprise manager: the enterprise-manager object
// for the repository's connection, and its three calls.
bool deleteViewsThroughEnterpriseManager() {
  const qx::com::ObjectRef imf = libNetCalls().ImfInterface();
  QVariant connection = QString();
  if (qx::com::call(imf, "QXGetEncyConnectionString", {qx::com::byRef(connection), kConnectionStringMax}).toInt() != 0)
    return false;
  QVariant manager;
  qx::com::call(imf, "QXGetEnterpriseManagerReference", {connection, qx::com::byRef(manager)});
  openThroughEnterpriseManager(manager, connection.toString());
  return true;
}

// LibNet step 6 and Oracle step 4.
bool updateAllDefinitions() {
  return libNetCalls().IsEncyWorkspaceEnabled() ? qxdesign().bUpdateAllDefinitionWorkSpace(0, 1) != 0
                                                : qxdesign().bUpdateAllDefinition(0, 1) != 0;
}

bool libNetStep(qint32 step, ConversionStepDialog& dialog) {
  LibNetCalls& c = libNetCalls();
  switch (step) {
    case 1: return c.QXADOIO_SetEncyLibnetStatus(c.QXDBIO_GetControlBlock(), 1) != 0;
    case 2: return c.ADO_SetLibNetEncySchema(c.QXDBIO_GetControlBlock()) == 0;
    case 3: return handOverMetaModelCache();
    case 4:
      if (IsEncyStatusBit1Set()) return deleteViewsThroughEnterpriseManager();
      return c.QXADOIO_ExecuteSQL(c.QXDBIO_GetControlBlock(), kDeleteZWReaderViews) == 0;
    case 5: return c.QXADOIO_ExecuteSQL(c.QXDBIO_GetControlBlock(), kAddPropertiesXmlColumn) == 0;
    case 6: return updateAllDefinitions();
    case 7:
      // The dialog stays in front while the pictures are drawn.
      placeInTopmostBand(dialog, true);
      return qxdesign().bZWReaderSaveSVG() != 0;
    case kResetConversionStep:
      c.QXADOIO_SetEncyLibnetStatus(c.QXDBIO_GetControlBlock(), 0);
      return false;
    default: return false;
  }
}

bool oraEntityXmlStep(qint32 step, ConversionStepDialog&) {
  LibNetCalls& c = libNetCalls();
  switch (step) {
    case 1: return c.QXADOIO_SetOraEntityXMLStatus(c.QXDBIO_GetControlBlock(), 1) != 0;
    case 2: return c.ADO_SetOraEntityXmlEncySchema(c.QXDBIO_GetControlBlock()) == 0;
    case 3: return c.QXADOIO_Oracle_InsertPropertiesXML(c.QXDBIO_GetControlBlock()) == 0;
    case 4: return updateAllDefinitions();
    case kResetConversionStep:
      c.QXADOIO_SetOraEntityXMLStatus(c.QXDBIO_GetControlBlock(), 0);
      return false;
    default: return false;
  }
}

// The frame of every step: out of the topmost band, one turn of the message queue (a cancel
// made with the dialog's button takes effect here), the cancel check, the step, back into the
// band. An error inside is shown directly, as a plain box, and fails the step.
bool runStep(qint32 step, ConversionStepDialog& dialog, bool (*work)(qint32, ConversionStepDialog&)) {
  try {
    placeInTopmostBand(dialog, false);
    QCoreApplication::processEvents();
    if (step != kResetConversionStep && dialog.StepsCancelled()) return false;
    const bool result = work(step, dialog);
    placeInTopmostBand(dialog, true);
    return result;
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(e.description());
  } catch (const std::exception& e) {
    qx::win::MsgBox(QString::fromLocal8Bit(e.what()));
  }
  try {
    placeInTopmostBand(dialog, true);
  } catch (const std::exception&) {
    // The dialog is gone: nothing to put back.
  }
  return false;
}

class LibNetStatusChecks : public EncyStatusChecks {
 public:
  bool IsEncyStatusBit4Set() override { return qx::main::IsEncyStatusBit4Set(); }
  bool IsEncyStatusBit1Set() override { return qx::main::IsEncyStatusBit1Set(); }
  // A new repository is registered by the same three calls as the conversion's step 4, on the
  // enterprise-manager object of a new IQXImf.
  void RegisterWithEnterpriseManager(const QString& encyConnString) override {
    QVariant manager;
    heldImf(NewInstanceIQXImf()).QXGetEnterpriseManagerReference(encyConnString, manager);
    openThroughEnterpriseManager(manager, encyConnString);
  }
};

}  // namespace

// ---- the real calls ---------------------------------------------------------------------

qint32 LibNetCalls::QXDBIO_GetControlBlock() { return dbioLibraryFunction<qint32 (*)()>("QXDBIO_GetControlBlock")(); }

qint32 LibNetCalls::ADO_GetEncyStatus(qint32 controlBlock, qint32& status) {
  return adoioLibraryFunction<qint32 (*)(qint32, qint32*)>("ADO_GetEncyStatus")(controlBlock, &status);
}

qint32 LibNetCalls::QXADOIO_SetEncyLibnetStatus(qint32 controlBlock, qint32 value) {
  return adoioLibraryFunction<qint32 (*)(qint32, qint32)>("QXADOIO_SetEncyLibnetStatus")(controlBlock, value);
}

qint32 LibNetCalls::QXADOIO_SetOraEntityXMLStatus(qint32 controlBlock, qint32 value) {
  return adoioLibraryFunction<qint32 (*)(qint32, qint32)>("QXADOIO_SetOraEntityXMLStatus")(controlBlock, value);
}

qint32 LibNetCalls::ADO_SetLibNetEncySchema(qint32 controlBlock) {
  return adoioLibraryFunction<qint32 (*)(qint32)>("ADO_SetLibNetEncySchema")(controlBlock);
}

qint32 LibNetCalls::ADO_SetOraEntityXmlEncySchema(qint32 controlBlock) {
  return adoioLibraryFunction<qint32 (*)(qint32)>("ADO_SetOraEntityXmlEncySchema")(controlBlock);
}

qint32 LibNetCalls::QXADOIO_ExecuteSQL(qint32 controlBlock, const QByteArray& sql) {
  return adoioLibraryFunction<qint32 (*)(qint32, const char*)>("QXADOIO_ExecuteSQL")(controlBlock, sql.constData());
}

qint32 LibNetCalls::QXADOIO_Oracle_InsertPropertiesXML(qint32 controlBlock) {
  return adoioLibraryFunction<qint32 (*)(qint32)>("QXADOIO_Oracle_InsertPropertiesXML")(controlBlock);
}

QString LibNetCalls::WriteMetaModelCacheFile() {
  MetaModel* metaModel = requireApplicationEncyclopedia().metaModel().as<MetaModel>();
  if (!metaModel) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return metaModel->WriteMetaModelCacheFile(true);
}

qint32 LibNetCalls::SetMetaModelCacheFile(const QString& path) {
  QVariant status = qint32(0);
  const qint32 rc = qx::com::call(EnsureServicesEngine(), "SetMetaModelCacheFile", {path, qx::com::byRef(status)}).toInt();
  // A call the engine refused has handed nothing over, whatever the status says.
  return rc != 0 ? rc : status.toInt();
}

bool LibNetCalls::IsEncyWorkspaceEnabled() { return requireApplicationEncyclopedia().IsEncyWorkspaceEnabled(); }

qx::com::ObjectRef LibNetCalls::ImfInterface() { return requireMainApplication().Interface(QStringLiteral("IQXIMF")); }

LibNetCalls& libNetCalls() {
  static LibNetCalls real;
  return installed() ? *installed() : real;
}

std::shared_ptr<LibNetCalls> setLibNetCalls(std::shared_ptr<LibNetCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

// ---- the module -------------------------------------------------------------------------

bool IsEncyStatusBit4Set() { return statusBitSet(kStatusLibNet); }
bool IsEncyStatusBit1Set() { return statusBitSet(kStatusEnterpriseManager); }

bool RunLibNetConversionStep(qint32& step, ConversionStepDialog& dialog) { return runStep(step, dialog, libNetStep); }

bool RunOraEntityXmlConversionStep(qint32& step, ConversionStepDialog& dialog) { return runStep(step, dialog, oraEntityXmlStep); }

void InstallEncyStatusChecks() { setEncyStatusChecks(std::make_shared<LibNetStatusChecks>()); }

}  // namespace qx::main
