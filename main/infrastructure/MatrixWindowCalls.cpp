/*
 * Keeps two replaceable callbacks, one that makes matrix window openers and one that sets a
 * caption. Each lives in a function-local static that starts empty, so installing works at any
 * point of the start-up. The set functions swap the callback and hand back the old one, which lets
 * a caller restore it; using a callback while it is empty raises a COM error.
 */
#include "main/infrastructure/MatrixWindowCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

MatrixWindowOpenerFactory& matrixWindowOpenerFactory() {
  static MatrixWindowOpenerFactory factory;
  return factory;
}

MatrixWindowCaptionSetter& matrixWindowCaptionSetter() {
  static MatrixWindowCaptionSetter setter;
  return setter;
}

}  // namespace

MatrixWindowOpener newMatrixWindowOpener() {
  const MatrixWindowOpenerFactory& factory = matrixWindowOpenerFactory();
  if (!factory) throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("qxmodeler.QXUI"));
  return factory();
}

MatrixWindowOpenerFactory setMatrixWindowOpenerFactory(MatrixWindowOpenerFactory factory) {
  return std::exchange(matrixWindowOpenerFactory(), std::move(factory));
}

void SetMatrixWindowCaption(QObject* matrixControl, const QString& caption) {
  const MatrixWindowCaptionSetter& setter = matrixWindowCaptionSetter();
  if (!setter) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  setter(matrixControl, caption);
}

MatrixWindowCaptionSetter setMatrixWindowCaptionSetter(MatrixWindowCaptionSetter setter) {
  return std::exchange(matrixWindowCaptionSetter(), std::move(setter));
}

}  // namespace qx::main
