// QXUI's services for the engine's find, link and address commands: opening an item's address
// and composing mail through the program's checked opener (ShellHelpers.h), the search box's
// last search, and the classes XML export of definitions (ClassesXml.h).
#include "main/objectmodel/QXUI.h"

#include "main/commands/SearchCommand.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"

#include <QFileInfo>
#include <QUrl>

namespace qx::main {

qint32 QXUI::OpenItemAddress(const QString& target) {
  // A local file only by its whole path and when it exists (a name starting with "-" would
  // read as an option of the opener); never a text the desktop would read as a command.
  const QString scheme = QUrl(target).scheme().toLower();
  const bool address = scheme == u"http" || scheme == u"https" || scheme == u"mailto";
  if (!IsOpenableTarget(target) || (!address && !(QFileInfo(target).isAbsolute() && QFileInfo::exists(target)))) return 1;
  WriteLog(QStringLiteral("Opening the address ") + target);
  return ShellOpen(target) ? 0 : 2;
}

qint32 QXUI::ComposeMail(const QString& address, const QString& subject, const QString& body) {
  return OpenMailTo(address, subject, body) ? 0 : 2;
}

QString QXUI::LastSearchText() { return qx::main::LastSearchText(); }

qint32 QXUI::ExportDefinitionsXml(const QString& items, const QString& path) {
  try {
    const qx::com::Ptr<qx::com::Object> selection =
        qx::com::createObject(QString::fromLatin1(qx::engine::kBrowserSelectionClsid));
    for (const QString& line : items.split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList parts = line.split(u',');
      if (parts.size() < 4) continue;
      const QString name = line.section(u',', 3);
      const qint32 id = parts[0].toInt(), itemClass = parts[1].toInt(), type = parts[2].toInt();
      qx::com::call(selection, "Add",
                    {name, id, itemClass, type, name + QString::number(id) + QString::number(itemClass) + QString::number(type) + u'~'});
    }
    QString file = path;
    bool singleFile = true, itemOption = false;
    return ExportClassesXml(qx::com::ObjectRef(selection), file, singleFile, itemOption) ? 0 : 1;
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("The definitions export failed: ") + e.description());
    return 1;
  }
}

}  // namespace qx::main
