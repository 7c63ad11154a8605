/*
 * Shows the properties of one selected definition, diagram or symbol, in an external property
 * editor or, with the gOldPropertyGrid option, in a read-only grid built here. ChangeDetail is the
 * centre: it hides all views, opens the item by id, then either calls BuildLegacyGrid or puts the
 * item's data into the editor and refreshes it. It also keeps the item's id, name and type for the
 * editor's event handlers, which reopen, rename or list references for that item. Messages for no
 * item or a failed read go to a text box that shares the same area.
 */
#include "main/browser/FDetail.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/browser/BrowserCalls.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/imf/IQXImf.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/gfx/ShownText.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/ControlExtender.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/vb/Conversions.h"

#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTime>

#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kPaneTypeProperties = 1;
// Below this width or height the child views keep their last geometry.
constexpr qint32 kMinimumInner = 50;
// Upper bound for the attribute loop of the legacy grid; attributes that are read but not shown
// count towards it too.
constexpr qint32 kMaxAttributes = 255;
constexpr qint32 kAttributeTextMax = 65535;
// These are bare result codes; ChangeDetail compares errors with them through imfError, so 107 is
// matched as the object error base + 4203 and 18 as the base + 4114.
constexpr int kImfBadId = 18;
constexpr int kImfNoPermission = 107;
// The link ids are given to the grid in BuildLegacyGrid and tested in
// PropertyGrid1_CommandLinkClick, so both places depend on the two values being different.
constexpr qint32 kLinkOpen = 100;
constexpr qint32 kLinkReferencedBy = 101;
// A single bit within EditFlags, to be tested with a mask and not by equality.
constexpr qint32 kEditFlagInvisible = 32;

// The engine's failures arrive as object errors: base + 4096 + the IMF result code.
int imfError(int code) { return int(qx::com::objectErrorBase) + 4096 + code; }

// The Encyclopedia the main Application hands out (its Encyclopedia); 91 for Nothing, as a call
// on it.
qx::com::Ptr<Encyclopedia> applicationEncyclopedia() {
  const qx::com::Ptr<Encyclopedia> ency = requireMainApplication().encyclopedia().ptr<Encyclopedia>();
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return ency;
}

// A field of the item shown: a definition (class 3), a diagram (1) or a symbol (any other).
QString itemField(qint32 lngClass, const qx::com::ObjectRef& item, qint32 field) {
  if (lngClass == 3) return wrapperOf<Definition>(item).GetField(field);
  if (lngClass == 1) return wrapperOf<Diagram>(item).GetField(field);
  return wrapperOf<Symbol>(item).GetField(field);
}

}  // namespace

// Keeps the reference to the picture; only Nothing clears the widget at once.
void FDetailImage::setPicture(const qx::com::ObjectRef& p) {
  m_picture = p;
  if (p.isNothing()) clear();
}

// Builds both the text box and the grid in either mode, but creates the external editor only when
// the old grid is not asked for. In legacy mode m_ctlPropertyEdit and m_editor therefore stay
// empty, which is why other methods test legacy() or the pointer first.
FDetail::FDetail(QWidget* parent)
    : QWidget(parent),
      m_rtf(new QPlainTextEdit(this)),
      m_grid(new qx::ui::PropertyGrid(this)),
      m_frame(new QFrame(this)),
      m_image(new FDetailImage(m_frame)) {
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FDetail"));
  m_rtf->setObjectName(QStringLiteral("ctlRTF"));
  m_rtf->setReadOnly(true);
  m_grid->setObjectName(QStringLiteral("PropertyGrid1"));
  m_grid->hide();
  m_frame->setObjectName(QStringLiteral("Frame1"));
  m_frame->hide();
  m_image->setObjectName(QStringLiteral("ctlImage"));
  connect(m_grid, &qx::ui::PropertyGrid::CommandLinkClick, this,
          [this](qint32 id) { PropertyGrid1_CommandLinkClick(id); });

  // Form_Load.
  qx::com::ignoreComError([this] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  });
  SetFormCaption();
  LoadGridLanguageResource();
  if (legacy()) {
    m_grid->Clear();
  } else {
    m_ctlPropertyEdit = qx::ui::Controls::Add(QStringLiteral("QXPropertyEditor.QXPropertyEditor"),
                                              QStringLiteral("xmlprops"), this);
    m_editor = m_ctlPropertyEdit->object();
    // The prefix given here is the one the handlers further down carry in their names, so a change
    // to one side has to be made on the other.
    m_editorEvents = qx::com::connectEvents(m_editor.get(), this, QStringLiteral("QXPropertyEditEvents_"));
  }
}

