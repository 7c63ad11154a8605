/*
 * Turns the command bars of a root into XML text and builds them again from such text. Writing
 * walks the bars and the pop-ups their controls open, and ties the two together by BarID and
 * CommandBarId. Reading has two phases: load first turns the text into plain BarRecord and
 * ControlRecord values, then lets Builder change the root, and after it sets hidden commands,
 * images, shortcuts and options. Text that is no state, or belongs to another profile, throws
 * before the root is touched. Lesser mistakes fall back to a default or drop the entry, and are
 * handed to the root as load problems at the end.
 */
#include "platform/ui/commandbars/DesignerState.h"

#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/ComError.h"

#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

namespace qx::ui {

using qx::com::ComError;
using qx::com::Ptr;
using qx::xml::Node;

namespace {

const QString kRoot = QStringLiteral("CommandBarsState");
const QString kFormatVersion = QStringLiteral("1");
// The class names go out beside the numeric Type. readBar compares a text with the menu bar and
// toolbar names only, and takes a Class that matches neither as a pop-up.
const QString kMenuBarClass = QStringLiteral("CXTPMenuBar");
const QString kToolBarClass = QStringLiteral("CXTPToolBar");
const QString kPopupClass = QStringLiteral("PopupBar");

// Writes 1 or 0. The reading side accepts -1, true and false as well, in either case.
QString boolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// ---- writing ----------------------------------------------------------------------------

class DesignerState::Writer {
 public:
  // Keeps a reference to the options, so they must outlive the Writer; save builds and runs it in
  // one expression.
  Writer(CommandBars* root, const PersistOptions& o) : m_root(root), m_o(o), m_doc(qx::xml::Document::create()) {}

  // Builds the tree part by part, as the options ask, and returns its text. load finds each part
  // by element name, so it does not depend on their order here.
  QString run(const QString& profile) {
    Node top = m_doc.createElement(kRoot);
    m_doc.appendChild(top);
    top.setAttribute(QStringLiteral("Profile"), profile);
    top.setAttribute(QStringLiteral("FormatVersion"), kFormatVersion);
    if (m_o.m_options) top.appendChild(options());
    if (m_o.m_controls || m_o.m_catalogue) {
      Node bars = m_doc.createElement(QStringLiteral("CommandBars"));
      top.appendChild(bars);
      // A work list: it starts with the listed bars and the catalogue, and grows by each pop-up
      // bar found while it is walked.
      QList<CommandBar*> queue;
      if (m_o.m_controls)
        for (const auto& b : m_root->bars()) queue << b.get();
      if (m_o.m_catalogue) queue << m_root->catalogue();
      // Pop-up bars follow the bars whose controls open them, each once.
      QSet<const CommandBar*> seen(queue.begin(), queue.end());
      // Walks by index because the body appends to the queue, which would invalidate iterators. A
      // pop-up of a pop-up is reached too: if bar A opens B and B opens C, the queue grows from A
      // to A, B and then A, B, C. The seen set ends the walk when bars open each other.
      for (qsizetype i = 0; i < queue.size(); ++i) {
        for (const auto& c : queue[i]->controls())
          if (CommandBar* p = c->popupBar(); p && !seen.contains(p)) {
            seen.insert(p);
            queue << p;
          }
        bars.appendChild(bar(queue[i]));
      }
      if (m_o.m_controls && !m_root->Options()->hiddenCommands().isEmpty()) {
        Node hidden = m_doc.createElement(QStringLiteral("HiddenCommands"));
        QList<qint32> ids = m_root->Options()->hiddenCommands().values();
        // Sorted so that the same set of hidden commands gives the same text, whatever order the
        // container hands them out in.
        std::sort(ids.begin(), ids.end());
        for (qint32 id : ids) {
          Node c = m_doc.createElement(QStringLiteral("Command"));
          c.setAttribute(QStringLiteral("Id"), QString::number(id));
          hidden.appendChild(c);
        }
        top.appendChild(hidden);
      }
    }
    if (m_o.m_images) top.appendChild(images());
    if (m_o.m_shortcuts) top.appendChild(shortcuts());
    return top.xml();
  }

 private:
  // Leaves the attribute out when the state is compact and the value is the default. For bars and
  // controls the default passed here must equal the one readBar or readControl falls back to, or a
  // compact state would come back changed.
  void set(Node& e, const char* name, const QString& value, bool isDefault) {
    if (!(m_o.m_compact && isDefault)) e.setAttribute(QLatin1String(name), value);
  }
  void setInt(Node& e, const char* name, qint64 value, qint64 def) { set(e, name, QString::number(value), value == def); }
  void setBool(Node& e, const char* name, bool value, bool def) { set(e, name, boolText(value), value == def); }
  // For texts the default is the empty string, which is also what Attributes::text gives for a
  // missing attribute.
  void setText(Node& e, const char* name, const QString& value) { set(e, name, value, value.isEmpty()); }

  // Unlike bars and controls, an option missing from the text is not given a fixed default when
  // read: load keeps the value the root has at that moment.
  Node options() {
    const CommandBarsOptions* o = m_root->Options();
    Node e = m_doc.createElement(QStringLiteral("Options"));
    setInt(e, "UpdatePeriod", o->UpdatePeriod(), 100);
    setBool(e, "AlwaysShowFullMenus", o->AlwaysShowFullMenus(), true);
    setBool(e, "ShowFullAfterDelay", o->ShowFullAfterDelay(), false);
    setInt(e, "AnimationType", o->AnimationType(), 0);
    setInt(e, "KeyboardCues", o->KeyboardCues(), 0);
    setInt(e, "ToolTipStyle", o->ToolTipStyle(), 1);
    setInt(e, "ToolTipMaxWidth", o->ToolTipMaxWidth(), 0);
    setBool(e, "LunaColors", o->LunaColors(), true);
    setInt(e, "ToolBarIconSize", o->ToolBarIconSize(), 16);
    setInt(e, "LargeIconSize", o->LargeIconSize(), 32);
    setInt(e, "PopupIconSize", o->PopupIconSize(), 16);
    setBool(e, "LargeIcons", o->LargeIcons(), false);
    setInt(e, "VisualTheme", m_root->VisualTheme(), 0);
    // The font attributes are written together and without regard to compact, since load takes the
    // presence of FontName as the sign that there is a font to set.
    if (o->hasFont()) {
      e.setAttribute(QStringLiteral("FontName"), o->qfont().family());
      // Qt gives -1 as the point size of a font that was sized in pixels; load applies a size only
      // when it is above 0.
      e.setAttribute(QStringLiteral("FontSize"), QString::number(o->qfont().pointSizeF()));
      e.setAttribute(QStringLiteral("FontBold"), boolText(o->qfont().bold()));
      e.setAttribute(QStringLiteral("FontItalic"), boolText(o->qfont().italic()));
    }
    return e;
  }

