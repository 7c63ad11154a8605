/*
 * Answers the engine's symbol calls from the tables and result codes held in the fixture, so a
 * test can set up one symbol, make a call fail and read back what was written. An answer writes
 * its outputs into the call's argument list and returns the result code. Where a call has a DGX
 * form, both names share one answer and so see the same state. inState drives a real Symbol
 * wrapper through these answers to reach the state asked for.
 */
#include "main/diagram/tests/SymbolFixture.h"

#include "platform/com/ComError.h"

namespace qx::main::test {

const char* SymbolTest::stateName(State s) {
  static const char* const names[] = {"new", "bound", "open", "defined", "closed", "detached"};
  // Indexed by the State value, so the names must keep the enum's order; StateCount has no name.
  return names[s];
}

void SymbolTest::SetUp() {
  DiagramTest::SetUp();
  windows[kOpenDiagram] = kDiagramHandle;
  diagramFields[12] = QStringLiteral("F");
  definitionFields = {{7, "Def name"}, {3, "AUDITOR"}, {4, "5"}};
  symbolFields = {{0, "7"}, {2, "120 45"}, {3, "200 60"}, {23, "Open name"}, {41, "ENGINEER"}, {42, "5"}};

  auto open = [this](QVariantList& a) {
    a[2] = openSymbolResult == 0 ? kSymbolHandle : 0;
    return openSymbolResult;
  };
  imf->answer("QXOpenSymbol", open);
  imf->answer("QXOpenSymbolDGX", open);
  auto create = [this](QVariantList& a) {
    a[3] = createdSymbolHandle;
    return createSymbolResult;
  };
  imf->answer("QXCreateSymbol", create);
  imf->answer("QXCreateSymbolDGX", create);
  auto getField = [this](QVariantList& a) {
    // An unknown field returns 3 and leaves the output alone. A known one is cut to the length
    // asked for: "Open name" with length 4 gives "Open".
    if (!symbolFields.contains(a[2].toInt())) return 3;
    a[3] = symbolFields.value(a[2].toInt()).left(a[4].toInt());
    return 0;
  };
  imf->answer("QXGetSymbolField", getField);
  imf->answer("QXGetSymbolFieldDGX", getField);
  auto setField = [this](QVariantList& a) {
    symbolFields[a[2].toInt()] = a[3].toString();
    return 0;
  };
  imf->answer("QXSetSymbolField", setField);
  imf->answer("QXSetSymbolFieldDGX", setField);
  for (const char* part : {"Fill", "Pen", "Font"}) {
    // Captured by value below, because the answers run after this variable is gone.
    const QString p = QString::fromLatin1(part);
    auto get = [this, p](QVariantList& a) {
      const symbolcoding::Colour c = colours.value(p);
      a[2] = c.enabled;
      a[3] = c.red;
      a[4] = c.green;
      a[5] = c.blue;
      return getColourResult;
    };
    auto set = [this, p](QVariantList& a) {
      // A failing set leaves the stored colour as it was.
      if (setColourResult == 0) colours[p] = {a[2].toInt(), a[3].toInt(), a[4].toInt(), a[5].toInt()};
      return setColourResult;
    };
    imf->answer(QStringLiteral("QXGetSymbol%1Color").arg(p), get);
    imf->answer(QStringLiteral("QXGetSymbol%1ColorDGX").arg(p), get);
    imf->answer(QStringLiteral("QXSetSymbol%1Color").arg(p), set);
    imf->answer(QStringLiteral("QXSetSymbol%1ColorDGX").arg(p), set);
  }
  auto setAttribute = [this](QVariantList& a) {
    symbolAttributes[a[2].toString()] = a[3].toString();
    return 0;
  };
  imf->answer("QXSetSymAttribute", setAttribute);
  imf->answer("QXSetSymAttributeDGX", setAttribute);
  imf->answer("QXGetIMFMode", [this](QVariantList& a) {
    a[0] = imfMode;
    return 0;
  });
  auto definitionOf = [](QVariantList& a) {
    a[2] = 700;
    return 0;
  };
  imf->answer("QXGetSymbolDefinition", definitionOf);
  imf->answer("QXGetSymbolDefinitionDGX", definitionOf);
  imf->answer("QXFindRelatedId", [](QVariantList& a) {
    a[3] = 701;
    return 0;
  });
}

void SymbolTest::TearDown() {
  // The diagram goes before the base teardown, as its release can still call the engine.
  dgm.reset();
  DiagramTest::TearDown();
}

qx::com::Ptr<Symbol> SymbolTest::boundTo(const qx::com::Ptr<Diagram>& diagram) {
  auto sym = qx::com::makePtr<Symbol>();
  sym->SetQXClass(2);
  sym->SetEncyclopedia(qx::com::ObjectRef(ency));
  sym->SetDiagram(qx::com::ObjectRef(diagram));
  return sym;
}

qx::com::Ptr<Symbol> SymbolTest::inState(State state) {
  // SetUp gives diagram 11 no window, so Defined opens its symbol on a closed diagram.
  dgm = bound(state == Defined ? kClosedDiagram : kOpenDiagram);
  if (state == New) {
    auto sym = qx::com::makePtr<Symbol>();
    sym->SetQXClass(2);
    return sym;
  }
  qx::com::Ptr<Symbol> sym = boundTo(dgm);
  if (state == Bound) return sym;
  sym->SetDdId(kSymbolId);
  sym->OpenSymbol();
  if (state == Closed) sym->ReleaseSymbol();
  if (state == Detached) {
    // ReleaseSymbols works on the diagram's collection, so the symbol has to be in it first.
    dgm->AddSymbolToCollection(qx::com::ObjectRef(sym));
    dgm->ReleaseSymbols();
  }
  return sym;
}

}  // namespace qx::main::test