FDetail::~FDetail() {
  // The events are cut off first, so that the editor cannot call a handler while the form is being
  // taken down.
  m_editorEvents.disconnect();
  Form_Unload();
}

QWidget* NewDetailForm() { return new FDetail; }

QObject* FDetail::propertyGrid1() const { return m_grid; }
QObject* FDetail::frame1() const { return m_frame; }
QObject* FDetail::ctlRTF() const { return m_rtf; }
QObject* FDetail::propertyEditor() const { return m_ctlPropertyEdit.data(); }
QObject* FDetail::ctlImage() const { return m_image; }

bool FDetail::legacy() const { return commandLineOptions().gOldPropertyGrid; }

void FDetail::SetFormCaption() {
  qx::com::ignoreComError([this] { setWindowTitle(LocalString(13)); });
}

// Works out the name of a language library from the Locale setting and stores only the resulting
// path. A failure leaves m_gridResourceFile as it was and is reported only under gQAReporting.
void FDetail::LoadGridLanguageResource() {
  try {
    QVariant value = QString();
    qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                  {QStringLiteral("Locale"), qx::com::byRef(value), 3, QStringLiteral("Modelhall")});
    // Only the first three characters count: a setting of "407" gives a file name ending in
    // "Resource407.dll", and an empty setting falls back to "409".
    QString locale = value.toString().left(3);
    if (locale.isEmpty()) locale = QStringLiteral("409");
    const QString library = QStringLiteral("SuitePro.Resource") + locale + QStringLiteral(".dll");
    qx::com::Ptr<qx::com::Object> files = FileUtilsObject();
    const QString folder = qx::com::call(files, "QX_File_AddSlashIfNeeded",
                                         {qx::com::call(files, "QX_File_GetFolderLocation",
                                                        {qint32(qx::ui::handleOf(this)), 260, true})})
                               .toString();
    // The grid keeps its own texts: the library is named for the locale, never loaded.
    m_gridResourceFile = folder + library;
  } catch (const qx::com::ComError&) {
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("Unable to set the requested language for the property grid"));
  }
}

void FDetail::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// Gives the text box and the active property view the same full area. They can overlap because
// ChangeDetail hides them all before it shows one.
void FDetail::Form_Resize() {
  try {
    if (isMinimized() || width() < kMinimumInner || height() < kMinimumInner) return;
    m_rtf->setGeometry(0, 0, width(), height());
    if (legacy()) m_grid->setGeometry(0, 0, width(), height());
    else if (m_ctlPropertyEdit) m_ctlPropertyEdit->Move(0, 0, width(), height());
  } catch (const qx::com::ComError&) {
  }
}

void FDetail::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}

// Runs from closeEvent and again from the destructor; m_unloaded makes the second run do nothing,
// so a pane opened in the meantime is not marked as closed.
void FDetail::Form_Unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  CommandBarsState& s = commandBarsState();
  if (s.gPropertiesPaneOpen) s.gPropertiesPaneOpen = false;
}

void FDetail::showEditor(bool visible) {
  if (legacy()) m_grid->setVisible(visible);
  else if (m_ctlPropertyEdit) m_ctlPropertyEdit->setVisible(visible);
}

// Raises error 91 when there is no dock. The pane returned may still be null, so callers test it
// before use, and they also guard against the error.
qx::ui::DockingPane* FDetail::propertiesPane() {
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return dock->GetPaneByID(dock->FindLastPaneByType(kPaneTypeProperties));
}

