#pragma once
// QXUtils.QX_clsMinMaxFlickerFreeForm: keeps a resizable window within a minimum and maximum
// size in pixels (the window's outer size) for as long as the object lives. The limits are
// kept as the window's properties "MinWidth", "MaxWidth", "MinHeight" and "MaxHeight"; a limit
// of 0 or -1 is not applied. Releasing the object gives the window back its own limits (the
// properties stay). The window's own limits are kept in "OldProc" while the object holds it,
// so a second Init on the same window does not take our limits for the window's own.
#include "platform/com/Object.h"

#include <QPointer>

class QWidget;

namespace qx::utils {

class QX_clsMinMaxFlickerFreeForm : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_clsMinMaxFlickerFreeForm(QObject* parent = nullptr);
  ~QX_clsMinMaxFlickerFreeForm() override;

  Q_INVOKABLE void Init(qint32 v_lngHwnd, qint32 v_lngMinWidthPixels = -1, qint32 v_lngMaxWidthPixels = -1,
                        qint32 v_lngMinHeightPixels = -1, qint32 v_lngMaxHeightPixels = -1);

 private:
  void applyLimits();

  qint32 m_lngHwnd = 0;
  qint32 m_lngMinWidth = -1, m_lngMaxWidth = -1, m_lngMinHeight = -1, m_lngMaxHeight = -1;
};

}  // namespace qx::utils
