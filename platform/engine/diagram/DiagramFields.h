#pragma once
// Diagram fields (DGMFLD) and symbol fields (SYMBOLFIELD) as the engine calls read and write
// them: as text in the codings the object model uses (decimal numbers, "x y" pairs, "0x"
// hex, truth texts). Fields the store keeps in columns (names, ids, types, geometry, styles,
// fonts, arrows) are served from there; any other field number is kept as the text written.
#include "platform/engine/DiagramDocument.h"

namespace qx::engine {

class Metamodel;
struct OpenDiagram;

enum DiagramFieldId : qint32 {
  kDiagFldGraphName = 0, kDiagFldDdIdentity = 2, kDiagFldUsedEntCount = 10, kDiagFldGraphType = 11,
  kDiagFldReadOnly = 12, kDiagFldAuditId = 13, kDiagFldQxIdentity = 14, kDiagFldQxLock = 15, kDiagFldMajorType = 16,
  kDiagFldMajorTypeNumber = 17, kDiagFldQxName = 18, kDiagFldQxNumber = 19, kDiagFldQxType = 20,
  kDiagFldQxTypeNumber = 21, kDiagFldUpdateDate = 22, kDiagFldUpdateTime = 23, kDiagFldBackgroundColor = 43,
  kDiagFldBackgroundColorOn = 44, kDiagFldIsHierarchy = 42,
};

enum SymbolFieldId : qint32 {
  kSymFldType = 0, kSymFldLoc = 2, kSymFldSize = 3, kSymFldNature = 4, kSymFldNewType = 6, kSymFldFromCardinalityFlags = 7,
  kSymFldFromArrowFlag = 8, kSymFldToCardinalityFlags = 9, kSymFldToArrowFlag = 10, kSymFldToTunnelFlag = 11,
  kSymFldPenStyle = 12, kSymFldFontName = 14, kSymFldFontHeight = 15, kSymFldFontFlags = 16, kSymFldTextFlags = 18,
  kSymFldNameSize = 19, kSymFldNameLoc = 20, kSymFldDescSize = 21, kSymFldDescLoc = 22, kSymFldName = 23,
  // The symbol's property "Description" (a heat-map legend row keeps its analytic's name there).
  kSymFldDescription = 24,
  kSymFldOrder = 33, kSymFldUpdateDate = 40, kSymFldAuditId = 41, kSymFldDdIdentity = 42, kSymFldUpdateDateIntl = 43,
  kSymFldUpdateTimeIntl = 44, kSymFldLineStyle = 51, kSymFldMajorType = 79, kSymFldMajorTypeNumber = 80,
  kSymFldTypeName = 81, kSymFldFromCardNumber = 83, kSymFldToCardNumber = 85, kSymFldHasFromArrow = 86,
  kSymFldHasToArrow = 87, kSymFldHasFromTunnel = 88, kSymFldHasToTunnel = 89, kSymFldStartLoc = 92,
  kSymFldEndLoc = 93, kSymFldHidden = 118, kSymFldHasDspMode = 120, kSymFldWDspMode = 121, kSymFldDwDspMode = 122,
  kSymFldFontNameForName = 126, kSymFldFontHeightForName = 127, kSymFldFontFlagsForName = 128,
  kSymFldFontNameForGC = 129, kSymFldFontHeightForGC = 130, kSymFldFontFlagsForGC = 131,
  kSymFldFontNameForOther = 132, kSymFldFontHeightForOther = 133, kSymFldFontFlagsForOther = 134,
  kSymFldDwDspMode2 = 138,
  // The GUID of the symbol's item, "{...}" (also before the symbol is first stored).
  kSymFldGuidForEncyComp = 124,
  // The symbol's kind as flags: 1 a line, 2 a node ("0x" and four hexadecimal digits).
  kSymFldFlags = 100,
};

// "0x" + upper-case hex without leading zeros (19 -> "0x13", 0 -> "0x0").
QString hexField(qint32 value);
// "0x" + at least four upper-case hex digits of the 16-bit value (-1 -> "0xFFFF").
QString hexWordField(qint32 value);
// Reads hex with "0x", "0X" or no prefix; false for anything else.
bool parseHexField(const QString& text, qint32* value);
// A font height or flags field: "0x" hex as the object model writes it, else a decimal
// number (a height in tenths of a point may carry a decimal point), rounded; false for
// anything else or a value outside 16 bits.
bool parseFontNumberField(const QString& text, qint32* value);
bool isTrueFieldText(const QString& text);

// The field of an open diagram. Unknown numbers below 50 read as stored ("" when unset);
// numbers outside 0..49 are InvalidValue.
bool diagramFieldText(const OpenDiagram& diagram, const Metamodel& metamodel, qint32 field, QString* text,
                      Error* err = nullptr);
// Writes a diagram field: the name (0, 18) renames the diagram; identity, type, audit and
// date fields are NotPermitted; others are kept as written.
bool setDiagramFieldText(OpenDiagram& diagram, qint32 field, const QString& text, Error* err = nullptr);

// The field of a symbol of the document.
bool symbolFieldText(const DiagramDocument& document, const DiagramSymbol& symbol, const Metamodel& metamodel,
                     qint32 field, QString* text, Error* err = nullptr);
// Writes a field into the symbol (a copy the caller then stores through DiagramOps::change).
// Badly coded values are InvalidValue and change nothing.
bool setSymbolFieldText(DiagramSymbol& symbol, qint32 field, const QString& text, Error* err = nullptr);

// The rectangle of a symbol's name label: the stored one, or by default centred inside the
// node (below it for nodes that show their name outside, at the middle of a line).
QRect nameRect(const DiagramSymbol& symbol, bool nameInside);

}  // namespace qx::engine
