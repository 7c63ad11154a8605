// Form font localisation: the character set of the thread's ANSI code page and the font the
// font library gives, applied to forms, controls and collections of controls.
#include "utils/windows/Dlgs.h"
#include "utils/windows/FontLibrary.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/ui/Fonts.h"

#include "platform/com/Object.h"
#include "testsupport/TestEnvironment.h"

#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

using FormFontsTest = UiTest;

// The default locale is shared by the whole process. The destructor sets the C locale and not the
// one found before, so an inner guard does not bring back the locale of an outer one.
struct LocaleGuard {
  explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
  ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(FormFonts, CharsetOfTheThreadsAnsiCodePage) {
  EXPECT_EQ(CharsetFromCodePage(QStringLiteral("1251")), 204);
  EXPECT_EQ(CharsetFromCodePage(QStringLiteral("932")), 128);
  // A code page without a character set of its own gives 0, the same as text that is no number;
  // the Thai locale below therefore expects 0 too.
  EXPECT_EQ(CharsetFromCodePage(QStringLiteral("874")), 0);
  EXPECT_EQ(CharsetFromCodePage(QStringLiteral("x")), 0);
  const struct {
    const char* locale;
    const char* codePage;
    int charset;
  } cases[] = {
      {"ru_RU", "1251", 204}, {"th_TH", "874", 0},   {"ja_JP", "932", 128}, {"zh_TW", "950", 136},
      {"zh_CN", "936", 134},  {"pl_PL", "1250", 238}, {"en_US", "1252", 0},  {"el_GR", "1253", 161},
  };
  for (const auto& c : cases) {
    // Lives for one pass, so each locale starts from the C locale.
    LocaleGuard guard{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(ThreadAnsiCodePage(), QString::fromLatin1(c.codePage)) << c.locale;
    EXPECT_EQ(GetThreadAnsiCharset(), c.charset) << c.locale;
  }
  EXPECT_EQ(TrimAtNull(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
  // Text without a NUL is not returned unchanged but raises error 5.
  EXPECT_EQ(errorOf([] { TrimAtNull(QStringLiteral("abc")); }), 5);
}

TEST_F(FormFontsTest, FormAndEveryControlGetTheLocalisedFont) {
  LocaleGuard guard{QLocale(QStringLiteral("ru_RU"))};
  QDialog form;
  auto* label = new QLabel(QStringLiteral("Label"), &form);
  auto* button = new QPushButton(QStringLiteral("OK"), &form);
  new QTimer(&form);  // a control without a font is passed over
  FormLanguageSetUp(static_cast<QWidget*>(&form));
  // The list type is spelled out because the three pointers have different types and could not be
  // deduced to one.
  for (QWidget* w : std::initializer_list<QWidget*>{&form, label, button}) {
    EXPECT_EQ(qx::ui::fontCharset(w), 204);
    EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(w->font().pointSize(), 11);
  }

  // No font from the library: only the character set changes.
  FakeFonts::set(-1, 1, "", 0);
  // Replaces the Russian locale for the rest of the test; both guards then end at the C locale.
  LocaleGuard greek{QLocale(QStringLiteral("el_GR"))};
  QDialog other;
  auto* otherLabel = new QLabel(&other);
  const QFont before = otherLabel->font();
  FormLanguageSetUp(static_cast<QWidget*>(&other));
  EXPECT_EQ(qx::ui::fontCharset(otherLabel), 161);
  // The character set is kept apart from the QFont: it is now 161, yet the fonts still compare
  // equal.
  EXPECT_EQ(otherLabel->font(), before);
}

TEST_F(FormFontsTest, NotLocalisedCollectionsAndAMissingLibrary) {
  // With 0 in first place, where the other calls pass -1, localisation is off and the form is left
  // as it is, character set included.
  FakeFonts::set(0, 0, "DejaVu Serif", 11);
  QDialog form;
  auto* label = new QLabel(&form);
  const QFont before = label->font();
  FormLanguageSetUp(static_cast<QWidget*>(&form));
  EXPECT_EQ(label->font(), before);
  EXPECT_FALSE(label->property("qxFontCharset").isValid());
  // The fake counts requests, so this shows that the font is not even asked for when localisation
  // is off.
  EXPECT_EQ(FakeFonts::calls(), 0);

  // A collection of controls: each member; the form itself is left alone.
  FakeFonts::set(-1, 0, "DejaVu Sans Mono", 9);
  auto* button = new QPushButton(&form);
  // Only the members of the list are changed. The form is their parent but is not in the list, so
  // its own font has to stay.
  FormLanguageSetUp(QVariant(QVariantList{qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(label))),
                                          qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(button)))}));
  EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(button->font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_NE(form.font().family(), QStringLiteral("DejaVu Sans Mono"));

  // Without a library, setting up a form raises error 53, while asking for a font name quietly
  // gives an empty one.
  setFontLibraryPathForTests(qx::test::testRoot() + QStringLiteral("/none/libfonts.so"));
  EXPECT_EQ(errorOf([&] { FormLanguageSetUp(static_cast<QWidget*>(&form)); }), 53);
  // An arbitrary value that shows the size is not written when there is no library.
  qint32 size = 77;
  EXPECT_EQ(GetLocalisedFontName(size), QString());
  EXPECT_EQ(size, 77);
}

TEST_F(FormFontsTest, FontNamesOfBothKinds) {
  // Text and menu fonts are separate requests: the family is the same here, but the sizes are 11
  // and 12.
  qint32 size = 0;
  EXPECT_EQ(GetLocalisedFontName(size), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(size, 11);
  EXPECT_EQ(GetLocalisedMenuFontName(size), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(size, 12);
  // A name without NUL is no name; the size keeps what the library left.
  FakeFonts::set(-1, 0, "Unterminated", 10, false);
  size = 3;
  EXPECT_EQ(GetLocalisedFontName(size), QString());

  // The font library the program ships.
  setFontLibraryPathForTests(QString());
  EXPECT_NE(fonts_bApplyFontLocalisation(), 0);
  // Cleared so that the 8 expected below can only come from the library.
  size = 0;
  EXPECT_EQ(GetLocalisedFontName(size), QStringLiteral("Sans Serif"));
  EXPECT_EQ(size, 8);
  EXPECT_EQ(GetLocalisedMenuFontName(size), QStringLiteral("Sans Serif"));
  EXPECT_EQ(size, 9);
}

}  // namespace
