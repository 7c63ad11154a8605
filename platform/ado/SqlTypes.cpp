/*
 * Maps columns and values between the database engines and automation. Describing a column picks
 * its DataType from a SQLite declaration, a SQLite storage class or a PostgreSQL OID, and that
 * type selects the branch taken when a value is read or coerced. Reading is lenient: a number or
 * date that fromDatabase cannot parse is handed back raw. Coercing is strict and raises a data
 * conversion error instead. On the way to the engine, coerce fits a value to its type and
 * toBindValue gives the form to bind; dateText and parseDateText are the two ends of the stored
 * date format.
 */
#include "platform/ado/SqlTypes.h"

#include "platform/ado/AdoError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace qx::ado {
namespace {

constexpr qint32 kLongSize = 2147483647;

// Takes the first number after an opening parenthesis: "VARCHAR(50)" gives 50 and "DECIMAL(10,2)"
// gives 10. The result is 0 when there is none or when it overflows an int, which fromSqliteDecl
// treats as no size.
int sizeInParens(const QString& decl) {
  static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
  const QRegularExpressionMatch m = size.match(decl);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// SQLite accepts almost any text as a declared type, so this looks for substrings, and the first
// test that matches wins. Moving a branch changes the result for names that match two of them:
// "CHARINT" is an integer only because INT is tried before CHAR.
Column fromSqliteDecl(Column c, const QString& declared) {
  const QString d = declared.toUpper();
  const int n = sizeInParens(d);
  auto has = [&](const char* s) { return d.contains(QLatin1String(s)); };
  if (has("BOOL") || d == QLatin1String("BIT")) {
    c.type = adBoolean;
    c.definedSize = 2;
  } else if (has("DATE") || has("TIME")) {
    // Only the bare words give a pure date or time; "DATETIME" and "TIMESTAMP" contain them and
    // become adDBTimeStamp.
    c.type = d == QLatin1String("DATE") ? adDBDate : d == QLatin1String("TIME") ? adDBTime : adDBTimeStamp;
    c.definedSize = 16;
  } else if (has("INT")) {
    c.type = has("BIGINT") ? adBigInt : has("SMALLINT") ? adSmallInt : has("TINYINT") ? adUnsignedTinyInt : adInteger;
    c.definedSize = c.type == adBigInt ? 8 : c.type == adSmallInt ? 2 : c.type == adUnsignedTinyInt ? 1 : 4;
  } else if (has("UNIQUEIDENTIFIER") || has("GUID") || has("UUID")) {
    c.type = adGUID;
    c.definedSize = 16;
  } else if (has("CHAR") || has("CLOB") || has("TEXT") || has("STRING") || has("XML")) {
    // TEXT and CLOB stay long even with a size: "TEXT(100)" is adLongVarWChar, while
    // "VARCHAR(100)" is adVarWChar of 100 and "NCHAR(5)" is adWChar of 5.
    if (n > 0 && !has("TEXT") && !has("CLOB")) {
      c.type = has("VAR") ? adVarWChar : adWChar;
      c.definedSize = n;
    } else {
      c.type = adLongVarWChar;
      c.definedSize = kLongSize;
      c.isLong = true;
    }
  } else if (has("BLOB") || has("BINARY") || has("IMAGE") || has("BYTEA")) {
    // Only VARBINARY keeps its size; "BLOB(20)" and "BINARY(16)" both become the long type.
    if (n > 0 && has("VARBINARY")) {
      c.type = adVarBinary;
      c.definedSize = n;
    } else {
      c.type = adLongVarBinary;
      c.definedSize = kLongSize;
      c.isLong = true;
    }
  } else if (has("MONEY")) {
    c.type = adCurrency;
    c.definedSize = 8;
  } else if (has("NUMERIC") || has("DECIMAL")) {
    c.type = adNumeric;
    c.definedSize = 19;
  } else if (has("REAL") || has("FLOA") || has("DOUB")) {
    c.type = adDouble;
    c.definedSize = 8;
  } else {
    c.type = adVariant;
    c.definedSize = 16;
  }
  return c;
}

// Used where no declared type exists. Integers of every width are reported as a 4-byte adInteger,
// but a wider value is not cut: integerValue still returns it as qlonglong.
Column fromQtType(Column c, QMetaType t) {
  switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      c.type = adInteger;
      c.definedSize = 4;
      break;
    case QMetaType::Double:
      c.type = adDouble;
      c.definedSize = 8;
      break;
    case QMetaType::Bool:
      c.type = adBoolean;
      c.definedSize = 2;
      break;
    case QMetaType::QByteArray:
      c.type = adLongVarBinary;
      c.definedSize = kLongSize;
      c.isLong = true;
      break;
    case QMetaType::QString:
      c.type = adLongVarWChar;
      c.definedSize = kLongSize;
      c.isLong = true;
      break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
      c.type = adDBTimeStamp;
      c.definedSize = 16;
      break;
    default:
      c.type = adVariant;
      c.definedSize = 16;
  }
  return c;
}

// Narrows to int when the value fits 32 bits: 2147483647 comes back as int, 2147483648 as
// qlonglong. A value that is no integer, such as the text "abc" that SQLite can hold in an INTEGER
// column, is returned unchanged.
QVariant integerValue(const QVariant& raw) {
  bool ok = true;
  // SQLite gives integers as qlonglong: read it directly rather than through a conversion.
  const qlonglong v = raw.metaType().id() == QMetaType::LongLong ? *static_cast<const qlonglong*>(raw.constData())
                                                                 : raw.toLongLong(&ok);
  if (!ok) return raw;
  if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) return int(v);
  return v;
}