  // Writes one bar with its controls. Identity attributes such as BarID, Type and Listed are
  // written even in a compact state, because Builder needs them to sort the bars and resolve
  // pop-ups.
  Node bar(const CommandBar* b) {
    Node e = m_doc.createElement(QStringLiteral("CommandBar"));
    e.setAttribute(QStringLiteral("Title"), b->Title());
    e.setAttribute(QStringLiteral("Class"), b->Type() == BarMenuBar  ? kMenuBarClass
                                            : b->Type() == BarNormal ? kToolBarClass
                                                                     : kPopupClass);
    e.setAttribute(QStringLiteral("BarID"), QString::number(b->BarID()));
    e.setAttribute(QStringLiteral("Type"), QString::number(b->Type()));
    e.setAttribute(QStringLiteral("Listed"), boolText(b->isListed()));
    if (b->isCatalogue()) e.setAttribute(QStringLiteral("Catalogue"), boolText(true));
    if (m_o.m_layout) {
      // A pop-up has no place of its own to save, and row and offset have a meaning only for
      // toolbars, so the menu bar gets Position alone.
      if (b->Type() != BarPopup) setInt(e, "Position", b->Position(), PositionTop);
      if (b->Type() == BarNormal) {
        setInt(e, "Row", b->row(), 0);
        setInt(e, "Offset", b->offset(), 0);
      }
      // The default depends on the bar: shown for ordinary bars, hidden for the catalogue. readBar
      // derives the same default from the Catalogue attribute.
      setBool(e, "Visible", b->Visible(), !b->isCatalogue());
    }
    setBool(e, "Customizable", b->Customizable(), true);
    setBool(e, "Closeable", b->Closeable(), b->Type() != BarMenuBar);
    // There is no attribute that says a bar can be torn off; readBar concludes it from
    // TearOffCaption or TearOffId being there, so both are written even when empty or 0.
    if (b->isTearOff()) {
      e.setAttribute(QStringLiteral("TearOffCaption"), b->tearOffCaption());
      e.setAttribute(QStringLiteral("TearOffId"), QString::number(b->tearOffId()));
      e.setAttribute(QStringLiteral("TearOffWidth"), QString::number(b->tearOffWidth()));
    }
    Node controls = m_doc.createElement(QStringLiteral("Controls"));
    for (const auto& c : b->controls()) controls.appendChild(control(c.get()));
    e.appendChild(controls);
    return e;
  }

  // Writes one control. A pop-up is not nested inside the control but named by its BarID; run
  // writes the bar itself as an element of its own, so several controls can share it.
  Node control(const CommandBarControl* c) {
    Node e = m_doc.createElement(QStringLiteral("Control"));
    e.setAttribute(QStringLiteral("Type"), QString::number(c->Type()));
    e.setAttribute(QStringLiteral("Id"), QString::number(c->Id()));
    setText(e, "Caption", c->Caption());
    setText(e, "Parameter", c->Parameter());
    setInt(e, "IconId", c->IconId(), 0);
    // Builder looks this number up among the BarID values of the state, so the two must be written
    // from the same bar id.
    if (CommandBar* p = c->popupBar()) e.setAttribute(QStringLiteral("CommandBarId"), QString::number(p->BarID()));
    setText(e, "TooltipText", c->TooltipText());
    setText(e, "DescriptionText", c->DescriptionText());
    setText(e, "Category", c->Category());
    setInt(e, "Style", c->Style(), 0);
    setInt(e, "Width", c->Width(), 0);
    setBool(e, "BeginGroup", c->BeginGroup(), false);
    if (c->HideFlags() != 0) e.setAttribute(QStringLiteral("HideFlags"), QString::number(c->HideFlags()));
    // What changes while the program runs (enabled, visible, checked, text, list) is written only
    // on request. Without it a loaded control keeps the initial values of a new one.
    if (m_o.m_states) {
      setBool(e, "Enabled", c->Enabled(), true);
      setBool(e, "Visible", c->Visible(), true);
      setBool(e, "Checked", c->Checked(), false);
      if (c->Type() == ControlComboBox || c->Type() == ControlEdit) setText(e, "Text", c->Text());
      if (c->Type() == ControlComboBox) {
        setInt(e, "ListIndex", c->ListIndex(), 0);
        setBool(e, "DropDownListStyle", c->DropDownListStyle(), true);
        if (!c->items().isEmpty()) {
          Node list = m_doc.createElement(QStringLiteral("List"));
          for (const QString& item : c->items()) {
            Node i = m_doc.createElement(QStringLiteral("Item"));
            i.appendChild(m_doc.createTextNode(item));
            list.appendChild(i);
          }
          e.appendChild(list);
        }
      }
    } else if (c->Type() == ControlComboBox) {
      // The list style counts as part of the design of a combo box, not as a state, so it is
      // written in this branch too; Builder likewise applies it without asking for states.
      setBool(e, "DropDownListStyle", c->DropDownListStyle(), true);
    }
    return e;
  }

