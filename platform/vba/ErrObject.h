/*
 * Publishes error state through Qt's meta-object system, so properties and invokable methods can
 * be found by name at run time. The class declares no data members; its accessors work on state
 * held elsewhere.
 */
#pragma once
// The Err object the macros see: the thread's Err record (platform/com) by member name.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::vba {

// Renaming a member here changes the name scripts must use. The DefaultMember entry names the
// property Number as text, so the two must stay in step.
class ErrObject : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Number")
  Q_PROPERTY(int Number READ Number WRITE setNumber)
  Q_PROPERTY(QString Source READ Source WRITE setSource)
  Q_PROPERTY(QString Description READ Description WRITE setDescription)
  Q_PROPERTY(QString HelpFile READ HelpFile WRITE setHelpFile)
  Q_PROPERTY(int HelpContext READ HelpContext WRITE setHelpContext)
  Q_PROPERTY(int LastDllError READ LastDllError)

 public:
  int Number() const;
  void setNumber(int n);
  QString Source() const;
  void setSource(const QString& s);
  QString Description() const;
  void setDescription(const QString& s);
  QString HelpFile() const;
  void setHelpFile(const QString& s);
  int HelpContext() const;
  void setHelpContext(int c);
  int LastDllError() const { return 0; }

  // The defaults are invalid QVariants, which Raise reads as "not given"; only Number is required.
  Q_INVOKABLE void Raise(const QVariant& Number, const QVariant& Source = QVariant(),
                         const QVariant& Description = QVariant(), const QVariant& HelpFile = QVariant(),
                         const QVariant& HelpContext = QVariant());
  Q_INVOKABLE void Clear();
};

}  // namespace qx::vba
