/*
 * Passes the calls of an automation client on to one progress form, which holds the state. Each of
 * them goes through form(), so whichever comes first creates the window's object, even a query.
 */
#include "utils/windows/QX_Progress.h"

#include "utils/windows/frmProgress.h"

#include "platform/com/ClassRegistry.h"

namespace qx::utils {

QX_Progress::QX_Progress(QObject* parent) : Object(parent) {}

// Defined here because unique_ptr needs the complete frmProgress to delete it, and the header only
// declares that type.
QX_Progress::~QX_Progress() = default;

frmProgress& QX_Progress::form() {
  // Later calls get the same form, so values set before Show reach the window shown.
  if (!m_frm) m_frm = std::make_unique<frmProgress>();
  return *m_frm;
}

void QX_Progress::put_blnInDebug(bool value) { form().blnInDebug = value; }
bool QX_Progress::blnCancelled() { return form().blnCancelled; }
void QX_Progress::GetRange(qint32& r_lngMin, qint32& r_lngMax) { form().GetRange(r_lngMin, r_lngMax); }
void QX_Progress::SetRange(qint32 v_lngMin, qint32 v_lngMax) { form().SetRange(v_lngMin, v_lngMax); }
qint32 QX_Progress::GetProgress() { return form().GetProgress(); }
void QX_Progress::SetProgress(qint32 v_lngValue) { form().SetProgress(v_lngValue); }
void QX_Progress::SetCaption(const QString& v_strCaption) { form().SetCaption(v_strCaption); }
void QX_Progress::Show() { form().Show(); }
void QX_Progress::Hide() { form().Hide(); }

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_Progress, "QXUtils.QX_Progress", "{B43974C0-9B5D-453A-AF7F-6812EAD7A3B8}",
                  qx::com::Instancing::GlobalMultiUse)