  // Writes one IconSet per id, and in it one Icon per picture, stored as a PNG in Base64 so that
  // the binary data can stand as XML text.
  Node images() {
    Node e = m_doc.createElement(QStringLiteral("Images"));
    const auto& sets = m_root->Icons()->sets();
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
      Node set = m_doc.createElement(QStringLiteral("IconSet"));
      set.setAttribute(QStringLiteral("Id"), QString::number(it.key()));
      for (const auto& entry : it.value()) {
        QByteArray png;
        // The buffer writes straight into png, so the bytes are there as soon as save returns.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        entry.image.save(&buffer, "PNG");
        Node icon = m_doc.createElement(QStringLiteral("Icon"));
        // Width and Height are information only: load knows the names but takes the size from the
        // picture itself.
        icon.setAttribute(QStringLiteral("Width"), QString::number(entry.image.width()));
        icon.setAttribute(QStringLiteral("Height"), QString::number(entry.image.height()));
        icon.setAttribute(QStringLiteral("State"), QString::number(entry.state));
        icon.appendChild(m_doc.createTextNode(QString::fromLatin1(png.toBase64())));
        set.appendChild(icon);
      }
      e.appendChild(set);
    }
    return e;
  }

  // The element is written even when there are no bindings. Its presence tells load to clear the
  // old bindings, so an empty table is restored as an empty one.
  Node shortcuts() {
    Node e = m_doc.createElement(QStringLiteral("Shortcuts"));
    for (const auto& b : m_root->KeyBindings()->items()) {
      Node a = m_doc.createElement(QStringLiteral("Accel"));
      a.setAttribute(QStringLiteral("virt"), QString::number(b->FVirt()));
      a.setAttribute(QStringLiteral("key"), QString::number(b->Key()));
      a.setAttribute(QStringLiteral("Id"), QString::number(b->Command()));
      e.appendChild(a);
    }
    return e;
  }

  CommandBars* m_root;
  // A reference to the caller's options, not a copy.
  const PersistOptions& m_o;
  qx::xml::Document m_doc;
};

// ---- reading ----------------------------------------------------------------------------

namespace {

// Attributes of one element, read with defaults; what is wrong is reported once per element.
class Attributes {
 public:
  // Checks the names straight away: an attribute that is not in known is reported but does not
  // stop the reading. The caller's list must therefore hold each name it is going to read.
  Attributes(const Node& e, QString where, const QStringList& known, QStringList& problems)
      : m_e(e), m_where(std::move(where)), m_problems(problems) {
    const qx::xml::NamedNodeMap map = e.attributes();
    for (int i = 0; i < map.length(); ++i) {
      const QString name = map.item(i).nodeName();
      if (!known.contains(name)) report(QStringLiteral("unknown attribute %1").arg(name));
    }
  }

  bool has(const QString& name) const { return m_e.hasAttribute(name); }
  // An attribute that is present but empty gives the empty text, not def.
  QString text(const QString& name, const QString& def = QString()) const {
    return has(name) ? m_e.getAttribute(name) : def;
  }
  // A missing attribute gives def and is reported only when required; one that is present but no
  // decimal 32-bit number is reported in either case and also gives def. So " 12 " gives 12, while
  // "1.5" or "99999999999" gives def and a report.
  qint32 integer(const QString& name, qint32 def, bool required = false) {
    if (!has(name)) {
      if (required) report(QStringLiteral("attribute %1 is missing").arg(name));
      return def;
    }
    bool ok = false;
    const qint32 v = m_e.getAttribute(name).trimmed().toInt(&ok);
    if (ok) return v;
    report(QStringLiteral("attribute %1 is not a number: \"%2\"").arg(name, m_e.getAttribute(name)));
    return def;
  }
  // Reads like integer, but a missing attribute is never reported. Qt parses with a decimal point
  // here whatever the locale, which matches the numbers Writer produces.
  double real(const QString& name, double def) {
    if (!has(name)) return def;
    bool ok = false;
    const double v = m_e.getAttribute(name).trimmed().toDouble(&ok);
    if (ok) return v;
    report(QStringLiteral("attribute %1 is not a number: \"%2\"").arg(name, m_e.getAttribute(name)));
    return def;
  }
  // Blanks around the word and its case do not matter. A text outside the accepted words, such as
  // "yes", is reported and gives def rather than false.
  bool boolean(const QString& name, bool def) {
    if (!has(name)) return def;
    const QString v = m_e.getAttribute(name).trimmed().toLower();
    if (v == u"1" || v == u"-1" || v == u"true") return true;
    if (v == u"0" || v == u"false") return false;
    report(QStringLiteral("attribute %1 is not a Boolean: \"%2\"").arg(name, m_e.getAttribute(name)));
    return def;
  }
  // Puts the place of the element in front, for example "IconSet 5: unknown attribute Name".
  // Problems are only collected here; nothing is thrown.
  void report(const QString& what) { m_problems << QStringLiteral("%1: %2").arg(m_where, what); }

