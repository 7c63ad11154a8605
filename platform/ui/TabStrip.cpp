/*
 * Draws rows of tabs itself and shows the page of the current one below them. The captions and the
 * pages are parallel lists that setTabs grows and shrinks together, and current_ indexes both.
 * Whatever changes the tabs, the row length, the tab height or the widget's size goes through
 * layoutPages, which places all pages in pageRect and shows just one. Painting and mouse hits
 * share tabRect, so a tab is hit where it is drawn.
 */
#include "platform/ui/TabStrip.h"

#include "platform/ui/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>

namespace qx::ui {

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // The first page has to exist from the start, as current_ is 0.
  setTabs(1);
}

void TabStrip::setTabs(qint32 count) {
  count = qMax(1, count);
  while (captions_.size() < count) {
    captions_ << QString();
    auto* page = new QWidget(this);
    page->setVisible(false);
    pages_ << page;
  }
  while (captions_.size() > count) {
    captions_.removeLast();
    delete pages_.takeLast();
  }
  // Losing the current tab moves to the last one left without raising Click: with tab 4 of 5
  // current, setTabs(3) gives tab 2.
  if (current_ >= count) current_ = count - 1;
  layoutPages();
  update();
}

void TabStrip::setTab(qint32 tab) {
  if (tab < 0 || tab >= Tabs() || tab == current_) return;
  const qint32 previous = current_;
  current_ = tab;
  layoutPages();
  update();
  // Raised last, so that a handler that reads Tab gets the new tab and finds its page shown.
  emit Click(previous);
}

void TabStrip::setTabsPerRow(qint32 perRow) {
  perRow = qMax(1, perRow);
  if (perRow == tabsPerRow_) return;
  tabsPerRow_ = perRow;
  layoutPages();
  update();
}

// Rounds up in whole numbers: 7 tabs at 3 per row give (7 + 2) / 3 = 3 rows.
qint32 TabStrip::Rows() const { return (Tabs() + tabsPerRow_ - 1) / tabsPerRow_; }

void TabStrip::setTabHeight(double twips) {
  tabHeight_ = qMax(0.0, twips);
  layoutPages();
  update();
}

QString TabStrip::TabCaption(qint32 tab) const { return tab >= 0 && tab < Tabs() ? captions_[tab] : QString(); }

void TabStrip::put_TabCaption(qint32 tab, const QString& caption) {
  if (tab < 0 || tab >= Tabs()) return;
  captions_[tab] = caption;
  update();
}

QWidget* TabStrip::page(qint32 tab) const { return tab >= 0 && tab < pages_.size() ? pages_[tab] : nullptr; }

// With 3 tabs per row, a strip 300 pixels wide and the height of 375 twips at 96 dpi, tab 4 is in
// row 1, column 1: x 100, y 25, 100 by 25 pixels.
QRect TabStrip::tabRect(qint32 tab) const {
  if (tab < 0 || tab >= Tabs()) return {};
  const int h = pixelsY(tabHeight_);
  const int row = tab / tabsPerRow_;
  const int column = tab % tabsPerRow_;
  const int w = width() / tabsPerRow_;
  return QRect(column * w, row * h, w, h);
}

qint32 TabStrip::tabAt(const QPoint& point) const {
  for (qint32 i = 0; i < Tabs(); ++i)
    if (tabRect(i).contains(point)) return i;
  return -1;
}

QRect TabStrip::pageRect() const {
  const int top = Rows() * pixelsY(tabHeight_);
  return QRect(0, top, width(), qMax(0, height() - top));
}

void TabStrip::layoutPages() {
  const QRect area = pageRect();
  for (qint32 i = 0; i < pages_.size(); ++i) {
    pages_[i]->setGeometry(area);
    // Hidden pages take their controls out of the focus chain.
    pages_[i]->setVisible(i == current_);
  }
}

void TabStrip::resizeEvent(QResizeEvent*) { layoutPages(); }

void TabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const qint32 tab = tabAt(event->position().toPoint());
    if (tab >= 0) setTab(tab);
  }
  QWidget::mousePressEvent(event);
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (qint32 i = 0; i < Tabs(); ++i) {
    QStyleOptionTab option;
    option.initFrom(this);
    option.rect = tabRect(i);
    option.text = captions_[i];
    option.shape = QTabBar::RoundedNorth;
    if (i == current_) option.state |= QStyle::State_Selected;
    else option.state &= ~QStyle::State_Selected;
    style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
  }
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = pageRect();
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace qx::ui
