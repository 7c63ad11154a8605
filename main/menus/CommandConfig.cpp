/*
 * Turns a command key into its caption or description: the key is looked up in one of four fixed
 * tables, and the string id found there is passed to the string table. The four public functions
 * differ only in the table they ask.
 */
#include "main/menus/CommandConfig.h"

#include "main/menus/CommandConfigTables.h"
#include "main/infrastructure/MainStrings.h"

#include <QHash>

namespace qx::main {

namespace {

using config::ConfigRow;

// One table by key. Keys are unique within a table, so a hash lookup gives what a scan in
// table order gives.
class Table {
 public:
  Table(const ConfigRow* rows, int count) {
    m_ids.reserve(count);
    for (int i = 0; i < count; ++i) m_ids.insert(QString::fromLatin1(rows[i].key), rows[i].stringId);
  }
  QString text(const QString& key, bool usEnglish) const {
    if (key.isEmpty()) return QString();
    const auto it = m_ids.constFind(key);
    if (it == m_ids.constEnd()) return QString();
    return usEnglish ? USEnglishString(*it) : LocalString(*it);
  }

 private:
  // Holds ids, not texts, so the language is chosen at each lookup and a change of language needs
  // no new table.
  QHash<QString, qint32> m_ids;
};

// This table and the three below are each built on their first use and then kept, so the rows are
// read into a hash once.
const Table& bands() {
  static const Table t(config::kBandCaptions, config::kBandCaptionsCount);
  return t;
}
const Table& categories() {
  static const Table t(config::kCategoryCaptions, config::kCategoryCaptionsCount);
  return t;
}
const Table& toolCaptions() {
  static const Table t(config::kToolCaptions, config::kToolCaptionsCount);
  return t;
}
const Table& toolDescriptions() {
  static const Table t(config::kToolDescriptions, config::kToolDescriptionsCount);
  return t;
}

}  // namespace

QString GetBandCaption(const QString& key, bool usEnglish) { return bands().text(key, usEnglish); }
QString GetToolCaption(const QString& key, bool usEnglish) { return toolCaptions().text(key, usEnglish); }
QString GetToolDescription(const QString& key, bool usEnglish) { return toolDescriptions().text(key, usEnglish); }
QString GetCategoryCaption(const QString& key, bool usEnglish) { return categories().text(key, usEnglish); }

}  // namespace qx::main
