#include "utils/general/QXEnums.h"

#include "platform/com/ClassRegistry.h"

QX_REGISTER_CLASS(qx::utils::QXEnums, "QXUtils.QXEnums", "{9AB31D49-3853-49D2-837A-20BB412A8C68}",
                  qx::com::Instancing::GlobalMultiUse)

namespace {

using qx::utils::SelectedFont;

// The font record crosses into libraries that do not share its C++ type (the native library's
// font picker) as a map of its field names; these converters make both forms interchangeable.
QVariantMap fontToMap(const SelectedFont& f) {
  return {{QStringLiteral("sSelectedFont"), f.sSelectedFont}, {QStringLiteral("bCanceled"), f.bCanceled},
          {QStringLiteral("bBold"), f.bBold},                 {QStringLiteral("bItalic"), f.bItalic},
          {QStringLiteral("nSize"), f.nSize},                 {QStringLiteral("bUnderline"), f.bUnderline},
          {QStringLiteral("bStrikeOut"), f.bStrikeOut},       {QStringLiteral("lColor"), f.lColor},
          {QStringLiteral("sFaceName"), f.sFaceName},         {QStringLiteral("bShowColor"), f.bShowColor}};
}

SelectedFont fontFromMap(const QVariantMap& m) {
  SelectedFont f;
  f.sSelectedFont = m.value(QStringLiteral("sSelectedFont")).toString();
  f.bCanceled = qint16(m.value(QStringLiteral("bCanceled")).toInt());
  f.bBold = qint16(m.value(QStringLiteral("bBold")).toInt());
  f.bItalic = qint16(m.value(QStringLiteral("bItalic")).toInt());
  f.nSize = qint16(m.value(QStringLiteral("nSize")).toInt());
  f.bUnderline = qint16(m.value(QStringLiteral("bUnderline")).toInt());
  f.bStrikeOut = qint16(m.value(QStringLiteral("bStrikeOut")).toInt());
  f.lColor = m.value(QStringLiteral("lColor")).toInt();
  f.sFaceName = m.value(QStringLiteral("sFaceName")).toString();
  f.bShowColor = qint16(m.value(QStringLiteral("bShowColor")).toInt());
  return f;
}

const bool g_fontConverters = [] {
  QMetaType::registerConverter<SelectedFont, QVariantMap>(fontToMap);
  QMetaType::registerConverter<QVariantMap, SelectedFont>(fontFromMap);
  return true;
}();

// The colour record reaches the main program (the colour pickers' more-colours entry) the
// same way.
const bool g_colourConverters = [] {
  QMetaType::registerConverter<qx::utils::SelectedColor, QVariantMap>([](const qx::utils::SelectedColor& c) {
    return QVariantMap{{QStringLiteral("oSelectedColor"), c.oSelectedColor}, {QStringLiteral("bCanceled"), c.bCanceled}};
  });
  return true;
}();

}  // namespace
