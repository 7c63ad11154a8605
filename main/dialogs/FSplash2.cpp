#include "main/dialogs/FSplash2.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/dialogs/ProductImages.h"

#include "platform/com/Dispatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <QPointer>

#include <memory>

namespace qx::main {
namespace {

// The label positions are designed for a picture of 7500 by 4800 units.
constexpr double kDesignWidth = 7500.0;
constexpr double kDesignHeight = 4800.0;

QLabel* label(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

void setPointSize(QLabel* l, double points) {
  QFont f = l->font();
  f.setPointSizeF(points);
  l->setFont(f);
}

// Not owned by a static: a window must never outlive the application object, and the
// program's last clean-up deletes every top-level window that is left (the pointer then clears).
QPointer<FSplash2>& splash() {
  static QPointer<FSplash2> form;
  return form;
}

}  // namespace

FSplash2::FSplash2(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FSplash2"));
  ImageStandard = label("ImageStandard", this);
  ImageStandard->setPixmap(SplashPicture());
  ImageStandard->resize(ImageStandard->pixmap().size());
  lblVersion = label("lblVersion", this);
  lblRelease = label("lblRelease", this);
  lblCopyright = label("lblCopyright", this);
  lblCopyright->setWordWrap(true);
  lblCopyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Designed sizes of the two labels that keep them.
  lblRelease->resize(300, 16);
  lblVersion->resize(200, 16);
  Form_Load();
}

FSplash2::~FSplash2() = default;

void FSplash2::Form_Load() {
  qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  setPointSize(lblCopyright, 7.5);
  setPointSize(lblRelease, 8);
  setPointSize(lblVersion, 8);
  lblCopyright->setText(LocalString(44289) + QLatin1Char(' ') + LocalString(44290));
  lblRelease->setText(FormatLocalString(LocalString(216), {LocalString(54541)}));
  lblVersion->setText(QStringLiteral("ver. ") + LocalString(54795));

  // The picture stretches to its frame, which stands at the form's top left corner.
  ImageStandard->setScaledContents(true);
  ImageStandard->move(0, 0);
  const double w = ImageStandard->width();
  const double h = ImageStandard->height();
  auto at = [&](double left, double top) { return QPoint(qRound(w * left / kDesignWidth), qRound(h * top / kDesignHeight)); };
  lblCopyright->setGeometry(QRect(at(240, 3320), QSize(qRound(w * 6500 / kDesignWidth), qRound(h * 1200 / kDesignHeight))));
  lblRelease->move(at(150, 4550));
  lblVersion->move(at(1040, 2940));
  setFixedSize(ImageStandard->size());
}

FSplash2* ShowSplash() {
  if (!splash()) splash() = new FSplash2();
  FSplash2* form = splash().data();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = form->rect();
    area.moveCenter(screen->availableGeometry().center());
    form->move(area.topLeft());
  }
  form->show();
  form->repaint();
  QCoreApplication::processEvents();
  return form;
}

void UnloadSplash() { delete splash().data(); }

}  // namespace qx::main
