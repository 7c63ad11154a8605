// QXUtilities: diagram image export. The running program draws: each member attaches to it
// through "QXModeler.Application" and its IQXImf object (by member name, also from another
// process), lets the engine measure and render the diagram, and checks what was written.
// DGX diagrams come from their stored drawing rendition instead. JPEG and PNG are converted
// from a temporary bitmap by the conversion library pixconv.
#include "utils/general/QXUtilities.h"

#include "utils/files/QX_File_Utils.h"
#include "utils/files/StdPicture.h"
#include "utils/general/QXEnums.h"
#include "utils/pictures/DiagramImages.h"
#include "utils/pictures/HotspotMap.h"
#include "utils/windows/UiResources.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/win/Folders.h"
#include "platform/xml/Document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

namespace qx::utils {
namespace {

// Used by DiagramReach::attach for the bitmap and SVG exports alike, so both reach the same
// running program.
const QString kApplicationProgId = QStringLiteral("QXModeler.Application");

// Applies when a caller leaves the width out or passes an empty value. It limits the width alone;
// the height follows from the diagram's proportions.
constexpr qint32 kDefaultMaxPixelWidth = 1024;
constexpr qint32 IME_OK = 0;
// The one failure code that makes CreateDiagramBitmapFile try again with a smaller bitmap; other
// failure codes end the export.
constexpr qint32 IME_BITMAPTOOBIG = 171;
// Margin around the diagram's content, in engine units.
constexpr qint32 kMargin = 50;
// Most pixels the engine renders in one bitmap.
constexpr qint64 kPixelCap = 4194200;
// Below this many pixels the shrinking stops.
constexpr qint64 kSmallestBitmap = 1000;
// Stored DGX sizes are tenths of a millimetre: 5.67 twips each.
constexpr double kTwipsPerDgxUnit = 5.67;

// The numbers from here on are ids of text resources. The XPath and the attribute name that
// diagramToSvg searches with are looked up the same way, so changing those resources changes which
// SVG errors are found.
constexpr qint32 kConversionFailedText = 41149;  // {0}: the format word
constexpr qint32 kConversionErrorText = 17068;   // {0}: the library's own text
constexpr qint32 kSvgErrorHeading = 17065;       // {0} diagram, {1} type, {2} file
constexpr qint32 kSvgErrorXPath = 56085;
constexpr qint32 kSvgErrorAttribute = 55351;

using qx::com::ObjectRef;

// Inside this namespace the name hides the C library's round, so unqualified calls get the VB
// conversion rule and a qint32 result.
qint32 round(double v) { return qint32(qx::vb::Round(v)); }

// An argument counts as left out when it is marked missing or is an invalid QVariant; a given 0 is
// kept and does not turn into the fallback.
qint32 optionalLong(const QVariant& v, qint32 fallback) {
  return qx::com::isMissing(v) || !v.isValid() ? fallback : qx::vb::CLng(v);
}

bool optionalBool(const QVariant& v, bool fallback) {
  return qx::com::isMissing(v) || !v.isValid() ? fallback : qx::vb::CBool(v);
}

// A null pointer stands for an output the caller did not ask for, which lets the short overloads
// share one implementation with the long ones.
void setOutput(QVariant* out, const QVariant& value) {
  if (out) *out = value;
}

// The list is passed by reference because engine members answer through their arguments: callers
// read the results back out of the same list after the call. The return value is the engine's
// status code.
qint32 imfCall(const ObjectRef& imf, const char* member, QVariantList& args) {
  return qx::vb::CLng(qx::com::call(imf, member, args));
}

// Failure to delete is ignored, since a leftover temporary file must not change an export's
// result. An empty name stands for "no file was made".
void removeQuietly(const QString& file) {
  if (!file.isEmpty()) QFile::remove(file);
}

// The running program's objects for one diagram (steps shared by the bitmap and SVG roads).
struct DiagramReach {
  // The members are filled in order: attach() sets the first three, reachDiagram() the rest.
  // handle stays 0 for a DGX diagram, and openedHere records whether finish() has a window to
  // hide.
  qx::com::Ptr<qx::com::Object> application;
  ObjectRef imf;
  ObjectRef encyclopedia;
  ObjectRef diagram;
  bool dgx = false;
  bool openedHere = false;
  qint32 handle = 0;

