#include "platform/engine/params/ParamBag.h"

#include "platform/engine/params/ParamText.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(ParamBag, "", "{3E0506E4-4878-11D6-A190-005004618DB2}")

bool ParamBag::GetParam(const QString& text, const QString& key, QString& value) {
  return ParamText::get(text, key, &value);
}
bool ParamBag::GetParamValue(const QString& text, const QString& key, QString& value) {
  return GetParam(text, key, value);
}
bool ParamBag::GetValue(const QString& text, const QString& key, QString& value) { return GetParam(text, key, value); }

bool ParamBag::SetParam(const QString& key, const QString& value, QString& text) {
  return ParamText::set(key, value, &text);
}
bool ParamBag::SetParamValue(const QString& key, const QString& value, QString& text) {
  return SetParam(key, value, text);
}
bool ParamBag::SetValue(const QString& key, const QString& value, QString& text) { return SetParam(key, value, text); }

bool ParamBag::ParamToBool(const QString& value, bool& defaultValue) { return ParamText::toBool(value, defaultValue); }
bool ParamBag::ToBoolean(const QString& value, bool& defaultValue) { return ParamToBool(value, defaultValue); }

void ParamBag::SetOption(const QString& name, qint16 value) { options_.insert(name.toLower(), value); }
QVariant ParamBag::option(const QString& name) const { return options_.value(name.toLower()); }

}  // namespace qx::engine
