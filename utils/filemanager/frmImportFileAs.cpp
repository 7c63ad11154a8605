/*
 * Builds a small fixed-size dialog that takes a storage name and enables OK only while that name
 * passes isStorableName. Each text change, typed or set through setFileName, runs
 * txtFileName_Change, which sets the state of OK. A caller may preset a name, shows the dialog,
 * then reads Result before FileName, because the text stays readable after Cancel too.
 */
#include "utils/filemanager/frmImportFileAs.h"

#include "platform/com/ComError.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/filemanager/frmFileManager.h"
#include "utils/windows/Dlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::utils {

namespace {
constexpr qint32 kTextImportAsTitle = 35129;
constexpr qint32 kTextImportAsLabel = 35130;
}  // namespace

frmImportFileAs::frmImportFileAs(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmImportFileAs"));
  // Twips of the design (left, top, width, height) at 15 twips a pixel.
  setFixedSize(312, 94);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 297, 17);
  txtFileName = new QLineEdit(this);
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  txtFileName->setGeometry(8, 32, 297, 25);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(136, 64, 80, 23);
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(224, 64, 80, 23);
  // textChanged is emitted for setText as well as for typing, so a name put in by setFileName is
  // checked too; textEdited would miss it.
  connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_Change(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    m_result = 1;
    accept();
  });
  // Cancel, Escape and the close box leave Result at 2.
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  Label1->setText(fileManagerString(kTextImportAsLabel));
  setWindowTitle(fileManagerString(kTextImportAsTitle));
  try {
    FormLanguageSetUp(this);
  } catch (const qx::com::ComError&) {
    // Without the localised font the dialog keeps the toolkit's.
  }
  m_result = 2;
  // A new line edit is empty and emits no signal, so the check runs once by hand. Otherwise OK
  // would start enabled over an empty name.
  txtFileName_Change();
}

QString frmImportFileAs::FileName() const { return txtFileName->text(); }

void frmImportFileAs::setFileName(const QString& name) { txtFileName->setText(name); }

void frmImportFileAs::txtFileName_Change() { cmdOK->setEnabled(isStorableName(txtFileName->text())); }

}  // namespace qx::utils