  // The application, its IQXImf object and the open encyclopedia; false when one is missing.
  bool attach() {
    // Each object is obtained from the one before it, so the first missing link ends the attempt.
    // Errors raised by the calls are left to the caller's handlers.
    application = qx::com::tryCreateObject(kApplicationProgId);
    if (!application) return false;
    imf = qx::com::toObjectRef(qx::com::call(application, "Interface", {QStringLiteral("IQXIMF")}));
    if (imf.isNothing()) return false;
    encyclopedia = qx::com::toObjectRef(qx::com::get(application, "Encyclopedia"));
    return !encyclopedia.isNothing();
  }

  // The diagram wrapper, its kind, and for an ordinary diagram its engine handle (opening its
  // window when it was not open).
  void reachDiagram(qint32 ddId) {
    // The setting is read before the lookup and put back after it, so that fetching the diagram
    // leaves the user's program with the read-only mode it had.
    const QVariant readOnly = qx::com::get(encyclopedia, "OpenObjectsAsReadOnly");
    QVariant id = ddId;
    diagram = qx::com::toObjectRef(qx::com::call(encyclopedia, "GetDiagramById", {qx::com::byRef(id)}));
    qx::com::put(encyclopedia, "OpenObjectsAsReadOnly", readOnly);
    // Error 91 is VB's "object variable not set". The exporters catch it and return their current
    // status: 2 from diagramToBitmap, 1 from diagramToSvg.
    if (diagram.isNothing()) throw qx::com::ComError(91);
    // The second element is an output: it starts at 0 and the engine sets it to a nonzero value
    // for a DGX type.
    QVariantList vox{qx::vb::CLng(qx::com::get(diagram, "QXType")), 0};
    imfCall(imf, "QXIsThisaVOXDiagramType", vox);
    dgx = qx::vb::CLng(vox[1]) != 0;
    // A DGX diagram is drawn from its stored files, so no window is shown and no handle is fetched
    // for it.
    if (dgx) return;
    // A handle of 0 means the diagram has no open window. Show opens one, and the flag makes
    // finish() hide it again; a window that the user already had open is left alone.
    if (qx::vb::CLng(qx::com::get(diagram, "Handle")) == 0) {
      qx::com::call(diagram, "Show");
      openedHere = true;
    }
    // Read again after Show, because the value tested above was 0 when the window had to be
    // opened.
    handle = qx::vb::CLng(qx::com::get(diagram, "Handle"));
  }

  // Closes again a diagram window this run opened.
  void finish() {
    // Clearing the flag afterwards makes a second call do nothing. The diagram reference is kept,
    // so diagramToSvg can still ask for its name after this.
    if (openedHere && !diagram.isNothing()) qx::com::call(diagram, "Hide");
    openedHere = false;
  }
};

// What was actually rendered: width and height are pixels, the four edges are engine units with
// the margin included, and scale is pixels per engine unit. CreateDiagramBitmapFile fills it by
// position, so the order of the members matters.
struct BitmapExtent {
  qint32 width = 0;
  qint32 height = 0;
  qint32 left = 0;
  qint32 top = 0;
  qint32 right = 0;
  qint32 bottom = 0;
  double scale = 1.0;
};

// The 16-bit little-endian value at the offset.
quint16 word(const QByteArray& bytes, int at) {
  // The casts to quint8 stop a byte of 128 or more from being sign-extended. Bytes 0x90 0x01 give
  // 0x0190, which is 400.
  return quint16(quint8(bytes[at])) | quint16(quint16(quint8(bytes[at + 1])) << 8);
}

// An ordinary diagram rendered by the engine into a bitmap file no wider than maxWidth.
bool CreateDiagramBitmapFile(const ObjectRef& imf, qint32 handle, const QString& fileName, qint32 maxWidth,
                             BitmapExtent& out) {
  // Measures the diagram, picks a pixel size, renders, and then checks the written file, because a
  // success code alone does not prove there is a picture. out is assigned only when every step has
  // succeeded.
  if (handle == 0 || imf.isNothing()) return false;
  // Removing an older file first ensures that the check at the end looks at this run's output and
  // not at a leftover.
  if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) return false;

