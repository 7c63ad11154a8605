#pragma once
// The state that the window members of QXUtilities keep per object: the help program for
// closing the help, the font selected by QXSetFont with the one it replaced, and the tooltip.
#include <QObject>
#include <QString>

#include <QPointer>

namespace qx::utils {

class frmTooltip;

class QXUtilitiesUi : public QObject {
 public:
  explicit QXUtilitiesUi(QObject* parent);
  ~QXUtilitiesUi() override;

  QString m_strHelpProgram;
  QString m_strHelpArguments;
  quint32 m_hFont = 0;     // the font made by the last QXSetFont
  quint32 m_hOldFont = 0;  // the font it replaced in the device context
  QPointer<frmTooltip> m_frmTooltip;  // made at the first QXShowToolTip
};

}  // namespace qx::utils