// Id 0 shows a fixed text, -1 only clears the editor's selection, and any other negative id leaves
// all views hidden. A positive id is opened according to its class: 3 is a definition, 1 a
// diagram, and anything else a symbol on the current diagram.
void FDetail::ChangeDetail(qint32 lngClass, qint32 lngType, qint32 lngDDID) {
  ProgramState& s = state();
  Encyclopedia& ency = requireOpenEncyclopedia();
  // The flag belongs to the shared encyclopedia, so its value is remembered here and put back on
  // both the success and the failure path below.
  const bool wasReadOnly = ency.openObjectsAsReadOnly();

  // Hiding everything first means that each early return below shows only what its own branch
  // turns on.
  m_frame->hide();
  m_rtf->hide();
  showEditor(false);
  m_image->setPicture(qx::com::ObjectRef());

  if (lngDDID <= 0) {
    // No item (a diagram not stored yet, none selected): the title names none either.
    qx::com::ignoreComError([&] {
      if (qx::ui::DockingPane* pane = propertiesPane()) pane->setTitle(LocalString(265));
    });
  }
  if (lngDDID == 0) {
    m_rtf->setPlainText(LocalString(602));
    m_rtf->show();
    return;
  }
  if (lngDDID == -1) {
    // Passing -1 on makes the editor drop the previous item, even though it is hidden now.
    if (!legacy() && m_editor) qx::com::put(m_editor.get(), "SelectedId", -1);
    return;
  }
  if (lngDDID < 0) return;

  qx::com::ObjectRef item;
  try {
    // Read-only opening applies just to the lookup that follows.
    ency.setOpenObjectsAsReadOnly(true);
    qint32 id = lngDDID;
    if (lngClass == 3) {
      item = ency.GetDefinitionById(id);
    } else if (lngClass == 1) {
      item = ency.GetDiagramById(id);
    } else {
      item = wrapperOf<Diagram>(ency.GetCurrentDiagram()).GetSymbolById(id);
    }
  } catch (const qx::com::ComError& e) {
    // A missing permission and an unknown id each have their own message.
    if (e.number() == imfError(kImfNoPermission)) m_rtf->setPlainText(LocalString(277));
    else if (e.number() == imfError(kImfBadId)) m_rtf->setPlainText(LocalString(278));
    // Restoring is guarded here so that a second failure cannot keep the message from being shown.
    qx::com::ignoreComError([&] { ency.setOpenObjectsAsReadOnly(wasReadOnly); });
    m_rtf->show();
    return;
  }
  try {
    ency.setOpenObjectsAsReadOnly(wasReadOnly);
  } catch (const qx::com::ComError&) {
    // The message joins three texts with the id, class and type. For id 42, class 3 and type 5 the
    // numbers appear in the order 42, 3, 5.
    m_rtf->setPlainText(LocalString(129) + QString::number(lngDDID) + LocalString(130) + QString::number(lngClass) +
                        LocalString(131) + QString::number(lngType));
    m_rtf->show();
    return;
  }

  // From here on a failing step is skipped and the next one runs.
  if (legacy()) {
    // Only a definition is handed over; for a diagram or symbol the grid gets Nothing and still
    // shows the id. The return also means that the members for the editor's handlers are not set
    // in legacy mode.
    BuildLegacyGrid(lngClass == 3 ? item : qx::com::ObjectRef(), lngDDID);
    return;
  }
  qx::ui::DockingPane* pane = nullptr;
  qx::com::ignoreComError([&] { pane = propertiesPane(); });
  // The field numbers for name and type differ by class: 7 and 8 for a definition, 18 and 20 for a
  // diagram, 23 and 81 for a symbol.
  const qint32 nameField = lngClass == 3 ? 7 : lngClass == 1 ? 18 : 23;
  const qint32 typeField = lngClass == 3 ? 8 : lngClass == 1 ? 20 : 81;
  qx::com::ignoreComError([&] { m_strItemName = itemField(lngClass, item, nameField); });
  qx::com::ignoreComError([&] { m_strItemType = itemField(lngClass, item, typeField); });
  // QXPropertyEditEvents_DoUpdateAfterRename looks the item up again by this id.
  m_lngItemId = lngDDID;

  bool bidirectional = false;
  qx::com::ignoreComError([&] { bidirectional = qxdesign().bIsBiDirectionalLanguageVersion() != 0; });
  if (bidirectional) {
    qx::com::ignoreComError([&] {
      qint32 diagramHandle = 0, symbolHandle = 0;
      // The inner guard lets the work go on when there is no current diagram or the item is not a
      // symbol on it. A handle then stays 0, and the else branch below decides without a symbol
      // style.
      qx::com::ignoreComError([&] {
        const qx::com::ObjectRef current = ency.GetCurrentDiagram();
        Diagram& diagram = wrapperOf<Diagram>(current);
        diagramHandle = diagram.Handle();
        symbolHandle = wrapperOf<Symbol>(diagram.GetSymbolById(lngDDID)).Handle();
      });
      const auto rightToLeft = [this](qint32 code) {
        // The call gets a writable, terminated buffer whose size includes the terminator, so "abc"
        // is passed with size 4. The name is then read back up to the first zero byte, so any
        // change made in the buffer ends up in m_strItemName.
        QByteArray text = m_strItemName.toUtf8();
        text.append('\0');
        const bool rtl = qxdesign().bIsRightToLeftTextDir(text.data(), qint32(text.size()), code) != 0;
        m_strItemName = QString::fromUtf8(text.constData());
        return rtl;
      };
      bool rtl = false;
      if (diagramHandle && symbolHandle) {
        QVariant rc = 0;
        QVariant style = QString();
        qx::com::call(s.gServicesEngine.get(), "GetSymbolStyle",
                      {diagramHandle, symbolHandle, qx::com::byRef(style), qx::com::byRef(rc)});
        // A non-zero code means that no style is available; the direction then stays left to right
        // and the name is not touched.
        if (qx::vb::CLng(rc) == 0) {
          QVariant direction = QString();
          qx::com::ignoreComError([&] {
            const qx::com::Ptr<qx::com::Object> bag =
                qx::com::createObject(QStringLiteral("{3E0506E4-4878-11D6-A190-005004618DB2}"));
            qx::com::call(bag, "GetParam", {style, QStringLiteral("TextDirection"), qx::com::byRef(direction)});
          });
          const QString d = direction.toString();
          // CONTEXTUAL gives 3 and RTL gives 2. Everything else gives 1, including an empty value
          // left by a failed read of the parameter.
          rtl = rightToLeft(d == u"CONTEXTUAL" ? 3 : d == u"RTL" ? 2 : 1);
        }
      } else {
        rtl = rightToLeft(0);
      }
      if (rtl) {
        requireMainApplication().ConvertFromLeftToRight(m_strItemName);
      }
      qx::com::put(m_editor.get(), "IsRtlDirection", rtl);
    });
  }

  // The title comes after the direction block because that block may rewrite m_strItemName.
  if (pane)
    qx::com::ignoreComError([&] {
      // The name is cut before the title takes it: the type and the pane's name stay in view.
      pane->setTitle(qx::gfx::shownText(m_strItemName) + QStringLiteral(" (") + m_strItemType + QStringLiteral(") - ") +
                     LocalString(348));
    });

  QObject* editor = m_editor.get();
  // Each value is put under its own guard, so one that the editor rejects does not hold back the
  // rest.
  qx::com::ignoreComError([&] { qx::com::put(editor, "Encyclopedia", qx::com::toVariant(qx::com::ObjectRef(objectModelState().gEncyclopedia))); });
  qx::com::ignoreComError([&] { qx::com::put(editor, "SelectedId", lngDDID); });
  qx::com::ignoreComError([&] { qx::com::put(editor, "SaveEnabled", browserState().gDetailEditable); });
  qx::com::ignoreComError([&] { qx::com::put(editor, "ApplyEnabled", browserState().gDetailEditable); });
  qx::com::ignoreComError([&] { qx::com::put(editor, "dClass", lngClass); });
  qx::com::ignoreComError([&] { qx::com::put(editor, "dType", lngType); });
  qx::com::ignoreComError([&] {
    const qx::com::ObjectRef diagram = applicationEncyclopedia()->GetCurrentDiagram();
    if (diagram.isNothing()) return;  // no diagram window: the editor keeps its value
    qx::com::put(editor, "ContainingDiagram", wrapperOf<Diagram>(diagram).ddId());
  });
  qx::com::ignoreComError([&] { qx::com::put(editor, "bIsBrowserReadOnly", commandsState().gOpenReadOnly); });
  // The definition read above is still open: the editor reads it through the same handle
  // rather than reading the item (a name of any length) once more.
  if (lngClass == 3)
    qx::com::ignoreComError([&] { qx::com::put(editor, "OpenDefinitionHandle", wrapperOf<Definition>(item).Handle()); });
  // Refresh comes after all the puts, so that the editor works with the complete set of values for
  // the new item.
  qx::com::ignoreComError([&] { qx::com::call(editor, "Refresh"); });
  // The editor was hidden at the start and appears only now, when it has been filled.
  qx::com::ignoreComError([&] { m_ctlPropertyEdit->setVisible(true); });
}

