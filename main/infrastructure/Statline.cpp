/*
 * Passes text, visibility and colour changes to the one installed status bar. Each panel operation
 * checks the panel number before it fetches the bar, so a number out of range returns quietly even
 * when no bar is installed, while a valid one raises. The engine callbacks lead into the same
 * functions and follow the same rules.
 */
#include "main/infrastructure/Statline.h"

#include "main/infrastructure/EngineCallbacks.h"

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

// Returns the pointer by reference so that setStatusBar can assign through it. The bar is not
// owned here, so it has to be taken out before it is destroyed.
StatusBarTarget*& installed() {
  static StatusBarTarget* statusBar = nullptr;
  return statusBar;
}

StatusBarTarget& statusBar() {
  if (!installed()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *installed();
}

// Panels 5 and 6 can be shown or hidden but take no text or colour.
bool isTextPanel(qint32 panel) { return panel >= 1 && panel <= 4; }
bool isStatePanel(qint32 panel) { return panel >= 1 && panel <= 6; }

void setColours(qint32 panel, qint32 backColour, qint32 foreColour) {
  statusBar().SetTextColor(panel, foreColour);
  statusBar().SetBackgroundColor(panel, backColour);
}

}  // namespace

StatusBarTarget* setStatusBar(StatusBarTarget* statusBar) {
  StatusBarTarget* previous = installed();
  installed() = statusBar;
  return previous;
}

bool HasStatusBar() { return installed() != nullptr; }

void RegisterStatusCallback() {
  engineCallbacks().SetStatusTextCallback(&StatusTextCallback);
  engineCallbacks().SetStatusPanelCallback(&SetStatusPanelState);
}

void UnregisterStatusCallback() {
  engineCallbacks().SetStatusTextCallback(nullptr);
  engineCallbacks().SetStatusPanelCallback(nullptr);
}

void SetStatusPanelText(qint32 panel, const QString& text) {
  if (isTextPanel(panel)) statusBar().SetText(panel, text);
}

void StatusTextCallback(qint32 panel, const char* text) {
  SetStatusPanelText(panel, text ? QString::fromUtf8(text) : QString());
}

void SetStatusPanelState(qint32 panel, qint32 show) {
  if (isStatePanel(panel)) statusBar().SetState(panel, show != 0);
}

void ResetStatusPanelColours(qint32 panel) {
  if (isTextPanel(panel)) setColours(panel, kStatusBackColour, kStatusTextColour);
}

void SetStatusPanelTextEx(qint32 panel, const QString& text, qint32 backColour, qint32 foreColour) {
  // The check is needed here as well as in SetStatusPanelText, because setColours has none of its
  // own.
  if (!isTextPanel(panel)) return;
  SetStatusPanelText(panel, text);
  setColours(panel, backColour, foreColour);
}

// The colours come in by reference but are only read.
void SetStatusPanelTextExFromPtr(qint32 panel, const char* text, qint32& backColour, qint32& foreColour) {
  if (!isTextPanel(panel)) return;
  StatusTextCallback(panel, text);
  setColours(panel, backColour, foreColour);
}

}  // namespace qx::main