 private:
  // Node and problem list are held by reference, so an Attributes object must not outlive either
  // of them.
  const Node& m_e;
  QString m_where;
  QStringList& m_problems;
};

// Direct children only, in document order. Text, blanks and comments between the elements are
// skipped; an empty name takes elements of whatever name.
QList<Node> childElements(const Node& e, const QString& name) {
  QList<Node> out;
  for (Node c = e.firstChild(); !c.isNull(); c = c.nextSibling())
    if (c.nodeType() == qx::xml::NodeType::Element && (name.isEmpty() || c.nodeName() == name)) out << c;
  return out;
}

// Gives a null Node when there is no such child, so callers test isNull before they use it.
// Further elements of the same name are ignored.
Node firstChild(const Node& e, const QString& name) {
  const QList<Node> all = childElements(e, name);
  return all.isEmpty() ? Node() : all.first();
}

// One control as read from the text, before an object exists for it. The initial values are what a
// missing attribute means; commandBarId 0 means that no pop-up bar is named.
struct ControlRecord {
  int type = ControlButton;
  int id = 0;
  QString caption, parameter, tooltip, description, category, text;
  int iconId = 0, style = 0, width = 0, hideFlags = 0, listIndex = 0;
  int commandBarId = 0;
  bool beginGroup = false, enabled = true, visible = true, checked = false, dropDownListStyle = true;
  QStringList items;
};

// One bar as read from the text. A barId of 0 or less means that it has no usable id: it can still
// be a listed bar or the catalogue, but no control can refer to it. Builder keeps pointers to
// these records, so their list must not change while it runs.
struct BarRecord {
  QString title;
  int type = BarNormal;
  int barId = 0;
  bool listed = false, catalogue = false;
  int position = PositionTop, row = 0, offset = 0;
  bool visible = true, customizable = true, closeable = true;
  bool tearOff = false;
  QString tearOffCaption;
  int tearOffId = 0, tearOffWidth = 0;
  QList<ControlRecord> controls;
};

// Each attribute Writer::bar writes must be in this list, or loading a saved state would report it
// as unknown.
const QStringList kBarAttributes = {
    QStringLiteral("Title"),        QStringLiteral("Class"),          QStringLiteral("BarID"),
    QStringLiteral("Type"),         QStringLiteral("Listed"),         QStringLiteral("Catalogue"),
    QStringLiteral("Position"),     QStringLiteral("Row"),            QStringLiteral("Offset"),
    QStringLiteral("Visible"),      QStringLiteral("Customizable"),   QStringLiteral("Closeable"),
    QStringLiteral("TearOffCaption"), QStringLiteral("TearOffId"),    QStringLiteral("TearOffWidth")};
// The same rule holds between this list and Writer::control.
const QStringList kControlAttributes = {
    QStringLiteral("Type"),       QStringLiteral("Id"),           QStringLiteral("Caption"),
    QStringLiteral("Parameter"),  QStringLiteral("IconId"),       QStringLiteral("CommandBarId"),
    QStringLiteral("TooltipText"), QStringLiteral("DescriptionText"), QStringLiteral("Category"),
    QStringLiteral("Style"),      QStringLiteral("Width"),        QStringLiteral("BeginGroup"),
    QStringLiteral("HideFlags"),  QStringLiteral("Enabled"),      QStringLiteral("Visible"),
    QStringLiteral("Checked"),    QStringLiteral("Text"),         QStringLiteral("ListIndex"),
    QStringLiteral("DropDownListStyle")};

// Reads one control and puts usable values in place of bad ones, so a control is never dropped
// here. The place in the reports reads like "CommandBar 2 'File', control 3 (Id 100)".
ControlRecord readControl(const Node& e, const QString& barWhere, int n, QStringList& problems) {
  ControlRecord r;
  QString where = QStringLiteral("%1, control %2").arg(barWhere).arg(n);
  if (e.hasAttribute(QStringLiteral("Id"))) where += QStringLiteral(" (Id %1)").arg(e.getAttribute(QStringLiteral("Id")));
  Attributes a(e, where, kControlAttributes, problems);
  r.type = a.integer(QStringLiteral("Type"), ControlButton, true);
  // The type decides later whether Builder gives the control a pop-up or a list, so it has to be a
  // known one from here on.
  if (!isKnownControlType(r.type)) {
    a.report(QStringLiteral("unknown control type %1, taken as a button").arg(r.type));
    r.type = ControlButton;
  }
  r.id = a.integer(QStringLiteral("Id"), 0, true);
  r.caption = a.text(QStringLiteral("Caption"));
  r.parameter = a.text(QStringLiteral("Parameter"));
  r.iconId = a.integer(QStringLiteral("IconId"), 0);
  r.commandBarId = a.integer(QStringLiteral("CommandBarId"), 0);
  r.tooltip = a.text(QStringLiteral("TooltipText"));
  r.description = a.text(QStringLiteral("DescriptionText"));
  r.category = a.text(QStringLiteral("Category"));
  r.style = a.integer(QStringLiteral("Style"), 0);
  // A negative width is taken as 0, without a report.
  r.width = std::max(0, a.integer(QStringLiteral("Width"), 0));
  r.beginGroup = a.boolean(QStringLiteral("BeginGroup"), false);
  r.hideFlags = a.integer(QStringLiteral("HideFlags"), 0);
  r.enabled = a.boolean(QStringLiteral("Enabled"), true);
  r.visible = a.boolean(QStringLiteral("Visible"), true);
  r.checked = a.boolean(QStringLiteral("Checked"), false);
  r.text = a.text(QStringLiteral("Text"));
  r.listIndex = a.integer(QStringLiteral("ListIndex"), 0);
  r.dropDownListStyle = a.boolean(QStringLiteral("DropDownListStyle"), true);
  if (Node list = firstChild(e, QStringLiteral("List")); !list.isNull())
    for (const Node& item : childElements(list, QStringLiteral("Item"))) r.items << item.text();
  // Can be checked only after the items are read. The accepted range runs from 0 up to and
  // including the number of items: with three items 0, 1, 2 and 3 pass, while 4 is reported and
  // becomes 0.
  if (r.listIndex < 0 || r.listIndex > r.items.size()) {
    a.report(QStringLiteral("list index %1 is outside the list").arg(r.listIndex));
    r.listIndex = 0;
  }
  return r;
}

// Reads one bar and its controls. Type and Catalogue come first because the defaults of Listed,
// Visible and Closeable are derived from them.
BarRecord readBar(const Node& e, int n, QStringList& problems) {
  BarRecord r;
  QString where = QStringLiteral("CommandBar %1").arg(n);
  if (e.hasAttribute(QStringLiteral("Title"))) where += QStringLiteral(" '%1'").arg(e.getAttribute(QStringLiteral("Title")));
  Attributes a(e, where, kBarAttributes, problems);
  if (!a.has(QStringLiteral("Title"))) a.report(QStringLiteral("attribute Title is missing"));
  r.title = a.text(QStringLiteral("Title"));
  r.barId = a.integer(QStringLiteral("BarID"), 0, true);
  const QString cls = a.text(QStringLiteral("Class"));
  const int classType = cls == kMenuBarClass ? BarMenuBar : cls == kToolBarClass ? BarNormal : BarPopup;
  // Type wins over Class. Class steps in when Type is missing, is no number or lies outside the
  // known range: an unusable Type beside the toolbar class gives a toolbar. With neither attribute
  // the bar is taken as a toolbar.
  if (a.has(QStringLiteral("Type"))) {
    r.type = a.integer(QStringLiteral("Type"), classType);
    if (r.type < BarMenuBar || r.type > BarPopup) {
      a.report(QStringLiteral("unknown bar type %1").arg(r.type));
      r.type = classType;
    }
  } else if (a.has(QStringLiteral("Class"))) {
    r.type = classType;
  } else {
    a.report(QStringLiteral("attributes Type and Class are missing; taken as a toolbar"));
    r.type = BarNormal;
  }
  r.catalogue = a.boolean(QStringLiteral("Catalogue"), false);
  // Without the attribute, menu bars and toolbars count as listed, while pop-ups and the catalogue
  // do not.
  r.listed = a.boolean(QStringLiteral("Listed"), r.type != BarPopup && !r.catalogue);
  r.position = a.integer(QStringLiteral("Position"), PositionTop);
  // The range of all positions is accepted here; Builder::fill narrows it further for toolbars.
  if (r.position < PositionTop || r.position > PositionPopup) {
    a.report(QStringLiteral("unknown position %1").arg(r.position));
    r.position = PositionTop;
  }
  r.row = a.integer(QStringLiteral("Row"), 0);
  r.offset = a.integer(QStringLiteral("Offset"), 0);
  r.visible = a.boolean(QStringLiteral("Visible"), !r.catalogue);
  r.customizable = a.boolean(QStringLiteral("Customizable"), true);
  r.closeable = a.boolean(QStringLiteral("Closeable"), r.type != BarMenuBar);
  // Either attribute is enough to make the bar one that can be torn off; TearOffWidth alone is
  // not.
  if (a.has(QStringLiteral("TearOffCaption")) || a.has(QStringLiteral("TearOffId"))) {
    r.tearOff = true;
    r.tearOffCaption = a.text(QStringLiteral("TearOffCaption"));
    r.tearOffId = a.integer(QStringLiteral("TearOffId"), 0);
    r.tearOffWidth = a.integer(QStringLiteral("TearOffWidth"), 0);
  }
  if (Node controls = firstChild(e, QStringLiteral("Controls")); !controls.isNull()) {
    int i = 0;
    for (const Node& c : childElements(controls, QStringLiteral("Control"))) r.controls << readControl(c, where, ++i, problems);
  }
  return r;
}

}  // namespace

// Builds the objects of the records into the root.
class DesignerState::Builder {
 public:
  // All three are kept by reference or pointer. A Builder serves one load, as its tables of ids
  // fill up during run.
  Builder(CommandBars* root, const PersistOptions& o, QStringList& problems)
      : m_root(root), m_o(o), m_problems(problems) {}

