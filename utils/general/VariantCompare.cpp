/*
 * Orders two variants by VB's rules. compareVariants replaces objects by their default value,
 * assigns each side a Kind, and lets the pair of kinds pick a text, integer or floating-point
 * comparison. variantLess and variantGreater reduce the result to a bool, and both are false when
 * a Null side leaves no order.
 */
#include "utils/general/VariantCompare.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/vb/Strings.h"
#include "platform/com/Variant.h"

#include <QDateTime>

namespace qx::utils {
namespace {

enum class Kind { Empty, Null, Integer, Real, Text };

Kind kindOf(const QVariant& v) {
  // Empty and Null are tested ahead of the type switch, whose default raises a type mismatch.
  if (qx::com::isEmpty(v)) return Kind::Empty;
  if (qx::com::isNull(v)) return Kind::Null;
  switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return Kind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return Kind::Real;
    case QMetaType::QString:
    case QMetaType::QChar:
      return Kind::Text;
    default:
      throw qx::com::ComError(qx::com::TypeMismatch);
  }
}

qint64 integerOf(const QVariant& v) {
  // True counts as -1, as in VB, so True sorts below False.
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? -1 : 0;
  return v.toLongLong();
}

double realOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::QDateTime: return qx::com::toOleDate(v.toDateTime());
    // A date without a time counts as the start of its day, so it sorts below a later time on that
    // day.
    case QMetaType::QDate: return qx::com::toOleDate(v.toDate().startOfDay());
    default: return v.toDouble();
  }
}

template <class T>
int sign(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

int compareTexts(const QString& a, const QString& b, CompareMode mode) {
  return qx::vb::StrComp(a, b, mode == CompareMode::Binary ? qx::vb::vbBinaryCompare : qx::vb::vbTextCompare);
}

// An object stands for its default member's value.
QVariant valueOf(const QVariant& v) {
  return qx::com::isObject(v) ? qx::com::get(v, {}) : v;
}

}  // namespace

std::optional<int> compareVariants(const QVariant& a0, const QVariant& b0, CompareMode mode) {
  const QVariant a = valueOf(a0);
  const QVariant b = valueOf(b0);
  const Kind ka = kindOf(a);
  const Kind kb = kindOf(b);
  // Both kinds are known by now, so an unsupported type raises its error even against Null.
  if (ka == Kind::Null || kb == Kind::Null) return std::nullopt;
  if (ka == Kind::Empty && kb == Kind::Empty) return 0;
  if (ka == Kind::Text || kb == Kind::Text) {
    if (ka == Kind::Text && kb == Kind::Text) return compareTexts(a.toString(), b.toString(), mode);
    // Empty acts as "" against text, but as 0 against numbers further down.
    if (ka == Kind::Empty) return compareTexts(QString(), b.toString(), mode);
    if (kb == Kind::Empty) return compareTexts(a.toString(), QString(), mode);
    return ka == Kind::Text ? 1 : -1;  // a number is below any text
  }
  // Without a Real both sides stay 64-bit integers, which keeps large values exact. One Real, as
  // in 2 against 2.5, moves both to double and gives -1.
  if (ka != Kind::Real && kb != Kind::Real)
    return sign(ka == Kind::Empty ? 0 : integerOf(a), kb == Kind::Empty ? 0 : integerOf(b));
  return sign(ka == Kind::Empty ? 0.0 : realOf(a), kb == Kind::Empty ? 0.0 : realOf(b));
}

bool variantLess(const QVariant& a, const QVariant& b, CompareMode mode) {
  const std::optional<int> c = compareVariants(a, b, mode);
  return c && *c < 0;
}

bool variantGreater(const QVariant& a, const QVariant& b, CompareMode mode) {
  const std::optional<int> c = compareVariants(a, b, mode);
  return c && *c > 0;
}

}  // namespace qx::utils
