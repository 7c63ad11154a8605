// QXUtilities: the list selector.
#include "utils/general/QXUtilities.h"

#include "utils/windows/frmListSelector.h"

#include "platform/ui/ModalDialogs.h"

#include <memory>

namespace qx::utils {

QString QXUtilities::ShowListSelector(const QString& v_strCaption, const QVariant& r_colList,
                                      const QString& v_strInitialSelectedValue, bool v_blnMultipleRowSelect,
                                      bool v_blnPositionNextToMouse) {
  // Passes everything on with sorting switched off, so both entry points share one way of showing
  // the form and reading the result.
  return ShowListSelector2(v_strCaption, r_colList, v_strInitialSelectedValue, v_blnMultipleRowSelect,
                           v_blnPositionNextToMouse, false);
}

QString QXUtilities::ShowListSelector2(const QString& v_strCaption, const QVariant& r_colList,
                                       const QString& v_strInitialSelectedValue, bool v_blnMultipleRowSelect,
                                       bool v_blnPositionNextToMouse, bool v_blnSorted) {
  // The form is owned here and lives until the return, so its value and result can still be read
  // after the modal call ends.
  auto form = std::make_unique<frmListSelector>();
  form->Init(v_strCaption, r_colList, v_strInitialSelectedValue, v_blnMultipleRowSelect, v_blnPositionNextToMouse,
             v_blnSorted);
  qx::ui::showModal(form.get());
  const QStringList value = form->Value();
  // Exactly one value and a result of 1 are needed; two or more chosen values give an empty
  // string.
  return form->Result() == 1 && value.size() == 1 ? value.first() : QString();
}

}  // namespace qx::utils
