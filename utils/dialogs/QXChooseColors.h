#pragma once
// QXUtils.QXChooseColors: a property bag holding one CHOOSECOLORS record, the parameters of a
// colour dialog (none of the library's dialogs reads them), so that clients can set and read
// every field by name. Nothing is checked or converted.
#include "utils/general/QXEnums.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QXChooseColors : public qx::com::Object {
  Q_OBJECT
  // The whole record (a QVariant holding the record); a put of any other value raises 13.
  Q_PROPERTY(QVariant Struct READ Struct WRITE setStruct)
  Q_PROPERTY(QString lpTemplateName READ lpTemplateName WRITE set_lpTemplateName)
  Q_PROPERTY(qint32 lpfnHook READ lpfnHook WRITE set_lpfnHook)
  Q_PROPERTY(qint32 lCustData READ lCustData WRITE set_lCustData)
  Q_PROPERTY(qint32 flags READ flags WRITE set_flags)
  Q_PROPERTY(QString lpCustColors READ lpCustColors WRITE set_lpCustColors)
  Q_PROPERTY(qint32 rgbResult READ rgbResult WRITE set_rgbResult)
  Q_PROPERTY(qint32 hInstance READ hInstance WRITE set_hInstance)
  Q_PROPERTY(qint32 hwndOwner READ hwndOwner WRITE set_hwndOwner)
  Q_PROPERTY(qint32 lStructSize READ lStructSize WRITE set_lStructSize)

 public:
  explicit QXChooseColors(QObject* parent = nullptr) : Object(parent) {}

  QVariant Struct() const { return QVariant::fromValue(m_record); }
  void setStruct(const QVariant& record);
  const CHOOSECOLORS& record() const { return m_record; }
  CHOOSECOLORS& record() { return m_record; }
  void setRecord(const CHOOSECOLORS& record) { m_record = record; }

  QString lpTemplateName() const { return m_record.lpTemplateName; }
  void set_lpTemplateName(const QString& value) { m_record.lpTemplateName = value; }
  qint32 lpfnHook() const { return m_record.lpfnHook; }
  void set_lpfnHook(qint32 value) { m_record.lpfnHook = value; }
  qint32 lCustData() const { return m_record.lCustData; }
  void set_lCustData(qint32 value) { m_record.lCustData = value; }
  qint32 flags() const { return m_record.flags; }
  void set_flags(qint32 value) { m_record.flags = value; }
  QString lpCustColors() const { return m_record.lpCustColors; }
  void set_lpCustColors(const QString& value) { m_record.lpCustColors = value; }
  qint32 rgbResult() const { return m_record.rgbResult; }
  void set_rgbResult(qint32 value) { m_record.rgbResult = value; }
  qint32 hInstance() const { return m_record.hInstance; }
  void set_hInstance(qint32 value) { m_record.hInstance = value; }
  qint32 hwndOwner() const { return m_record.hwndOwner; }
  void set_hwndOwner(qint32 value) { m_record.hwndOwner = value; }
  qint32 lStructSize() const { return m_record.lStructSize; }
  void set_lStructSize(qint32 value) { m_record.lStructSize = value; }

 private:
  CHOOSECOLORS m_record;
};

}  // namespace qx::utils

Q_DECLARE_METATYPE(qx::utils::CHOOSECOLORS)
