// The fill of the property comparison window: one or two object versions read through the
// property-history reader, their property names pooled into rows, labels and formats from the
// metamodel, the differences marked, two rows for the object types, sorted by label.
#include "main/display/frmPropCompare.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXCollection.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"

namespace qx::main {
namespace {

constexpr qint32 kStringName = 611;
constexpr qint32 kStringPropertyColumn = 612;
constexpr qint32 kStringCompareColumn = 613;
constexpr qint32 kStringWithColumn = 614;
constexpr qint32 kStringLeftNotRead = 621;
constexpr qint32 kStringRightNotRead = 623;
constexpr qint32 kStringClass = 631;
constexpr qint32 kStringType = 632;
constexpr qint32 kStringWorkspace = 646;
constexpr qint32 kStringValueColumn = 695;
constexpr qint32 kStringVersion = 701;
constexpr qint32 kStringNoVersion = 742;

constexpr qint32 kEditFlagInvisible = 32;
constexpr qint32 kEditTypeDate = 2;
constexpr qint32 kEditTypeTime = 7;
constexpr qint32 kSortTextNoCase = 5;
constexpr qint32 kAlignLeftCentre = 1;

constexpr qint32 rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The metamodel property of the type by name; null when the type has none of that name.
MetaProperty* metaProperty(MetaItem& type, const QString& name) {
  const qx::com::Ptr<QXCollection> properties = type.MetaProperties();
  try {
    return &wrapperOf<MetaProperty>(properties->Item(name));
  } catch (const qx::com::ComError&) {
    return nullptr;
  }
}

// A number made of digits only (no sign, no spaces); nothing otherwise.
bool digitsOf(const QString& text, int& value) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  value = text.toInt();
  return true;
}

// The value of a key in a value list: "" when the list has none; each CR LF of a found value
// made one space.
QString valueOf(qx::com::Collection* values, const QString& key) {
  if (!values->containsKey(key)) return QString();
  QString value = qx::vb::CStr(values->Item(key));
  value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  return value;
}

}  // namespace

struct frmPropCompare::Side {
  qint32 ws = 0;
  QString guid;
  qint32 version = 0;
  QString name, text;
  qint32 itemClass = 0, itemType = 0;
  qx::com::Ptr<qx::com::Object> reader;
  qx::com::Ptr<qx::com::Collection> names = qx::com::makePtr<qx::com::Collection>();
  qx::com::Ptr<qx::com::Collection> values = qx::com::makePtr<qx::com::Collection>();
  qx::com::Ptr<MetaItem> type;

  void add(const QString& key, const QString& value) {
    names->Add(key, key);
    values->Add(value, key);
  }
};

bool frmPropCompare::readSide(qint32 controlBlock, Side& side) {
  QVariant ws = side.ws, version = side.version, name = QString(), text = QString(), cls = 0, type = 0;
  const qint32 rc = qx::vb::CLng(qx::com::call(
      side.reader, "PropertyHistoryVersion",
      {QVariant(controlBlock), QString(), qx::com::byRef(ws), 0, side.guid, qx::com::byRef(version),
       qx::com::byRef(name), qx::com::byRef(text), qx::com::byRef(cls), qx::com::byRef(type)}));
  side.version = qx::vb::CLng(version);
  if (rc == 0) return false;
  side.name = qx::vb::CStr(name);
  side.text = qx::vb::CStr(text);
  side.itemClass = qx::vb::CLng(cls);
  side.itemType = qx::vb::CLng(type);
  return true;
}

