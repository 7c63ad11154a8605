// QXToolbar::Save: the user toolbar file from the command bars' designer state.
#include "main/commandbars/QXToolbar.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/ToolbarFileXml.h"

#include "platform/com/ComError.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QSet>

namespace qx::main {

using qx::com::ComError;
using qx::com::Ptr;
using qx::xml::Node;

namespace {

const QString kProfile = QStringLiteral("DesignerFile");
// Icons wider than this do not go into the toolbar file.
constexpr int kMaxIconWidth = 32;
// Tool types whose text is written with their tags.
constexpr qint32 kComboTool = 2;
constexpr qint32 kEditTool = 3;
// Pop-up bands filled at run time: kept even when they are empty.
const QString kDrawBandPrefix = QStringLiteral("id_Draw");

void removeFromParent(const Node& node) {
  Node parent = node.parentNode();
  if (!parent.isNull()) parent.removeChild(node);
}

// Whether a control other than the catalogue's opens the bar the catalogue control opens.
bool OpenedElsewhere(const Node& document, const Node& catalogueControl) {
  const QString barId = catalogueControl.getAttribute(QStringLiteral("CommandBarId"));
  if (barId.isEmpty()) return false;
  for (const Node& control : document.selectNodes(QStringLiteral("//Control[@CommandBarId]")))
    if (control.getAttribute(QStringLiteral("CommandBarId")) == barId && !(control == catalogueControl)) return true;
  return false;
}

// Pop-up bars that no control of the file opens (the draw bands' run-time backups, the bar of
// an empty pop-up taken out below) go, and so in turn do bars opened only from those; a bar a
// menu still opens stays, even when empty (a list the program fills at run time). The next
// start then finds every pop-up it is told of and no bar left over.
void DropPopupBarsNoControlOpens(const Node& document) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    QSet<QString> opened;
    for (const Node& control : document.selectNodes(QStringLiteral("//Control[@CommandBarId]")))
      opened.insert(control.getAttribute(QStringLiteral("CommandBarId")));
    for (const Node& bar :
         document.selectNodes(QStringLiteral("//CommandBars/CommandBar[@Type='2' and @Listed='0' and not(@Catalogue='1')]")))
      if (!opened.contains(bar.getAttribute(QStringLiteral("BarID")))) {
        removeFromParent(bar);
        dropped = true;
      }
  }
}

}  // namespace

qx::ui::PersistOptions* QXToolbar::GetPersistenceOptions() {
  if (!m_toolBar) throw ComError(qx::com::ObjectVariableNotSet);
  // Bars with controls, pictures, the catalogue, key bindings, layout and control states; not
  // the options object, and every value written out.
  qx::ui::PersistOptions* options = m_toolBar->PersistOptions();
  for (qint32 n : {1, 3, 5, 6, 7, 8}) options->put_Option(n, true);
  for (qint32 n : {2, 4}) options->put_Option(n, false);
  return options;
}

