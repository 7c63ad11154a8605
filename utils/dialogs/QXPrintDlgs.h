/*
 * Keeps one PRINTDLGS value in m_record and opens it to clients in two ways: field by field
 * through Qt properties, and as a whole through Struct, record and setRecord. Both ways work on
 * the same member, so a write through one is seen by the next read through the other, and the last
 * write wins. No order of calls is needed. The properties declare no NOTIFY signal, so a client
 * that wants the current value has to read it again.
 */
#pragma once
// QXUtils.QXPrintDlgs: a property bag holding one PRINTDLGS record, the parameters of the print
// dialog, so that clients can set and read every field by name. Nothing is checked or converted.
#include "utils/general/QXEnums.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QXPrintDlgs : public qx::com::Object {
  Q_OBJECT
  // The whole record (a QVariant holding the record); a put of any other value raises 13.
  Q_PROPERTY(QVariant Struct READ Struct WRITE setStruct)
  Q_PROPERTY(qint32 hSetupTemplate READ hSetupTemplate WRITE set_hSetupTemplate)
  Q_PROPERTY(qint32 hPrintTemplate READ hPrintTemplate WRITE set_hPrintTemplate)
  Q_PROPERTY(QString lpSetupTemplateName READ lpSetupTemplateName WRITE set_lpSetupTemplateName)
  Q_PROPERTY(QString lpPrintTemplateName READ lpPrintTemplateName WRITE set_lpPrintTemplateName)
  Q_PROPERTY(qint32 lpfnSetupHook READ lpfnSetupHook WRITE set_lpfnSetupHook)
  Q_PROPERTY(qint32 lpfnPrintHook READ lpfnPrintHook WRITE set_lpfnPrintHook)
  Q_PROPERTY(qint32 lCustData READ lCustData WRITE set_lCustData)
  Q_PROPERTY(qint32 hInstance READ hInstance WRITE set_hInstance)
  Q_PROPERTY(qint16 nCopies READ nCopies WRITE set_nCopies)
  Q_PROPERTY(qint16 nMaxPage READ nMaxPage WRITE set_nMaxPage)
  Q_PROPERTY(qint16 nMinPage READ nMinPage WRITE set_nMinPage)
  Q_PROPERTY(qint16 nToPage READ nToPage WRITE set_nToPage)
  Q_PROPERTY(qint16 nFromPage READ nFromPage WRITE set_nFromPage)
  Q_PROPERTY(qint32 flags READ flags WRITE set_flags)
  Q_PROPERTY(qint32 hdc READ hdc WRITE set_hdc)
  Q_PROPERTY(qint32 hDevNames READ hDevNames WRITE set_hDevNames)
  Q_PROPERTY(qint32 hDevMode READ hDevMode WRITE set_hDevMode)
  Q_PROPERTY(qint32 hwndOwner READ hwndOwner WRITE set_hwndOwner)
  Q_PROPERTY(qint32 lStructSize READ lStructSize WRITE set_lStructSize)

 public:
  explicit QXPrintDlgs(QObject* parent = nullptr) : Object(parent) {}

  // Hands out a copy wrapped in a QVariant. Changing that copy leaves this object as it was; to
  // change the record this way, read it, edit the copy and put it back with setStruct.
  QVariant Struct() const { return QVariant::fromValue(m_record); }
  void setStruct(const QVariant& record);
  const PRINTDLGS& record() const { return m_record; }
  // A live reference to the member, not a copy: writes through it show up at once in the
  // properties. It must not be kept longer than this object lives.
  PRINTDLGS& record() { return m_record; }
  void setRecord(const PRINTDLGS& record) { m_record = record; }

  // Handles, template numbers and hook addresses pass through these accessors as plain 32-bit
  // numbers. The setters just store the number: nothing is opened, locked or released here, so
  // ownership stays with whoever supplied it.
  qint32 hSetupTemplate() const { return m_record.hSetupTemplate; }
  void set_hSetupTemplate(qint32 value) { m_record.hSetupTemplate = value; }
  qint32 hPrintTemplate() const { return m_record.hPrintTemplate; }
  void set_hPrintTemplate(qint32 value) { m_record.hPrintTemplate = value; }
  QString lpSetupTemplateName() const { return m_record.lpSetupTemplateName; }
  void set_lpSetupTemplateName(const QString& value) { m_record.lpSetupTemplateName = value; }
  QString lpPrintTemplateName() const { return m_record.lpPrintTemplateName; }
  void set_lpPrintTemplateName(const QString& value) { m_record.lpPrintTemplateName = value; }
  qint32 lpfnSetupHook() const { return m_record.lpfnSetupHook; }
  void set_lpfnSetupHook(qint32 value) { m_record.lpfnSetupHook = value; }
  qint32 lpfnPrintHook() const { return m_record.lpfnPrintHook; }
  void set_lpfnPrintHook(qint32 value) { m_record.lpfnPrintHook = value; }
  qint32 lCustData() const { return m_record.lCustData; }
  void set_lCustData(qint32 value) { m_record.lCustData = value; }
  qint32 hInstance() const { return m_record.hInstance; }
  void set_hInstance(qint32 value) { m_record.hInstance = value; }
  // The copy and page fields are signed 16-bit, so they hold at most 32767. A C++ caller passing
  // the int 40000 has it narrowed to -25536 before the setter runs.
  qint16 nCopies() const { return m_record.nCopies; }
  void set_nCopies(qint16 value) { m_record.nCopies = value; }
  qint16 nMaxPage() const { return m_record.nMaxPage; }
  void set_nMaxPage(qint16 value) { m_record.nMaxPage = value; }
  qint16 nMinPage() const { return m_record.nMinPage; }
  void set_nMinPage(qint16 value) { m_record.nMinPage = value; }
  qint16 nToPage() const { return m_record.nToPage; }
  void set_nToPage(qint16 value) { m_record.nToPage = value; }
  qint16 nFromPage() const { return m_record.nFromPage; }
  void set_nFromPage(qint16 value) { m_record.nFromPage = value; }
  qint32 flags() const { return m_record.flags; }
  void set_flags(qint32 value) { m_record.flags = value; }
  qint32 hdc() const { return m_record.hdc; }
  void set_hdc(qint32 value) { m_record.hdc = value; }
  qint32 hDevNames() const { return m_record.hDevNames; }
  void set_hDevNames(qint32 value) { m_record.hDevNames = value; }
  qint32 hDevMode() const { return m_record.hDevMode; }
  void set_hDevMode(qint32 value) { m_record.hDevMode = value; }
  qint32 hwndOwner() const { return m_record.hwndOwner; }
  void set_hwndOwner(qint32 value) { m_record.hwndOwner = value; }
  qint32 lStructSize() const { return m_record.lStructSize; }
  void set_lStructSize(qint32 value) { m_record.lStructSize = value; }

 private:
  // No start values are given here: a new object begins with whatever default construction of
  // PRINTDLGS yields.
  PRINTDLGS m_record;
};

}  // namespace qx::utils

// Makes the record a type that QVariant can carry, as Struct needs. The macro belongs at global
// scope, hence the qualified name.
Q_DECLARE_METATYPE(qx::utils::PRINTDLGS)
