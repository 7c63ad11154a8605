// The US-English string table against the ids the program names: the texts of its messages and
// data (every string id its sources name through LocalString, USEnglishString or a named
// string constant) and the captions and tool tips of the command configuration tables, which
// give the shipped toolbar file's tools, bands and categories their texts.
#include "main/infrastructure/MainStrings.h"
#include "main/menus/CommandConfigTables.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace qx::main::test {
namespace {

const QString kSource = QString::fromUtf8(QX_SOURCE_DIR);

QString readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The ids of the shipped US-English table that have a text.
QSet<qint32> shippedIds() {
  QSet<qint32> ids;
  const QStringList lines = readText(kSource + "/data/strings/409.txt").split(u'\n');
  for (const QString& line : lines) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    bool ok = false;
    const qint32 id = line.left(tab).toInt(&ok);
    if (ok && tab > 0 && !line.mid(tab + 1).trimmed().isEmpty()) ids.insert(id);
  }
  return ids;
}

// Every main-program string id the program's sources name (tests and the generated command
// tables aside), with where: LocalString(n), USEnglishString(n), and constants whose name says
// they hold a string id (kStringWebAddress, kSubmitFailedMessage, kLastAuditIdKey, ...), but not
// message-box styles or sizes.
QMap<qint32, QString> messageIds() {
  static const QRegularExpression call(R"((?:LocalString|USEnglishString)\((\d+)\))");
  static const QRegularExpression constant(R"(constexpr (?:qint32|int) (k\w+) = (\d+);)");
  static const QRegularExpression stringName(R"(String|Message|Text|Msg|Caption|Title|Prompt|Question|Key|Label|Section|Name)");
  // Buffer sizes are named after what they hold (kNameMax, kInfoTextMax), and engine field
  // numbers after the field (kDefinitionNameField): not string ids.
  static const QRegularExpression notString(R"((Critical|Warning|Information|Exclamation|Buttons|Style|Flags|Size|Max|Field)$)");
  QMap<qint32, QString> ids;
  QDirIterator it(kSource + "/main", {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.contains("/tests/") || path.endsWith("CommandConfigTables.cpp")) continue;
    const QString text = readText(path);
    const QString where = path.mid(kSource.size() + 1);
    for (auto m = call.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      ids.insert(match.captured(1).toInt(), where);
    }
    for (auto m = constant.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      const QString name = match.captured(1);
      if (stringName.match(name).hasMatch() && !notString.match(name).hasMatch())
        ids.insert(match.captured(2).toInt(), where + " " + name);
    }
  }
  return ids;
}

TEST(ShippedStrings, EveryMessageAndDataIdTheProgramNamesHasAUSEnglishText) {
  const QSet<qint32> shipped = shippedIds();
  ASSERT_GT(shipped.size(), 500) << "the table was not read";
  const QMap<qint32, QString> named = messageIds();
  ASSERT_GT(named.size(), 150) << "the sources were not read";
  // Ids the issue found without a text are among those named.
  for (const qint32 id : {321, 55902}) EXPECT_TRUE(named.contains(id)) << id;
  QStringList missing;
  for (auto it = named.begin(); it != named.end(); ++it)
    if (!shipped.contains(shipId(it.key())))
      missing << QStringLiteral("%1 (shipped %2) in %3").arg(it.key()).arg(shipId(it.key())).arg(it.value());
  EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
}

// Each id of the shipped table has one text: a second line with the same id would hide one of
// two messages (two changes that each took the next free id).
TEST(ShippedStrings, EveryIdOfTheTableHasOneText) {
  QMap<qint32, qsizetype> lines;
  for (const QString& line : readText(kSource + "/data/strings/409.txt").split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    bool ok = false;
    const qint32 id = line.section(u'\t', 0, 0).toInt(&ok);
    if (ok) ++lines[id];
  }
  ASSERT_GT(lines.size(), 500) << "the table was not read";
  QStringList twice;
  for (auto it = lines.begin(); it != lines.end(); ++it)
    if (it.value() > 1) twice << QString::number(it.key());
  EXPECT_TRUE(twice.isEmpty()) << "ids with more than one text: " << twice.join(", ").toStdString();
}

// The captions and tool tips of the command tables (every band, category and tool the shipped
// toolbar file names is looked up there): every one has its text.
TEST(ShippedStrings, CommandTableTextsMissingOnlyAmongTheKnownCaptionsAndToolTips) {
  constexpr qsizetype kKnownMissing = 0;
  const QSet<qint32> shipped = shippedIds();
  using config::ConfigRow;
  const struct {
    const ConfigRow* rows;
    int count;
  } tables[] = {{config::kBandCaptions, config::kBandCaptionsCount},
                {config::kCategoryCaptions, config::kCategoryCaptionsCount},
                {config::kToolCaptions, config::kToolCaptionsCount},
                {config::kToolDescriptions, config::kToolDescriptionsCount}};
  QSet<qint32> named;
  for (const auto& t : tables)
    for (int i = 0; i < t.count; ++i) named.insert(t.rows[i].stringId);
  ASSERT_GT(named.size(), 1000);
  // The toolbar file's bands and tools are the tables' keys.
  QSet<QString> keys;
  for (const auto& t : tables)
    for (int i = 0; i < t.count; ++i) keys.insert(QString::fromLatin1(t.rows[i].key));
  const QString tbf = readText(kSource + "/data/program/qxmodeler.tbf");
  static const QRegularExpression name(R"re(<QX(?:Tool|Band) Name="([^"]+)")re");
  qsizetype inFile = 0, withRow = 0;
  for (auto m = name.globalMatch(tbf); m.hasNext();) {
    ++inFile;
    if (keys.contains(m.next().captured(1))) ++withRow;
  }
  ASSERT_GT(inFile, 500);
  EXPECT_GT(withRow, inFile * 9 / 10) << "most tools and bands of the toolbar file have their rows";
  QList<qint32> missing;
  for (const qint32 id : named)
    if (!shipped.contains(shipId(id))) missing << id;
  std::sort(missing.begin(), missing.end());
  EXPECT_LE(missing.size(), kKnownMissing) << "a caption or tool tip lost its text, first " << missing.value(0);
}

}  // namespace
}  // namespace qx::main::test
