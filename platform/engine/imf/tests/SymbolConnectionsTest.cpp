// The symbols a symbol reaches through lines, written into the caller's block (read back with
// QXPeekDWord), and what a database synchronisation asks of a diagram: the definitions its
// symbols depict, and whether a symbol or a line between two named symbols is there. Over the
// sample's data model: Customer -> Order -> Order Line -> Product, Order -> Invoice -> Payment.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/Dispatch.h"

#include <QSet>

using namespace qx::engine;
using namespace qx::engine::test;

// Checks what the engine answers about a diagram's symbols by calling it by method name through
// qx::com::call and comparing the answers with the sample encyclopedia. Names are first turned
// into type numbers and ids through the metamodel and the store, because the calls take numbers.
// Results come back in the same argument list that was passed in, so output slots start with junk
// values that a correct call has to replace. Found symbols take one more step: the call fills a
// numbered block, which is then read entry by entry and mapped back to names.
class SymbolConnectionsTest : public EngineTest {
 protected:
  // An unknown type name gives -1 instead of a null dereference, so the lookup that uses it finds
  // nothing and the test's own check reports it.
  qint32 typeOf(qint32 itemClass, const char* name) {
    const MetaType* t = EngineState::instance().encyclopedia()->metamodel().typeByName(itemClass, QLatin1String(name));
    return t ? t->number : -1;
  }
  qint32 diagram(const char* type, const char* name) { return store().findByName(kDiagramClass, typeOf(kDiagramClass, type), name); }
  // The symbol of that name on the diagram.
  qint32 symbolNamed(qint32 dgm, const QString& name) {
    // The comparison is case-sensitive and the first match wins; 0 means no such symbol, which
    // callers check before using it as a root.
    for (qint32 id : store().symbolsOf(dgm)) {
      Item item;
      if (store().read(id, &item) && item.name == name) return id;
    }
    return 0;
  }
  // An id that can't be read becomes text such as "<42>", so a failed comparison shows the
  // offending id.
  QString nameOf(qint32 id) {
    Item item;
    return store().read(id, &item) ? item.name : QStringLiteral("<%1>").arg(id);
  }
};

