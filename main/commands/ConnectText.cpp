/*
 * Finds the "|" that ends the prefix by first skipping the "=" signs that belong to it.
 */
#include "main/commands/ConnectText.h"

namespace qx::main {

// "ConnectionName=x|y=z|rest" gives "rest": the bar before the second "=" is passed over.
QString CutSelectedConnectText(const QString& connect) {
  qsizetype from = 0;
  const qsizetype firstEquals = connect.indexOf(u'=');
  if (firstEquals >= 0) {
    from = firstEquals + 1;
    if (connect.left(firstEquals) == u"ConnectionName") {
      const qsizetype secondEquals = connect.indexOf(u'=', from);
      if (secondEquals < 0) return connect;
      from = secondEquals + 1;
    }
  }
  const qsizetype bar = connect.indexOf(u'|', from);
  return bar < 0 ? connect : connect.mid(bar + 1);
}

}  // namespace qx::main
