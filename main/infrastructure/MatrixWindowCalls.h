#pragma once
// The matrix windows as the program's QXUI opens them (its ShowMatrix), which stands on the
// object model's floor above this one: the object model fills the opener
// (main/objectmodel/QXUI.cpp, with its QXUI). One opener serves the matrices of one request.
// The caption of the window hosting a matrix control (the shell's generic child window) is
// set through the caption setter, which the shell fills (main/shell/MainWindowShellCalls.cpp).
#include <QObject>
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

// Sets the caption of the window hosting the matrix control. Until the seam is filled there is
// no such window: 91.
using MatrixWindowCaptionSetter = std::function<void(QObject* matrixControl, const QString& caption)>;
void SetMatrixWindowCaption(QObject* matrixControl, const QString& caption);
// Installs the setter (null: none); returns the one installed before.
MatrixWindowCaptionSetter setMatrixWindowCaptionSetter(MatrixWindowCaptionSetter setter);

}  // namespace qx::main
