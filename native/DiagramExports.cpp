#include "DiagramExports.h"

#include "UtilitiesForwards.h"

#include <ComError.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QString>
#include <QWidget>

using namespace qx::native;

namespace {

// The dynamic property that marks a window as an outline item; it holds the value text.
constexpr char kOutlineValue[] = "qxAccessibleOutlineValue";

// A marked window as accessibility tools see it: role outline item, the value of its mark.
class OutlineItemAccessible : public QAccessibleWidget {
 public:
  explicit OutlineItemAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::TreeItem) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return widget()->property(kOutlineValue).toString();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* outlineItemFactory(const QString& /*className*/, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || !widget->property(kOutlineValue).isValid()) return nullptr;
  return new OutlineItemAccessible(widget);
}

}  // namespace

int32_t QXDUTILS_DiagramToBitmap(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                                 int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Bitmap, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToJPEG(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                               int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Jpeg, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToPNG(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                              int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Png, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToSVG(int32_t diagramId, const char* fileName) {
  return ExportDiagramImage(DiagramImage::Svg, diagramId, fileName, nullptr, nullptr, 0);
}

int32_t AlterAccessibilityValues(uintptr_t window, const char* name) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return qx::com::REGDB_E_CLASSNOTREG;
  QWidget* widget = QWidget::find(WId(window));
  if (!widget) return qx::com::E_INVALIDARG;
  static const bool factoryInstalled = (QAccessible::installFactory(outlineItemFactory), true);
  (void)factoryInstalled;
  widget->setAccessibleName(QString::fromUtf8(name ? name : ""));
  widget->setProperty(kOutlineValue, QStringLiteral("1"));
  // An interface made for the window before it was marked is dropped, so that the next
  // request gets the outline item.
  if (QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
      current && !dynamic_cast<OutlineItemAccessible*>(current))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
  return qx::com::S_OK;
}
