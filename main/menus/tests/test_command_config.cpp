// The command configuration tables (captions of bands, tools and categories, tool tips) and the
// localisation of command bars built from the toolbar definition file.
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/menus/CommandConfig.h"
#include "main/menus/CommandConfigTables.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/ToolbarLocalisation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QHash>

#include <utility>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

class CommandConfigTest : public MainTest {};

}  // namespace

TEST_F(CommandConfigTest, KeysGiveTheTextsOfTheirStringIds) {
  const struct {
    QString (*lookup)(const QString&, bool);
    const char* key;
    qint32 stringId;  // 0: no row, the empty text
  } cases[] = {
      {GetBandCaption, "Standard", 47537},      {GetBandCaption, "standard", 0},
      {GetBandCaption, "Standard ", 0},         {GetBandCaption, "", 0},
      {GetBandCaption, "Edit", 47540},          {GetCategoryCaption, "Edit", 45929},
      {GetCategoryCaption, "General", 45856},   {GetToolCaption, "QXIDM_64", 46031},
      {GetToolCaption, "Zoom_QXIDM_64", 47543}, {GetToolCaption, "QXIDM_10049", 0},
      {GetToolDescription, "QXIDM_10049", 45971}, {GetToolDescription, "Zoom_QXIDM_64", 0},
      {GetToolDescription, "QXIDM_10", 0},      {GetToolCaption, "QXIDM_10", 45861},
      {GetToolCaption, "QXIDM_420_QXIDM_421", 47573}, {GetToolCaption, "QXIDM_421", 47282},
      {GetToolDescription, "QXIDM_421", 47283}, {GetToolCaption, "id_OSLCCMMangament", 47272},
  };
  for (const auto& c : cases) {
    const QString expected = c.stringId ? LocalString(c.stringId) : QString();
    EXPECT_EQ(c.lookup(c.key, false), expected) << c.key;
  }
  // Texts that exist, so that the rows above are not compared empty with empty.
  for (qint32 id : {47537, 47540, 45929, 46031, 47543}) EXPECT_FALSE(LocalString(id).isEmpty()) << id;
  EXPECT_EQ(GetBandCaption("Standard", true), USEnglishString(47537));
}

TEST_F(CommandConfigTest, LocalisingGivesBandsToolsAndCategoriesTheirTexts) {
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  auto atb = qx::com::makePtr<QXToolbar>(bars.get());
  QXToolbarTools* tools = atb->Tools();
  tools->AddWithCaption(64, "QXIDM_64", "old zoom", 0)->setCategory("View");
  tools->AddWithCaption(503, "QXIDM_503", "old workspace", 0)->setCategory("no such category");
  tools->AddWithCaption(12001, "MY_TOOL", "mine", 0)->setToolTipText("my tip");
  QXToolbarBand* zoom = atb->Bands()->Add("Zoom", 0);
  zoom->Tools()->add(0, "QXIDM_64");
  zoom->Tools()->add(0, "MY_TOOL");
  QXToolbarBand* window = atb->Bands()->Add("id_Window", 2, 12345);
  window->Tools()->add(0, "QXIDM_503");
  QXToolbarBand* empty = atb->Bands()->Add("Symbol Align", 0);

  LocaliseToolbar(atb.get());

  EXPECT_EQ(zoom->Caption(), LocalString(47542));
  EXPECT_EQ(window->Caption(), "id_Window");  // a band the table does not name keeps its name
  EXPECT_EQ(empty->Caption(), LocalString(47553));
  // On its band a tool takes the band-qualified caption; its tip falls back to the plain key.
  Ptr<QXToolbarTool> onZoom = zoom->Tools()->itemAt(0);
  EXPECT_EQ(onZoom->Caption(), LocalString(47543));
  EXPECT_EQ(onZoom->ToolTipText(), LocalString(46032));
  EXPECT_EQ(window->Tools()->itemAt(0)->Caption(), LocalString(47580));
  // The main collection uses plain keys only.
  EXPECT_EQ(tools->item("QXIDM_64")->Caption(), LocalString(46031));
  EXPECT_EQ(tools->item("QXIDM_64")->Category(), LocalString(45892));
  EXPECT_EQ(tools->item("QXIDM_503")->Category(), "no such category");
  // A tool no table names keeps its texts.
  EXPECT_EQ(tools->item("MY_TOOL")->Caption(), "mine");
  EXPECT_EQ(tools->item("MY_TOOL")->ToolTipText(), "my tip");
  EXPECT_NE(LocalString(47543), LocalString(46031));

  // A key that names no band changes nothing.
  EXPECT_NO_THROW(LocaliseBand(atb.get(), "no such band"));
}

