#pragma once
// What the search toolbar needs of the main Application and its open encyclopedia: the searches
// themselves, the heading's right-to-left conversion and the mouse pointer. The object model
// sits above the command areas; the program's start-up installs its implementation
// (setSearchReportCalls, main/shell/CommandObjectCalls.h); tests may install their own.
//
// Until one is installed there is no Application: the searches and the conversion raise 91 and
// the mouse pointer is left alone.
#include <QString>

#include <memory>

namespace qx::main {

class SearchReportCalls {
 public:
  virtual ~SearchReportCalls() = default;

  // Application.ConvertFromLeftToRight; 91 without an Application.
  virtual void ConvertFromLeftToRight(QString& text);
  // Application.ExecuteSimpleSearch into report; 91 without an Application.
  virtual qint32 ExecuteSimpleSearch(QString& report, const QString& text, qint16 scope);
  // The report script (ExecuteReportStringEx) or report query (ExecuteReportStringEx2) run by
  // the main Application's encyclopedia into report; 91 without an Application or encyclopedia.
  virtual void ExecuteReportScript(QString& report, const QString& script);
  virtual void ExecuteReportQuery(QString& report, const QString& query);
  // The Application's mouse pointer; False (pointer untouched) without an Application.
  virtual bool MousePointer(qint16& pointer);
  // Sets it; nothing without an Application.
  virtual void SetMousePointer(qint16 pointer);
};

// The installed implementation, or the stand-in described above.
SearchReportCalls& searchReportCalls();
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<SearchReportCalls> setSearchReportCalls(std::shared_ptr<SearchReportCalls> calls);

}  // namespace qx::main
