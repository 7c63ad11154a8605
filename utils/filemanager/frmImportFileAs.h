#pragma once
// frmImportFileAs: asks for the name under which one file is stored. OK is enabled only for a
// name that keeps the store's rules (isStorableName); Result is 1 after OK, 2 otherwise.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::utils {

class frmImportFileAs : public QDialog {
  Q_OBJECT

 public:
  explicit frmImportFileAs(QWidget* parent = nullptr);

  qint32 Result() const { return m_result; }
  QString FileName() const;
  void setFileName(const QString& name);

 private:
  void txtFileName_Change();

  qint32 m_result = 2;
  QLabel* Label1 = nullptr;
  QLineEdit* txtFileName = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
};

}  // namespace qx::utils