  // The four zeros are places for the engine's answers: left, top, right and bottom of the
  // content.
  QVariantList geometry{handle, 0, 0, 0, 0};
  if (imfCall(imf, "QXGetDiagramGeometry", geometry) != IME_OK) return false;
  // The margin may not push the origin below zero: content starting at 30 gives 0, content
  // starting at 200 gives 150. The right and bottom edges have no such limit.
  const qint32 left = std::max(qx::vb::CLng(geometry[1]) - kMargin, 0);
  const qint32 top = std::max(qx::vb::CLng(geometry[2]) - kMargin, 0);
  const qint32 right = qx::vb::CLng(geometry[3]) + kMargin;
  const qint32 bottom = qx::vb::CLng(geometry[4]) + kMargin;

  const double w = double(right) - left;
  const double h = double(bottom) - top;
  // Diagrams are shrunk to the width limit but never enlarged. With maxWidth 1024, an extent 2048
  // wide and 1000 high gets scale 0.5 and 1024 by 500 pixels; one 800 wide keeps scale 1.
  double scale = w > maxWidth ? double(maxWidth) / w : 1.0;
  qint32 pw = round(w * scale);
  qint32 ph = round(h * scale);
  // Captures by reference, so each call uses the current pw and ph. The extent in engine units is
  // the same on every try; only the pixel size changes.
  auto render = [&] {
    QVariantList args{handle, left, top, right, bottom, pw, ph, fileName};
    return imfCall(imf, "QXCreateDiagramBitMap", args);
  };
  qint32 rc = render();
  if (rc == IME_BITMAPTOOBIG) {
    if (qint64(pw) * ph > kPixelCap && pw > 0) {
      // Solves for the width r at which r times r * ph / pw equals the cap, keeping the
      // proportions. For 1024 by 16384 the ratio is 16, r is about 511.99, and flooring gives 511
      // by 8191, or 4185601 pixels, just under the cap.
      const double r = std::sqrt(double(kPixelCap) / (double(ph) / double(pw)));
      const qint32 newHeight = qint32(std::floor(r * ph / pw));
      const qint32 newWidth = qint32(std::floor(r));
      pw = newWidth;
      ph = newHeight;
      // The extent stays; the bitmap is narrower, so the scale follows its width.
      if (w > 0) scale = double(pw) / w;
      rc = render();
    }
    // Reached when the bitmap was within the cap from the start or the capped size was refused
    // too. Each round takes 5 percent off the scale and derives both sides from the unchanged
    // extent, so rounding errors do not add up: 800 by 600 at scale 1 becomes 760 by 570.
    while (rc == IME_BITMAPTOOBIG) {
      scale *= 0.95;
      pw = round(w * scale);
      ph = round(h * scale);
      rc = render();
      // Tested after rendering, so a size below the limit still gets one try. If that try is
      // refused as well, rc keeps the error and the function returns false below.
      if (qint64(pw) * ph < kSmallestBitmap) break;
    }
  }
  if (rc != IME_OK) return false;

  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(27);
  // In a BMP file the width starts at byte 18 and the height at byte 22, so 24 bytes are needed
  // before both low halves can be read.
  if (file.size() <= 26 || head.size() < 24) return false;
  // The low halves of the header's width and height: 1 x 1 is the image of an empty diagram.
  if (word(head, 18) == 1 && word(head, 22) == 1) return false;
  out = {pw, ph, left, top, right, bottom, scale};
  return true;
}

// The diagram's stored file with the extension replaced ("x.dgx" -> "x.U2"), copied out of the
// repository's file store into a temporary file; the temporary file's name, or none.
std::optional<QString> exportStoredCompanion(const ObjectRef& imf, const ObjectRef& diagram, const QString& extension) {
  // On success the caller owns the temporary file and must delete it; when the engine's export
  // fails it is deleted here. Both DGX readers use this, one for the companion document and one
  // for the drawing.
  const QString dgxName = qx::vb::CStr(qx::com::call(diagram, "GetProperty", {QStringLiteral("DGX File Name")}));
  if (!dgxName.right(4).toLower().endsWith(QLatin1String(".dgx"))) return std::nullopt;
  // Cuts the three letters and keeps the dot, so "PLAN.DGX" with "WMF" becomes "PLAN.WMF". The
  // test above ignores case, and the stem keeps its own.
  const QString stored = dgxName.left(dgxName.size() - 3) + extension;
  QX_File_Utils files;
  const QString temporary = files.QX_File_GetTempFile(QDir::tempPath(), extension, 0, false, false);
  if (temporary.isEmpty()) return std::nullopt;
  QVariantList args{stored, temporary};
  if (imfCall(imf, "QXFileExport", args) != IME_OK) {
    removeQuietly(temporary);
    return std::nullopt;
  }
  return temporary;
}

// Any exception on the way counts as "no companion document". The caller then leaves the DGX road
// without a bitmap and reports status 2.
bool LoadDgxU2Document(const ObjectRef& imf, const ObjectRef& diagram, qx::xml::Document& document) {
  try {
    const std::optional<QString> temporary = exportStoredCompanion(imf, diagram, QStringLiteral("U2"));
    if (!temporary) return false;
    document.load(*temporary);
    removeQuietly(*temporary);
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// The drawing's size in twips from the companion document's "Size" ("width height").
bool ReadDgxSize(const qx::xml::Document& document, qint32& width, qint32& height) {
  // Looks at the first child of the first "u2" element and needs at least two blank-separated
  // numbers in its attribute. A missing node, an empty value or a single number gives false.
  try {
    const qx::xml::Node u2 = document.selectSingleNode(QStringLiteral("//u2"));
    if (!u2) return false;
    const qx::xml::Node size = u2.firstChild();
    if (!size) return false;
    const QString value = size.getAttribute(QStringLiteral("Size"));
    if (value.isEmpty()) return false;
    const QStringList parts = value.split(u' ');
    if (parts.size() < 2) return false;
    // "2100 2970" gives 2100 * 5.67 = 11907 twips across and 16839.9, rounded to 16840, down.
    width = round(qx::vb::CDbl(parts[0]) * kTwipsPerDgxUnit);
    height = round(qx::vb::CDbl(parts[1]) * kTwipsPerDgxUnit);
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// The stored drawing rendition (".WMF": a recorded picture) drawn into a bitmap of the given
// size in twips.
bool RenderDgxBitmapFile(const ObjectRef& imf, const ObjectRef& diagram, qint32 width, qint32 height,
                         const QString& fileName) {
  try {
    const std::optional<QString> temporary = exportStoredCompanion(imf, diagram, QStringLiteral("WMF"));
    if (!temporary) return false;
    const qx::com::Ptr<StdPicture> picture = loadPictureFile(*temporary);
    // Deleted as soon as it has been loaded, so the early returns below leave no temporary file
    // behind.
    removeQuietly(*temporary);
    if (!picture) return false;
    const QSize box(qx::ui::pixelsX(width), qx::ui::pixelsY(height));
    // A size that comes to no pixels in either direction is refused here, before an image is made
    // from it.
    if (box.isEmpty()) return false;
    QImage image(box, QImage::Format_RGB32);
    // A new QImage has undefined contents. The fill also supplies the background wherever the
    // drawing paints nothing.
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image is saved; a painter must not be active
      // on an image that is being written out.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      if (picture->Type() == StdPicture::PICTYPE_ENHMETAFILE) {
        const QPicture drawing = picture->picture();
        const QRect bounds = drawing.boundingRect();
        // An empty drawing would make the scale factors divide by zero. It is skipped, and the
        // white bitmap is saved as it is.
        if (!bounds.isEmpty()) {
          // The translation is set after the scale and so acts in the drawing's own units. Bounds
          // at (10, 20) sized 200 by 100 in a box of 400 by 300 get factors 2 and 3: (10, 20)
          // lands on (0, 0) and (210, 120) on (400, 300). Each axis has its own factor, so the
          // drawing fills the box.
          painter.scale(double(box.width()) / bounds.width(), double(box.height()) / bounds.height());
          painter.translate(-bounds.topLeft());
          painter.drawPicture(0, 0, drawing);
        }
      } else {
        painter.drawImage(QRect(QPoint(0, 0), box), picture->image());
      }
    }
    return image.save(fileName, "BMP");
  } catch (const qx::com::ComError&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// The overloads below fill this by position, as in {&width, &height}, and the pointers not named
// stay null. Reordering the members would silently send results to the wrong arguments.
struct BitmapOutputs {
  QVariant* width = nullptr;
  QVariant* height = nullptr;
  QVariant* left = nullptr;
  QVariant* top = nullptr;
  QVariant* right = nullptr;
  QVariant* bottom = nullptr;
  QVariant* scale = nullptr;
};

// Returns 0 for a written bitmap, 1 when the running program could not be reached and 2 for a
// failure after that. status is raised before each stage begins, so the handlers at the end can
// return it without knowing what failed.
qint32 diagramToBitmap(qint32 ddId, const QString& fileName, qint32 maxWidth, bool hotspotMap,
                       const BitmapOutputs& out) {
  qint32 status = 1;
  DiagramReach reach;
  try {
    if (!reach.attach()) return status;
    status = 2;
    reach.reachDiagram(ddId);
    qint32 pixelWidth = 0;
    qint32 pixelHeight = 0;
    bool ok = false;
    if (!reach.dgx) {
      BitmapExtent extent;
      ok = CreateDiagramBitmapFile(reach.imf, reach.handle, fileName, maxWidth, extent);
      if (ok) {
        pixelWidth = extent.width;
        pixelHeight = extent.height;
        // The edges are reported in engine units for an ordinary diagram; together with the scale
        // they let a caller map diagram positions to pixels.
        setOutput(out.left, extent.left);
        setOutput(out.top, extent.top);
        setOutput(out.right, extent.right);
        setOutput(out.bottom, extent.bottom);
        setOutput(out.scale, extent.scale);
        // Runs before finish() because it reads the diagram through its open handle. It gets the
        // extent and scale really used, after any shrinking, so that the areas match the bitmap. A
        // map that cannot be written does not fail the export.
        if (hotspotMap)
          WriteHotspotMap(reach.handle, fileName, extent.left, extent.top, extent.right, extent.bottom, extent.scale,
                          reach.imf);
      }
    } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      // The stored drawing is drawn here, with its texts: that needs the fonts and screens of a
      // GUI application, which a plain native caller has not made. The road fails at once.
      ok = false;
    } else {
      // The size comes from one stored companion and the drawing from another. The hotspotMap flag
      // has no effect on this road.
      qx::xml::Document u2 = qx::xml::Document::create();
      if (LoadDgxU2Document(reach.imf, reach.diagram, u2)) {
        qint32 width = 0;
        qint32 height = 0;
        const bool sized = ReadDgxSize(u2, width, height);
        const double twipsX = qx::ui::twipsPerPixelX();
        const double twipsY = qx::ui::twipsPerPixelY();
        // Twips become pixels by dividing: at 15 twips per pixel, 11907 twips are 793.8, so 794
        // pixels.
        pixelWidth = round(width / twipsX);
        pixelHeight = round(height / twipsY);
        // The same rule as for ordinary diagrams, shrinking but never enlarging: 2048 by 1000
        // pixels with a limit of 1024 become 1024 by 500.
        if (pixelWidth > maxWidth) {
          const double scale = double(maxWidth) / pixelWidth;
          setOutput(out.scale, scale);
          pixelWidth = maxWidth;
          pixelHeight = round(pixelHeight * scale);
        }
        // RenderDgxBitmapFile takes twips, so the limited pixel size is converted back. The right
        // and bottom edges reported for a DGX diagram are therefore twips that match the final
        // bitmap, with the origin at 0.
        width = round(twipsX * pixelWidth);
        height = round(twipsY * pixelHeight);
        setOutput(out.left, 0);
        setOutput(out.top, 0);
        setOutput(out.right, width);
        setOutput(out.bottom, height);
        // Without a readable size the drawing is not attempted, and the run ends with status 2.
        ok = sized && RenderDgxBitmapFile(reach.imf, reach.diagram, width, height, fileName);
      }
    }
    // Comes before the result is tested, so a window opened for this run is hidden after a failed
    // rendering too.
    reach.finish();
    if (!ok) return status;
    // Width and height are handed out only once the bitmap has been written.
    setOutput(out.width, pixelWidth);
    setOutput(out.height, pixelHeight);
    return 0;
  } catch (const qx::com::ComError&) {
    return status;
  } catch (const std::exception&) {
    return status;
  }
}

using VersionFn = qint16 (*)();
using ConvertFn = qint32 (*)(const char*, const char*, qint32, char*, qint32);

// Writes a temporary bitmap, has the library convert it and moves the hotspot map along. Returns 0
// on success, 1 when the library cannot be used, 2 when no bitmap was made, 3 when the conversion
// step raised an error and 4 when the library reported a failed conversion. errorMessage is filled
// for 4 and is otherwise an empty string.
qint32 diagramToConverted(QXUtilities& self, bool png, qint32 ddId, const QString& fileName, QVariant& width,
                          QVariant& height, const QVariant& maxWidth, QVariant& errorMessage) {
  errorMessage = QString();
  qint32 status = 1;
  QString temporary;
  try {
    // Asks for the version first so that an unusable library is noticed before the diagram is
    // opened and rendered. A failure to bind that arrives as an exception also ends with status 1.
    if (pixconvLibrary().function<VersionFn>("Version")() == 0) return status;
    status = 2;
    QX_File_Utils files;
    const QString folder = files.QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder, false);
    QString name;
    if (qx::win::GetTempFileName(folder, QStringLiteral("qx"), 0, &name) != 0)
      temporary = self.QXCStringToVBString(name);
    QVariant max = maxWidth;
    // Goes through the public member with a width limit, which also writes a hotspot map beside
    // the temporary bitmap for an ordinary diagram.
    if (self.QX_DiagramToBitmap(ddId, temporary, width, height, max) != 0) {
      removeQuietly(temporary);
      return status;
    }
    status = 3;
    const ConvertFn convert = pixconvLibrary().function<ConvertFn>(png ? "BmpToPNG_ReturnError" : "BmpToJpeg_ReturnError");
    // The library is told 999 of the 1000 bytes, so the last one stays zero and the text read back
    // below is always terminated.
    QByteArray buffer(1000, '\0');
    // The encoded names are temporaries that live until the end of this full expression, so their
    // pointers hold for the call and must not be kept beyond it.
    const qint32 rc = convert(QFile::encodeName(temporary).constData(), QFile::encodeName(fileName).constData(), 0,
                              buffer.data(), 999);
    removeQuietly(temporary);
    // The library's convention is the reverse of this module's: 0 means failure here.
    if (rc == 0) {
      status = 4;
      QString message = formatLocalString(kConversionFailedText, {png ? QStringLiteral("PNG") : QStringLiteral("JPG")});
      const QString text = QString::fromLocal8Bit(buffer.constData());
      // The library's own text is added only when it gave one; otherwise the message just names
      // the format.
      if (!text.isEmpty()) message += formatLocalString(kConversionErrorText, {text});
      errorMessage = message;
      return status;
    }
    // The map beside the temporary bitmap goes beside the image; an older one stays.
    const QString temporaryMap = hotspotMapName(temporary);
    // QFile::copy does not overwrite an existing target. A DGX diagram has no map, so the copy
    // finds no source and the export still succeeds.
    QFile::copy(temporaryMap, hotspotMapName(fileName));
    removeQuietly(temporaryMap);
    return 0;
  } catch (const qx::com::ComError&) {
    return status;
  } catch (const std::exception&) {
    return status;
  }
}

// Returns 0 when the file holds no error marks, 1 when the diagram cannot be reached or is a DGX
// diagram, 2 when the engine's export raises an error, and 3 when the file cannot be opened or
// contains error marks.
qint32 diagramToSvg(qint32 ddId, const QString& fileName, QVariant& errorMessage) {
  errorMessage = QString();
  qint32 status = 1;
  DiagramReach reach;
  try {
    if (!reach.attach()) return status;
    reach.reachDiagram(ddId);
    // The SVG road needs an engine handle, which a DGX diagram does not have. No window was opened
    // for it, so there is nothing to hide.
    if (reach.dgx) return status;
    status = 2;
    QVariantList args{reach.handle, fileName};
    // The call's return value is not used; the outcome is judged from the file itself, where the
    // engine leaves its complaints as marked elements.
    qx::com::call(reach.imf, "QXDiagramToSVG", args);
    reach.finish();
    status = 3;
    QFile file(fileName);
    // Error 53 is VB's "file not found". It does not leave this function: the handler below turns
    // it into status 3.
    if (!file.open(QIODevice::ReadOnly)) throw qx::com::ComError(53);
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    qx::xml::Document document = qx::xml::Document::create();
    QString message;
    if (document.loadXML(text)) {
      const qx::xml::NodeList marks = document.selectNodes(localString(kSvgErrorXPath));
      const QString attribute = localString(kSvgErrorAttribute);
      for (int i = 0; i < marks.length(); ++i) {
        // The heading is written with the first mark, so a file without marks leaves the message
        // empty. Marks "A" and "B" give the heading, "A" and "B" on three lines.
        if (!message.isEmpty()) {
          message += QStringLiteral("\r\n");
        } else {
          message = formatLocalString(kSvgErrorHeading, {qx::com::get(reach.diagram, "Name"),
                                                         qx::com::get(reach.diagram, "TypeName"), fileName}) +
                    QStringLiteral("\r\n");
        }
        message += marks.item(i).getAttribute(attribute);
      }
    }
    errorMessage = message;
    // status is 3 at this point, and the text in errorMessage tells error marks apart from an
    // unreadable file, which leaves it empty.
    return message.isEmpty() ? 0 : status;
  } catch (const qx::com::ComError&) {
    return status;
  } catch (const std::exception&) {
    return status;
  }
}

}  // namespace

// Each call returns the same object, so a test that binds another file through it changes what the
// exports use. It is allocated and not freed, which keeps it usable while other static objects are
// destroyed at exit.
DeclaredLibrary& pixconvLibrary() {
  static DeclaredLibrary* library = new DeclaredLibrary(QStringLiteral("libpixconv.so"));
  return *library;
}

// ---- bitmap

qint32 QXUtilities::QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName) {
  // One overload exists for each number of trailing arguments given. The empty braces leave every
  // output pointer null, so the results are computed and dropped, while the map is still written.
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {});
}
qint32 QXUtilities::QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth) {
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {&r_lngWidth});
}
qint32 QXUtilities::QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                       QVariant& r_lngHeight) {
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {&r_lngWidth, &r_lngHeight});
}
qint32 QXUtilities::QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                       QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  // From here the call passes through QX_DiagramToBitmap2 and QX_DiagramToBitmap3, where a missing
  // width limit is replaced by the default.
  return QX_DiagramToBitmap2(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, true);
}

