#pragma once
// QXUtils.QX_Progress: a progress window for automation clients (an application object):
// bar and percentage, a Cancel button whose use the client polls through blnCancelled, and a
// window that keeps itself in front unless blnInDebug is set. The window is made on first use.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace qx::utils {

class frmProgress;

class QX_Progress : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_Progress(QObject* parent = nullptr);
  ~QX_Progress() override;

  Q_INVOKABLE void put_blnInDebug(bool value);
  Q_INVOKABLE bool blnCancelled();
  Q_INVOKABLE void GetRange(qint32& r_lngMin, qint32& r_lngMax);
  Q_INVOKABLE void SetRange(qint32 v_lngMin, qint32 v_lngMax);
  Q_INVOKABLE qint32 GetProgress();
  Q_INVOKABLE void SetProgress(qint32 v_lngValue);
  Q_INVOKABLE void SetCaption(const QString& v_strCaption);
  Q_INVOKABLE void Show();
  Q_INVOKABLE void Hide();

  // The form (made on first use), for the window's tests.
  frmProgress& form();

 private:
  std::unique_ptr<frmProgress> m_frm;
};

}  // namespace qx::utils
