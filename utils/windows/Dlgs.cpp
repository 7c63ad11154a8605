/*
 * Gives Qt widgets a localised font, or at least a localised character set. The set-up functions
 * first ask the font library whether to localise at all, then build one LocalisedFont and apply
 * that same value to every widget concerned. The character set takes a separate path, from the
 * default QLocale through a code page as text to a number, so it is found even when the library
 * gives no font. The two name queries at the end use the same buffer call but leave the widgets
 * alone.
 */
#include "utils/windows/Dlgs.h"

#include "utils/windows/FontLibrary.h"

#include "platform/ui/Fonts.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QLocale>
#include <QWidget>

#include <optional>

namespace qx::utils {
namespace {

// Serves both as the size of the buffer and as the length told to the library, so the two cannot
// drift apart.
constexpr int kBufferLength = 64;

// The defaults describe "no font": if the library call throws, result is still 1 and applyFont
// sets the character set only.
struct LocalisedFont {
  QString name;
  qint32 size = 0;
  qint16 result = 1;  // 0: the library gave a font
  qint16 charset = 0;
};

// Fills a buffer of 64 blanks through the library; a name without NUL stays uncut.
QString fontName(qint16 kind, qint32& size, qint16* result) {
  QByteArray buffer(kBufferLength, ' ');
  const qint16 r = fonts_GetQXFont(kind, buffer, kBufferLength, size);
  if (result) *result = r;
  return QString::fromUtf8(buffer);
}

LocalisedFont dialogFont() {
  LocalisedFont f;
  // Errors are skipped here as everywhere after the first question to the library.
  try {
    f.name = fontName(1, f.size, &f.result);
    // The inner catch costs only the cut: without a NUL the name stays as it came, and the size
    // and result already fetched are kept.
    try {
      f.name = TrimAtNull(f.name);
    } catch (const qx::com::ComError&) {
    }
  } catch (const qx::com::ComError&) {
    f.result = 1;
  }
  // A try of its own, so that a failed font query does not prevent the character set from being
  // found.
  try {
    f.charset = GetThreadAnsiCharset();
  } catch (const qx::com::ComError&) {
  }
  return f;
}

// The three settings on one form or control; a value the font refuses is skipped.
void applyFont(QWidget* w, const LocalisedFont& f) {
  if (!w) return;
  // Done before result is looked at, because the character set applies even where the library gave
  // no font.
  qx::ui::setFontCharset(w, f.charset);
  if (f.result != 0) return;
  QFont font = w->font();
  // A buffer the library left blank trims to nothing and keeps the family the widget has; likewise
  // a size of 0 keeps its size.
  if (!f.name.trimmed().isEmpty()) font.setFamily(f.name);
  if (f.size > 0) font.setPointSize(f.size);
  w->setFont(font);
}

void localiseControls(const QList<QWidget*>& controls, const LocalisedFont& f) {
  for (QWidget* c : controls) applyFont(c, f);
}

// findChildren searches the whole tree, so controls nested inside other controls are reached too.
// The form must not be null here; the caller has checked it.
void localiseForm(QWidget* form, const LocalisedFont& f) {
  applyFont(form, f);
  localiseControls(form->findChildren<QWidget*>(), f);
}

QList<QWidget*> controlsOf(const QVariant& obj) {
  QList<QWidget*> controls;
  QVariantList items;
  try {
    items = qx::com::enumerate(obj);
  } catch (const qx::com::ComError&) {
    // Not a collection: nothing to localise.
  }
  // Items that are not widgets give a null pointer and are left out, so a mixed collection is
  // handled as far as possible.
  for (const QVariant& item : items)
    if (auto* w = qx::com::toObjectRef(item).as<QWidget>()) controls.append(w);
  return controls;
}

}  // namespace

void FormLanguageSetUp(QWidget* formOrControl) {
  // The library is asked before the null test, so a missing library raises even when the pointer
  // is null.
  if (fonts_bApplyFontLocalisation() == 0 || !formOrControl) return;
  const LocalisedFont f = dialogFont();
  // A window passes the font on to all its descendants; a single control gets it alone, without
  // its children.
  if (formOrControl->isWindow())
    localiseForm(formOrControl, f);
  else
    localiseControls({formOrControl}, f);
}

void FormLanguageSetUp(const QVariant& obj) {
  // The pointer overload asks the library itself, so returning here keeps it to one question per
  // call.
  if (auto* w = qx::com::toObjectRef(obj).as<QWidget>()) return FormLanguageSetUp(w);
  if (fonts_bApplyFontLocalisation() == 0) return;
  localiseControls(controlsOf(obj), dialogFont());
}

qint16 CharsetFromCodePage(const QString& codePage) {
  static const QHash<QString, qint16> table = {
      {QStringLiteral("932"), 128},  {QStringLiteral("936"), 134},  {QStringLiteral("949"), 129},
      {QStringLiteral("950"), 136},  {QStringLiteral("1250"), 238}, {QStringLiteral("1251"), 204},
      {QStringLiteral("1252"), 0},   {QStringLiteral("1253"), 161}, {QStringLiteral("1254"), 162},
      {QStringLiteral("1255"), 177}, {QStringLiteral("1256"), 178}, {QStringLiteral("1257"), 186},
      {QStringLiteral("1258"), 163},
  };
  // The text must match exactly: "932" gives 128, but "0932" gives 0. As 1252 also maps to 0, the
  // result does not tell whether the page was known.
  return table.value(codePage, 0);
}

QString TrimAtNull(const QString& text) {
  // A NUL in first place is valid and gives an empty string; only its absence raises.
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul < 0) throw qx::com::ComError(qx::com::InvalidProcedureCall);
  return text.left(nul);
}

