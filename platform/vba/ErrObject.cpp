/*
 * Forwards the script-visible error object to the Err record. Nothing is cached here, so a value
 * set through one ErrObject is read back through another on the same thread. Only Raise does work
 * of its own, turning loose Variant arguments into typed optionals first.
 */
#include "platform/vba/ErrObject.h"

#include "platform/com/Err.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VbError.h"

namespace qx::vba {

using qx::com::Err;

int ErrObject::Number() const { return Err().Number; }
void ErrObject::setNumber(int n) { Err().Number = n; }
QString ErrObject::Source() const { return Err().Source; }
void ErrObject::setSource(const QString& s) { Err().Source = s; }
QString ErrObject::Description() const { return Err().Description; }
void ErrObject::setDescription(const QString& s) { Err().Description = s; }
QString ErrObject::HelpFile() const { return Err().HelpFile; }
void ErrObject::setHelpFile(const QString& s) { Err().HelpFile = s; }
int ErrObject::HelpContext() const { return Err().HelpContext; }
void ErrObject::setHelpContext(int c) { Err().HelpContext = c; }

void ErrObject::Raise(const QVariant& Number, const QVariant& Source, const QVariant& Description,
                      const QVariant& HelpFile, const QVariant& HelpContext) {
  // An omitted argument becomes nullopt, which keeps it distinct from an empty string passed on
  // purpose.
  auto text = [](const QVariant& v) -> std::optional<QString> {
    if (!v.isValid() || qx::com::isMissing(v)) return std::nullopt;
    return qx::vb::CStr(v);
  };
  std::optional<int> context;
  if (HelpContext.isValid() && !qx::com::isMissing(HelpContext)) context = qx::vb::CLng(HelpContext);
  const int number = qx::vb::CLng(Number);
  // Zero means "no error" in VB, so raising it is itself an invalid call, error 5. The test
  // follows CLng, so the text "0" is caught too.
  if (number == 0) qx::vb::raiseVbError(5);
  Err().Raise(number, text(Source), text(Description), text(HelpFile), context);
}

void ErrObject::Clear() { Err().Clear(); }

}  // namespace qx::vba
