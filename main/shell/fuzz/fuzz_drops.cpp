// libFuzzer target of the repository items dropped on the main window and on a diagram: the
// main window's reading of the item list, the diagram control's drop list made from it, and
// the engine's strict reading of that drop list. Promises: the entries the engine reads from
// the diagram's drop list are the items the main window reads from the same list, in the same
// order; any drop list the engine reads has as many entries as its count says; one it refuses
// gives a reason and no entries.
#include "main/shell/DroppedItems.h"

#include "platform/engine/diagram/DiagramDrop.h"
#include "platform/engine/diagramview/DiagramView.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString items = QString::fromUtf8(bytes);

  QList<qx::main::DroppedItem> read;
  const bool whole = qx::main::readDroppedItems(items, &read);
  if (read.size() > 999) fail("more items than a count of three digits");

  const QByteArray dropList = qx::engine::DiagramView::dropListFromItems(items);
  QList<qx::engine::DropEntry> entries;
  QString why;
  // What the engine reads of the diagram's list (it refuses a list with a field that is no number).
  if (!dropList.isEmpty() && qx::engine::parseDropList(dropList, &entries, &why)) {
    if (!whole && read.size() < entries.size()) fail("the main window stops before items the diagram drops");
    if (read.size() < entries.size()) fail("the diagram drops more items than the main window reads");
    for (qsizetype i = 0; i < entries.size(); ++i)
      if (entries[i].ddId != read[i].id || entries[i].itemClass != read[i].itemClass || entries[i].type != read[i].type)
        fail("the diagram and the main window read an item otherwise:", items);
  }

  // The bytes as a drop list straight to the engine.
  entries.clear();
  if (qx::engine::parseDropList(bytes, &entries, &why)) {
    qsizetype digits = 0;
    while (digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
    if (entries.isEmpty() || entries.size() != bytes.left(digits).toLongLong()) fail("a drop list's entries are not its count");
  } else if (why.isEmpty() || !entries.isEmpty()) {
    fail("a drop list refused without a reason, or with entries");
  }
  return 0;
}
