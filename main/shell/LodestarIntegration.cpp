/*
 * Runs the SAP bridge and the Lodestar components, which are created by ProgID and called by
 * member name. A Lodestar run follows one path: create the component, hand it the consumer and the
 * credentials, make the call, then read the credentials back into shellState() for the next run.
 * The two interactive entry points swallow COM errors, while RunLodestarAutomation turns them into
 * a text that it shows and returns. The consumer comes from a provider installed through
 * setOSLCConsumerProvider, so that has to happen before a run that needs it.
 */
#include "main/shell/LodestarIntegration.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"
#include "main/shell/FQXMain.h"
#include "main/shell/ShellState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"

namespace qx::main {
namespace {

const QString kSapBridge = QLatin1String(kSapBridgeClass);
const QString kLodestarDialog = QLatin1String(kLodestarDialogClass);
const QString kLodestar = QStringLiteral("QXLS.QX_Lodestar");
constexpr qint32 kImportingText = 696;
constexpr qint32 kExportingText = 697;

// The local static is built on first use, so a provider can be installed from any start-up code
// without depending on initialisation order. It starts empty, which EnsureOSLCConsumer tests for.
OSLCConsumerProvider& consumerProvider() {
  static OSLCConsumerProvider provider;
  return provider;
}

// With no consumer the property is not touched at all, rather than being set to null.
void passConsumer(const qx::com::Ptr<qx::com::Object>& component) {
  const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
  if (consumer) qx::com::putRef(component, "QXOSLCConsumer", qx::com::toVariant(consumer));
}

void setCredentials(const qx::com::Ptr<qx::com::Object>& component, const QString& loginId, const QString& password) {
  qx::com::put(component, "LoginId", loginId);
  qx::com::put(component, "Password", password);
}

// Call this only after the component's work has returned. Whatever pair it then holds replaces the
// remembered one, so a login changed in the component's dialog is used by the next run. When the
// work throws, this is skipped and the earlier pair stays.
void keepCredentials(const qx::com::Ptr<qx::com::Object>& component) {
  ShellState& s = shellState();
  s.gLodestarLoginId = qx::vb::CStr(qx::com::get(component, "LoginId"));
  s.gLodestarPassword = qx::vb::CStr(qx::com::get(component, "Password"));
}

void runDialog() {
  const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(kLodestarDialog);
  // The owner is passed as a 32-bit number, 0 when there is no main window.
  const qint32 owner = state().gMainForm ? qint32(qx::ui::handleOf(state().gMainForm.data())) : 0;
  qx::com::put(dialog, "ParentHandle", owner);
  setCredentials(dialog, shellState().gLodestarLoginId, shellState().gLodestarPassword);
  passConsumer(dialog);
  qx::com::call(dialog, "ShowDialog");
  keepCredentials(dialog);
}

void runForItem(qint32 itemId, bool import) {
  const qx::com::Ptr<qx::com::Object> lodestar = qx::com::createObject(kLodestar);
  passConsumer(lodestar);
  const qx::com::Ptr<Encyclopedia> encyclopedia = requireMainApplication().encyclopedia().ptr<Encyclopedia>();
  // A missing encyclopedia or definition is raised as an error here, before the status text is set
  // or the component is asked to do anything.
  if (!encyclopedia) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qint32 id = itemId;
  const qx::com::Ptr<Definition> definition = encyclopedia->GetDefinitionById(id).ptr<Definition>();
  if (!definition) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const QString name = definition->name();
  setCredentials(lodestar, shellState().gLodestarLoginId, shellState().gLodestarPassword);
  SetStatusPanelText(1, LocalString(import ? kImportingText : kExportingText));
  // The component receives the definition's name, not its id; the id serves only to look the
  // definition up.
  qx::com::call(lodestar, import ? "ImportFromLS" : "ExportToLS", {name});
  keepCredentials(lodestar);
  SetStatusPanelText(1, QString());
}

}  // namespace

void ImportSapProject() {
  // A missing bridge or any error of it ends the command without a word.
  try {
    const qx::com::Ptr<qx::com::Object> bridge = qx::com::createObject(kSapBridge);
    if (bridge) qx::com::call(bridge, "importSapProject");
  } catch (const qx::com::ComError&) {
  }
}

// With showDialog set, itemId and import are ignored, because the user chooses in the component's
// dialog.
void ShowLodestarIntegration(bool showDialog, qint32 itemId, bool import) {
  // The component reports its own failures; a missing component ends the command quietly.
  try {
    if (showDialog)
      runDialog();
    else
      runForItem(itemId, import);
  } catch (const qx::com::ComError&) {
  }
}

// Creation and work have separate try blocks so that the message can tell a component that cannot
// be created from one that failed while running. After a failed creation the pointer stays null,
// the second block is skipped and the first message is kept.
QString RunLodestarAutomation(const QString& target, bool import, const QString& loginId, const QString& password) {
  QString failure;
  qx::com::Ptr<qx::com::Object> lodestar;
  try {
    lodestar = qx::com::createObject(kLodestar);
  } catch (const qx::com::ComError& e) {
    failure = QStringLiteral("The planning-tool component %1 cannot be created: %2").arg(kLodestar, e.description());
  }
  if (lodestar) {
    try {
      passConsumer(lodestar);
      qx::com::put(lodestar, "Silent", state().gQuietMode);
      setCredentials(lodestar, loginId, password);
      if (!target.isEmpty()) qx::com::call(lodestar, import ? "ImportFromLS" : "ExportToLS", {target});
      // The credentials came in as arguments, not from shellState(); storing them here lets a
      // later dialog or item run start with the same login.
      keepCredentials(lodestar);
    } catch (const qx::com::ComError& e) {
      failure = QStringLiteral("The planning-tool component %1 failed: %2 (code %3)")
                    .arg(kLodestar, e.description())
                    .arg(e.number());
    }
  }
  // A plain box, not ShowMessage: the failure of an unattended run is shown in the quiet mode too.
  if (!failure.isEmpty()) qx::win::MsgBox(failure, qx::win::vbOKOnly);
  return failure;
}

void setOSLCConsumerProvider(OSLCConsumerProvider provider) { consumerProvider() = std::move(provider); }

qx::com::Ptr<qx::com::Object> EnsureOSLCConsumer() {
  // The first pair of parentheses fetches the stored function and the second runs it. The provider
  // is asked on every call, so reusing one consumer is up to the provider.
  return consumerProvider() ? consumerProvider()() : qx::com::Ptr<qx::com::Object>();
}

}  // namespace qx::main
