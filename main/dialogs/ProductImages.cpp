/*
 * Draws the product's SVG pictures into pixmaps through one helper, and passes a form's window
 * handle to the Resource object, which sets the icon.
 */
#include "main/dialogs/ProductImages.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qx::main {
namespace {

QPixmap render(const QString& resource, const QSize& size) {
  QPixmap pixmap(size);
  // A new QPixmap holds undefined pixels, so it is cleared first; what the drawing leaves bare
  // stays transparent.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace

void SetFormIcon(QWidget* form, const QString& iconGroup, bool alsoApplication) {
  qx::com::Ptr<qx::com::Object> resource = qx::com::createObject(QStringLiteral("QXXRes.Resource"));
  qx::com::call(resource, "SetIcon", {qint64(qx::ui::handleOf(form)), iconGroup, alsoApplication});
}

QPixmap ProductPicture(int side) { return render(QStringLiteral(":/dialogs/product.svg"), QSize(side, side)); }

QPixmap SplashPicture() { return render(QStringLiteral(":/dialogs/splash.svg"), QSize(500, 320)); }

}  // namespace qx::main
