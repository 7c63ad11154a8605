// QXUtilities: windows, processes and help.
#include "utils/general/QXUtilities.h"

#include "utils/windows/HelpCommand.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXDUtilsVB.h"
#include "utils/windows/QXUtilitiesUi.h"
#include "utils/windows/UiResources.h"
#include "utils/windows/frmTooltip.h"

#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowStyle.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/com/Variant.h"

namespace qx::utils {
namespace {

// A handle as callers pass it: a negative number is no window of ours.
qx::ui::HWND toHandle(qint32 value) { return value > 0 ? qx::ui::HWND(value) : 0; }

}  // namespace

// Returns the first child, in the order childWindows lists them, that meets all the conditions, or
// an empty variant when none does. An empty prefix or postfix matches every window, so callers can
// leave out a condition.
QVariant QXUtilities::QX_FindWindowByPrefixPostFix(qint32 v_lngParenthWnd, qint32 /*v_lngChildHwnd*/,
                                                   const QString& v_strClassNamePrefix,
                                                   const QString& v_strClassNamePostFix,
                                                   const QString& v_strWindowNamePrefix, qint32 v_lngWindowUserData) {
  // Tested before the conversion, because toHandle would turn a negative number into 0 and it
  // could no longer be told from a parent of 0.
  if (v_lngParenthWnd < 0) return QVariant();
  for (const qx::ui::HWND h : qx::ui::childWindows(toHandle(v_lngParenthWnd))) {
    // A wanted value of -1 means any user data: the window is not asked, and -1 is compared with
    // -1 below.
    const qint32 userData = v_lngWindowUserData != -1 ? QX_GetWindowUserData(qint32(h)) : -1;
    const QString caption = QX_ReadWindowText(qint32(h));
    const QString className = qx::ui::windowClassName(h);
    if (caption.startsWith(v_strWindowNamePrefix) && className.endsWith(v_strClassNamePostFix) &&
        className.startsWith(v_strClassNamePrefix) && userData == v_lngWindowUserData)
      return QVariant(qint32(h));
  }
  return QVariant();
}

QString QXUtilities::QX_ReadWindowText(qint32 window_hwnd) { return qx::ui::windowText(toHandle(window_hwnd)); }

qint32 QXUtilities::QX_WriteWindowText(qint32 v_lngHwnd, const QString& v_strText) {
  return qx::ui::setWindowText(toHandle(v_lngHwnd), v_strText) ? 1 : 0;
}

void QXUtilities::QX_SetWindowUserData(qint32 v_lngHwnd, qint32 v_lngValue) {
  qx::ui::setWindowUserData(toHandle(v_lngHwnd), v_lngValue);
}

qint32 QXUtilities::QX_GetWindowUserData(const QVariant& v_lngHwnd) {
  return qx::ui::windowUserData(toHandle(qx::vb::CLng(v_lngHwnd)));
}

bool QXUtilities::QX_ShellAndWaitForTermination(const QString& sShell, qint32 eWindowStyle) {
  QVariant error;
  // The error text is dropped here, so the caller learns only that the run failed, not why.
  return QX_ShellAndWaitForTermination(sShell, eWindowStyle, error, 2000000000);
}

bool QXUtilities::QX_ShellAndWaitForTermination(const QString& sShell, qint32 /*eWindowStyle*/, QVariant& sError,
                                                qint32 lTimeOut) {
  // The window style has no use here: the started program's windows are not ours to place.
  try {
    // True means that the program ended within the time limit; its exit code is not looked at.
    // Each failure, including a raised ComError, puts its text in sError, while success leaves
    // sError as the caller had it.
    const qx::win::ProcessOutcome outcome = qx::win::runCommandLineAndWait(sShell, lTimeOut);
    switch (outcome.status) {
      case qx::win::ProcessOutcome::Finished:
        return true;
      case qx::win::ProcessOutcome::TimedOut:
        sError = localString(41135);
        return false;
      case qx::win::ProcessOutcome::FailedToStart:
        sError = outcome.error;
        return false;
    }
  } catch (const qx::com::ComError& e) {
    sError = e.description();
  }
  return false;
}

qint32 QXUtilities::QX_MsgBox(const QString& Prompt, qint32 Buttons, const QVariant& Title, const QVariant& hWnd) {
  // The owner has to be settled first, since a missing title is filled with the owner's own
  // caption. With both left out, the box belongs to the foreground window and carries its title.
  const qint32 owner = qx::com::isMissing(hWnd) ? qint32(qx::ui::foregroundWindow()) : qx::vb::CLng(hWnd);
  const QString caption = qx::com::isMissing(Title) ? QX_ReadWindowText(owner) : qx::vb::CStr(Title);
  return qx::win::MessageBox(toHandle(owner), Prompt, caption, qx::win::UINT(Buttons));
}

void QXUtilities::QX_RemoveFormStyleButtons(qint32 v_lngHwnd, bool v_blnRemoveMinButton, bool v_blnRemoveMaxButton,
                                            bool v_blnRemoveSysMenu) {
  const qx::ui::HWND h = toHandle(v_lngHwnd);
  quint32 style = qx::ui::windowStyle(h);
  // Each flag decides its bit both ways: true clears it and false sets it, even if the window
  // lacked that button before. The other style bits pass through unchanged, because the current
  // style is read first and written back whole.
  const auto apply = [&style](quint32 bit, bool remove) { style = remove ? style & ~bit : style | bit; };
  apply(qx::ui::WS_MINIMIZEBOX, v_blnRemoveMinButton);
  apply(qx::ui::WS_MAXIMIZEBOX, v_blnRemoveMaxButton);
  apply(qx::ui::WS_SYSMENU, v_blnRemoveSysMenu);
  qx::ui::setWindowStyle(h, style);
}

void QXUtilities::QX_RemoveFormSysMenus(qint32 v_lngHwnd, bool v_blnRemoveClose, bool v_blnRemoveRestore,
                                        bool v_blnRemoveMinimize, bool v_blnRemoveMaximize, bool v_blnRemoveMove,
                                        bool v_blnRemoveSize, bool v_blnRemoveSeperator) {
  const qx::ui::HWND h = toHandle(v_lngHwnd);
  const std::pair<bool, int> entries[] = {
      {v_blnRemoveClose, qx::ui::SC_CLOSE},       {v_blnRemoveRestore, qx::ui::SC_RESTORE},
      {v_blnRemoveMinimize, qx::ui::SC_MINIMIZE}, {v_blnRemoveMaximize, qx::ui::SC_MAXIMIZE},
      {v_blnRemoveMove, qx::ui::SC_MOVE},         {v_blnRemoveSize, qx::ui::SC_SIZE},
      {v_blnRemoveSeperator, 0},
  };
  // Entries are only ever removed: false leaves an entry as it is and does not bring back one
  // removed earlier. The separator is passed as command 0.
  for (const auto& [remove, command] : entries)
    if (remove) qx::ui::removeSystemMenuEntry(h, command);
}

void QXUtilities::QXShowToolTip(qint32 v_lngHwnd, const QString& v_strTipText, bool v_blnShow) {
  QXUtilitiesUi& state = ui();
  // One tooltip form serves all calls on this object. The QPointer turns null if the form is
  // destroyed elsewhere, and the next call then makes a new one.
  if (!state.m_frmTooltip) state.m_frmTooltip = new frmTooltip;
  state.m_frmTooltip->m_lngTargetHwnd = v_lngHwnd;
  // Every "&" doubled, so that the label shows it instead of taking it for an access key.
  QString escaped = v_strTipText;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  state.m_frmTooltip->m_strTipText = escaped;
  // Comes last, after the target and text have been stored, and those are replaced even when the
  // call is to hide the tip. A text of "R&D" has become "R&&D" by now.
  state.m_frmTooltip->Display(v_blnShow);
}

bool QXUtilities::QXUtil_IsQXActive() { return IsMainWindowRunning(); }

bool QXUtilities::QX_Util_Help(qint32 eHelpMode) {
  QString topic;
  return QX_Util_Help(eHelpMode, topic, 0);
}

bool QXUtilities::QX_Util_Help(qint32 eHelpMode, QVariant& szHelpID, qint32 lParentWnd) {
  // Works on a string copy so that the string overload can change the topic. The changed topic
  // goes back to the caller below, always as text, so a number 12 returns as "12"; a missing
  // argument stays missing.
  QString topic = qx::com::isMissing(szHelpID) ? QString() : qx::vb::CStr(szHelpID);
  const bool result = QX_Util_Help(eHelpMode, topic, lParentWnd);
  if (!qx::com::isMissing(szHelpID)) szHelpID = topic;
  return result;
}

bool QXUtilities::QX_Util_Help(qint32 eHelpMode, QString& szHelpID, qint32 /*lParentWnd*/) {
  // Only topic mode maps retired topics; a context value is passed on as it is. The caller's
  // string is changed before the setting is read, so a retired topic is emptied even when no help
  // command is configured and false is returned.
  if (!szHelpID.isEmpty() && eHelpMode == QXEnums::Help_Mode_Topic) szHelpID = HelpTopicMap(szHelpID);
  const QString command = qx::com::makePtr<QXDUtilsVB>()->QXDUtilsVB_ReadSetting(QString(), localString(55028), QStringLiteral("Help"), QString());
  if (command.isEmpty()) return false;
  // In any other mode the topic is ignored and the help opens without one, just as it does for a
  // retired topic.
  const bool withTopic = eHelpMode == QXEnums::Help_Mode_Context || eHelpMode == QXEnums::Help_Mode_Topic;
  return startHelp(command, withTopic ? szHelpID : QString());
}

QVariant QXUtilities::QX_Util_CloseHelp() {
  const QXUtilitiesUi& state = ui();
  // With no program recorded nothing is started, and the result is an empty variant either way.
  // The two strings are joined as they stand, so a blank between them has to be part of one of
  // them.
  if (!state.m_strHelpProgram.isEmpty())
    qx::win::startCommandLine(state.m_strHelpProgram + state.m_strHelpArguments + QStringLiteral(" -exit -nosplash"));
  return QVariant();
}

}  // namespace qx::utils
