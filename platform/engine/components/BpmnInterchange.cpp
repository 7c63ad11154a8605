/*
 * Converts business-process diagrams between the engine's classes XML and BPMN 2.0 files. Export
 * streams the classes XML into Diagram and Definition records, then one DiagramWriter per diagram
 * sorts the symbols into processes and writes the file's text. Import lets one BpmnReader per file
 * collect symbols, bounds and waypoints, after which classesXmlFromBpmn() numbers them and writes
 * a single document. The tables of kinds, task types and triggers serve both directions, so a
 * change there alters export and import alike. Failures travel as text in an error string, which
 * the two BpmnInterchange methods show before they return false.
 */
#include "platform/engine/components/BpmnInterchange.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/Error.h"
#include "platform/xml/Node.h"
#include "platform/xml/SchemaCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <utility>
#include <vector>

namespace qx::engine {

QX_REGISTER_CLASS(BpmnInterchange, "QXBPMNXMLInterchange.QXBPMNXMLInterchange")

namespace bpmn {
namespace {

// The import compares namespace URIs, not prefixes, so a file may bind these to prefixes other
// than the ones written here.
const QString kModel = QStringLiteral("http://www.omg.org/spec/BPMN/20100524/MODEL");
const QString kBpmnDi = QStringLiteral("http://www.omg.org/spec/BPMN/20100524/DI");
const QString kDc = QStringLiteral("http://www.omg.org/spec/DD/20100524/DC");
const QString kDi = QStringLiteral("http://www.omg.org/spec/DD/20100524/DI");
// This and the next four are keys of the property hashes in both directions, so they must match
// the property names in the classes XML to the letter.
const QString kDescription = QStringLiteral("Description");
const QString kTaskType = QStringLiteral("Task Type");
const QString kTrigger = QStringLiteral("Trigger");
const QString kEventPosition = QStringLiteral("Event Position");
const QString kIsCollection = QStringLiteral("Is Collection");
// Properties of a definition that BPMN cannot say are carried in an extension element of ours:
// <bpmn:extensionElements><qx:properties><qx:property name=".." value=".."/>...
const QString kProperties = QStringLiteral("urn:modelhall:bpmn:properties");
// The prefixes the written files give the four namespaces.
constexpr const char* kBpmn = "bpmn";
constexpr const char* kBpmnDiPrefix = "bpmndi";
constexpr const char* kDcPrefix = "dc";
constexpr const char* kDiPrefix = "di";
constexpr const char* kPropertiesPrefix = "qx";

// A Boolean property's text ("T" as the metamodel stores it).
bool isTrue(const QString& value) {
  return value.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
         value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Definition properties that BPMN says in its own terms: the documentation, the task's element,
// the event's definition and element, the data object's isCollection.
bool saidByBpmn(const QString& property) {
  // Consulted by the writer and the reader. A name listed here is neither written to the extension
  // element nor accepted from it, so adding one calls for a BPMN mapping of its own in both
  // directions, or the property is lost.
  return property == kDescription || property == kTaskType || property == kTrigger || property == kEventPosition ||
         property == kIsCollection;
}

constexpr qint32 kDiagramClass = 1;
constexpr qint32 kDefinitionClass = 3;
constexpr qint32 kBusinessProcess = 1;

// The business-process symbol types (metamodel types 20-38) and what they are in BPMN.
enum class Role { Event, Task, SubProcess, Gateway, Data, Pool, Lane, Annotation, Group, Sequence, Message, Association, DataAssociation };

// One row per symbol type. The import uses width and height for a node without a shape; lines have
// no size and leave both at 0.
struct Kind {
  qint32 type;
  Role role;
  const char* element;  // the element written (tasks and intermediate events: see below)
  qint32 definedBy;     // definition type of a named node, 0 for none
  int width, height;    // size of a node that a file gives no shape for
};

// Type numbers and element names each occur once, so the searches below have a single answer.
// "dataAssociation" is not written under that name: writeNode() turns such a line into a
// dataInputAssociation or a dataOutputAssociation, depending on its direction.
constexpr Kind kKinds[] = {
    {20, Role::Event, "startEvent", 12, 36, 36},
    {21, Role::Event, "intermediateThrowEvent", 12, 36, 36},
    {22, Role::Event, "endEvent", 12, 36, 36},
    {23, Role::Task, "task", 11, 120, 80},
    {24, Role::SubProcess, "subProcess", 10, 140, 90},
    {25, Role::Gateway, "exclusiveGateway", 13, 50, 50},
    {26, Role::Gateway, "parallelGateway", 13, 50, 50},
    {27, Role::Gateway, "inclusiveGateway", 13, 50, 50},
    {28, Role::Gateway, "eventBasedGateway", 13, 50, 50},
    {29, Role::Data, "dataObjectReference", 14, 40, 54},
    {30, Role::Data, "dataStoreReference", 15, 60, 54},
    {31, Role::Pool, "participant", 16, 900, 300},
    {32, Role::Lane, "lane", 17, 870, 150},
    {33, Role::Annotation, "textAnnotation", 0, 140, 60},
    {34, Role::Group, "group", 0, 300, 200},
    {35, Role::Sequence, "sequenceFlow", 0, 0, 0},
    {36, Role::Message, "messageFlow", 0, 0, 0},
    {37, Role::Association, "association", 0, 0, 0},
    {38, Role::DataAssociation, "dataAssociation", 0, 0, 0},
};

// Null means a type outside the table; the export leaves such a symbol out.
const Kind* kindOf(qint32 type) {
  for (const Kind& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

const Kind* kindByElement(const QString& element) {
  for (const Kind& k : kKinds)
    if (element == QLatin1String(k.element)) return &k;
  return nullptr;
}

// The kinds a sequence flow may join. Data objects, pools, lanes and artifacts are not among them.
bool isFlowNode(Role r) {
  return r == Role::Event || r == Role::Task || r == Role::SubProcess || r == Role::Gateway;
}
bool isActivity(Role r) { return r == Role::Task || r == Role::SubProcess; }
bool isLine(Role r) {
  return r == Role::Sequence || r == Role::Message || r == Role::Association || r == Role::DataAssociation;
}

// "Task Type" values and their task elements.
constexpr std::pair<const char*, const char*> kTaskElements[] = {
    {"None", "task"},           {"User", "userTask"},       {"Manual", "manualTask"},
    {"Service", "serviceTask"}, {"Script", "scriptTask"},   {"Send", "sendTask"},
    {"Receive", "receiveTask"}, {"Business Rule", "businessRuleTask"},
};
// "Trigger" values and their event definitions.
constexpr std::pair<const char*, const char*> kTriggerElements[] = {
    {"Message", "messageEventDefinition"},        {"Timer", "timerEventDefinition"},
    {"Error", "errorEventDefinition"},            {"Escalation", "escalationEventDefinition"},
    {"Cancel", "cancelEventDefinition"},          {"Compensation", "compensateEventDefinition"},
    {"Conditional", "conditionalEventDefinition"}, {"Link", "linkEventDefinition"},
    {"Signal", "signalEventDefinition"},          {"Terminate", "terminateEventDefinition"},
};

// Searches either column and returns the other, ignoring case. Forward, "User" gives "userTask";
// backward, "userTask" gives "User". An empty result means no row matched, which callers take as
// the plain kind.
template <std::size_t N>
QLatin1StringView lookup(const std::pair<const char*, const char*> (&table)[N], const QString& key, bool forward) {
  for (const auto& [a, b] : table)
    if (key.compare(QLatin1StringView(forward ? a : b), Qt::CaseInsensitive) == 0) return QLatin1StringView(forward ? b : a);
  return QLatin1StringView();
}

// ---- the classes XML as read ----------------------------------------------------------------

struct Symbol {
  qint32 ddId = 0, type = 0, definition = 0;
  QString name;
  QRect box;                       // nodes
  qint32 from = 0, to = 0;         // lines: the ddIds of their end symbols
  QList<QPoint> points;            // lines
  QHash<QString, QString> properties;
};

struct Diagram {
  qint32 ddId = 0;
  QString name;
  QList<Symbol> symbols;
};

struct Definition {
  QString name;
  QHash<QString, QString> properties;
};

// Why a document is refused whose symbol lies outside the diagram's coordinate range.
QString outOfRange(const QString& source, const QString& diagram, const QString& symbol, qint64 line) {
  return QStringLiteral("%1: the symbol \"%2\" of the diagram \"%3\" lies outside the diagram's coordinate range "
                        "(%4 to %5; line %6).")
      .arg(source, symbol, diagram)
      .arg(-kDiagramCoordinateLimit)
      .arg(kDiagramCoordinateLimit)
      .arg(line);
}

// Reads the classes XML in one pass: every QXItem below the root; a definition with its own
// QXProperty children; a business-process diagram with its QXSymbol children, each with its
// QXPoint and QXProperty children. Elements anywhere else are passed over. A malformed document
// gives "<source> cannot be read: <reason>" in *error.
bool readClasses(QXmlStreamReader& r, const QString& source, QList<Diagram>* diagrams,
                 QHash<qint32, Definition>* definitions, QString* error) {
  // What an open element is, and what it fills: a definition, a diagram, or a symbol of a
  // diagram, by index.
  enum class Open : quint8 { Other, Definition, Diagram, Symbol };
  // Positions rather than pointers, because the lists grow while elements are open and growing may
  // move their contents.
  struct Frame {
    Open kind = Open::Other;
    qsizetype index = -1, symbol = -1;
  };
  std::vector<Frame> open;
  // Definitions wait here instead of going straight into the hash, so that two items with the same
  // DDID fill their own records and their properties do not mix.
  std::vector<std::pair<qint32, Definition>> found;  // in document order: a later DDID wins
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType token = r.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // Each start element pushes exactly one frame, including the root and the elements passed
      // over, so the top frame belongs to the element that ends here. An unmatched end tag is
      // reported by the reader as an error, not as a token.
      open.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QStringView name = r.qualifiedName();
    // Nothing is open only at the root element, so this is where the document's kind is decided.
    if (open.empty()) {
      if (name != u"Classes" && name != u"QXRepository" && name != u"QXExport") {
        *error = QStringLiteral("The file holds no classes XML.");
        return false;
      }
      open.emplace_back();
      continue;
    }
    const QXmlStreamAttributes a = r.attributes();
    // toInt() gives 0 for a missing or unreadable attribute. A line without "From" thus has the
    // end 0, which classify() cannot resolve, and is dropped there.
    auto number = [&a](const char* attribute) { return a.value(QLatin1StringView(attribute)).toInt(); };
    auto text = [&a](const char* attribute) { return a.value(QLatin1StringView(attribute)).toString(); };
    const Frame parent = open.back();
    Frame frame;
    // Accepted at any depth below the root. An item of another class or diagram type gets a frame
    // of kind Other, so its symbols and properties are passed over.
    if (name == u"QXItem") {
      const qint32 itemClass = number("Class");
      if (itemClass == kDefinitionClass) {
        frame = {Open::Definition, qsizetype(found.size()), -1};
        found.push_back({number("DDID"), Definition{text("Name"), {}}});
      } else if (itemClass == kDiagramClass && number("Type") == kBusinessProcess) {
        frame = {Open::Diagram, diagrams->size(), -1};
        diagrams->append(Diagram{number("DDID"), text("Name"), {}});
      }
    } else if (parent.kind == Open::Diagram && name == u"QXSymbol") {
      Symbol s;
      s.ddId = number("DDID");
      s.type = number("Type");
      s.definition = number("Definition");
      s.name = text("Name");
      const qint32 x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
      // Refused before the box is made, which keeps the later arithmetic on corners, centres and
      // areas within known limits.
      if (!inDiagramRange(x) || !inDiagramRange(y) || !inDiagramRange(width) || !inDiagramRange(height)) {
        *error = outOfRange(source, (*diagrams)[parent.index].name, s.name, r.lineNumber());
        return false;
      }
      s.box = QRect(x, y, width, height);
      s.from = number("From");
      s.to = number("To");
      QList<Symbol>& symbols = (*diagrams)[parent.index].symbols;
      // The size before the append is the index the new symbol will have.
      frame = {Open::Symbol, parent.index, symbols.size()};
      symbols.append(std::move(s));
    } else if (parent.kind == Open::Symbol && name == u"QXPoint") {
      Symbol& s = (*diagrams)[parent.index].symbols[parent.symbol];
      const qint32 x = number("X"), y = number("Y");
      if (!inDiagramRange(x) || !inDiagramRange(y)) {
        *error = outOfRange(source, (*diagrams)[parent.index].name, s.name, r.lineNumber());
        return false;
      }
      s.points.append(QPoint(x, y));
    } else if (parent.kind == Open::Symbol && name == u"QXProperty") {
      (*diagrams)[parent.index].symbols[parent.symbol].properties.insert(text("Name"), text("Value"));
    } else if (parent.kind == Open::Definition && name == u"QXProperty") {
      found[size_t(parent.index)].second.properties.insert(text("Name"), text("Value"));
    }
    // Elements without a meaning are pushed too, with kind Other. A QXProperty inside such an
    // element therefore sees Other as its parent and is not credited to the symbol or definition
    // further out.
    open.push_back(frame);
  }
  // An error also ends the loop, so a document cut short arrives here. The diagrams list may hold
  // part of the content by then, and the caller must not use it.
  if (r.hasError()) {
    *error = QStringLiteral("%1 cannot be read: %2 (line %3)").arg(source, r.errorString()).arg(r.lineNumber());
    return false;
  }
  for (auto& [ddId, definition] : found) definitions->insert(ddId, std::move(definition));
  return true;
}

// ---- export ---------------------------------------------------------------------------------

// XML text written straight into one string, laid out as QXmlStreamWriter lays it out with
// automatic formatting and an indent of one space: each tag on a line of its own, an element
// without content closed as an empty tag, text on the line of its element. Values are escaped
// as QXmlStreamWriter escapes them (characters XML 1.0 cannot carry are left out). Element and
// attribute names are ASCII.
class XmlText {
 public:
  // The capacity only saves reallocations; the text may grow beyond it.
  explicit XmlText(qsizetype capacity) {
    out_.reserve(capacity);
    out_ += u"<?xml version=\"1.0\"?>";
  }

  // The start tag is left open so that attributes can follow. It is closed by whatever comes next:
  // a child, text or end(). attribute() may therefore be called only directly after start() or
  // another attribute().
  void start(const char* prefix, QLatin1StringView name) {
    if (inStart_) out_ += u'>';
    // After text no line break is added, since white space there would become part of the
    // element's content.
    if (!wroteText_) newLine(open_.size());
    out_ += u'<';
    appendName(prefix, name);
    open_.push_back({prefix, name});
    inStart_ = true;
    wroteText_ = false;
  }
  void start(const char* prefix, const char* name) { start(prefix, QLatin1StringView(name)); }

  // The suffix is appended without escaping, so it must be plain ASCII without markup characters.
  // It spares building a joined string for ids such as "Id_7_object".
  void attribute(const char* name, QStringView value, const char* suffix = nullptr) {
    out_ += u' ';
    out_ += QLatin1StringView(name);
    out_ += u"=\"";
    appendEscaped(value, true);
    if (suffix) out_ += QLatin1StringView(suffix);
    out_ += u'"';
  }
  void attribute(const char* name, int value) {
    out_ += u' ';
    out_ += QLatin1StringView(name);
    out_ += u"=\"";
    out_ += QString::number(value);
    out_ += u'"';
  }

  // Closes the start tag even for an empty text, so such an element ends with an end tag and not
  // as an empty tag.
  void characters(QStringView text) {
    if (inStart_) out_ += u'>';
    inStart_ = false;
    appendEscaped(text, false);
    wroteText_ = true;
  }

  // A start tag that is still open means nothing was put inside, so the element closes as "/>".
  // Otherwise the end tag gets its own line at the element's depth, unless text came last.
  void end() {
    const auto [prefix, name] = open_.back();
    open_.pop_back();
    if (inStart_) {
      out_ += u"/>";
    } else {
      if (!wroteText_) newLine(open_.size());
      out_ += u"</";
      appendName(prefix, name);
      out_ += u'>';
    }
    // Cleared after text as well, so that the next sibling starts on a new line again.
    inStart_ = wroteText_ = false;
  }

  void textElement(const char* prefix, const char* name, QStringView text) {
    start(prefix, name);
    characters(text);
    end();
  }

  // Closes whatever is still open, innermost first, and moves the text out; the object is not
  // meant to be written to afterwards.
  QString finish() {
    while (!open_.empty()) end();
    out_ += u'\n';
    return std::move(out_);
  }

 private:
  QString out_;
  // Holds pointers and views, not copies, so names passed to start() must outlive the element.
  // String literals and the entries of the lookup tables do.
  std::vector<std::pair<const char*, QLatin1StringView>> open_;  // prefix and name
  bool inStart_ = false;    // the last start tag is still open for attributes
  bool wroteText_ = false;  // text came last: the next tag stays on its line

  void newLine(size_t depth) {
    out_ += u'\n';
    for (size_t i = 0; i < depth; ++i) out_ += u' ';
  }
  void appendName(const char* prefix, QLatin1StringView name) {
    out_ += QLatin1StringView(prefix);
    out_ += u':';
    out_ += name;
  }
  // Copies unchanged stretches in one piece: a character that needs replacing first flushes the
  // run before it, and the last run follows the loop. "a<b" is appended as "a", "&lt;" and "b".
  void appendEscaped(QStringView text, bool inAttribute) {
    qsizetype plain = 0;  // start of the run not yet appended
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      // The quick way for most letters: the characters to escape lie at or below '>' and those to
      // drop at the very top or below the space. Surrogate halves pass here too and stay together
      // in their run.
      if (c > u'>' && c < 0xFFFE) continue;
      QStringView replacement;
      switch (c) {
        case u'<': replacement = u"&lt;"; break;
        case u'>': replacement = u"&gt;"; break;
        case u'&': replacement = u"&amp;"; break;
        case u'"': replacement = u"&quot;"; break;
        // A parser turns raw tabs and line breaks in an attribute value into spaces, so there they
        // are written as character references. In element text they can stay as they are.
        case u'\t': replacement = inAttribute ? QStringView(u"&#9;") : QStringView(u"\t"); break;
        case u'\n': replacement = inAttribute ? QStringView(u"&#10;") : QStringView(u"\n"); break;
        case u'\r': replacement = inAttribute ? QStringView(u"&#13;") : QStringView(u"\r"); break;
        default:
          // Reached by ordinary characters such as digits and the space. The continue belongs to
          // the loop, so they remain in the current run.
          if (c >= 0x20 && c < 0xFFFE) continue;
          replacement = QStringView(u"");  // not an XML character: left out
      }
      out_ += text.mid(plain, i - plain);
      out_ += replacement;
      plain = i + 1;
    }
    out_ += text.mid(plain);
  }
};

// One diagram laid out for writing: which process each element belongs to.
class DiagramWriter {
 public:
  // Keeps references to both arguments, so they must outlive the writer. One object serves one
  // write(), because classify() appends to the members and does not clear them.
  DiagramWriter(const Diagram& d, const QHash<qint32, Definition>& defs) : d_(d), defs_(defs) {}

  QString write() {
    // Must run first: the sections below, and whether there is a collaboration at all, depend on
    // the lists it fills.
    classify();
    XmlText w(d_.symbols.size() * 400 + 1024);
    w.start(kBpmn, "definitions");
    w.attribute("xmlns:bpmn", kModel);
    w.attribute("xmlns:bpmndi", kBpmnDi);
    w.attribute("xmlns:dc", kDc);
    w.attribute("xmlns:di", kDi);
    w.attribute("xmlns:qx", kProperties);
    w.attribute("id", QStringLiteral("Definitions_%1").arg(d_.ddId));
    w.attribute("name", d_.name);
    w.attribute("targetNamespace", u"http://qxmodeler.example/bpmn");
    w.attribute("exporter", u"qxmodeler");
    w.attribute("exporterVersion", u"1.0");
    if (hasCollaboration()) writeCollaboration(w);
    // The BPMN schema wants the collaboration and the processes ahead of the diagram section.
    for (const Process& p : processes_) writeProcess(w, p);
    writeDiagram(w);
    return w.finish();
  }

 private:
  struct Process {
    QString id, name;
    int pool = -1;  // index of its pool symbol, -1 for the process of the nodes outside pools
    // Indexes into the diagram's symbols, as are the other int lists of this class.
    QList<int> lanes, nodes, flows, artifacts;
  };

  const Diagram& d_;
  const QHash<qint32, Definition>& defs_;
  // Runs parallel to the symbols. classify() also sets the entry of a line it cannot write to
  // null, so a non-null entry afterwards means that the symbol gets an element.
  QList<const Kind*> kinds_;        // per symbol, null for types we do not write
  QStringList ids_;                 // per symbol
  QHash<qint32, int> indexOf_;      // ddId -> symbol index
  QList<Process> processes_;
  QList<int> pools_, messageFlows_, collaborationArtifacts_;
  QHash<int, QList<int>> incoming_, outgoing_, inputs_, outputs_;  // node -> line indexes
  QList<int> written_;              // symbols with a BPMN element, in symbol order

  const Symbol& sym(int i) const { return d_.symbols.at(i); }
  // In BPMN, participants and message flows live in a collaboration, so either of them calls for
  // one.
  bool hasCollaboration() const { return !pools_.isEmpty() || !messageFlows_.isEmpty(); }

  // A non-empty value of the definition wins over the symbol's own. nameOf() goes the other way
  // round: the symbol's name first, then the definition's.
  QString property(int i, const QString& name) const {
    const Symbol& s = sym(i);
    if (const auto it = defs_.constFind(s.definition); it != defs_.constEnd()) {
      const QString v = it->properties.value(name);
      if (!v.isEmpty()) return v;
    }
    return s.properties.value(name);
  }
  QString nameOf(int i) const {
    const Symbol& s = sym(i);
    if (!s.name.isEmpty()) return s.name;
    const auto it = defs_.constFind(s.definition);
    return it == defs_.constEnd() ? QString() : it->name;
  }

  int endIndex(qint32 ddId) const { return indexOf_.value(ddId, -1); }
  Role roleAt(int i) const { return kinds_.at(i)->role; }

  // The smallest box of the given symbols that holds the centre of symbol i.
  int container(int i, const QList<int>& candidates) const {
    // Membership is judged by position, since the symbols carry no parent here. With a lane of 870
    // by 75 inside one of 870 by 150, a centre in both gives areas 65250 and 130500, and the inner
    // lane wins. Equal areas keep the first candidate. The result is -1 when no box holds the
    // centre.
    const QPoint centre = sym(i).box.center();
    int best = -1;
    qint64 bestArea = 0;
    for (int c : candidates) {
      if (c == i || !sym(c).box.contains(centre)) continue;
      // Multiplied in 64 bits, because the product of two coordinates may exceed 32.
      const qint64 area = qint64(sym(c).box.width()) * sym(c).box.height();
      if (best < 0 || area < bestArea) best = c, bestArea = area;
    }
    return best;
  }

  void classify() {
    const int n = int(d_.symbols.size());
    QSet<QString> used;
    for (int i = 0; i < n; ++i) {
      const Symbol& s = sym(i);
      kinds_.append(kindOf(s.type));
      // Ids must be unique in the file. Normally the ddId makes one, such as "Id_12"; a symbol
      // whose ddId is missing or already taken uses its position, such as "Id_s4", and the "s"
      // keeps the two forms apart.
      QString id = QStringLiteral("Id_%1").arg(s.ddId);
      if (s.ddId <= 0 || used.contains(id)) id = QStringLiteral("Id_s%1").arg(i);
      used.insert(id);
      ids_.append(id);
      // Where a ddId is repeated, the first symbol keeps it, and lines that name this ddId attach
      // to that one.
      if (s.ddId > 0 && !indexOf_.contains(s.ddId)) indexOf_.insert(s.ddId, i);
    }
    QList<int> lanes;
    // The pools are gathered in a pass of their own, because container() needs all of them and a
    // pool may come after its content in symbol order.
    for (int i = 0; i < n; ++i) {
      if (!kinds_.at(i)) continue;
      if (roleAt(i) == Role::Pool) pools_.append(i);
      if (roleAt(i) == Role::Lane) lanes.append(i);
    }
    for (int pool : pools_)
      processes_.append(Process{QStringLiteral("Process_%1").arg(ids_.at(pool)), nameOf(pool), pool, {}, {}, {}, {}});
    // Collects what lies in no pool. It stays out of processes_ until the end, so that until then
    // the process at position k is that of the pool at position k.
    Process outside{QStringLiteral("Process_%1").arg(d_.ddId), d_.name, -1, {}, {}, {}, {}};
    // Finds the process by the pool's position in pools_. The reference it returns stays valid
    // because processes_ does not grow while this is in use.
    auto processOf = [&](int i) -> Process& {
      const int pool = container(i, pools_);
      return pool < 0 ? outside : processes_[int(pools_.indexOf(pool))];
    };
    for (int i = 0; i < n; ++i) {
      if (!kinds_.at(i)) continue;
      const Role r = roleAt(i);
      if (r == Role::Lane) {
        processOf(i).lanes.append(i);
      } else if (isFlowNode(r) || r == Role::Data) {
        processOf(i).nodes.append(i);
      } else if (r == Role::Annotation || r == Role::Group) {
        // An artifact outside the pools is parked, since its place depends on whether message
        // flows turn up in the next pass.
        const int pool = container(i, pools_);
        if (pool >= 0) processes_[int(pools_.indexOf(pool))].artifacts.append(i);
        else collaborationArtifacts_.append(i);
      }
    }
    // Lines: both ends must be elements written here, of the kinds the flow connects.
    for (int i = 0; i < n; ++i) {
      // Lines come after the nodes. A line whose ends do not both lead to symbols written here
      // loses its kind, so no element and no edge is written for it.
      if (!kinds_.at(i) || !isLine(roleAt(i))) continue;
      const int a = endIndex(sym(i).from), b = endIndex(sym(i).to);
      if (a < 0 || b < 0 || !kinds_.at(a) || !kinds_.at(b)) {
        kinds_[i] = nullptr;
        continue;
      }
      const Role ra = roleAt(a), rb = roleAt(b);
      // In this switch, continue keeps the line and goes on to the next symbol, while break leads
      // to the statement below that drops it. A new case must end in one of the two on purpose.
      switch (roleAt(i)) {
        case Role::Sequence:
          if (!isFlowNode(ra) || !isFlowNode(rb)) break;
          // A sequence flow is written in the process of its source node. Noting it at both ends
          // is what later produces the nodes' "outgoing" and "incoming" entries, which must agree
          // with the flow.
          processOf(a).flows.append(i);
          outgoing_[a].append(i);
          incoming_[b].append(i);
          continue;
        case Role::Message:
          // Either end may be a flow node or a whole pool. A kept message flow also makes a
          // collaboration necessary, even without pools.
          if (!(isFlowNode(ra) || ra == Role::Pool) || !(isFlowNode(rb) || rb == Role::Pool)) break;
          messageFlows_.append(i);
          continue;
        case Role::Association:
          if (ra == Role::Lane || rb == Role::Lane) break;
          // An association goes where its annotation goes, looking at the source end first. If
          // neither end is an annotation inside a pool, it is parked with the other outside
          // artifacts.
          if (ra == Role::Annotation && container(a, pools_) >= 0) processOf(a).artifacts.append(i);
          else if (rb == Role::Annotation && container(b, pools_) >= 0) processOf(b).artifacts.append(i);
          else collaborationArtifacts_.append(i);
          continue;
        case Role::DataAssociation:
          // The direction decides: from an activity to data it is an output of the activity, from
          // data to an activity an input. Other pairs, such as an event and a data object, are
          // dropped.
          if (isActivity(ra) && rb == Role::Data) {
            outputs_[a].append(i);
            continue;
          }
          if (ra == Role::Data && isActivity(rb)) {
            inputs_[b].append(i);
            continue;
          }
          break;
        default:
          break;
      }
      kinds_[i] = nullptr;  // a line between elements it cannot join in BPMN
    }
    // Artifacts outside every pool live in the collaboration when there is one.
    if (!hasCollaboration()) {
      outside.artifacts = collaborationArtifacts_;
      collaborationArtifacts_.clear();
    }
    // Appended when it holds something, and also when there are no pools, so processes_ is not
    // empty even for a diagram without symbols; writeDiagram() relies on that. Outside flows need
    // no test, because their source node is already among the outside nodes.
    if (!outside.nodes.isEmpty() || !outside.lanes.isEmpty() || !outside.artifacts.isEmpty() || pools_.isEmpty())
      processes_.append(outside);
    // Filled after the lines were judged, so that a dropped line gets no edge in the diagram
    // section.
    for (int i = 0; i < n; ++i)
      if (kinds_.at(i)) written_.append(i);
  }

  // The base element's parts: the documentation, then the definition's other properties that
  // BPMN has no word for, in an extension element of ours (in name order).
  void writeDocumentation(XmlText& w, int i) const {
    // The schema places documentation and extensionElements first inside an element, so callers
    // invoke this right after their attributes.
    if (const QString text = property(i, kDescription); !text.isEmpty()) w.textElement(kBpmn, "documentation", text);
    const auto it = defs_.constFind(sym(i).definition);
    if (it == defs_.constEnd()) return;
    QStringList names;
    for (auto p = it->properties.cbegin(); p != it->properties.cend(); ++p)
      if (!saidByBpmn(p.key()) && !p.value().isEmpty()) names << p.key();
    if (names.isEmpty()) return;
    // A hash has no dependable order; sorting makes repeated exports of the same data give the
    // same text.
    names.sort();
    w.start(kBpmn, "extensionElements");
    w.start(kPropertiesPrefix, "properties");
    for (const QString& name : names) {
      w.start(kPropertiesPrefix, "property");
      w.attribute("name", name);
      w.attribute("value", it->properties.value(name));
      w.end();
    }
    w.end();
    w.end();
  }

  void writeRefs(XmlText& w, const char* element, const QList<int>& lines) const {
    for (int l : lines) w.textElement(kBpmn, element, ids_.at(l));
  }

  void writeCollaboration(XmlText& w) const {
    w.start(kBpmn, "collaboration");
    w.attribute("id", QStringLiteral("Collaboration_%1").arg(d_.ddId));
    for (int pool : pools_) {
      w.start(kBpmn, "participant");
      w.attribute("id", ids_.at(pool));
      w.attribute("name", nameOf(pool));
      // Must be spelt exactly as classify() spells the id of the pool's process.
      w.attribute("processRef", QStringLiteral("Process_%1").arg(ids_.at(pool)));
      writeDocumentation(w, pool);
      w.end();
    }
    for (int f : messageFlows_) writeFlow(w, f, "messageFlow");
    for (int a : collaborationArtifacts_) writeArtifact(w, a);
    w.end();
  }

  void writeFlow(XmlText& w, int i, const char* element) const {
    w.start(kBpmn, element);
    w.attribute("id", ids_.at(i));
    if (const QString name = nameOf(i); !name.isEmpty()) w.attribute("name", name);
    // The ends can be looked up without a check, since classify() kept only lines whose ends
    // resolve.
    w.attribute("sourceRef", ids_.at(endIndex(sym(i).from)));
    w.attribute("targetRef", ids_.at(endIndex(sym(i).to)));
    writeDocumentation(w, i);
    w.end();
  }

  void writeArtifact(XmlText& w, int i) const {
    switch (roleAt(i)) {
      case Role::Annotation: {
        w.start(kBpmn, "textAnnotation");
        w.attribute("id", ids_.at(i));
        // The annotation's "Text" property comes first and its name stands in when that is empty.
        // The import puts the text back into the name.
        QString text = property(i, QStringLiteral("Text"));
        if (text.isEmpty()) text = nameOf(i);
        w.textElement(kBpmn, "text", text);
        w.end();
        break;
      }
      case Role::Group:
        w.start(kBpmn, "group");
        w.attribute("id", ids_.at(i));
        w.end();
        break;
      case Role::Association:
        w.start(kBpmn, "association");
        w.attribute("id", ids_.at(i));
        w.attribute("sourceRef", ids_.at(endIndex(sym(i).from)));
        w.attribute("targetRef", ids_.at(endIndex(sym(i).to)));
        w.end();
        break;
      default:
        break;
    }
  }

  void writeNode(XmlText& w, int i) const {
    const Kind& k = *kinds_.at(i);
    QLatin1StringView element(k.element);
    QLatin1StringView eventDefinition;
    if (k.role == Role::Task) {
      // A task type that is missing or not in the table leaves the plain "task".
      const QLatin1StringView task = lookup(kTaskElements, property(i, kTaskType), true);
      if (!task.isEmpty()) element = task;
    } else if (k.role == Role::Event) {
      eventDefinition = lookup(kTriggerElements, property(i, kTrigger), true);
      // An intermediate event with a known trigger is written as a catch event, one without as a
      // throw event. "Timer" gives an intermediateCatchEvent holding a timerEventDefinition;
      // "None" is not in the table and gives an intermediateThrowEvent.
      if (k.type == 21 && !eventDefinition.isEmpty()) element = QLatin1StringView("intermediateCatchEvent");
    }
    if (k.type == 29) {  // the reference points at its data object, written just before
      w.start(kBpmn, "dataObject");
      w.attribute("id", ids_.at(i), "_object");
      // The collection flag belongs to the data object, not to the reference, so it is written
      // here and read back by collectionOf().
      if (isTrue(property(i, kIsCollection))) w.attribute("isCollection", u"true");
      w.end();
    }
    const QString name = nameOf(i);
    w.start(kBpmn, element);
    w.attribute("id", ids_.at(i));
    if (!name.isEmpty()) w.attribute("name", name);
    if (k.type == 29) w.attribute("dataObjectRef", ids_.at(i), "_object");
    writeDocumentation(w, i);
    // Data elements take part in no sequence flow, so they end without incoming and outgoing
    // entries.
    if (k.role == Role::Data) {
      w.end();
      return;
    }
    // From here on the order follows the BPMN schema: incoming, outgoing, then an activity's
    // properties, its inputs and its outputs, or an event's definition. A file with another order
    // fails the schema check.
    writeRefs(w, "incoming", incoming_.value(i));
    writeRefs(w, "outgoing", outgoing_.value(i));
    if (isActivity(k.role)) {
      const QList<int> inputs = inputs_.value(i), outputs = outputs_.value(i);
      // The target of a data input must be an element inside the activity, so each input line gets
      // a property to point at, such as "Id_9_property" for the line "Id_9". All properties must
      // stand before the first association, hence two loops.
      for (int l : inputs) {
        w.start(kBpmn, "property");
        w.attribute("id", ids_.at(l), "_property");
        w.attribute("name", u"__targetRef_placeholder");
        w.end();
      }
      for (int l : inputs) {
        w.start(kBpmn, "dataInputAssociation");
        w.attribute("id", ids_.at(l));
        w.textElement(kBpmn, "sourceRef", ids_.at(endIndex(sym(l).from)));
        w.textElement(kBpmn, "targetRef", ids_.at(l) + QStringLiteral("_property"));
        w.end();
      }
      for (int l : outputs) {
        w.start(kBpmn, "dataOutputAssociation");
        w.attribute("id", ids_.at(l));
        w.textElement(kBpmn, "targetRef", ids_.at(endIndex(sym(l).to)));
        w.end();
      }
    }
    if (!eventDefinition.isEmpty()) {
      w.start(kBpmn, eventDefinition);
      w.attribute("id", ids_.at(i), "_definition");
      // The schema requires a name on a link definition and a condition element in a conditional
      // one, so both are written even when there is nothing to put in them.
      if (eventDefinition == QLatin1StringView("linkEventDefinition")) w.attribute("name", name);
      if (eventDefinition == QLatin1StringView("conditionalEventDefinition")) {
        w.start(kBpmn, "condition");
        w.end();
      }
      w.end();
    }
    w.end();
  }

  void writeProcess(XmlText& w, const Process& p) const {
    w.start(kBpmn, "process");
    w.attribute("id", p.id);
    if (!p.name.isEmpty()) w.attribute("name", p.name);
    w.attribute("isExecutable", u"false");
    if (!p.lanes.isEmpty()) {
      w.start(kBpmn, "laneSet");
      w.attribute("id", QStringLiteral("LaneSet_%1").arg(p.id));
      for (int lane : p.lanes) {
        w.start(kBpmn, "lane");
        w.attribute("id", ids_.at(lane));
        if (const QString name = nameOf(lane); !name.isEmpty()) w.attribute("name", name);
        writeDocumentation(w, lane);
        // The innermost lane is sought among all lanes of the process, so a node inside nested
        // lanes is listed in just one of them.
        for (int node : p.nodes)
          if (container(node, p.lanes) == lane) w.textElement(kBpmn, "flowNodeRef", ids_.at(node));
        w.end();
      }
      w.end();
    }
    for (int node : p.nodes) writeNode(w, node);
    for (int flow : p.flows) writeFlow(w, flow, "sequenceFlow");
    for (int a : p.artifacts) writeArtifact(w, a);
    w.end();
  }

  void writeDiagram(XmlText& w) const {
    w.start(kBpmnDiPrefix, "BPMNDiagram");
    w.attribute("id", QStringLiteral("Diagram_%1").arg(d_.ddId));
    w.attribute("name", d_.name);
    w.start(kBpmnDiPrefix, "BPMNPlane");
    w.attribute("id", QStringLiteral("Plane_%1").arg(d_.ddId));
    // The plane must name what the diagram shows. Without a collaboration there are no pools, so
    // the first process is the one for the nodes outside pools, and it is the only one.
    w.attribute("bpmnElement", hasCollaboration() ? QStringLiteral("Collaboration_%1").arg(d_.ddId)
                                                  : processes_.constFirst().id);
    for (int i : written_) {
      const Symbol& s = sym(i);
      const Role r = roleAt(i);
      if (!isLine(r)) {
        w.start(kBpmnDiPrefix, "BPMNShape");
        w.attribute("id", ids_.at(i), "_di");
        w.attribute("bpmnElement", ids_.at(i));
        if (r == Role::Pool || r == Role::Lane) w.attribute("isHorizontal", u"true");
        // Marked as collapsed, because writeNode() puts no flow elements inside a sub-process.
        if (r == Role::SubProcess) w.attribute("isExpanded", u"false");
        w.start(kDcPrefix, "Bounds");
        w.attribute("x", s.box.x());
        w.attribute("y", s.box.y());
        w.attribute("width", s.box.width());
        w.attribute("height", s.box.height());
        w.end();
        w.end();
        continue;
      }
      w.start(kBpmnDiPrefix, "BPMNEdge");
      w.attribute("id", ids_.at(i), "_di");
      w.attribute("bpmnElement", ids_.at(i));
      auto waypoint = [&w](const QPoint& p) {
        w.start(kDiPrefix, "waypoint");
        w.attribute("x", p.x());
        w.attribute("y", p.y());
        w.end();
      };
      // An edge needs two waypoints at least, and checkReferences() asks for them. A line without
      // a usable route is drawn straight between the centres of its ends.
      if (s.points.size() < 2) {
        waypoint(sym(endIndex(s.from)).box.center());
        waypoint(sym(endIndex(s.to)).box.center());
      } else {
        for (const QPoint& p : s.points) waypoint(p);
      }
      w.end();
    }
    w.end();
    w.end();
  }
};

// A file name for the diagram: its name without characters that name folders or devices.
QString fileNameFor(const Diagram& d, QSet<QString>* taken) {
  // Letters, digits, spaces and "-", "_", "." stay and the rest becomes "_", so "A/B: v1" gives
  // "A_B_ v1.bpmn". Leading dots are removed, and a name with nothing left becomes "Diagram".
  QString base;
  for (const QChar c : d.name)
    base += (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') ? c : QChar(u'_');
  base = base.trimmed();
  while (base.startsWith(u'.')) base.remove(0, 1);
  if (base.isEmpty()) base = QStringLiteral("Diagram");
  QString name = base + QStringLiteral(".bpmn");
  // Names are compared in lower case, because some file systems treat "Order" and "order" as one
  // file. A second "Order" with ddId 7 becomes "Order_7.bpmn", and if that is taken too,
  // "Order_7_2.bpmn".
  if (taken->contains(name.toLower())) name = QStringLiteral("%1_%2.bpmn").arg(base).arg(d.ddId);
  for (int n = 2; taken->contains(name.toLower()); ++n) name = QStringLiteral("%1_%2_%3.bpmn").arg(base).arg(d.ddId).arg(n);
  taken->insert(name.toLower());
  return name;
}

// ---- the structural check -------------------------------------------------------------------

const qx::xml::SchemaCache& bpmnSchemas() {
  // Loaded on first use and then kept. If a schema fails to load, the exception leaves the
  // variable unset and the next call tries again; checkBpmn() catches it.
  static const qx::xml::SchemaCache cache = [] {
    qx::xml::SchemaCache c = qx::xml::SchemaCache::create();
    const QString folder = engineDataFolder() + QStringLiteral("/bpmn/");
    // Added in order of dependence: the BPMN schema builds on the diagram schemas, and those on
    // the basic ones.
    c.add(kDc, folder + QStringLiteral("DC.xsd"));
    c.add(kDi, folder + QStringLiteral("DI.xsd"));
    c.add(kBpmnDi, folder + QStringLiteral("BPMNDI.xsd"));
    c.add(kModel, folder + QStringLiteral("BPMN20.xsd"));
    return c;
  }();
  return cache;
}

QString localPart(const QString& qname) {
  // References are qualified names, while ids have no prefix, so "bpmn:Id_5" must become "Id_5"
  // before the two can be compared.
  const qsizetype colon = qname.indexOf(u':');
  return colon < 0 ? qname.trimmed() : qname.mid(colon + 1).trimmed();
}

// Checks what the schema check does not tell: that references lead to existing ids, that drawn
// elements have a shape or an edge, and that nodes and sequence flows agree about each other. One
// pass gathers everything before anything is judged, since a reference may point forward. Returns
// the first problem found, or an empty string.
QString checkReferences(const QString& text) {
  static const QSet<QString> flowNodes = {
      QStringLiteral("task"), QStringLiteral("userTask"), QStringLiteral("manualTask"), QStringLiteral("serviceTask"),
      QStringLiteral("scriptTask"), QStringLiteral("sendTask"), QStringLiteral("receiveTask"),
      QStringLiteral("businessRuleTask"), QStringLiteral("subProcess"), QStringLiteral("startEvent"),
      QStringLiteral("intermediateCatchEvent"), QStringLiteral("intermediateThrowEvent"), QStringLiteral("endEvent"),
      QStringLiteral("exclusiveGateway"), QStringLiteral("parallelGateway"), QStringLiteral("inclusiveGateway"),
      QStringLiteral("eventBasedGateway")};
  static const QSet<QString> shaped = flowNodes + QSet<QString>{
      QStringLiteral("participant"), QStringLiteral("lane"), QStringLiteral("dataObjectReference"),
      QStringLiteral("dataStoreReference"), QStringLiteral("textAnnotation"), QStringLiteral("group")};
  static const QSet<QString> flows = {QStringLiteral("sequenceFlow"), QStringLiteral("messageFlow"),
                                      QStringLiteral("association"), QStringLiteral("dataInputAssociation"),
                                      QStringLiteral("dataOutputAssociation")};
  QSet<QString> ids;
  QHash<QString, QString> kindOfId;                        // id -> element
  QList<std::pair<QString, QString>> references;           // (what refers, id)
  QHash<QString, std::pair<QString, QString>> sequence;    // flow -> (source, target)
  QSet<std::pair<QString, QString>> listedIn, listedOut;   // (node, flow)
  QHash<QString, int> edgePoints;
  QSet<QString> shapes;
  // An element without an id pushes an empty string, so the depth of the stack matches the depth
  // of the document.
  QStringList stack;  // ids of the open elements
  QString edge;
  QXmlStreamReader r(text);
  while (!r.atEnd()) {
    r.readNext();
    if (r.isEndElement()) {
      stack.removeLast();
      continue;
    }
    if (!r.isStartElement()) continue;
    const QString name = r.name().toString();
    const QXmlStreamAttributes a = r.attributes();
    const QString id = a.value(QStringLiteral("id")).toString();
    stack.append(id);
    if (!id.isEmpty()) {
      // Ids of shapes, edges and other diagram elements count as well as those of the model.
      if (ids.contains(id)) return QStringLiteral("The id %1 is used twice.").arg(id);
      ids.insert(id);
      kindOfId.insert(id, name);
    }
    for (const char* attribute : {"sourceRef", "targetRef", "bpmnElement", "processRef", "dataObjectRef"})
      if (a.hasAttribute(QLatin1String(attribute)))
        references.append({name + u'@' + QLatin1String(attribute), localPart(a.value(QLatin1String(attribute)).toString())});
    if (name == QLatin1String("sequenceFlow"))
      sequence.insert(id, {a.value(QStringLiteral("sourceRef")).toString(), a.value(QStringLiteral("targetRef")).toString()});
    if (r.namespaceUri() == kBpmnDi && name == QLatin1String("BPMNShape"))
      shapes.insert(localPart(a.value(QStringLiteral("bpmnElement")).toString()));
    if (r.namespaceUri() == kBpmnDi && name == QLatin1String("BPMNEdge")) {
      edge = localPart(a.value(QStringLiteral("bpmnElement")).toString());
      // Registers the edge with no points yet; the waypoints that follow count up on the edge
      // opened last.
      edgePoints.insert(edge, 0);
    }
    if (name == QLatin1String("waypoint")) ++edgePoints[edge];
    // These elements carry the id as their text. sourceRef and targetRef appear in this form
    // inside data associations, whereas flows carry them as attributes.
    const bool refElement = name == QLatin1String("flowNodeRef") || name == QLatin1String("incoming") ||
                            name == QLatin1String("outgoing") ||
                            (r.namespaceUri() == kModel && (name == QLatin1String("sourceRef") || name == QLatin1String("targetRef")));
    if (refElement) {
      // The element's own id, mostly empty, is already on top of the stack, so the node that lists
      // the flow is one below it.
      const QString owner = stack.size() >= 2 ? stack.at(stack.size() - 2) : QString();
      const QString target = localPart(r.readElementText());
      stack.removeLast();  // readElementText consumed the end element
      references.append({name, target});
      if (name == QLatin1String("incoming")) listedIn.insert({owner, target});
      if (name == QLatin1String("outgoing")) listedOut.insert({owner, target});
    }
  }
  // Asked before the judging, because a text that broke off would otherwise be reported as having
  // missing ids.
  if (r.hasError()) return QStringLiteral("The file cannot be read: %1").arg(r.errorString());
  for (const auto& [what, target] : references)
    if (!ids.contains(target)) return QStringLiteral("%1 refers to %2, which does not exist.").arg(what, target);
  for (auto it = kindOfId.cbegin(); it != kindOfId.cend(); ++it) {
    if (shaped.contains(it.value()) && !shapes.contains(it.key()))
      return QStringLiteral("The %1 %2 has no shape.").arg(it.value(), it.key());
    // An id without an edge gives 0 here, so a missing edge and one that is too short are reported
    // alike.
    if (flows.contains(it.value()) && edgePoints.value(it.key()) < 2)
      return QStringLiteral("The %1 %2 has no edge of two or more waypoints.").arg(it.value(), it.key());
  }
  // First from the flows to the nodes' lists, then from the lists back to the flows, so an entry
  // missing on either side is found.
  for (auto it = sequence.cbegin(); it != sequence.cend(); ++it) {
    if (!listedOut.contains({it.value().first, it.key()}))
      return QStringLiteral("The flow %1 is not among the outgoing flows of %2.").arg(it.key(), it.value().first);
    if (!listedIn.contains({it.value().second, it.key()}))
      return QStringLiteral("The flow %1 is not among the incoming flows of %2.").arg(it.key(), it.value().second);
  }
  // An unknown flow yields an empty pair, so a listed id that is no sequence flow fails here as
  // well.
  for (const auto& [node, flow] : listedOut)
    if (sequence.value(flow).first != node) return QStringLiteral("%1 lists %2 as outgoing, which does not start there.").arg(node, flow);
  for (const auto& [node, flow] : listedIn)
    if (sequence.value(flow).second != node) return QStringLiteral("%1 lists %2 as incoming, which does not end there.").arg(node, flow);
  return QString();
}

// ---- import ---------------------------------------------------------------------------------

struct ImportSymbol {
  qint32 type = 0;
  QString name, bpmnId;
  QHash<QString, QString> properties;  // for the definition
  // Kept as BPMN ids until the whole file is read, since a flow may come before the nodes it
  // joins.
  QString from, to;                    // lines: the BPMN ids of their ends
};

// Reads one BPMN file into a flat list of symbols plus bounds and waypoints by BPMN id. The
// members gather while reading and are not cleared, so a new reader is needed for each file; the
// accessors have a meaning only after read() returned true.
class BpmnReader {
 public:
  explicit BpmnReader(QStringList* skipped) : skipped_(skipped) {}

  bool read(const QString& fileName, const QString& text, QString* error) {
    file_ = fileName;
    qx::xml::Document doc = qx::xml::Document::create();
    // Only well-formedness is asked for here, so files that depart from the schema can still be
    // read as far as their elements are known.
    doc.setValidateOnParse(false);
    if (!doc.loadXML(text)) {
      *error = QStringLiteral("%1 cannot be read: %2").arg(fileName, doc.parseError().reason);
      return false;
    }
    const qx::xml::Node root = doc.documentElement();
    if (root.isNull() || root.baseName() != QLatin1String("definitions") || root.namespaceURI() != kModel) {
      *error = QStringLiteral("%1 is no BPMN 2.0 file.").arg(fileName);
      return false;
    }
    name_ = root.getAttribute(QStringLiteral("name"));
    // The sections may come in any order, because shapes are matched to symbols by id and only
    // after reading.
    for (qx::xml::Node n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
      if (n.nodeType() != qx::xml::NodeType::Element) continue;
      const QString el = n.baseName();
      if (n.namespaceURI() == kModel && el == QLatin1String("collaboration")) readCollaboration(n);
      else if (n.namespaceURI() == kModel && el == QLatin1String("process")) readContainer(n);
      else if (n.namespaceURI() == kBpmnDi && el == QLatin1String("BPMNDiagram")) readDiagram(n);
      else if (el == QLatin1String("choreography") || el == QLatin1String("globalConversation")) skip(n);
    }
    // readDiagram() only notes the first element out of range; the file is refused here, when the
    // walk is over.
    if (!outOfRange_.isEmpty()) {
      *error = QStringLiteral("%1: the %2 lies outside the diagram's coordinate range (%3 to %4).")
                   .arg(fileName, outOfRange_)
                   .arg(-kDiagramCoordinateLimit)
                   .arg(kDiagramCoordinateLimit);
      return false;
    }
    // The diagram's name is the one of the definitions element, else the first name found on a
    // process, else the file name without its last extension.
    if (name_.isEmpty()) name_ = processName_;
    if (name_.isEmpty()) name_ = QFileInfo(fileName).completeBaseName();
    return true;
  }

  QString name() const { return name_; }
  const QList<ImportSymbol>& symbols() const { return symbols_; }
  // A node without a shape gets the default size of its kind at the origin, so several such nodes
  // lie on top of each other.
  QRect boundsOf(const ImportSymbol& s) const {
    if (const auto it = bounds_.constFind(s.bpmnId); it != bounds_.constEnd()) return *it;
    const Kind* k = kindOf(s.type);
    return QRect(0, 0, k ? k->width : 100, k ? k->height : 80);
  }
  QList<QPoint> waypointsOf(const ImportSymbol& s) const { return waypoints_.value(s.bpmnId); }

 private:
  QStringList* skipped_;
  QString file_, name_, processName_;
  QList<ImportSymbol> symbols_;
  QHash<QString, QRect> bounds_;
  QHash<QString, QList<QPoint>> waypoints_;
  QString outOfRange_;  // the first shape or edge placed outside the diagram's range

  // Names the element by its label if it has one, else by its id, so that the log entry can be
  // traced in the file.
  void skip(const qx::xml::Node& n) {
    QString what = n.baseName();
    const QString label = n.getAttribute(QStringLiteral("name"));
    const QString id = n.getAttribute(QStringLiteral("id"));
    if (!label.isEmpty()) what += QStringLiteral(" \"%1\"").arg(label);
    else if (!id.isEmpty()) what += u' ' + id;
    skipped_->append(QStringLiteral("%1: %2").arg(file_, what));
  }

  static QString text(const qx::xml::Node& n) { return n.text().trimmed(); }

  static QString documentation(const qx::xml::Node& n) {
    for (qx::xml::Node c = n.firstChild(); !c.isNull(); c = c.nextSibling())
      if (c.baseName() == QLatin1String("documentation")) return c.text().trimmed();
    return QString();
  }

  // Appends exactly one symbol. Callers go on to edit symbols_.last(), so nothing else may be
  // added before they are done with it.
  void add(qint32 type, const qx::xml::Node& n, const QString& from = {}, const QString& to = {}) {
    ImportSymbol s;
    s.type = type;
    s.bpmnId = n.getAttribute(QStringLiteral("id"));
    s.name = n.getAttribute(QStringLiteral("name"));
    s.from = localPart(from);
    s.to = localPart(to);
    const QString description = documentation(n);
    if (!description.isEmpty()) s.properties.insert(kDescription, description);
    readExtension(n, &s.properties);
    symbols_.append(s);
  }

  // The properties our own files carry in an extension element (other extensions are passed
  // over). BPMN's own terms win over a property of the same name there.
  static void readExtension(const qx::xml::Node& n, QHash<QString, QString>* properties) {
    for (qx::xml::Node e = n.firstChild(); !e.isNull(); e = e.nextSibling()) {
      if (e.namespaceURI() != kModel || e.baseName() != QLatin1String("extensionElements")) continue;
      for (qx::xml::Node list = e.firstChild(); !list.isNull(); list = list.nextSibling()) {
        if (list.namespaceURI() != kProperties || list.baseName() != QLatin1String("properties")) continue;
        for (qx::xml::Node p = list.firstChild(); !p.isNull(); p = p.nextSibling()) {
          if (p.namespaceURI() != kProperties || p.baseName() != QLatin1String("property")) continue;
          const QString name = p.getAttribute(QStringLiteral("name"));
          if (!name.isEmpty() && !saidByBpmn(name)) properties->insert(name, p.getAttribute(QStringLiteral("value")));
        }
      }
    }
  }

  // Whether the data object a reference points at is a collection ("T" or "F"); empty when the
  // container holds no such data object.
  static QString collectionOf(const qx::xml::Node& container, const QString& dataObject) {
    // Looks through the direct children of the container, before and after the reference, since
    // the data object may follow it.
    for (qx::xml::Node n = container.firstChild(); !n.isNull(); n = n.nextSibling())
      if (n.namespaceURI() == kModel && n.baseName() == QLatin1String("dataObject") &&
          n.getAttribute(QStringLiteral("id")) == dataObject)
        return n.getAttribute(QStringLiteral("isCollection")).trimmed() == QLatin1String("true") ? QStringLiteral("T")
                                                                                                 : QStringLiteral("F");
    return QString();
  }

  void readCollaboration(const qx::xml::Node& collaboration) {
    for (qx::xml::Node n = collaboration.firstChild(); !n.isNull(); n = n.nextSibling()) {
      if (n.nodeType() != qx::xml::NodeType::Element || n.namespaceURI() != kModel) continue;
      const QString el = n.baseName();
      // The result of readArtifact() is not used here, so other elements of a collaboration are
      // passed over without a log entry.
      if (el == QLatin1String("participant")) add(31, n);
      else if (el == QLatin1String("messageFlow"))
        add(36, n, n.getAttribute(QStringLiteral("sourceRef")), n.getAttribute(QStringLiteral("targetRef")));
      else readArtifact(n);
    }
  }

  // Returns whether the element was an artifact, and if so has already added it. readContainer()
  // uses the answer to stop looking further.
  bool readArtifact(const qx::xml::Node& n) {
    const QString el = n.baseName();
    if (el == QLatin1String("textAnnotation")) {
      add(33, n);
      for (qx::xml::Node c = n.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.baseName() == QLatin1String("text")) symbols_.last().name = text(c);
    } else if (el == QLatin1String("group")) {
      add(34, n);
    } else if (el == QLatin1String("association")) {
      add(37, n, n.getAttribute(QStringLiteral("sourceRef")), n.getAttribute(QStringLiteral("targetRef")));
    } else {
      return false;
    }
    return true;
  }

  // Nested lanes land in the same flat list as their outer lanes. Which lane lies in which is then
  // expressed by their boxes alone.
  void readLanes(const qx::xml::Node& laneSet) {
    for (qx::xml::Node lane = laneSet.firstChild(); !lane.isNull(); lane = lane.nextSibling()) {
      if (lane.baseName() != QLatin1String("lane")) continue;
      add(32, lane);
      for (qx::xml::Node c = lane.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.baseName() == QLatin1String("childLaneSet")) readLanes(c);
    }
  }

  void readDataAssociations(const qx::xml::Node& activity) {
    const QString id = activity.getAttribute(QStringLiteral("id"));
    for (qx::xml::Node c = activity.firstChild(); !c.isNull(); c = c.nextSibling()) {
      const bool input = c.baseName() == QLatin1String("dataInputAssociation");
      if (!input && c.baseName() != QLatin1String("dataOutputAssociation")) continue;
      QString source, target;
      for (qx::xml::Node r = c.firstChild(); !r.isNull(); r = r.nextSibling()) {
        // The classes XML gives a line one start and one end, so of several sources the first is
        // taken.
        if (r.baseName() == QLatin1String("sourceRef") && source.isEmpty()) source = text(r);
        if (r.baseName() == QLatin1String("targetRef")) target = text(r);
      }
      // The activity itself serves as the near end. An input's targetRef names an element inside
      // the activity, which has no symbol to connect to.
      if (input) add(38, c, source, id);
      else add(38, c, id, target);
    }
  }

  // The flow elements and artifacts of a process or an expanded sub-process.
  void readContainer(const qx::xml::Node& container) {
    // Elements known to need no symbol of their own, some of them handled elsewhere, such as
    // dataObject through its reference. They are passed over quietly, while an element found
    // neither here nor in the tables is reported as skipped.
    static const QSet<QString> silent = {
        QStringLiteral("documentation"), QStringLiteral("extensionElements"), QStringLiteral("dataObject"),
        QStringLiteral("property"), QStringLiteral("ioSpecification"), QStringLiteral("auditing"),
        QStringLiteral("monitoring"), QStringLiteral("resourceRole"), QStringLiteral("performer"),
        QStringLiteral("humanPerformer"), QStringLiteral("potentialOwner"), QStringLiteral("incoming"),
        QStringLiteral("outgoing"), QStringLiteral("laneSet"), QStringLiteral("dataInputAssociation"),
        QStringLiteral("dataOutputAssociation"), QStringLiteral("standardLoopCharacteristics"),
        QStringLiteral("multiInstanceLoopCharacteristics"), QStringLiteral("correspondingDataStoreRef"),
        QStringLiteral("supports")};
    if (processName_.isEmpty() && container.baseName() == QLatin1String("process"))
      processName_ = container.getAttribute(QStringLiteral("name"));
    for (qx::xml::Node n = container.firstChild(); !n.isNull(); n = n.nextSibling()) {
      if (n.nodeType() != qx::xml::NodeType::Element || n.namespaceURI() != kModel) continue;
      const QString el = n.baseName();
      if (el == QLatin1String("laneSet")) {
        readLanes(n);
        continue;
      }
      // readArtifact() stands second on purpose: it adds the symbol as it answers.
      if (silent.contains(el) || readArtifact(n)) continue;
      if (el == QLatin1String("sequenceFlow")) {
        add(35, n, n.getAttribute(QStringLiteral("sourceRef")), n.getAttribute(QStringLiteral("targetRef")));
        continue;
      }
      // Searches the task table by element name, so "userTask" gives "User" and a plain "task"
      // gives "None".
      const QString task = lookup(kTaskElements, el, false);
      if (!task.isEmpty()) {
        add(23, n);
        // Must come before readDataAssociations(), which appends lines and so changes what last()
        // refers to.
        symbols_.last().properties.insert(kTaskType, task);
        readDataAssociations(n);
        continue;
      }
      // The catch form is not in the table of kinds, so both forms are dealt with ahead of that
      // search. They become the same symbol type, told apart by the trigger alone.
      if (el == QLatin1String("intermediateCatchEvent") || el == QLatin1String("intermediateThrowEvent")) {
        readEvent(21, n, QStringLiteral("Intermediate"));
        continue;
      }
      const Kind* k = kindByElement(el);
      // For example a boundaryEvent. Flows that end at a skipped element are left out later, when
      // classesXmlFromBpmn() finds no symbol for that end.
      if (!k) {
        skip(n);
        continue;
      }
      if (k->role == Role::Event) {
        readEvent(k->type, n, k->type == 20 ? QStringLiteral("Start") : QStringLiteral("End"));
        continue;
      }
      add(k->type, n);
      if (k->type == 29) {
        const QString collection = collectionOf(container, n.getAttribute(QStringLiteral("dataObjectRef")));
        if (!collection.isEmpty()) symbols_.last().properties.insert(kIsCollection, collection);
      }
      // The content of a sub-process joins the same flat list as the sub-process itself. This
      // comes last because it appends further symbols.
      if (k->role == Role::SubProcess) {
        readDataAssociations(n);
        readContainer(n);
      }
    }
  }

  void readEvent(qint32 type, const qx::xml::Node& n, const QString& position) {
    add(type, n);
    QString trigger = QStringLiteral("None");
    for (qx::xml::Node c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
      // The first event definition found decides; an event without one gets the trigger "None".
      const QString found = lookup(kTriggerElements, c.baseName(), false);
      if (!found.isEmpty()) {
        trigger = found;
        break;
      }
    }
    symbols_.last().properties.insert(kTrigger, trigger);
    symbols_.last().properties.insert(kEventPosition, position);
  }

  void readDiagram(const qx::xml::Node& diagram) {
    // The first diagram is the one drawn; further ones are other views of the same elements.
    if (!bounds_.isEmpty() || !waypoints_.isEmpty()) return;
    for (qx::xml::Node plane = diagram.firstChild(); !plane.isNull(); plane = plane.nextSibling()) {
      if (plane.baseName() != QLatin1String("BPMNPlane")) continue;
      for (qx::xml::Node e = plane.firstChild(); !e.isNull(); e = e.nextSibling()) {
        if (e.nodeType() != qx::xml::NodeType::Element) continue;  // comments, text
        const QString element = localPart(e.getAttribute(QStringLiteral("bpmnElement")));
        // Numbers outside the diagram's range (1e300, infinities, NaN) have no integer to be
        // rounded to: the file is refused (read() says which element).
        auto inRange = [&](const qx::xml::Node& n, std::initializer_list<const char*> names, const char* what) {
          // A missing or unreadable number is read as 0, which lies within the range, so only
          // numbers that are really too large or not finite are refused.
          for (const char* name : names)
            if (!inDiagramRange(n.getAttribute(QString::fromLatin1(name)).toDouble())) {
              // Keeps the first offender, which is the one read() names.
              if (outOfRange_.isEmpty()) outOfRange_ = QStringLiteral("%1 of %2").arg(QLatin1StringView(what), element);
              return false;
            }
          return true;
        };
        if (e.baseName() == QLatin1String("BPMNShape")) {
          for (qx::xml::Node b = e.firstChild(); !b.isNull(); b = b.nextSibling())
            if (b.nodeType() == qx::xml::NodeType::Element && b.baseName() == QLatin1String("Bounds") &&
                inRange(b, {"x", "y", "width", "height"}, "shape"))
              bounds_.insert(element, QRectF(b.getAttribute(QStringLiteral("x")).toDouble(),
                                             b.getAttribute(QStringLiteral("y")).toDouble(),
                                             b.getAttribute(QStringLiteral("width")).toDouble(),
                                             b.getAttribute(QStringLiteral("height")).toDouble())
                                          .toRect());
        } else if (e.baseName() == QLatin1String("BPMNEdge")) {
          // Keeps the order of the file, which is the direction of the line, and rounds each
          // coordinate to a whole number.
          QList<QPoint> points;
          for (qx::xml::Node p = e.firstChild(); !p.isNull(); p = p.nextSibling())
            if (p.nodeType() == qx::xml::NodeType::Element && p.baseName() == QLatin1String("waypoint") &&
                inRange(p, {"x", "y"}, "waypoint"))
              points.append(QPointF(p.getAttribute(QStringLiteral("x")).toDouble(),
                                    p.getAttribute(QStringLiteral("y")).toDouble())
                                .toPoint());
          waypoints_.insert(element, points);
        }
      }
    }
  }
};

}  // namespace

namespace {

// The BPMN files of the classes XML that the reader reads; source names it in a reason.
bool bpmnFromClasses(QXmlStreamReader& r, const QString& source, QList<BpmnFile>* files, QString* error) {
  QList<Diagram> diagrams;
  QHash<qint32, Definition> definitions;
  if (!readClasses(r, source, &diagrams, &definitions, error)) return false;
  // Shared by all diagrams of the run, so two diagrams of the same name get different files.
  QSet<QString> taken;
  for (const Diagram& d : diagrams) files->append(BpmnFile{fileNameFor(d, &taken), DiagramWriter(d, definitions).write()});
  return true;
}

}  // namespace

bool bpmnFromClassesXml(const QString& classesXml, QList<BpmnFile>* files, QString* error) {
  QXmlStreamReader r(classesXml);
  return bpmnFromClasses(r, QStringLiteral("The classes XML"), files, error);
}

// Goes from the general to the particular: well-formed XML, then the schema, then the references
// between elements. Each step relies on the one before. An empty string means that no problem was
// found.
QString checkBpmn(const QString& text) {
  try {
    qx::xml::Document doc = qx::xml::Document::create();
    // Loading does not validate, because the schemas are attached afterwards and validate() is
    // called on its own. This keeps the two kinds of failure apart in the message.
    doc.setValidateOnParse(false);
    if (!doc.loadXML(text)) return QStringLiteral("The file cannot be read: %1").arg(doc.parseError().reason);
    doc.setSchemas(bpmnSchemas());
    const qx::xml::ParseError invalid = doc.validate();
    if (invalid.errorCode != 0) return QStringLiteral("The file does not follow the BPMN schema: %1").arg(invalid.reason);
  } catch (const qx::xml::Error& e) {
    return QStringLiteral("The BPMN schema cannot be used: %1").arg(e.message());
  }
  return checkReferences(text);
}

// Writes the classes XML for all files into one document. The result goes to *classesXml only at
// the very end, so a refused file leaves the caller's string unchanged, though *skipped may
// already have entries.
bool classesXmlFromBpmn(const QList<BpmnFile>& files, QString* classesXml, QStringList* skipped, QString* error) {
  QString out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("Classes"));
  // Runs on across the files, so the ids are unique in the whole document although BPMN ids are
  // unique only within a file.
  qint32 nextId = 1;
  auto writeProperties = [&w](const QHash<QString, QString>& properties) {
    QStringList names = properties.keys();
    // Sorted so that the same input gives the same output, whatever order the hash has.
    names.sort();
    for (const QString& name : names) {
      w.writeEmptyElement(QStringLiteral("QXProperty"));
      w.writeAttribute(QStringLiteral("Name"), name);
      w.writeAttribute(QStringLiteral("Value"), properties.value(name));
    }
  };
  for (const BpmnFile& file : files) {
    BpmnReader reader(skipped);
    try {
      if (!reader.read(file.fileName, file.text, error)) return false;
    } catch (const qx::xml::Error& e) {
      // A node where the reader expects an element (a processing instruction of such a name).
      *error = QStringLiteral("%1 cannot be read: %2").arg(file.fileName, e.message());
      return false;
    }
    const QList<ImportSymbol>& symbols = reader.symbols();
    // Ids in this document: the diagram, its symbols, and a definition per named node (one
    // per type and name).
    const qint32 diagramId = nextId++;
    // An id names one element of a BPMN file: a file that gives two elements the same id is
    // refused (which of the two a flow or a shape means cannot be told). An element without an
    // id gets a symbol id of its own.
    QHash<QString, qint32> symbolId;  // BPMN id -> symbol ddId
    QList<qint32> ddIdOf;             // symbol index -> symbol ddId
    for (const ImportSymbol& s : symbols) {
      if (!s.bpmnId.isEmpty() && symbolId.contains(s.bpmnId)) {
        *error = QStringLiteral("%1: the id %2 is given to more than one element.").arg(file.fileName, s.bpmnId);
        return false;
      }
      if (!s.bpmnId.isEmpty()) symbolId.insert(s.bpmnId, nextId);
      // A first file with three symbols gives its diagram id 1, the symbols 2 to 4 and its
      // definitions the ids from 5 on; the next file continues after those. Numbering all symbols
      // before writing lets a line name an end that comes later.
      ddIdOf.append(nextId++);
    }
    QHash<QString, qint32> definitionId;  // "type/name" -> ddId
    QList<int> definitionOwners;
    for (int i = 0; i < symbols.size(); ++i) {
      const Kind* k = kindOf(symbols[i].type);
      // Lines, annotations and groups have no definition type, and a node without a name has
      // nothing to be found by.
      if (!k || k->definedBy == 0 || symbols[i].name.trimmed().isEmpty()) continue;
      // The definition type is part of the key, so a task and a gateway both called "Check" get
      // two definitions, "11/Check" and "13/Check". Two tasks of that name share one, written with
      // the properties of the first. The same key is built again twice below and must stay the
      // same.
      const QString key = QStringLiteral("%1/%2").arg(k->definedBy).arg(symbols[i].name);
      if (definitionId.contains(key)) continue;
      definitionId.insert(key, nextId++);
      definitionOwners.append(i);
    }
    // The definitions are written ahead of the diagram whose symbols refer to them.
    for (int i : definitionOwners) {
      const ImportSymbol& s = symbols[i];
      const Kind* k = kindOf(s.type);
      w.writeStartElement(QStringLiteral("Class"));
      w.writeStartElement(QStringLiteral("QXExport"));
      w.writeStartElement(QStringLiteral("QXItem"));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(definitionId.value(QStringLiteral("%1/%2").arg(k->definedBy).arg(s.name))));
      w.writeAttribute(QStringLiteral("Class"), QString::number(kDefinitionClass));
      w.writeAttribute(QStringLiteral("Type"), QString::number(k->definedBy));
      w.writeAttribute(QStringLiteral("Name"), s.name);
      writeProperties(s.properties);
      w.writeEndElement();
      w.writeEndElement();
      w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Class"));
    w.writeStartElement(QStringLiteral("QXExport"));
    w.writeStartElement(QStringLiteral("QXItem"));
    w.writeAttribute(QStringLiteral("DDID"), QString::number(diagramId));
    w.writeAttribute(QStringLiteral("Class"), QString::number(kDiagramClass));
    w.writeAttribute(QStringLiteral("Type"), QString::number(kBusinessProcess));
    w.writeAttribute(QStringLiteral("Name"), reader.name());
    for (int i = 0; i < symbols.size(); ++i) {
      const ImportSymbol& s = symbols[i];
      const Kind* k = kindOf(s.type);
      // The kind needs no check, because the reader adds only types that are in the table.
      const bool line = isLine(k->role);
      // Also true for a line without a stated end, since empty ids are not entered in the map. The
      // line is logged and left out, and its number stays unused.
      if (line && (!symbolId.contains(s.from) || !symbolId.contains(s.to))) {
        skipped->append(QStringLiteral("%1: %2 %3 (an end is not on the diagram)").arg(file.fileName, QLatin1String(k->element), s.bpmnId));
        continue;
      }
      w.writeStartElement(QStringLiteral("QXSymbol"));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(ddIdOf.at(i)));
      w.writeAttribute(QStringLiteral("Type"), QString::number(s.type));
      w.writeAttribute(QStringLiteral("Name"), s.name);
      const qint32 definition =
          k->definedBy ? definitionId.value(QStringLiteral("%1/%2").arg(k->definedBy).arg(s.name)) : 0;
      w.writeAttribute(QStringLiteral("Definition"), QString::number(definition));
      // The attributes of QXSymbol must be written before its first child element, so the ends
      // come before the points, and the box before the properties.
      if (line) {
        w.writeAttribute(QStringLiteral("From"), QString::number(symbolId.value(s.from)));
        w.writeAttribute(QStringLiteral("To"), QString::number(symbolId.value(s.to)));
        // A line without an edge in the file has no waypoints and gets no QXPoint; the export
        // would then draw it from centre to centre.
        for (const QPoint& p : reader.waypointsOf(s)) {
          w.writeEmptyElement(QStringLiteral("QXPoint"));
          w.writeAttribute(QStringLiteral("X"), QString::number(p.x()));
          w.writeAttribute(QStringLiteral("Y"), QString::number(p.y()));
          w.writeAttribute(QStringLiteral("Segment"), QStringLiteral("0"));
        }
      } else {
        const QRect box = reader.boundsOf(s);
        w.writeAttribute(QStringLiteral("X"), QString::number(box.x()));
        w.writeAttribute(QStringLiteral("Y"), QString::number(box.y()));
        w.writeAttribute(QStringLiteral("Width"), QString::number(box.width()));
        w.writeAttribute(QStringLiteral("Height"), QString::number(box.height()));
        if (definition == 0) writeProperties(s.properties);  // unnamed nodes keep theirs here
      }
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  *classesXml = out;
  return true;
}

}  // namespace bpmn

namespace {

// Says why the call fails, through the message-box service, and answers False.
bool fail(const QString& why) {
  qx::win::MsgBox(why, qx::win::vbExclamation, QStringLiteral("BPMN"));
  return false;
}

}  // namespace

bool BpmnInterchange::ExportToBPMN(const QString& xmlFile, const QString& targetFolder) {
  // Converts all diagrams in memory before the first file is written, so classes XML that cannot
  // be read leaves the folder untouched. After that the files are committed one at a time.
  if (!QFileInfo(targetFolder).isDir()) return fail(QStringLiteral("The folder %1 does not exist.").arg(targetFolder));
  // The classes XML may be UTF-16 (with a byte-order mark) or in a single-byte encoding: the
  // reader takes the encoding from the file itself. Nothing outside the file is fetched.
  QFile in(xmlFile);
  if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1 cannot be read: %2").arg(xmlFile, in.errorString()));
  // Reads from the open file as it goes, so the file must stay open until the conversion has
  // returned.
  QXmlStreamReader r(&in);
  QList<bpmn::BpmnFile> files;
  QString error;
  if (!bpmn::bpmnFromClasses(r, xmlFile, &files, &error)) return fail(error);
  if (files.isEmpty()) return fail(QStringLiteral("%1 holds no business-process diagram.").arg(xmlFile));
  const QDir folder(targetFolder);
  for (const bpmn::BpmnFile& f : files) {
    // Goes through a temporary file, so an older export of the same name is replaced only by a
    // complete new one.
    QSaveFile out(folder.filePath(f.fileName));
    const QByteArray bytes = f.text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
      return fail(QStringLiteral("%1 cannot be written: %2").arg(out.fileName(), out.errorString()));
  }
  return true;
}

bool BpmnInterchange::ImportFromBPMN(const QString& sourceFolder, QString& xmlFile) {
  const QDir folder(sourceFolder);
  if (!folder.exists()) return fail(QStringLiteral("The folder %1 does not exist.").arg(sourceFolder));
  QList<bpmn::BpmnFile> files;
  // Sorted by name, which makes the numbering in the result the same on each run over the same
  // files.
  for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.bpmn")}, QDir::Files, QDir::Name)) {
    if (info.isSymLink()) continue;  // only files that are in the folder itself
    // Loading from the file lets the parser settle the encoding; the reader then gets the document
    // as text and parses it again.
    qx::xml::Document doc = qx::xml::Document::create();
    doc.setValidateOnParse(false);
    if (!doc.load(info.absoluteFilePath()))
      return fail(QStringLiteral("%1 cannot be read: %2").arg(info.fileName(), doc.parseError().reason));
    files.append(bpmn::BpmnFile{info.fileName(), doc.xml()});
  }
  if (files.isEmpty()) return fail(QStringLiteral("The folder %1 holds no BPMN file.").arg(sourceFolder));
  QString classes, error;
  QStringList skipped;
  if (!bpmn::classesXmlFromBpmn(files, &classes, &skipped, &error)) return fail(error);
  // Logged only after the conversion succeeded; a refused import shows its one reason instead.
  for (const QString& s : skipped)
    EngineState::instance().callHost(QStringLiteral("WriteLog"), {QStringLiteral("BPMN import skipped %1").arg(s)});
  // The result lies in the source folder but does not match "*.bpmn", so a later import does not
  // take it for input. An earlier result there is replaced.
  const QString path = folder.filePath(QStringLiteral("bpmn-import.xml"));
  QSaveFile out(path);
  const QByteArray bytes = classes.toUtf8();
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
  // Set only after the file is committed, so on failure the caller's variable keeps its old value.
  xmlFile = path;
  return true;
}

}  // namespace qx::engine
