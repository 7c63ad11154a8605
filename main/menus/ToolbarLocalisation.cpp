#include "main/menus/ToolbarLocalisation.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/menus/CommandConfig.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QHash>

#include <vector>

namespace qx::main {

namespace {

using qx::ui::CommandBarControl;

// A tool's caption and tool tip on one band (or in the main collection).
struct ToolTexts {
  QString caption, tip;
};

// The texts of the tool at one place of a band, as the last pass found it there: its name,
// its texts and the category it had with its caption, so that a pass over the same tools in
// the same order compares names instead of searching the tables.
struct PlacedTool {
  QString name;
  ToolTexts texts;
  bool categoryKnown = false;
  QString categoryKey, category;
};

// The texts of one band: its caption and those of the tools on it, by tool name and by place.
struct BandTexts {
  bool captionKnown = false;
  QString caption;
  QHash<QString, ToolTexts> tools;
  std::vector<PlacedTool> placed;
};

// The texts the localisation looked up. Each string-table request goes through the Resource
// object, and most tools stand on a band and in the main collection, so a text is looked up
// once and kept: within a pass, and across passes while the Resource object says its texts
// are the same (LocalTextsGeneration; -1 keeps nothing beyond the pass).
class LocalisedTexts {
 public:
  void startPass() {
    const qint64 generation = LocalTextsGeneration();
    if (generation < 0 || generation != m_generation) {
      m_bands.clear();
      m_categories.clear();
    }
    m_generation = generation;
    // The main collection's entry exists before any band's is handed out: a band's lookups
    // read it, and adding it then would move the entry the band holds.
    m_bands[QString()];
  }

  BandTexts& band(const QString& bandName) { return m_bands[bandName]; }

  const QString& bandCaption(BandTexts& band, const QString& bandName) {
    if (!band.captionKnown) {
      const QString caption = GetBandCaption(bandName, false);
      band.caption = caption.isEmpty() ? bandName : caption;
      band.captionKnown = true;
    }
    return band.caption;
  }

  // On a band, the band-qualified key first, then the tool name; in the main collection
  // (bandName empty) the tool name only.
  const ToolTexts& tool(BandTexts& band, const QString& bandName, const QString& toolName) {
    const auto it = band.tools.constFind(toolName);
    if (it != band.tools.constEnd()) return *it;
    ToolTexts texts;
    if (bandName.isEmpty()) {
      texts = {GetToolCaption(toolName, false), GetToolDescription(toolName, false)};
    } else {
      const QString qualified = bandName + u'_' + toolName;
      texts = {GetToolCaption(qualified, false), GetToolDescription(qualified, false)};
      if (texts.caption.isEmpty() || texts.tip.isEmpty()) {
        const ToolTexts& plain = tool(m_bands[QString()], QString(), toolName);
        if (texts.caption.isEmpty()) texts.caption = plain.caption;
        if (texts.tip.isEmpty()) texts.tip = plain.tip;
      }
    }
    return *band.tools.insert(toolName, texts);
  }

  // The tool at place `at` of the band (or of the main collection).
  PlacedTool& toolAt(BandTexts& band, size_t at, const QString& bandName, const QString& toolName) {
    if (at >= band.placed.size()) band.placed.resize(at + 1);
    PlacedTool& placed = band.placed[at];
    if (placed.name != toolName || placed.name.isNull()) {
      placed.texts = tool(band, bandName, toolName);
      placed.name = toolName;
      placed.categoryKnown = false;
    }
    return placed;
  }

  // The caption of the tool's category `key`, from the place when it had that one last time.
  const QString& category(PlacedTool& placed, const QString& key) {
    if (!placed.categoryKnown || placed.categoryKey != key) {
      placed.category = category(key);
      placed.categoryKey = key;
      placed.categoryKnown = true;
    }
    return placed.category;
  }

  const QString& category(const QString& key) {
    auto it = m_categories.find(key);
    if (it == m_categories.end()) it = m_categories.insert(key, GetCategoryCaption(key, false));
    return *it;
  }

 private:
  qint64 m_generation = -1;
  QHash<QString, BandTexts> m_bands;  // "" is the main collection
  QHash<QString, QString> m_categories;
};

LocalisedTexts& localisedTexts() {
  static LocalisedTexts texts;
  return texts;
}

// A text that is not found leaves the value as it is.
void localiseTool(QXToolbarTool* tool, PlacedTool& placed, LocalisedTexts& all) {
  const ToolTexts& texts = placed.texts;
  if (!texts.caption.isEmpty()) tool->setCaption(texts.caption);
  if (!texts.tip.isEmpty()) tool->setToolTipText(texts.tip);
  const QString& category = all.category(placed, tool->Category());
  if (!category.isEmpty()) tool->setCategory(category);
}

// The same on a band's control directly, without a band copy of the tool: only while the tool
// check is off, since the check hears of a tool's changes through the copy.
void localiseControl(CommandBarControl* control, PlacedTool& placed, LocalisedTexts& all) {
  const ToolTexts& texts = placed.texts;
  if (!texts.caption.isEmpty() && control->Caption() != texts.caption) control->setCaption(texts.caption);
  if (!texts.tip.isEmpty()) control->setTooltipText(texts.tip);
  const QString& category = all.category(placed, control->Category());
  if (!category.isEmpty()) control->setCategory(category);
}

void localiseBand(QXToolbarBand* band, LocalisedTexts& all) {
  const QString bandName = band->BandName();
  BandTexts& texts = all.band(bandName);
  band->setCaption(all.bandCaption(texts, bandName));
  QXToolbarTools* tools = band->Tools();
  if (!commandLineOptions().gToolCheck && tools->bandBar()) {
    // A copy of the list: setting a text never adds or removes controls, but stays safe if it did.
    const QList<qx::com::Ptr<CommandBarControl>> controls = tools->bandBar()->controls();
    size_t at = 0;
    for (const auto& control : controls)
      if (control) localiseControl(control.get(), all.toolAt(texts, at++, bandName, control->Parameter()), all);
    return;
  }
  const qint32 count = tools->Count();
  size_t at = 0;
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (tool) localiseTool(tool.get(), all.toolAt(texts, at++, bandName, tool->name()), all);
  }
}

}  // namespace

void LocaliseBand(QXToolbar* toolbar, const QString& bandKey) {
  QXToolbarBand* band = toolbar->Bands()->find(bandKey);
  if (!band) return;
  LocalisedTexts& all = localisedTexts();
  all.startPass();
  localiseBand(band, all);
}

void LocaliseToolbar(QXToolbar* toolbar) {
  LocalisedTexts& all = localisedTexts();
  all.startPass();
  QXToolbarBands* bands = toolbar->Bands();
  const qint32 bandCount = bands->Count();
  for (qint32 i = 0; i < bandCount; ++i) {
    QXToolbarBand* band = bands->Item(i);
    if (band) localiseBand(band, all);
  }
  BandTexts& mainTexts = all.band(QString());
  // The main collection's tools in one list (by position each would be a lookup of its own).
  QXToolbarTools* mainTools = toolbar->Tools();
  const QVariantList tools = mainTools->Count() > 0 ? mainTools->enumerate() : QVariantList();
  size_t at = 0;
  for (const QVariant& item : tools) {
    const qx::com::Ptr<QXToolbarTool> tool = qx::com::toPtr<QXToolbarTool>(item);
    if (tool) localiseTool(tool.get(), all.toolAt(mainTexts, at++, QString(), tool->name()), all);
  }
}

}  // namespace qx::main
