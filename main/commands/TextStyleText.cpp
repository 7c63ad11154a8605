/*
 * Builds the one-line text that describes a text style and keeps such texts by name in the product
 * settings. The text comes either from the toolbar's tools or from engine values; both routes
 * write the fields in the same order, because ReadNamedStyle compares whole texts first and then
 * the fields by position. Storing a style writes the setting before the name goes into the combo.
 * The reading routine and the two storing ones swallow COM errors, while the text builders and
 * NamedStylesSection let them reach the caller.
 */
#include "main/commands/TextStyleText.h"

#include "main/commands/ColorCommands.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QStringList>

namespace qx::main {
namespace {

using qx::com::Ptr;

const QString kSection = QLatin1String(kNamedFontStylesSection);

// The named tool of the main tools; error 91 when it is missing (the callers let it reach
// their own callers).
Ptr<QXToolbarTool> toolOf(QXToolbar* atb, const char* name) {
  const Ptr<QXToolbarTool> tool = atb->Tools()->item(QLatin1String(name));
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QLatin1String(name));
  return tool;
}

// The combo's current entry; with none (a font or size that is not in the list), the text it
// shows, rather than the list's error for the entry before the first.
QString currentEntry(QXToolbar* atb, const char* name) {
  // A list index below 1 means no entry; index 3 reads item 2, since items count from 0.
  const Ptr<QXToolbarTool> combo = toolOf(atb, name);
  const qint32 index = combo->CBListIndex();
  return index < 1 ? combo->Text() : combo->CBListItem(index - 1);
}

bool checked(QXToolbar* atb, const char* name) { return toolOf(atb, name)->Checked(); }

bool bidirectional() { return qxdesign().bIsBiDirectionalLanguageVersion() != 0; }

// The unsigned cast keeps a negative colour free of a minus sign: -1 gives FFFFFFFF. Nothing is
// padded, so 255 gives FF.
QString hex(qint32 colour) { return QString::number(quint32(colour), 16).toUpper(); }

void store(const QString& name, const QString& text) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {name, text, kSection});
}

// A search result of 0 means the name is not listed yet, so storing a style again adds no second
// entry.
void listOnce(QXToolbarTool* combo, const QString& name) {
  if (combo->CBListFindItem(name) == 0) combo->CBListAddItem(name);
}

}  // namespace

// Unset fields stay as empty strings to hold their positions: Arial 10, bold, left, colour 255
// gives "Arial,10,Bold,,,Left,False,FF," in a build without directions.
QString GetCurrentTextStyle(QXToolbar* atb) {
  QStringList f;
  f << currentEntry(atb, "QXIDM_10010") << currentEntry(atb, "QXIDM_10011");
  f << (checked(atb, "QXIDM_10012") ? QStringLiteral("Bold") : QString());
  f << (checked(atb, "QXIDM_10013") ? QStringLiteral("Italic") : QString());
  f << (checked(atb, "QXIDM_10014") ? QStringLiteral("Underline") : QString());
  f << (checked(atb, "QXIDM_10015")   ? QStringLiteral("Left")
        : checked(atb, "QXIDM_10016") ? QStringLiteral("Center")
        : checked(atb, "QXIDM_10017") ? QStringLiteral("Right")
                                      : QString());
  qint32 colour = 0, defaultColour = 0;
  bool automatic = false;
  QString kind, suffix;
  ParseColorToolName(QStringLiteral("COLOR_FONT"), colour, automatic, defaultColour, kind, suffix);
  // An automatic colour is written as its default value, not as the last picked one.
  f << (automatic ? QStringLiteral("True") : QStringLiteral("False")) << hex(automatic ? defaultColour : colour);
  QString direction;
  if (bidirectional()) {
    direction = checked(atb, "QXIDM_10044")   ? QStringLiteral("LTR")
                : checked(atb, "QXIDM_10045") ? QStringLiteral("CONTEXTUAL")
                : checked(atb, "QXIDM_10046") ? QStringLiteral("RTL")
                                              : QString();
  }
  f << direction;
  return f.join(QLatin1Char(','));
}

