#pragma once
// Row filters that work on any grid object called by member name (Rows, Row, Col, TextMatrix,
// RowHidden, Redraw): hide the rows whose text in the current column differs from (mode 1) or
// equals (mode 2) the current cell's text, and show every row again. Rows already hidden stay
// hidden and are not compared, so filters narrow one after the other. An error restores the
// pointer and drawing and is shown in a message box with its number.
#include <QtGlobal>

class QObject;

namespace qx::main {

void GridFilterBySelection(QObject* grid, qint32 mode);
void GridRemoveFilter(QObject* grid);

}  // namespace qx::main
