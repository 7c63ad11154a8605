#include "main/commandbars/ToolbarFileXml.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MacroHostCalls.h"

#include "platform/vb/App.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/NodeList.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace qx::main {

using qx::xml::Node;

namespace {

const QString kMacroPrefix = QStringLiteral("MAC_");
const QString kMark = QStringLiteral("#");
// The ids of the macro tool-id pool.
constexpr qint64 kFirstMacroToolId = 31000;
constexpr qint64 kLastMacroToolId = 39000;
// The suffix of a rejected user toolbar file whose version caption is not a version text.
const QString kUnknownVersionSuffix = QStringLiteral("unknown-version");

void removeFromParent(const Node& node) {
  Node parent = node.parentNode();
  if (!parent.isNull()) parent.removeChild(node);
}

QList<Node> listOf(const qx::xml::NodeList& nodes) {
  QList<Node> list;
  list.reserve(nodes.length());
  for (const Node& n : nodes) list.append(n);
  return list;
}

// The attribute as a whole number, as XPath compares a number with it; nothing for a text that
// is no number.
std::optional<qint64> numericAttribute(const Node& element, const QString& name) {
  bool ok = false;
  const qint64 value = element.getAttribute(name).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// ---- selecting -----------------------------------------------------------------------------

QList<Node> ElementsWhere(const Node& context, const QString& path, const QString& attribute, const QString& value) {
  QList<Node> matches;
  for (const Node& e : context.selectNodes(path))
    if (e.nodeType() == qx::xml::NodeType::Element && e.hasAttribute(attribute) && e.getAttribute(attribute) == value)
      matches.append(e);
  return matches;
}

Node FirstElementWhere(const Node& context, const QString& path, const QString& attribute, const QString& value) {
  for (const Node& e : context.selectNodes(path))
    if (e.nodeType() == qx::xml::NodeType::Element && e.hasAttribute(attribute) && e.getAttribute(attribute) == value)
      return e;
  return {};
}

QList<Node> CatalogueControls(const Node& document) {
  return listOf(document.selectNodes(QStringLiteral("//CommandBar[@Title='Controls']/Controls/Control")));
}

qx::com::ComError AsComError(const std::exception& error) {
  if (const auto* com = dynamic_cast<const qx::com::ComError*>(&error)) return *com;
  if (const auto* xml = dynamic_cast<const qx::xml::Error*>(&error)) {
    if (xml->code() == qx::xml::Error::EmptyObject) return qx::com::ComError(qx::com::ObjectVariableNotSet);
    return qx::com::ComError(qx::com::E_FAIL, xml->message());
  }
  return qx::com::ComError(qx::com::E_FAIL, QString::fromLocal8Bit(error.what()));
}

ToolbarUpdateHold::ToolbarUpdateHold() { commandBarsState().gMenuUpdateBusy = true; }
void ToolbarUpdateHold::release() { commandBarsState().gMenuUpdateBusy = false; }

// ---- version controls ----------------------------------------------------------------------

QString ProgramVersionText() {
  return QStringLiteral("V%1_%2_%3").arg(qx::vb::App::Major()).arg(qx::vb::App::Minor()).arg(qx::vb::App::Revision());
}

bool IsWellFormedVersionText(const QString& text) {
  static const QRegularExpression version(QStringLiteral("^V[0-9]{1,9}_[0-9]{1,9}_[0-9]{1,9}$"));
  return version.match(text).hasMatch();
}

QString RejectedCopyPath(const QString& path, const QString& versionCaption) {
  // The caption comes from the file: only a version text may become part of a file name, and
  // the join refuses anything that would lead out of the file's folder.
  QString suffix = IsWellFormedVersionText(versionCaption) ? versionCaption : kUnknownVersionSuffix;
  if (suffix.contains(u'/') || suffix.contains(u'\\') || suffix.isEmpty()) suffix = kUnknownVersionSuffix;
  return path + QStringLiteral(".") + suffix;
}

// ---- shortcuts -----------------------------------------------------------------------------

ShortcutBinding ParseShortcutText(const QString& text) {
  static const QRegularExpression functionKey(QStringLiteral("^F([1-9]|1[0-2])$"));
  ShortcutBinding binding;
  for (const QString& part : text.split(u'+')) {
    const QString upper = part.toUpper();
    if (upper == u"ALT") {
      binding.flags |= 16;
    } else if (upper == u"CONTROL") {
      binding.flags |= 8;
    } else if (upper == u"SHIFT") {
      binding.flags |= 4;
    } else if (upper == u"DELETE") {
      binding.key = 46;
    } else if (const auto m = functionKey.match(upper); m.hasMatch()) {
      binding.key = 111 + m.captured(1).toInt();
    } else if (!upper.isEmpty()) {
      binding.key = upper.at(0).unicode();
    }
  }
  return binding;
}

QList<ShortcutBinding> F1CompanionBindings(const ShortcutBinding& binding) {
  // The modifiers are combined, not added: Control+F1 gives Control+Shift+F1 and Control+F1,
  // never Alt+Shift.
  return {{binding.flags | 12, binding.key}, {binding.flags | 8, binding.key}};
}

// ---- macro tools and run-time controls ------------------------------------------------------

void RenumberMacroTools(qx::xml::Document& document) {
  const QString macroControls = QStringLiteral("//Control[starts-with(@Parameter,'%1')]").arg(kMacroPrefix);
  const QString iconSets = QStringLiteral("//Images/IconSet");

  // Mark every macro control and its icon set with "#" and the old id.
  for (Node control : document.selectNodes(macroControls)) {
    const qint32 oldId = qx::vb::CLng(control.getAttribute(QStringLiteral("Id")));
    control.setAttribute(QStringLiteral("Id"), kMark + QString::number(oldId));
    for (Node set : document.selectNodes(iconSets)) {
      if (numericAttribute(set, QStringLiteral("Id")) == qint64(oldId)) {
        set.setAttribute(QStringLiteral("Id"), kMark + QString::number(oldId));
        break;
      }
    }
  }

  // A macro tool that also stands on a bar keeps the id the file holds for it, in all its
  // controls and its icons, so that ids survive a restart; a tool whose id is outside the pool
  // or already kept for another tool gets a new one, which is taken only once the kept ids are
  // known (the pool never hands out a kept id).
  const QString catalogueMacros =
      QStringLiteral("//CommandBars/CommandBar[@Title='Controls']/Controls/Control[starts-with(@Parameter,'%1')]")
          .arg(kMacroPrefix);
  const auto giveId = [&](const QString& marked, const QList<Node>& controls, const QString& id) {
    for (Node control : controls) {
      control.setAttribute(QStringLiteral("Id"), id);
      control.setAttribute(QStringLiteral("IconId"), id);
    }
    Node set = FirstElementWhere(document, iconSets, QStringLiteral("Id"), marked);
    if (!set.isNull()) set.setAttribute(QStringLiteral("Id"), id);
  };
  QSet<qint64> kept;
  QList<std::pair<QString, QList<Node>>> renewed;  // marked id, controls
  for (const Node& entry : listOf(document.selectNodes(catalogueMacros))) {
    const QString marked = entry.getAttribute(QStringLiteral("Id"));
    // The tool's own controls: a second tool stored with the same id is another tool.
    QList<Node> controls;
    for (const Node& control : ElementsWhere(document, QStringLiteral("//Control"), QStringLiteral("Id"), marked))
      if (control.getAttribute(QStringLiteral("Parameter")) == entry.getAttribute(QStringLiteral("Parameter")))
        controls.append(control);
    if (controls.size() <= 1) continue;
    const qint64 stored = marked.mid(kMark.size()).toLongLong();
    if (stored >= kFirstMacroToolId && stored <= kLastMacroToolId && !kept.contains(stored)) {
      kept.insert(stored);
      giveId(marked, controls, QString::number(stored));
    } else {
      renewed.append({marked, controls});
    }
  }
  for (const auto& [marked, controls] : renewed) {
    qint32 id = macroHost().AllocateMacroToolId();
    while (id != 0 && kept.contains(id)) id = macroHost().AllocateMacroToolId();
    giveId(marked, controls, QString::number(id));
  }

  // What is still marked stands nowhere: the controls go with the pop-up bars titled with
  // their names, then their icon sets.
  const QList<Node> unplaced = listOf(document.selectNodes(QStringLiteral("//Control[starts-with(@Id,'#')]")));
  for (auto it = unplaced.crbegin(); it != unplaced.crend(); ++it) {
    const QString name = it->getAttribute(QStringLiteral("Parameter"));
    removeFromParent(*it);
    const Node bar = FirstElementWhere(document, QStringLiteral("//CommandBar"), QStringLiteral("Title"), name);
    if (!bar.isNull()) removeFromParent(bar);
  }
  const QList<Node> unusedSets = listOf(document.selectNodes(QStringLiteral("//Images/IconSet[starts-with(@Id,'#')]")));
  for (auto it = unusedSets.crbegin(); it != unusedSets.crend(); ++it) removeFromParent(*it);
}

void StripRuntimeControlsOfBar(qx::xml::Document& document, const QString& title) {
  ToolCalls& calls = toolCalls();
  for (Node bar : ElementsWhere(document, QStringLiteral("//CommandBar"), QStringLiteral("Title"), title)) {
    for (Node control : bar.selectNodes(QStringLiteral("Controls/Control"))) {
      // A control without a numeric id is no run-time control of ours: it stays.
      const std::optional<qint64> id = numericAttribute(control, QStringLiteral("Id"));
      if (!id || *id < std::numeric_limits<qint32>::min() || *id > std::numeric_limits<qint32>::max()) continue;
      if (!calls.IsInternalToolID(qint32(*id))) continue;
      const qint64 popupBarId = numericAttribute(control, QStringLiteral("CommandBarId")).value_or(0);
      removeFromParent(control);
      if (popupBarId <= 0) continue;
      const Node popup = FirstElementWhere(document, QStringLiteral("//CommandBar"), QStringLiteral("BarID"),
                                           QString::number(popupBarId));
      if (!popup.isNull()) removeFromParent(popup);
    }
  }
}

void StripRuntimeControls(qx::xml::Document& document) {
  for (const char* title : {"id_Draw", "id_DrawLine", "id_DrawNode", "Draw", "Controls"})
    StripRuntimeControlsOfBar(document, QString::fromLatin1(title));
}

}  // namespace qx::main