qint32 frmPropCompare::FillComparison(qint32 leftWsId, const QString& leftGUID, qint32 leftVersion, qint32 rightWsId,
                                      const QString& rightGUID, qint32 rightVersion) {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  if (!ency) return PROPCOMPARERET_NOENCY;
  try {
    Side left, right;
    left.reader = propCompareCalls().NewPropertyHistoryReader();
    right.reader = left.reader;
    if (qx::ui::CommandBarControl* c = barControl(CmdDifferencesOnly)) c->setVisible(m_comparisonMode);
    const qint32 block = propCompareCalls().ControlBlock();

    left.ws = leftWsId, left.guid = leftGUID, left.version = leftVersion;
    if (!readSide(block, left)) {
      m_grid->setRows(0);
      m_grid->setCols(0);
      m_grid->setFixedRows(0);
      SetCellText(0, 0, LocalString(left.version < 0 ? kStringNoVersion : kStringLeftNotRead));
      return PROPCOMPARERET_ERRORONREADINGCOMPARE;
    }
    left.add(LocalString(kStringName), left.name);
    left.add(LocalString(kStringVersion), QString::number(left.version));
    if (left.ws != 0) {
      left.add(LocalString(kStringWorkspace), GetWorkspaceName(left.ws));
      m_leftPath = GetWorkspacePath(left.ws);
    }
    const qx::com::Ptr<qx::com::Collection> headers = CopyCollection(left.names.get());
    // The header rows' keys, for the lookup below (the copy holds no keys).
    QStringList headerKeys;
    for (const QVariant& key : headers->items()) headerKeys << qx::vb::CStr(key);
    ParseMemoProperties(left.text, left.names.get(), left.values.get());

    qint32 colour = rgb(255, 0, 0);
    if (m_comparisonMode) {
      right.ws = rightWsId, right.guid = rightGUID, right.version = rightVersion;
      if (!readSide(block, right)) {
        m_grid->setRows(0);
        m_grid->setCols(0);
        m_grid->setFixedRows(0);
        SetCellText(0, 0, LocalString(kStringRightNotRead));
        return PROPCOMPARERET_ERRORONREADINGWITH;
      }
      // The header rows go in before the properties, as on the left: a property named like
      // a header caption is then skipped instead of failing the whole fill.
      right.add(LocalString(kStringName), right.name);
      right.add(LocalString(kStringVersion), QString::number(right.version));
      if (right.ws != 0) {
        right.add(LocalString(kStringWorkspace), GetWorkspaceName(right.ws));
        m_rightPath = GetWorkspacePath(right.ws);
      }
      ParseMemoProperties(right.text, right.names.get(), right.values.get());
      qint32 r = 255, g = 0, b = 0;
      GetCompareColour(r, g, b);
      colour = rgb(r, g, b);
    }

    QVariant pooledValue;
    Compare_PoolColumns(qx::com::toVariant(left.names), qx::com::toVariant(right.names), pooledValue);
    const qx::com::Ptr<qx::com::Collection> pooled = qx::com::toPtr<qx::com::Collection>(pooledValue);

    const bool wasDifferencesOnly = m_differencesOnly;
    if (wasDifferencesOnly) ToggleDifferencesOnly();

    // The types; a class or type number without a metamodel item ends the fill here, with the
    // earlier rows still in the grid.
    const qx::com::Ptr<QXCollection> classes = wrapperOf<MetaModel>(ency->metaModel()).MetaClasses();
    auto typeOf = [&](const Side& side) {
      const QVariant metaClass = classes->Item(side.itemClass);
      if (qx::com::toObjectRef(metaClass).isNothing()) return qx::com::Ptr<MetaItem>();
      return qx::com::Ptr<MetaItem>(&wrapperOf<MetaClass>(metaClass).itemByKey(side.itemType));
    };
    left.type = typeOf(left);
    if (m_comparisonMode) right.type = typeOf(right);

    if (m_comparisonMode) {
      SetGridSize(3, 1);
      SetCellText(0, 0, LocalString(kStringPropertyColumn));
      SetCellText(0, 1, LocalString(kStringCompareColumn));
      SetCellText(0, 2, LocalString(kStringWithColumn));
    } else {
      SetGridSize(2, 1);
      SetCellText(0, 0, LocalString(kStringPropertyColumn));
      SetCellText(0, 1, LocalString(kStringValueColumn));
    }

    qint32 row = 0;
    // Marks a row as the comparison sees it and writes the right value.
    auto compareRight = [&](qint32 r, const QString& leftText, const QString& rightText) {
      if (!rightText.isEmpty()) {
        if (rightText != leftText) {
          SetCellItalic(r, 2, true);
          SetCellForeColour(r, 2, colour);
          SetRowData(r, true);
        }
        SetCellText(r, 2, rightText);
      } else if (!leftText.isEmpty()) {
        SetCellBackColour(r, 2, colour);
        SetRowData(r, true);
      }
    };
    try {
      for (const QVariant& item : pooled->items()) {
        const QString key = qx::vb::CStr(item);
        QString leftLabel, rightLabel;
        if (!headerKeys.contains(key, Qt::CaseInsensitive)) {
          if (m_comparisonMode) {
            const bool leftHidden = GetPropertyLabel(left.type.get(), key, leftLabel);
            const bool rightHidden = GetPropertyLabel(right.type.get(), key, rightLabel);
            if (leftHidden || rightHidden) continue;
          } else if (GetPropertyLabel(left.type.get(), key, leftLabel)) {
            continue;
          }
        }
        ++row;
        if (m_comparisonMode)
          SetCellText(row, 0, leftLabel == rightLabel && !leftLabel.isEmpty() ? leftLabel : key);
        else
          SetCellText(row, 0, leftLabel.isEmpty() ? key : leftLabel);
        QString leftValue = valueOf(left.values.get(), key);
        FormatPropertyValue(left.type.get(), key, leftValue);
        SetCellText(row, 1, leftValue);
        if (m_comparisonMode) {
          QString rightValue = valueOf(right.values.get(), key);
          FormatPropertyValue(right.type.get(), key, rightValue);
          compareRight(row, leftValue, rightValue);
        }
      }
    } catch (const qx::com::ComError&) {
      // A row that cannot be filled ends the rows; the type rows, the sort and the format
      // still follow.
    }

    auto typeName = [](const qx::com::Ptr<MetaItem>& type) { return type ? type->TypeName() : QString(); };
    const QString typeRows[2][2] = {
        {MajorTypeName(left.itemClass), m_comparisonMode ? MajorTypeName(right.itemClass) : QString()},
        {typeName(left.type), m_comparisonMode ? typeName(right.type) : QString()},
    };
    const qint32 captions[2] = {kStringClass, kStringType};
    for (int i = 0; i < 2; ++i) {
      ++row;
      SetCellText(row, 0, LocalString(captions[i]));
      SetCellText(row, 1, typeRows[i][0]);
      if (m_comparisonMode) compareRight(row, typeRows[i][0], typeRows[i][1]);
    }

    m_grid->setRow(1);
    m_grid->setRowSel(1);
    m_grid->setCol(0);
    m_grid->setColSel(0);
    m_grid->setSort(kSortTextNoCase);
    // The fill may have changed the number of columns since the last layout.
    sizeColumns();
    fitRowHeights();
    m_grid->put_ColAlignment(1, kAlignLeftCentre);
    if (m_comparisonMode) m_grid->put_ColAlignment(2, kAlignLeftCentre);

    if (wasDifferencesOnly) ToggleDifferencesOnly();
  } catch (const qx::com::ComError& e) {
    reportError(e.description(), e.number(), e.source());
  }
  return PROPCOMPARERET_OK;
}

