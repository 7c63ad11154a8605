#include "platform/engine/imf/PropertyText.h"

#include "platform/engine/ModelStore.h"

#include "platform/xml/Document.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace qx::engine {
namespace {

const QStringList kRelationalKeywords = {
    QStringLiteral("OneOf"),        QStringLiteral("ListOf"),     QStringLiteral("HeteroOneOf"),
    QStringLiteral("HeteroListOf"), QStringLiteral("ExpressionOf"), QStringLiteral("TemplateOf"),
    QStringLiteral("ParmListOf"),   QStringLiteral("ParmOneOf"),  QStringLiteral("Minispec")};

bool keywordIs(const MetaProperty& p, const char* keyword) {
  return p.editTypeName.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isHetero(const MetaProperty& p) { return keywordIs(p, "HeteroOneOf") || keywordIs(p, "HeteroListOf"); }
bool isList(const MetaProperty& p) { return keywordIs(p, "ListOf") || keywordIs(p, "HeteroListOf"); }

// Splits text at separators that lie outside double quotes; each part keeps its separator.
QStringList splitOutsideQuotes(const QString& text, QChar separator) {
  QStringList parts;
  bool quoted = false;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && text[i] == separator) {
      parts << text.mid(start, i + 1 - start);
      start = i + 1;
    }
  }
  if (start < text.size()) parts << text.mid(start);
  return parts;
}

// The lines of a value, each with its line end.
QStringList linesOf(const QString& value) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\n') && value[i] != QLatin1Char('\r')) continue;
    if (value[i] == QLatin1Char('\r') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\n')) ++i;
    lines << value.mid(start, i + 1 - start);
    start = i + 1;
  }
  if (start < value.size()) lines << value.mid(start);
  return lines;
}

// A reference text without the quotes of its segments ("Customer"."Credit Limit" gives
// Customer.Credit Limit), as items are named.
QString plainReference(const QString& text) {
  QString out;
  bool quoted = false;
  for (const QChar c : text.trimmed()) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      continue;
    }
    out += c;
  }
  return out;
}

qint32 classOfWord(const Metamodel& mm, const QString& word) {
  static const char* const english[] = {"", "Diagram", "Symbol", "Definition"};
  for (qint32 c = 1; c <= mm.maxClass(); ++c)
    if (word.compare(mm.className(c), Qt::CaseInsensitive) == 0 || word.compare(QLatin1String(english[c]), Qt::CaseInsensitive) == 0)
      return c;
  return 0;
}

QString separatorless(const QString& text) {
  QString t = text;
  while (!t.isEmpty() && (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')) || t.endsWith(QLatin1Char(','))))
    t.chop(1);
  return t;
}

}  // namespace

bool isRelational(const MetaProperty& p) {
  bool keyword = false;
  for (const QString& k : kRelationalKeywords)
    if (p.editTypeName.compare(k, Qt::CaseInsensitive) == 0) keyword = true;
  return keyword && (p.ofClass != 0 || !p.refTypes.isEmpty());
}

QList<PropertyReference> propertyReferences(Encyclopedia& ency, const MetaProperty& p, const QString& value) {
  QList<PropertyReference> refs;
  if (!isRelational(p)) return refs;
  const Metamodel& mm = ency.metamodel();
  ModelStore& store = ency.store();
  QStringList parts;
  for (const QString& line : linesOf(value)) {
    if (isList(p) && !isHetero(p))
      parts << splitOutsideQuotes(line, QLatin1Char(','));
    else
      parts << line;
  }
  for (const QString& part : parts) {
    PropertyReference r;
    r.text = part;
    r.reference = separatorless(part).trimmed();
    if (r.reference.isEmpty()) {
      refs << r;
      continue;
    }
    qint32 itemClass = p.ofClass, type = p.ofType;
    QString reference = r.reference;
    if (isHetero(p)) {
      // "Class:Type:reference"
      const QStringList bits = reference.split(QLatin1Char(':'));
      if (bits.size() >= 3) {
        itemClass = classOfWord(mm, bits[0].trimmed());
        const MetaType* t = itemClass ? mm.typeByName(itemClass, bits[1].trimmed()) : nullptr;
        type = t ? t->number : -1;
        reference = bits.mid(2).join(QLatin1Char(':'));
      }
    }
    if (itemClass > 0 && type >= 0) {
      const QString name = plainReference(reference);
      const qint32 id = type > 0 ? store.findByName(itemClass, type, name)
                                 : store.findNext(ItemFilter{itemClass, 0, name, 0}, 0);
      if (id) {
        r.ddId = id;
        r.itemClass = itemClass;
      }
    }
    refs << r;
  }
  return refs;
}

bool propertyXml(Encyclopedia& ency, const ItemRecord& record, const QString& name, QString* xml, Error* err) {
  ModelStore& store = ency.store();
  QString value;
  if (!store.propertyValue(record, name, &value, err)) return false;
  const MetaProperty* p = ency.metamodel().property(record.item.itemClass, record.item.type, name);
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node e = doc.createElement(QStringLiteral("QXProperty"));
  e.setAttribute(QStringLiteral("QXPrpName"), p ? p->name : name);
  e.setAttribute(QStringLiteral("QXPrpValue"), value);
  if (p && isRelational(*p)) {
    for (const PropertyReference& r : propertyReferences(ency, *p, value)) {
      e.appendChild(doc.createTextNode(r.text));
      if (!r.ddId) continue;
      qx::xml::Node item = doc.createElement(QStringLiteral("QXRelatedItem"));
      item.setAttribute(QStringLiteral("DDID"), QString::number(r.ddId));
      item.setAttribute(QStringLiteral("Class"), QString::number(r.itemClass));
      e.appendChild(item);
    }
  }
  doc.appendChild(e);
  *xml = e.xml();
  return true;
}

QString choicesXml(Encyclopedia& ency, const MetaProperty& p, const QString& restriction) {
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("QXChoices"));
  root.setAttribute(QStringLiteral("Property"), p.name);
  doc.appendChild(root);
  auto add = [&](const QString& text, qint32 ddId, qint32 itemClass) {
    if (!restriction.isEmpty() && !text.startsWith(restriction, Qt::CaseInsensitive)) return;
    qx::xml::Node c = doc.createElement(QStringLiteral("QXChoice"));
    c.setAttribute(QStringLiteral("Value"), text);
    if (ddId) {
      c.setAttribute(QStringLiteral("DDID"), QString::number(ddId));
      c.setAttribute(QStringLiteral("Class"), QString::number(itemClass));
    }
    root.appendChild(c);
  };
  if (const MetaValueList* list = p.valueList.isEmpty() ? nullptr : ency.metamodel().valueList(p.valueList)) {
    for (const MetaValueItem& item : list->items) add(item.text, 0, 0);
  } else if (isRelational(p) && p.ofClass > 0) {
    QList<ItemRecord> items;
    ency.store().readAll(ItemFilter{p.ofClass, p.ofType, QString(), 0}, &items);
    for (const ItemRecord& r : items) add(r.item.name, r.item.ddId, r.item.itemClass);
  }
  return root.xml();
}

