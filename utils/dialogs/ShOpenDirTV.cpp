/*
 * Runs the folder-selection dialog and steers it while it is open. Every OpenDirectoryTV overload
 * ends in open, which stores the arguments in members, registers this object as the thread's
 * current picker and blocks in browse. Meanwhile the dialog's messages come back through
 * BrowseCallbackProc to MyCallBackTV, which reads those members to set texts, first selection and
 * OK button. The window handles it uses are in the per-thread state, not in the object.
 */
#include "utils/dialogs/ShOpenDirTV.h"

#include "utils/dialogs/BrowseForFolderDialog.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/dialogs/ShOpenDirTV_Open.h"
#include "utils/windows/UiResources.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

namespace qx::utils {

namespace {

// With the Windows values 1 + 4 + 32 + 64 this makes 101. The status bit is among them, so a
// caller who passes no flags gets status texts.
constexpr qint32 kDefaultFlags = QXEnums::QX_BIF_RETURNONLYFSDIRS | QXEnums::QX_BIF_STATUSTEXT |
                                 QXEnums::QX_BIF_VALIDATE | QXEnums::QX_BIF_NEWDIALOGSTYLE;
constexpr qint32 kAlreadyOpenText = 41126;

using BFFM = BrowseForFolderDialog;

}  // namespace

QString ShOpenDirTV::OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle) {
  return open(v_lngHWndOwner, odtvMsg, odtvTitle, nullptr, nullptr, qx::com::missing(), qx::com::missing());
}

QString ShOpenDirTV::OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                     QVariant& odtvDefaultPath) {
  return open(v_lngHWndOwner, odtvMsg, odtvTitle, &odtvDefaultPath, nullptr, qx::com::missing(), qx::com::missing());
}

QString ShOpenDirTV::OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                     QVariant& odtvDefaultPath, QVariant& odtvIcon, const QVariant& v_blnValidateEvent,
                                     const QVariant& v_lngFlags) {
  return open(v_lngHWndOwner, odtvMsg, odtvTitle, &odtvDefaultPath, &odtvIcon, v_blnValidateEvent, v_lngFlags);
}

QString ShOpenDirTV::open(qint32 owner, const QString& message, const QString& title, const QVariant* defaultPath,
                          const QVariant* icon, const QVariant& validate, const QVariant& flags) {
  // Null comes from a shorter overload, a missing variant from an argument left out; both count as
  // not given.
  auto given = [](const QVariant* v) { return v && !qx::com::isMissing(*v); };
  m_message = message;
  m_title = title;
  m_defaultPath = given(defaultPath) ? qx::vb::CStr(*defaultPath) : QString();
  m_validate = qx::com::isMissing(validate) ? true : qx::vb::CBool(validate);
  m_flags = qx::com::isMissing(flags) ? kDefaultFlags : qx::vb::CLng(flags);
  m_statusText = (m_flags & QXEnums::QX_BIF_STATUSTEXT) != 0;

  ShOpenDirTV_Open::State& st = ShOpenDirTV_Open::state();
  st.messageWindow = 0;
  st.statusWindow = 0;
  m_icon = given(icon) ? qx::com::toObjectRef(*icon) : qx::com::ObjectRef();

  // Callbacks find their picker through this single slot, so a second dialog would take over the
  // first one's messages.
  if (st.currentPicker) {
    qx::win::MsgBox(localString(kAlreadyOpenText), qx::win::vbCritical);
    return QString();
  }
  // Must be set before browse, as the callbacks arrive during that call and are ignored without a
  // picker. Both ways out clear it; left set, it would block later calls on this thread.
  st.currentPicker = this;
  std::optional<QString> chosen;
  try {
    // The placeholder goes in instead of m_message so that the label can be recognised by its
    // text; the real message replaces it on BFFM_INITIALIZED.
    chosen = BrowseForFolderDialog::browse(
        qx::ui::HWND(owner), ShOpenDirTV_Open::kMessagePlaceholder, m_flags,
        [](qx::ui::HWND dialog, qint32 msg, qint32 item) {
          return ShOpenDirTV_Open::BrowseCallbackProc(dialog, msg, item, 0);
        });
  } catch (...) {
    st.currentPicker = nullptr;
    throw;
  }
  st.currentPicker = nullptr;
  return chosen.value_or(QString());
}

qint32 ShOpenDirTV::MyCallBackTV(qint32 hWind, qint32 uMsg, qint32 lParam, QVariant& /*lpData*/) {
  ShOpenDirTV_Open::State& st = ShOpenDirTV_Open::state();
  const auto dialog = qx::ui::HWND(hWind);
  if (uMsg == BFFM::BFFM_INITIALIZED) {
    // The status label needs its placeholder before the child windows are searched, or it would
    // not be found.
    BFFM::sendMessage(dialog, BFFM::BFFM_SETSTATUSTEXTA, 0, 0, ShOpenDirTV_Open::kStatusPlaceholder);
    ShOpenDirTV_Open::EnumChildWindows(dialog, 0);
    if (st.messageWindow) qx::ui::setWindowText(st.messageWindow, m_message);
    qx::ui::setWindowText(dialog, m_title);
    if (!m_icon.isNothing()) {
      QVariant window = QVariant::fromValue(qx::com::ObjectRef(static_cast<QObject*>(qx::ui::windowFromHandle(dialog))));
      qx::com::call(g_objResource(), "SetIcon", {window});
    }
    // The 1 says that the selection is given as a path, not as an item. It comes last, so a
    // selection change it sets off finds the labels ready.
    if (!m_defaultPath.isEmpty()) BFFM::sendMessage(dialog, BFFM::BFFM_SETSELECTIONA, 1, 0, m_defaultPath);
  } else if (uMsg == BFFM::BFFM_SELCHANGED && lParam != 0) {
    const QString path = BFFM::pathFromItem(dialog, lParam);
    // Stays false unless a client sets it, so with validation on and nobody answering, OK is
    // disabled. The answer returns by reference, which needs a direct connection.
    bool valid = false;
    QString status;
    if (m_validate) {
      emit ValidatePath(path, valid, status);
    } else {
      valid = true;
      status = QStringLiteral("Valid Path");
    }
    BFFM::sendMessage(dialog, BFFM::BFFM_ENABLEOK, 0, valid ? 1 : 0);
    if (m_statusText) {
      // Without a status label the status goes below the message after a blank line. It is added
      // to m_message, not to the label's present text, so statuses do not pile up.
      if (st.statusWindow)
        BFFM::sendMessage(dialog, BFFM::BFFM_SETSTATUSTEXTA, 0, 0, status);
      else if (st.messageWindow)
        qx::ui::setWindowText(st.messageWindow, m_message + QStringLiteral("\r\n\r\n") + status);
    }
  }
  return 0;
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::ShOpenDirTV, "QXUtils.ShOpenDirTV", "{69E0B82B-EE90-45BB-9140-1B15DD9E3FB1}")
