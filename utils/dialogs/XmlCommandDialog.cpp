/*
 * Carries out dialog, help, SVG and window requests for other code. RunDialogXml and
 * ExecuteXmlCommand take XML: each parses the text, checks the root element's name, reads
 * attributes, runs a modal Qt dialog and turns the outcome into an XML reply; bad input raises
 * before a dialog is built. The SVG calls go on to svgcommands and the prompts to PromptService,
 * while the window methods start from a numeric handle. The state kept between calls is
 * m_listItems, so list entries have to be added before ShowListDialog.
 */
#include "utils/dialogs/XmlCommandDialog.h"

#include "utils/dialogs/CentringHook.h"
#include "utils/dialogs/CommonDlgReplies.h"
#include "utils/files/SvgCommands.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/Process.h"
#include "platform/ui/WindowHandles.h"

#include "platform/xml/Document.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"

#include <QColor>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qx::utils {
namespace {

const QString kSource = QStringLiteral("XmlCommandDialog");

[[noreturn]] void badCommand(const QString& why) { qx::com::raiseError(qx::com::E_INVALIDARG, why, kSource); }

// 0x00BBGGRR from the six digits red, green, blue.
QColor colourOfDigits(const QString& digits) {
  bool ok = false;
  const quint32 rgb = digits.toUInt(&ok, 16);
  // A wrong length or text that does not parse gives black instead of an error. "FF8000" parses to
  // 0xFF8000 and splits into red 255, green 128, blue 0.
  if (!ok || digits.size() != 6) return QColor(Qt::black);
  return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

}  // namespace

bool XmlCommandDialog::OpenHelp(const QString& commandLine) {
  // The split is just a test that a program is named; what gets started is the whole trimmed line,
  // with its quoting intact.
  const QStringList arguments = qx::win::CommandLineToArgv(commandLine.trimmed());
  if (arguments.isEmpty() || arguments.first().isEmpty()) return false;
  return qx::win::startCommandLine(commandLine.trimmed());
}

qint32 XmlCommandDialog::SvgToMetafile(const QString& sourceFile, const QString& targetFile, qint32 mode,
                                       qint32 reserved) {
  return svgcommands::SvgToMetafile(sourceFile, targetFile, mode, reserved);
}

qint32 XmlCommandDialog::SvgToBitmap(const QString& sourceFile, const QString& targetFile, qint32 mode, qint32 width,
                                     qint32 height, qint32 red, qint32 green, qint32 blue, qint32 reserved) {
  return svgcommands::SvgToBitmap(sourceFile, targetFile, mode, width, height, red, green, blue, reserved);
}

qint32 XmlCommandDialog::SvgSize(const QString& sourceFile, qint32& width, qint32& height) {
  return svgcommands::SvgSize(sourceFile, width, height);
}

void XmlCommandDialog::RunDialogXml(const QString& command, QString& reply, qint32& cancelled) {
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(command)) badCommand(QStringLiteral("The dialog command is not XML."));
  const qx::xml::Node root = doc.documentElement();
  if (root.isNull() || root.nodeName() != QLatin1String("c")) badCommand(QStringLiteral("Unknown dialog command."));

  // A missing or non-numeric hWnd reads as 0. For the centring, exactly "T" counts as true; a
  // small "t" does not.
  QWidget* owner = qx::ui::windowFromHandle(root.getAttribute(QStringLiteral("hWnd")).toInt());
  const bool overOwner = root.getAttribute(QStringLiteral("center")) == QLatin1String("T");
  const QString start = root.getAttribute(QStringLiteral("hrgb"));

