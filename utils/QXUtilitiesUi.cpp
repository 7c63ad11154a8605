/*
 * Creates the window state of a QXUtilities object on first use, as a child that Qt deletes with
 * it.
 */
#include "QXUtilitiesUi.h"

#include "QXUtilities.h"

namespace qx::utils {

QXUtilitiesUi::QXUtilitiesUi(QObject* parent) : QObject(parent) {}

QXUtilitiesUi::~QXUtilitiesUi() = default;

QXUtilitiesUi& QXUtilities::ui() {
  if (!m_ui) m_ui = new QXUtilitiesUi(this);
  return *m_ui;
}

}  // namespace qx::utils