// Replaces the item by a plain message. If a step raises, for example because there is no dock,
// the remaining steps are skipped but the text box is still shown.
void FDetail::ClearDetail(const QString& strText) {
  try {
    m_frame->hide();
    showEditor(false);
    if (qx::ui::DockingPane* pane = propertiesPane()) pane->setTitle(LocalString(265));
    // This call hides the text box, so the show() at the end has to come after it.
    ChangeDetail(-1, -1, -1);
    m_rtf->setPlainText(strText);
  } catch (const qx::com::ComError&) {
    // The text box shows what it held.
  }
  m_rtf->show();
}

// Refreshes only while the properties pane is visible. It raises error 91 without a dock, and the
// handler that calls it catches that.
void FDetail::RefreshPropertyEditor() {
  if (legacy()) return;
  QXDockSystem* dock = mainWindowCalls().MainDock();
  if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const qint32 id = dock->FindLastPaneByType(kPaneTypeProperties);
  if (dock->IsPaneVisible(id)) qx::com::call(m_editor.get(), "Refresh");
}

// ---- the editor's events ----------------------------------------------------------------

void FDetail::QXPropertyEditEvents_DoUpdateAfterRename() {
  // Declared outside the try block so that the flag can still be set after a failure; it is null
  // if the encyclopedia could not be obtained.
  qx::com::Ptr<Encyclopedia> ency;
  try {
    ency = applicationEncyclopedia();
    ency->setOpenObjectsAsReadOnly(true);
    qint32 id = m_lngItemId;
    const qx::com::ObjectRef definition = ency->GetDefinitionById(id);
    const QString name = wrapperOf<Definition>(definition).name();
    // The new name is read from the definition, while the type is the one ChangeDetail stored, as
    // a rename leaves it alone.
    if (qx::ui::DockingPane* pane = propertiesPane())
      pane->setTitle(name + QStringLiteral(" (") + m_strItemType + QStringLiteral(") - ") + LocalString(348));
  } catch (const qx::com::ComError&) {
    // The title stays as it was.
  }
  qx::com::ignoreComError([&] {
    if (ency) ency->setOpenObjectsAsReadOnly(false);
  });
}