// A pass after the tools changed: another tool at a place, a tool given its category back,
// gets the texts of what stands there now.
TEST_F(CommandConfigTest, ALaterPassFollowsTheToolsAtEachPlace) {
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  auto atb = qx::com::makePtr<QXToolbar>(bars.get());
  QXToolbarTools* tools = atb->Tools();
  tools->AddWithCaption(64, "QXIDM_64", "old zoom", 0)->setCategory("View");
  tools->AddWithCaption(503, "QXIDM_503", "old workspace", 0);
  QXToolbarBand* zoom = atb->Bands()->Add("Zoom", 0);
  zoom->Tools()->add(0, "QXIDM_64");
  LocaliseToolbar(atb.get());
  ASSERT_EQ(tools->item("QXIDM_64")->Category(), LocalString(45892));

  tools->item("QXIDM_64")->setCategory("View");
  tools->Remove(QVariant(QStringLiteral("QXIDM_64")));  // QXIDM_503 now stands first
  tools->AddWithCaption(64, "QXIDM_64", "old zoom", 0)->setCategory("View");
  zoom->Tools()->RemoveAll();
  zoom->Tools()->add(0, "QXIDM_503");
  ASSERT_FALSE(GetToolCaption("QXIDM_503", false).isEmpty());
  for (int pass = 0; pass < 2; ++pass) {
    LocaliseToolbar(atb.get());
    EXPECT_EQ(tools->item("QXIDM_503")->Caption(), GetToolCaption("QXIDM_503", false));
    EXPECT_EQ(tools->item("QXIDM_64")->Caption(), LocalString(46031));
    EXPECT_EQ(tools->item("QXIDM_64")->Category(), LocalString(45892));
    EXPECT_EQ(zoom->Tools()->itemAt(0)->name(), QStringLiteral("QXIDM_503"));
    EXPECT_EQ(zoom->Tools()->itemAt(0)->Caption(), tools->item("QXIDM_503")->Caption());
  }
}

namespace {

// A string annotator under the Resource object's annotator class id: a note before every text.
class NoteEveryText : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QVariant Annotate(qint32&) { return QStringLiteral("note"); }
};

}  // namespace

// Texts are kept between passes only while the string table gives the same texts: a later
// pass puts back changed captions, and one after an annotator came shows its notes.
TEST_F(CommandConfigTest, ALaterPassFollowsTheStringTable) {
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  auto atb = qx::com::makePtr<QXToolbar>(bars.get());
  atb->Tools()->AddWithCaption(64, "QXIDM_64", "old zoom", 0);
  QXToolbarBand* zoom = atb->Bands()->Add("Zoom", 0);
  zoom->Tools()->add(0, "QXIDM_64");
  auto onZoom = [&] { return zoom->Tools()->itemAt(0); };

  LocaliseToolbar(atb.get());
  ASSERT_EQ(onZoom()->Caption(), LocalString(47543));
  onZoom()->setCaption("changed");
  atb->Tools()->item("QXIDM_64")->setToolTipText("changed");
  commandLineOptions().gToolCheck = true;  // band tools are then localised through their band copies
  LocaliseToolbar(atb.get());
  commandLineOptions().gToolCheck = false;
  EXPECT_EQ(onZoom()->Caption(), LocalString(47543));
  EXPECT_EQ(atb->Tools()->item("QXIDM_64")->ToolTipText(), LocalString(46032));

  const QString annotator = QStringLiteral("QXTest.NoteEveryText");
  qx::com::registerClass(annotator, [] { return Ptr<qx::com::Object>(new NoteEveryText); },
                         QUuid::fromString(QLatin1String("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}")));
  LocaliseToolbar(atb.get());
  EXPECT_EQ(onZoom()->Caption(), LocalString(47543));
  EXPECT_TRUE(onZoom()->Caption().startsWith("note: ")) << onZoom()->Caption().toStdString();
  EXPECT_TRUE(onZoom()->ToolTipText().startsWith("note: ")) << onZoom()->ToolTipText().toStdString();
  EXPECT_TRUE(zoom->Caption().startsWith("note: ")) << zoom->Caption().toStdString();
  qx::com::unregisterClass(annotator);
}

