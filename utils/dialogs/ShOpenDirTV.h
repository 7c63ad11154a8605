#pragma once
// QXUtils.ShOpenDirTV: the folder picker. Shows the folder-selection dialog with a message above
// the folder tree, a caption, an optional first selection and the product icon, and lets its
// client check every selected folder before OK is enabled, through the event ValidatePath.
// One picker dialog per thread at a time.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class ShOpenDirTV : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef iconOpenDirTV READ iconOpenDirTV WRITE setIconOpenDirTV)

 public:
  explicit ShOpenDirTV(QObject* parent = nullptr) : Object(parent) {}

  qx::com::ObjectRef iconOpenDirTV() const { return m_icon; }
  void setIconOpenDirTV(const qx::com::ObjectRef& icon) { m_icon = icon; }

  // The chosen folder's path, or "" (cancelled, or a picker dialog of this thread is open).
  // odtvDefaultPath: selected when the dialog opens ("" for none). odtvIcon: when given, it
  // becomes iconOpenDirTV (Nothing included); when left out, iconOpenDirTV becomes Nothing.
  // v_blnValidateEvent (default true) raises ValidatePath for each selection; v_lngFlags are
  // the enuQX_ShDirTVFlags (default 101).
  Q_INVOKABLE QString OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle);
  Q_INVOKABLE QString OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                      QVariant& odtvDefaultPath);
  Q_INVOKABLE QString OpenDirectoryTV(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                      QVariant& odtvDefaultPath, QVariant& odtvIcon,
                                      const QVariant& v_blnValidateEvent = qx::com::missing(),
                                      const QVariant& v_lngFlags = qx::com::missing());
  // The dialog's callback for this picker; always 0.
  Q_INVOKABLE qint32 MyCallBackTV(qint32 hWind, qint32 uMsg, qint32 lParam, QVariant& lpData);

 signals:
  // Raised for each selection while validation is on: set bRetValid to allow the folder, and
  // strRetStatus to what the status should say.
  void ValidatePath(const QString& Pathname, bool& bRetValid, QString& strRetStatus);

 private:
  QString open(qint32 owner, const QString& message, const QString& title, const QVariant* defaultPath,
               const QVariant* icon, const QVariant& validate, const QVariant& flags);

  qx::com::ObjectRef m_icon;
  QString m_message;
  QString m_title;
  bool m_statusText = false;
  QString m_defaultPath;
  qint32 m_flags = 0;
  bool m_validate = true;
};

}  // namespace qx::utils