TEST_F(SymbolConnectionsTest, SymbolsReachedAlongLinesAreWrittenIntoTheCallersBlock) {
  const qint32 dgm = diagram("Entity Relation", "Sales Data Model");
  ASSERT_NE(dgm, 0);
  struct Case {
    const char* root;
    qint32 kind, max;
    qint32 rc;
    QStringList names;  // in the order written
  };
  // Kind 1 follows lines from start to end, kind 2 from end to start. Nearer symbols come first:
  // from Order, Order Line and Invoice are one line away, Product and Payment two. With max 2 the
  // first two are still written, but the return code says the block was too short.
  const Case cases[] = {
      {"Order", 1, 10, IME_OK, {"Order Line", "Invoice", "Product", "Payment"}},
      {"Order", 2, 10, IME_OK, {"Customer"}},
      {"Product", 2, 10, IME_OK, {"Order Line", "Order", "Customer"}},
      {"Payment", 1, 10, IME_OK, {}},
      {"Order", 1, 2, IME_FIELDTOOSHORT, {"Order Line", "Invoice"}},
      {"Order", 1, 0, IME_FIELDTOOSHORT, {}},
  };
  qint32 block = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " kind " + std::to_string(c.kind) + " max " + std::to_string(c.max));
    const qint32 root = symbolNamed(dgm, QLatin1String(c.root));
    ASSERT_NE(root, 0);
    // A fresh block for each case, so entries left by an earlier one can't satisfy the reads
    // below.
    ++block;
    QVariantList args{root, c.kind, block, c.max, 99};
    EXPECT_EQ(qx::com::call(imf, "QXFindSymbolsConnectedToSymbol", args).toInt(), c.rc);
    // 99 went in, so even an empty result must set the count. It is the number written, not the
    // number found: 2 for the case with max 2.
    ASSERT_EQ(args[4].toInt(), c.names.size());
    QStringList got;
    for (int i = 0; i < c.names.size(); ++i) {
      QVariantList peek{block, i, 0};
      EXPECT_EQ(qx::com::call(imf, "QXPeekDWord", peek).toInt(), IME_OK);
      got << nameOf(peek[2].toInt());
    }
    EXPECT_EQ(got, c.names);
    // Entries are numbered from 0, so the count itself is the first index past the end: 4 when
    // four names were written, 0 when none were.
    QVariantList beyond{block, qint32(c.names.size()), 0};
    EXPECT_EQ(qx::com::call(imf, "QXPeekDWord", beyond).toInt(), IME_INVALIDVALUE) << "nothing written past the count";
  }
  // Every line: the whole connected model, each symbol once and never the root.
  QVariantList all{symbolNamed(dgm, "Order"), 0, 900, 50, 0};
  EXPECT_EQ(qx::com::call(imf, "QXFindSymbolsConnectedToSymbol", all).toInt(), IME_OK);
  QSet<QString> names;
  for (int i = 0; i < all[4].toInt(); ++i) {
    QVariantList peek{900, i, 0};
    qx::com::call(imf, "QXPeekDWord", peek);
    names.insert(nameOf(peek[2].toInt()));
  }
  // The set would hide a symbol written twice; the count of 5 is what shows that each came once.
  EXPECT_EQ(all[4].toInt(), 5);
  EXPECT_EQ(names, (QSet<QString>{"Customer", "Order Line", "Invoice", "Product", "Payment"}));

  // Refusals: no block, an unknown kind, a root that is not a symbol.
  const qint32 customerDefinition = idOf(kDefinitionClass, "Customer");
  struct Refusal {
    qint32 root, kind, block, rc;
  };
  for (const Refusal& r : {Refusal{symbolNamed(dgm, "Order"), 1, 0, IME_NULLHANDLE}, Refusal{symbolNamed(dgm, "Order"), 7, 1, IME_INVALIDVALUE},
                           Refusal{customerDefinition, 0, 1, IME_SYMFINDFAILED}, Refusal{987654, 0, 1, IME_SYMFINDFAILED}}) {
    QVariantList args{r.root, r.kind, r.block, 10, 42};
    EXPECT_EQ(qx::com::call(imf, "QXFindSymbolsConnectedToSymbol", args).toInt(), r.rc) << r.root << " " << r.kind;
    // The 42 passed in must be gone: a refused call still resets the count.
    EXPECT_EQ(args[4].toInt(), 0);
  }
}