namespace {

using qx::main::config::ConfigRow;

struct TableRef {
  const char* name;
  const ConfigRow* rows;
  int count;
};

const TableRef kTables[] = {
    {"bands", config::kBandCaptions, config::kBandCaptionsCount},
    {"categories", config::kCategoryCaptions, config::kCategoryCaptionsCount},
    {"tool captions", config::kToolCaptions, config::kToolCaptionsCount},
    {"tool descriptions", config::kToolDescriptions, config::kToolDescriptionsCount},
};

constexpr qint32 kBlockFirst = 45854;
constexpr qint32 kBlockLast = 47625;

}  // namespace

// The four tables share one id block: no id twice, ids ascending per table, a tool's tip right
// after its caption, and the ids nobody names are exactly the add-in macro tools' share.
TEST(CommandConfigTables, TheFourTablesShareTheIdBlockWithoutOverlap) {
  QHash<qint32, QString> owner;  // id -> "table: key"
  for (const TableRef& t : kTables) {
    qint32 previous = 0;
    for (int i = 0; i < t.count; ++i) {
      const ConfigRow& r = t.rows[i];
      const QString where = QStringLiteral("%1: %2").arg(t.name, r.key);
      EXPECT_GE(r.stringId, kBlockFirst) << where.toStdString();
      EXPECT_LE(r.stringId, kBlockLast) << where.toStdString();
      EXPECT_GT(r.stringId, previous) << "ids ascend in table order: " << where.toStdString();
      previous = r.stringId;
      const auto seen = owner.constFind(r.stringId);
      EXPECT_TRUE(seen == owner.constEnd())
          << r.stringId << " stands in " << where.toStdString() << " and in " << seen->toStdString();
      owner.insert(r.stringId, where);
    }
  }
  const struct {
    const char* table;
    int rows;
  } counts[] = {{"bands", 13}, {"categories", 22}, {"tool captions", 621}, {"tool descriptions", 537}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kTables[i].count, counts[i].rows) << counts[i].table;

  // Description id = caption id + 1 for every key of both tool tables; exactly two keys have a
  // tip and no caption, and no band-qualified key has a tip.
  QHash<QString, qint32> captions;
  for (int i = 0; i < config::kToolCaptionsCount; ++i)
    captions.insert(QString::fromLatin1(config::kToolCaptions[i].key), config::kToolCaptions[i].stringId);
  QStringList tipOnly;
  for (int i = 0; i < config::kToolDescriptionsCount; ++i) {
    const ConfigRow& r = config::kToolDescriptions[i];
    const auto caption = captions.constFind(QString::fromLatin1(r.key));
    if (caption == captions.constEnd()) {
      tipOnly << QString::fromLatin1(r.key);
      continue;
    }
    EXPECT_EQ(r.stringId, *caption + 1) << r.key;
  }
  EXPECT_EQ(tipOnly, QStringList({"QXIDM_10049", "QXIDM_10060"}));

  // The unnamed ids: 328 captions and 251 tips of add-in macro tools, among them the longest
  // runs (after the Macros category, after the layer tools, after the reports' tools, and
  // between the lifecycle-link tools and the line tools).
  QList<qint32> unnamed;
  for (qint32 id = kBlockFirst; id <= kBlockLast; ++id)
    if (!owner.contains(id)) unnamed << id;
  EXPECT_EQ(unnamed.size(), 579);
  EXPECT_EQ(owner.size() + unnamed.size(), kBlockLast - kBlockFirst + 1);
  for (const auto& [first, last] : {std::pair{46481, 46543}, std::pair{46765, 46806}, std::pair{46908, 47017}, std::pair{47294, 47467}})
    for (qint32 id = first; id <= last; ++id) EXPECT_FALSE(owner.contains(id)) << id;
  EXPECT_EQ(owner.value(45856), "categories: General");
  EXPECT_EQ(owner.value(47625), "bands: EXT_BBA54D6F-7112-434f-80F1-2183749CCCDC_10");
}

