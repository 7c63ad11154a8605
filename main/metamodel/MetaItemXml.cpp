// The metamodel XML of one type: the one-type documents, the MetaItem element of the whole-model
// files and the type core they share. The text is joined by hand, attribute by attribute, so
// that blanks and line breaks stay exactly as readers of these documents expect them.
#include "main/metamodel/MetaItem.h"

#include "main/imf/IQXImf.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaGroup.h"
#include "main/metamodel/MetaKeyedBy.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaPage.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRefType.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QHash>

#include <utility>

namespace qx::main {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kCrLf = QStringLiteral("\r\n");
// Passed to LocalString for the name of the page that GetMetaPagesXML makes up for a symbol type
// without pages.
constexpr qint32 kGeneratedPageName = 443;
// EditFlags bit of a property the dialogs do not show.
constexpr qint32 kInvisibleEditFlag = 0x20;

// Appended to a text in place (no text made per attribute): ` name="value"`.
void addTight(QString& out, QLatin1StringView name, QStringView value) {
  // The value goes in as it stands, so the caller has to pass free text through EscapeXml first;
  // numbers and truth words need no escaping. The leading blank lets attributes be joined one
  // after the other.
  out += QLatin1Char(' ');
  out += name;
  out += QLatin1String("=\"");
  out += value;
  out += QLatin1Char('"');
}
// ` name = "value"`
void addSpaced(QString& out, QLatin1StringView name, QStringView value) {
  out += QLatin1Char(' ');
  out += name;
  out += QLatin1String(" = \"");
  out += value;
  out += QLatin1Char('"');
}
void addSpaced(QString& out, QLatin1StringView name, qint32 value) { addSpaced(out, name, QString::number(value)); }

// The same as a text of its own, made in one allocation.
QString tight(const char* name, const QString& value) {
  const QLatin1StringView n(name);
  QString text;
  // The 4 stands for the blank, the equals sign and the two quotes. Name with the value ab needs 4
  // + 2 + 4 = 10 characters.
  text.reserve(n.size() + value.size() + 4);
  addTight(text, n, value);
  return text;
}
QString tight(const char* name, qint32 value) { return tight(name, QString::number(value)); }

// Key, AsGUID and StartsChapter use this spelling, while flags such as ForceReadOnly go through
// boolText. A reader that compares text sees two different values, so the two helpers are not
// interchangeable.
QString upperTruth(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// A Boolean as text, as the platform converts it.
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

template <class T>
qx::com::Ptr<T> at(const qx::com::Ptr<QXCollection>& collection, qint32 i) {
  // Item counts from 1, as the loops here do. The result may be null, so callers test it and skip
  // such an entry.
  return qx::com::toPtr<T>(collection->Item(i));
}

// The default value, with found false, is the answer for a property that sits in no group. Name
// and label are held already escaped.
struct GroupOf {
  bool found = false;
  QString name, label;
};

// The group each property sits in, looked up by group number and property name: a group
// property with the same group number and name; a later group that matches wins. Read from the
// groups once, when the first property asks, instead of walking every group for each property.
class GroupIndex {
 public:
  explicit GroupIndex(MetaItem& item) : m_item(item) {}

  GroupOf of(const MetaProperty& property) {
    // The groups are read on the first lookup, so a list whose properties are all skipped as
    // invisible costs no group walk.
    if (!m_built) build();
    // Both parts of the key have to match: a name listed under group 3 is not found for a property
    // whose GroupNumber is 4. A missing key gives a default GroupOf.
    return m_groups.value({property.GroupNumber(), property.name()});
  }

 private:
  void build() {
    const qx::com::Ptr<QXCollection> groups = m_item.MetaGroups();
    // Set before the early return, so that an item without groups is not asked for them again at
    // each property.
    m_built = true;
    if (!groups) return;
    const qint32 n = groups->Count();
    for (qint32 g = 1; g <= n; ++g) {
      const qx::com::Ptr<MetaGroup> group = at<MetaGroup>(groups, g);
      if (!group) continue;
      const qx::com::Ptr<QXCollection> members = group->MetaProperties();
      if (!members) continue;
      const qint32 count = members->Count();
      if (count == 0) continue;
      // Escaped once per group, not once per property. GetMetaPropertiesXML writes both texts as
      // they are; a second escape there would alter them.
      const GroupOf found{true, EscapeXml(group->GroupName()), EscapeXml(group->GroupLabel())};
      // Inserting under a key that is already present replaces its value, which is how the later
      // of two matching groups wins.
      for (qint32 i = 1; i <= count; ++i)
        if (const qx::com::Ptr<MetaProperty> member = at<MetaProperty>(members, i))
          m_groups.insert({group->GroupNumber(), member->name()}, found);
    }
  }

  // Held by reference, so the index must not outlive the item. GetMetaPropertiesXML keeps it as a
  // local for the length of one call.
  MetaItem& m_item;
  bool m_built = false;
  QHash<std::pair<qint32, QString>, GroupOf> m_groups;
};

// The child elements of a property's full form, each followed by CRLF.
QString propertyChildren(MetaProperty& property) {
  // Stays empty when the property has no keying rules, list values or reference types; the caller
  // reads that as the sign to write a self-closing element.
  QString children;
  if (const qx::com::Ptr<QXCollection> keyedBy = property.KeyedBy()) {
    for (qint32 i = 1; i <= keyedBy->Count(); ++i) {
      const qx::com::Ptr<MetaKeyedBy> key = at<MetaKeyedBy>(keyedBy, i);
      if (!key) continue;
      children += QStringLiteral("<KeyedBy") + tight("FromName", EscapeXml(key->FromName())) +
                  tight("KeyedName", EscapeXml(key->KeyedName())) + tight("Qualifiable", boolText(key->Qualifiable())) +
                  QStringLiteral("/>") + kCrLf;
    }
  }
  if (const qx::com::Ptr<MetaList> list = property.List().ptr<MetaList>()) {
    // ListCount is the number of value texts. The entry calls below accept 1 to that number and
    // raise "subscript out of range" for anything else, so the loop must not start at 0.
    const qint32 n = list->ListCount();
    for (qint32 i = 1; i <= n; ++i)
      children += QStringLiteral("<ListItem") + tight("Value", EscapeXml(list->ListItemValue(i))) +
                  tight("Fill", EscapeXml(QString::number(list->ListItemValueFillColor(i)))) +
                  tight("Dgm", EscapeXml(list->ListItemValueDiagramImage(i))) +
                  tight("Menu", EscapeXml(list->ListItemValueMenuImage(i))) +
                  tight("Mode", EscapeXml(list->ListItemValueMode(i))) + QStringLiteral("/>") + kCrLf;
  }
  if (const qx::com::Ptr<QXCollection> refTypes = property.RefTypes()) {
    for (qint32 i = 1; i <= refTypes->Count(); ++i) {
      const qx::com::Ptr<MetaRefType> ref = at<MetaRefType>(refTypes, i);
      if (!ref) continue;
      children += QStringLiteral("<RefTypes") + tight("TypeName", EscapeXml(ref->RefTypeName())) +
                  tight("TypeNumber", ref->RefType()) + QStringLiteral("/>") + kCrLf;
    }
  }
  return children;
}

}  // namespace

// ---- documents ---------------------------------------------------------------------------

QString MetaItem::GetMetaDataXML() {
  // The class name and number head the document, so a type whose owning class is gone raises an
  // error instead of giving a document without them.
  const qx::com::Ptr<MetaClass> owner = owningClass();
  if (!owner) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // The MetaPages start tag is left open here: the core text begins with more attributes and
  // closes the tag itself. The declaration names UTF-16, so a caller that stores the text as bytes
  // has to encode it that way.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><MetaPages") +
         tight("MetaClass", EscapeXml(owner->ClassName())) + tight("ClassNumber", owner->Class()) +
         QLatin1Char(' ') + GetMetaDataXMLCore(false, false, false, false) + kCrLf + QStringLiteral("</MetaPages>") +
         kCrLf;
}

// Builds the same wrapper as GetMetaDataXML, but the second flag lets properties with the
// invisible edit flag through. A change to the wrapper has to be made in both methods.
QString MetaItem::GetMetaDataXMLWithInvisible() {
  const qx::com::Ptr<MetaClass> owner = owningClass();
  if (!owner) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><MetaPages") +
         tight("MetaClass", EscapeXml(owner->ClassName())) + tight("ClassNumber", owner->Class()) +
         QLatin1Char(' ') + GetMetaDataXMLCore(false, true, false, false) + kCrLf + QStringLiteral("</MetaPages>") +
         kCrLf;
}

// Gives a bare element without an XML declaration, so it can be placed inside a larger document.
// It needs no owning class, and it adds the list of supported types.
QVariant MetaItem::GetMetaDataXML2() {
  return QStringLiteral("<MetaItem ") + GetMetaDataXMLCore(false, false, true, false) + kCrLf +
         QStringLiteral("</MetaItem>");
}

// The first flag selects the flat property list. The false for invisible properties has no effect
// here, because that branch of the core asks for them itself.
QVariant MetaItem::GetMetaDataXMLForLibNet() {
  return QStringLiteral("<MetaItem ") + GetMetaDataXMLCore(true, false, true, false) + kCrLf +
         QStringLiteral("</MetaItem>");
}

QString MetaItem::GetDrawMenuXML() {
  // Types of other classes get an empty text without a call to the engine.
  if (Class() != 1) return QString();
  QVariantList args{TypeNumber(), QString(), 0};
  // The menu text comes back in args[1]. If the call leaves that argument alone, the result is the
  // empty text put there beforehand.
  ServicesCall("GetDrawMenuXML", args);  // the result code is not looked at
  return args[1].toString();
}

// ---- the type core -----------------------------------------------------------------------

QString MetaItem::GetMetaDataXMLCore(bool v_blnLibnetStyle, bool v_blnWithInvisible, bool v_blnWithSupportedItem,
                                     bool v_bOnlyEditFlags) {
  // The body: in the LibNet style every property in the full form, else the pages.
  QString body;
  // This branch ignores both v_blnWithInvisible and v_bOnlyEditFlags: invisible properties are
  // written too, and in the full form. The two flags matter to the page branch alone.
  if (v_blnLibnetStyle)
    body = QStringLiteral("<MetaProperties>") + kCrLf + GetMetaPropertiesXML(MetaProperties(), true, false) + kCrLf +
           QStringLiteral("</MetaProperties>");
  else
    body = GetMetaPagesXML(v_blnWithInvisible, v_bOnlyEditFlags);

  QString represents;
  if (const qx::com::Ptr<MetaRepresents> rep = Represents()) represents = rep->GetRepresentsXML();
  const QString supported = v_blnWithSupportedItem ? GetSupportedItemsXML() : QString();

  QString nameRequired;
  // For other classes the attribute is left out altogether. For these two it is written even if
  // the call gives no text, then with an empty value.
  if (Class() == 2 || Class() == 3) {
    QString text;
    newImfObject()->QXGetMetaItemInformation4(Class(), TypeNumber(), 0, 13, text, 2);  // the result code is not looked at
    // Escaped like every other text, so that no engine answer can break the document.
    nameRequired = tight("bNameRequired", EscapeXml(text));
  }

  // The text starts inside a start tag that the caller has opened. Parts that do not apply, such
  // as the defining type of a class other than 2, come back empty and leave no gap, since
  // attributes bring their own leading blank.
  QString core = tight("TypeName", EscapeXml(TypeName())) + tight("TypeNumber", TypeNumber()) + nameRequired +
                 GetDefinedByXML() + GetCompleteReferorXML() + tight("Mode", EscapeXml(sMode())) +
                 GetInstantiableXMLAttr() + GetAddressableXMLAttr() + GetSubTypeOfXMLAttrs() +
                 GetSuperTypeOfXMLAttrs();
  // The " >" closes the caller's start tag, so no attribute may be added after this line. The line
  // breaks are written even when represents is empty, which then leaves a blank line.
  core += QStringLiteral(" >") + kCrLf + body + kCrLf + represents + kCrLf;
  if (v_blnWithSupportedItem) core += supported + kCrLf;
  return core;
}

QString MetaItem::GetDefinedByXML() {
  if (Class() != 2) return QString();
  const qx::com::ObjectRef definedBy = definedByMetaItem();
  // A symbol type without a defining type gets neither attribute, rather than attributes with
  // empty values.
  if (definedBy.isNothing()) return QString();
  const MetaItem& type = metaItemOf(qx::com::toVariant(definedBy));
  return tight("DefinedByTypeName", EscapeXml(type.TypeName())) + tight("DefinedByTypeNumber", type.TypeNumber());
}

QString MetaItem::GetCompleteReferorXML() const {
  // The last argument takes the result code and starts at -1, so a call that does not set it
  // counts as "no referor". Only a 0 there makes args[2] and args[3], the class and the type
  // number, count.
  QVariantList args{Class(), TypeNumber(), 0, 0, -1};
  ServicesCall("GetCompleteReferor", args);
  if (args[4].toInt() != 0) return QString();
  return tight("CompleteReferorClass", args[2].toInt()) + tight("CompleteReferorType", args[3].toInt());
}

QString MetaItem::GetSupportedItemsXML() {
  qx::com::Ptr<QXCollection> items;
  try {
    items = SupportedMetaItems();
  } catch (const qx::com::ComError&) {
    // An engine error while the supported types are read costs just their entries: an empty
    // MetaItems element is written and the rest of the document still comes out. Exceptions other
    // than ComError pass through.
    items.reset();
  }
  QString text = QStringLiteral("<MetaItems>") + kCrLf;
  if (items) {
    for (qint32 i = 1; i <= items->Count(); ++i) {
      const MetaItem& item = metaItemOf(items->Item(i));
      // ClassNumber is joined by hand because it has a blank after the equals sign but none before
      // it, a form neither tight nor addSpaced gives. The elements follow one another without line
      // breaks.
      text += QStringLiteral("<MetaItem") + tight("TypeName", EscapeXml(item.TypeName())) +
              QStringLiteral(" ClassNumber= \"") + QString::number(item.Class()) + QLatin1Char('"') +
              tight("TypeNumber", item.TypeNumber()) + QStringLiteral(" />");
    }
  }
  return text + QStringLiteral("</MetaItems>") + kCrLf;
}

// ---- pages and properties ----------------------------------------------------------------

QString MetaItem::GetMetaPagesXML(bool withInvisible, bool onlyEditFlags) {
  QString text;
  const qx::com::Ptr<QXCollection> pages = MetaPages();
  // With no pages the loop further down does nothing, so the made-up page is the whole result.
  // Types of other classes without pages give an empty text.
  if (pages->Count() == 0 && Class() == 2) {
    // A symbol type without pages shows all its properties on one page of its own.
    const QString name = EscapeXml(LocalString(kGeneratedPageName));
    // The same escaped name serves as Name, PageLabel and PageName. The last argument is false, so
    // the properties here take the full form whatever onlyEditFlags says.
    text += QStringLiteral("<MetaPage") + tight("Name", name) + tight("PageLabel", name) + tight("PageName", name) +
            tight("StartsChapter", QStringLiteral("TRUE")) + QStringLiteral(">") + kCrLf +
            GetMetaPropertiesXML(MetaProperties(), withInvisible, false) + QStringLiteral("</MetaPage>") + kCrLf;
  }
  for (qint32 p = 1; p <= pages->Count(); ++p) {
    const qx::com::Ptr<MetaPage> page = at<MetaPage>(pages, p);
    if (!page) continue;
    text += QStringLiteral("<MetaPage") + tight("Name", EscapeXml(page->PageName())) +
            tight("PageFlags", page->PageFlags()) + tight("PageLabel", EscapeXml(page->PageLabel())) +
            tight("PageName", EscapeXml(page->PageName())) + tight("StartsChapter", upperTruth(page->StartsChapter())) +
            tight("HelpID", page->HelpId()) + tight("Testproc", EscapeXml(page->Testproc())) +
            tight("TestProperty", EscapeXml(page->TestProperty())) + QStringLiteral(">") + kCrLf;
    const QStringList tests = page->TestString();
    // Starts at 1, so entry 0 is not written: a list of three gives two elements, and a list of
    // one or none gives none.
    for (qsizetype i = 1; i < tests.size(); ++i)
      text += QStringLiteral("<teststring") + tight("value", EscapeXml(tests[i])) + QStringLiteral("/>") + kCrLf;
    text += GetMetaPropertiesXML(page->MetaProperties(), withInvisible, onlyEditFlags);
    text += QStringLiteral("</MetaPage>") + kCrLf;
  }
  return text;
}

QString MetaItem::GetMetaPropertiesXML(const qx::com::Ptr<QXCollection>& properties, bool withInvisible,
                                       bool onlyEditFlags) {
  QString text;
  if (!properties) return text;
  // One index serves the whole list, so a document with several pages reads the groups at most
  // once per page.
  GroupIndex groups(*this);
  for (qint32 i = 1; i <= properties->Count(); ++i) {
    const qx::com::Ptr<MetaProperty> p = at<MetaProperty>(properties, i);
    if (!p) continue;
    // A single bit decides: 0x21 & 0x20 gives 0x20 and the property is skipped, while 0x01 & 0x20
    // gives 0 and it is kept.
    if (!withInvisible && (p->EditFlags() & kInvisibleEditFlag) != 0) continue;
    const GroupOf group = groups.of(*p);

    // The short form carries neither group attributes nor child elements and ends with the
    // continue below, so an attribute added to the full form does not appear here by itself.
    if (onlyEditFlags) {
      text += QLatin1String("<MetaProperty");
      addTight(text, "Name"_L1, EscapeXml(p->name()));
      addSpaced(text, "EditFlags"_L1, p->EditFlags());
      addSpaced(text, "Label"_L1, EscapeXml(p->Label()));
      addSpaced(text, "Required"_L1, p->Required());
      addSpaced(text, "ForceReadOnly"_L1, boolText(p->ForceReadOnly()));
      // The change from spaced to tight attributes is part of the expected text, here as in the
      // full form.
      addTight(text, "PromptIfNew"_L1, boolText(p->PromptIfNew()));
      addTight(text, "PromptIfCopy"_L1, boolText(p->PromptIfCopy()));
      text += QLatin1String("/>");
      text += kCrLf;
      continue;
    }

    // Written in place, attribute by attribute, in the order readers expect.
    text += QLatin1String("<MetaProperty");
    addTight(text, "Name"_L1, EscapeXml(p->name()));
    addSpaced(text, "Default"_L1, EscapeXml(p->Default()));
    addSpaced(text, "EditClass"_L1, EscapeXml(QString::number(p->EditClass())));
    addSpaced(text, "EditType"_L1, EscapeXml(p->EditType()));
    addSpaced(text, "EditTypeNum"_L1, p->EditTypeNum());
    addSpaced(text, "EditLength"_L1, p->EditLength());
    addSpaced(text, "EditFlags"_L1, p->EditFlags());
    addSpaced(text, "Label"_L1, EscapeXml(p->Label()));
    addSpaced(text, "Help"_L1, EscapeXml(p->Help()));
    addSpaced(text, "HelpId"_L1, p->HelpId());
    addSpaced(text, "Key"_L1, upperTruth(p->Key()));
    addSpaced(text, "OfFlags"_L1, p->OfFlags());
    addSpaced(text, "OfMajorTypeName"_L1, EscapeXml(p->OfMajorTypeName()));
    addSpaced(text, "OfMajorTypeNumber"_L1, p->OfMajorType());
    addSpaced(text, "OfMinorTypeName"_L1, EscapeXml(p->OfMinorTypeName()));
    addSpaced(text, "OfMinorTypeNumber"_L1, p->OfMinorType());
    addSpaced(text, "OfRelateType"_L1, p->OfRelateType());
    addSpaced(text, "RangeMax"_L1, p->RangeMax());
    addSpaced(text, "RangeMin"_L1, p->RangeMin());
    addSpaced(text, "ChoicesOnly"_L1, boolText(p->ChoicesOnly()));
    addSpaced(text, "CausesApply"_L1, boolText(p->CausesApply()));
    addSpaced(text, "ReadOnlyObject"_L1, boolText(p->ReadOnlyObject()));
    addSpaced(text, "Required"_L1, p->Required());
    addSpaced(text, "Mode"_L1, EscapeXml(p->Mode()));
    // The small first letter belongs to the attribute name; XML names are case-sensitive, so it
    // must not be evened out with the others.
    addSpaced(text, "modeProperty"_L1, p->ModePorperty());
    addSpaced(text, "AsGUID"_L1, upperTruth(p->AsGUID()));
    addSpaced(text, "ForceReadOnly"_L1, boolText(p->ForceReadOnly()));
    // These three calls return finished attribute text that is joined unchanged. Whatever they
    // return has to bring its own leading blank and escaping.
    text += p->GetInheritedFromAttributes();
    text += p->GetDefPropertyAttributes();
    text += p->GetTagPropertyAttributes();
    addTight(text, "PromptIfNew"_L1, boolText(p->PromptIfNew()));
    addTight(text, "PromptIfCopy"_L1, boolText(p->PromptIfCopy()));
    addSpaced(text, "FloatIntPart"_L1, p->FloatIntPart());
    addSpaced(text, "FloatDecPart"_L1, p->FloatDecPart());
    addTight(text, "HasGroup"_L1, group.found ? u"T" : u"F");
    // Without a group both attributes are left out, so HasGroup tells a reader whether to look for
    // them.
    if (group.found) {
      addTight(text, "GroupName"_L1, group.name);
      addTight(text, "GroupLabel"_L1, group.label);
    }
    // Fetched before the start tag is closed, because the result decides between "/>" and ">" with
    // an end tag. The children end in a line break, which puts the end tag on its own line.
    const QString children = propertyChildren(*p);
    if (children.isEmpty()) {
      text += QLatin1String("/>");
      text += kCrLf;
    } else {
      text += QLatin1Char('>');
      text += kCrLf;
      text += children;
      text += QLatin1String("</MetaProperty>");
      text += kCrLf;
    }
  }
  return text;
}

}  // namespace qx::main
