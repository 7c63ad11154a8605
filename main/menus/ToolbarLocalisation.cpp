#include "main/menus/ToolbarLocalisation.h"

#include "main/menus/CommandConfig.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"

namespace qx::main {

namespace {

// The text of the band-qualified key, else of the plain tool name.
template <class Lookup>
QString bandOrToolText(Lookup lookup, const QString& bandName, const QString& toolName) {
  const QString text = lookup(bandName + u'_' + toolName, false);
  return text.isEmpty() ? lookup(toolName, false) : text;
}

void localiseTool(QXToolbarTool* tool, const QString& caption, const QString& tip) {
  if (!caption.isEmpty()) tool->setCaption(caption);
  if (!tip.isEmpty()) tool->setToolTipText(tip);
  const QString category = GetCategoryCaption(tool->Category(), false);
  if (!category.isEmpty()) tool->setCategory(category);
}

}  // namespace

void LocaliseBand(QXToolbar* toolbar, const QString& bandKey) {
  QXToolbarBand* band = toolbar->Bands()->find(bandKey);
  if (!band) return;
  const QString bandName = band->BandName();
  const QString caption = GetBandCaption(bandName, false);
  band->setCaption(caption.isEmpty() ? bandName : caption);
  QXToolbarTools* tools = band->Tools();
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    const QString name = tool->name();
    localiseTool(tool.get(), bandOrToolText(GetToolCaption, bandName, name),
                 bandOrToolText(GetToolDescription, bandName, name));
  }
}

void LocaliseToolbar(QXToolbar* toolbar) {
  QXToolbarBands* bands = toolbar->Bands();
  const qint32 bandCount = bands->Count();
  for (qint32 i = 0; i < bandCount; ++i) {
    QXToolbarBand* band = bands->Item(i);
    if (band) LocaliseBand(toolbar, band->BandName());
  }
  QXToolbarTools* tools = toolbar->Tools();
  const qint32 toolCount = tools->Count();
  for (qint32 i = 0; i < toolCount; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    const QString name = tool->name();
    localiseTool(tool.get(), GetToolCaption(name, false), GetToolDescription(name, false));
  }
}

}  // namespace qx::main