// Every row's id has a US-English text, and a band-qualified caption differs from the tool's
// plain caption (else the row would be pointless).
TEST_F(CommandConfigTest, EveryRowHasAUSEnglishText) {
  QStringList missing;
  for (const TableRef& t : kTables)
    for (int i = 0; i < t.count; ++i)
      if (USEnglishString(t.rows[i].stringId).trimmed().isEmpty())
        missing << QStringLiteral("%1 %2 (%3)").arg(t.name, t.rows[i].key).arg(t.rows[i].stringId);
  EXPECT_TRUE(missing.isEmpty()) << missing.size() << " without text:\n" << missing.join('\n').toStdString();

  QHash<QString, qint32> captions;
  for (int i = 0; i < config::kToolCaptionsCount; ++i)
    captions.insert(QString::fromLatin1(config::kToolCaptions[i].key), config::kToolCaptions[i].stringId);
  int qualified = 0;
  for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
    if (*it < 47509 || *it > 47608) continue;  // the band-qualified rows lie there
    // "<band>_<tool>": the longest tail after a "_" that is a caption key of its own.
    QString plain;
    for (qsizetype at = it.key().indexOf(u'_'); at > 0; at = it.key().indexOf(u'_', at + 1)) {
      const QString tail = it.key().mid(at + 1);
      if (captions.contains(tail) && tail.size() > plain.size()) plain = tail;
    }
    ASSERT_FALSE(plain.isEmpty()) << it.key().toStdString();
    ++qualified;
    EXPECT_NE(USEnglishString(*it), USEnglishString(captions.value(plain))) << it.key().toStdString();
  }
  EXPECT_EQ(qualified, 57);
}

// Texts of this area that code compares or stores: the same in every locale table, and as the
// code expects them.
TEST_F(CommandConfigTest, DataTextsAreTheAgreedOnes) {
  const struct {
    qint32 mainId;
    const char* text;
  } data[] = {
      {56389, "DiagramMode"},     {429, "Automatic"},         {431, "Custom"},
      {422, "Internal"},          {847, "-- Recent fonts --"}, {848, "-- All fonts --"},
      {852, "Name text"},         {853, "GC text"},           {854, "Other text"},
      {855, "All text"},          {859, "Default Style A"},   {861, "Default Style B"},
      {55910, "Main Menu"},       {46061, "Main Menu"},
      // The US band captions are the bars' titles by which the default layout finds them.
      {47537, "Standard"},        {47539, "Diagram"},         {47540, "Edit"},
      {47542, "Zoom"},            {47551, "Search"},          {47552, "Symbol Style"},
      {47553, "Symbol Align"},    {47564, "Symbol Select"},   {47565, "Visual Basic"},
  };
  for (const auto& d : data) EXPECT_EQ(USEnglishString(d.mainId), QString::fromUtf8(d.text)) << d.mainId;

  // Messages and prompts of this area's commands: present, with their placeholders.
  for (qint32 id : {328, 392, 393, 740, 856, 857, 858, 860, 862, 55218})
    EXPECT_FALSE(USEnglishString(id).trimmed().isEmpty()) << id;
  EXPECT_TRUE(USEnglishString(858).contains("{0}"));

  // The mode key prefix gets a decimal type appended: it must not end in a digit.
  EXPECT_FALSE(USEnglishString(56389).back().isDigit());
  // The two built-in style names are keys of an INI section.
  for (qint32 id : {859, 861}) {
    const QString name = USEnglishString(id);
    EXPECT_FALSE(name.contains('=') || name.startsWith('[') || name.startsWith(';')) << id;
  }
  // 431 is compared with every other category: it must equal none of them.
  QStringList categories = {USEnglishString(422), USEnglishString(410), USEnglishString(426),
                            USEnglishString(427)};
  for (int i = 0; i < config::kCategoryCaptionsCount; ++i)
    categories << USEnglishString(config::kCategoryCaptions[i].stringId);
  EXPECT_FALSE(categories.contains(USEnglishString(431)));
  EXPECT_NE(USEnglishString(422), USEnglishString(431));
}

#include "test_command_config.moc"