QString ThreadAnsiCodePage() {
  const QLocale locale;
  switch (locale.language()) {
    case QLocale::Japanese: return QStringLiteral("932");
    case QLocale::Korean: return QStringLiteral("949");
    case QLocale::Chinese:
      if (locale.script() == QLocale::TraditionalChineseScript) return QStringLiteral("950");
      if (locale.script() == QLocale::SimplifiedChineseScript) return QStringLiteral("936");
      // Reached only when the locale names neither Chinese script; then the territory decides, for
      // example Taiwan gives 950.
      return locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
                     locale.territory() == QLocale::Macao
                 ? QStringLiteral("950")
                 : QStringLiteral("936");
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
      return QStringLiteral("1250");
    case QLocale::Serbian:
    case QLocale::Bosnian:
      return locale.script() == QLocale::CyrillicScript ? QStringLiteral("1251") : QStringLiteral("1250");
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tatar:
    case QLocale::Mongolian:
      return QStringLiteral("1251");
    case QLocale::Greek: return QStringLiteral("1253");
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
      return QStringLiteral("1254");
    case QLocale::Hebrew: return QStringLiteral("1255");
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
      return QStringLiteral("1256");
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
      return QStringLiteral("1257");
    case QLocale::Vietnamese: return QStringLiteral("1258");
    case QLocale::Thai: return QStringLiteral("874");
    default:
      return locale.script() == QLocale::LatinScript || locale.script() == QLocale::AnyScript ? QStringLiteral("1252")
                                                                                               : QStringLiteral("0");
  }
}

qint16 GetThreadAnsiCharset() {
  // The locale information comes back NUL-terminated in a buffer of 16 blanks.
  QString buffer = ThreadAnsiCodePage() + QChar(0);
  // For Japanese, "932" and its NUL take 4 characters and 12 blanks follow; the cut gives "932"
  // again and the result is 128. The longest page has four digits, so the count of blanks stays
  // positive.
  buffer += QString(16 - buffer.size(), QLatin1Char(' '));
  return CharsetFromCodePage(TrimAtNull(buffer));
}

QString GetLocalisedFontName(qint32& size) {
  try {
    // The library's return code is not asked for; a blank buffer has no NUL, so TrimAtNull raises
    // and the name comes back empty. By then the size has already been written back.
    return TrimAtNull(fontName(1, size, nullptr));
  } catch (const qx::com::ComError&) {
    return QString();
  }
}

QString GetLocalisedMenuFontName(qint32& size) {
  try {
    return TrimAtNull(fontName(5, size, nullptr));
  } catch (const qx::com::ComError&) {
    return QString();
  }
}

}  // namespace qx::utils