qint32 QXUtilities::QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName) {
  // The short forms go back to QX_DiagramToBitmap, and its longest form goes to the six-argument
  // form here. Keep that split when changing either, or the two could call each other without end.
  return QX_DiagramToBitmap(v_lngDDID, v_strFileName);
}
qint32 QXUtilities::QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth) {
  return QX_DiagramToBitmap(v_lngDDID, v_strFileName, r_lngWidth);
}
qint32 QXUtilities::QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight) {
  return QX_DiagramToBitmap(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight);
}
qint32 QXUtilities::QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  return QX_DiagramToBitmap2(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, true);
}
qint32 QXUtilities::QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap) {
  // Takes the extent and scale that the longer member reports; this member has no arguments for
  // them, so they are discarded.
  QVariant left, top, right, bottom, scale;
  return QX_DiagramToBitmap3(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, v_blnGenHotspotmap,
                             left, top, right, bottom, scale);
}

qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName) {
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth) {
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {&r_lngWidth});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight) {
  return diagramToBitmap(v_lngDDID, v_strFileName, kDefaultMaxPixelWidth, true, {&r_lngWidth, &r_lngHeight});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  // The optional arguments are converted before diagramToBitmap is entered, so an error raised by
  // the conversion reaches the caller and does not become a status.
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth), true,
                         {&r_lngWidth, &r_lngHeight});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap) {
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true), {&r_lngWidth, &r_lngHeight});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft) {
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true), {&r_lngWidth, &r_lngHeight, &r_lngLeft});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop) {
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true), {&r_lngWidth, &r_lngHeight, &r_lngLeft, &r_lngTop});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                        QVariant& r_lngRight) {
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true),
                         {&r_lngWidth, &r_lngHeight, &r_lngLeft, &r_lngTop, &r_lngRight});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                        QVariant& r_lngRight, QVariant& r_lngBottom) {
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true),
                         {&r_lngWidth, &r_lngHeight, &r_lngLeft, &r_lngTop, &r_lngRight, &r_lngBottom});
}
qint32 QXUtilities::QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                        const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                        QVariant& r_lngRight, QVariant& r_lngBottom, QVariant& r_dblScale) {
  // The full form: the seven pointers must stand in the order of the members of BitmapOutputs.
  return diagramToBitmap(v_lngDDID, v_strFileName, optionalLong(v_lngMaxPixelWidth, kDefaultMaxPixelWidth),
                         optionalBool(v_blnGenHotspotmap, true),
                         {&r_lngWidth, &r_lngHeight, &r_lngLeft, &r_lngTop, &r_lngRight, &r_lngBottom, &r_dblScale});
}

