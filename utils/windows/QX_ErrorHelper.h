#pragma once
// QXUtils.QX_ErrorHelper: a chain of errors that travels inside one COM error. The chain is an
// XML document (root element, one element per error, newest first, with number, source,
// description, help file and help context as attributes; all names are string ids) carried as
// the error's description. A component stores a caught error (a plain error becomes a chain of
// one; a chain is taken over), wraps its own error on top and raises the chain again; the
// component that handles it reads the newest or oldest error, formats the chain as text, or
// shows it in the error dialog with the older errors as details.
//
// Switch (QX_Error_Switch): on one error, Initial is the oldest, Full and Final the newest; on
// the chain, Full is the whole chain. Members that select one error raise 91 on an empty
// chain; a missing attribute raises 91; a number out of the 32-bit range raises 6.
#include "utils/general/QXEnums.h"

#include "platform/com/Err.h"
#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QX_ErrorHelper : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_ErrorHelper(QObject* parent = nullptr);
  ~QX_ErrorHelper() override;

  Q_INVOKABLE bool IsStoredError(const QString& v_strDescription);
  // r_objErr: an error object with the members Number, Source, Description, HelpFile and
  // HelpContext.
  Q_INVOKABLE bool LoadStoredError(QVariant& r_objErr);
  Q_INVOKABLE bool Store(QVariant& r_objErr);
  Q_INVOKABLE bool WrapStoredError(qint32 v_lngNewNumber, const QString& v_strNewSource,
                                   const QString& v_strNewDescription, const QString& v_strNewHelpFile = QString(),
                                   const QVariant& v_varNewHelpContextID = 0);
  // r_objErrInfo: a QXErrInfo record.
  Q_INVOKABLE bool WrapStoredErrorWithQXErrInfo(QVariant& r_objErrInfo);
  Q_INVOKABLE void Initialize();
  Q_INVOKABLE void ReRaise(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE QString ToXML(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE QString ToString(qint32 v_enuSwitch = QXEnums::QX_Error_Full, bool v_blnIncludeHelpInformation = true);
  // v_frmOwner: the owner form (an object reference to a window, or a window handle).
  Q_INVOKABLE void DisplayWithoutIcon(const QVariant& v_frmOwner, qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE void Display(const QVariant& v_frmOwner, qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE qint32 Number(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  // The numeric value of the text (0 for a text that does not begin with a number).
  Q_INVOKABLE qint32 Source(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE qint32 Description(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE QString SourceAsString(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE QString DescriptionAsString(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE qint32 HelpFile(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE qint32 HelpFileContextID(qint32 v_enuSwitch = QXEnums::QX_Error_Full);
  Q_INVOKABLE void Clear();
  Q_INVOKABLE bool IsNotEmpty();

  // C++ forms for the thread's Err record and caught errors.
  bool LoadStoredError(const qx::com::ErrObject& err);
  bool Store(const qx::com::ErrObject& err);
  bool Store(const qx::com::ComError& error);
  bool WrapStoredErrorWithQXErrInfo(const QXErrInfo& info);

 private:
  bool AddError(qint32 number, const QString& source, const QString& description, const QString& helpFile,
                const QVariant& helpContext);
  QString FormatErrorNode(const qx::xml::Node& element, bool includeHelp);
  QString FormatErrorNodes(const qx::xml::Node& parent, bool includeHelp, bool skipFirst);
  QString GetErrorField(int field, qint32 enuSwitch);
  void ShowErrorDialog(const QVariant& owner, qint32 enuSwitch, bool showIcon);
  bool storeFields(qint32 number, const QString& source, const QString& description, const QString& helpFile,
                   const QVariant& helpContext);
  bool loadFromDescription(const QString& description);
  // The root's last element for Initial, its first for Full and Final; raises 91 when none.
  qx::xml::Node selectedError(qint32 enuSwitch) const;

  qx::xml::Document m_objDoc;
  qx::xml::Node m_objRoot;
};

}  // namespace qx::utils
