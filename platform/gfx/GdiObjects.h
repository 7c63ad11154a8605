#pragma once
// Drawing objects that callers create and select into a device context: pens (plain and
// extended), brushes and fonts, with the numbers of their styles, and the stock objects.
// Their descriptions can be read back from the handle, as a caller of the old drawing
// model does before it draws.
#include "platform/gfx/ColourRef.h"
#include "platform/gfx/GfxObjectTable.h"

#include <QFont>
#include <QString>

#include <optional>

namespace qx::gfx {

// Pen styles (the low bits of an extended pen's style).
constexpr int PenSolid = 0;
constexpr int PenDash = 1;
constexpr int PenDot = 2;
constexpr int PenDashDot = 3;
constexpr int PenDashDotDot = 4;
constexpr int PenNull = 5;
constexpr int PenInsideFrame = 6;
constexpr int PenUserStyle = 7;
constexpr int PenAlternate = 8;
constexpr int PenStyleMask = 0x0F;
// Further bits of an extended pen's style.
constexpr quint32 PenCosmetic = 0x00000;
constexpr quint32 PenGeometric = 0x10000;
constexpr quint32 PenEndRound = 0x0000;
constexpr quint32 PenEndSquare = 0x0100;
constexpr quint32 PenEndFlat = 0x0200;
constexpr quint32 PenJoinRound = 0x0000;
constexpr quint32 PenJoinBevel = 0x1000;
constexpr quint32 PenJoinMiter = 0x2000;

enum BrushStyle : int { BrushSolid = 0, BrushNull = 1, BrushHatched = 2, BrushPattern = 3 };

enum HatchStyle : int {
  HatchHorizontal = 0,
  HatchVertical = 1,
  HatchForwardDiagonal = 2,   // top left to bottom right
  HatchBackwardDiagonal = 3,  // bottom left to top right
  HatchCross = 4,
  HatchDiagonalCross = 5,
};

struct LogPen {
  int style = PenSolid;
  int width = 0;  // 0 draws one pixel wide
  ColourRef colour = 0;
};

struct LogBrush {
  int style = BrushSolid;
  ColourRef colour = 0;
  int hatch = 0;
};

struct ExtLogPen {
  quint32 style = PenGeometric;  // pen style | cosmetic/geometric | end cap | join
  quint32 width = 1;
  int brushStyle = BrushSolid;
  ColourRef colour = 0;
  int hatch = 0;
};

struct LogFont {
  int height = 0;  // > 0 cell height, < 0 character (em) height, 0 default; in pixels
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 0;  // 0 default, 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 1;
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;
  int pitchAndFamily = 0;
  QString faceName;  // empty = the default face
};

enum class ObjectType { None, Pen, Brush, Font, DeviceContext, Metafile };

enum class StockObject { WhiteBrush, BlackBrush, NullBrush, WhitePen, BlackPen, NullPen, DefaultFont };

Handle createPen(int style, int width, ColourRef colour);
Handle createExtPen(quint32 style, quint32 width, const LogBrush& brush);
Handle createSolidBrush(ColourRef colour);
Handle createHatchBrush(int hatch, ColourRef colour);
Handle createBrush(const LogBrush& brush);
Handle createFont(const LogFont& font);
Handle stockObject(StockObject which);

// Deletes a pen, brush or font. Stock objects are left alone (true). An object that is
// still selected into a device context is not deleted (false), nor is any other kind.
bool deleteObject(Handle object);

ObjectType objectType(Handle handle);

// The description of a pen made by createPen (and of the stock pens); none for extended
// pens, other objects and stale handles.
std::optional<LogPen> logPen(Handle pen);
// The description of a pen made by createExtPen; none otherwise.
std::optional<ExtLogPen> extLogPen(Handle pen);
std::optional<LogBrush> logBrush(Handle brush);
std::optional<LogFont> logFont(Handle font);

// The Qt font that draws a logical font on a pixel surface.
QFont toQFont(const LogFont& font);

}  // namespace qx::gfx
