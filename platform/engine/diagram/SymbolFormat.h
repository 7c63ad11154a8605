#pragma once
// The format of a symbol (its font, pen, line ends, fill, size, name label and shadow) taken
// from a symbol, given to others in parts, brought back to its type's look in the metamodel,
// and kept in format files: a small XML file with the look of each symbol type, described in
// docs/format-files.md. The parts beyond SymbolData live among the symbol's fields, the
// diagram's background and grid spacing among the diagram's fields, under the numbers below.
//
//   SymbolFormat f = formatOf(first);           // Copy Style
//   applyFormat(other, f, kFormatFont);          // Apply Font, in a DiagramOps change
//   FormatFile file; QString why;
//   if (!readFormatFile(path, metamodel, &file, &why)) tell(why);  // nothing changed
#include "platform/engine/DiagramDocument.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qx::engine {

class Metamodel;
struct MetaType;

// Symbol fields of the format (text, kept with the diagram).
enum SymbolFormatField : qint32 {
  kFmtFldFillKind = 1100,     // "gradient" or "none"; absent: a plain fill
  kFmtFldFillColour2 = 1101,  // the gradient's second colour, r + 256 g + 65536 b
  kFmtFldShadow = 1102,       // "1": drawn with a shadow
  kFmtFldRotation = 1103,     // 90, 180 or 270 degrees clockwise
  kFmtFldFlip = 1104,         // "h", "v" or "hv"
  kFmtFldLabelPlace = 1105,   // where the name goes: inside, above, below, left, right
};
// Diagram fields of the format.
enum DiagramFormatField : qint32 {
  kFmtFldBackgroundColour = 1150,   // r + 256 g + 65536 b; absent: white
  kFmtFldBackgroundPicture = 1151,  // a PNG picture, base64
  kFmtFldGridSpacing = 1152,        // engine units between grid lines; absent: DiagramOps::kGridSize
  kFmtFldFormat = 1153,             // the format file loaded into the diagram (its XML)
};

// The largest background picture a diagram keeps (the PNG, before base64).
inline constexpr qint64 kMaxBackgroundBytes = 2 * 1024 * 1024;

enum class FillKind { Solid, Gradient, None };
enum class LabelPlace { Default, Inside, Above, Below, Left, Right };

// The parts of a format that a command gives on.
enum FormatPart : qint32 {
  kFormatFont = 1,
  kFormatColours = 2,  // pen, fill and text colours, the fill's kind
  kFormatLineStyle = 4,  // the pen's dash and width, arrowheads
  kFormatSize = 8,
  kFormatTextPosition = 16,
  kFormatShadow = 32,
  kFormatAll = 63,
};

struct SymbolFormat {
  SymbolFont font;
  SymbolColour fontColour;
  SymbolColour pen;
  qint32 penStyle = 0;  // SymPenStyle: dash in the low four bits, width above
  bool fromArrow = false, toArrow = false;
  SymbolColour fill;
  FillKind fillKind = FillKind::Solid;
  qint32 fillColour2 = 0xFFFFFF;
  qint32 width = 0, height = 0;  // 0 for lines
  LabelPlace labelPlace = LabelPlace::Default;
  qint32 textAlign = 0;  // 1 left, 2 centre, 4 right, 0 the type's
  bool shadow = false;
  friend bool operator==(const SymbolFormat&, const SymbolFormat&) = default;
};

// The pen's width (1 to 4) and dash (0 solid .. 5 none) in a SymPenStyle and back.
qint32 penWidthOf(qint32 penStyle);
qint32 penStyleOf(qint32 dash, qint32 width);

SymbolFormat formatOf(const DiagramSymbol& symbol);
// The look of a new symbol of the type.
SymbolFormat typeFormat(const MetaType& type);
// Gives the symbol the parts of the format. The font goes to every text part that has a font
// of its own; a size keeps the node's centre and is left out for lines.
void applyFormat(DiagramSymbol& symbol, const SymbolFormat& format, qint32 parts);
// The parts back to the type's look; with kFormatAll rotation and flipping go too.
void resetFormat(DiagramSymbol& symbol, const MetaType& type, qint32 parts);

// Colours as a file writes them: "#rrggbb" (the store keeps r + 256 g + 65536 b).
QString storeColourName(qint32 value);
bool parseStoreColour(const QString& text, qint32* value);

QString labelPlaceName(LabelPlace place);
LabelPlace labelPlaceNamed(const QString& name, bool* ok = nullptr);
FillKind fillKindOf(const DiagramSymbol& symbol);
LabelPlace labelPlaceOf(const DiagramSymbol& symbol);

// A format file: the look of each symbol type it names, by type number.
struct FormatFile {
  QMap<qint32, SymbolFormat> types;
};
inline constexpr qint64 kMaxFormatFileBytes = 256 * 1024;
inline constexpr qsizetype kMaxFormatTypes = 1000;

// Reads a format file's text: refused, with the reason, for anything but the documented form
// (a DTD or entity, a type the metamodel lacks or one named twice, a value out of its range, a
// file beyond kMaxFormatFileBytes or kMaxFormatTypes types).
bool parseFormatFile(const QByteArray& xml, const Metamodel& metamodel, FormatFile* file, QString* reason);
bool readFormatFile(const QString& path, const Metamodel& metamodel, FormatFile* file, QString* reason);
QByteArray formatFileText(const FormatFile& file, const Metamodel& metamodel);
// The look of each symbol type of the diagram: the first of the symbols listed in `first`
// of that type, else the first of the type in the diagram.
FormatFile diagramFormat(const DiagramDocument& document, const QList<qint32>& first = {});

}  // namespace qx::engine
