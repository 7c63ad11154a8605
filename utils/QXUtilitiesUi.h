#pragma once
// The state that the window members of QXUtilities keep per object: the help program for
// closing the help, and the font selected by QXSetFont with the one it replaced.
#include <QObject>
#include <QString>

namespace qx::utils {

class QXUtilitiesUi : public QObject {
 public:
  explicit QXUtilitiesUi(QObject* parent);
  ~QXUtilitiesUi() override;

  QString m_strHelpProgram;
  QString m_strHelpArguments;
  quint32 m_hFont = 0;     // the font made by the last QXSetFont
  quint32 m_hOldFont = 0;  // the font it replaced in the device context
};

}  // namespace qx::utils
