#include "platform/engine/diagram/DiagramLayout.h"

#include "platform/engine/LineRoute.h"

#include "platform/com/OnDemandLibrary.h"

#include <graphviz/gvc.h>

#include <QByteArray>
#include <QSet>

#include <memory>

namespace qx::engine {

namespace {

// Graphviz is opened when a diagram is first laid out: most runs never lay one out. Its layout
// engines are opened by their paths too, not looked up in the plugin folder, so that layout
// does not depend on how the machine's plugin configuration was set up.
#define QX_GRAPHVIZ_FUNCTIONS(X)                                                            \
  X(gvContextPlugins) X(gvLayout) X(gvFreeLayout) X(agseterr) X(agopen) X(agclose) X(agattr) \
  X(agsafeset) X(agnode) X(agedge)

struct Graphviz {
  QX_GRAPHVIZ_FUNCTIONS(QX_ON_DEMAND_MEMBER)
  Agdesc_t* directed = nullptr;    // Agdirected
  Agdesc_t* undirected = nullptr;  // Agundirected
  GVC_t* context = nullptr;        // with the two layout engines built in
  QString error;                   // why layout cannot be used; "" when it can
};

const Graphviz& graphviz() {
  static const Graphviz library = [] {
    // The functions of gvc and those of cgraph, which it loads.
    Graphviz table = qx::com::openOnDemand<Graphviz>(
        QX_GVC_SONAME, [](qx::com::OnDemandLibrary& library, Graphviz& table) {
          QX_GRAPHVIZ_FUNCTIONS(QX_ON_DEMAND_RESOLVE)
          library.resolve(table.directed, "Agdirected");
          library.resolve(table.undirected, "Agundirected");
        });
    qx::com::OnDemandLibrary dot(QX_GV_PLUGIN_DIR "/" QX_GV_DOT_LAYOUT_SONAME);
    qx::com::OnDemandLibrary neato(QX_GV_PLUGIN_DIR "/" QX_GV_NEATO_LAYOUT_SONAME);
    static lt_symlist_t builtins[] = {
        {"gvplugin_dot_layout_LTX_library", nullptr},
        {"gvplugin_neato_layout_LTX_library", nullptr},
        {nullptr, nullptr},
    };
    dot.resolve(builtins[0].address, builtins[0].name);
    neato.resolve(builtins[1].address, builtins[1].name);
    for (const QString& error : {dot.error(), neato.error()})
      if (table.error.isEmpty()) table.error = error;
    if (!table.error.isEmpty()) return table;
    // Graphviz reports through its own error stream; problems show as missing results here.
    table.agseterr(AGMAX);
    table.context = table.gvContextPlugins(builtins, 0);
    return table;
  }();
  return library;
}

constexpr double kPointsPerInch = 72.0;

char* cs(const char* s) { return const_cast<char*>(s); }

// A graph with the attributes every layout here uses.
struct Graph {
  Agraph_t* g = nullptr;
  bool laidOut = false;

  explicit Graph(bool directed) {
    g = graphviz().agopen(cs("diagram"), *(directed ? graphviz().directed : graphviz().undirected), nullptr);
    graphviz().agattr(g, AGNODE, cs("shape"), cs("box"));
    graphviz().agattr(g, AGNODE, cs("fixedsize"), cs("true"));
    graphviz().agattr(g, AGNODE, cs("label"), cs(""));
    graphviz().agattr(g, AGNODE, cs("width"), cs("0.75"));
    graphviz().agattr(g, AGNODE, cs("height"), cs("0.5"));
    graphviz().agattr(g, AGNODE, cs("pos"), cs(""));
    graphviz().agattr(g, AGEDGE, cs("label"), cs(""));
    graphviz().agattr(g, AGRAPH, cs("splines"), cs("polyline"));
  }
  ~Graph() {
    if (laidOut) graphviz().gvFreeLayout(graphviz().context, g);
    graphviz().agclose(g);
  }
  void set(const char* name, const QByteArray& value) { graphviz().agsafeset(g, cs(name), const_cast<char*>(value.constData()), cs("")); }
  Agnode_t* node(qint32 handle, const QRect& rect) {
    Agnode_t* n = graphviz().agnode(g, const_cast<char*>(QByteArray::number(handle).constData()), 1);
    graphviz().agsafeset(n, cs("width"), const_cast<char*>(QByteArray::number(std::max(rect.width(), 1) / kPointsPerInch).constData()), cs(""));
    graphviz().agsafeset(n, cs("height"), const_cast<char*>(QByteArray::number(std::max(rect.height(), 1) / kPointsPerInch).constData()), cs(""));
    return n;
  }
  bool layout(const char* engine) {
    laidOut = graphviz().gvLayout(graphviz().context, g, engine) == 0;
    return laidOut;
  }
};

// The unit each node moves with: itself, or the outermost symbol it is embedded in.
struct Units {
  QHash<qint32, qint32> unitOf;  // node handle -> handle of its top-level unit
  QSet<qint32> containers;       // nodes with embedded nodes
  QList<qint32> tops;            // top-level units in drawing order
};

Units unitsOf(const DiagramDocument& doc) {
  Units u;
  QHash<qint32, qint32> parentOf;  // handle -> parent handle
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    const DiagramSymbol* parent = s.record.item.parentSymbol ? doc.symbolById(s.record.item.parentSymbol) : nullptr;
    if (parent && !parent->isLine()) {
      parentOf.insert(s.handle, parent->handle);
      u.containers.insert(parent->handle);
    }
  }
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    qint32 top = s.handle;
    for (int guard = 0; parentOf.contains(top) && guard < 64; ++guard) top = parentOf.value(top);
    u.unitOf.insert(s.handle, top);
    if (top == s.handle) u.tops << s.handle;
  }
  return u;
}

