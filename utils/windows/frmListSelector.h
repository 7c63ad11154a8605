#pragma once
// The list selector: a small modal dialog with a one-column list to pick one text (or several)
// with OK, Cancel or a double click on an item. It opens at the mouse pointer on request,
// preselects every text that occurs inside the initial value, and cannot be made smaller
// than its minimum size; the buttons stay at the bottom right when it is resized.
#include "platform/com/Object.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QPushButton;
class QTreeWidget;

namespace qx::utils {

class QX_clsMinMaxFlickerFreeForm;

class frmListSelector : public QDialog {
  Q_OBJECT

 public:
  // Loads the form (localised fonts and captions); raises when the font library is missing.
  explicit frmListSelector(QWidget* parent = nullptr);
  ~frmListSelector() override;

  // 2 (cancelled) from loading; 1 once the user confirmed.
  qint32 Result() const { return m_lngResult; }
  // The texts of the selected items, in list order.
  QStringList Value() const;

  // r_colList: the texts to show (a collection, an array or a list of values).
  void Init(const QString& v_strCaption, const QVariant& r_colList, const QString& v_strInitialSelectedValue,
            bool v_blnMultipleRowSelect, bool v_blnPositionNextToMouse, bool v_blnSorted);
  void frmListSelector_ConfigureForLocalisation();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Form_Activate();

  QTreeWidget* lstValues;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  qint32 m_lngResult = 2;
  bool m_blnOverItem = false;
  qx::com::Ptr<QX_clsMinMaxFlickerFreeForm> m_objMinMax;
  bool m_blnActivated = false;
};

}  // namespace qx::utils
