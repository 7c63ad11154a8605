#include "main/menus/ToolbarLocalisation.h"

#include "main/menus/CommandConfig.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"

#include <QHash>

namespace qx::main {

namespace {

using Lookup = QString (*)(const QString&, bool);

// The texts of one localisation pass. Most tools stand on a band and in the main collection,
// and each string-table request goes through the Resource object, so a key looked up once in
// the pass is answered from here the next time (the table does not change during a pass).
class PassTexts {
 public:
  QString get(Lookup lookup, const QString& key) {
    QHash<QString, QString>& memo = lookup == GetToolCaption       ? m_captions
                                    : lookup == GetToolDescription ? m_tips
                                                                   : m_categories;
    const auto it = memo.constFind(key);
    if (it != memo.constEnd()) return *it;
    const QString text = lookup(key, false);
    memo.insert(key, text);
    return text;
  }
  // The text of the band-qualified key, else of the plain tool name.
  QString bandOrTool(Lookup lookup, const QString& bandName, const QString& toolName) {
    const QString text = get(lookup, bandName + u'_' + toolName);
    return text.isEmpty() ? get(lookup, toolName) : text;
  }
  void localiseTool(QXToolbarTool* tool, const QString& caption, const QString& tip) {
    if (!caption.isEmpty()) tool->setCaption(caption);
    if (!tip.isEmpty()) tool->setToolTipText(tip);
    const QString category = get(GetCategoryCaption, tool->Category());
    if (!category.isEmpty()) tool->setCategory(category);
  }

 private:
  QHash<QString, QString> m_captions, m_tips, m_categories;
};

void localiseBand(QXToolbar* toolbar, const QString& bandKey, PassTexts& texts) {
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
    texts.localiseTool(tool.get(), texts.bandOrTool(GetToolCaption, bandName, name),
                       texts.bandOrTool(GetToolDescription, bandName, name));
  }
}

}  // namespace

void LocaliseBand(QXToolbar* toolbar, const QString& bandKey) {
  PassTexts texts;
  localiseBand(toolbar, bandKey, texts);
}

void LocaliseToolbar(QXToolbar* toolbar) {
  PassTexts texts;
  QXToolbarBands* bands = toolbar->Bands();
  const qint32 bandCount = bands->Count();
  for (qint32 i = 0; i < bandCount; ++i) {
    QXToolbarBand* band = bands->Item(i);
    if (band) localiseBand(toolbar, band->BandName(), texts);
  }
  QXToolbarTools* tools = toolbar->Tools();
  const qint32 toolCount = tools->Count();
  for (qint32 i = 0; i < toolCount; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    const QString name = tool->name();
    texts.localiseTool(tool.get(), texts.get(GetToolCaption, name), texts.get(GetToolDescription, name));
  }
}

}  // namespace qx::main
