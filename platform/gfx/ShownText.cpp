/*
 * Limits text to kShownTextLength characters before it is measured for eliding or put in a tool
 * tip, so very long strings stay cheap to show.
 */
#include "platform/gfx/ShownText.h"

#include <QTextDocument>

namespace qx::gfx {

QString shownText(const QString& text) {
  if (text.size() <= kShownTextLength) return text;
  qsizetype cut = kShownTextLength - 1;
  // A cut between the halves of a surrogate pair would leave a broken character, so the first half
  // goes too.
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

QString elidedText(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
  return metrics.elidedText(shownText(text), mode, std::max(width, 0));
}

QString toolTipText(const QString& text) {
  const QString shown = shownText(text);
  // Text that looks like markup is escaped, so the tool tip shows its characters instead of
  // formatting them.
  return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

}  // namespace qx::gfx
