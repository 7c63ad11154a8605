#pragma once
// The engine's road to the shell: the four callbacks the shell registers with the services
// engine, and for every other member the shell's QXUI object (ProgID "qxmodeler.QXUI"),
// called by name. A callback that is not registered is reached through its QXUI twin
// (CreateDiagramWindow, ActivateDiagramWindow, SetStatusText, SetPanelState). Without a QXUI
// class the calls answer nothing; errors the shell raises are logged and answer nothing.
// ShowOutputWindow (caption, text) shows a text in a new output window of the shell (its
// class QXModeler.QXDisplay, made by ProgID), for the reports of the engine's checks.
// ShowReportWindow (caption, report document) shows a report in a new grid window of the
// same class (LoadGridFromReportXML), for the engine's named reports.
#include "platform/engine/EngineHost.h"
#include "platform/com/Object.h"

namespace qx::engine {

// The callbacks: a new diagram window (its control's window handle written into *hwnd; flags
// 2 = floating); a diagram window to activate; a status text (panel 1-4, UTF-8 text or null
// for none); a status panel shown or hidden (panel 1-6).
using OpenDiagramWindowProc = qint32 (*)(qint32* hwnd, qint32 diagramType, qint32 flags);
using FindWindowProc = qint32 (*)(qint32 hwnd);
using StatusTextProc = void (*)(qint32 panel, const char* text);
using StatusPanelProc = void (*)(qint32 panel, qint32 show);

class ShellHost : public EngineHost {
 public:
  static ShellHost& instance();

  OpenDiagramWindowProc openDiagramWindow = nullptr;
  FindWindowProc findWindow = nullptr;
  StatusTextProc statusText = nullptr;
  StatusPanelProc statusPanel = nullptr;

  QVariant call(const QString& member, QVariantList& args) override;
  // Drops the QXUI object (the engine ends) and the callbacks.
  void release();

 private:
  QVariant callShell(const QString& member, QVariantList& args);
  QVariant showOutputWindow(const QString& caption, const QString& text);
  QVariant showReportWindow(const QString& caption, const QString& document);
  qx::com::Ptr<qx::com::Object> qxui_;
};

}  // namespace qx::engine
