#pragma once
// Device contexts: handles to drawing targets that carry the selected pen, brush and font
// and the text colours, as the callers' drawing model expects. A target is an image
// (createImageDC), a recording that becomes a metafile (createMetafileDC, Metafile.h) or a
// window's screen, for measuring text (createWindowDC).
// Drawing itself goes through a Surface (Surface.h) or the text functions (TextOutput.h).
#include "platform/gfx/ColourRef.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/GfxObjectTable.h"

#include <QImage>
#include <QPaintDevice>

#include <optional>

namespace qx::gfx {

enum BackgroundMode : int { BackgroundTransparent = 1, BackgroundOpaque = 2 };

// Invalid colour result of the colour setters.
constexpr ColourRef InvalidColour = 0xFFFFFFFFu;

// A context that draws on its own copy of the image (a null image gives 0). Images in
// formats a painter cannot draw on (indexed, monochrome) are converted to 32-bit ARGB.
// Selected at first: the black pen, the white brush and the default font.
Handle createImageDC(const QImage& image);
// A context of a window's screen: text is measured at the window's logical resolution, as
// the window shows it; nothing is drawn through it (a window draws in its own paint event).
// A null window gives 0. The window is not referred to after the call.
Handle createWindowDC(const QPaintDevice* window);

// The image drawn so far; none for other contexts and stale handles.
std::optional<QImage> dcImage(Handle dc);
// Deletes any device context; a recording is discarded. False for other handles.
bool deleteDC(Handle dc);

// Selects a pen, brush or font into the context; returns the handle that was selected
// before in its place, 0 when the context or the object is not valid.
Handle selectObject(Handle dc, Handle object);
// The handle of the selected object of a kind (Pen, Brush or Font); 0 otherwise.
Handle currentObject(Handle dc, ObjectType type);

// Text state; each setter returns the previous value (InvalidColour / 0 on a bad handle).
ColourRef setTextColour(Handle dc, ColourRef colour);
ColourRef setBackgroundColour(Handle dc, ColourRef colour);
int setBackgroundMode(Handle dc, int mode);
ColourRef textColour(Handle dc);
ColourRef backgroundColour(Handle dc);
int backgroundMode(Handle dc);

}  // namespace qx::gfx