// ---- JPEG and PNG

qint32 QXUtilities::QX_DiagramToJPEGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                             QVariant& r_lngHeight) {
  return QX_DiagramToJPEGNoErrStr(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, kDefaultMaxPixelWidth);
}
qint32 QXUtilities::QX_DiagramToJPEGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                             QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  // Differs from QX_DiagramToJPEG only in dropping the error text; the status is the same.
  QVariant message;
  return QX_DiagramToJPEG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, message);
}
qint32 QXUtilities::QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName) {
  // The shorter forms supply locals for the outputs not asked for and pass on to the next longer
  // one, until the full form does the work.
  QVariant width, height;
  return QX_DiagramToJPEG(v_lngDDID, v_strFileName, width, height);
}
qint32 QXUtilities::QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth) {
  QVariant height;
  return QX_DiagramToJPEG(v_lngDDID, v_strFileName, r_lngWidth, height);
}
qint32 QXUtilities::QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight) {
  return QX_DiagramToJPEG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, kDefaultMaxPixelWidth);
}
qint32 QXUtilities::QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  QVariant message;
  return QX_DiagramToJPEG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, message);
}
qint32 QXUtilities::QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                     QVariant& r_strErrorMsg) {
  // false selects the JPEG converter and the word "JPG" in the error text; the PNG member passes
  // true and shares the rest.
  return diagramToConverted(*this, false, v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth,
                            r_strErrorMsg);
}