// The handle of the node a line end is attached to, or 0.
qint32 endNode(const DiagramDocument& doc, qint32 id) {
  const DiagramSymbol* s = id ? doc.symbolById(id) : nullptr;
  return s && !s->isLine() ? s->handle : 0;
}

// The bends of a routed edge (vertices of its polyline without its two ends), in the
// diagram's units (y grows downward).
QList<LinePoint> bendsOf(Agedge_t* e, bool reversed) {
  QList<LinePoint> bends;
  const splines* spl = ED_spl(e);
  if (!spl || spl->size < 1) return bends;
  const bezier& bz = spl->list[0];
  for (int i = 3; i + 3 < bz.size; i += 3)
    bends << LinePoint{qRound(bz.list[i].x), qRound(-bz.list[i].y), 0};
  if (reversed) std::reverse(bends.begin(), bends.end());
  return bends;
}

QList<LinePoint> withEnds(const QPoint& from, const QList<LinePoint>& bends, const QPoint& to) {
  QList<LinePoint> points{LinePoint{from.x(), from.y(), 0}};
  points += bends;
  points << LinePoint{to.x(), to.y(), 0};
  return points;
}

}  // namespace

bool DiagramLayout::place(const DiagramDocument& doc, qint32 algorithm, DiagramArrangement* result, Error* err) {
  const char* engine = nullptr;
  switch (algorithm) {
    case kLeftToRight:
    case kTopToBottom: engine = "dot"; break;
    case kSpring: engine = "neato"; break;
    case kForce: engine = "fdp"; break;
    case kCircular: engine = "circo"; break;
    default: return fail(err, ErrorCode::InvalidValue, QStringLiteral("No placement algorithm %1.").arg(algorithm));
  }
  DiagramArrangement out;
  const Units units = unitsOf(doc);
  if (units.tops.isEmpty()) {
    *result = out;
    return true;
  }
  if (!graphviz().error.isEmpty()) return fail(err, ErrorCode::InvalidValue, graphviz().error);
  Graph graph(true);
  graph.set("rankdir", algorithm == kLeftToRight ? "LR" : "TB");
  graph.set("nodesep", "0.6");
  graph.set("ranksep", "0.8");
  graph.set("overlap", "false");
  graph.set("sep", "+20");
  graph.set("esep", "+10");
  QHash<qint32, Agnode_t*> nodes;
  for (qint32 h : units.tops) nodes.insert(h, graph.node(h, symbolRect(doc.symbol(h)->data)));
  struct EdgeOf {
    qint32 line;
    Agedge_t* edge;
    bool reversed;
  };
  QList<EdgeOf> edges;
  QSet<QPair<qint32, qint32>> seen;
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine()) continue;
    const qint32 from = endNode(doc, s.fromSymbol), to = endNode(doc, s.toSymbol);
    if (!from || !to) continue;
    const qint32 a = units.unitOf.value(from), b = units.unitOf.value(to);
    if (a == b) continue;  // inside one block: the block moves whole
    // One edge per pair of blocks: parallel lines take the same route.
    const bool reversed = seen.contains({b, a});
    if (seen.contains({a, b}) || reversed) continue;
    seen.insert({a, b});
    Agedge_t* e = graphviz().agedge(graph.g, nodes.value(a), nodes.value(b), nullptr, 1);
    if (from == a && to == b) edges << EdgeOf{s.handle, e, false};
  }
  if (!graph.layout(engine)) return fail(err, ErrorCode::InvalidValue, QStringLiteral("The layout of the diagram failed."));

  // Graphviz works in points with y upward; the diagram in units with y downward. The
  // drawing is moved so that it starts at (40, 40).
  QHash<qint32, QRect> tops;
  QRect all;
  for (qint32 h : units.tops) {
    Agnode_t* n = nodes.value(h);
    const QRect old = symbolRect(doc.symbol(h)->data);
    const QPoint centre(qRound(ND_coord(n).x), qRound(-ND_coord(n).y));
    QRect r(QPoint(0, 0), old.size());
    r.moveCenter(centre);
    tops.insert(h, r);
    all = all.united(r);
  }
  const QPoint shift = QPoint(40, 40) - all.topLeft();
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    const qint32 top = units.unitOf.value(s.handle);
    const QPoint delta = tops.value(top).topLeft() + shift - symbolRect(doc.symbol(top)->data).topLeft();
    out.rects.insert(s.handle, symbolRect(s.data).translated(delta));
  }
  QHash<qint32, QList<LinePoint>> routed;
  for (const EdgeOf& e : std::as_const(edges)) {
    QList<LinePoint> bends = bendsOf(e.edge, e.reversed);
    for (LinePoint& p : bends) p.x += shift.x(), p.y += shift.y();
    routed.insert(e.line, bends);
  }
  // Every line gets new points: its bends from the layout (or none), its ends on its nodes.
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine()) continue;
    const qint32 from = endNode(doc, s.fromSymbol), to = endNode(doc, s.toSymbol);
    if (!from || !to) continue;
    out.lines.insert(s.handle, withEnds(out.rects.value(from).center(), routed.value(s.handle), out.rects.value(to).center()));
  }
  // Lines within a block keep straight runs between their nodes: those that cross a node
  // they do not connect go around it.
  clearLines(doc, out.rects, &out.lines);
  *result = std::move(out);
  return true;
}

