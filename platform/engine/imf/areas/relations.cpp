// The IMF engine object: relations between items, relation type names and metrics.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QLocale>
#include <QSet>

namespace qx::engine {

using namespace imf;

namespace {

// Relation metrics (RELATIONMETRIC) the store has data for.
constexpr qint32 kRelationMetricDepth = 30;

// A metric text in the field form asked for: 'N' numbers right-aligned to the width with
// the decimals, 'C' texts left-aligned to the width, anything else as it is.
QString fieldForm(const QString& value, qint32 fieldType, qint32 width, qint32 decimals) {
  // Empty stays empty whatever the width, so an error exit that has no value gives an empty field
  // and not a run of spaces.
  if (value.isEmpty()) return value;
  QString text = value;
  if (fieldType == 'N') {
    bool ok = false;
    // Read and written in the C locale, so the decimal point is a dot whatever the system's
    // settings. A text that is no number keeps its wording but is still right-aligned.
    const double d = QLocale::c().toDouble(value, &ok);
    if (ok) text = QLocale::c().toString(d, 'f', qMax(0, decimals));
    // With 2 decimals and width 8, "3.14159" becomes "3.14" after four spaces. Justifying only
    // pads: a text longer than the width keeps its full length.
    if (width > 0) text = text.rightJustified(width, QLatin1Char(' '));
  } else if (fieldType == 'C' && width > 0) {
    text = text.leftJustified(width, QLatin1Char(' '));
  }
  return text;
}

// The length of the shortest path from one item to another over relations of one type
// (at most maxDepth steps; 0 when there is none).
qint32 relationDepth(ModelStore& store, qint32 from, qint32 to, qint32 type, qint32 maxDepth) {
  // Breadth-first: level holds the items first reached in depth - 1 steps, so the first hit is on
  // a shortest path. With relations 1 to 2 and 2 to 3, level {1} yields 2 at depth 1 and level {2}
  // yields 3 at depth 2; with maxDepth 1 the depth of 3 is 0.
  QSet<qint32> seen{from};
  QList<qint32> level{from};
  for (qint32 depth = 1; depth <= maxDepth && !level.isEmpty(); ++depth) {
    QList<qint32> next;
    for (qint32 id : level)
      for (qint32 related : store.related(type, id)) {
        // Tested before seen, which holds the start from the outset: an item's depth to itself is
        // the length of the shortest ring through it, 2 for A to B to A.
        if (related == to) return depth;
        // An item enters a level once only, so a ring empties the search early instead of going
        // round until maxDepth.
        if (!seen.contains(related)) {
          seen.insert(related);
          next << related;
        }
      }
    level = next;
  }
  return 0;
}

}  // namespace

qint32 ImfEngine::impl_QXFindRelation(qint32& lpidPrevId2, qint32& lpwPrevRelationType, qint32& lpidId1,
                                      qint32& lpidId2Ret, qint32& lpwRelationTypeRet) {
  lpidId2Ret = 0;
  lpwRelationTypeRet = 0;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  if (e->store().nextRelation(lpidId1, lpwPrevRelationType, lpidPrevId2, &lpwRelationTypeRet, &lpidId2Ret, &err))
    return IME_OK;
  // Cleared again because the store was given both addresses and may have written to them before
  // it failed.
  lpidId2Ret = 0;
  lpwRelationTypeRet = 0;
  // No error in err means that the relations are exhausted, the normal end of a caller's loop; a
  // real store error is translated instead.
  return err.code == ErrorCode::None ? IME_RELFINDFAILED : code(err, IME_RELFINDFAILED);
}

qint32 ImfEngine::impl_QXFindRelatedId(qint32& lpidPrevId2, qint32 wRelationType, qint32& lpidId1, qint32& lpidId2Ret) {
  lpidId2Ret = 0;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  lpidId2Ret = e->store().nextRelated(wRelationType, lpidId1, lpidPrevId2, &err);
  if (lpidId2Ret) return IME_OK;
  return err.code == ErrorCode::None ? IME_RELFINDFAILED : code(err, IME_RELFINDFAILED);
}

qint32 ImfEngine::impl_QXAddRelation(qint32 wRelationType, qint32& lpidId1, qint32& lpidId2) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  // The type is judged before the items, so an unknown type answers IME_BADCONNECTCODE even when
  // an item is missing too.
  if (!e->metamodel().relationType(wRelationType)) return IME_BADCONNECTCODE;
  Error err;
  if (!e->store().exists(lpidId1) || !e->store().exists(lpidId2)) return IME_DEFFINDFAILED;
  return e->store().addRelation(wRelationType, lpidId1, lpidId2, &err) ? IME_OK : code(err, IME_DEFFINDFAILED, IME_ADDRELFAILED);
}

