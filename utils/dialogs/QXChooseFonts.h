/*
 * Keeps the font dialog's parameters in one record that is reached by three routes: a property for
 * each field, the Struct property for the whole, and the typed record functions for C++ code. As
 * all of them work on the same m_record, a change made by one route shows at once in the others.
 * No setter signals a change or adjusts another field, so the order of the puts does not matter,
 * except that replacing the whole record overwrites earlier field puts.
 */
#pragma once
// QXUtils.QXChooseFonts: a property bag holding one CHOOSEFONTS record, the parameters of the font
// dialog, so that clients can set and read every field by name. Nothing is checked or converted.
#include "utils/general/QXEnums.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

// Handles and pointers are held as plain 32-bit numbers; the class neither follows nor frees what
// they refer to.
class QXChooseFonts : public qx::com::Object {
  Q_OBJECT
  // The whole record (a QVariant holding the record); a put of any other value raises 13.
  Q_PROPERTY(QVariant Struct READ Struct WRITE setStruct)
  Q_PROPERTY(qint32 nSizeMax READ nSizeMax WRITE set_nSizeMax)
  Q_PROPERTY(qint32 nSizeMin READ nSizeMin WRITE set_nSizeMin)
  Q_PROPERTY(qint16 MISSING_ALIGNMENT READ MISSING_ALIGNMENT WRITE set_MISSING_ALIGNMENT)
  Q_PROPERTY(qint16 nFontType READ nFontType WRITE set_nFontType)
  Q_PROPERTY(QString lpszStyle READ lpszStyle WRITE set_lpszStyle)
  Q_PROPERTY(qint32 hInstance READ hInstance WRITE set_hInstance)
  Q_PROPERTY(QString lpTemplateName READ lpTemplateName WRITE set_lpTemplateName)
  Q_PROPERTY(qint32 lpfnHook READ lpfnHook WRITE set_lpfnHook)
  Q_PROPERTY(qint32 lCustData READ lCustData WRITE set_lCustData)
  Q_PROPERTY(qint32 rgbColors READ rgbColors WRITE set_rgbColors)
  Q_PROPERTY(qint32 flags READ flags WRITE set_flags)
  Q_PROPERTY(qint32 iPointSize READ iPointSize WRITE set_iPointSize)
  Q_PROPERTY(qint32 lpLogFont READ lpLogFont WRITE set_lpLogFont)
  Q_PROPERTY(qint32 hdc READ hdc WRITE set_hdc)
  Q_PROPERTY(qint32 hwndOwner READ hwndOwner WRITE set_hwndOwner)
  Q_PROPERTY(qint32 lStructSize READ lStructSize WRITE set_lStructSize)

 public:
  explicit QXChooseFonts(QObject* parent = nullptr) : Object(parent) {}

  // Hands out a copy: editing the record inside the variant changes nothing here until it is put
  // back through setStruct.
  QVariant Struct() const { return QVariant::fromValue(m_record); }
  void setStruct(const QVariant& record);
  const CHOOSEFONTS& record() const { return m_record; }
  // Gives direct write access to the live record; the reference must not outlive this object.
  CHOOSEFONTS& record() { return m_record; }
  // The typed counterpart of setStruct: the compiler checks the type, so nothing is raised.
  void setRecord(const CHOOSEFONTS& record) { m_record = record; }

  // The two size limits are not compared, so a minimum above the maximum is stored as given.
  qint32 nSizeMax() const { return m_record.nSizeMax; }
  void set_nSizeMax(qint32 value) { m_record.nSizeMax = value; }
  qint32 nSizeMin() const { return m_record.nSizeMin; }
  void set_nSizeMin(qint32 value) { m_record.nSizeMin = value; }
  qint16 MISSING_ALIGNMENT() const { return m_record.MISSING_ALIGNMENT; }
  void set_MISSING_ALIGNMENT(qint16 value) { m_record.MISSING_ALIGNMENT = value; }
  qint16 nFontType() const { return m_record.nFontType; }
  void set_nFontType(qint16 value) { m_record.nFontType = value; }
  QString lpszStyle() const { return m_record.lpszStyle; }
  void set_lpszStyle(const QString& value) { m_record.lpszStyle = value; }
  qint32 hInstance() const { return m_record.hInstance; }
  void set_hInstance(qint32 value) { m_record.hInstance = value; }
  QString lpTemplateName() const { return m_record.lpTemplateName; }
  void set_lpTemplateName(const QString& value) { m_record.lpTemplateName = value; }
  qint32 lpfnHook() const { return m_record.lpfnHook; }
  void set_lpfnHook(qint32 value) { m_record.lpfnHook = value; }
  qint32 lCustData() const { return m_record.lCustData; }
  void set_lCustData(qint32 value) { m_record.lCustData = value; }
  // fontResult copies this value unchanged into the result's lColor.
  qint32 rgbColors() const { return m_record.rgbColors; }
  void set_rgbColors(qint32 value) { m_record.rgbColors = value; }
  qint32 flags() const { return m_record.flags; }
  void set_flags(qint32 value) { m_record.flags = value; }
  // In tenths of a point, as fontResult divides it by 10: 120 means size 12.
  qint32 iPointSize() const { return m_record.iPointSize; }
  void set_iPointSize(qint32 value) { m_record.iPointSize = value; }
  // fontResult does not follow this number; it gets its LOGFONT as a separate argument.
  qint32 lpLogFont() const { return m_record.lpLogFont; }
  void set_lpLogFont(qint32 value) { m_record.lpLogFont = value; }
  qint32 hdc() const { return m_record.hdc; }
  void set_hdc(qint32 value) { m_record.hdc = value; }
  qint32 hwndOwner() const { return m_record.hwndOwner; }
  void set_hwndOwner(qint32 value) { m_record.hwndOwner = value; }
  // Holds what the client puts; it is not worked out from the record's real size.
  qint32 lStructSize() const { return m_record.lStructSize; }
  void set_lStructSize(qint32 value) { m_record.lStructSize = value; }

 private:
  CHOOSEFONTS m_record;
};

}  // namespace qx::utils

// Stands outside the namespace because the macro specialises a global Qt template, hence the fully
// qualified name.
Q_DECLARE_METATYPE(qx::utils::CHOOSEFONTS)
