#include "main/display/modGridUtils.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/App.h"
#include "platform/win/MessageBox.h"

#include <QObject>

#include <exception>
#include <functional>

namespace qx::main {

namespace {

// Runs a pass over the grid's rows with the hourglass pointer and the grid's drawing off; an
// error restores both and is shown with its number. Rows already changed stay changed.
void withRowsPass(QObject* grid, const std::function<void()>& pass) {
  const qint16 pointer = qx::ui::screenMousePointer();
  try {
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    qx::com::put(grid, "Redraw", 0);
    pass();
    qx::com::put(grid, "Redraw", 1);
    qx::ui::setScreenMousePointer(pointer);
  } catch (const qx::com::ComError& e) {
    qx::ui::setScreenMousePointer(pointer);
    try {
      qx::com::put(grid, "Redraw", 1);
    } catch (const qx::com::ComError&) {
      // The grid that failed may refuse this too; the message below says what went wrong.
    }
    qx::win::MsgBox(e.description() + QStringLiteral("\r\n\r\nCode ") + QString::number(e.number()), qx::win::vbOKOnly,
                    qx::vb::App::Title());
  }
}

}  // namespace

void GridFilterBySelection(QObject* grid, qint32 mode) {
  withRowsPass(grid, [&] {
    const qint32 rows = qx::com::get(grid, "Rows").toInt();
    const QVariant current = qx::com::get(grid, "Row");
    const QVariant col = qx::com::get(grid, "Col");
    const QString selected = qx::com::get(grid, "TextMatrix", {current, col}).toString();
    for (qint32 r = 1; r < rows; ++r) {
      if (qx::com::get(grid, "RowHidden", {r}).toBool()) continue;
      if (mode != 1 && mode != 2) continue;
      const bool equal = qx::com::get(grid, "TextMatrix", {r, col}).toString() == selected;
      qx::com::put(grid, "RowHidden", mode == 1 ? !equal : equal, {r});
    }
  });
}

void GridRemoveFilter(QObject* grid) {
  withRowsPass(grid, [&] {
    const qint32 rows = qx::com::get(grid, "Rows").toInt();
    for (qint32 r = 1; r < rows; ++r) qx::com::put(grid, "RowHidden", false, {r});
  });
}

}  // namespace qx::main
