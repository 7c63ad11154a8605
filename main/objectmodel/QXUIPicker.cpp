// QXUI's line-type picker: the selected symbols of the active diagram described to the dialog
// component's picker, and the engine's draw command of the line type chosen there. The
// diagram and symbol objects belong to an area above this one and are read through the
// object model's diagram seam (DiagramWrappers), the metamodel through its own (MetaModelReads).
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/MetaModelReads.h"
#include "main/objectmodel/QXObjects.h"

#include "main/imf/IQXImf.h"
#include "main/infrastructure/WrapperOf.h"

#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QCoreApplication>

#include <exception>
#include <optional>

namespace qx::main {
namespace {

const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");
constexpr qint32 kNoMoreSelected = 65535;
constexpr qint32 kSymbolClassPosition = 2;
constexpr qint32 kFlagsField = 100;
constexpr qint32 kExplicitRelationship = 2;
constexpr qint32 kPickingStatusText = 844;

// The main Application's procedural interface, held while it is called.
qx::com::Ptr<IQXImf> imfInterface() {
  const qx::com::ObjectRef imf = requireMainApplication().Interface(QStringLiteral("iqximf"));
  wrapperOf<IQXImf>(imf);  // 91 for Nothing, 438 for another object
  return imf.ptr<IQXImf>();
}

DiagramWrappers& wrappers() { return diagramWrappers(); }

// A selected symbol of the diagram with its definition (Nothing when it has none or asking
// for it failed).
struct End {
  qx::com::ObjectRef symbol;
  qx::com::ObjectRef definition;
  QString typeName() const { return itemTypeName(symbol); }
  QString definitionType() const { return itemTypeName(definition); }
  bool hasDefinition() const { return !definition.isNothing(); }
};

qx::com::ObjectRef definitionOf(const qx::com::ObjectRef& symbol) {
  try {
    return wrappers().DefinitionOf(*symbol.get());
  } catch (const qx::com::ComError&) {
    return {};
  }
}

// The symbols of the diagram, read whole, in list order.
QList<qx::com::ObjectRef> allSymbols(const qx::com::ObjectRef& diagram) {
  const qx::com::ObjectRef list = wrappers().GetAllSymbols(*diagram.get());  // held while it is read
  QXObjects& symbols = wrapperOf<QXObjects>(list);
  symbols.ReadAll();
  QList<qx::com::ObjectRef> result;
  const qint32 count = symbols.Count();
  for (qint32 i = 1; i <= count; ++i) result << symbols.Item(i);
  return result;
}

// A symbol of the list; Nothing raises 91, as reading it did.
QObject& symbolObject(const qx::com::ObjectRef& symbol) {
  if (symbol.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *symbol.get();
}

// The 16-bit flags of a symbol: its field 100 is two prefix characters and hexadecimal digits.
qint16 symbolFlags(const qx::com::ObjectRef& symbol) {
  const QString text = itemGetField(symbol, kFlagsField);
  return qx::vb::CInt(QStringLiteral("&H") + text.mid(2));
}

}  // namespace

QString QXUI::LineTypeRequest(qint32 mainWindow, qint32 mode2, const QList<QPair<QString, QString>>& attributes) {
  QString request = QStringLiteral("<picklinetype hwnd=\"") + QString::number(mainWindow) +
                    QStringLiteral("\" mode=\"1\" mode2=\"") + QString::number(mode2) + QStringLiteral("\" ");
  for (const auto& [name, value] : attributes)
    request += name + QStringLiteral("=\"") + EscapeXml(value) + QStringLiteral("\" ");
  return request + QStringLiteral("><Connections/></picklinetype>");
}

void QXUI::HelpMePickALineType() { HelpMePickALineType2(0); }

void QXUI::HelpMePickALineType_GetSelTypes(QString& strType1, QString& strType2) {
  const qx::com::ObjectRef symbolClass =
      metaModelReads().ClassByKey(requireApplicationEncyclopedia().metaModel(), kSymbolClassPosition);
  if (symbolClass.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const qx::com::Ptr<IQXImf> imf = imfInterface();
  const auto typeNameOf = [&](qint32 typeNumber) -> std::optional<QString> {
    if (typeNumber == 0) return std::nullopt;
    // A number the class has no item for is no type: looking it up is the test.
    try {
      const qx::com::ObjectRef item = metaModelReads().ItemByKey(symbolClass, typeNumber);
      if (item.isNothing()) return std::nullopt;
      return metaModelReads().TypeName(item);
    } catch (const qx::com::ComError&) {
      return std::nullopt;
    }
  };
  qint32 selected = imf->QXGetLastSelected();
  int walked = 0;
  while (walked < 2 && selected != kNoMoreSelected) {
    const qint32 type = imf->QXGetSelectedType(selected);
    if (const std::optional<QString> name = typeNameOf(type)) (walked == 0 ? strType2 : strType1) = *name;
    ++walked;
    selected = imf->QXGetPrevSelected(selected);
  }
  if (walked == 1) {
    strType1 = strType2;
    strType2.clear();
  }
}

void QXUI::HelpMePickALineType2(qint16 v_iMode) {
  const qx::com::ObjectRef diagram = requireApplicationEncyclopedia().GetActiveDiagram();
  if (diagram.isNothing()) return;
  QString type1, type2;
  HelpMePickALineType_GetSelTypes(type1, type2);

  const qx::com::Ptr<Application> application = objectModelState().gApplication;
  const auto writeStatus = [&](QString text) {
    if (!application) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    application->WriteStatusLine(text);
  };
  try {
    writeStatus(LocalString(kPickingStatusText));

    qint32 mode = v_iMode;
    QList<QPair<QString, QString>> attributes;
    const auto add = [&](const QString& name, const QString& value) { attributes.append({name, value}); };
    if (mode >= 1 && mode <= 4) {
      std::optional<End> first, second;
      int taken = 0;
      for (const qx::com::ObjectRef& symbol : allSymbols(diagram)) {
        if (taken >= 2) break;
        if (!wrappers().Selected(symbolObject(symbol))) continue;
        const QString name = itemTypeName(symbol);
        if (name == type1) first = End{symbol, definitionOf(symbol)};
        else if (name == type2) second = End{symbol, definitionOf(symbol)};
        else continue;
        ++taken;
      }
      if (first && mode <= 2) {
        add(QStringLiteral("Sym1"), first->typeName());
        if (first->hasDefinition()) add(QStringLiteral("Def1"), first->definitionType());
      } else if (first) {
        if (!second) second = first;
        // Mode 3 describes the ends as they are, mode 4 reversed: Sym2 is then the first end.
        const End& one = mode == 3 ? *first : *second;  // Sym1 and Def1
        const End& two = mode == 3 ? *second : *first;  // Sym2 and Def2
        if (mode == 3) {
          add(QStringLiteral("Sym1"), one.typeName());
          add(QStringLiteral("Sym2"), two.typeName());
        } else {
          add(QStringLiteral("Sym2"), two.typeName());
          add(QStringLiteral("Sym1"), one.typeName());
        }
        if (one.hasDefinition()) add(QStringLiteral("Def1"), one.definitionType());
        if (two.hasDefinition()) add(QStringLiteral("Def2"), two.definitionType());
      }
    } else if (mode >= 5) {
      --mode;
      qint32 n = 0;
      for (const qx::com::ObjectRef& symbol : allSymbols(diagram)) {
        if (!wrappers().Selected(symbolObject(symbol))) continue;
        const qint16 flags = symbolFlags(symbol);
        if (mode == 4 && (flags & 2)) {
          ++n;
          add(QStringLiteral("Sym%1").arg(n), itemTypeName(symbol));
          const qx::com::ObjectRef definition = definitionOf(symbol);
          if (!definition.isNothing()) add(QStringLiteral("Def%1").arg(n), itemTypeName(definition));
        } else if (mode == 5 && (flags & 1)) {
          ++n;
          add(QStringLiteral("Sym%1").arg(n), itemTypeName(symbol));
          const qx::com::ObjectRef definition = definitionOf(symbol);
          if (!definition.isNothing()) {
            if (metaModelReads().RepresentationalType(itemMetaItem(symbol)) == kExplicitRelationship)
              add(QStringLiteral("Def%1").arg(n), itemTypeName(definition));
          }
        }
      }
    }
    // Modes 0 and below, and 7 and above, describe no symbols (7 and above send the mode less one).
    const QString request = LineTypeRequest(windowCalls().MainWindowHandle(), mode, attributes);
    writeStatus(QString());
    QCoreApplication::processEvents();

    const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(kXmlCommandDialogClass);
    const QString answer = qx::com::call(dialog, "ExecuteXmlCommand", {request}).toString();
    if (answer.isEmpty()) return;  // cancelled
    qx::xml::Document doc = qx::xml::Document::create();
    if (!doc.loadXML(answer)) qx::com::raiseError(qx::com::E_INVALIDARG);
    const qx::xml::Node root = doc.documentElement();
    const auto number = [&](const char* name) -> qint16 {
      const QString value = root.getAttribute(QLatin1String(name));
      return value.isNull() ? qint16(0) : qx::vb::CInt(value);
    };
    const qint16 lineType = number("symTypeNum");
    const qint16 subType = number("explicitSubTypeIndex");
    if (lineType == 0) return;
    const qint32 command = qxdesign().iMapTypeSubtype2MenuId(lineType, subType);
    imfInterface()->QXExecuteMenuCommand(command);  // its result is not checked
  } catch (const qx::com::ComError&) {
    qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  } catch (const std::exception&) {
    qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  }
}

}  // namespace qx::main