bool DiagramLayout::route(const DiagramDocument& doc, DiagramArrangement* result, Error* err) {
  DiagramArrangement out;
  const Units units = unitsOf(doc);
  if (!graphviz().error.isEmpty()) return fail(err, ErrorCode::InvalidValue, graphviz().error);
  Graph graph(true);
  graph.set("overlap", "true");
  graph.set("esep", "+6");
  QHash<qint32, Agnode_t*> nodes;
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine() || units.containers.contains(s.handle)) continue;
    const QRect r = symbolRect(s.data);
    Agnode_t* n = graph.node(s.handle, r);
    const QByteArray pos = QByteArray::number(r.center().x()) + ',' + QByteArray::number(-r.center().y()) + '!';
    graphviz().agsafeset(n, cs("pos"), const_cast<char*>(pos.constData()), cs(""));
    nodes.insert(s.handle, n);
  }
  QList<QPair<qint32, Agedge_t*>> edges;
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine()) continue;
    const qint32 from = endNode(doc, s.fromSymbol), to = endNode(doc, s.toSymbol);
    if (!nodes.contains(from) || !nodes.contains(to) || from == to) continue;
    Agedge_t* e = graphviz().agedge(graph.g, nodes.value(from), nodes.value(to), QByteArray::number(s.handle).data(), 1);
    edges << qMakePair(s.handle, e);
  }
  if (edges.isEmpty()) {
    *result = out;
    return true;
  }
  // "nop": the nodes keep the positions given, only the edges are routed.
  if (!graph.layout("nop")) return fail(err, ErrorCode::InvalidValue, QStringLiteral("The lines of the diagram could not be routed."));
  for (const auto& [line, edge] : std::as_const(edges)) {
    const DiagramSymbol* s = doc.symbol(line);
    const QPoint a = symbolCentre(doc.symbolById(s->fromSymbol)->data), b = symbolCentre(doc.symbolById(s->toSymbol)->data);
    out.lines.insert(line, withEnds(a, bendsOf(edge, false), b));
  }
  clearLines(doc, {}, &out.lines);  // what the router left crossing a node (inside a block)
  *result = std::move(out);
  return true;
}

}  // namespace qx::engine
