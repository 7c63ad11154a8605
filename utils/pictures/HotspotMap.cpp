/*
 * Names and writes the hotspot map of an open diagram. WriteHotspotMap first asks the engine to
 * write the whole map in one call. If the engine does not offer that member, it reads the diagram
 * through an ImfHotspotReader and writes the file from this process. COM errors and standard
 * exceptions raised on the way become the result 1.
 */
#include "utils/pictures/HotspotMap.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/HotspotMapFile.h"
#include "platform/engine/ImfCodes.h"
#include "platform/vb/Conversions.h"

#include <optional>

namespace qx::utils {
namespace {

// The map written by the engine that holds the diagram, in one call; std::nullopt when the
// IQXImf object does not offer that member (the map is then read field by field).
std::optional<bool> writtenByEngine(const qx::com::ObjectRef& imf, qint32 handle, qint32 left, qint32 top,
                                    double scale, const QString& fileName) {
  try {
    QVariantList args{handle, left, top, scale, fileName};
    const qint32 rc = qx::vb::CLng(qx::com::call(imf, "QXWriteHotspotMap", args));
    // This code and the two unknown-member errors below mean "not offered" and lead to the slower
    // road; another failure code is a final false.
    if (rc == qx::engine::IME_NOTAVAILABLE) return std::nullopt;
    return rc == qx::engine::IME_OK;
  } catch (const qx::com::ComError& e) {
    if (e.hresult() == qx::com::DISP_E_MEMBERNOTFOUND || e.hresult() == qx::com::DISP_E_UNKNOWNNAME)
      return std::nullopt;
    throw;
  }
}

}  // namespace

QString hotspotMapName(const QString& bitmapFile) {
  // Only the last dot counts: "a.b.bmp" gives "a.b.hsp", and "plan" gives "plan.hsp".
  const qsizetype dot = bitmapFile.lastIndexOf(u'.');
  return (dot >= 0 ? bitmapFile.left(dot) : bitmapFile) + QStringLiteral(".hsp");
}

QString SplitPair(const QString& text, const QString& separator, bool first) {
  return qx::engine::splitPair(text, separator, first);
}

qint32 WriteHotspotMap(qint32 handle, const QString& bitmapFile, qint32 left, qint32 top, qint32 /*right*/,
                       qint32 /*bottom*/, double scale, const qx::com::ObjectRef& imf) {
  const QString fileName = hotspotMapName(bitmapFile);
  try {
    if (handle == 0) return 1;
    qx::com::ObjectRef engine = imf;
    if (engine.isNothing()) {
      const qx::com::Ptr<qx::com::Object> app = qx::com::tryCreateObject(QStringLiteral("QXModeler.Application"));
      if (!app) return 1;
      engine = qx::com::toObjectRef(qx::com::call(app, "Interface", {QStringLiteral("IQXIMF")}));
      if (engine.isNothing()) return 1;
    }
    // The test is for presence, not for the value: a false from the engine returns 1 here without
    // a second attempt.
    if (const std::optional<bool> written = writtenByEngine(engine, handle, left, top, scale, fileName))
      return *written ? 0 : 1;
    qx::engine::ImfHotspotReader reader(engine);
    return qx::engine::writeHotspotMapFile(reader, handle, left, top, scale, fileName) ? 0 : 1;
  } catch (const qx::com::ComError&) {
    return 1;
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace qx::utils
