#pragma once
// All extension tools (the toolbar's ExtensionTools), in the order they were made, found by
// their internal tool id and by add-in GUID and tool id (keys compared without regard to
// case). The toolbar-file readers make them; the command handlers find the one clicked.
//
// Internal ids handed out by Add run from 65536 up to 131071, skipping every id that a tool
// of the main collection's catalogue already has; they are never handed out twice, and
// extensions are never removed.
#include "platform/com/Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qx::main {

class QXToolBarExtension;
class QXToolbarTools;

class QXToolBarExtensions : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("main/commandbars/QXToolBarExtension.h")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarTools.h")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  static constexpr qint32 kFirstInternalId = 0x10000;
  static constexpr qint32 kInternalIdBound = 0x20000;  // never handed out
  // The error for an empty GUID or a tool id below 1.
  static constexpr qint32 QXERR_INVALIDTOOLBAREXTENSION = 8215;

  QXToolBarExtensions();
  ~QXToolBarExtensions() override;

  // A new extension with the next free internal id (an existing one of that GUID and tool id
  // is returned as it is, and still uses up an id); nothing when the ids have run out.
  // Raises 8215 for an empty GUID or a tool id below 1.
  Q_INVOKABLE qx::main::QXToolBarExtension* Add(qx::main::QXToolbarTools* tools, qint32 extToolID,
                                                const QString& extGUID);
  // The extension of that GUID and tool id (the internal id is then ignored), else a new one
  // with that internal id.
  Q_INVOKABLE qx::main::QXToolBarExtension* AddWithInternalToolID(const QVariant& internalToolID, qint32 extToolID,
                                                                  const QString& extGUID);
  qint32 Count() const { return qint32(m_items.size()); }
  // Nothing when absent.
  Q_INVOKABLE qx::main::QXToolBarExtension* ItemByQXToolbarID(qint32 internalToolID) const;
  Q_INVOKABLE qx::main::QXToolBarExtension* ItemByExtensionID(const QString& extGUID, qint32 extToolID) const;
  // Every extension of the GUID (any case) gets the macro as its handler.
  Q_INVOKABLE void RegisterExtensionMacroEventHandler(const QString& extGUID, const QString& macroName);
  // For Each: the extensions in the order made.
  QVariantList enumerate() const override;

  // ---- program only ---------------------------------------------------------------------
  qint32 nextInternalId() const { return m_nextInternalId; }

 private:
  QList<qx::com::Ptr<QXToolBarExtension>> m_items;
  QHash<QString, QXToolBarExtension*> m_byInternalId;
  QHash<QString, QXToolBarExtension*> m_byExtension;
  qint32 m_nextInternalId = kFirstInternalId;
};

}  // namespace qx::main