  QColorDialog dialog;
  dialog.setObjectName(QStringLiteral("dlgColourPicker"));
  // Uses Qt's own widget dialog, so the object set up here is the window that is shown.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // A null value leaves the dialog's own start colour; malformed text starts it at black through
  // colourOfDigits.
  if (!start.isNull()) dialog.setCurrentColor(colourOfDigits(start));
  installCentringHook(&dialog, owner, overOwner);
  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted) {
    reply.clear();
    cancelled = 1;
    return;
  }
  const QColor c = dialog.selectedColor();
  // Red goes into the lowest byte: 255, 128, 0 becomes 0x000080FF, or 33023. This is the reverse
  // of the digit order in the command, and colourDigits is handed the number in this form.
  const qint32 colour = qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
  reply = QStringLiteral("<c hrgb='") + colourDigits(colour) + QStringLiteral("'/>");
  cancelled = 0;
}

void XmlCommandDialog::GetWindowPlacementBounds(qint32 hwnd, qint32& left, qint32& top, qint32& maxWidth,
                                                qint32& maxHeight) {
  QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(hwnd));
  // Falls back from the window's screen to the primary one, and with no screen at all to a fixed
  // 1024 by 768 area. Left and top can be negative on a screen placed left of or above the primary
  // one.
  QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  left = area.left();
  top = area.top();
  maxWidth = area.width();
  maxHeight = area.height();
}

bool XmlCommandDialog::CheckWindowPlacement(qint32 hwnd, qint32 flags) {
  Q_UNUSED(flags);
  QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(hwnd));
  if (!w) return false;
  // The handle may belong to a child control; it is the top-level window that must be tested and
  // moved.
  w = w->window();
  const QRect frame = w->frameGeometry();
  QScreen* nearest = nullptr;
  qint64 best = -1;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    // Any overlap, even one pixel, counts as visible and ends the check, so the distances matter
    // only when no screen is touched.
    if (area.intersects(frame)) return false;
    const QPoint d = area.center() - frame.center();
    // Squared in 64 bits because an offset of 50000 already gives 2500000000, more than a qint32
    // holds. The square root is not needed to compare distances.
    const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
    // A negative best means that no screen has been measured yet. On a tie the earlier screen is
    // kept.
    if (best < 0 || distance < best) {
      best = distance;
      nearest = screen;
    }
  }
  if (!nearest) return false;
  // For a top-level window, move places the frame, so the title bar lands inside the available
  // area. The size is not changed.
  w->move(nearest->availableGeometry().topLeft());
  return true;
}

void XmlCommandDialog::GDIP_MeasureString(qint32& hdc, qint32& hFont, QString& text, qint32& width,
                                          qint32& height) {
  Q_UNUSED(hFont);
  QWidget* w = qx::ui::windowFromHandle(qx::ui::HWND(hdc));
  if (!w) {
    width = 0;
    height = 0;
    return;
  }
  const QFontMetrics metrics(w->font());
  // The width depends on the text, the height on the font alone: an empty text gives width 0 but a
  // full line height.
  width = metrics.horizontalAdvance(text);
  height = metrics.height();
}

QList<QPair<qint32, QString>> XmlCommandDialog::PickableLineTypes(const QStringList& symbolTypeNames) {
  QList<QPair<qint32, QString>> result;
  qx::engine::Encyclopedia* ency = qx::engine::EngineState::instance().encyclopedia();
  if (!ency) return result;
  const qx::engine::Metamodel& mm = ency->metamodel();
  constexpr qint32 kSymbolClass = 2;
  QList<qint32> ends;
  // A line has two ends, so names after the second are ignored.
  for (const QString& name : symbolTypeNames.mid(0, 2)) {
    const qx::engine::MetaType* t = mm.typeByName(kSymbolClass, name);
    ends << (t ? t->number : -1);  // an unknown type connects to nothing
  }
  if (ends.contains(-1)) return result;  // not even through a rule that takes any type
  // 0 in a rule stands for any type.
  const auto fits = [](qint32 ruleEnd, qint32 end) { return ruleEnd == 0 || ruleEnd == end; };
  for (const qx::engine::MetaType* line : mm.types(kSymbolClass)) {
    if (!line || !line->isLine) continue;
    // With no symbols named, every line type is allowed and its rules are not consulted.
    bool allowed = ends.isEmpty();
    for (const qx::engine::MetaConnectionRule& rule : line->rules) {
      if (allowed) break;
      if (!(rule.when & qx::engine::kWhenSymbols)) continue;
      // Two ends may match a rule in either direction. Take a rule with t1 = 5 and t2 = 0 and the
      // ends 9 and 5: as given, 5 does not fit 9, but swapped, 5 fits 5 and 0 fits 9, so the line
      // is offered.
      if (ends.size() == 1)
        allowed = fits(rule.t1, ends[0]) || fits(rule.t2, ends[0]);
      else
        allowed = (fits(rule.t1, ends[0]) && fits(rule.t2, ends[1])) || (fits(rule.t1, ends[1]) && fits(rule.t2, ends[0]));
    }
    if (allowed) result.append({line->number, line->name});
  }
  return result;
}

