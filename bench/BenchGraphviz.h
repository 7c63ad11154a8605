#pragma once
// A graph laid out by Graphviz's layout library for a benchmark's baseline, with the node and
// graph attributes the program's layout (platform/engine/diagram/DiagramLayout.cpp) gives it:
// boxes of fixed size without labels, in points. The benchmark links the library and its dot
// layout engine, which is handed to the context as a built-in, as the program does.
#include <QByteArray>
#include <QSize>

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <algorithm>

extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

namespace qx::bench {

inline GVC_t* graphvizContext() {
  static GVC_t* context = [] {
    static lt_symlist_t builtins[] = {{"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library}, {nullptr, nullptr}};
    agseterr(AGMAX);
    return gvContextPlugins(builtins, 0);
  }();
  return context;
}

class GraphvizGraph {
 public:
  GraphvizGraph() {
    g_ = agopen(cs("diagram"), Agdirected, nullptr);
    agattr(g_, AGNODE, cs("shape"), cs("box"));
    agattr(g_, AGNODE, cs("fixedsize"), cs("true"));
    agattr(g_, AGNODE, cs("label"), cs(""));
    agattr(g_, AGNODE, cs("width"), cs("0.75"));
    agattr(g_, AGNODE, cs("height"), cs("0.5"));
    agattr(g_, AGEDGE, cs("label"), cs(""));
  }
  ~GraphvizGraph() {
    if (laidOut_) gvFreeLayout(graphvizContext(), g_);
    agclose(g_);
  }
  GraphvizGraph(const GraphvizGraph&) = delete;
  GraphvizGraph& operator=(const GraphvizGraph&) = delete;

  void set(const char* name, const char* value) { agsafeset(g_, cs(name), cs(value), cs("")); }
  // A node of the size given in the diagram's units (one a point).
  Agnode_t* node(int id, const QSize& size) {
    Agnode_t* n = agnode(g_, QByteArray::number(id).data(), 1);
    agsafeset(n, cs("width"), QByteArray::number(std::max(size.width(), 1) / 72.0).data(), cs(""));
    agsafeset(n, cs("height"), QByteArray::number(std::max(size.height(), 1) / 72.0).data(), cs(""));
    return n;
  }
  Agedge_t* edge(Agnode_t* from, Agnode_t* to, int id) { return agedge(g_, from, to, QByteArray::number(id).data(), 1); }
  bool layout(const char* engine) {
    laidOut_ = gvLayout(graphvizContext(), g_, engine) == 0;
    return laidOut_;
  }

 private:
  static char* cs(const char* s) { return const_cast<char*>(s); }
  Agraph_t* g_ = nullptr;
  bool laidOut_ = false;
};

}  // namespace qx::bench