// The colour is written as passed even when automatic, so it equals the toolbar's text only if the
// caller passes the picker's default colour.
QString MeasureStyleName(const QString& fontName, qint16 pointSize, qint32 fontFlags, qint32 alignFlags,
                         bool automaticColour, qint32 colour, const qint32& directionFlags) {
  QStringList f;
  f << fontName << QString::number(pointSize);
  f << ((fontFlags & 2) ? QStringLiteral("Bold") : QString());
  f << ((fontFlags & 4) ? QStringLiteral("Italic") : QString());
  f << ((fontFlags & 8) ? QStringLiteral("Underline") : QString());
  QString align;
  // The low bits win over the high ones: 0x402 gives "Center" from bit 2, and 0x400 is not looked
  // at.
  if (alignFlags & 1) align = QStringLiteral("Left");
  else if (alignFlags & 2) align = QStringLiteral("Center");
  else if (alignFlags & 4) align = QStringLiteral("Right");
  else if (alignFlags & 0x400) align = QStringLiteral("Left");
  else if (alignFlags & 0x800) align = QStringLiteral("Center");
  else if (alignFlags & 0x1000) align = QStringLiteral("Right");
  f << align;
  f << (automaticColour ? QStringLiteral("True") : QStringLiteral("False")) << hex(colour);
  QString direction;
  if (bidirectional()) {
    // Both bits together are tested first, as 3 would otherwise pass for "LTR".
    if ((directionFlags & 3) == 3) direction = QStringLiteral("CONTEXTUAL");
    else if (directionFlags & 1) direction = QStringLiteral("LTR");
    else if (directionFlags & 2) direction = QStringLiteral("RTL");
  }
  // Added even when empty, so the text keeps its ninth field and ends in a comma.
  f << direction;
  return f.join(QLatin1Char(','));
}

QString NamedStylesSection(const QString& styleName) {
  QVariant value = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting", {styleName, qx::com::byRef(value), 255, kSection});
  return value.toString().left(255);
}

QString ReadNamedStyle(QXToolbar*, const QString& styleText) {
  try {
    // The buffer is filled to the length announced in the call below.
    QVariant buffer = QString(2048, QLatin1Char(' '));
    qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingSectionNTS",
                  {kSection, qx::com::byRef(buffer), 2048, QString()});
    // Entries "key=value", each ended by a NUL; what follows the last is the buffer's filler.
    QList<QPair<QString, QString>> entries;
    for (const QString& entry : buffer.toString().split(QChar(0))) {
      // Cuts at the first "=", so a value may itself contain that sign; a piece without one, such
      // as blank filler, is skipped.
      const qsizetype eq = entry.indexOf(QLatin1Char('='));
      if (entry.isEmpty() || eq < 0) continue;
      entries.append({entry.left(eq), entry.mid(eq + 1)});
    }
    // A deleted style (empty value) never matches, not even an empty text.
    for (const auto& [key, value] : entries)
      if (!value.isEmpty() && value == styleText) return key;
    // The second pass compares font and size alone: "Arial,10,Bold,..." can return the name of a
    // stored "Arial,10,,Italic,...".
    const QStringList wanted = styleText.split(QLatin1Char(','));
    if (wanted.size() < 2) return QString();
    for (const auto& [key, value] : entries) {
      if (value.isEmpty()) continue;
      const QStringList fields = value.split(QLatin1Char(','));
      if (fields.size() >= 2 && fields[0] == wanted[0] && fields[1] == wanted[1]) return key;
    }
  } catch (const qx::com::ComError&) {
    // Ends quietly: no match.
  }
  return QString();
}

void AddNamedStyleToCombo(QXToolbar* atb, QXToolbarTool* combo, const QString& styleName) {
  try {
    // The text is built before anything is written, so a missing tool leaves both setting and
    // combo untouched.
    store(styleName, GetCurrentTextStyle(atb));
    listOnce(combo, styleName);
  } catch (const qx::com::ComError&) {
    // Ends quietly at the first failure; what was done stays done.
  }
}

void LoadNamedStylesCombo(QXToolbar*, QXToolbarTool* combo, const QString& styleName, const QString& styleText) {
  try {
    store(styleName, styleText);
    listOnce(combo, styleName);
  } catch (const qx::com::ComError&) {
  }
}

}  // namespace qx::main
