#include "main/infrastructure/ProductFonts.h"

#include "main/infrastructure/AppObjects.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/StdFont.h"

#include <QVariantList>

namespace qx::main {
namespace {

qx::com::ObjectRef createFont(const char* describe) {
  try {
    QVariantList args{QString(), qint32(0), qint16(0)};
    if (!qx::vb::CBool(qx::com::call(QXUtilitiesObject(), describe, args))) return {};
    auto font = qx::com::makePtr<qx::ui::StdFont>();
    font->setName(qx::vb::CStr(args.value(0)));
    font->setSize(qx::vb::CLng(args.value(1)));
    font->setCharset(qint16(qx::vb::CInt(args.value(2))));
    return qx::com::ObjectRef(font);
  } catch (const qx::com::ComError&) {
    return {};  // no product font: the controls keep their own
  }
}

}  // namespace

qx::com::ObjectRef CreateProductFont() { return createFont("GetQXFont"); }

qx::com::ObjectRef CreateMenuFont() { return createFont("GetQXMenuFont"); }

void ApplyPaneFont(qx::ui::DockingControl* control) {
  const qx::com::ObjectRef font = CreateProductFont();
  if (font.isNothing() || !control) return;
  try {
    // The docking control's paint settings: member 28 is its panel settings. Its members 22
    // and 23 have no counterpart in our docking control, so the font goes to the one object.
    qx::com::putRef(qx::com::get(control, "PanelSettings"), "Font", qx::com::toVariant(font));
  } catch (const qx::com::ComError&) {
    // Without the font the panes keep the control's own.
  }
}

}  // namespace qx::main
