/*
 * Makes and finds the add-in tools. Add picks a free internal id and passes it to
 * AddWithInternalToolID, the one place where an extension is created and entered in the list and
 * in both lookup tables. m_items owns the extensions; the tables hold plain pointers, which stay
 * valid because nothing is taken out of the list.
 */
#include "main/commandbars/QXToolBarExtensions.h"

#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolbarTools.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

constexpr qint32 kInvalidExtensionText = 458;

QString internalKey(qint32 internalToolID) { return QStringLiteral("$%1").arg(internalToolID).toLower(); }

// Lower case makes the lookup independent of the GUID's case: {AB-1} with tool id 3 gives
// "${ab-1}_3".
QString extensionKey(const QString& extGUID, qint32 extToolID) {
  return QStringLiteral("$%1_%2").arg(extGUID).arg(extToolID).toLower();
}

}  // namespace

QXToolBarExtensions::QXToolBarExtensions() = default;
QXToolBarExtensions::~QXToolBarExtensions() = default;

QXToolBarExtension* QXToolBarExtensions::Add(QXToolbarTools* tools, qint32 extToolID, const QString& extGUID) {
  if (extGUID.isEmpty() || extToolID < 1)
    qx::com::raiseError(QXERR_INVALIDTOOLBAREXTENSION,
                        FormatLocalString(LocalString(kInvalidExtensionText), {extToolID, extGUID}),
                        QStringLiteral("QXToolBarExtensions.Add"));
  if (!tools) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  while (m_nextInternalId < kInternalIdBound && tools->IndexOfControlById(m_nextInternalId) >= 0) ++m_nextInternalId;
  // The search above has moved past the ids in use: with 65536 and 65537 taken it stops at 65538,
  // which is handed out, and the counter then goes to 65539.
  if (m_nextInternalId >= kInternalIdBound) return nullptr;
  QXToolBarExtension* extension = AddWithInternalToolID(m_nextInternalId, extToolID, extGUID);
  ++m_nextInternalId;
  return extension;
}

QXToolBarExtension* QXToolBarExtensions::AddWithInternalToolID(const QVariant& internalToolID, qint32 extToolID,
                                                               const QString& extGUID) {
  // Checked first, so that a second call with the same GUID and tool id cannot put a duplicate in
  // the list.
  if (QXToolBarExtension* existing = ItemByExtensionID(extGUID, extToolID)) return existing;
  auto extension = qx::com::makePtr<QXToolBarExtension>();
  extension->Init(internalToolID, extToolID, extGUID);
  m_items.append(extension);
  // The key uses the id after Init has converted it from the variant, so it matches the qint32
  // that ItemByQXToolbarID looks up.
  m_byInternalId.insert(internalKey(extension->InternalToolID()), extension.get());
  m_byExtension.insert(extensionKey(extGUID, extToolID), extension.get());
  return extension.get();
}

QXToolBarExtension* QXToolBarExtensions::ItemByQXToolbarID(qint32 internalToolID) const {
  return m_byInternalId.value(internalKey(internalToolID));
}

QXToolBarExtension* QXToolBarExtensions::ItemByExtensionID(const QString& extGUID, qint32 extToolID) const {
  return m_byExtension.value(extensionKey(extGUID, extToolID));
}

void QXToolBarExtensions::RegisterExtensionMacroEventHandler(const QString& extGUID, const QString& macroName) {
  for (const auto& extension : m_items)
    if (extension->ExtensionGUID().compare(extGUID, Qt::CaseInsensitive) == 0)
      extension->setMacroEventHandler(macroName);
}

QVariantList QXToolBarExtensions::enumerate() const {
  QVariantList items;
  for (const auto& extension : m_items) items << qx::com::toVariant(extension);
  return items;
}

}  // namespace qx::main
