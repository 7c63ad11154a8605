/*
 * Holds the one services state of the process, built on first use, and wraps ParamText so that
 * reply texts are written and request keys read in one way.
 */
#include "platform/engine/services/ServicesSupport.h"

namespace qx::engine::services {

ServicesState& servicesState() {
  static ServicesState s;
  return s;
}

QString reply(qint32 errorNumber, const QString& userText) {
  QString text;
  ParamText::set(QStringLiteral("ErrorNumber"), QString::number(errorNumber), &text);
  if (!userText.isEmpty()) ParamText::set(QStringLiteral("UserErrorString"), userText, &text);
  return text;
}

QString param(const QString& text, const QString& key) {
  QString value;
  ParamText::get(text, key, &value);
  return value;
}

}  // namespace qx::engine::services
