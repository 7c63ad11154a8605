/*
 * Lets the user pick one or several texts from a list and keeps the answer for the caller to read
 * once the dialog is hidden. The constructor builds the controls and presets the result to 2. Init
 * must then fill the list and choose the selection mode before the dialog is shown. OK and a
 * double click on an item change the result to 1 and hide the dialog, while Cancel just hides it.
 * The object lives on after hiding, so Result and Value can still be read from it.
 */
#include "utils/windows/frmListSelector.h"

#include "utils/windows/Dlgs.h"
#include "utils/windows/QX_clsMinMaxFlickerFreeForm.h"
#include "utils/windows/UiResources.h"

#include "platform/ui/Pointer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace qx::utils {
namespace {

// Items sort by their text ignoring letter case, as the list view sorts.
class TextItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The tree widget sorts through this operator, so "apple" comes before "Banana", although a
  // plain comparison of character codes would put the capital first.
  bool operator<(const QTreeWidgetItem& other) const override {
    return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
  }
};

}  // namespace

frmListSelector::frmListSelector(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmListSelector"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  lstValues = new QTreeWidget(this);
  lstValues->setObjectName(QStringLiteral("lstValues"));
  lstValues->setColumnCount(1);
  lstValues->setHeaderHidden(true);
  lstValues->setRootIsDecorated(false);
  lstValues->setAllColumnsShowFocus(true);
  lstValues->header()->setStretchLastSection(false);
  // The bar is shown even for a short list, so the column width computed in resizeEvent, which
  // subtracts a scroll bar, holds for any number of items.
  lstValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // An item view receives its mouse events on the viewport, so a filter on the tree widget itself
  // would miss them.
  lstValues->viewport()->installEventFilter(this);
  cmdOK = new QPushButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdOK->resize(qx::ui::pixelsX(1095), qx::ui::pixelsY(375));
  cmdCancel->resize(qx::ui::pixelsX(1095), qx::ui::pixelsY(375));
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    m_lngResult = 1;
    hide();
  });
  // Leaves m_lngResult alone: the preset 2 is what tells the caller that nothing was confirmed.
  connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
  resize(qx::ui::pixelsX(4680), qx::ui::pixelsY(3075));

  // Load.
  m_lngResult = 2;
  FormLanguageSetUp(static_cast<QWidget*>(this));
  // Needs both buttons to exist, as it writes their captions.
  frmListSelector_ConfigureForLocalisation();
}

frmListSelector::~frmListSelector() = default;

void frmListSelector::frmListSelector_ConfigureForLocalisation() {
  cmdOK->setText(localString(41153));
  cmdCancel->setText(localString(41154));
}

// Reads the current selection whatever the result is, so after Cancel it still returns the
// highlighted texts. Check Result first.
QStringList frmListSelector::Value() const {
  QStringList texts;
  for (int i = 0; i < lstValues->topLevelItemCount(); ++i)
    if (lstValues->topLevelItem(i)->isSelected()) texts << lstValues->topLevelItem(i)->text(0);
  return texts;
}

void frmListSelector::Init(const QString& v_strCaption, const QVariant& r_colList,
                           const QString& v_strInitialSelectedValue, bool v_blnMultipleRowSelect,
                           bool v_blnPositionNextToMouse, bool v_blnSorted) {
  if (v_blnPositionNextToMouse) {
    const QPoint p = qx::ui::cursorPosition();
    // Opens 400 twips left of and 600 above the pointer, but not at negative coordinates. At 15
    // twips per pixel, x = 100 gives 1500 - 400 = 1100 twips, and x = 20 gives 300 - 400, raised
    // to 0.
    const double left = std::max(p.x() * qx::ui::twipsPerPixelX() - 400, 0.0);
    const double top = std::max(p.y() * qx::ui::twipsPerPixelY() - 600, 0.0);
    move(qx::ui::pixelsX(left), qx::ui::pixelsY(top));
  }
  setWindowTitle(v_strCaption);
  lstValues->setSelectionMode(v_blnMultipleRowSelect ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
  // Set before the list is filled, so that added items go to their sorted place; unsorted, they
  // keep the order of r_colList.
  lstValues->setSortingEnabled(v_blnSorted);
  if (v_blnSorted) lstValues->sortByColumn(0, Qt::AscendingOrder);
  lstValues->clear();
  for (const QVariant& entry : qx::com::enumerate(r_colList)) {
    const QString text = qx::vb::CStr(entry);
    auto* item = new TextItem(QStringList{text});
    lstValues->addTopLevelItem(item);
    // The item's text is sought inside the initial value, not the other way round: "Red;Blue"
    // preselects both "Red" and "Blue".
    if (qx::vb::InStr(v_strInitialSelectedValue, text) > 0) {
      // Selecting an item from code does not drop the earlier selection, even in single selection
      // mode. Clearing first leaves the last match: with "Redwood" as initial value and the
      // entries "Red", "Redwood", the second stays selected.
      if (!v_blnMultipleRowSelect) lstValues->clearSelection();
      item->setSelected(true);
    }
  }
}

bool frmListSelector::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

// Activation comes again whenever the user returns to the dialog; the flag keeps the size limits
// from being set up twice.
void frmListSelector::Form_Activate() {
  if (m_blnActivated) return;
  m_objMinMax = qx::com::makePtr<QX_clsMinMaxFlickerFreeForm>();
  m_objMinMax->Init(qint32(qx::ui::handleOf(this)), qx::ui::pixelsX(4800), -1, qx::ui::pixelsY(3465), -1);
  m_blnActivated = true;
}

bool frmListSelector::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lstValues->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      // The press that precedes a double click records whether it hit an item, so a double click
      // on the empty area below the items does not confirm. The press itself is passed on and
      // selects as usual.
      m_blnOverItem = lstValues->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint()) != nullptr;
    } else if (e->type() == QEvent::MouseButtonDblClick && m_blnOverItem) {
      m_lngResult = 1;
      hide();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Works in twips from the current client size. At 4680 by 3075 the list gets 4600 by 2670, OK
// starts at 2370 and Cancel at 3505, which leaves 40 twips between the 1095 wide buttons.
void frmListSelector::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const double w = qx::ui::twipsX(width());
  const double h = qx::ui::twipsY(height());
  qx::ui::setTwipsGeometry(lstValues, 40, 30, w - 80, h - 405);
  cmdOK->move(qx::ui::pixelsX(w - 2310), qx::ui::pixelsY(h - 370));
  cmdCancel->move(qx::ui::pixelsX(w - 1175), qx::ui::pixelsY(h - 370));
  // The column fills the list less a scroll bar and two frames.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  lstValues->setColumnWidth(0, std::max(lstValues->width() - (scrollBar + 2 * frame), 0));
}

}  // namespace qx::utils
