#pragma once
// The matrix windows as the program's QXUI opens them (its ShowMatrix), which stands on the
// object model's floor above this one: the object model fills this seam
// (main/objectmodel/QXUI.cpp, with its QXUI). One opener serves the matrices of one request.
#include <QString>

#include <functional>

namespace qx::main {

// Opens the matrix window of a matrix's load document.
using MatrixWindowOpener = std::function<void(const QString& matrixLoadXml)>;
using MatrixWindowOpenerFactory = std::function<MatrixWindowOpener()>;

// The opener of one request. Until the seam is filled there is no QXUI to make: 429, as the
// creation of a class that nobody registered.
MatrixWindowOpener newMatrixWindowOpener();
// Installs the factory (null: none); returns the one installed before.
MatrixWindowOpenerFactory setMatrixWindowOpenerFactory(MatrixWindowOpenerFactory factory);

}  // namespace qx::main