bool checkValue(const Metamodel& mm, const MetaProperty& p, const QString& valueIn, QString* normalised, QString* why) {
  const QString value = valueIn.trimmed();
  auto refuse = [&](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (p.isReadOnly()) return refuse(QStringLiteral("The property \"%1\" is read-only.").arg(p.name));
  QString out = value;
  if (!value.isEmpty()) {
    switch (p.editType) {
      case kEditNumeric:
      case kEditFloat: {
        bool ok = false;
        const double d = QLocale::c().toDouble(QString(value).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok) return refuse(QStringLiteral("\"%1\" is not a number.").arg(value));
        out = QLocale::c().toString(d, 'g', 15);
        break;
      }
      case kEditBoolean: {
        const QString v = value.toUpper();
        if (v == QLatin1String("T") || v == QLatin1String("TRUE") || v == QLatin1String("Y") || v == QLatin1String("YES") ||
            v == QLatin1String("1") || v == QLatin1String("-1"))
          out = QStringLiteral("T");
        else if (v == QLatin1String("F") || v == QLatin1String("FALSE") || v == QLatin1String("N") ||
                 v == QLatin1String("NO") || v == QLatin1String("0"))
          out = QStringLiteral("F");
        else
          return refuse(QStringLiteral("\"%1\" is not a truth value.").arg(value));
        break;
      }
      case kEditDate:
        if (!QDate::fromString(value, Qt::ISODate).isValid() && !QDate::fromString(value, QStringLiteral("yyyyMMdd")).isValid())
          return refuse(QStringLiteral("\"%1\" is not a date.").arg(value));
        break;
      case kEditTime:
        if (!QTime::fromString(value, Qt::ISODate).isValid() && !QTime::fromString(value, QStringLiteral("HHmmss")).isValid())
          return refuse(QStringLiteral("\"%1\" is not a time.").arg(value));
        break;
      default:
        break;
    }
    const MetaValueList* list = p.valueList.isEmpty() ? nullptr : mm.valueList(p.valueList);
    const bool choicesOnly = (p.editFlags & kEditFlagListOnly) || (p.metaFlags & 1);
    if (list && choicesOnly) {
      bool found = false;
      for (const MetaValueItem& item : list->items)
        if (item.text.compare(value, Qt::CaseInsensitive) == 0) {
          out = item.text;
          found = true;
        }
      if (!found) return refuse(QStringLiteral("\"%1\" is not one of the choices of \"%2\".").arg(value, p.name));
    }
  }
  if (p.editLength > 0 && out.size() > p.editLength)
    return refuse(QStringLiteral("The value of \"%1\" is longer than %2 characters.").arg(p.name).arg(p.editLength));
  if (normalised) *normalised = out;
  return true;
}

}  // namespace qx::engine
