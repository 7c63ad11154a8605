// QXUtilities: text drawing and fonts.
#include "utils/general/QXUtilities.h"

#include "utils/windows/Dlgs.h"
#include "utils/windows/QXUtilitiesUi.h"

#include "platform/ui/Fonts.h"

#include "platform/com/ComError.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/TextOutput.h"

namespace qx::utils {
namespace {

// The cast keeps the bit pattern, so a handle with its top bit set, which arrives as a negative
// number, comes through unchanged.
qx::gfx::Handle dcHandle(qint32 dc) { return qx::gfx::Handle(quint32(dc)); }

// A measurement that fails ends the search as a fit does.
bool fits(qint32 dc, const QString& text, qint32 maxWidth) {
  const std::optional<QSize> extent = qx::gfx::textExtent(dcHandle(dc), text);
  return !extent || extent->width() <= maxWidth;
}

// The name, size and character set are written as they are found, so they may have changed even
// when false comes back. Callers should use them only after true.
bool localisedFont(QString (*query)(qint32&), QString& name, qint32& size, qint16& charset) {
  // Any failure gives false, and the error goes no further.
  try {
    name = query(size);
    charset = GetThreadAnsiCharset();
    return !name.isEmpty() && size > 0;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

}  // namespace

// The new font and the one it replaced are kept in one pair of fields per object. Each call
// therefore needs its QXRemoveFont on the same device context before the next one, or the handles
// are overwritten.
void QXUtilities::QXSetFont(qint32 lngDC, const QString& strFontName, qint16 intFontSize) {
  qx::gfx::LogFont font;
  font.height = intFontSize;
  font.weight = 400;
  font.charSet = 1;
  font.outPrecision = 7;
  font.clipPrecision = 16;
  font.faceName = strFontName;
  QXUtilitiesUi& state = ui();
  state.m_hFont = qx::gfx::createFont(font);
  state.m_hOldFont = qx::gfx::selectObject(dcHandle(lngDC), state.m_hFont);
}

void QXUtilities::QXRemoveFont(qint32 lngDC) {
  QXUtilitiesUi& state = ui();
  // The old font goes back first, because GDI does not delete a font while it is selected.
  // selectObject returns the font just taken out, and that is the one deleted below.
  if (state.m_hOldFont != 0) state.m_hFont = qx::gfx::selectObject(dcHandle(lngDC), state.m_hOldFont);
  qx::gfx::deleteObject(state.m_hFont);
}

void QXUtilities::QXDrawText(const QString& strText, qint16 intX, qint16 intY, qint32 lngDC, qint32 lngColour,
                             const QString& strFontName, qint16 intFontSize, qint32 lngBackColour, bool blnOpaque) {
  const qx::gfx::Handle dc = dcHandle(lngDC);
  // Remembered in a flag so that setting and removing stay paired. Without a name or with a size
  // below 1 the text is drawn in the font the device context already has.
  const bool withFont = !strFontName.isEmpty() && intFontSize >= 1;
  if (withFont) QXSetFont(lngDC, strFontName, intFontSize);
  if (blnOpaque) {
    qx::gfx::setBackgroundMode(dc, qx::gfx::BackgroundOpaque);
    qx::gfx::setBackgroundColour(dc, qx::gfx::ColourRef(lngBackColour));
  } else {
    qx::gfx::setBackgroundMode(dc, qx::gfx::BackgroundTransparent);
  }
  qx::gfx::setTextColour(dc, qx::gfx::ColourRef(lngColour));
  qx::gfx::textOut(dc, intX, intY, strText);
  if (withFont) QXRemoveFont(lngDC);
}

QString QXUtilities::QXGetTextForSize(qint32 v_hdc, const QString& v_strText, qint32 v_lngMaxLen,
                                      bool v_blnEllipsisSuffix) {
  const QString suffix = v_blnEllipsisSuffix ? QStringLiteral("...") : QString();
  QString candidate = v_strText;
  if (fits(v_hdc, candidate, v_lngMaxLen)) return candidate;
  // Drops one character at a time from the end and measures with the suffix included: "Hello" is
  // tried whole, then as "Hell...", "Hel..." and so on down to "H...".
  for (qsizetype n = v_strText.size() - 1; n >= 1; --n) {
    // A character outside the basic plane is never cut in two.
    if (v_strText.at(n - 1).isHighSurrogate()) continue;
    candidate = v_strText.left(n) + suffix;
    if (fits(v_hdc, candidate, v_lngMaxLen)) return candidate;
  }
  // Nothing fitted: the last and shortest attempt is returned although it is too wide. A text of
  // one character never enters the loop and comes back whole, without a suffix.
  return candidate;
}

bool QXUtilities::GetQXFont(QString& QXFontName, qint32& QXFontSize, qint16& QXCharSet) {
  return localisedFont(&GetLocalisedFontName, QXFontName, QXFontSize, QXCharSet);
}

bool QXUtilities::GetQXMenuFont(QString& QXFontName, qint32& QXFontSize, qint16& QXCharSet) {
  return localisedFont(&GetLocalisedMenuFontName, QXFontName, QXFontSize, QXCharSet);
}

double QXUtilities::GetQXVBFontSize(const QString& /*strFont*/, qint32 lSize) {
  // The face does not change the sizes a font object accepts.
  return qx::ui::standardFontSize(lSize);
}

void QXUtilities::QXFormLanguageSetUp(const QVariant& obj) { FormLanguageSetUp(obj); }

}  // namespace qx::utils
