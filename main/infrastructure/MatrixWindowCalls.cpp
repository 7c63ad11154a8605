#include "main/infrastructure/MatrixWindowCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

MatrixWindowOpenerFactory& matrixWindowOpenerFactory() {
  static MatrixWindowOpenerFactory factory;
  return factory;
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

}  // namespace qx::main
