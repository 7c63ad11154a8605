/*
 * Connects the command areas' three call interfaces to the running program's objects. The adapters
 * keep no data: a call either looks up the Application or encyclopedia at that moment or works on
 * the object handed in, so replacing an encyclopedia needs no new installation. Calls that cannot
 * go on without their object raise error 91, while the pointer calls and the read-only question
 * quietly do without one. InstallCommandObjectCalls makes one instance of each adapter and passes
 * it to its setter.
 */
#include "main/shell/CommandObjectCalls.h"

#include "main/commands/SearchReportCalls.h"
#include "main/commands/SymbolStyleObjects.h"
#include "main/commands/WorkspaceToolCalls.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <memory>

namespace qx::main {
namespace {

// The main Application's encyclopedia (which may start its delayed open); 91 when there is no
// Application or it has no encyclopedia.
qx::com::Ptr<Encyclopedia> mainEncyclopedia() {
  qx::com::Ptr<Encyclopedia> ency = requireMainApplication().encyclopedia().ptr<Encyclopedia>();
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return ency;
}

class ProgramSearchReportCalls final : public SearchReportCalls {
 public:
  void ConvertFromLeftToRight(QString& text) override { requireMainApplication().ConvertFromLeftToRight(text); }
  qint32 ExecuteSimpleSearch(QString& report, const QString& text, qint16 scope) override {
    return requireMainApplication().ExecuteSimpleSearch(report, text, scope);
  }
  // The encyclopedia is found first, so error 91 leaves the caller's report text untouched.
  void ExecuteReportScript(QString& report, const QString& script) override {
    mainEncyclopedia()->ExecuteReportStringEx(report, script, QString(), QString());
  }
  void ExecuteReportQuery(QString& report, const QString& query) override {
    mainEncyclopedia()->ExecuteReportStringEx2(report, query, QString(), QString());
  }
  // Reads the Application without requiring it: with none, False is returned and pointer keeps the
  // caller's value instead of error 91 being raised.
  bool MousePointer(qint16& pointer) override {
    Application* application = objectModelState().gApplication.get();
    if (!application) return false;
    pointer = application->mousePointer();
    return true;
  }
  void SetMousePointer(qint16 pointer) override {
    if (Application* application = objectModelState().gApplication.get()) application->setMousePointer(pointer);
  }
};

// The object handed in as the class the object model made it; 91 for Nothing or another kind.
template <class T>
T& required(const qx::com::ObjectRef& object) {
  // Nothing and an object of another class both end as null here, which is why one error covers
  // the two.
  T* typed = object.as<T>();
  if (!typed) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *typed;
}

class ProgramSymbolStyleObjects final : public SymbolStyleObjects {
 public:
  // The temporary reference from CurrentDiagram lives until the whole expression ends, so the
  // diagram stays held while Handle runs. Do not keep the result of required beyond that.
  qint32 CurrentDiagramHandle() override { return required<Diagram>(CurrentDiagram()).Handle(); }
  qx::com::ObjectRef ImfInterface() override { return requireMainApplication().Interface(QStringLiteral("iqximf")); }
  qx::com::ObjectRef CurrentDiagram() override { return mainEncyclopedia()->GetCurrentDiagram(); }

  qx::com::ObjectRef SelectedSymbols(const qx::com::ObjectRef& diagram) override {
    return required<Diagram>(diagram).SelectedSymbols();
  }
  void SetSelectedSymbols(const qx::com::ObjectRef& diagram, const qx::com::ObjectRef& symbols) override {
    required<Diagram>(diagram).SelectedSymbols(symbols);
  }
  void ClearSelection(const qx::com::ObjectRef& diagram) override { required<Diagram>(diagram).ClearSelection(); }

  void SetSymbolFontFace(const qx::com::ObjectRef& symbol, const QString& face, qint32 textFor) override {
    required<Symbol>(symbol).SetFontFace(face, textFor);
  }
  void SetSymbolFontHeight(const qx::com::ObjectRef& symbol, qint32 height, qint32 textFor) override {
    // Resolved in its own statement, so a wrong symbol is reported before the height is converted.
    Symbol& typed = required<Symbol>(symbol);
    typed.SetFontHeight(qx::vb::CInt(height), textFor);
  }
  void SetSymbolFontFlags(const qx::com::ObjectRef& symbol, qint32 flags, qint32 textFor) override {
    required<Symbol>(symbol).SetFontFlags(flags, textFor);
  }
  void SelectSymbol(const qx::com::ObjectRef& symbol) override { required<Symbol>(symbol).setSelected(true); }
  void SetSymbolFontColor(const qx::com::ObjectRef& symbol, qint32 colour) override {
    required<Symbol>(symbol).setFontColor(colour);
  }
};

class ProgramWorkspaceToolCalls final : public WorkspaceToolCalls {
 public:
  // The order matters: no encyclopedia raises 91, no current diagram answers False without calling
  // diagramWindowActive, and the workspace is asked only when both earlier tests pass.
  bool DiagramCanCompare(const std::function<bool()>& diagramWindowActive) override {
    const qx::com::Ptr<Encyclopedia> ency = mainEncyclopedia();
    if (ency->GetCurrentDiagram().isNothing()) return false;
    if (!diagramWindowActive()) return false;
    return ency->IsEncyWorkspaceEnabled();
  }
  bool IsWorkspaceReadOnly() override {
    // Takes the stored encyclopedia instead of calling mainEncyclopedia, so this question neither
    // starts a delayed open nor raises; with none open the answer is False.
    Encyclopedia* ency = objectModelState().gEncyclopedia.get();
    return ency && ency->IsWorkspaceReadOnly();
  }
};

}  // namespace

// Needs no Application yet, because the adapters look for it only when they are called.
void InstallCommandObjectCalls() {
  setSearchReportCalls(std::make_shared<ProgramSearchReportCalls>());
  setSymbolStyleObjects(std::make_shared<ProgramSymbolStyleObjects>());
  setWorkspaceToolCalls(std::make_shared<ProgramWorkspaceToolCalls>());
}

}  // namespace qx::main
