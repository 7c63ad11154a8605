/*
 * Fills a page from one engine call and leaves two further reads, the chain of test strings and
 * the walk over the page's controls, until a getter asks for them. InitMetaPage stores where each
 * read starts and clears the flags that mark them as done. The walk also needs the parent and the
 * end index, so both must be set before MetaProperties is first called. It writes group numbers
 * into property objects shared with the owner, so the order in which pages are asked decides which
 * page gets the original and which a copy.
 */
#include "main/metamodel/MetaPage.h"

#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"

#include "platform/com/ComError.h"

namespace qx::main {

namespace {

constexpr qint32 kTextSize = 255;
constexpr qint32 kTestPropertySize = 32768;
// The engine marks some property numbers in their high bits; the number is the low 15.
constexpr qint32 kPropertyNumberMask = 32767;

}  // namespace

MetaPage::MetaPage() = default;

MetaPage::~MetaPage() { m_colMetaProperties.reset(); }

void MetaPage::SetParentMetaItem(MetaItem* owner) { m_parent = owner; }

qx::com::ObjectRef MetaPage::metaItem() const { return qx::com::ObjectRef(m_parent.lock()); }

void MetaPage::InitMetaPage(qint32 itemClass, qint32 type, qint32 pageNumber) {
  setClass(itemClass);
  setTypeNumber(type);
  setPageNumber(pageNumber);
  // Each text slot is followed by its maximum size, so the texts come back in slots 3, 5, 7 and 9
  // and the numbers in 11 to 18.
  QVariantList args{itemClass, type, pageNumber, QString(), kTextSize, QString(), kTextSize, QString(), kTextSize,
                    QString(), kTestPropertySize, 0, 0, 0, 0, 0, 0, 0, 0};
  const qint32 rc = ImfCall("QXGetMetaDataPage", args);
  m_strPageName = args[3].toString();
  m_strPageLabel = args[5].toString();
  m_strTestProc = args[7].toString();
  m_strTestProperty = args[9].toString();
  m_lngTestStringHandle = args[11].toInt();
  const qint32 startsChapter = args[12].toInt();
  m_lngStartIndex = args[13].toInt();
  m_lngHelpId = args[14].toInt();
  m_lngPageFlags = args[15].toInt();
  m_lngCols = args[16].toInt();
  m_lngDlgAlign = args[17].toInt();
  m_lngLayoutBits = args[18].toInt();
  CheckImfResult(rc);
  m_blnStartsChapter = startsChapter != 0;
  m_blnTestStringsLoaded = false;
  // Being non-null, the empty collection marks the page as initialised; while it is null,
  // MetaProperties returns at once.
  m_colMetaProperties = qx::com::makePtr<QXCollection>();
  m_blnPropertiesBuilt = false;
}

QStringList MetaPage::TestString() {
  if (!m_blnTestStringsLoaded) {
    QStringList strings{QString()};
    QString text;  // not cleared between records
    // Slot 1 comes back as the next handle and 0 ends the chain: handles 7, 9, 0 give the empty
    // element and two strings.
    for (qint32 handle = m_lngTestStringHandle; handle != 0;) {
      QVariantList args{handle, handle, text, kTextSize};
      ImfCall("QXGetMetaDataPageTestString", args);  // the result code is not examined
      handle = args[1].toInt();
      text = args[2].toString();
      strings << text;
    }
    m_testStrings = strings;
    m_blnTestStringsLoaded = true;
  }
  return m_testStrings;
}

qx::com::Ptr<QXCollection> MetaPage::MetaProperties() {
  if (!m_colMetaProperties || m_blnPropertiesBuilt) return m_colMetaProperties;
  const qx::com::Ptr<MetaItem> owner = m_parent.lock();
  if (!owner) throw qx::com::ComError(qx::com::ObjectVariableNotSet);
  // The count replaces -1 for good, so a retry does not ask again. The end is exclusive: start 4
  // and end 7 read controls 4, 5 and 6.
  if (m_lngEndIndex == -1) {
    QVariantList args{m_lngClass, m_lngTypeNumber};
    m_lngEndIndex = ServicesCall("GetControlCount", args);
  }
  // Built afresh on every attempt, so a failed one leaves no entries behind.
  m_colMetaProperties = qx::com::makePtr<QXCollection>();
  const qx::com::Ptr<QXCollection> own = owner->MetaProperties();
  // The type's own properties this attempt claims; a failed attempt gives them back.
  QList<qx::com::Ptr<MetaProperty>> claimed;
  try {
  for (qint32 index = m_lngStartIndex; index < m_lngEndIndex; ++index) {
    qint32 propertyNumber = 0, groupNumber = 0;
    if (qxdesign().GetXControlIndexToPropNum(m_lngClass, m_lngTypeNumber, index, &propertyNumber, &groupNumber) != 0)
      break;
    // A marked number such as 32773 (32768 + 5) is looked up as 5.
    const qx::com::Ptr<MetaProperty> found = qx::com::toPtr<MetaProperty>(own->Item(propertyNumber & kPropertyNumberMask));
    if (!found) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
    if (found->GroupNumber() < 1) {
      found->setGroupNumber(groupNumber);
      // A group below 1 claims nothing, so the next page to reach the property still finds it
      // free.
      if (groupNumber >= 1) claimed << found;
      m_colMetaProperties->add(qx::com::ObjectRef(found));
    } else {
      // Another group has the type's own object: the page shows a copy with its own group.
      auto copy = qx::com::makePtr<MetaProperty>();
      copy->SetParentMetaItem(owner.get());
      copy->setClass(owner->Class());
      copy->setTypeNumber(owner->TypeNumber());
      copy->setPropertyNumber(found->PropertyNumber());
      // Parent, class, type and number must be in place before this call; the group must follow
      // it, because initialising sets the group to 0.
      copy->InitMetaProperty();
      copy->setGroupNumber(groupNumber);
      m_colMetaProperties->add(qx::com::ObjectRef(copy));
    }
  }
  } catch (...) {
    for (const qx::com::Ptr<MetaProperty>& p : claimed) p->setGroupNumber(0);
    throw;
  }
  m_blnPropertiesBuilt = true;
  return m_colMetaProperties;
}

}  // namespace qx::main