// Does not return, which is why coerce needs no return value after its catch block.
[[noreturn]] void conversionFailed(const char* className, const com::ComError& e) {
  raiseAdo(adErrDataConversion, className, QStringLiteral("(%1)").arg(e.description()));
}

}  // namespace

// An OID that is not listed falls to adVarWChar, so fromDatabase delivers its values as text.
DataType typeOfPgOid(int oid) {
  switch (oid) {
    case 16: return adBoolean;
    case 17: return adLongVarBinary;
    case 20: return adBigInt;
    case 21: return adSmallInt;
    case 23: return adInteger;
    case 26: return adBigInt;  // oid: unsigned 32 bits
    case 25:
    case 114:
    case 142:
    case 3802: return adLongVarWChar;  // text, json, xml, jsonb
    case 18:
    case 1042: return adWChar;
    case 19:
    case 1043: return adVarWChar;
    case 700: return adSingle;
    case 701: return adDouble;
    case 790: return adCurrency;
    case 1700: return adNumeric;
    case 1082: return adDBDate;
    case 1083: return adDBTime;
    case 1114:
    case 1184: return adDBTimeStamp;
    case 2950: return adGUID;
    case 2278: return adEmpty;  // void
    default: return adVarWChar;
  }
}

Column describeSqliteColumn(const QString& name, const QByteArray& declType, int storageClass) {
  Column c;
  c.name = name;
  // The declaration wins over the storage class, because in SQLite the class belongs to a single
  // value and can differ from row to row.
  if (!declType.isEmpty()) return fromSqliteDecl(c, QString::fromUtf8(declType));
  switch (storageClass) {
    case SQLITE_INTEGER: return fromQtType(c, QMetaType::fromType<qlonglong>());
    case SQLITE_FLOAT: return fromQtType(c, QMetaType::fromType<double>());
    case SQLITE_TEXT: return fromQtType(c, QMetaType::fromType<QString>());
    case SQLITE_BLOB: return fromQtType(c, QMetaType::fromType<QByteArray>());
    // A NULL value tells nothing about the type; the invalid QMetaType reaches the default branch
    // and gives adVariant.
    default: return fromQtType(c, QMetaType());
  }
}

