#pragma once
// A tabbed dialog strip with several rows of tabs: `Tabs` tabs, TabsPerRow of them in each row,
// one page per tab that holds the tab's controls. Only the current tab's page is shown, so the
// controls of the other pages are out of the tab order. Clicking a tab makes it current and
// raises Click with the tab that was current before (setting `Tab` in code raises it too when
// the tab changes). Lengths are in twips, as the forms lay themselves out.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qx::ui {

class TabStrip : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qint32 Tabs READ Tabs WRITE setTabs)
  Q_PROPERTY(qint32 Tab READ Tab WRITE setTab)
  Q_PROPERTY(qint32 TabsPerRow READ TabsPerRow WRITE setTabsPerRow)
  Q_PROPERTY(qint32 Rows READ Rows)
  Q_PROPERTY(double TabHeight READ TabHeight WRITE setTabHeight)

 public:
  explicit TabStrip(QWidget* parent = nullptr);

  qint32 Tabs() const { return qint32(captions_.size()); }
  // Adds empty tabs or removes the last ones (with their pages); at least one tab stays.
  void setTabs(qint32 count);
  qint32 Tab() const { return current_; }
  // Makes a tab current (out-of-range values are ignored); raises Click when it changes.
  void setTab(qint32 tab);
  qint32 TabsPerRow() const { return tabsPerRow_; }
  void setTabsPerRow(qint32 perRow);
  // The number of tab rows: the tabs divided by the tabs per row, rounded up.
  qint32 Rows() const;
  double TabHeight() const { return tabHeight_; }
  void setTabHeight(double twips);

  Q_INVOKABLE QString TabCaption(qint32 tab) const;
  Q_INVOKABLE void put_TabCaption(qint32 tab, const QString& caption);

  // The page that holds tab i's controls (null for no such tab).
  QWidget* page(qint32 tab) const;
  // The tab drawn at a point of the strip, or -1.
  qint32 tabAt(const QPoint& point) const;
  // Where a tab is drawn, in pixels of the strip.
  QRect tabRect(qint32 tab) const;
  // The page area below the rows of tabs, in pixels of the strip.
  QRect pageRect() const;

 signals:
  void Click(qint32 previousTab);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutPages();

  QStringList captions_;
  QList<QWidget*> pages_;
  qint32 current_ = 0;
  qint32 tabsPerRow_ = 3;
  double tabHeight_ = 375;
};

}  // namespace qx::ui