void FDetail::QXPropertyEditEvents_DoAdvancedEdit() {
  try {
    // The class comes from the editor itself: 1 opens the diagram attributes, 2 the symbol dialog,
    // and any other value the definition editor.
    const qint32 itemClass = qx::vb::CLng(qx::com::get(m_editor.get(), "dClass"));
    if (itemClass == 1) {
      qxdesign().EditDiagramAttributes(qint32(qx::ui::handleOf(this)));
      RefreshPropertyEditor();  // the grid shows what the dialog changed
    } else if (itemClass == 2) {
      qxdesign().StartQXEditDialog(qx::vb::CLng(qx::com::get(m_editor.get(), "SelectedId")));
      RefreshPropertyEditor();
    } else {
      const qint32 id = qx::vb::CLng(qx::com::get(m_editor.get(), "SelectedId"));
      if (id <= 0) return;
      const bool readOnly = commandsState().gOpenReadOnly;
      const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
      // The second argument is -1 for read-only and 0 for editing. The reminder follows only a
      // result of 0 outside read-only mode.
      const qint32 rc = imf->QXEditDefinition(id, readOnly ? -1 : 0);
      if (rc == 0 && !commandsState().gOpenReadOnly)
        browserCalls().WorkReferenceReminder();
    }
  } catch (const qx::com::ComError&) {
    // Ends silently.
  }
}

void FDetail::QXPropertyEditEvents_DoReferencedBy() {
  try {
    const qint32 id = qx::vb::CLng(qx::com::get(m_editor.get(), "SelectedId"));
    // The id is the editor's current selection, while the name is the one ChangeDetail stored.
    newQXUI()->ShowBrowserReferencedBy(id, m_strItemName, true);
  } catch (const qx::com::ComError&) {
  }
}

// ---- the legacy grid ---------------------------------------------------------------------

