/*
 * Turns plain C++ calls into late-bound calls by member name on the object that
 * CallUtilitiesObject supplies for a ProgID. The work is a lambda run with that object, and its
 * result comes back in an optional whose empty state stands for failure. The connection-string and
 * access functions share two helpers that convert the result and replace the empty state by a
 * default. The font dialog hands the optional on to its caller, and the diagram export replaces it
 * by a status. Nothing is kept here between calls.
 */
#include "native/exports/UtilitiesForwards.h"

#include "native/files/UtilitiesClasses.h"

#include "platform/com/Dispatch.h"

namespace qx::native {

using qx::com::byRef;
using qx::com::call;

namespace {

// A COM boolean as the record holds it.
qint16 comBool(const QVariant& value) { return value.toBool() ? -1 : 0; }

QString text(const char* member, const QVariantList& args = {}) {
  const auto result = CallUtilitiesObject(kAdoUtilitiesProgId, [&](qx::com::Object* ado) {
    // The arguments arrive const, so the call works on its own list and the caller's stays
    // untouched.
    QVariantList values = args;
    return qx::com::call(ado, member, values).toString();
  });
  // A failed call and a member that answers with an empty text look the same from here on.
  return result.value_or(QString());
}

// False means either that the member said no or that it could not be asked; callers cannot tell
// the two apart.
bool flag(const char* member, const QVariantList& args) {
  const auto result = CallUtilitiesObject(kAdoUtilitiesProgId, [&](qx::com::Object* ado) {
    QVariantList values = args;
    return qx::com::call(ado, member, values).toBool();
  });
  return result.value_or(false);
}

}  // namespace

// The keys must stay spelled exactly as in fromVariant: a key that differs is not found there, and
// its field silently keeps an empty value.
QVariantMap FontRecord::toVariantMap() const {
  return {{QStringLiteral("sSelectedFont"), sSelectedFont}, {QStringLiteral("bCanceled"), bCanceled},
          {QStringLiteral("bBold"), bBold},                 {QStringLiteral("bItalic"), bItalic},
          {QStringLiteral("nSize"), nSize},                 {QStringLiteral("bUnderline"), bUnderline},
          {QStringLiteral("bStrikeOut"), bStrikeOut},       {QStringLiteral("lColor"), lColor},
          {QStringLiteral("sFaceName"), sFaceName},         {QStringLiteral("bShowColor"), bShowColor}};
}

// A value that is not a map converts to an empty one and so gives a record of empty fields.
// Booleans are normalised on the way in, so a 1 or true from the dialog is held as -1.
FontRecord FontRecord::fromVariant(const QVariant& value) {
  const QVariantMap map = value.toMap();
  FontRecord r;
  r.sSelectedFont = map.value(QStringLiteral("sSelectedFont")).toString();
  r.bCanceled = comBool(map.value(QStringLiteral("bCanceled")));
  r.bBold = comBool(map.value(QStringLiteral("bBold")));
  r.bItalic = comBool(map.value(QStringLiteral("bItalic")));
  // Narrowed to 16 bits: a size of 12 stays 12, while 70000 would become 4464.
  r.nSize = qint16(map.value(QStringLiteral("nSize")).toInt());
  r.bUnderline = comBool(map.value(QStringLiteral("bUnderline")));
  r.bStrikeOut = comBool(map.value(QStringLiteral("bStrikeOut")));
  r.lColor = map.value(QStringLiteral("lColor")).toInt();
  r.sFaceName = map.value(QStringLiteral("sFaceName")).toString();
  r.bShowColor = comBool(map.value(QStringLiteral("bShowColor")));
  return r;
}

// A cancelled dialog still gives a record, with bCanceled set, so callers have to test both the
// optional and that field. The starting font goes by reference from a local variant; the choice is
// read from the return value alone, and changes made to the variant are dropped.
std::optional<FontRecord> ShowFontPicker(std::int32_t ownerWindow, const FontRecord& startingFont) {
  return CallUtilitiesObject(kCommonDlgProgId, [&](qx::com::Object* dialogs) {
    QVariant starting = startingFont.toVariantMap();
    // Centring 1, not the boolean true (-1): the dialog opens centred on the screen.
    return FontRecord::fromVariant(call(dialogs, "ShowFontDialog", {ownerWindow, byRef(starting), 1}));
  });
}

QString GetConnectionStringODBCDriverName() { return text("QX_ADO_GetConnectionStringODBCDriverName"); }

QString GetConnectionStringProviderTagValueForSQL() {
  return text("QX_ADO_GetConnectionStringProviderTagValueForSQL");
}

QString GetConnectionStringIntegratedSecurityComplete(const QString& providerValue) {
  return text("QX_ADO_GetConnectionStringIntegratedSecurityComplete", {providerValue});
}

bool GetConnectionStringProviderIsSQL(const QString& provider) {
  return flag("QX_ADO_GetConnectionStringProviderIsSQL", {provider});
}

bool SQLExclusiveAccessCheck(const QString& connectionString) {
  return flag("QX_ADO_SQLServerExclusiveAccessCheckConnStr", {connectionString});
}

bool SQLExclusiveAccessCheck2(const QString& connectionString, std::int16_t flags,
                              std::int32_t connectionsToAccept) {
  return flag("QX_ADO_SQLServerExclusiveAccessCheckConnStr2", {connectionString, flags, connectionsToAccept});
}

std::int32_t ExportDiagramImage(DiagramImage kind, std::int32_t diagramId, const char* fileName,
                                std::int32_t* width, std::int32_t* height,
                                std::int32_t maxPixelWidth) {
  constexpr std::int32_t kFailed = 1;
  if (!fileName) return kFailed;
  // SVG has no pixel size, so its callers may pass null for both pointers.
  if (kind != DiagramImage::Svg && (!width || !height)) return kFailed;
  const QString file = QString::fromUtf8(fileName);
  const auto result = CallUtilitiesObject(kUtilitiesProgId, [&](qx::com::Object* utilities) {
    if (kind == DiagramImage::Svg)
      return call(utilities, "QX_DiagramToSVGNoErrStr", {diagramId, file}).toInt();
    const char* member = kind == DiagramImage::Bitmap ? "QX_DiagramToBitmap"
                         : kind == DiagramImage::Jpeg ? "QX_DiagramToJPEGNoErrStr"
                                                      : "QX_DiagramToPNGNoErrStr";
    // The sizes travel in local variants because they go by reference. They are copied back only
    // after the call has returned, so a call that raises leaves the caller's width and height as
    // they were.
    QVariant w = *width;
    QVariant h = *height;
    const std::int32_t status =
        call(utilities, member, {diagramId, file, byRef(w), byRef(h), maxPixelWidth}).toInt();
    *width = w.toInt();
    *height = h.toInt();
    return status;
  });
  // The member's own status passes through unchanged; 1 is put in only when there is none.
  return result.value_or(kFailed);
}

}  // namespace qx::native