Column describeColumn(ProviderKind kind, const QSqlField& field, const QByteArray& declType) {
  Column c;
  c.name = field.name();
  if (kind == ProviderKind::SQLite) {
    c = declType.isEmpty() ? fromQtType(c, field.metaType()) : fromSqliteDecl(c, QString::fromUtf8(declType));
    return c;
  }
  c.type = typeOfPgOid(field.typeID());
  switch (c.type) {
    case adBoolean: c.definedSize = 2; break;
    case adSmallInt: c.definedSize = 2; break;
    case adInteger:
    case adSingle: c.definedSize = 4; break;
    case adBigInt:
    case adDouble:
    case adCurrency: c.definedSize = 8; break;
    case adNumeric:
      c.definedSize = 19;
      // The field's length becomes the ADO precision and its precision the ADO scale: 10 and 2 for
      // numeric(10,2). When the field gives neither, both keep the 255 set in Column.
      if (field.length() > 0) c.precision = field.length();
      if (field.precision() >= 0) c.scale = field.precision();
      break;
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adGUID: c.definedSize = 16; break;
    case adLongVarWChar:
    case adLongVarBinary:
      c.definedSize = kLongSize;
      c.isLong = true;
      break;
    // A text without a length limit gets the largest size here, yet isLong stays false, unlike for
    // the long types above.
    default: c.definedSize = field.length() > 0 ? field.length() : kLongSize; break;
  }
  return c;
}

// adGUID counts as text because both fromDatabase and coerce carry GUIDs as strings.
bool isTextType(DataType t) {
  switch (t) {
    case adBSTR:
    case adChar:
    case adVarChar:
    case adLongVarChar:
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
    case adGUID: return true;
    default: return false;
  }
}

bool isBinaryType(DataType t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }

bool isDateType(DataType t) { return t == adDate || t == adDBDate || t == adDBTime || t == adDBTimeStamp; }

// Writes the clock time that dt shows in its own zone and leaves the zone out. The 19 or 23
// characters it gives for a four-digit year match the fast path of parseDateText.
QString dateText(const QDateTime& dt) {
  return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// The local UTC offset of the hour that holds a wall-clock time, cached: constructing local
// times through the C library's time-zone calls costs microseconds per value.
int localOffsetOfHour(qint64 daysSinceEpoch, int hour) {
  // The cache is per thread, so it needs no lock. lastKey starts at a value that no real hour
  // produces, and a run of values from the same hour is answered without a hash lookup.
  thread_local qint64 lastKey = std::numeric_limits<qint64>::min();
  thread_local int lastOffset = 0;
  thread_local QHash<qint64, int> cache;
  const qint64 key = daysSinceEpoch * 24 + hour;
  if (key == lastKey) return lastOffset;
  auto it = cache.constFind(key);
  if (it == cache.constEnd()) {
    // Emptying the whole cache bounds its memory however many distinct hours a thread reads.
    if (cache.size() > 4096) cache.clear();
    const QDate date = QDate(1970, 1, 1).addDays(daysSinceEpoch);
    // One lookup at half past stands for the whole hour, so all its minutes share one offset.
    it = cache.insert(key, QDateTime(date, QTime(hour, 30)).offsetFromUtc());
  }
  lastKey = key;
  lastOffset = *it;
  return lastOffset;
}

// Only ever clears *ok, so a caller can set it to true once, read several fields and test it at
// the end.
int digits(const QChar* p, int n, bool* ok) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c < u'0' || c > u'9') {
      *ok = false;
      return 0;
    }
    v = v * 10 + (c - u'0');
  }
  return v;
}

