#pragma once
// Form font localisation: every form of the system gets the character set of the thread's
// ANSI code page and, where the font library "fonts" gives one, the localised face and size;
// and the font-name queries behind the public font members of QXUtilities.
#include <QString>
#include <QVariant>

class QWidget;

namespace qx::utils {

// Localises a form and all its controls, a collection of controls (a list of object
// references, or an object that enumerates them), or one control. Asks the font library
// first: a missing library raises (53 or 453); when it says no, nothing is touched. After
// that every failure is skipped.
void FormLanguageSetUp(const QVariant& obj);
void FormLanguageSetUp(QWidget* formOrControl);

// The character set of an ANSI code page given as decimal text; 0 for any other text.
qint16 CharsetFromCodePage(const QString& codePage);
// The text before its first NUL; a text without NUL raises 5 (invalid procedure call).
QString TrimAtNull(const QString& text);
// The default ANSI code page of the thread's locale (the default QLocale), as decimal text;
// "0" for languages that have none.
QString ThreadAnsiCodePage();
qint16 GetThreadAnsiCharset();
// Font kind 1 (dialog font) and 5 (menu font) of the font library, cut at the first NUL;
// the size comes back through `size`. Errors of the library are ignored: the name is then
// empty and the size keeps the caller's value.
QString GetLocalisedFontName(qint32& size);
QString GetLocalisedMenuFontName(qint32& size);

}  // namespace qx::utils
