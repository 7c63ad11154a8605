// The one reader of properties documents, as definitions and symbols apply them (each element
// on its own, failures marked) and as diagrams do (the first failure ends the run).
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/PropertiesXml.h"

#include "platform/com/ComError.h"
#include "platform/xml/Document.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using Failures = PropertiesXmlFailures;

// What one run did.
struct Outcome {
  // What ApplyPropertiesXml returned. With MarkEachAndGoOn it is true even when elements were
  // marked; with StopAtFirst a failure makes it false.
  bool result = false;
  QStringList set;       // "name=value" per property set
  QStringList lists;     // "name ro" / "name rw": each list asked for, with the mode at that moment
  QStringList marked;    // "name:code" per marked element ("#n" for an element without a name)
  bool rewritten = false;
  bool modeAfter = false;
};

// Wraps the elements in a root, runs them against a target that records what it is asked, and
// reads the marks back from the text. Nothing is caught here, so an exception that leaves
// ApplyPropertiesXml reaches the test.
Outcome apply(const QString& elements, Failures failures, bool modeBefore) {
  auto ency = qx::com::makePtr<Encyclopedia>();
  ency->setOpenObjectsAsReadOnly(modeBefore);
  Outcome run;
  PropertiesXmlTarget target;
  // Two names fail on purpose: "Refused" with an object error, "Broken" with an ordinary C++
  // exception. Both throw before the value is recorded, so a failed property does not appear in
  // run.set.
  target.setProperty = [&](const QString& name, const QString& value) {
    if (name == QLatin1String("Refused")) throw qx::com::ComError(72);
    if (name == QLatin1String("Broken")) throw std::runtime_error("broken");
    run.set << name + QLatin1Char('=') + value;
  };
  // Unlike setProperty, this records the request before it may throw, so a list that is refused
  // still shows up in run.lists, as "Refused ro".
  target.propertyAsCollection = [&](const QString& name) {
    run.lists << name + (ency->openObjectsAsReadOnly() ? QStringLiteral(" ro") : QStringLiteral(" rw"));
    if (name == QLatin1String("Refused")) throw qx::com::ComError(13);
    return qx::com::ObjectRef();  // not a list: nothing to change
  };
  // The run gets the same encyclopedia whose mode propertyAsCollection records, so a change of
  // mode made during the run becomes visible there.
  target.encyclopedia = [&] { return ency; };
  const QString given = QStringLiteral("<QXEdit ddId=\"7\">") + elements + QStringLiteral("</QXEdit>");
  QString data = given;
  run.result = ApplyPropertiesXml(data, target, failures);
  // The text is passed by reference and compared with the untouched copy, so any change to it
  // counts, not just an added mark.
  run.rewritten = data != given;
  run.modeAfter = ency->openObjectsAsReadOnly();
  if (run.rewritten) {
    qx::xml::Document doc = qx::xml::Document::create();
    EXPECT_TRUE(doc.loadXML(data));
    // The path takes the QXProperty children of the root, whatever the root is called, and nothing
    // deeper.
    const qx::xml::NodeList nodes = doc.selectNodes(QStringLiteral("*/QXProperty"));
    for (int i = 0; i < nodes.length(); ++i) {
      const qx::xml::Node e = nodes.item(i);
      if (!e.hasAttribute(QStringLiteral("ExceptionCode"))) continue;
      EXPECT_FALSE(e.getAttribute(QStringLiteral("ExceptionMessage")).isEmpty());
      // The index counts from 0 and the label from 1, so a first element without a name that
      // failed with 94 becomes "#1:94". An element with an empty name would keep that empty name,
      // since only a missing attribute gets the number.
      const QString name = e.hasAttribute(QStringLiteral("QXPrpName")) ? e.getAttribute(QStringLiteral("QXPrpName"))
                                                                        : QStringLiteral("#%1").arg(i + 1);
      run.marked << name + QLatin1Char(':') + e.getAttribute(QStringLiteral("ExceptionCode"));
    }
  }
  return run;
}

