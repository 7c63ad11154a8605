#pragma once
// COM variant values in our terms. A QVariant carries every automation value; these
// helpers keep apart the states that VB keeps apart:
//   Empty   - an invalid QVariant (never assigned)
//   Null    - a QVariant holding std::nullptr_t
//   Missing - an optional argument left out by the caller
//   Error   - an error number held as a value (ErrorValue)
//   Nothing - an object reference that is null (see ObjectRef in Object.h)
// Arrays with VB bounds are SafeArray values; byte arrays are QByteArray; dates QDateTime.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include <cstddef>

namespace qx::com {

struct Missing {
  bool operator==(const Missing&) const { return true; }
};

// An error value (VB's Error subtype, made by CVErr): an error number held as a value, not
// raised. Missing, also of that subtype to VB, stays apart from it.
struct ErrorValue {
  qint32 number = 0;
  bool operator==(const ErrorValue&) const = default;
};

}  // namespace qx::com
Q_DECLARE_METATYPE(qx::com::Missing)
Q_DECLARE_METATYPE(qx::com::ErrorValue)
namespace qx::com {

inline QVariant empty() { return QVariant(); }
inline QVariant null() { return QVariant::fromValue(nullptr); }
inline QVariant missing() { return QVariant::fromValue(Missing{}); }

inline bool isEmpty(const QVariant& v) { return !v.isValid(); }
inline bool isNull(const QVariant& v) { return v.metaType() == QMetaType::fromType<std::nullptr_t>(); }
inline bool isMissing(const QVariant& v) { return v.metaType() == QMetaType::fromType<Missing>(); }
inline QVariant errorValue(qint32 number) { return QVariant::fromValue(ErrorValue{number}); }
inline bool isErrorValue(const QVariant& v) { return v.metaType() == QMetaType::fromType<ErrorValue>(); }

// A VB / SAFEARRAY array: any number of dimensions, each with its own lower bound.
// Elements are stored with the first index varying fastest, as SAFEARRAY does.
struct SafeArray {
  struct Bound {
    int lower = 0;
    int count = 0;
    bool operator==(const Bound&) const = default;
  };
  QList<Bound> bounds;
  QVariantList values;

  SafeArray() = default;
  // One dimension with the given lower bound, holding the values.
  SafeArray(QVariantList items, int lower = 0) : bounds{{lower, int(items.size())}}, values(std::move(items)) {}

  int dimensions() const { return int(bounds.size()); }
  int lbound(int dim = 1) const { return bounds.at(dim - 1).lower; }
  int ubound(int dim = 1) const { return bounds.at(dim - 1).lower + bounds.at(dim - 1).count - 1; }
  // Flat position of the element at the given indexes, or -1 when an index is out of range.
  qsizetype offset(const QList<int>& index) const {
    if (index.size() != bounds.size()) return -1;
    qsizetype pos = 0, stride = 1;
    for (qsizetype d = 0; d < bounds.size(); ++d) {
      const int i = index[d] - bounds[d].lower;
      if (i < 0 || i >= bounds[d].count) return -1;
      pos += i * stride;
      stride *= bounds[d].count;
    }
    return pos;
  }
  bool operator==(const SafeArray&) const = default;
};

// The trailing arguments of a late-bound call gathered into one parameter, as VB's ParamArray:
// a method whose last parameter is a ParamArray takes any number of arguments from that place
// on (Missing ones included, as given).
struct ParamArray {
  QVariantList items;
  bool operator==(const ParamArray&) const = default;
};

}  // namespace qx::com
Q_DECLARE_METATYPE(qx::com::SafeArray)
Q_DECLARE_METATYPE(qx::com::ParamArray)
namespace qx::com {

// True for the numeric (and Boolean and enum) types that VB treats as numbers.
bool isNumericVariant(const QVariant& v);

inline bool isArray(const QVariant& v) { return v.metaType() == QMetaType::fromType<SafeArray>(); }

// VB dates as numbers (OLE automation dates): days since 1899-12-30, the time of day as the
// fraction, which counts away from zero for dates before that day (-1.25 = 1899-12-29 06:00).
// Local time, to the millisecond.
double toOleDate(const QDateTime& dt);
QDateTime fromOleDate(double d);

}  // namespace qx::com