  // Works in passes: index the records by BarID, choose menu bar, catalogue and listed bars, empty
  // the old bars, build the new ones, then report pop-ups nobody opened. The index must be
  // complete before building starts, because a control may name a bar that comes later in the
  // text.
  void run(const QList<BarRecord>& records) {
    for (const BarRecord& r : records) {
      if (r.barId > 0 && m_records.contains(r.barId)) {
        m_problems << QStringLiteral("CommandBar '%1': BarID %2 is used twice; the second bar is dropped")
                          .arg(r.title)
                          .arg(r.barId);
        continue;
      }
      // Stores the address of the record in the caller's list, not a copy, so that later passes
      // can tell the first holder of an id from a duplicate.
      if (r.barId > 0) m_records.insert(r.barId, &r);
    }
    const BarRecord* menu = nullptr;
    const BarRecord* catalogue = nullptr;
    QList<const BarRecord*> listed;
    for (const BarRecord& r : records) {
      // Skips the duplicates reported above. With BarIDs 1, 2 and 2, the index holds the first bar
      // 2, so the address of the second does not match.
      if (r.barId > 0 && m_records.value(r.barId) != &r) continue;
      // The first record marked as catalogue and the first listed menu bar are chosen. A further
      // listed menu bar joins the toolbars, since the root has one active menu bar to fill.
      if (r.catalogue) {
        if (!catalogue) catalogue = &r;
      } else if (r.listed && r.type == BarMenuBar && !menu) {
        menu = &r;
      } else if (r.listed) {
        if (r.type == BarMenuBar)
          m_problems << QStringLiteral("CommandBar '%1': a second menu bar is taken as a toolbar").arg(r.title);
        listed << &r;
      }
    }
    if (!catalogue)  // a state written by hand may mark the catalogue only by its title
      for (const BarRecord& r : records)
        if (!r.listed && r.title == u"Controls" && (r.barId <= 0 || m_records.value(r.barId) == &r)) {
          catalogue = &r;
          break;
        }

    // A state without a menu bar or listed bar leaves the present bars alone instead of emptying
    // the root.
    const bool bars = m_o.m_controls && (menu || !listed.isEmpty());
    const bool designed = m_o.m_catalogue && catalogue;
    // Take the old bars out of the root, so that their ids are free for the loaded ones.
    if (bars) {
      // Loops over a copy, because removeListedBar changes the list of the root.
      const auto old = m_root->bars();
      for (const auto& b : old)
        if (b.get() != m_root->ActiveMenuBar()) m_root->removeListedBar(b.get());
      // The active menu bar is not replaced but emptied and filled again. When the state has no
      // menu bar it keeps its controls.
      if (menu) m_root->ActiveMenuBar()->clearControls();
    }
    // fill only adds controls, so without this the old entries of the catalogue would stay beside
    // the loaded ones.
    if (designed) m_root->catalogue()->clearControls();

    if (bars && menu) fill(m_root->ActiveMenuBar(), *menu, true);
    if (designed) fill(m_root->catalogue(), *catalogue, false);
    if (bars) {
      for (const BarRecord* r : listed) {
        Ptr<CommandBar> bar = make(*r);
        bar->m_listed = true;
        // The bar joins the root before it is filled; the search for a free row in fill therefore
        // has to leave out the bar itself.
        m_root->m_bars.append(bar);
        fill(bar.get(), *r, true);
      }
    }
    for (const BarRecord& r : records) {
      const bool used = &r == menu || &r == catalogue || listed.contains(&r) || m_made.contains(r.barId);
      // Reports a lost pop-up only if everything that could open it was built. When the state has
      // a catalogue but the options leave it out, a pop-up may be unused merely because its
      // control was not loaded, so nothing is said.
      if (!used && !r.listed && !r.catalogue && bars && (designed || !catalogue))
        m_problems << QStringLiteral("CommandBar '%1' (BarID %2) is opened by no control and is dropped")
                          .arg(r.title)
                          .arg(r.barId);
    }
  }

