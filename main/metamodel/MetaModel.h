#pragma once
// MetaModel: the root of the read-only view of the open encyclopedia's metamodel. The
// Encyclopedia makes one when an encyclopedia opens (by ProgID, then SetParentEncyclopedia and
// InitMetaModel) and drops it when it closes. MetaClasses holds one MetaClass per class number
// the IMF engine reports, at the position of its number, filled on first read; ExplicitRelations
// holds the definition types that are explicit relations, in the order they registered.
// A fill that stops with an error is started again from an empty collection on the next read.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QVariant>

#include <memory>
#include <utility>

class QTemporaryDir;

namespace qx::main {

class MetaClass;

class MetaModel : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaClasses READ metaClasses)
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qx::com::ObjectRef ExplicitRelations READ explicitRelations)

 public:
  MetaModel();
  ~MetaModel() override;

  // ---- public members
  qx::com::ObjectRef metaClasses() { return qx::com::ObjectRef(MetaClasses()); }
  // The parent Encyclopedia; Nothing when none was set or it has gone.
  qx::com::ObjectRef encyclopedia() const { return qx::com::ObjectRef(m_parent.lock()); }
  // Nothing when the definition types cannot be read.
  qx::com::ObjectRef explicitRelations();

  // ---- for the program (the Encyclopedia reaches these through its MetaModelCalls seam)
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef& ency);
  Q_INVOKABLE void InitMetaModel();
  Q_INVOKABLE void RefreshUpdateStatus();
  // Adds the item under its TypeName (without a key when the name is taken); errors ignored.
  Q_INVOKABLE void AddExplicitRelation(const qx::com::ObjectRef& item);

  // The whole metamodel as XML text (declared UTF-16, as the string is); each class lists only
  // its supported types when asked. Errors reach the caller; an empty read-back raises 3002.
  Q_INVOKABLE QString GetMetaDataXML(bool v_blnSupportedOnly = false);
  // Writes the metamodel cache file (UTF-8) into the metamodel's private temporary folder and
  // returns its path; "" when anything failed, after one message. Never raises.
  Q_INVOKABLE QString WriteMetaModelCacheFile(bool v_blnSupportedOnly = true);
  // The class element of the standard field types, which the engine library reports one by
  // one through AppendStdTypeXML while this runs.
  Q_INVOKABLE QString BuildStdTypesXML();
  // One standard field type; the type code is a letter (its character code or a text). A memo
  // ("M") is written, and handed back, with the length 65531.
  Q_INVOKABLE void AppendStdTypeXML(QString& name, const QVariant& typeCode, qint32& length);

  // ---- for the program's own code
  // The temporary file of that unique number (the same name on every call) in the metamodel's
  // own folder: made on first use inside the encyclopedia's temporary folder, private to this
  // user (mode 0700), removed with the metamodel. Raises 75 when it cannot be made. The runs
  // that write these files remove them again, all but the cache file they return.
  QString metaTempFile(qint32 unique);
  // Shows the progress of class writing (count + done of total, as 0 to 50 per cent) on the
  // status line unless quiet; errors ignored.
  void showClassProgress(qint32 done);
  qint32 cacheProgressTotal() const { return m_lngCacheProgressTotal; }
  // Raises the engine error of QXGetMetaDataMaxClass.
  qx::com::Ptr<QXCollection> MetaClasses();
  // Empties ExplicitRelations: the definition class calls it when its fill starts, so that
  // types registered by a fill that stopped half-way are not listed twice.
  void RestartExplicitRelations();
  // The class at position (= number) n, or null.
  qx::com::Ptr<MetaClass> metaClass(qint32 n);
  // The class of that key (MetaClasses.Item: a number or a name); the collection's errors for
  // a key it does not hold.
  MetaClass& classByKey(const QVariant& key);

  // ---- for tests
  // Classes made by hand stand as the filled MetaClasses.
  void setMetaClasses(qx::com::Ptr<QXCollection> classes) {
    m_colMetaClasses = std::move(classes);
    m_blnClassesLoaded = true;
  }

 private:
  qx::com::Ptr<QXCollection> m_colMetaClasses;
  qx::com::Ptr<QXCollection> m_colExplicitRelations;
  bool m_blnClassesLoaded = false;
  qx::com::WeakPtr<qx::com::Object> m_parent;
  // Progress of the cache-file writer and the standard types being collected.
  qint32 m_lngCacheProgressCount = 0;
  qint32 m_lngCacheProgressTotal = 0;
  QString m_strCacheStatusPrefix;
  QString m_strStdTypesXML;
  qint32 m_lngStdTypeCount = 0;
  std::unique_ptr<QTemporaryDir> m_tempFolder;
};

}  // namespace qx::main