// "yyyy-MM-dd HH:mm:ss[.f...]" (also with "T"), the form dates are stored in; invalid otherwise.
QDateTime parseStoredDate(const QString& s) {
  const qsizetype n = s.size();
  // 19 characters is a time in whole seconds, and 26 leaves room for a point and six fraction
  // digits. The check must come before the fixed positions of p are read.
  if (n < 19 || n > 26) return {};
  const QChar* p = s.constData();
  if (p[4] != u'-' || p[7] != u'-' || (p[10] != u' ' && p[10] != u'T') || p[13] != u':' || p[16] != u':')
    return {};
  bool ok = true;
  const int y = digits(p, 4, &ok), mo = digits(p + 5, 2, &ok), d = digits(p + 8, 2, &ok);
  const int h = digits(p + 11, 2, &ok), mi = digits(p + 14, 2, &ok), se = digits(p + 17, 2, &ok);
  int ms = 0;
  if (n > 19) {
    if (p[19] != u'.' || n == 20) return {};
    const int frac = int(n - 20);
    // Fractions are cut to milliseconds: ".5" reads as 5 and is scaled to 500, while ".123456"
    // gives 123 and the remaining digits are only checked to be digits.
    ms = digits(p + 20, qMin(frac, 3), &ok);
    for (int i = frac; i < 3; ++i) ms *= 10;
    if (frac > 3) digits(p + 23, frac - 3, &ok);
  }
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes the table, which holds 29 for February; the next check
  // refuses the 29th outside leap years.
  if (!ok || y < 1 || mo < 1 || mo > 12 || d < 1 || d > kDaysInMonth[mo - 1] || h > 23 || mi > 59 || se > 59)
    return {};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return {};
  // Days since 1970-01-01 of the civil date (proleptic Gregorian), without going through QDate.
  const int yy = mo <= 2 ? y - 1 : y;
  // Years are counted from March so that the leap day comes last, and an era is 400 years, or
  // 146097 days. For 1970-01-01, yy is 1969, era 4, yoe 369 and doy 306; the sum less 719468 is 0.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 days = qint64(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  // Milliseconds since the epoch of the wall-clock time read as UTC, then the zone's offset.
  const qint64 wall = days * 86400000LL + ((h * 60 + mi) * 60 + se) * 1000LL + ms;
  // Subtracting the offset gives the instant, and the same offset on the result shows the stored
  // clock time again: 12:00 with an offset of 7200 is 10:00 UTC and still reads 12:00.
  const int offset = localOffsetOfHour(days, h);
  return offset == 0 ? QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC)
                     : QDateTime::fromMSecsSinceEpoch(wall - offset * 1000LL, Qt::OffsetFromUTC, offset);
}

}  // namespace

QDateTime parseDateText(const QString& text) {
  // Text with a zone does not pass here: "2024-05-01T10:00:00Z" has 20 characters with no point at
  // position 19, so it goes on to the Qt parser.
  if (QDateTime fast = parseStoredDate(text); fast.isValid()) return fast;
  QString s = text.trimmed();
  if (s.size() > 10 && (s[10] == QLatin1Char('T') || s[10] == QLatin1Char(' ')))
    s[10] = QLatin1Char('T');
  // A zone offset or "Z" is honoured, then the time is shown in local time.
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid() && s.size() == 10) dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
  // A time alone, such as "08:30", is placed on 1899-12-30, day zero of automation dates, as
  // fromDatabase does for a QTime.
  if (!dt.isValid() && s.size() >= 5 && s.size() <= 12 && s[2] == QLatin1Char(':')) {
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid()) dt = QDateTime(QDate(1899, 12, 30), t);
  }
  if (dt.isValid() && dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
  return dt;
}

// Picks the conversion by the column's type and then looks at what the engine really delivered,
// since a SQLite column may hold a value of another class than its declaration says.
QVariant fromDatabase(QVariant raw, DataType type) {
  switch (type) {
    case adInteger:
    case adUnsignedTinyInt:
    case adTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt: return integerValue(raw);
    case adSmallInt: {
      const QVariant v = integerValue(raw);
      // A value outside 16 bits, such as 40000, stays an int instead of wrapping.
      if (v.metaType().id() == QMetaType::Int && v.toInt() >= -32768 && v.toInt() <= 32767)
        return QVariant::fromValue(qint16(v.toInt()));
      return v;
    }
    case adBigInt: {
      // Gives qlonglong even for small numbers, where the other integer types narrow to int.
      bool ok = false;
      const qlonglong v = raw.toLongLong(&ok);
      return ok ? QVariant(v) : std::move(raw);
    }
    case adDouble:
    case adNumeric:
    case adDecimal:
    case adCurrency: {
      if (raw.metaType().id() == QMetaType::Double) return raw;
      bool ok = false;
      const double d = raw.toDouble(&ok);
      return ok ? QVariant(d) : std::move(raw);
    }
    case adSingle: {
      bool ok = false;
      const double d = raw.toDouble(&ok);
      return ok ? QVariant(float(d)) : std::move(raw);
    }
    case adBoolean: {
      if (raw.metaType().id() == QMetaType::Bool) return raw;
      if (raw.metaType().id() == QMetaType::QString) {
        const QString s = raw.toString().trimmed().toLower();
        // Text that is no number parses as 0, so "f" and "false" give false, while "1" and "-1"
        // give true.
        return s == QLatin1String("t") || s == QLatin1String("true") || (s.toLongLong() != 0);
      }
      return raw.toLongLong() != 0;
    }
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: {
      switch (raw.metaType().id()) {
        case QMetaType::QDateTime: {
          const QDateTime dt = raw.toDateTime();
          return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
        }
        case QMetaType::QDate: return QDateTime(raw.toDate(), QTime(0, 0));
        case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), raw.toTime());
        case QMetaType::QString: {
          const QDateTime dt = parseDateText(*static_cast<const QString*>(raw.constData()));
          return dt.isValid() ? QVariant(dt) : std::move(raw);
        }
        default: return raw;
      }
    }
    case adBSTR:
    case adChar:
    case adVarChar:
    case adLongVarChar:
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
    case adGUID:
      if (raw.metaType().id() == QMetaType::QString) return raw;
      if (raw.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(raw.toByteArray());
      return vb::CStr(raw);
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
      if (raw.metaType().id() == QMetaType::QByteArray) return raw;
      return raw.toString().toUtf8();
    default:
      // Columns without a known type still get their integers narrowed, so a count from an
      // expression arrives as int when it fits.
      if (raw.metaType().id() == QMetaType::LongLong) return integerValue(raw);
      return raw;
  }
}