QString FDetail::FormatDateText(const QString& text) {
  try {
    const QDate date(qx::vb::CInt(text.mid(0, 4)), qx::vb::CInt(text.mid(4, 2)), qx::vb::CInt(text.mid(6, 2)));
    if (!date.isValid()) return {};
    return QLocale::system().toString(date, QLocale::ShortFormat);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

// Expects hours, minutes and seconds as two digits each: "134502" is read as 13:45:02, while
// "246000" is no valid time and gives an empty string.
QString FDetail::FormatTimeText(const QString& text) {
  try {
    const QTime time(qx::vb::CInt(text.mid(0, 2)), qx::vb::CInt(text.mid(2, 2)), qx::vb::CInt(text.mid(4, 2)));
    if (!time.isValid()) return {};
    return QLocale::system().toString(time, QLocale::LongFormat);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

// Finds the label for an attribute through the definition's metamodel entry. An empty result tells
// BuildLegacyGrid to leave the attribute out; it stands for an unknown property, a failed lookup
// or one flagged invisible.
QString FDetail::GetAttributeLabel(const qx::com::ObjectRef& definition, const QString& name) {
  qx::com::ObjectRef property;
  try {
    const qx::com::ObjectRef metaItem = wrapperOf<Definition>(definition).MetaItem();
    property = qx::com::toObjectRef(wrapperOf<MetaItem>(metaItem).MetaProperties()->Item(name));
  } catch (const qx::com::ComError&) {
    return {};
  }
  if (property.isNothing()) return {};
  try {
    // Only bit 32 matters: flags of 33 hide the attribute, flags of 31 do not.
    if (wrapperOf<MetaProperty>(property).EditFlags() & kEditFlagInvisible) return {};
  } catch (const qx::com::ComError&) {
    return {};
  }
  const QString label = wrapperOf<MetaProperty>(property).Label();
  // A property without a label is shown under its own name, since an empty string would hide it.
  return label.isEmpty() ? name : label;
}

// Fills three categories between BeginUpdate and EndUpdate: fixed fields first, then attributes
// sorted by name, then three more fixed fields. The token from BeginUpdate has to be handed back
// to EndUpdate.
void FDetail::BuildLegacyGrid(const qx::com::ObjectRef& definition, qint32 id) {
  ProgramState& s = state();
  QString previous;
  qint32 count = 0;
  Form_Resize();
  const qint32 token = m_grid->BeginUpdate();
  m_grid->Clear();
  const int first = m_grid->AddCategory(LocalString(263));
  const int second = m_grid->AddCategory(LocalString(264));
  const int third = m_grid->AddCategory(LocalString(265));

  // A field that cannot be read gives an empty value, so its row is still added.
  const auto field = [&](qint32 number) {
    QString value;
    qx::com::ignoreComError([&] { value = wrapperOf<Definition>(definition).GetField(number); });
    return value;
  };
  // Every row goes through here and becomes read-only, with its value repeated as the description.
  // The index is returned so that the caller can set further properties on the row.
  const auto add = [&](int category, qx::ui::PropertyGrid::ItemKind kind, const QString& title, const QVariant& value) {
    const int index = m_grid->AddItem(category, kind, title, value);
    qx::ui::PropertyGrid::Item& item = m_grid->item(category, index);
    item.readOnly = true;
    item.description = value.toString();
    return index;
  };
  add(first, qx::ui::PropertyGrid::ItemText, LocalString(266), field(7));
  add(first, qx::ui::PropertyGrid::ItemNumber, LocalString(267), id);
  add(first, qx::ui::PropertyGrid::ItemText, LocalString(268), field(6));
  add(first, qx::ui::PropertyGrid::ItemText, LocalString(269), field(8));
  add(first, qx::ui::PropertyGrid::ItemText, LocalString(270), field(0));
  add(first, qx::ui::PropertyGrid::ItemText, LocalString(271), field(5));

  // The lists hold localised attribute names and are compared with the raw name from the engine,
  // not with the label shown.
  const QString firstCategoryName = LocalString(55503);
  QStringList dates, times, furtherSecond;
  for (qint32 n : {55888, 55822, 55889, 55890}) dates << LocalString(n);
  for (qint32 n : {55891, 55823, 55892, 55893}) times << LocalString(n);
  for (qint32 n = 55894; n <= 55897; ++n) furtherSecond << LocalString(n);

  qint32 handle = 0;
  qx::com::ignoreComError([&] { handle = wrapperOf<Definition>(definition).Handle(); });
  // Walks the attributes by name: each turn passes the previous name and receives the next one,
  // starting from an empty name.
  for (;;) {
    if (count >= kMaxAttributes) break;
    QVariant h = handle, name = QString(), value = QString(), editType = 0, editLength = 0, key = 0;
    qint32 rc = -1;
    try {
      rc = qx::vb::CLng(qx::com::call(s.gImfEngine.get(), "QXFindAttrNameAndValueExt",
                                      {qx::com::byRef(h), previous, qx::com::byRef(name), kAttributeTextMax,
                                       qx::com::byRef(value), kAttributeTextMax, s.gDetailKnownOnly ? 1 : 0,
                                       s.gDetailFormatted ? 1 : 0, qx::com::byRef(editType),
                                       qx::com::byRef(editLength), qx::com::byRef(key)}));
    } catch (const qx::com::ComError&) {
      rc = -1;
    }
    // Any non-zero code ends the walk, whether it comes from the engine or is the -1 set after an
    // error.
    if (rc != 0) break;
    ++count;
    // This must happen before the continue below; otherwise a skipped attribute would be asked for
    // again until the limit is reached.
    previous = name.toString();
    // With gDetailKnownOnly the label decides whether the attribute appears; without it the raw
    // name is shown.
    const QString shown = s.gDetailKnownOnly ? GetAttributeLabel(definition, previous) : previous;
    if (shown.isEmpty() || shown.startsWith(u'~')) continue;
    const QString text = value.toString();
    if (previous == firstCategoryName) {
      add(first, qx::ui::PropertyGrid::ItemText, shown, text);
    } else if (dates.contains(previous)) {
      add(second, qx::ui::PropertyGrid::ItemText, shown, FormatDateText(text));
    } else if (times.contains(previous)) {
      add(second, qx::ui::PropertyGrid::ItemText, shown, FormatTimeText(text));
    } else if (furtherSecond.contains(previous)) {
      add(second, qx::ui::PropertyGrid::ItemText, shown, text);
    } else {
      // Whatever is in none of the lists lands in the third category, where long text may take
      // several lines and key attributes are marked.
      const int index = add(third, qx::ui::PropertyGrid::ItemText, shown, text);
      qx::ui::PropertyGrid::Item& item = m_grid->item(third, index);
      item.multiLine = true;
      item.key = qx::vb::CLng(key) == 1;
    }
  }
  // Added after the loop, so these rows stand below the date and time attributes in the second
  // category.
  add(second, qx::ui::PropertyGrid::ItemText, LocalString(272), field(10));
  add(second, qx::ui::PropertyGrid::ItemText, LocalString(273), field(11));
  add(second, qx::ui::PropertyGrid::ItemText, LocalString(274), field(3));
  m_grid->Expand(first);
  m_grid->Expand(second);
  m_grid->Expand(third);
  m_grid->show();
  m_grid->AddCommandLink(LocalString(275), kLinkOpen);
  m_grid->AddCommandLink(LocalString(276), kLinkReferencedBy);
  m_grid->EndUpdate(token);
}

void FDetail::PropertyGrid1_CommandLinkClick(qint32 linkId) {
  try {
    // The grid keeps no separate id, so the row is found by its title. The text numbers used here
    // must match those in BuildLegacyGrid.
    const qx::ui::PropertyGrid::Item* idItem = m_grid->FindItem(LocalString(267));
    if (!idItem) return;
    qint32 id = qx::vb::CLng(idItem->value);
    if (id <= 0) return;
    if (linkId == kLinkOpen) {
      const qx::ui::PropertyGrid::Item* kind = m_grid->FindItem(LocalString(268));
      const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
      // The row titled with text 268 tells diagrams apart: if its value equals text 43621 the id
      // is opened as a diagram, otherwise as a definition.
      if (kind && kind->value.toString() == LocalString(43621)) {
        qint32 diagramId = id, handle = 0;
        imf->QXOpenDiagram(diagramId, handle);
      } else {
        imf->QXEditDefinition(id, 0);
      }
    } else if (linkId == kLinkReferencedBy) {
      const qx::ui::PropertyGrid::Item* name = m_grid->FindItem(LocalString(266));
      // A missing name row gives an empty name and does not stop the call.
      newQXUI()->ShowBrowserReferencedBy(id, name ? name->value.toString() : QString(), true);
    }
  } catch (const qx::com::ComError&) {
  }
}

}  // namespace qx::main