qint32 ImfEngine::impl_QXDeleteRelation(qint32 wRelationType, qint32& lpidId1, qint32& lpidId2) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  return e->store().deleteRelation(wRelationType, lpidId1, lpidId2, &err) ? IME_OK : code(err, IME_RELFINDFAILED);
}

qint32 ImfEngine::impl_QXGetRelationTypeName2(qint32 wRelationType, QString& pbsNameRet, qint32 cbNameMax) {
  const Metamodel* mm = metamodel();
  if (!mm || wRelationType < 0 || wRelationType > mm->maxRelationType()) {
    setText(pbsNameRet, QString(), cbNameMax);
    return mm ? IME_NORELATION : kNoEncyclopedia;
  }
  // Numbers up to the highest answer without a gap: a number without a type has no name.
  const MetaRelationType* t = mm->relationType(wRelationType);
  // With a highest number of 5 and no type 3, number 3 answers IME_OK and an empty name, while 6
  // answers IME_NORELATION and ends a caller's count.
  setText(pbsNameRet, t ? t->name : QString(), cbNameMax);
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetEntityMetricValue(qint32 ddId, qint32 lMetricName, qint32 FieldType, qint32 NbrChars,
                                              qint32 NbrDec, QString& pbsRet, qint32 cbRet) {
  Encyclopedia* e = ency();
  if (!e) {
    setText(pbsRet, QString(), cbRet);
    return kNoEncyclopedia;
  }
  if (!e->store().exists(ddId)) {
    setText(pbsRet, QString(), cbRet);
    return IME_DEFFINDFAILED;
  }
  Error err;
  const QString value = e->store().metric(ddId, lMetricName, &err);
  // The text is set before the error is judged, so the caller's buffer is replaced on failure as
  // well.
  setText(pbsRet, fieldForm(value, FieldType, NbrChars, NbrDec), cbRet);
  return err.code == ErrorCode::None ? IME_OK : code(err);
}

qint32 ImfEngine::impl_QXGetRelationMetricValue(qint32 ddId, qint32 ddId2, qint32 wRel, qint32 wDepth,
                                                qint32 lMetricName, qint32 FieldType, qint32 NbrChars, qint32 NbrDec,
                                                QString& pbsRet, qint32 cbRet) {
  Encyclopedia* e = ency();
  QString value;
  qint32 rc = IME_OK;
  // Two missing items or no encyclopedia leave value empty, and so does a metric other than the
  // depth, though that one answers IME_OK. A wDepth of 0 or less searches up to 64 steps; no path
  // found is the text "0", not an error.
  if (!e) rc = kNoEncyclopedia;
  else if (!e->store().exists(ddId) || !e->store().exists(ddId2)) rc = IME_DEFFINDFAILED;
  else if (lMetricName == kRelationMetricDepth)
    value = QString::number(relationDepth(e->store(), ddId, ddId2, wRel, wDepth > 0 ? wDepth : 64));
  setText(pbsRet, fieldForm(value, FieldType, NbrChars, NbrDec), cbRet);
  return rc;
}

}  // namespace qx::engine
