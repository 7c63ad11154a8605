#pragma once
// Plain entry points to services that live in classes of the utilities library QXUtils: the
// font dialog of QXCommonDlg, the connection-string and exclusive-access checks of
// QX_ADO_Utilities and the diagram image export of QXUtilities. Each creates its object for the
// one call (UtilitiesClasses.h); a class that cannot be created or a call that fails gives the
// empty result ("", false, no font record; 1 for the diagram export).
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qx::native {

// The font record (`SelectedFont` of the utilities library). Booleans are COM booleans
// (true = -1). Across a late-bound call it travels as a QVariantMap keyed by the field names.
struct FontRecord {
  QString sSelectedFont;
  qint16 bCanceled = 0;
  qint16 bBold = 0;
  qint16 bItalic = 0;
  qint16 nSize = 0;
  qint16 bUnderline = 0;
  qint16 bStrikeOut = 0;
  qint32 lColor = 0;
  QString sFaceName;
  qint16 bShowColor = 0;

  QVariantMap toVariantMap() const;
  // Fields missing from the map keep their empty values.
  static FontRecord fromVariant(const QVariant& value);
};

// QXCommonDlg.ShowFontDialog(owner, starting font, centring 1): the record it returns; nullopt
// when the dialog could not be shown (the class missing or the call failed).
std::optional<FontRecord> ShowFontPicker(std::int32_t ownerWindow, const FontRecord& startingFont);

// The members of QX_ADO_Utilities, each on a new instance.
QString GetConnectionStringODBCDriverName();
QString GetConnectionStringProviderTagValueForSQL();
QString GetConnectionStringIntegratedSecurityComplete(const QString& providerValue);
bool GetConnectionStringProviderIsSQL(const QString& provider);
bool SQLExclusiveAccessCheck(const QString& connectionString);
bool SQLExclusiveAccessCheck2(const QString& connectionString, std::int16_t flags,
                              std::int32_t connectionsToAccept);

enum class DiagramImage { Bitmap, Jpeg, Png, Svg };

// The export member of QXUtilities for the kind (QX_DiagramToBitmap, QX_DiagramToJPEGNoErrStr,
// QX_DiagramToPNGNoErrStr, QX_DiagramToSVGNoErrStr): its result; 1 when the file name (for the
// bitmap kinds also width or height) is missing, the class cannot be created or the call
// raised. Width and height are passed by reference (not for SVG).
std::int32_t ExportDiagramImage(DiagramImage kind, std::int32_t diagramId, const char* fileName,
                                std::int32_t* width, std::int32_t* height,
                                std::int32_t maxPixelWidth);

}  // namespace qx::native