 private:
  // Creates an empty bar for a record; the caller fills it. A surplus menu bar becomes a toolbar
  // here, as run has reported.
  Ptr<CommandBar> make(const BarRecord& r) {
    Ptr<CommandBar> bar(new CommandBar(m_root, r.type == BarMenuBar ? BarNormal : r.type, r.title));
    if (r.barId > 0) claimId(bar.get(), r.barId);
    // Entered before the bar has controls. If a pop-up opens itself, directly or through another
    // one, control finds it here and shares it, where it would otherwise build bars without end.
    if (r.barId > 0) m_made.insert(r.barId, bar);
    return bar;
  }

  // Gives the bar the id from the state; a bar still alive from before moves aside.
  void claimId(CommandBar* bar, qint32 id) {
    // The id is already right when fill asks again for a bar that make has just set up, so the
    // second call ends here.
    CommandBar* holder = m_root->barById(id);
    if (holder == bar) return;
    if (holder) {
      // Each bar leaves the register while it still has its old id and comes back after the
      // change. The present holder goes first, so that the id is free when the new bar is
      // registered.
      m_root->unregisterBar(holder);
      holder->m_barId = 0;
      m_root->registerBar(holder);
    }
    m_root->unregisterBar(bar);
    bar->m_barId = id;
    m_root->registerBar(bar);
  }

  // Copies a record into a bar and builds its controls. applyLayout is true for the menu bar and
  // the listed bars, and false for the catalogue and pop-ups, whose placement and visibility stay
  // as they are.
  void fill(CommandBar* bar, const BarRecord& r, bool applyLayout) {
    // The active menu bar and the catalogue do not come from make, so their ids are claimed and
    // entered here.
    if (r.barId > 0) {
      claimId(bar, r.barId);
      m_made.insert(r.barId, Ptr<CommandBar>(bar));
    }
    if (bar->Type() != BarMenuBar || r.type == BarMenuBar) bar->m_title = r.title;
    bar->m_customizable = r.customizable;
    bar->m_closeable = r.closeable;
    bar->m_tearOff = r.tearOff;
    bar->m_tearOffCaption = r.tearOffCaption;
    bar->m_tearOffId = r.tearOffId;
    bar->m_tearOffWidth = r.tearOffWidth;
    if (applyLayout && m_o.m_layout) {
      if (bar->Type() == BarNormal) {
        // Positions beyond the floating one are not for a toolbar, so such a bar goes to the top.
        bar->m_position = r.position <= PositionFloating ? r.position : PositionTop;
        bar->m_row = r.row;
        bar->m_offset = r.offset;
      }
      bar->m_visible = r.visible;
    } else if (applyLayout && bar->Type() == BarNormal) {
      // When the layout is not loaded, a toolbar gets a row of its own below the other toolbars at
      // the top. With rows 0 and 2 in use it gets row 3; as the first one it gets -1 + 1 = 0.
      int row = -1;
      for (const auto& b : m_root->bars())
        if (b.get() != bar && b->Type() == BarNormal && b->Position() == PositionTop) row = std::max(row, b->row());
      bar->m_row = row + 1;
    }
    QList<Ptr<CommandBarControl>> controls;
    // Builds all controls, and through them the nested pop-ups, before the bar receives the first
    // one; they are then added in the order of the text.
    for (const ControlRecord& c : r.controls) controls << control(c, r);
    for (const auto& c : controls) bar->insertControl(c, -1);
    // The fields above were set directly, past the setters, so the change of title, visibility and
    // placement is announced once here.
    bar->notify(detail::BarTitleChanged | detail::BarVisibleChanged | detail::BarPlacementChanged);
  }

  // Makes one control and, for a type that opens a pop-up, the bar behind it. control and fill
  // call each other down the tree of pop-ups. The bar argument is used only for the title in the
  // reports.
  Ptr<CommandBarControl> control(const ControlRecord& r, const BarRecord& bar) {
    Ptr<CommandBarControl> c(new CommandBarControl(r.type, r.id, r.caption));
    c->m_parameter = r.parameter;
    c->m_tooltip = r.tooltip;
    c->m_description = r.description;
    c->m_category = r.category;
    c->m_iconId = r.iconId;
    c->m_style = r.style;
    c->m_width = r.width;
    c->m_beginGroup = r.beginGroup;
    c->m_hideFlags = r.hideFlags;
    c->m_dropDownListStyle = r.dropDownListStyle;
    if (m_o.m_states) {
      c->m_enabled = r.enabled;
      c->m_visible = r.visible;
      c->m_checked = r.checked;
      if (r.type == ControlComboBox || r.type == ControlEdit) c->m_text = r.text;
      if (r.type == ControlComboBox) {
        c->m_items = r.items;
        c->m_listIndex = r.listIndex;
      }
    }
    if (isPopupType(r.type)) {
      // Looks for a finished or started bar first, so two controls with the same CommandBarId
      // share one bar instead of each getting a copy.
      if (r.commandBarId > 0 && m_made.contains(r.commandBarId)) {
        c->m_popup = m_made.value(r.commandBarId);
      } else if (const BarRecord* pr = r.commandBarId > 0 ? m_records.value(r.commandBarId) : nullptr) {
        if (pr->listed || pr->catalogue) {
          m_problems << QStringLiteral("CommandBar '%1', control %2: CommandBarId %3 names a listed bar; the "
                                       "control gets an empty pop-up")
                            .arg(bar.title)
                            .arg(r.id)
                            .arg(r.commandBarId);
          c->m_popup = m_root->createPopupBar(r.caption);
        } else {
          Ptr<CommandBar> popup = make(*pr);
          c->m_popup = popup;
          // The parent is set before the pop-up is filled, so it is already in place while the
          // nested controls are built.
          popup->setParentControl(c.get());
          fill(popup.get(), *pr, false);
        }
      } else {
        if (r.commandBarId > 0)
          m_problems << QStringLiteral("CommandBar '%1', control %2: no bar has the CommandBarId %3; the control "
                                       "gets an empty pop-up")
                            .arg(bar.title)
                            .arg(r.id)
                            .arg(r.commandBarId);
        // A control of a pop-up type never stays without a bar. No report is made when the text
        // names none, as that is no error.
        c->m_popup = m_root->createPopupBar(r.caption);
      }
      // A shared pop-up keeps its first parent: if two controls name bar 12, the one that caused
      // it to be built stays the parent.
      if (!c->m_popup->parentControl()) c->m_popup->setParentControl(c.get());
    }
    return c;
  }