void frmPropCompare::ParseMemoProperties(const QString& text, qx::com::Collection* names,
                                         qx::com::Collection* values) {
  if (text.isEmpty()) return;
  try {
    QVariant position = 1;
    bool more = true;
    while (more) {
      QVariant name = QString(), value = QString();
      more = qx::vb::CBool(qx::com::call(QXUtilitiesObject(), "QXUtil_GetNextProperty",
                                         {text, qx::com::byRef(position), qx::com::byRef(name), qx::com::byRef(value)}));
      const QString key = qx::vb::CStr(name);
      // A text without entries leaves the name empty: nothing is added.
      if (!key.isEmpty() && !names->containsKey(key)) {
        names->Add(key, key);
        values->Add(qx::vb::CStr(value), key);
      }
    }
  } catch (const qx::com::ComError&) {
    // The parse ends; the entries read so far stay.
  }
}

bool frmPropCompare::GetPropertyLabel(MetaItem* type, const QString& name, QString& label) {
  label.clear();
  if (!type) return false;
  const MetaProperty* property = metaProperty(*type, name);
  if (!property) return true;
  label = property->Label();
  return (property->EditFlags() & kEditFlagInvisible) != 0;
}

void frmPropCompare::FormatPropertyValue(MetaItem* type, const QString& name, QString& value) {
  if (!type) return;
  try {
    const MetaProperty* property = metaProperty(*type, name);
    if (!property) return;
    const qint32 editType = property->EditTypeNum();
    int a = 0, b = 0, c = 0;
    if (editType == kEditTypeDate) {
      if (value.size() < 8 || !digitsOf(value.mid(0, 4), a) || !digitsOf(value.mid(4, 2), b) ||
          !digitsOf(value.mid(6, 2), c))
        return;
      value = qx::vb::Format(qx::vb::DateSerial(a, b, c), QStringLiteral("Short Date"));
    } else if (editType == kEditTypeTime) {
      if (value.size() < 6 || !digitsOf(value.mid(0, 2), a) || !digitsOf(value.mid(2, 2), b) ||
          !digitsOf(value.mid(4, 2), c))
        return;
      // Minutes and seconds beyond their range roll over, as a time built from numbers does.
      const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
      value = qx::vb::Format(zero.addSecs(qint64(a) * 3600 + qint64(b) * 60 + c), QStringLiteral("Long Time"));
    }
  } catch (const qx::com::ComError&) {
    // A value that cannot be converted is shown as it is stored.
  }
}

qx::com::Ptr<qx::com::Collection> frmPropCompare::CopyCollection(qx::com::Collection* source) {
  auto copy = qx::com::makePtr<qx::com::Collection>();
  if (source)
    for (const QVariant& item : source->items()) copy->Add(item);
  return copy;
}

}  // namespace qx::main