QString XmlCommandDialog::ExecuteXmlCommand(const QString& request) {
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(request)) badCommand(QStringLiteral("The dialog command is not XML."));
  const qx::xml::Node root = doc.documentElement();
  if (root.isNull() || root.nodeName() != QLatin1String("picklinetype"))
    badCommand(QStringLiteral("Unknown dialog command."));

  // The symbol types in the order of their numbers: Sym1 is the first end.
  QStringList symbols;
  // Reading stops at the first missing number: with Sym1 and Sym3 but no Sym2, just Sym1 is used.
  for (int n = 1;; ++n) {
    const QString value = root.getAttribute(QStringLiteral("Sym%1").arg(n));
    if (value.isNull()) break;
    symbols << value;
  }
  QWidget* owner = qx::ui::windowFromHandle(root.getAttribute(QStringLiteral("hwnd")).toInt());

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("dlgPickLineType"));
  dialog.setWindowTitle(QStringLiteral("Line Type"));
  // The layout and widgets made with new belong to the dialog and go when it leaves scope.
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("lstLineTypes"));
  for (const auto& [number, name] : PickableLineTypes(symbols)) {
    auto* item = new QListWidgetItem(name, list);
    // The type number travels with the item and is read back for the answer, so the shown name
    // never has to be looked up again.
    item->setData(Qt::UserRole, number);
  }
  // The first entry is chosen in advance so that OK works at once. An empty list has no current
  // item, and even OK then answers with an empty string.
  if (list->count() > 0) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("cmdOK"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  installCentringHook(&dialog, owner, true);

  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted || !list->currentItem()) return {};
  return QStringLiteral("<picklinetype symTypeNum=\"%1\" explicitSubTypeIndex=\"0\"/>")
      .arg(list->currentItem()->data(Qt::UserRole).toInt());
}

qint32 XmlCommandDialog::ShowInputDialog(const QString& caption, const QString& prompt, const QString& initial,
                                         const QString& okText, const QString& cancelText, QString& entered) {
  // The request is filled by position; the last, empty braces stand for the list entries, which an
  // input prompt does not have.
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(
      {qx::ui::PromptRequest::Input, caption, prompt, initial, okText, cancelText, {}});
  if (!answer.confirmed) return 1;
  entered = answer.text;
  return 0;
}

// The entries outlive a ShowListDialog call, so clear them before filling the list for another
// dialog, or the old ones appear again.
void XmlCommandDialog::ClearListItems() { m_listItems.clear(); }

// Entries keep the order in which they were added, and equal texts are not merged; the number
// tells them apart.
void XmlCommandDialog::AddListItem(const QString& text, qint32 number) { m_listItems.append({text, number}); }

qint32 XmlCommandDialog::ShowListDialog(const QString& caption, const QString& prompt, const QString& initial,
                                        qint32 style, const QString& okText, const QString& cancelText,
                                        QString& chosenText, qint32& chosenNumber) {
  Q_UNUSED(style);  // one look only: a plain list
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(
      {qx::ui::PromptRequest::List, caption, prompt, initial, okText, cancelText, m_listItems});
  if (!answer.confirmed) return 1;
  chosenText = answer.text;
  chosenNumber = answer.number;
  return 0;
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::XmlCommandDialog, "XmlCommandDialog.XmlCommandDialog",
                  "{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")
