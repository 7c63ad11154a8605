#pragma once
// The SAP and planning-tool (Lodestar) components of the maker: created by ProgID, called by
// member name. The program only creates a component, hands it the main window, the
// credentials remembered for the run and the lifecycle-link consumer, and starts the work; the
// component does the rest. The credentials the component ends with are kept in memory
// (shellState().gLodestarLoginId / gLodestarPassword) so that one login serves the whole run; they
// are never written to the settings or the log.
#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include "main/shell/ShellState.h"

namespace qx::main {

// The components' ProgIDs: the SAP bridge and the planning tool's own dialog. The commands that
// start them are off while they are not registered.
inline constexpr char kSapBridgeClass[] = "QXSAPBridge.QXToSAPIntegration";
inline constexpr char kLodestarDialogClass[] = "QXLS.frmQXLSIntegration";

// The SAP project import (command QXIDM_824). Ends quietly on any error, a missing component
// included.
void ImportSapProject();

// The planning-tool exchange: with showDialog the component's own dialog (command
// QXIDM_817); otherwise the definition `itemId` is imported from (import) or exported to the
// planning tool, with the text of string 696 / 697 in status panel 1 meanwhile. Ends quietly on
// any error, a missing component included.
void ShowLodestarIntegration(bool showDialog, qint32 itemId, bool import);

// The run without user interface of the command line: the component is silent in the quiet
// mode; a non-empty target is imported or exported, an empty one only logs in (the credentials
// are kept for the run). An error is shown in a plain message box, also in the quiet mode,
// naming the component; the text of that box is returned ("" when the run succeeded).
QString RunLodestarAutomation(const QString& target, bool import, const QString& loginId, const QString& password);

// The lifecycle-link consumer handed to the planning-tool components (EnsureOSLCConsumer of
// the lifecycle-link work, which installs it here). Without a provider, or when it gives
// nothing, no consumer is handed over.
using OSLCConsumerProvider = std::function<qx::com::Ptr<qx::com::Object>()>;
void setOSLCConsumerProvider(OSLCConsumerProvider provider);
// The consumer from the installed provider (made on first use there); null without one.
qx::com::Ptr<qx::com::Object> EnsureOSLCConsumer();

}  // namespace qx::main
