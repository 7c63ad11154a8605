#include "main/metamodel/MetaList.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/metamodel/MetaCalls.h"

#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace qx::main {

namespace {

// Entry i (from 1) of a list; any other index raises "subscript out of range".
template <typename List>
auto entry(const List& list, qint32 i) {
  if (i < 1 || i > list.size()) qx::com::raiseError(qx::com::SubscriptOutOfRange);
  return list[i - 1];
}

// The services engine's value-list calls answer their code in the last argument.
qint32 valueListCall(const char* member, QVariantList& args) {
  ServicesCall(member, args);
  return args.last().toInt();
}

}  // namespace

MetaList::MetaList() = default;
MetaList::~MetaList() = default;

QString MetaList::ListItemValue(qint32 v_lngIndex) const { return entry(m_texts, v_lngIndex); }
qint32 MetaList::ListItemValueFillColor(qint32 v_lngIndex) const { return entry(m_fillColors, v_lngIndex); }
QString MetaList::ListItemValueDiagramImage(qint32 v_lngIndex) const { return entry(m_diagramImages, v_lngIndex); }
QString MetaList::ListItemValueMenuImage(qint32 v_lngIndex) const { return entry(m_menuImages, v_lngIndex); }
QString MetaList::ListItemValueMode(qint32 v_lngIndex) const { return entry(m_modes, v_lngIndex); }

void MetaList::setValues(const QStringList& texts) {
  m_texts = texts;
  m_fillColors = QList<qint32>(texts.size(), 0);
  m_diagramImages = m_menuImages = m_modes = QStringList(texts.size(), QString());
}

void MetaList::InitMetaList(qint32 listHandle) {
  m_texts.clear();
  m_fillColors.clear();
  QVariantList header{listHandle, QString(), 0, 0, 0};
  const qint32 rc = valueListCall("GetValueListHeader", header);
  m_strListName = header[1].toString();
  CheckImfResult(rc);
  const qint32 count = header[2].toInt();
  const qint32 valueHandle = header[3].toInt();
  QString text;  // not cleared between values
  for (qint32 i = 0; i < count; ++i) {
    QVariantList item{valueHandle, i, text, 0};
    CheckImfResult(valueListCall("GetValueListItemText", item));
    text = item[2].toString();
    m_texts << text;

    QVariantList colour{valueHandle, i, 0, 0};
    CheckImfResult(valueListCall("GetValueListItemFillColor", colour));
    m_fillColors << colour[2].toInt();

    // The image and mode texts come back whole, each at most the size the engine allows
    // (500 and 32768 characters): no blank-filled buffer is built per value. Blanks around
    // them are trimmed.
    QVariantList diagram{valueHandle, i, QString(), 0};
    CheckImfResult(valueListCall("GetValueListItemDiagramImage", diagram));
    m_diagramImages << qx::vb::Trim(diagram[2].toString());

    QVariantList menu{valueHandle, i, QString(), 0};
    CheckImfResult(valueListCall("GetValueListItemMenuImage", menu));
    m_menuImages << qx::vb::Trim(menu[2].toString());

    QVariantList mode{valueHandle, i, QString(), 0};
    valueListCall("GetValueListItemMode", mode);  // the result code is not examined
    m_modes << qx::vb::Trim(mode[2].toString());
  }
}

}  // namespace qx::main