TEST_F(SymbolConnectionsTest, ASynchronisationFindsSymbolsLinesAndTheDefinitionsOfADiagram) {
  const qint32 er = typeOf(kDiagramClass, "Entity Relation");
  const qint32 entity = typeOf(kSymbolClass, "Entity");
  const qint32 relationship = typeOf(kSymbolClass, "Relationship");
  struct Exists {
    const char* diagram;
    qint32 symbolType;
    QString name, end1, end2;
    qint32 rc;
  };
  // Names match regardless of case, and a line matches with its ends in either order or with one
  // end left empty. Customer and Invoice are linked only by way of Order, which does not count. An
  // entity asked for with line ends is not found, and a missing diagram has its own code.
  const Exists exists[] = {
      {"Sales Data Model", entity, "customer", "", "", IME_OK},
      {"Sales Data Model", entity, "Supplier", "", "", IME_SYMFINDFAILED},
      {"Sales Data Model", relationship, "", "Customer", "Order", IME_OK},
      {"Sales Data Model", relationship, "", "Order", "Customer", IME_OK},
      {"Sales Data Model", relationship, "", "", "Order", IME_OK},
      {"Sales Data Model", relationship, "", "Customer", "Invoice", IME_SYMFINDFAILED},
      {"Sales Data Model", entity, "Customer", "Customer", "Order", IME_SYMFINDFAILED},
      {"No Such Diagram", entity, "Customer", "", "", IME_DIAGFINDFAILED},
  };
  for (const Exists& c : exists) {
    SCOPED_TRACE(c.name.toStdString() + " " + c.end1.toStdString() + "-" + c.end2.toStdString());
    EXPECT_EQ(qx::com::call(imf, "QXTestIfSymbolExistsForDBSync", {c.diagram, er, c.symbolType, c.name, c.end1, c.end2}).toInt(),
              c.rc);
  }

  // The definitions of a type the diagram's symbols depict, each once.
  const qint32 entityDefinition = typeOf(kDefinitionClass, "Entity");
  QStringList want;
  for (const char* name : {"Customer", "Order", "Order Line", "Product", "Invoice", "Payment"})
    want << QString::number(store().findByName(kDefinitionClass, entityDefinition, QLatin1String(name)));
  // The two zeros mean no parent restricts the list; the last value is the buffer size in
  // characters.
  QVariantList args{"Sales Data Model", er, entityDefinition, 0, 0, "stale", 500};
  ASSERT_EQ(qx::com::call(imf, "QXGetddIdListForDBSync", args).toInt(), IME_OK);
  QStringList got = args[5].toString().split(u',');
  // Both lists are sorted as text because the order of the ids is not part of the check; a
  // duplicate would still show as an extra entry.
  got.sort();
  want.sort();
  EXPECT_EQ(got, want);
  // A buffer too small; a parent that holds none of them; no such diagram.
  args = {"Sales Data Model", er, entityDefinition, 0, 0, "", 5};
  EXPECT_EQ(qx::com::call(imf, "QXGetddIdListForDBSync", args).toInt(), IME_FIELDTOOSHORT);
  // Six ids and five commas need at least 11 characters, so the text is cut to the 5 allowed.
  EXPECT_EQ(args[5].toString().size(), 5);
  // The parent here is itself one of the entities. Finding nothing inside it is a success with an
  // empty text, not an error, and the old buffer content is cleared.
  args = {"Sales Data Model", er, entityDefinition, entityDefinition, want.first().toInt(), "stale", 500};
  EXPECT_EQ(qx::com::call(imf, "QXGetddIdListForDBSync", args).toInt(), IME_OK);
  EXPECT_EQ(args[5].toString(), QString());
  args = {"Nowhere", er, entityDefinition, 0, 0, "stale", 500};
  EXPECT_EQ(qx::com::call(imf, "QXGetddIdListForDBSync", args).toInt(), IME_DIAGFINDFAILED);
  EXPECT_EQ(args[5].toString(), QString());
}

TEST_F(SymbolConnectionsTest, ASynchronisationListsTheDefinitionsInsideAParentsSymbol) {
  const qint32 bp = typeOf(kDiagramClass, "Business Process");
  const MetaType* lane = EngineState::instance().encyclopedia()->metamodel().typeByName(kSymbolClass, "Lane");
  const MetaType* task = EngineState::instance().encyclopedia()->metamodel().typeByName(kSymbolClass, "Task");
  // The pointers are tested before their fields are read, and the assertion ends the test before a
  // missing type is used below.
  ASSERT_TRUE(lane && task && lane->definedByType && task->definedByType);
  const qint32 sales = store().findByName(kDefinitionClass, lane->definedByType, "Sales");
  ASSERT_NE(sales, 0);
  // The parent is passed as a definition, its type and id, not as a symbol; only tasks within the
  // Sales lane are expected back.
  QVariantList args{"Order to Cash", bp, task->definedByType, lane->definedByType, sales, "", 500};
  ASSERT_EQ(qx::com::call(imf, "QXGetddIdListForDBSync", args).toInt(), IME_OK);
  QStringList names;
  // Skipping empty parts keeps an empty answer an empty list; otherwise it would yield one entry,
  // read as id 0.
  for (const QString& id : args[5].toString().split(u',', Qt::SkipEmptyParts)) names << nameOf(id.toInt());
  names.sort();
  EXPECT_EQ(names, (QStringList{"Confirm Order", "Receive Order"}));
}
