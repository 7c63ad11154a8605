#pragma once
// Text on a device context with its selected font, text colour and background: drawing
// at a reference point (the top left of the text's cell) and measuring. Needs a
// QGuiApplication for the fonts.
#include "platform/gfx/GfxObjectTable.h"

#include <QSize>
#include <QString>

#include <optional>

namespace qx::gfx {

// Draws the text with its cell's top left corner at (x, y); with the opaque background
// mode the cell is first filled with the background colour. False for a bad handle.
bool textOut(Handle dc, int x, int y, const QString& text);
// Width and height of the text's cell in the context's font; none for a bad handle.
std::optional<QSize> textExtent(Handle dc, const QString& text);

}  // namespace qx::gfx
