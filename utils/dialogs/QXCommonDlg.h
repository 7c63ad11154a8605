#pragma once
// QXUtils.QXCommonDlg: the open-file, save-file, font and print dialogs and the colour picker for
// clients that work through COM, each returning a plain record (SelectedFile, SelectedFont,
// SelectedColor as QVariants). The open, save and font dialogs are Qt's own (not the desktop's
// native ones); their parameters live in property bags the caller may fill before a call and
// read after it. The colour picker is the dialog command component, driven by an XML command.
// centerForm, optional everywhere (default true): only the exact value true (-1) centres over
// the owner window; any other value centres on the screen.
#include "utils/general/QXEnums.h"

#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qx::utils {

class QXOpenFileName;
class QXChooseColors;
class QXChooseFonts;
class QXPrintDlgs;

class QXCommonDlg : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef FileDialog READ FileDialog WRITE setFileDialog)
  Q_PROPERTY(qx::com::ObjectRef ColorDialog READ ColorDialog WRITE setColorDialog)
  Q_PROPERTY(qx::com::ObjectRef FontDialog READ FontDialog WRITE setFontDialog)
  Q_PROPERTY(qx::com::ObjectRef PrintDialog READ PrintDialog WRITE setPrintDialog)

 public:
  explicit QXCommonDlg(QObject* parent = nullptr);
  ~QXCommonDlg() override;

  // The bags; a get creates one when none is held. A put takes a bag of the right class (13
  // for any other object) or Nothing.
  qx::com::ObjectRef FileDialog();
  qx::com::ObjectRef ColorDialog();
  qx::com::ObjectRef FontDialog();
  qx::com::ObjectRef PrintDialog();
  void setFileDialog(const qx::com::ObjectRef& bag);
  void setColorDialog(const qx::com::ObjectRef& bag);
  void setFontDialog(const qx::com::ObjectRef& bag);
  void setPrintDialog(const qx::com::ObjectRef& bag);

  // SelectedFile records.
  Q_INVOKABLE QVariant ShowOpen(qint32 hWnd, const QVariant& centerForm = qx::com::missing());
  Q_INVOKABLE QVariant ShowSave(qint32 hWnd, const QVariant& centerForm = qx::com::missing());
  // SelectedColor: ShowColor2 without a starting colour.
  Q_INVOKABLE QVariant ShowColor(qint32 hWnd, const QVariant& centerForm = qx::com::missing());
  // SelectedFont records. startingFont: a SelectedFont record (13 for any other value).
  Q_INVOKABLE QVariant ShowFont(qint32 hWnd, const QString& startingFontName,
                                const QVariant& centerForm = qx::com::missing());
  Q_INVOKABLE QVariant ShowFontDialog(qint32 hWnd, QVariant& startingFont,
                                      const QVariant& centerForm = qx::com::missing());
  // Non-zero when the user confirmed the print dialog; 0 when cancelled or when no print
  // support is built in.
  Q_INVOKABLE qint32 ShowPrinter(qint32 hWnd, const QVariant& centerForm = qx::com::missing());
  // SelectedColor; c: the starting colour (0x00BBGGRR).
  Q_INVOKABLE QVariant ShowColor2(qint32 hWnd, const QVariant& centerForm = qx::com::missing());
  Q_INVOKABLE QVariant ShowColor2(qint32 hWnd, const QVariant& centerForm, QVariant& c);

  // Early-bound forms.
  SelectedFont ShowFontDialog(qint32 hWnd, const SelectedFont& startingFont, const QVariant& centerForm);
  SelectedColor ShowColor2(qint32 hWnd, const QVariant& centerForm, std::optional<qint32> c);

  // The owner window given to the Show method that runs (inside the library).
  qint32 OwnerWindow() const { return m_hWndOwner; }
  void setOwnerWindow(qint32 hWnd) { m_hWndOwner = hWnd; }

  QXOpenFileName& fileBag();
  QXChooseFonts& fontBag();
  QXPrintDlgs& printBag();

  // The flags always added to the open and save dialogs.
  static constexpr qint32 m_lngOpenFlags = 0x380004;
  static constexpr qint32 m_lngSaveFlags = 0x280004;
  // The value lpfnHook holds while the font dialog's hook (which hides the colour list) is on.
  static constexpr qint32 kFontHookProc = 1;

 private:
  QVariant showFileDialog(qint32 hWnd, const QVariant& centerForm, bool save);
  SelectedFont ShowFontCore(qint32 owner, bool full, const SelectedFont& start, const QVariant& centerForm);

  qx::com::Ptr<QXOpenFileName> m_fileDialog;
  qx::com::Ptr<QXChooseColors> m_colorDialog;
  qx::com::Ptr<QXChooseFonts> m_fontDialog;
  qx::com::Ptr<QXPrintDlgs> m_printDialog;
  qint32 m_hWndOwner = 0;
};

// True when centerForm asks for centring over the owner: omitted, true, or exactly -1.
bool centresOverOwner(const QVariant& centerForm);

}  // namespace qx::utils
