/*
 * Holds the one installed maker of conversion dialogs and turns both a missing maker and a null
 * dialog into error 429, so callers always get a usable pointer.
 */
#include "main/objectmodel/ConversionDialogs.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

ConversionDialogMaker& installed() {
  static ConversionDialogMaker maker;
  return maker;
}

}  // namespace

std::shared_ptr<ConversionDialog> makeConversionDialog(ConversionKind kind) {
  const ConversionDialogMaker& maker = installed();
  if (!maker) qx::com::raiseError(qx::com::CantCreateObject);
  std::shared_ptr<ConversionDialog> dialog = maker(kind);
  if (!dialog) qx::com::raiseError(qx::com::CantCreateObject);
  return dialog;
}

ConversionDialogMaker setConversionDialogMaker(ConversionDialogMaker maker) {
  // Handing back the previous maker lets a caller restore it later.
  return std::exchange(installed(), std::move(maker));
}

}  // namespace qx::main