  CommandBars* m_root;
  const PersistOptions& m_o;
  QStringList& m_problems;
  // Records by BarID, pointing into the list given to run; value gives null for an id the state
  // does not have.
  QHash<qint32, const BarRecord*> m_records;
  // Bars already built or being filled, by BarID. The references keep them alive during the load.
  QHash<qint32, Ptr<CommandBar>> m_made;
};

// Returns the text and leaves the root unchanged; which parts it holds depends on the options, and
// the profile name goes into the root element.
QString DesignerState::save(CommandBars* root, const QString& profile, const PersistOptions& options) {
  return Writer(root, options).run(profile);
}

// Throws when the text is not XML, has another root element or names another profile. Any other
// mistake in the text is collected in problems, and loading goes on with the rest.
void DesignerState::load(CommandBars* root, const QString& xml, const QString& profile, const PersistOptions& o) {
  const QString source = QStringLiteral("CommandBars");
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(xml))
    throw ComError(qx::com::InvalidProcedureCall,
                   QStringLiteral("The command-bar state is not XML: %1").arg(doc.parseError().reason), source);
  const Node top = doc.documentElement();
  if (top.isNull() || top.nodeName() != kRoot)
    throw ComError(qx::com::InvalidProcedureCall,
                   QStringLiteral("The text is not a command-bar state (its document element is %1)")
                       .arg(top.isNull() ? QStringLiteral("missing") : top.nodeName()),
                   source);
  // An empty profile accepts a state of any profile. A state without the attribute is accepted
  // too, but reported below.
  if (!profile.isEmpty() && top.hasAttribute(QStringLiteral("Profile")) &&
      top.getAttribute(QStringLiteral("Profile")) != profile)
    throw ComError(qx::com::InvalidProcedureCall,
                   QStringLiteral("The command-bar state belongs to the profile \"%1\", not \"%2\"")
                       .arg(top.getAttribute(QStringLiteral("Profile")), profile),
                   source);

  QStringList problems;
  {
    Attributes a(top, kRoot, {QStringLiteral("Profile"), QStringLiteral("FormatVersion")}, problems);
    if (!a.has(QStringLiteral("Profile"))) a.report(QStringLiteral("attribute Profile is missing"));
  }

  // Read everything first; the root changes only once the text has been read.
  QList<BarRecord> records;
  if (Node bars = firstChild(top, QStringLiteral("CommandBars")); !bars.isNull()) {
    int n = 0;
    for (const Node& b : childElements(bars, QStringLiteral("CommandBar"))) records << readBar(b, ++n, problems);
  }
  QList<qint32> hidden;
  // Tells an empty HiddenCommands element, which clears the list of the root, from a missing one,
  // which leaves the list as it is.
  bool hasHidden = false;
  if (Node h = firstChild(top, QStringLiteral("HiddenCommands")); !h.isNull()) {
    hasHidden = true;
    for (const Node& c : childElements(h, QStringLiteral("Command"))) {
      Attributes a(c, QStringLiteral("HiddenCommands/Command"), {QStringLiteral("Id")}, problems);
      if (a.has(QStringLiteral("Id"))) hidden << a.integer(QStringLiteral("Id"), 0, true);
      else a.report(QStringLiteral("attribute Id is missing"));
    }
  }
  // Holds a picture that is already decoded, so an unreadable one is found out before the root
  // changes.
  struct Image {
    qint32 id;
    int state;
    QImage image;
  };
  QList<Image> images;
  if (Node imgs = firstChild(top, QStringLiteral("Images")); !imgs.isNull() && o.m_images) {
    for (const Node& set : childElements(imgs, QStringLiteral("IconSet"))) {
      Attributes a(set, QStringLiteral("IconSet"), {QStringLiteral("Id")}, problems);
      if (!a.has(QStringLiteral("Id"))) {
        a.report(QStringLiteral("attribute Id is missing; the set is dropped"));
        continue;
      }
      bool ok = false;
      // Parsed directly and not through integer, which would put a default in place of a bad id
      // and so file the pictures under a wrong set.
      const qint32 id = set.getAttribute(QStringLiteral("Id")).toInt(&ok);
      if (!ok) {
        a.report(QStringLiteral("attribute Id is not a number; the set is dropped"));
        continue;
      }
      const QString where = QStringLiteral("IconSet %1").arg(id);
      for (const Node& icon : childElements(set, QStringLiteral("Icon"))) {
        Attributes ia(icon, where + QStringLiteral(", Icon"),
                      {QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("State")}, problems);
        QImage image;
        // Blanks and line breaks around the Base64 text are cut off. A picture that cannot be
        // decoded costs only itself, not the rest of its set.
        if (!image.loadFromData(QByteArray::fromBase64(icon.text().trimmed().toLatin1()), "PNG")) {
          ia.report(QStringLiteral("the picture cannot be read; it is dropped"));
          continue;
        }
        images << Image{id, ia.integer(QStringLiteral("State"), 0), image};
      }
    }
  }
  struct Accel {
    int flags, key, id;
  };
  QList<Accel> accels;
  // Set by the element alone: if all its bindings are dropped, the old ones are still cleared at
  // the commit.
  bool hasShortcuts = false;
  if (Node sc = firstChild(top, QStringLiteral("Shortcuts")); !sc.isNull() && o.m_shortcuts) {
    hasShortcuts = true;
    int n = 0;
    for (const Node& e : childElements(sc, QStringLiteral("Accel"))) {
      Attributes a(e, QStringLiteral("Shortcuts, Accel %1").arg(++n),
                   {QStringLiteral("virt"), QStringLiteral("key"), QStringLiteral("Id")}, problems);
      // Counts the problems before the three numbers are read; if the list has grown afterwards,
      // one of them was missing or bad and the binding is dropped. Unknown attributes were
      // reported by the constructor just before, so they do not cost the binding.
      const int before = int(problems.size());
      const int flags = a.integer(QStringLiteral("virt"), 0, true);
      const int key = a.integer(QStringLiteral("key"), 0, true);
      const int id = a.integer(QStringLiteral("Id"), 0, true);
      if (int(problems.size()) != before) {
        a.report(QStringLiteral("the binding is dropped"));
        continue;
      }
      // Checked while reading, so that a key without a counterpart is reported here and never
      // reaches the key bindings.
      if (keySequence(flags, key).isEmpty()) {
        a.report(QStringLiteral("key %1 has no key of this desktop; the binding is dropped").arg(key));
        continue;
      }
      accels << Accel{flags, key, id};
    }
  }
  // Null when the options leave this part out as well as when the element is missing; either way
  // the step at the end is skipped.
  Node options = o.m_options ? firstChild(top, QStringLiteral("Options")) : Node();