TEST(PropertiesXml, DefinitionsAndSymbolsMarkEachFailureWhereDiagramsStopAtTheFirst) {
  // The expected outcome of one case under one way of handling failures. A case carries two of
  // them because the same elements can end differently, as when a missing value is marked and
  // passed in one and ends the run in the other.
  struct Expected {
    bool result;
    QStringList set;
    QStringList lists;
    QStringList marked;  // only where each failure is marked; a diagram never rewrites the text
  };
  // Line feeds are written as character references because an XML parser turns a raw line break
  // inside an attribute into a space. "1&#10;2" must arrive with CR LF between the digits, while
  // "x&#13;&#10;y" already has the pair and must not gain a second CR.
  const struct {
    const char* what;
    QString elements;
    Expected each;     // definitions and symbols
    Expected stopped;  // diagrams
  } cases[] = {
      {"values are set in order, line feeds as CR LF",
       R"(<QXProperty QXPrpName="A" QXPrpValue="1&#10;2"/><QXProperty QXPrpName="B" QXPrpValue="x&#13;&#10;y"/>)",
       {true, {"A=1\r\n2", "B=x\r\ny"}, {}, {}},
       {true, {"A=1\r\n2", "B=x\r\ny"}, {}, {}}},
      {"an empty name is passed over", R"(<QXProperty QXPrpName="" QXPrpValue="x"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"B=3"}, {}, {}},
       {true, {"B=3"}, {}, {}}},
      {"a missing name fails where each element is marked, and is passed over by a diagram",
       R"(<QXProperty QXPrpValue="x"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"B=3"}, {}, {"#1:94"}},
       {true, {"B=3"}, {}, {}}},
      {"a missing value fails", R"(<QXProperty QXPrpName="A"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"B=3"}, {}, {"A:94"}},
       {false, {}, {}, {}}},
      {"a refused property fails; what was set before stays",
       R"(<QXProperty QXPrpName="A" QXPrpValue="1"/><QXProperty QXPrpName="Refused" QXPrpValue="2"/>)"
       R"(<QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"A=1", "B=3"}, {}, {"Refused:72"}},
       {false, {"A=1"}, {}, {}}},
      // A diagram used to set the value of an element whatever its modification said.
      {"a modification other than a list change is passed over",
       R"(<QXProperty QXPrpName="A" QXPrpValue="7" QXPrpModification="Replace"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"B=3"}, {}, {}},
       {true, {"B=3"}, {}, {}}},
      {"list changes ask for the list with items opened read-only",
       R"(<QXProperty QXPrpName="L" QXPrpValue="701" QXPrpModification="AddDDID"/>)"
       R"(<QXProperty QXPrpName="M" QXPrpValue="702" QXPrpModification="RemoveDDID"/>)",
       {true, {}, {"L ro", "M ro"}, {}},
       {true, {}, {"L ro", "M ro"}, {}}},
      {"a list that cannot be had fails its element",
       R"(<QXProperty QXPrpName="Refused" QXPrpValue="701" QXPrpModification="AddDDID"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       {true, {"B=3"}, {"Refused ro"}, {"Refused:13"}},
       {false, {}, {"Refused ro"}, {}}},
      {"elements below the root's children are not read",
       R"(<Group><QXProperty QXPrpName="A" QXPrpValue="deep"/></Group>)",
       {true, {}, {}, {}},
       {true, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    // Running with the mode both off and on shows that the run restores the mode it found: the
    // lists must be asked for read-only either way, and the mode afterwards must equal the one
    // before.
    for (const bool mode : {false, true}) {
      for (const Failures failures : {Failures::MarkEachAndGoOn, Failures::StopAtFirst}) {
        const bool each = failures == Failures::MarkEachAndGoOn;
        const Expected& x = each ? c.each : c.stopped;
        SCOPED_TRACE(std::string(c.what) + (each ? " (each)" : " (stopped)") + (mode ? " read-only" : ""));
        const Outcome run = apply(c.elements, failures, mode);
        EXPECT_EQ(run.result, x.result);
        EXPECT_EQ(run.set, x.set);
        EXPECT_EQ(run.lists, x.lists);
        EXPECT_EQ(run.marked, x.marked);
        // Follows from the marks: a run without failures, or one that stops at the first, must
        // hand the text back unchanged to the last character.
        EXPECT_EQ(run.rewritten, !x.marked.isEmpty()) << "the text is rewritten only when an element was marked";
        EXPECT_EQ(run.modeAfter, mode) << "the encyclopedia's mode ends as it began";
      }
    }
  }
}

TEST(PropertiesXml, TextThatIsNotXmlAppliesNothingAndOtherErrorsEndTheRunOnlyForDiagrams) {
  for (const Failures failures : {Failures::MarkEachAndGoOn, Failures::StopAtFirst}) {
    // Three kinds of text that do not parse: no markup at all, an element cut off in the middle,
    // and a null string. Both ways of handling failures return false and leave the text as it was.
    for (const QString& text : {QStringLiteral("plain words"), QStringLiteral("<QXEdit><QXProperty"), QString()}) {
      PropertiesXmlTarget target;
      bool called = false;
      target.setProperty = [&](const QString&, const QString&) { called = true; };
      QString data = text;
      EXPECT_FALSE(ApplyPropertiesXml(data, target, failures)) << text.toStdString();
      EXPECT_EQ(data, text);
      EXPECT_FALSE(called);
    }
  }
  // Only object errors are marked; any other error reaches the caller of a definition or a
  // symbol, and ends a diagram's run with False.
  const QString broken = R"(<QXProperty QXPrpName="Broken" QXPrpValue="1"/>)";
  // The exception passes through ApplyPropertiesXml and through apply, so no Outcome exists to
  // look at. The diagram's run catches the same exception and reports it as a false result.
  EXPECT_THROW(apply(broken, Failures::MarkEachAndGoOn, false), std::runtime_error);
  EXPECT_FALSE(apply(broken, Failures::StopAtFirst, false).result);
}

}  // namespace
}  // namespace qx::main::test