// Converts through the vb functions and turns any ComError they throw into the one ADO conversion
// error that names className.
QVariant coerce(const QVariant& value, DataType type, const char* className) {
  // Tested before the type, so a missing or Null value is accepted for every type and does not
  // reach the conversions.
  if (com::isEmpty(value) || com::isNull(value) || com::isMissing(value)) return com::null();
  try {
    switch (type) {
      case adInteger:
      case adUnsignedTinyInt:
      case adTinyInt:
      case adUnsignedSmallInt:
        return vb::CLng(value);
      case adUnsignedInt:
      case adBigInt:
      case adUnsignedBigInt:
        // A 64-bit integer is passed on as it is, because the double used on the next line holds
        // whole numbers exactly only up to 2^53.
        if (value.metaType().id() == QMetaType::LongLong) return value;
        return integerValue(QVariant(qlonglong(vb::Round(vb::CDbl(value)))));
      case adSmallInt: return QVariant::fromValue(vb::CInt(value));
      case adDouble:
      case adNumeric:
      case adDecimal:
      case adCurrency: return vb::CDbl(value);
      case adSingle: return float(vb::CDbl(value));
      case adBoolean: return vb::CBool(value);
      case adDate:
      case adDBDate:
      case adDBTime:
      case adDBTimeStamp: return vb::CDate(value);
      case adBSTR:
      case adChar:
      case adVarChar:
      case adLongVarChar:
      case adWChar:
      case adVarWChar:
      case adLongVarWChar:
      case adGUID: return vb::CStr(value);
      case adBinary:
      case adVarBinary:
      case adLongVarBinary:
        if (value.metaType().id() == QMetaType::QByteArray) return value;
        if (com::isArray(value)) {
          QByteArray bytes;
          // Each array element becomes one byte, of which the cast keeps the low 8 bits.
          for (const QVariant& b : value.value<com::SafeArray>().values) bytes.append(char(vb::CInt(b)));
          return bytes;
        }
        // Caught just below, so the caller sees the same conversion error as for any other value
        // that does not fit.
        throw com::ComError(com::TypeMismatch);
      default:
        return value;
    }
  } catch (const com::ComError& e) {
    conversionFailed(className, e);
  }
}

QVariant toBindValue(const QVariant& value) {
  // An invalid QVariant is what Qt Sql binds as SQL NULL.
  if (com::isEmpty(value) || com::isNull(value) || com::isMissing(value)) return QVariant();
  switch (value.metaType().id()) {
    // A null QString or QByteArray would go in as SQL NULL; an automation "" is an empty text.
    case QMetaType::QString: return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QByteArray: return value.toByteArray().isNull() ? QVariant(QByteArray("")) : value;
    // Bound as text, so that the database holds the clock time in the form parseDateText reads
    // back.
    case QMetaType::QDateTime: return dateText(value.toDateTime());
    // Small integers are widened to int and float to double, so the qint16 and float values that
    // fromDatabase gives can be bound again.
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char: return value.toInt();
    case QMetaType::Float: return value.toDouble();
    default: return value;
  }
}

}  // namespace qx::ado
