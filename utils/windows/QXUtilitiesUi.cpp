#include "utils/windows/QXUtilitiesUi.h"

#include "utils/general/QXUtilities.h"
#include "utils/windows/frmTooltip.h"

#include <QCoreApplication>

namespace qx::utils {

QXUtilitiesUi::QXUtilitiesUi(QObject* parent) : QObject(parent) {}

QXUtilitiesUi::~QXUtilitiesUi() {
  // Windows go with the application object; one that is gone already is not deleted again.
  if (QCoreApplication::instance()) delete m_frmTooltip.data();
}

QXUtilitiesUi& QXUtilities::ui() {
  if (!m_ui) m_ui = new QXUtilitiesUi(this);
  return *m_ui;
}

}  // namespace qx::utils
