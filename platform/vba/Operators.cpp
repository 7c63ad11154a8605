/*
 * Evaluates the operators of the macro language on QVariant values and converts values to declared
 * types. binary() settles pairs of 16- and 32-bit integers itself and passes the rest on to the
 * arithmetic, logical, comparison or pattern code. These sort their operands with rankOf(), and
 * the order of the ranks decides the type of a numeric result, which ofRank() then checks for
 * range and builds. Failures leave as VB errors by number, while a Null operand mostly makes the
 * result Null. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "platform/com/Object.h"
#include "platform/com/Variant.h"
#include "platform/vb/Compare.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/VbError.h"
#include "platform/vba/Lexer.h"
#include "platform/vba/Runtime.h"

#include <cmath>
#include <limits>

namespace qx::vba {

using qx::vb::raiseVbError;

namespace {

// Numeric ranks, lowest first; the result of an operator takes the higher of its operands'.
enum Rank { REmpty, RBool, RByte, RInt, RLong, RSingle, RDouble, RDate, RString, RNull, ROther };

// Sorts a value by its storage type. Unsigned 32-bit and all 64-bit integers rank as Double
// because a Long cannot hold their full range, and an enumeration counts as Long. What fits
// nowhere becomes ROther, which checkScalar() turns into error 13.
Rank rankOf(const QVariant& v) {
  if (!v.isValid()) return REmpty;
  switch (v.metaType().id()) {
    case QMetaType::Bool: return RBool;
    case QMetaType::UChar: return RByte;
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: return RInt;
    case QMetaType::Int:
    case QMetaType::UShort: return RLong;
    case QMetaType::Float: return RSingle;
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return RDouble;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return RDate;
    case QMetaType::QString: return RString;
    default: break;
  }
  if (qx::com::isNull(v)) return RNull;
  if (v.metaType().flags() & QMetaType::IsEnumeration) return RLong;
  return ROther;
}

// Stores x in the type of the rank. The range is tested before the cast, since converting an
// out-of-range double to an integer type is undefined in C++; a value outside raises 6.
QVariant ofRank(Rank r, double x) {
  switch (r) {
    case RByte:
      if (x < 0 || x > 255) raiseVbError(6);
      return QVariant::fromValue<uchar>(uchar(x));
    case RBool:
    case RInt:
      if (x < -32768 || x > 32767) raiseVbError(6);
      return QVariant::fromValue<qint16>(qint16(x));
    case RLong:
      if (x < -2147483648.0 || x > 2147483647.0) raiseVbError(6);
      return QVariant(qint32(x));
    case RSingle:
      if (std::isfinite(x) && std::fabs(x) > double(std::numeric_limits<float>::max())) raiseVbError(6);
      return QVariant(float(x));
    case RDate: return QVariant(qx::vb::dateFromSerialNumber(x));
    default:
      // Catches a Double result that has run out of range, such as 1E308 * 10, which arrives here
      // as infinity.
      if (!std::isfinite(x)) raiseVbError(6);
      return QVariant(x);
  }
}

// As ofRank, but a whole-number result that does not fit its type moves to a wider one, as
// Variant arithmetic does (Integer to Long to Double, Byte to Integer).
QVariant widening(Rank r, double x, bool promote) {
  // The tests run from narrow to wide so that one value can climb several steps: Byte 200 * 200
  // gives 40000, which leaves Byte for Integer and then Integer for Long. Without promote the rank
  // stays as it is and ofRank() raises 6.
  if (promote) {
    if (r == RByte && (x < 0 || x > 255)) r = RInt;
    if ((r == RInt || r == RBool) && (x < -32768 || x > 32767)) r = RLong;
    if (r == RLong && (x < -2147483648.0 || x > 2147483647.0)) r = RDouble;
  }
  return ofRank(r, x);
}

// Reads the common types straight from the variant's storage and leaves the others to CDbl. True
// counts as -1, so True + 1 is 0, and Empty counts as 0.
double num(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int: return *static_cast<const qint32*>(v.constData());
    case QMetaType::Short: return *static_cast<const qint16*>(v.constData());
    case QMetaType::UChar: return *static_cast<const uchar*>(v.constData());
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::Float: return *static_cast<const float*>(v.constData());
    case QMetaType::Bool: return *static_cast<const bool*>(v.constData()) ? -1.0 : 0.0;
    case QMetaType::UnknownType: return 0.0;
    default: return qx::vb::CDbl(v);
  }
}

// A text used with a number is read as a number (13 when it is none).
double textNumber(const QVariant& v) {
  if (!qx::vb::IsNumeric(v)) raiseVbError(13);
  return qx::vb::CDbl(v);
}

// Lets Null through, so callers have to deal with RNull themselves after this check.
void checkScalar(Rank r) {
  if (r == ROther) raiseVbError(13);
}

// The common rank of two numeric operands; Empty takes the other's, Boolean is Integer.
Rank arithmeticRank(Rank a, Rank b) {
  // Two Empties give Integer, and one Empty takes the other side's rank, so Empty + Byte stays
  // Byte. Texts count as Double, which ranks below Date, so a Date plus a numeric text is still a
  // Date.
  if (a == REmpty) a = b == REmpty ? RInt : b;
  if (b == REmpty) b = a;
  if (a == RBool) a = RInt;
  if (b == RBool) b = RInt;
  if (a == RString) a = RDouble;
  if (b == RString) b = RDouble;
  return std::max(a, b);
}

QVariant arithmetic(BinOp op, const QVariant& a, const QVariant& b, bool promote) {
  Rank ra = rankOf(a), rb = rankOf(b);
  // Both operands are checked before the Null test, so an object combined with Null raises 13
  // instead of giving Null.
  checkScalar(ra);
  checkScalar(rb);
  if (ra == RNull || rb == RNull) return qx::com::null();
  // Add joins only when no number is involved and at least one side is a text: "1" + "2" is "12",
  // but "1" + 2 goes on below and gives 3. Two Empties also go on and give Integer 0.
  if (op == BinOp::Add && (ra == RString || ra == REmpty) && (rb == RString || rb == REmpty) &&
      (ra == RString || rb == RString))
    return QVariant(a.toString() + b.toString());
  const double x = ra == RString ? textNumber(a) : num(a);
  const double y = rb == RString ? textNumber(b) : num(b);
  Rank r = arithmeticRank(ra, rb);
  switch (op) {
    case BinOp::Add:
      return widening(r, x + y, promote);
    case BinOp::Sub:
      // The distance between two dates is a plain number of days, while a date less a number
      // remains a Date.
      if (ra == RDate && rb == RDate) return QVariant(x - y);
      return widening(r, x - y, promote);
    case BinOp::Mul:
      if (r == RDate) r = RDouble;
      return widening(r, x * y, promote);
    case BinOp::Div:
      // 0 / 0 raises 6 and any other division by zero raises 11.
      if (y == 0) raiseVbError(x == 0 ? 6 : 11);
      // Whole numbers divide to a Double, so 7 / 2 is 3.5; only a common rank of Single keeps the
      // quotient Single.
      return ofRank(r == RSingle ? RSingle : RDouble, x / y);
    case BinOp::Pow: {
      // These two cases have no real result; std::pow would answer them with infinity or NaN.
      if (x == 0 && y < 0) raiseVbError(5);
      if (x < 0 && y != std::floor(y)) raiseVbError(5);
      return ofRank(RDouble, std::pow(x, y));
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
      // Both sides rounded to whole numbers first, as CLng rounds.
      if (r == RSingle || r == RDouble || r == RDate || r == RString) r = RLong;
      const double xi = qx::vb::Round(x), yi = qx::vb::Round(y);
      // Both rounded operands have to fit a Long, whatever their own types are.
      if (xi < -2147483648.0 || xi > 2147483647.0 || yi < -2147483648.0 || yi > 2147483647.0) raiseVbError(6);
      // Tested after rounding, so 5 Mod 0.4 raises 11 as well, because 0.4 rounds to 0.
      if (yi == 0) raiseVbError(11);
      const qint64 p = qint64(xi), q = qint64(yi);
      return ofRank(r == RByte && op == BinOp::IntDiv ? RByte : r, double(op == BinOp::IntDiv ? p / q : p % q));
    }
    default: break;
  }
  raiseVbError(5);
}

// Logical operators: Boolean on Booleans, bitwise on integers.
QVariant logical(BinOp op, const QVariant& a, const QVariant& b) {
  const Rank ra = rankOf(a), rb = rankOf(b);
  checkScalar(ra);
  checkScalar(rb);
  const bool nullA = ra == RNull, nullB = rb == RNull;
  if (nullA || nullB) {
    // Null And False is False; Null Or True is True; otherwise Null.
    const QVariant& other = nullA ? b : a;
    if (!(nullA && nullB)) {
      const qint32 o = qx::vb::CLng(other);
      // A zero settles And, and a value with all bits set settles Or, whatever the Null side might
      // hold. The answer is Boolean when the known side is Boolean and Long otherwise. Xor, Eqv
      // and Imp have no such shortcut and give Null.
      if (op == BinOp::And && o == 0) return rankOf(other) == RBool ? QVariant(false) : QVariant(o);
      if (op == BinOp::Or && o == -1) return rankOf(other) == RBool ? QVariant(true) : QVariant(o);
    }
    return qx::com::null();
  }
  auto bits = [](const QVariant& v, Rank r) -> qint32 {
    // True becomes all ones, so the bitwise operators below also give the right truth values:
    // False Eqv False is ~(0 ^ 0) = -1, which is True.
    if (r == RBool) return v.toBool() ? -1 : 0;
    return qx::vb::CLng(v);
  };
  const qint32 x = bits(a, ra), y = bits(b, rb);
  qint32 r = 0;
  switch (op) {
    case BinOp::And: r = x & y; break;
    case BinOp::Or: r = x | y; break;
    case BinOp::Xor: r = x ^ y; break;
    case BinOp::Eqv: r = ~(x ^ y); break;
    case BinOp::Imp: r = ~x | y; break;
    default: break;
  }
  // The result is Boolean when one side is Boolean and the other is Boolean or Empty. Two Empties
  // fall through and give an Integer.
  if ((ra == RBool || ra == REmpty) && (rb == RBool || rb == REmpty) && (ra == RBool || rb == RBool))
    return QVariant(r != 0);
  // A Boolean or Empty side counts as Integer here, so True And an Integer 5 is -1 & 5, the
  // Integer 5.
  const Rank rr = std::max(ra == RBool || ra == REmpty ? RInt : ra, rb == RBool || rb == REmpty ? RInt : rb);
  if (rr <= RInt) return QVariant::fromValue<qint16>(qint16(r));
  if (rr == RByte) return QVariant::fromValue<uchar>(uchar(r));
  return QVariant(r);
}

QVariant compare(BinOp op, const QVariant& a, const QVariant& b, bool compareText, Known ka, Known kb) {
  const Rank ra = rankOf(a), rb = rankOf(b);
  checkScalar(ra);
  checkScalar(rb);
  if (ra == RNull || rb == RNull) return qx::com::null();
  int order;
  // Dates and Booleans count as numbers here; Empty is neither number nor text, so it never makes
  // a pair mixed.
  const bool numA = ra != RString && ra != REmpty, numB = rb != RString && rb != REmpty;
  const bool mixed = (ra == RString && numB) || (rb == RString && numA);
  // Picks what is known of each side by its role, whichever side of the operator the text is on.
  // It is only meaningful when mixed is true.
  const Known kNumber = ra == RString ? kb : ka, kText = ra == RString ? ka : kb;
  // The choice matters: a declared number 10 against the text "9" is greater here, while the text
  // comparison below would put "10" before "9".
  if (mixed && kNumber == Known::Number) {
    // A declared number against a text compares as numbers.
    const double x = ra == RString ? textNumber(a) : num(a);
    const double y = rb == RString ? textNumber(b) : num(b);
    order = x < y ? -1 : x > y ? 1 : 0;
  } else if (mixed && kText == Known::Text) {
    // A Variant's number against a declared String compares as texts.
    const QVariant x = ra == RString ? a : QVariant(qx::vb::CStr(a));
    const QVariant y = rb == RString ? b : QVariant(qx::vb::CStr(b));
    order = int(qx::vb::CompareVariants(x, y, compareText));
  } else {
    // Otherwise by the values: of two Variants a number comes before a text.
    const qx::vb::VariantOrder o = qx::vb::CompareVariants(a, b, compareText && ra == RString && rb == RString);
    if (o == qx::vb::VariantOrder::Null) return qx::com::null();
    // Relies on the values of VariantOrder being negative, zero and positive for less, equal and
    // greater, since the switch below tests only the sign.
    order = int(o);
  }
  switch (op) {
    case BinOp::Eq: return order == 0;
    case BinOp::Ne: return order != 0;
    case BinOp::Lt: return order < 0;
    case BinOp::Gt: return order > 0;
    case BinOp::Le: return order <= 0;
    case BinOp::Ge: return order >= 0;
    default: break;
  }
  return false;
}

QChar fold(QChar c, bool text) { return text ? c.toLower() : c; }

// Matches one pattern element at p against c; advances p past the element. False on a
// malformed list (raises 93).
bool matchOne(const QString& pat, int& p, QChar c, bool text) {
  // p has to lie inside the pattern; it is read without a check.
  const QChar e = pat[p];
  if (e == u'?') {
    ++p;
    return true;
  }
  if (e == u'#') {
    ++p;
    return c.isDigit();
  }
  if (e == u'[') {
    int q = p + 1;
    bool negated = false;
    if (q < pat.size() && pat[q] == u'!') {
      negated = true;
      ++q;
    }
    bool hit = false;
    bool first = true;
    // A "]" straight after "[" or "[!" is a member of the list and does not end it, so "[]a]"
    // matches "]" or "a".
    while (q < pat.size() && (pat[q] != u']' || first)) {
      first = false;
      QChar lo = pat[q];
      // A range needs a character other than "]" after the hyphen. In "[a-]" the hyphen is
      // therefore an ordinary member.
      if (q + 2 < pat.size() && pat[q + 1] == u'-' && pat[q + 2] != u']') {
        QChar hi = pat[q + 2];
        if (fold(lo, text) > fold(hi, text)) raiseVbError(93);
        if (fold(c, text) >= fold(lo, text) && fold(c, text) <= fold(hi, text)) hit = true;
        q += 3;
      } else {
        if (fold(c, text) == fold(lo, text)) hit = true;
        ++q;
      }
    }
    // The list ran to the end of the pattern without its "]".
    if (q >= pat.size()) raiseVbError(93);  // "Invalid pattern string"
    p = q + 1;
    // For "[!0-9]" against "x" there is no hit but the list is negated, so the two differ and it
    // matches.
    return hit != negated;
  }
  ++p;
  return fold(c, text) == fold(e, text);
}

}  // namespace

bool like(const QString& text, const QString& pattern, bool compareText) {
  // Backtracking over the last "*" only: every other element matches one character.
  int t = 0, p = 0, starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      // Remembers where the pattern goes on after the star and where in the text its match began;
      // at first the star matches nothing.
      starP = ++p;
      starT = t;
      continue;
    }
    // matchOne() advances a copy, so p moves only on a match.
    int q = p;
    if (p < pattern.size() && matchOne(pattern, q, text[t], compareText)) {
      p = q;
      ++t;
      continue;
    }
    // With no star behind, no other alignment is possible. Otherwise the star takes one more
    // character and the rest is tried again: for "aXbab" against "a*ab" it ends up covering "Xb",
    // and the final "ab" matches.
    if (starP < 0) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  if (p < pattern.size()) {
    // Check the rest of the pattern is well formed before answering.
    int q = p;
    // The result is dropped, as the answer is already False; the call is made for the error 93 it
    // raises on an unclosed list, as with an empty text against "[a".
    if (pattern[q] == u'[') matchOne(pattern, q, QChar(), compareText);
  }
  return p == pattern.size();
}

// Writes op only on a match; after False it still holds what the caller put there.
bool binOpOf(const QString& s, BinOp& op) {
  static const std::pair<const char*, BinOp> ops[] = {
      {"+", BinOp::Add},   {"-", BinOp::Sub},      {"*", BinOp::Mul},   {"/", BinOp::Div},   {"\\", BinOp::IntDiv},
      {"mod", BinOp::Mod}, {"^", BinOp::Pow},      {"&", BinOp::Concat}, {"=", BinOp::Eq},   {"<>", BinOp::Ne},
      {"<", BinOp::Lt},    {">", BinOp::Gt},       {"<=", BinOp::Le},   {">=", BinOp::Ge},   {"like", BinOp::Like},
      {"is", BinOp::Is},   {"and", BinOp::And},    {"or", BinOp::Or},   {"xor", BinOp::Xor}, {"eqv", BinOp::Eqv},
      {"imp", BinOp::Imp}};
  for (const auto& [t, o] : ops)
    if (equalsAscii(s, t)) {
      op = o;
      return true;
    }
  return false;
}

// promote matters only to arithmetic, compareText only to comparisons and Like, and knownA and
// knownB only to comparisons with a text on one side.
QVariant binary(BinOp op, const QVariant& a, const QVariant& b, bool compareText, bool promote, Known knownA,
                Known knownB) {
  // The common case first: whole numbers of the same type.
  const int ta = a.metaType().id(), tb = b.metaType().id();
  if ((ta == QMetaType::Int || ta == QMetaType::Short) && (tb == QMetaType::Int || tb == QMetaType::Short)) {
    // Widened to 64 bits so that even the product of two Longs cannot overflow before widening()
    // judges it. Integer 300 * 300 is 90000, a Long with promote and error 6 without.
    const qint64 x = ta == QMetaType::Int ? *static_cast<const qint32*>(a.constData()) : *static_cast<const qint16*>(a.constData());
    const qint64 y = tb == QMetaType::Int ? *static_cast<const qint32*>(b.constData()) : *static_cast<const qint16*>(b.constData());
    const Rank r = ta == QMetaType::Int || tb == QMetaType::Int ? RLong : RInt;
    switch (op) {
      case BinOp::Add: return widening(r, double(x + y), promote);
      case BinOp::Sub: return widening(r, double(x - y), promote);
      case BinOp::Mul: return widening(r, double(x * y), promote);
      case BinOp::Eq: return x == y;
      case BinOp::Ne: return x != y;
      case BinOp::Lt: return x < y;
      case BinOp::Gt: return x > y;
      case BinOp::Le: return x <= y;
      case BinOp::Ge: return x >= y;
      // Division, powers and the logical operators have no short form and go on to the general
      // switch.
      default: break;
    }
  }
  switch (op) {
    case BinOp::Concat: {
      // Only two Nulls give Null; a single one counts as an empty text, so Null & "a" is "a".
      if (qx::com::isNull(a) && qx::com::isNull(b)) return qx::com::null();
      checkScalar(rankOf(a));
      checkScalar(rankOf(b));
      const QString x = qx::com::isNull(a) ? QString() : qx::vb::CStr(a);
      const QString y = qx::com::isNull(b) ? QString() : qx::vb::CStr(b);
      return QVariant(x + y);
    }
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge: return compare(op, a, b, compareText, knownA, knownB);
    case BinOp::Like: {
      if (qx::com::isNull(a) || qx::com::isNull(b)) return qx::com::null();
      checkScalar(rankOf(a));
      checkScalar(rankOf(b));
      return like(qx::vb::CStr(a), qx::vb::CStr(b), compareText);
    }
    case BinOp::Is: {
      if (!qx::com::isObject(a) || !qx::com::isObject(b)) raiseVbError(424);
      // Compares identity, not content: both sides have to refer to the same object, and two
      // Nothings are equal.
      return qx::com::toObjectRef(a).get() == qx::com::toObjectRef(b).get();
    }
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
    case BinOp::Eqv:
    case BinOp::Imp: return logical(op, a, b);
    default: return arithmetic(op, a, b, promote);
  }
}

QVariant negate(const QVariant& a, bool promote) {
  const Rank r = rankOf(a);
  checkScalar(r);
  if (r == RNull) return a;
  if (r == REmpty) return QVariant::fromValue<qint16>(0);
  if (r == RString) return QVariant(-textNumber(a));
  // -True is 1, as an Integer. Negating the Integer -32768 gives 32768, which becomes a Long with
  // promote and raises 6 without.
  return widening(r == RBool ? RInt : r, -num(a), promote);
}

QVariant logicalNot(const QVariant& a) {
  const Rank r = rankOf(a);
  checkScalar(r);
  if (r == RNull) return a;
  if (r == RBool) return !a.toBool();
  // Empty is taken as 0, whose bits all flip to give -1.
  if (r == REmpty) return QVariant::fromValue<qint16>(-1);
  // Numbers are inverted bit by bit, so Not 5 is -6 and still counts as true.
  const qint32 v = ~qx::vb::CLng(a);
  if (r <= RInt) return QVariant::fromValue<qint16>(qint16(v));
  return QVariant(v);
}

bool truth(const QVariant& v) {
  const Rank r = rankOf(v);
  if (r == RBool) return v.toBool();
  // Null counts as False here and raises nothing.
  if (r == REmpty || r == RNull) return false;
  checkScalar(r);
  return qx::vb::CBool(v);
}

// Types without a case of their own, Variant among them, start as Empty. Currency has no storage
// type of its own and is held as a Double.
QVariant defaultValue(VType type) {
  switch (type) {
    case VType::String: return QString();
    case VType::Long: return qint32(0);
    case VType::Integer: return QVariant::fromValue<qint16>(0);
    case VType::Byte: return QVariant::fromValue<uchar>(0);
    case VType::Boolean: return false;
    case VType::Single: return 0.0f;
    case VType::Double:
    case VType::Currency: return 0.0;
    case VType::Date: return qx::vb::dateFromSerialNumber(0);
    case VType::Object:
    case VType::Class: return qx::com::nothing();
    default: return QVariant();
  }
}

QVariant coerce(VType type, const QVariant& v) {
  // Indexed by the numeric value of VType, so its order has to follow that enum; a shifted entry
  // would let a value of the wrong type through unconverted. -1 equals no type id, so those types
  // always take the long way.
  static constexpr int same[] = {-1, QMetaType::QString, QMetaType::Int, QMetaType::Short, QMetaType::UChar,
                                 QMetaType::Bool, QMetaType::Float, QMetaType::Double, -1, QMetaType::QDateTime};
  if (size_t(type) < std::size(same) && same[size_t(type)] == v.metaType().id()) return v;
  switch (type) {
    case VType::Variant:
    case VType::User: return v;
    case VType::Object:
    case VType::Class:
      // An object variable accepts an object, and Empty becomes Nothing; a number or a text raises
      // 13.
      if (qx::com::isObject(v)) return v;
      if (v.metaType().id() == QMetaType::QVariantMap) return v;  // a user-defined type's value
      if (!v.isValid()) return qx::com::nothing();
      raiseVbError(13);
    default: break;
  }
  if (qx::com::isObject(v) || qx::com::isArray(v)) raiseVbError(13);
  switch (type) {
    case VType::String: return qx::vb::CStr(v);
    case VType::Long: return qx::vb::CLng(v);
    case VType::Integer: return QVariant::fromValue<qint16>(qx::vb::CInt(v));
    case VType::Byte: {
      const qint32 n = qx::vb::CLng(v);
      // Checked after CLng has rounded, so 255.4 still fits as 255.
      if (n < 0 || n > 255) raiseVbError(6);
      return QVariant::fromValue<uchar>(uchar(n));
    }
    case VType::Boolean: return qx::vb::CBool(v);
    case VType::Single: {
      const double d = qx::vb::CDbl(v);
      if (std::fabs(d) > double(std::numeric_limits<float>::max())) raiseVbError(6);
      return float(d);
    }
    case VType::Double: return qx::vb::CDbl(v);
    case VType::Currency: {
      const double d = qx::vb::CDbl(v);
      if (std::fabs(d) > 922337203685477.0) raiseVbError(6);
      // Keeps four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
      return std::round(d * 10000.0) / 10000.0;
    }
    case VType::Date: return qx::vb::CDate(v);
    default: return v;
  }
}

QString typeName(const QVariant& v) {
  if (qx::com::isArray(v)) {
    const auto& a = *static_cast<const qx::com::SafeArray*>(v.constData());
    QString inner = QStringLiteral("Variant");
    if (!a.values.isEmpty()) {
      bool same = true;
      // The element type is named only when all elements share it and are neither Empty nor
      // objects: an array of Longs is "Long()", while an empty or mixed one is "Variant()".
      for (const QVariant& x : a.values) same &= x.metaType() == a.values.first().metaType();
      if (same && a.values.first().isValid() && !qx::com::isObject(a.values.first())) inner = typeName(a.values.first());
    }
    return inner + QStringLiteral("()");
  }
  if (qx::com::isObject(v)) {
    QObject* o = qx::com::toObjectRef(v).get();
    return o ? qx::com::className(o) : QStringLiteral("Nothing");
  }
  if (v.metaType().id() == QMetaType::QVariantMap) return v.toMap().value(QString()).toString();
  switch (rankOf(v)) {
    case REmpty: return QStringLiteral("Empty");
    case RNull: return QStringLiteral("Null");
    case RBool: return QStringLiteral("Boolean");
    case RByte: return QStringLiteral("Byte");
    case RInt: return QStringLiteral("Integer");
    case RLong: return QStringLiteral("Long");
    case RSingle: return QStringLiteral("Single");
    case RDouble: return QStringLiteral("Double");
    case RDate: return QStringLiteral("Date");
    case RString: return QStringLiteral("String");
    default: break;
  }
  if (qx::com::isMissing(v) || qx::com::isErrorValue(v)) return QStringLiteral("Error");
  return QStringLiteral("Unknown");
}

int varType(const QVariant& v) {
  // Arrays, objects and missing or error values are sorted out first because rankOf() has no rank
  // of their own for them. An array gives the same number whatever it holds, unlike typeName(),
  // which looks at the elements.
  if (qx::com::isArray(v)) return 8192 + 12;
  if (qx::com::isObject(v)) return 9;
  if (qx::com::isMissing(v) || qx::com::isErrorValue(v)) return 10;
  switch (rankOf(v)) {
    case REmpty: return 0;
    case RNull: return 1;
    case RInt: return 2;
    case RLong: return 3;
    case RSingle: return 4;
    case RDouble: return 5;
    case RDate: return 7;
    case RString: return 8;
    case RBool: return 11;
    case RByte: return 17;
    default: return 12;
  }
}

}  // namespace qx::vba
