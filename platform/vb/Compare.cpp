/*
 * Orders two Variants by sorting each into a Kind and then picking the comparison that suits the
 * pair. CompareVariants settles Null first, then the case-blind comparison of texts, then pairs
 * with a text in them, and numbers last. Each step relies on the earlier ones having returned.
 */
#include "platform/vb/Compare.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

#include <QDateTime>
#include <QString>

namespace qx::vb {

namespace {

enum class Kind { Empty, Null, Integer, Number, Text };

bool isIntegerType(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
      return true;
    default:
      // An enumeration has a type id of its own, so only this flag reveals it as an integer.
      return (v.metaType().flags() & QMetaType::IsEnumeration) != 0;
  }
}

Kind kindOf(const QVariant& v) {
  if (qx::com::isEmpty(v)) return Kind::Empty;
  if (qx::com::isNull(v)) return Kind::Null;
  if (v.metaType().id() == QMetaType::QString) return Kind::Text;
  if (isIntegerType(v)) return Kind::Integer;
  if (qx::com::isNumericVariant(v) || v.metaType().id() == QMetaType::QDateTime) return Kind::Number;
  qx::com::raiseError(13);
}

template <class T>
VariantOrder order(const T& a, const T& b) {
  // Only operator< is needed, so the same template serves texts, integers and doubles.
  return a < b ? VariantOrder::Less : (b < a ? VariantOrder::Greater : VariantOrder::Equal);
}

VariantOrder orderTexts(const QString& a, const QString& b) {
  // QString's operator< compares UTF-16 code units, a prefix first.
  return order(a, b);
}

qint64 integerOf(const QVariant& v) {
  // True is -1 and so comes before False; toLongLong would make it 1 and turn the order round.
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? -1 : 0;
  return v.toLongLong();
}

double numberOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDateTime) return qx::com::toOleDate(v.toDateTime());
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
  return CDbl(v);
}

}  // namespace

VariantOrder CompareVariants(const QVariant& left, const QVariant& right, bool ignoreCase) {
  // Both kinds are found before Null is looked at, so an object compared with Null raises 13
  // instead of answering Null.
  const Kind a = kindOf(left);
  const Kind b = kindOf(right);
  // This must come before the ignoreCase branch, because CStr raises 94 for Null.
  if (a == Kind::Null || b == Kind::Null) return VariantOrder::Null;
  // Numbers are compared as texts here: 10 comes before 9, since "1" sorts before "9".
  if (ignoreCase) {
    const QString l = a == Kind::Empty ? QString() : CStr(left).toLower();
    const QString r = b == Kind::Empty ? QString() : CStr(right).toLower();
    return orderTexts(l, r);
  }
  if (a == Kind::Empty && b == Kind::Empty) return VariantOrder::Equal;
  const bool textA = a == Kind::Text, textB = b == Kind::Text;
  if (textA || textB) {
    if (textA && textB) return orderTexts(left.toString(), right.toString());
    // Empty counts as the empty text against a text; any number comes before a text.
    if (a == Kind::Empty) return orderTexts(QString(), right.toString());
    if (b == Kind::Empty) return orderTexts(left.toString(), QString());
    // One side is a text and the other a number by now, and their values play no part: 5 is less
    // than "3".
    return textA ? VariantOrder::Greater : VariantOrder::Less;
  }
  // Numbers, with Empty as 0; two integers exactly.
  const bool intA = a == Kind::Integer || a == Kind::Empty, intB = b == Kind::Integer || b == Kind::Empty;
  // Comparing as qint64 keeps large values apart: 9007199254740993 and 9007199254740992 would be
  // equal as doubles.
  if (intA && intB) return order(a == Kind::Empty ? 0 : integerOf(left), b == Kind::Empty ? 0 : integerOf(right));
  return order(a == Kind::Empty ? 0.0 : numberOf(left), b == Kind::Empty ? 0.0 : numberOf(right));
}

}  // namespace qx::vb
