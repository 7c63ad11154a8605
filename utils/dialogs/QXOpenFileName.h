/*
 * Keeps one record as the single store behind both the named properties and the whole-record
 * property, so a change through either is seen at once through the other. COM clients use the
 * properties, while C++ code such as the file dialog takes a reference to the record and works on
 * it directly. A caller normally sets fields, shows the dialog, then reads the results from the
 * same object.
 */
#pragma once
// QXUtils.QXOpenFileName: a property bag holding one OPENFILENAME record, the parameters of the
// open and save dialogs, so that clients can set and read every field by name. Nothing is checked
// or converted.
#include "utils/general/QXEnums.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

// Because the properties have no change signals, a client must read them again after a dialog call
// to see new values.
class QXOpenFileName : public qx::com::Object {
  Q_OBJECT
  // The whole record (a QVariant holding the record); a put of any other value raises 13.
  Q_PROPERTY(QVariant Struct READ Struct WRITE setStruct)
  Q_PROPERTY(QString sTemplateName READ sTemplateName WRITE set_sTemplateName)
  Q_PROPERTY(qint32 fnHook READ fnHook WRITE set_fnHook)
  Q_PROPERTY(qint32 nCustDataSize READ nCustDataSize WRITE set_nCustDataSize)
  Q_PROPERTY(QString sDefFileExt READ sDefFileExt WRITE set_sDefFileExt)
  Q_PROPERTY(qint16 nFileExt READ nFileExt WRITE set_nFileExt)
  Q_PROPERTY(qint16 nFileOffset READ nFileOffset WRITE set_nFileOffset)
  Q_PROPERTY(qint32 flags READ flags WRITE set_flags)
  Q_PROPERTY(QString sDlgTitle READ sDlgTitle WRITE set_sDlgTitle)
  Q_PROPERTY(QString sInitDir READ sInitDir WRITE set_sInitDir)
  Q_PROPERTY(qint32 nTitleSize READ nTitleSize WRITE set_nTitleSize)
  Q_PROPERTY(QString sFileTitle READ sFileTitle WRITE set_sFileTitle)
  Q_PROPERTY(qint32 nFileSize READ nFileSize WRITE set_nFileSize)
  Q_PROPERTY(QString sFile READ sFile WRITE set_sFile)
  Q_PROPERTY(qint32 nFilterIndex READ nFilterIndex WRITE set_nFilterIndex)
  Q_PROPERTY(qint32 nCustFilterSize READ nCustFilterSize WRITE set_nCustFilterSize)
  Q_PROPERTY(QString sCustomFilter READ sCustomFilter WRITE set_sCustomFilter)
  Q_PROPERTY(QString sFilter READ sFilter WRITE set_sFilter)
  Q_PROPERTY(qint32 hInstance READ hInstance WRITE set_hInstance)
  Q_PROPERTY(qint32 hwndOwner READ hwndOwner WRITE set_hwndOwner)
  Q_PROPERTY(qint32 nStructSize READ nStructSize WRITE set_nStructSize)

 public:
  explicit QXOpenFileName(QObject* parent = nullptr) : Object(parent) {}

  // Returns a copy: changing the returned record does not affect the bag until it is put back
  // through setStruct.
  QVariant Struct() const { return QVariant::fromValue(m_record); }
  void setStruct(const QVariant& record);
  const OPENFILENAME& record() const { return m_record; }
  // Gives write access without a copy. The dialog code fills in its results through this
  // reference, which must not outlive the bag.
  OPENFILENAME& record() { return m_record; }
  // The typed counterpart of setStruct for C++ callers; it needs no type check.
  void setRecord(const OPENFILENAME& record) { m_record = record; }

  QString sTemplateName() const { return m_record.sTemplateName; }
  void set_sTemplateName(const QString& value) { m_record.sTemplateName = value; }
  qint32 fnHook() const { return m_record.fnHook; }
  void set_fnHook(qint32 value) { m_record.fnHook = value; }
  qint32 nCustDataSize() const { return m_record.nCustDataSize; }
  void set_nCustDataSize(qint32 value) { m_record.nCustDataSize = value; }
  QString sDefFileExt() const { return m_record.sDefFileExt; }
  void set_sDefFileExt(const QString& value) { m_record.sDefFileExt = value; }
  qint16 nFileExt() const { return m_record.nFileExt; }
  void set_nFileExt(qint16 value) { m_record.nFileExt = value; }
  // An offset into sFile, written together with it after a confirmed dialog; setting sFile alone
  // does not update it.
  qint16 nFileOffset() const { return m_record.nFileOffset; }
  void set_nFileOffset(qint16 value) { m_record.nFileOffset = value; }
  // The dialog code adds its own bits to this value, so a read after a call can show more flags
  // than the client set.
  qint32 flags() const { return m_record.flags; }
  void set_flags(qint32 value) { m_record.flags = value; }
  QString sDlgTitle() const { return m_record.sDlgTitle; }
  void set_sDlgTitle(const QString& value) { m_record.sDlgTitle = value; }
  QString sInitDir() const { return m_record.sInitDir; }
  void set_sInitDir(const QString& value) { m_record.sInitDir = value; }
  qint32 nTitleSize() const { return m_record.nTitleSize; }
  void set_nTitleSize(qint32 value) { m_record.nTitleSize = value; }
  QString sFileTitle() const { return m_record.sFileTitle; }
  void set_sFileTitle(const QString& value) { m_record.sFileTitle = value; }
  // Recomputed by the dialog code at each call, as is nTitleSize, so a value put here does not
  // last.
  qint32 nFileSize() const { return m_record.nFileSize; }
  void set_nFileSize(qint32 value) { m_record.nFileSize = value; }
  QString sFile() const { return m_record.sFile; }
  void set_sFile(const QString& value) { m_record.sFile = value; }
  // Counts from 1. After a confirmed dialog with filters it holds the user's choice.
  qint32 nFilterIndex() const { return m_record.nFilterIndex; }
  void set_nFilterIndex(qint32 value) { m_record.nFilterIndex = value; }
  qint32 nCustFilterSize() const { return m_record.nCustFilterSize; }
  void set_nCustFilterSize(qint32 value) { m_record.nCustFilterSize = value; }
  QString sCustomFilter() const { return m_record.sCustomFilter; }
  void set_sCustomFilter(const QString& value) { m_record.sCustomFilter = value; }
  QString sFilter() const { return m_record.sFilter; }
  void set_sFilter(const QString& value) { m_record.sFilter = value; }
  qint32 hInstance() const { return m_record.hInstance; }
  void set_hInstance(qint32 value) { m_record.hInstance = value; }
  qint32 hwndOwner() const { return m_record.hwndOwner; }
  void set_hwndOwner(qint32 value) { m_record.hwndOwner = value; }
  qint32 nStructSize() const { return m_record.nStructSize; }
  void set_nStructSize(qint32 value) { m_record.nStructSize = value; }

 private:
  // Held by value, so each bag has its own record and two bags never share settings.
  OPENFILENAME m_record;
};

}  // namespace qx::utils

// Qt requires this macro outside any namespace, with the type's full name.
Q_DECLARE_METATYPE(qx::utils::OPENFILENAME)
