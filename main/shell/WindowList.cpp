/*
 * Rebuilds the numbered window entries of a menu band and later turns a chosen entry's name back
 * into its window. FillWindowList names each entry WINDOW_ plus a number and stores a guarded
 * pointer at the matching position; ActivateListedWindow parses the number and looks that position
 * up. Both share one static list, so an entry's number holds until the next fill.
 */
#include "main/shell/WindowList.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/menus/MenuMirror.h"

#include "platform/com/Err.h"
#include "platform/com/Object.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace qx::main {
namespace {

const QString kEntryPrefix = QStringLiteral("WINDOW_");

// The windows the entries stand for, by entry number (from 1), as the list was last filled.
QList<QPointer<QMdiSubWindow>>& listed() {
  static QList<QPointer<QMdiSubWindow>> windows;
  return windows;
}

QString entryName(qsizetype number) { return kEntryPrefix + QString::number(number); }

}  // namespace

void FillWindowList(QXToolbar* toolbar, QXToolbarBand* band, QMdiArea* area) {
  if (!toolbar || !band) return;
  QXToolbarTools* tools = band->Tools();
  // Backwards, because a removal shifts the entries behind it; tools without the prefix stay in
  // the band.
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool || !tool->name().startsWith(kEntryPrefix)) continue;
    const QString name = tool->name();
    tools->Remove(name);
    // The name must also leave the toolbar's own tools; a COM error there does not stop the
    // refill.
    qx::com::ignoreComError([&] { toolbar->Tools()->Remove(name); });
  }
  // Emptied before the area is checked, so without an area no old number still leads to a window.
  listed().clear();
  if (!area) return;
  QMdiSubWindow* active = area->activeSubWindow();
  for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder)) {
    // Hidden windows are skipped before numbering, so the numbers run without gaps; minimised ones
    // keep an entry.
    if (!window->isVisible() && !window->isMinimized()) continue;
    listed() << window;
    const qsizetype number = listed().size();
    // The first nine are chosen by their digit.
    QString title = window->windowTitle();
    // A single & would mark a shortcut key: a third window titled R&D gets the caption "&3 R&&D".
    title.replace(QLatin1String("&"), QLatin1String("&&"));
    const QString caption = number < 10 ? u'&' + QString::number(number) + u' ' + title : title;
    qint32 toolId = -1;
    qx::com::Ptr<QXToolbarTool> made;
    CreateMenuTool(toolbar, false, -1, entryName(number), caption, QStringLiteral("Window"), QString(), toolId, made);
    const qx::com::Ptr<QXToolbarTool> tool = toolbar->Tools()->lookup(QVariant(entryName(number)));
    if (!tool) continue;
    tool->setCaption(caption);
    tool->setChecked(window == active);
    InsertToolInBand(band->BandName(), -1, tool.get());
    SetToolCaptionInBands(toolbar, entryName(number), caption);
    if (const qx::com::Ptr<QXToolbarTool> entry = tools->lookup(QVariant(entryName(number))))
      entry->setChecked(window == active);
  }
}

bool ActivateListedWindow(const QString& toolName) {
  if (!toolName.startsWith(kEntryPrefix)) return false;
  bool number = false;
  const qsizetype index = toolName.mid(kEntryPrefix.size()).toLongLong(&number) - 1;
  // WINDOW_3 gives index 2. A malformed or outdated number still answers true, since the name
  // belongs to this list.
  if (!number || index < 0 || index >= listed().size()) return true;
  QMdiSubWindow* window = listed().at(index);
  if (!window) return true;  // closed since the list was shown
  if (window->isMinimized()) window->showNormal();
  if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
  window->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace qx::main