  // ---- commit ----
  Builder(root, o, problems).run(records);
  // The loaded list replaces the old one rather than adding to it, and only when the bars were
  // asked for.
  if (o.m_controls && hasHidden) {
    root->Options()->RemoveAllHiddenCommands();
    for (qint32 id : hidden) root->Options()->AddHiddenCommand(id);
  }
  // Pictures are added to the icons the root already has; nothing is cleared first, in contrast to
  // the shortcuts below.
  for (const Image& img : images) root->Icons()->addImage(img.id, img.image, img.state);
  if (hasShortcuts) {
    root->KeyBindings()->RemoveAll();
    for (const Accel& a : accels) root->KeyBindings()->Add(a.flags, a.key, a.id);
  }
  if (!options.isNull()) {
    Attributes a(options, QStringLiteral("Options"),
                 {QStringLiteral("UpdatePeriod"), QStringLiteral("AlwaysShowFullMenus"),
                  QStringLiteral("ShowFullAfterDelay"), QStringLiteral("AnimationType"), QStringLiteral("KeyboardCues"),
                  QStringLiteral("ToolTipStyle"), QStringLiteral("ToolTipMaxWidth"), QStringLiteral("LunaColors"),
                  QStringLiteral("ToolBarIconSize"), QStringLiteral("LargeIconSize"), QStringLiteral("PopupIconSize"),
                  QStringLiteral("LargeIcons"), QStringLiteral("VisualTheme"), QStringLiteral("FontName"),
                  QStringLiteral("FontSize"), QStringLiteral("FontBold"), QStringLiteral("FontItalic")},
                 problems);
    // From here on the present value of each option serves as the default, so an attribute that is
    // missing or unreadable leaves its option unchanged.
    CommandBarsOptions* op = root->Options();
    const int period = a.integer(QStringLiteral("UpdatePeriod"), op->UpdatePeriod());
    // A period of 0 or less is passed over and the present one stays.
    if (period > 0) op->setUpdatePeriod(period);
    op->setAlwaysShowFullMenus(a.boolean(QStringLiteral("AlwaysShowFullMenus"), op->AlwaysShowFullMenus()));
    op->setShowFullAfterDelay(a.boolean(QStringLiteral("ShowFullAfterDelay"), op->ShowFullAfterDelay()));
    op->setAnimationType(a.integer(QStringLiteral("AnimationType"), op->AnimationType()));
    op->setKeyboardCues(qint16(a.integer(QStringLiteral("KeyboardCues"), op->KeyboardCues())));
    op->setToolTipStyle(a.integer(QStringLiteral("ToolTipStyle"), op->ToolTipStyle()));
    op->setToolTipMaxWidth(a.integer(QStringLiteral("ToolTipMaxWidth"), op->ToolTipMaxWidth()));
    op->setLunaColors(a.boolean(QStringLiteral("LunaColors"), op->LunaColors()));
    op->setToolBarIconSize(a.integer(QStringLiteral("ToolBarIconSize"), op->ToolBarIconSize()));
    op->setLargeIconSize(a.integer(QStringLiteral("LargeIconSize"), op->LargeIconSize()));
    op->setPopupIconSize(a.integer(QStringLiteral("PopupIconSize"), op->PopupIconSize()));
    op->setLargeIcons(a.boolean(QStringLiteral("LargeIcons"), op->LargeIcons()));
    root->setVisualTheme(a.integer(QStringLiteral("VisualTheme"), root->VisualTheme()));
    // The other font attributes count only together with FontName. Size falls back to 8 points,
    // and bold and italic to off, not to the values of the present font.
    if (a.has(QStringLiteral("FontName"))) {
      QFont f(a.text(QStringLiteral("FontName")));
      const double size = a.real(QStringLiteral("FontSize"), 8.0);
      // Qt accepts only point sizes above 0; otherwise the size of a new QFont stays.
      if (size > 0) f.setPointSizeF(size);
      f.setBold(a.boolean(QStringLiteral("FontBold"), false));
      f.setItalic(a.boolean(QStringLiteral("FontItalic"), false));
      op->setQFont(f);
    }
  }
  // Handed over last, so that what Builder and the options found is included. A load that throws
  // on the checks at the top adds nothing.
  for (const QString& p : problems) root->addLoadProblem(p);
}

}  // namespace qx::ui
