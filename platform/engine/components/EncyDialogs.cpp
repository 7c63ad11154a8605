/*
 * Adapts calls made by class id to the engine's dialogs: arguments are packed into a request, the
 * installed ConnectionDialogs answer it, and the results are copied back to the caller's
 * references only after a confirmation. The browser-tabs dialog is built here instead, and it can
 * also decide without a user. The item query shows nothing and reads the open encyclopedia's
 * store.
 */
#include "platform/engine/components/EncyDialogs.h"

#include "platform/engine/components/ConnectionDialogs.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/options/OptionsWork.h"
#include "platform/ui/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::engine {

QX_REGISTER_CLASS(EncyDialogs, "", "{B486D752-F711-47E8-9D32-7D8B03D8F063}")

bool EncyDialogs::LoginDialog(bool bAuditIDRequired, bool bPasswordRequired, QString& AuditID, QString& Password,
                              QString& NewPassword) {
  LoginDialogRequest request;
  request.auditIdRequired = bAuditIDRequired;
  request.passwordRequired = bPasswordRequired;
  request.auditId = AuditID;
  // On a cancel the three texts stay as the caller passed them.
  if (!connectionDialogs().login(request)) return false;
  AuditID = request.auditId;
  Password = request.password;
  NewPassword = request.newPassword;
  return true;
}

qint32 EncyDialogs::OpenEncyDialog(qint32, const QString& InitialSpec, QString& Spec, qint32& UpdateSettings,
                                   qint32& NewPublicEnterprise, qint32& Version, qint32 Flags) {
  OpenEncyDialogRequest request;
  request.initialLocation = InitialSpec;
  request.flags = Flags;
  request.version = Version;
  const qint32 result = connectionDialogs().openEncyclopedia(request);
  // A result outside the two known choices counts as a cancel, and the caller's references keep
  // their values.
  if (result != kOpenEncyExisting && result != kOpenEncyCreate) return kOpenEncyCancel;
  Spec = request.location;
  UpdateSettings = request.updateSettings;
  NewPublicEnterprise = request.newPublicEnterprise;
  Version = request.version;
  return result;
}

qint32 EncyDialogs::SelectRepository(qint32, const QString&, QString& Connect, QVariant&, QVariant&, QVariant&,
                                     qint32 Flags) {
  OpenEncyDialogRequest request;
  request.flags = Flags;
  // Only an existing encyclopedia is of use here, so an answer of kOpenEncyCreate is reported as a
  // cancel too.
  if (connectionDialogs().openEncyclopedia(request) != kOpenEncyExisting) return kOpenEncyCancel;
  Connect = request.location;
  return kOpenEncyExisting;
}

void EncyDialogs::ShowEncyclopediaDialog(const QVariant&) { options::encyclopediaManager(0); }

bool EncyDialogs::ShowBrowserTabsFileDialog(const QString& Option, const QString& DefaultFile, const QString& EncyFile,
                                            const QString& OverrideFile, QString& EncyTempFile,
                                            const QString& EncyFileName, QString& NewOption, QString& ChosenFile) {
  // Only the first character decides: "3 x" selects the override file, while an empty text or "7"
  // becomes "1", the default file.
  QString choice = Option.left(1);
  if (choice != u"2" && choice != u"3") choice = QStringLiteral("1");
  QString overridePath = OverrideFile;
  // The cast gives null when there is no application object or it is not a widget application. The
  // dialog is then skipped and the choice and path taken from the arguments stand.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("BrowserTabsFileDialog"));
    dialog.setWindowTitle(QStringLiteral("Save Browser Tabs"));
    auto* layout = new QVBoxLayout(&dialog);
    // The three radio buttons share the dialog as their parent, which makes them mutually
    // exclusive without a button group.
    auto* toDefault = new QRadioButton(QStringLiteral("Default file: ") + DefaultFile, &dialog);
    toDefault->setObjectName(QStringLiteral("optDefault"));
    auto* toEncy = new QRadioButton(QStringLiteral("The repository's file ") + EncyFileName +
                                        (EncyFile.isEmpty() ? QStringLiteral(" (new)") : QString()),
                                    &dialog);
    toEncy->setObjectName(QStringLiteral("optRepository"));
    // The repository's file is written through its temporary copy, so without that path it cannot
    // be chosen. A starting choice of "2" then selects the default file, because the initial
    // selection below also tests whether this button is enabled.
    toEncy->setEnabled(!EncyTempFile.isEmpty());
    auto* toOverride = new QRadioButton(QStringLiteral("Override file:"), &dialog);
    toOverride->setObjectName(QStringLiteral("optOverride"));
    auto* path = new QLineEdit(OverrideFile, &dialog);
    path->setObjectName(QStringLiteral("txtOverrideFile"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(new QLabel(QStringLiteral("Save the browser tabs to:"), &dialog));
    for (QWidget* w : {static_cast<QWidget*>(toDefault), static_cast<QWidget*>(toEncy),
                       static_cast<QWidget*>(toOverride), static_cast<QWidget*>(path), static_cast<QWidget*>(buttons)})
      layout->addWidget(w);
    (choice == u"2" && toEncy->isEnabled() ? toEncy : choice == u"3" ? toOverride : toDefault)->setChecked(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (qx::ui::showModal(&dialog) != QDialog::Accepted) return false;
    // The buttons replace the choice that was passed in, so the file picked below follows what the
    // user last selected.
    choice = toEncy->isChecked() ? QStringLiteral("2") : toOverride->isChecked() ? QStringLiteral("3") : QStringLiteral("1");
    overridePath = path->text().trimmed();
  }
  // A typed path of blanks was trimmed to nothing, so choice "3" ends in the refusal below and
  // NewOption and ChosenFile stay unchanged. The same test refuses an empty default or temporary
  // path.
  const QString file = choice == u"2" ? EncyTempFile : choice == u"3" ? overridePath : DefaultFile;
  if (file.isEmpty()) return false;
  NewOption = choice;
  ChosenFile = file;
  return true;
}

qint32 EncyDialogs::EncyDialogsItemQuery(qint32 Id) {
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  // Ids of zero or below are answered without reading the store.
  if (!ency || Id <= 0) return 0;
  Item item;
  if (!ency->store().read(Id, &item)) return 0;
  // A lock blocks only while another live session holds it: the caller's own lock and one left by
  // a session that has ended both give 1. Liveness is asked last, so an unlocked item or one's own
  // lock costs no such check.
  const bool heldElsewhere =
      !item.lockedBy.isEmpty() && item.lockedBy != ency->sessionId() && ency->isSessionAlive(item.lockedBy);
  return heldElsewhere ? 0 : 1;
}

}  // namespace qx::engine
