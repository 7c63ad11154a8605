#pragma once
// QXHtml.clsHtml: publishes the open encyclopedia as a static, self-contained HTML site in a
// folder the user picks: index.html lists the diagrams and definitions by type; every diagram
// and definition has a page "item-<id>.html" with its properties and relations; a diagram's
// page shows its drawing "diagram-<id>.svg" (the engine's SVG of the diagram) whose symbols
// link to the pages of the definitions they depict (or of the diagrams they open). Names
// and values of the model are escaped wherever they are written; file names come from item
// ids only.
#include "platform/com/Object.h"

#include <QString>

namespace qx::engine {

class Encyclopedia;

// Writes the site of the encyclopedia into the existing folder; the number of HTML pages
// written goes into *pages. False with the reason in *error (files already written stay).
bool publishHtmlSite(Encyclopedia& encyclopedia, const QString& folder, qint32* pages, QString* error);

class HtmlPublisher : public qx::com::Object {
  Q_OBJECT
  // True: the outcome is told in a message box. False: a failure raises an error instead.
  Q_PROPERTY(bool ShowMessages MEMBER ShowMessages)
 public:
  bool ShowMessages = false;
  // Asks for the folder (a cancelled choice does nothing) and publishes the open encyclopedia.
  Q_INVOKABLE void Launch();
};

}  // namespace qx::engine