void QXToolbar::Save(const QString& UserFile, const QString& DockState) {
  if (m_keepUserFile) return;  // a damaged file that could not be moved aside stays as it is
  try {
    qx::ui::PersistOptions* options = GetPersistenceOptions();
    qx::xml::Document document = qx::xml::Document::create();
    document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    ToolbarUpdateHold hold;

    const QString text =
        m_toolBar->SaveStateToXMLString(kProfile, qx::com::toVariant(Ptr<qx::ui::PersistOptions>(options)));
    if (!document.loadXML(text)) return;  // nothing to write: the existing file stays

    Node dockState = document.createElement(QStringLiteral("DockSystemState"));
    dockState.setText(DockState);
    document.documentElement().appendChild(dockState);

    for (Node control : document.selectNodes(QStringLiteral("//Control[@HideFlags!='']")))
      control.removeAttribute(QStringLiteral("HideFlags"));

    // Icon sets with an icon wider than the toolbar file takes go, once each.
    for (Node icon : document.selectNodes(QStringLiteral("//IconSet/Icon[@Width>'32']"))) {
      const Node set = icon.parentNode();
      if (commandLineOptions().gQAReporting) {
        QString id;
        try {
          id = set.getAttribute(QStringLiteral("Id"));
        } catch (const qx::xml::Error&) {
        }
        ShowMessage(
            QStringLiteral("Icons in the toolbar file exceed %1 pixels in width and have been removed.\r\nIcon ID = ")
                .arg(kMaxIconWidth) +
            id);
      }
      removeFromParent(set);
    }

    ToolCalls& calls = toolCalls();
    for (Node control : CatalogueControls(document)) {
      const QString name = control.getAttribute(QStringLiteral("Parameter"));
      if (name.isEmpty()) {
        removeFromParent(control);
        continue;
      }
      Ptr<QXToolbarTool> tool;
      try {
        tool = Tools()->item(name);
      } catch (const ComError&) {
      }
      if (!tool) continue;

      Node tags = document.createElement(QStringLiteral("QXTags"));
      // Each control decides on its own whether it gets tags: tools with internal ids are made
      // anew at run time.
      bool markedForTags = !calls.IsInternalToolID(tool->toolID());

      QXToolbarBand* subBand = tool->SubBand();
      if (subBand && subBand->Tools()->Count() == 0 && !tool->SubBandName().startsWith(kDrawBandPrefix) &&
          !OpenedElsewhere(document, control)) {
        // An empty pop-up that no bar shows goes; its bar goes with it below. One a menu shows
        // stays with its bar, as the program fills it at run time (the open windows).
        removeFromParent(control);
        markedForTags = false;
      }

      if (markedForTags) {
        QXToolBarExtension* extension = nullptr;
        try {
          extension = ExtensionTools()->ItemByQXToolbarID(tool->toolID());
        } catch (const ComError&) {
        }
        if (extension) {
          tags.setAttribute(QStringLiteral("ExtensionGUID"), extension->ExtensionGUID());
          tags.setAttribute(QStringLiteral("ExtensionToolId"), QString::number(extension->ExtensionToolID()));
        }
        tags.setAttribute(QStringLiteral("IsQXTool"), QStringLiteral("True"));
        tags.setAttribute(QStringLiteral("UpdateFlags"), QString::number(tool->UpdateFlags()));
        tags.setAttribute(QStringLiteral("SubBandName"), tool->SubBandName());
        tags.setAttribute(QStringLiteral("MacroArgs"), tool->MacroArgument());
        tags.setAttribute(QStringLiteral("HelpContextID"), QString::number(tool->HelpContextID()));
        tags.setAttribute(QStringLiteral("ROState"), QString::number(tool->ROState()));
        if (tool->ControlType() == kEditTool || tool->ControlType() == kComboTool)
          tags.setAttribute(QStringLiteral("Text"), tool->Text());
        if (!tool->ExecCommandID().isEmpty()) tags.setAttribute(QStringLiteral("ExecCommandID"), tool->ExecCommandID());
        control.appendChild(tags);
      }
    }

    DropPopupBarsNoControlOpens(document);

    const QList<Node> bars = [&] {
      QList<Node> list;
      for (Node bar : document.selectNodes(QStringLiteral("//CommandBars/CommandBar"))) list.append(bar);
      return list;
    }();
    for (qint32 i = 0; i < Bands()->Count(); ++i) {
      QXToolbarBand* band = Bands()->Item(i);
      const qint32 barId = band ? band->BarID() : 0;
      if (barId == 0) continue;
      for (Node bar : bars) {
        if (bar.getAttribute(QStringLiteral("BarID")) != QString::number(barId)) continue;
        Node tags = document.createElement(QStringLiteral("QXTags"));
        tags.setAttribute(QStringLiteral("IsQXBand"), QStringLiteral("True"));
        tags.setAttribute(QStringLiteral("Name"), band->BandName());
        bar.appendChild(tags);
        break;
      }
    }

    QString why;
    if (!document.save(UserFile, &why))
      throw ComError(75, QStringLiteral("The toolbar file %1 could not be written: %2").arg(UserFile, why));
  } catch (const qx::xml::Error& e) {
    throw AsComError(e);
  }
}

}  // namespace qx::main
