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
};

}  // namespace qx::utils