qint32 QXUtilities::QX_DiagramToPNGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                            QVariant& r_lngHeight) {
  return QX_DiagramToPNGNoErrStr(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, kDefaultMaxPixelWidth);
}
qint32 QXUtilities::QX_DiagramToPNGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                            QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  QVariant message;
  return QX_DiagramToPNG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, message);
}
qint32 QXUtilities::QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName) {
  QVariant width, height;
  return QX_DiagramToPNG(v_lngDDID, v_strFileName, width, height);
}
qint32 QXUtilities::QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth) {
  QVariant height;
  return QX_DiagramToPNG(v_lngDDID, v_strFileName, r_lngWidth, height);
}
qint32 QXUtilities::QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                    QVariant& r_lngHeight) {
  return QX_DiagramToPNG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, kDefaultMaxPixelWidth);
}
qint32 QXUtilities::QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                    QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth) {
  QVariant message;
  return QX_DiagramToPNG(v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth, message);
}
qint32 QXUtilities::QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                    QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth, QVariant& r_strErrorMsg) {
  return diagramToConverted(*this, true, v_lngDDID, v_strFileName, r_lngWidth, r_lngHeight, v_lngMaxPixelWidth,
                            r_strErrorMsg);
}

// ---- SVG

qint32 QXUtilities::QX_DiagramToSVGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName) {
  // The status still tells that something went wrong, but the list of error marks is lost; use the
  // form with r_strErrorMsg to see it.
  QVariant message;
  return QX_DiagramToSVG(v_lngDDID, v_strFileName, message);
}
qint32 QXUtilities::QX_DiagramToSVG(qint32 v_lngDDID, const QString& v_strFileName) {
  QVariant message;
  return QX_DiagramToSVG(v_lngDDID, v_strFileName, message);
}
qint32 QXUtilities::QX_DiagramToSVG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_strErrorMsg) {
  return diagramToSvg(v_lngDDID, v_strFileName, r_strErrorMsg);
}

}  // namespace qx::utils
