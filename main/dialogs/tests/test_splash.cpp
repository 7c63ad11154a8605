// The splash window: its texts and where its labels stand on the picture.
#include "main/dialogs/FSplash2.h"
#include "main/tests/MainTestSupport.h"

#include "platform/ui/ModalDialogs.h"

#include <QLabel>

namespace qx::main::test {
namespace {

class SplashTest : public MainTest {
 protected:
  void TearDown() override {
    // A failed ASSERT leaves the test before its own UnloadSplash, so the window is taken down
    // here as well; after a complete run this is a second call.
    UnloadSplash();
    MainTest::TearDown();
  }
};

TEST_F(SplashTest, TheLabelsStandAtTheirPlacesOnThePicture) {
  FSplash2* splash = ShowSplash();
  ASSERT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(500, 320));
  struct Case {
    const char* label;
    QRect geometry;  // an empty size: the designed size is kept
    QString text;
    double points;
  };
  const Case cases[] = {
      {"ImageStandard", QRect(0, 0, 500, 320), "", 0},
      {"lblCopyright", QRect(16, 221, 433, 80), "Copyright © 1998-2026 Vantorin. All rights reserved.", 7.5},
      {"lblRelease", QRect(10, 303, 0, 0), "Release 0", 8},
      {"lblVersion", QRect(69, 196, 0, 0), "ver. 1", 8},
  };
  for (const Case& c : cases) {
    auto* label = splash->findChild<QLabel*>(c.label);
    ASSERT_TRUE(label) << c.label;
    // QRect(10, 303, 0, 0) counts as empty, so for such a label the top left corner alone is
    // compared.
    if (c.geometry.isEmpty())
      EXPECT_EQ(label->pos(), c.geometry.topLeft()) << c.label;
    else
      EXPECT_EQ(label->geometry(), c.geometry) << c.label;
    // The picture's entry has 0 points, which skips the text and font checks for it.
    if (c.points > 0) {
      EXPECT_EQ(label->text(), c.text) << c.label;
      // The fractional size is compared because 7.5 points cannot be expressed by the whole-number
      // pointSize().
      EXPECT_DOUBLE_EQ(label->font().pointSizeF(), c.points) << c.label;
    }
  }
  if (const char* dir = ::getenv("QX_SCREENSHOT_DIR")) qx::ui::saveScreenshot(splash, QString(dir) + "/splash.png");
  UnloadSplash();
}

}  // namespace
}  // namespace qx::main::test
