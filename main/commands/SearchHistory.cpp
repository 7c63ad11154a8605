#include "main/commands/SearchHistory.h"

#include "main/commands/SearchCommand.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/SearchWhereText.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <algorithm>

namespace qx::main {
namespace {

const QString& searchSection() {
  static const QString section = QStringLiteral("Search");
  return section;
}

// The marker that stands for a line break in a stored advanced query (a settings value holds
// one line).
const QString& lineBreakMarker() {
  static const QString marker = QStringLiteral("<<QX!CR>>");
  return marker;
}

constexpr qint32 kMaxItemsBuffer = 4;
constexpr qint32 kItemBuffer = 40000;
constexpr qint32 kAdvancedBuffer = 255;

// A value of the section, read into a buffer of `size` characters and cut at its first NUL;
// found is False when the read copied nothing.
QString readSetting(const QString& key, const QString& defaultValue, qint32 size, bool& found) {
  QVariant buffer = QString(size, u' ');
  const qint32 copied = qx::vb::CLng(qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingNTS",
                                                   {searchSection(), key, defaultValue, qx::com::byRef(buffer), size,
                                                    QString()}));
  found = copied > 0;
  return found ? TrimAtNull(buffer.toString()) : QString();
}

void writeSetting(const QString& key, const QString& value) {
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_WriteSetting", {searchSection(), key, value, QString()});
}

QString itemKey(qint32 number) { return QStringLiteral("Item%1").arg(number); }

// The number of entries the history keeps: "MaxItems", at most 30. A missing key means the
// default 10 (without it the history would be neither loaded nor trimmed). A value that is no
// number raises 13.
qint32 maximumEntries() {
  bool found = false;
  const QString text = readSetting(QStringLiteral("MaxItems"), QString::number(kSearchHistoryDefault), kMaxItemsBuffer, found);
  if (!found) return kSearchHistoryDefault;
  return std::min(qx::vb::CLng(text), kSearchHistoryLimit);
}

// A query's line breaks as the marker: the pairs first, then a lone carriage return or line
// feed, which a settings value cannot hold either.
QString joinLines(const QString& text) {
  QString joined = text;
  joined.replace(QStringLiteral("\r\n"), lineBreakMarker());
  joined.replace(u'\r', lineBreakMarker());
  joined.replace(u'\n', lineBreakMarker());
  return joined;
}

QString splitLines(const QString& stored) {
  QString text = stored;
  return text.replace(lineBreakMarker(), QStringLiteral("\r\n"));
}

}  // namespace

void LoadSearchHistory(QStringList& items, QList<qint32>& advancedIds, QStringList& advancedTexts) {
  try {
    const qint32 maximum = maximumEntries();
    if (maximum > 0) {
      items = QStringList(maximum);
      for (qint32 n = maximum; n >= 1; --n) {
        bool found = false;
        const QString text = readSetting(itemKey(n), QString(), kItemBuffer, found);
        if (found && !text.isEmpty()) items[n - 1] = text;
      }
    }
    bool found = false;
    const QString list = readSetting(QStringLiteral("Adv"), QString(), kAdvancedBuffer, found);
    const QStringList parts = list.isEmpty() ? QStringList() : list.split(u',');
    if (parts.isEmpty()) {
      advancedIds = {0};
      advancedTexts = {QString()};
      return;
    }
    advancedIds = QList<qint32>(parts.size(), 0);
    advancedTexts = QStringList(parts.size());
    for (qsizetype j = 0; j < parts.size(); ++j) {
      const qint32 k = qx::vb::CLng(qx::vb::Val(parts[j]) - 1);
      if (k < 0 || k >= maximum || k >= items.size()) continue;
      advancedIds[j] = k + 1;
      advancedTexts[j] = splitLines(items[k]);
      items[k] = BuildWhereText(advancedTexts[j]);
    }
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), 0, QString());
  }
}

void TrimSearchList(QXToolbarTool* combo) {
  if (!combo) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const qint32 maximum = maximumEntries();
  const qint32 count = combo->CBListCount();
  if (count > 0 && count >= maximum) combo->CBListRemoveLastItem();
}

void SaveSearchHistory(QXToolbarTool* combo, const QList<qint32>& advancedIds, const QStringList& advancedTexts) {
  try {
    if (!combo) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const qint32 count = combo->CBListCount();
    for (qint32 i = 0; i < count; ++i) writeSetting(itemKey(i + 1), combo->CBListItem(i));
    QString list;
    for (qsizetype j = 0; j < advancedIds.size(); ++j) {
      const qint32 id = advancedIds[j];
      if (id == 0) continue;
      if (!list.isEmpty()) list += u',';
      list += QString::number(id);
      writeSetting(itemKey(id), joinLines(advancedTexts.value(j)));
    }
    writeSetting(QStringLiteral("Adv"), list);
  } catch (const qx::com::ComError&) {
    // A save that fails leaves the history as far as it was written: the next search saves it
    // again.
  }
}

namespace {
class ProgramSearchHistory : public SearchHistoryCalls {
 public:
  void LoadSearchHistory(QStringList& items, QList<qint32>& positions, QStringList& scripts) override {
    qx::main::LoadSearchHistory(items, positions, scripts);
  }
  void TrimSearchList(QXToolbarTool* combo) override { qx::main::TrimSearchList(combo); }
  void SaveSearchHistory(QXToolbarTool* combo, const QList<qint32>& positions, const QStringList& scripts) override {
    qx::main::SaveSearchHistory(combo, positions, scripts);
  }
};
}  // namespace

void InstallSearchHistory() { setSearchHistoryCalls(std::make_shared<ProgramSearchHistory>()); }

}  // namespace qx::main
