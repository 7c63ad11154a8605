// QXUtilities: windows, processes and help.
#include "QXUtilities.h"

#include "HelpCommand.h"
#include "QXDUtilsVB.h"
#include "QXUtilitiesUi.h"
#include "UiResources.h"

#include "Conversions.h"
#include "Process.h"
#include "Variant.h"

namespace qx::utils {

bool QXUtilities::QX_Util_Help(qint32 eHelpMode) {
  QString topic;
  return QX_Util_Help(eHelpMode, topic, 0);
}

bool QXUtilities::QX_Util_Help(qint32 eHelpMode, QVariant& szHelpID, qint32 lParentWnd) {
  QString topic = qx::com::isMissing(szHelpID) ? QString() : qx::vb::CStr(szHelpID);
  const bool result = QX_Util_Help(eHelpMode, topic, lParentWnd);
  // The topic may have been mapped to another one, so it is written back, but only into an
  // argument the caller really gave.
  if (!qx::com::isMissing(szHelpID)) szHelpID = topic;
  return result;
}

bool QXUtilities::QX_Util_Help(qint32 eHelpMode, QString& szHelpID, qint32 /*lParentWnd*/) {
  // Done before the command is looked up, so the caller's id is already mapped even when the
  // method returns false.
  if (!szHelpID.isEmpty() && eHelpMode == QXEnums::Help_Mode_Topic) szHelpID = HelpTopicMap(szHelpID);
  const QString command = qx::com::makePtr<QXDUtilsVB>()->QXDUtilsVB_ReadSetting(QString(), localString(55028), QStringLiteral("Help"), QString());
  if (command.isEmpty()) return false;
  // Other modes start the help without a topic, whatever id was passed.
  const bool withTopic = eHelpMode == QXEnums::Help_Mode_Context || eHelpMode == QXEnums::Help_Mode_Topic;
  return startHelp(command, withTopic ? szHelpID : QString());
}

QVariant QXUtilities::QX_Util_CloseHelp() {
  const QXUtilitiesUi& state = ui();
  // With no help program recorded there is nothing to close. The program and its arguments are
  // joined as they stand, so any blank between them must be in the strings.
  if (!state.m_strHelpProgram.isEmpty())
    qx::win::startCommandLine(state.m_strHelpProgram + state.m_strHelpArguments + QStringLiteral(" -exit -nosplash"));
  return QVariant();
}

}  // namespace qx::utils
