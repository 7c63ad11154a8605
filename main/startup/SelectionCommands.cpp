/*
 * Reduces a browser's late-bound selection to plain id and type numbers and passes them to the
 * dialog component, the engine library or a user's macro. The three engine commands do all their
 * work inside engineResult, so a selection that can't be read and a call that fails both come back
 * as False. The item check and the macro run catch errors themselves, because on other paths they
 * leave the caller's flag alone.
 */
#include "main/startup/SelectionCommands.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

#include <QByteArray>

#include <exception>
#include <vector>

namespace qx::main {

namespace {

constexpr qint32 kStringExplorerMacros = 846;
constexpr auto kExplorerMacrosProject = "ExplorerMacros";
// The item kind the encyclopedia dialog component is asked about.
constexpr qint32 kCheckedMajor = 3;
constexpr qint32 kCheckedMinor = 798;

struct BrowserItem {
  qint32 id = 0, major = 0, minor = 0;
};

// Reads the whole selection before returning, so an item that raises on a property leaves the
// caller with no items to act on, not with part of them.
QList<BrowserItem> browserItems(const QVariant& items) {
  QList<BrowserItem> list;
  for (const QVariant& item : qx::com::enumerate(items))
    list << BrowserItem{qx::vb::CLng(qx::com::get(item, "Id")), qx::vb::CLng(qx::com::get(item, "Class")),
                        qx::vb::CLng(qx::com::get(item, "Type"))};
  return list;
}

// The item-id list of the engine: the ids in order, then 0.
std::vector<qint32> idList(const QVariant& items) {
  std::vector<qint32> ids;
  for (const BrowserItem& item : browserItems(items)) ids.push_back(item.id);
  // No count goes with the ids, so the 0 marks the end: 12 and 15 become 12, 15, 0, and an empty
  // selection a lone 0.
  ids.push_back(0);
  return ids;
}

// Runs an engine call; its non-zero answer is success, any error is a failure.
template <class Call>
void engineResult(bool& result, Call call) {
  try {
    result = call() != 0;
  } catch (const std::exception&) {
    result = false;
  }
}

}  // namespace

void CheckBrowserItems(const QVariant& items, bool& stop) {
  try {
    for (const BrowserItem& item : browserItems(items)) {
      // Other items are skipped before the component is created, so a selection without a match
      // never needs it.
      if (item.major != kCheckedMajor || item.minor != kCheckedMinor || item.id <= 0) continue;
      const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QLatin1String(kEncyDialogsClass));
      if (qx::vb::CLng(qx::com::call(dialogs, "EncyDialogsItemQuery", {item.id})) == 0) {
        stop = true;
        return;
      }
    }
  } catch (const std::exception&) {
    // The walk ends quietly; the flag keeps what it had.
  }
}

void VerifySelectedItems(const QVariant& items, qint16 mode, bool& result) {
  engineResult(result, [&] {
    const std::vector<qint32> ids = idList(items);
    return qxdesign().VerifyEncySelectedItems(mode != 0 ? 1 : 0, ids.data());
  });
}

void AssertRelationsOfSelection(const QVariant& items, bool& result) {
  engineResult(result, [&] {
    const std::vector<qint32> ids = idList(items);
    return qxdesign().AssertRelsForSelectedItems(ids.data());
  });
}

void ExportSelectionToCsv(const QVariant& items, bool& result) {
  engineResult(result, [&] {
    // An item with id 12, major 3 and minor 798 becomes "12,3,798". The lines own the text that
    // the pointers below borrow, so the list must stay unchanged until the engine returns.
    QList<QByteArray> lines;
    for (const BrowserItem& item : browserItems(items))
      lines << QByteArray::number(item.id) + ',' + QByteArray::number(item.major) + ',' +
                   QByteArray::number(item.minor);
    // The end mark is an empty string, not a null pointer.
    lines << QByteArray();
    std::vector<const char*> pointers;
    pointers.reserve(size_t(lines.size()));
    for (const QByteArray& line : lines) pointers.push_back(line.constData());
    return qxdesign().ExportCSVForSelectedItems(pointers.data());
  });
}

void RunExplorerMacro(const QVariant& items, bool& result) {
  try {
    const QString macro = PickMacro(QLatin1String(kExplorerMacrosProject), kStringExplorerMacros);
    if (macro.isEmpty()) return;
    // Taken before the first run, so a macro that changes the selection does not change which ids
    // follow.
    const QList<BrowserItem> selected = browserItems(items);
    const qx::com::Ptr<QXUI> ui = qx::com::makePtr<QXUI>();
    for (const BrowserItem& item : selected) ui->ExecuteMacro(macro, QString::number(item.id));
  } catch (const std::exception&) {
    // An error in the second of three runs skips the third; the first is not undone.
    result = false;
  }
}

}  // namespace qx::main
