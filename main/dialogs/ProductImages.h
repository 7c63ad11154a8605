#pragma once
// The product's pictures: the window icon every main form shows, and the product picture of
// the About box and the splash window.
#include <QPixmap>
#include <QString>

class QWidget;

namespace qx::main {

// Gives the form the icons of the group ("QX" for the product) through the Resource object,
// and the application too when asked.
void SetFormIcon(QWidget* form, const QString& iconGroup = QStringLiteral("QX"), bool alsoApplication = true);

// The product picture, square, of the given side in pixels.
QPixmap ProductPicture(int side);
// The splash picture at its designed size (500 by 320 pixels).
QPixmap SplashPicture();

}  // namespace qx::main
