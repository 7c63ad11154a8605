#include "ado/SqlTypes.h"

#include "ado/AdoError.h"
#include "Conversions.h"
#include "Variant.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>

#include <limits>

namespace qx::ado {
namespace {

constexpr qint32 kLongSize = 2147483647;

int sizeInParens(const QString& decl) {
  static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)"));
  const QRegularExpressionMatch m = size.match(decl);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

Column fromSqliteDecl(Column c, const QString& declared) {
  const QString d = declared.toUpper();
  const int n = sizeInParens(d);
  auto has = [&](const char* s) { return d.contains(QLatin1String(s)); };
  if (has("BOOL") || d == QLatin1String("BIT")) {
    c.type = adBoolean;
    c.definedSize = 2;
  } else if (has("DATE") || has("TIME")) {
    c.type = d == QLatin1String("DATE") ? adDBDate : d == QLatin1String("TIME") ? adDBTime : adDBTimeStamp;
    c.definedSize = 16;
  } else if (has("INT")) {
    c.type = has("BIGINT") ? adBigInt : has("SMALLINT") ? adSmallInt : has("TINYINT") ? adUnsignedTinyInt : adInteger;
    c.definedSize = c.type == adBigInt ? 8 : c.type == adSmallInt ? 2 : c.type == adUnsignedTinyInt ? 1 : 4;
  } else if (has("UNIQUEIDENTIFIER") || has("GUID") || has("UUID")) {
    c.type = adGUID;
    c.definedSize = 16;
  } else if (has("CHAR") || has("CLOB") || has("TEXT") || has("STRING") || has("XML")) {
    if (n > 0 && !has("TEXT") && !has("CLOB")) {
      c.type = has("VAR") ? adVarWChar : adWChar;
      c.definedSize = n;
    } else {
      c.type = adLongVarWChar;
      c.definedSize = kLongSize;
      c.isLong = true;
    }
  } else if (has("BLOB") || has("BINARY") || has("IMAGE") || has("BYTEA")) {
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

QVariant integerValue(const QVariant& raw) {
  bool ok = false;
  const qlonglong v = raw.toLongLong(&ok);
  if (!ok) return raw;
  if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) return int(v);
  return v;
}

[[noreturn]] void conversionFailed(const char* className, const com::ComError& e) {
  raiseAdo(adErrDataConversion, className, QStringLiteral("(%1)").arg(e.description()));
}

}  // namespace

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
    default: c.definedSize = field.length() > 0 ? field.length() : kLongSize; break;
  }
  return c;
}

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

QString dateText(const QDateTime& dt) {
  return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseDateText(const QString& text) {
  QString s = text.trimmed();
  if (s.size() > 10 && (s[10] == QLatin1Char('T') || s[10] == QLatin1Char(' ')))
    s[10] = QLatin1Char('T');
  // A zone offset or "Z" is honoured, then the time is shown in local time.
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid() && s.size() == 10) dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
  if (!dt.isValid() && s.size() >= 5 && s.size() <= 12 && s[2] == QLatin1Char(':')) {
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid()) dt = QDateTime(QDate(1899, 12, 30), t);
  }
  if (dt.isValid() && dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
  return dt;
}

QVariant fromDatabase(const QVariant& raw, DataType type) {
  switch (type) {
    case adInteger:
    case adUnsignedTinyInt:
    case adTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt: return integerValue(raw);
    case adSmallInt: {
      const QVariant v = integerValue(raw);
      if (v.metaType().id() == QMetaType::Int && v.toInt() >= -32768 && v.toInt() <= 32767)
        return QVariant::fromValue(qint16(v.toInt()));
      return v;
    }
    case adBigInt: {
      bool ok = false;
      const qlonglong v = raw.toLongLong(&ok);
      return ok ? QVariant(v) : raw;
    }
    case adDouble:
    case adNumeric:
    case adDecimal:
    case adCurrency: {
      bool ok = false;
      const double d = raw.toDouble(&ok);
      return ok ? QVariant(d) : raw;
    }
    case adSingle: {
      bool ok = false;
      const double d = raw.toDouble(&ok);
      return ok ? QVariant(float(d)) : raw;
    }
    case adBoolean: {
      if (raw.metaType().id() == QMetaType::Bool) return raw;
      if (raw.metaType().id() == QMetaType::QString) {
        const QString s = raw.toString().trimmed().toLower();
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
          const QDateTime dt = parseDateText(raw.toString());
          return dt.isValid() ? QVariant(dt) : raw;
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
      if (raw.metaType().id() == QMetaType::LongLong) return integerValue(raw);
      return raw;
  }
}

QVariant coerce(const QVariant& value, DataType type, const char* className) {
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
          for (const QVariant& b : value.value<com::SafeArray>().values) bytes.append(char(vb::CInt(b)));
          return bytes;
        }
        throw com::ComError(com::TypeMismatch);
      default:
        return value;
    }
  } catch (const com::ComError& e) {
    conversionFailed(className, e);
  }
}

QVariant toBindValue(const QVariant& value) {
  if (com::isEmpty(value) || com::isNull(value) || com::isMissing(value)) return QVariant();
  switch (value.metaType().id()) {
    // A null QString or QByteArray would go in as SQL NULL; an automation "" is an empty text.
    case QMetaType::QString: return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QByteArray: return value.toByteArray().isNull() ? QVariant(QByteArray("")) : value;
    case QMetaType::QDateTime: return dateText(value.toDateTime());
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
