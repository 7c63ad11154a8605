#pragma once
// The result-list tests' fixture: the Encyclopedia fixture with, instead of the sample, a new
// encyclopedia that holds five definitions of one type ("Item 1" to "Item 5"), and the means
// to count the engine's calls by name.
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include <QList>
#include <QMap>

namespace qx::main::test {

// Makes the program's texts come from a table of this test that holds these texts (by the
// main program's ids) and no others.
void useMainStrings(const QMap<qint32, QString>& textsByMainId);

class QXObjectsTest : public EncyclopediaTest {
 protected:
  void SetUp() override;

  // A list of the five definitions, unread.
  qx::com::Ptr<QXObjects> fiveDefinitions();
  static qsizetype countOf(const QStringList& calls, const char* name) { return calls.count(QLatin1String(name)); }

  qint32 type = 0;
  QList<qint32> ids;  // in the engine's order
};

}  // namespace qx::main::test
