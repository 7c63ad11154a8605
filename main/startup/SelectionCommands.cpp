#include "main/startup/SelectionCommands.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/macros/ProgramMacroHost.h"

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
constexpr qint32 kStringSymbolMacros = 849;
constexpr auto kExplorerMacrosProject = "ExplorerMacros";
constexpr auto kSymbolMacrosProject = "SymbolMacros";
// The item kind the encyclopedia dialog component is asked about.
constexpr qint32 kCheckedMajor = 3;
constexpr qint32 kCheckedMinor = 798;

struct BrowserItem {
  qint32 id = 0, major = 0, minor = 0;
};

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

qx::com::Ptr<qx::com::Object> macroUi() { return qx::com::createObject(QStringLiteral("qxmodeler.QXUI")); }

// The pick list of a project shown next to the mouse: the chosen entry, "" when cancelled.
// Raises when the project has no procedure.
QString pickMacro(const QString& projectKey, qint32 captionId) {
  const QStringList entries = MacroPickList(projectKey);
  if (entries.isEmpty())
    qx::com::raiseError(qx::com::SubscriptOutOfRange,
                        QStringLiteral("The macro project %1 has no procedure.").arg(projectKey));
  return qx::vb::CStr(qx::com::call(QXUtilitiesObject(), "ShowListSelector",
                                    {LocalString(captionId), QVariant(QVariantList(entries.cbegin(), entries.cend())),
                                     entries.first(), false, true}));
}

}  // namespace

QStringList MacroPickList(const QString& projectKey) {
  const qx::com::ObjectRef host = EnsureHostContainer()->Host();
  const QVariant project = qx::com::call(qx::com::get(host, "VBProjects"), "Item", {projectKey});
  const QString projectName = qx::vb::CStr(qx::com::get(project, "Name"));
  QStringList entries;
  for (const QVariant& module : qx::com::enumerate(qx::com::get(project, "ProjectItems"))) {
    const qint32 kind = qx::vb::CLng(qx::com::get(module, "Kind"));
    if (kind != 0 && kind != 3) continue;
    const QString moduleName = qx::vb::CStr(qx::com::get(module, "Name"));
    for (const QVariant& procedure : qx::com::enumerate(qx::com::get(module, "Procedures")))
      entries << projectName + u'.' + moduleName + u'.' + qx::vb::CStr(qx::com::get(procedure, "Name"));
  }
  return entries;
}

void CheckBrowserItems(const QVariant& items, bool& stop) {
  try {
    for (const BrowserItem& item : browserItems(items)) {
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
    QList<QByteArray> lines;
    for (const BrowserItem& item : browserItems(items))
      lines << QByteArray::number(item.id) + ',' + QByteArray::number(item.major) + ',' +
                   QByteArray::number(item.minor);
    lines << QByteArray();
    std::vector<const char*> pointers;
    pointers.reserve(size_t(lines.size()));
    for (const QByteArray& line : lines) pointers.push_back(line.constData());
    return qxdesign().ExportCSVForSelectedItems(pointers.data());
  });
}

void RunExplorerMacro(const QVariant& items, bool& result) {
  try {
    const QString macro = pickMacro(QLatin1String(kExplorerMacrosProject), kStringExplorerMacros);
    if (macro.isEmpty()) return;
    const QList<BrowserItem> selected = browserItems(items);
    const qx::com::Ptr<qx::com::Object> ui = macroUi();
    for (const BrowserItem& item : selected) qx::com::call(ui, "ExecuteMacro", {macro, QString::number(item.id)});
  } catch (const std::exception&) {
    result = false;
  }
}

void RunSymbolMacro(const QString& diagram, const QString& arguments, bool& result) {
  if (arguments.isEmpty()) return;
  const QStringList parts = arguments.split(u',');
  try {
    const QString macro = pickMacro(QLatin1String(kSymbolMacrosProject), kStringSymbolMacros);
    if (macro.isEmpty()) return;
    const qx::com::Ptr<qx::com::Object> ui = macroUi();
    for (const QString& part : parts) {
      // The first element is the macro's result slot; the macro gets the diagram and the part.
      QVariant args = QVariant::fromValue(qx::com::SafeArray(QVariantList{QVariant(), diagram, part}, 0));
      qx::com::call(ui, "ExecuteMacroEx", {macro, qx::com::byRef(args)});
    }
  } catch (const std::exception&) {
    result = false;
  }
}

}  // namespace qx::main

// The program's macro host runs symbol macros through the function above.
void qx::main::macros::ProgramMacroHost::RunSymbolMacro(const QString& diagram, const QString& argument, bool& ok) {
  qx::main::RunSymbolMacro(diagram, argument, ok);
}
