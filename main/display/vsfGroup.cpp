/*
 * Shows a grid with a band above it, where column headers dragged in become boxes that group the
 * grid's rows. A press on a header makes a box and a group entry at once; the box then holds the
 * mouse, and its press, move, release and key events run through the owner's box handlers, which
 * decide between sorting, regrouping, moving a column and ungrouping. Changes to the grouping end
 * in ArrangeBand(true): it orders the groups by their boxes' left edges, sorts the rows through
 * ApplySortOrder and rebuilds the header rows in Regroup. Groups, sort keys and hidden columns are
 * remembered by column key, because column positions change with each regrouping. Box positions
 * are kept in twips and turned into pixels for Qt.
 */
#include "main/display/vsfGroup.h"

#include "main/display/DisplayCalls.h"
#include "main/display/modGridUtils.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProductFonts.h"

#include "platform/ui/Beep.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/Twips.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/vb/Conversions.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>
#include <utility>

namespace qx::main {

using qx::ui::Grid;

namespace {

constexpr qint32 kStatusTwoColumns = 804;      // at least two columns stay visible
constexpr qint32 kHeaderRowColour = qint32(0x8000000Fu);  // the system's 3-D face colour
constexpr qint16 kKeyEscape = 27;
// A press that moves the mouse by more than this (twips, on either axis) is a drag.
constexpr double kDragThreshold = 100;
const QString kDesignHelpMessage = QStringLiteral(" Drag a column header here to group by that column. ");

// The pictures of an image list, under a grid image-list handle so that grid columns can name
// it: picture i for the cell value i.
quint32 makeImageList(bool optionButtons) {
  qx::com::Ptr<qx::ui::ImageManager> list = qx::com::makePtr<qx::ui::ImageManager>();
  const QSize size = optionButtons ? QSize(32, 16) : QSize(16, 16);
  // Option buttons: off, on, off disabled, on disabled. Merge changes: one colour per kind.
  const QColor changeColours[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed, Qt::darkGray};
  for (int i = 0; i < 4; ++i) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (optionButtons) {
      // The picture number carries two facts: 2 and 3 are grey, odd numbers have the dot. So 3 is
      // on and disabled.
      const QColor ink = i >= 2 ? Qt::gray : Qt::black;
      p.setPen(ink);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(9.5, 1.5, 13, 13));
      if (i % 2 == 1) {
        p.setBrush(ink);
        p.drawEllipse(QRectF(13, 5, 6, 6));
      }
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(changeColours[i]);
      p.drawRect(QRectF(3, 3, 10, 10));
    }
    list->Icons()->addImage(i, image);
  }
  return quint32(Grid::addImageList(list->Icons()));
}

QFont fontOf(const QVariant& font, const QFont& fallback) {
  QFont f;
  // A failed conversion returns the fallback, so a half-filled f is never handed out.
  return qx::ui::StdFont::fromVariant(font, f) ? f : fallback;
}

// The place of a key in a list of keys, which match ignoring case as a collection's keys do.
qsizetype indexOfKey(const QStringList& keys, const QString& key) {
  // The first match wins, and -1 stands for no match; callers use the place directly to remove the
  // key.
  for (qsizetype i = 0; i < keys.size(); ++i)
    if (keys[i].compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}
bool containsKey(const QStringList& keys, const QString& key) { return indexOfKey(keys, key) >= 0; }

// Drawing off for a stretch of work and on again at its end, also when the work fails.
class DrawingOff {
 public:
  // Copying is ruled out, so each switch-off is matched by exactly one switch-on.
  explicit DrawingOff(Grid* grid) : m_grid(grid) { m_grid->setRedraw(false); }
  ~DrawingOff() { m_grid->setRedraw(true); }
  DrawingOff(const DrawingOff&) = delete;
  DrawingOff& operator=(const DrawingOff&) = delete;

 private:
  Grid* m_grid;
};

// Runs a mouse or key handler from Qt's event delivery, where an error may not pass.
template <class F>
void handleEvent(const char* what, F&& handler) {
  // A ComError is reported under the event's name and ends here; other exception types are not
  // caught.
  try {
    handler();
  } catch (const qx::com::ComError& e) {
    qx::com::reportEventError(QString::fromLatin1(what), e);
  }
}

}  // namespace

// ---- life ----

vsfGroup::vsfGroup(QWidget* parent) : QWidget(parent) {
  auto grid = qx::com::makePtr<Grid>();
  // The view is the way to the grid from here on: grid() asks it each time.
  m_fg = new qx::ui::GridView(grid.get(), this);
  m_fg->setObjectName(QStringLiteral("fg"));
  Grid* g = grid.get();
  // The grid as the control lays it out: no fixed column (the grouped columns stand first),
  // header rows above their rows, the outline bar and resizing of rows and columns.
  g->setFixedCols(0);
  g->setProperty("SubtotalPosition", 1);
  g->setProperty("OutlineBar", 1);
  g->setProperty("AllowUserResizing", 3);

  m_optionButtonImages = makeImageList(true);
  m_changeImages = makeImageList(false);

  // The template box (index 0) stays hidden; every band box is a new one.
  auto* templateBox = new vsfGroupBox(this, 0);
  // The tag 0 would also fit the first group, but groupOfBox compares the box index as well, and
  // band boxes are numbered from 1, so the template is never taken for a group.
  templateBox->tag = QStringLiteral("0");
  templateBox->QWidget::setFont(g->qfont());
  templateBox->height = headerHeight();
  templateBox->hide();
  m_picGroup.insert(0, templateBox);

  using qx::com::connectEvent;
  // BeforeMouseDown is the one grid event the control acts on, and its cancel flag keeps a press
  // from the grid. The others below are only passed on as the control's own signals.
  connectEvent(g, &Grid::BeforeMouseDown, this,
               [this](qint16 button, qint16 shift, float x, float y, bool& cancel) {
                 fgBeforeMouseDown(button, shift, x, y, cancel);
               });
  connectEvent(g, &Grid::Click, this, [this] { emit Click(); });
  connectEvent(g, &Grid::MouseMove, this,
               [this](qint16& button, qint16& shift, float& x, float& y) { emit MouseMove(button, shift, x, y); });
  connectEvent(g, &Grid::DblClick, this, [this] { emit DblClick(); });
  connectEvent(g, &Grid::KeyUp, this, [this](qint16& key, qint16& shift) { emit KeyUp(key, shift); });
  connectEvent(g, &Grid::MouseUp, this,
               [this](qint16& button, qint16& shift, float& x, float& y) { emit MouseUp(button, shift, x, y); });
  connectEvent(g, &Grid::SelChange, this, [this] { emit SelChange(); });

  // Qt holds back the resize event of a widget that is not shown yet, so the band is arranged by
  // an explicit call after the size is set.
  qx::ui::setTwipsGeometry(this, 0, 0, 4965, 4635);
  ArrangeBand(false);
}

vsfGroup::~vsfGroup() {
  // The grid class holds image lists by handle for all grids, so the two made by this control have
  // to be taken out again here.
  Grid::removeImageList(qint32(m_optionButtonImages));
  Grid::removeImageList(qint32(m_changeImages));
}

Grid* vsfGroup::grid() const { return m_fg->grid(); }

void vsfGroup::InitProperties() { setHelpMessage(kDesignHelpMessage); }

void vsfGroup::ReadProperties(const qx::ui::PropertyBag& bag) {
  // A saved value that does not read as text leaves the band's text as it is.
  const QVariant value = bag.ReadProperty(QStringLiteral("HelpMessage"), QString());
  if (value.canConvert<QString>()) setHelpMessage(value.toString());
}

void vsfGroup::WriteProperties(qx::ui::PropertyBag& bag) const {
  bag.WriteProperty(QStringLiteral("HelpMessage"), m_helpMessage);
}

void vsfGroup::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  try {
    // This runs at every show, so font and language are set anew each time the control reappears.
    // Both steps share one try block: an error while making the font also skips the language call.
    const qx::com::ObjectRef font = CreateProductFont();
    QFont f;
    if (font.get() && qx::ui::StdFont::fromVariant(qx::com::toVariant(font), f)) QWidget::setFont(f);
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the control works without it.
  }
}

void vsfGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size moves the band and the grid but leaves the rows' order and header rows alone, hence
  // false.
  handleEvent("Resize", [&] { ArrangeBand(false); });
}

// ---- geometry ----

double vsfGroup::headerHeight() const {
  const Grid* g = grid();
  // Without rows, or with a negative height for row 0, the default row height counts instead; that
  // one comes in pixels and is turned into twips.
  const qint32 own = g->Rows() > 0 ? g->RowHeight(0) : -1;
  return own >= 0 ? double(own) : qx::ui::twipsY(g->defaultRowHeightPixels());
}

double vsfGroup::bandHeight() const {
  const double h = headerHeight();
  const int n = GroupCount();
  // Each group after the first adds half a header height, the step by which ArrangeBand lowers
  // each next box. With h = 300 the band is 600 high for no group or one, 750 for two and 900 for
  // three.
  return n <= 1 ? 2 * h : 2 * h + (n - 1) * h / 2;
}

double vsfGroup::insideWidth() const { return qx::ui::twipsX(width()); }
double vsfGroup::insideHeight() const { return qx::ui::twipsY(height()); }
// Read back from the view's pixel position instead of bandHeight(), from which it can differ by
// rounding. The limit on dragging and the test for a drop use this same value, so they agree on
// the edge.
double vsfGroup::gridTop() const { return qx::ui::twipsY(m_fg->y()); }

void vsfGroup::moveBox(vsfGroupBox* box, double left, double top) {
  // The exact twips stay in the box beside the rounded pixel geometry; ordering and dragging
  // calculate with them, so rounding does not add up over many moves.
  box->left = left;
  box->top = top;
  qx::ui::setTwipsGeometry(box, left, top, box->width, box->height);
}

vsfGroupBox* vsfGroup::groupBox(int group) const {
  // Null for a group number out of range. ArrangeBand uses the result unchecked, so every entry in
  // m_groups must have its box in m_picGroup.
  return group >= 0 && group < m_groups.size() ? m_picGroup.value(m_groups[group].Box) : nullptr;
}

int vsfGroup::groupOfBox(const vsfGroupBox* box) const {
  if (!box) return -1;
  bool ok = false;
  const int i = box->tag.toInt(&ok);
  // The tag alone is not enough: after a removal it can name a place now held by another group.
  // Comparing the box index turns such a stale tag into -1.
  return ok && i >= 0 && i < m_groups.size() && m_groups[i].Box == box->index() ? i : -1;
}

int vsfGroup::firstShownColumn(int from) const {
  const Grid* g = grid();
  // A negative start counts as 0, and -1 comes back when every column from there on is hidden.
  for (int c = std::max(0, from); c < g->Cols(); ++c)
    if (!g->ColHidden(c)) return c;
  return -1;
}

QString vsfGroup::groupCaption(int group) const {
  const Grid* g = grid();
  // The column is found by key because a new group's column has not been moved to the front yet
  // when its box is first measured and painted.
  const int col = g->ColIndex(groupKey(group));
  return col >= 0 && g->Rows() > 0 ? g->TextMatrix(0, col) : QString();
}

qint32 vsfGroup::imageListHandle(bool optionButtons) const {
  return qint32(optionButtons ? m_optionButtonImages : m_changeImages);
}

// ---- band arrangement and regrouping ----

void vsfGroup::ArrangeBand(bool regroup) {
  const double h = headerHeight();
  const double band = bandHeight();
  // When the control is lower than its band, the grid gets height 0 and not a negative one.
  qx::ui::setTwipsGeometry(m_fg, 0, band, insideWidth(), std::max(0.0, insideHeight() - band));

  m_bandLines.clear();
  // Groups in the order of their boxes' left edges; equal edges keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < m_groups.size(); ++i) {
      // This is how a drag along the band reorders groups: left edges 100, 900, 400 become 100,
      // 400, 900. The comparison must stay strict, or two equal edges would be swapped for ever.
      if (groupBox(i)->left > groupBox(i + 1)->left) {
        m_groups.swapItemsAt(i, i + 1);
        swapped = true;
      }
    }
  }
  // The tags must follow the new order before anything calls groupOfBox, which reads the group
  // number from them.
  for (int i = 0; i < m_groups.size(); ++i) groupBox(i)->tag = QString::number(i);

  const double px = qx::ui::twipsPerPixelX(), py = qx::ui::twipsPerPixelY();
  // The boxes form a staircase. With h = 300 and a first box 1200 wide, that box stands at 150,
  // 150 and the next at 150 + 1200 + 100 = 1450, 300. The elbow between them runs at height 500
  // from 1450 back to 1250, then up to one pixel short of 450.
  double x = h / 2, y = h / 2;
  for (int i = 0; i < m_groups.size(); ++i) {
    vsfGroupBox* box = groupBox(i);
    moveBox(box, x, y);
    y += h / 2;
    x += box->width + h / 3;
    if (i + 1 < m_groups.size()) {
      // An elbow from the next box back under this one.
      m_bandLines << BandLine{x, y + 2 * h / 3, x - 2 * h / 3, y + 2 * h / 3};
      m_bandLines << BandLine{x - 2 * h / 3, y + 2 * h / 3, x - 2 * h / 3, y + h / 2 - py};
    }
    // The right and bottom edges lie one pixel inside the box. These lines are painted on the
    // control beneath the box, so a box being dragged leaves the frame of its old place in view.
    const double l = box->left, t = box->top, r = box->left + box->width - px, b = box->top + box->height - py;
    m_bandLines << BandLine{l, t, r, t} << BandLine{r, t, r, b} << BandLine{r, b, l, b} << BandLine{l, b, l, t};
  }
  for (vsfGroupBox* box : std::as_const(m_picGroup)) box->update();
  update();
  if (regroup) {
    // The rows sort in the band's order before the header rows go in: a group added, moved or
    // removed changes which runs of rows belong together.
    if (!m_groups.isEmpty()) ApplySortOrder();
    Regroup();
    // The boxes read caption and sort arrow from the grid as they paint, so they are painted again
    // now that the columns have moved.
    for (vsfGroupBox* box : std::as_const(m_picGroup)) box->update();
  }
}

void vsfGroup::Regroup() {
  Grid* g = grid();
  const int n = GroupCount();
  DrawingOff off(g);
  // Going up from 0, each move shifts only columns at place i or later, so those already placed
  // stay. Groups 2C, 0C over columns 0C 1C 2C 3C give 2C 0C 1C 3C.
  for (int i = 0; i < n; ++i) g->put_ColPosition(g->ColIndex(m_groups[i].Key), i);
  for (int c = 0; c < n; ++c) g->put_ColHidden(c, true);
  // A column that has just left the band is still hidden from its time as a group, so everything
  // beyond the groups is shown again, except what the caller hid through put_ColHidden.
  for (int c = n; c < g->Cols(); ++c)
    if (!containsKey(m_hiddenColumnKeys, g->ColKey(c))) g->put_ColHidden(c, false);
  if (g->Row() >= 0 && g->Cols() > 0) g->Select(g->Row(), 0, g->Row(), g->Cols() - 1);
  // The old header rows go first, or the calls below would add a second set. This also runs
  // without groups, so that ungrouping the last column clears its header rows.
  g->GroupRows(1);
  if (n > 0) {
    const QVariant missing;
    for (int i = 0; i < n; ++i)
      g->GroupRows(0, i, missing, missing, kHeaderRowColour, missing, missing, missing, missing, true);
    g->Outline(n - 1);
    // The grouped columns are hidden, so the outline and the header rows' words need the first
    // column that is still shown.
    const int shown = firstShownColumn(n);
    if (shown >= 0) g->setProperty("OutlineCol", shown);

    // Per group: whether its column shows option-button or merge-change images.
    QList<int> imageKind(n, 0);
    // The kind is found by comparing the column's image list with this control's two handles: 1
    // for option buttons, 2 for merge changes, 0 for plain text.
    for (int i = 0; i < n; ++i) {
      const qint32 list = g->ColImageList(g->ColIndex(m_groups[i].Key));
      imageKind[i] = list == imageListHandle(true) ? 1 : (list == imageListHandle(false) ? 2 : 0);
    }
    for (int r = 1; r < g->Rows(); ++r) {
      if (!g->IsSubTotal(r)) continue;
      QString s = g->shownText(r, 0);
      const int level = g->RowOutlineLevel(r);
      const int kind = level >= 0 && level < n ? imageKind[level] : 0;
      qint32 v = 0;
      if (kind != 0) {
        // Val reads the number at the start of the text and gives 0 when there is none. The result
        // picks both the words and the picture.
        v = qint32(std::lround(qx::vb::Val(s)));
        s = kind == 1 ? displayCalls().OptionButtonColumnCaption(v) : displayCalls().MergeChangeColumnCaption(v);
      }
      // Column n may itself be hidden, and then the words belong further right: with one group and
      // column 1 hidden, shown is 2. When shown equals n, the text set here is overwritten at
      // once.
      g->put_TextMatrix(r, n, QString());
      if (shown >= 0) {
        g->put_TextMatrix(r, shown, s);
        g->put_Cell(qx::ui::CellAlignment, r, shown, r, shown, 1);
        // The group's picture beside its words.
        if (kind != 0) g->setCellPicture(r, shown, imageListHandle(kind == 1), v);
      }
    }
    // Sized once the header rows carry their values: the grid draws no text past a cell's edge.
    g->AutoSize(n);
  }
  g->setProperty("OutlineDisplay", 6);
}

void vsfGroup::SetGroupSort(qint32 col, bool keepDirection) {
  Grid* g = grid();
  const QString key = g->ColKey(col);
  qint32 old = 0;
  const qsizetype at = indexOfKey(m_sortKeys, key);
  if (at >= 0) {
    // The old direction counts only for a column already among the sort keys; for one that is not,
    // old stays 0 and sorting starts at 1.
    old = g->ColSort(col);
    m_sortKeys.removeAt(at);
  }
  if (m_sortKeys.isEmpty()) {
    m_sortKeys.append(key);
  } else {
    const int n = GroupCount();
    // The key goes in front of the other ungrouped keys. With groups A, B and keys A, B, D, C,
    // choosing C gives A, C, B, D, which ApplySortOrder turns into A, B, C, D.
    m_sortKeys.insert(n >= 1 && n <= m_sortKeys.size() ? n - 1 : 0, key);
  }
  // Without keepDirection 1 becomes 2 and anything else becomes 1. With it, only an unsorted
  // column is changed, since a group has to have some order.
  if (!keepDirection)
    g->put_ColSort(col, old == 1 ? 2 : 1);
  else if (old == 0)
    g->put_ColSort(col, 1);
  ApplySortOrder();
}

void vsfGroup::ApplySortOrder() {
  Grid* g = grid();
  // The grouped columns sort first, outermost first, so that an inner group sorts within its
  // outer one; the other sort keys follow in their order.
  QStringList keys;
  for (const GroupEntry& group : std::as_const(m_groups)) keys << group.Key;
  for (const QString& key : std::as_const(m_sortKeys))
    if (!containsKey(keys, key)) keys << key;
  // Writing the merged list back keeps the grouped keys at its front, which the insert position in
  // SetGroupSort relies on.
  m_sortKeys = keys;
  QStringList remembered;
  // The sort needs its key columns leftmost, first key first, so the present order is noted to be
  // restored afterwards. Columns are found again by key, so each one needs a key of its own.
  for (int c = 0; c < g->Cols(); ++c) remembered << g->ColKey(c);
  // The grid sorts the rows between two group header rows as a block of their own; the rows are
  // sorted as a whole (the regrouping that follows every sort adds the header rows again), and
  // over all rows rather than a range the user selected.
  g->GroupRows(1);
  if (g->Row() >= 0 && g->Cols() > 0) g->Select(g->Row(), 0, g->Row(), g->Cols() - 1);
  int position = 0;
  for (const QString& key : std::as_const(m_sortKeys)) {
    const int c = g->ColIndex(key);
    if (c >= 0) g->put_ColPosition(c, position++);  // keys of columns no longer there are skipped
  }
  g->setSort(10);
  // Restoring from the left never disturbs a column already put back. If 2C was moved ahead of 0C
  // 1C, the order goes from 2C 0C 1C to 0C 2C 1C and then to 0C 1C 2C.
  for (int i = 0; i < remembered.size(); ++i) {
    const int c = g->ColIndex(remembered[i]);
    if (c >= 0 && c != i) g->put_ColPosition(c, i);
  }
}

void vsfGroup::RemoveGroupBox(int index) {
  vsfGroupBox* box = m_picGroup.value(index);
  if (!box) return;
  const int i = box->tag.toInt();
  // Later groups move up a place and their tags are out of date until ArrangeBand writes them
  // again. A header box still being dragged stands last, so removing it leaves the other tags
  // right.
  if (i >= 0 && i < m_groups.size()) m_groups.removeAt(i);
  if (m_groups.isEmpty()) grid()->Outline(1);
  // The capture ends before the box is hidden, so that mouse events do not keep going to a box
  // about to be deleted.
  if (qx::ui::captureWindow() == box) qx::ui::releaseCapture();
  box->hide();
  // The template stays in the map, because setGridFont looks it up there without a check.
  if (index != 0) {
    m_picGroup.remove(index);
    box->deleteLater();  // it may be handling the event that removes it
  }
}

void vsfGroup::Update(bool KeepCollapsed) {
  Grid* g = grid();
  QList<qint32> collapsed;
  if (KeepCollapsed) {
    // The states are noted by row number before the header rows are rebuilt, so they fit as long
    // as the regrouping puts the header rows back in the same places.
    collapsed.resize(g->Rows());
    for (int r = 1; r < g->Rows(); ++r) collapsed[r] = g->IsCollapsed(r);
  }
  ArrangeBand(true);
  if (KeepCollapsed) {
    // Header rows beyond the old last row keep the state the regrouping gave them.
    for (int r = 1; r < g->Rows() && r < collapsed.size(); ++r)
      if (g->IsSubTotal(r)) g->put_IsCollapsed(r, collapsed[r]);
  }
}

// ---- grouping-aware members ----

void vsfGroup::setHelpMessage(const QString& text) {
  m_helpMessage = text;
  // Nothing moves for a new text, but ArrangeBand ends by asking for a repaint, which shows it.
  ArrangeBand(false);
}

bool vsfGroup::IsGroup(const QString& Key) const {
  for (const GroupEntry& group : m_groups)
    if (group.Key == Key) return true;
  return false;
}

qint32 vsfGroup::Cols() const { return grid()->Cols(); }

void vsfGroup::setCols(qint32 n) {
  Grid* g = grid();
  g->setCols(n);
  // Grouping, sorting and hiding all find columns by key, so a column without one gets its number
  // and a C: column 3 becomes 3C. Existing keys stay.
  for (int c = 0; c < g->Cols(); ++c)
    if (g->ColKey(c).isEmpty()) g->put_ColKey(c, QString::number(c) + QLatin1Char('C'));
}

QString vsfGroup::ColKey(qint32 col) const { return grid()->ColKey(col); }

void vsfGroup::put_ColKey(qint32 col, const QString& key) {
  if (key.isEmpty()) return;
  const QString old = grid()->ColKey(col);
  // The group entry takes the new key together with the column, since Regroup looks the column up
  // by the entry's key. An empty key is refused above.
  for (GroupEntry& group : m_groups) {
    if (group.Key == old) {
      group.Key = key;
      break;
    }
  }
  grid()->put_ColKey(col, key);
}

// This tells what the caller asked for, not what the grid shows: a column hidden only because it
// is grouped answers false.
bool vsfGroup::ColHidden(qint32 col) const { return containsKey(m_hiddenColumnKeys, grid()->ColKey(col)); }

void vsfGroup::put_ColHidden(qint32 col, bool hidden) {
  Grid* g = grid();
  int visible = 0;
  // The grid's own state is counted, so grouped columns do not count as visible. With two visible
  // columns one can still be hidden; with one the request is refused and the status line says why.
  for (int c = 0; c < g->Cols(); ++c) visible += g->ColHidden(c) ? 0 : 1;
  if (hidden && visible < 2) {
    displayCalls().WriteStatusLine(LocalString(kStatusTwoColumns));
    return;
  }
  g->put_ColHidden(col, hidden);
  const QString key = g->ColKey(col);
  if (key.isEmpty()) return;
  // The list changes only when the state does, so a key hidden twice is entered once.
  const qsizetype at = indexOfKey(m_hiddenColumnKeys, key);
  if (at >= 0 && !hidden) m_hiddenColumnKeys.removeAt(at);
  if (at < 0 && hidden) m_hiddenColumnKeys.append(key);
}

QVariant vsfGroup::Font() const { return grid()->Font(); }

void vsfGroup::setGridFont(const QVariant& font) {
  grid()->setFont(font);
  m_picGroup.value(0)->QWidget::setFont(fontOf(font, grid()->qfont()));
}

bool vsfGroup::ColImageList_OptionButtons(qint32 col) const {
  return grid()->ColImageList(col) == imageListHandle(true);
}
void vsfGroup::put_ColImageList_OptionButtons(qint32 col, bool on) {
  // A column holds one image-list handle, so option buttons and merge changes exclude each other:
  // turning one on replaces the other, and turning either off clears whichever is set.
  grid()->put_ColImageList(col, on ? imageListHandle(true) : 0);
}
bool vsfGroup::ColImageList_MergeChanges(qint32 col) const {
  return grid()->ColImageList(col) == imageListHandle(false);
}
void vsfGroup::put_ColImageList_MergeChanges(qint32 col, bool on) {
  grid()->put_ColImageList(col, on ? imageListHandle(false) : 0);
}

// ---- filters ----

void vsfGroup::FilterBySelection() { GridFilterBySelection(grid(), 1); }
void vsfGroup::FilterExcludeSelection() { GridFilterBySelection(grid(), 2); }
void vsfGroup::FilterRemove() { GridRemoveFilter(grid()); }

// ---- members passed to the grid ----

qint32 vsfGroup::colWidth(qint32 col) const { return grid()->ColWidth(col); }
void vsfGroup::put_colWidth(qint32 col, qint32 width) { grid()->put_ColWidth(col, width); }
void vsfGroup::Clear(const QVariant& where, const QVariant& what) { grid()->Clear(where, what); }
qint32 vsfGroup::rows() const { return grid()->Rows(); }
void vsfGroup::setrows(qint32 n) { grid()->setRows(n); }
qint32 vsfGroup::BackColorAlternate() const { return grid()->BackColorAlternate(); }
void vsfGroup::setBackColorAlternate(qint32 colour) { grid()->setBackColorAlternate(colour); }
QString vsfGroup::TextMatrix(qint32 row, qint32 col) const { return grid()->TextMatrix(row, col); }
void vsfGroup::put_TextMatrix(qint32 row, qint32 col, const QString& text) { grid()->put_TextMatrix(row, col, text); }
QString vsfGroup::ColFormat(qint32 col) const { return grid()->ColFormat(col); }
void vsfGroup::put_ColFormat(qint32 col, const QString& format) { grid()->put_ColFormat(col, format); }
qint16 vsfGroup::FixedAlignment(qint32 col) const { return qint16(grid()->FixedAlignment(col)); }
void vsfGroup::put_FixedAlignment(qint32 col, qint16 alignment) { grid()->put_FixedAlignment(col, alignment); }
qint32 vsfGroup::ColSort(qint32 col) const { return grid()->ColSort(col); }
void vsfGroup::put_ColSort(qint32 col, qint32 order) { grid()->put_ColSort(col, order); }
void vsfGroup::put_Sort(qint32 code) { grid()->setSort(code); }

QVariant vsfGroup::Cell(qint32 setting, qint32 row1, qint32 col1, qint32 row2, qint32 col2) const {
  // An end below 1 means the start again, so 3, 2, 0, 0 is the single cell in row 3, column 2.
  return grid()->Cell(setting, row1, col1, row2 < 1 ? row1 : row2, col2 < 1 ? col1 : col2);
}
void vsfGroup::put_Cell(qint32 setting, qint32 row1, qint32 col1, qint32 row2, qint32 col2, const QVariant& value) {
  grid()->put_Cell(setting, row1, col1, row2 < 1 ? row1 : row2, col2 < 1 ? col1 : col2, value);
}
void vsfGroup::put_Cell(qint32 setting, qint32 row1, qint32 col1, const QVariant& value) {
  put_Cell(setting, row1, col1, 0, 0, value);
}

// Drawing on is reported as -1, Basic's value for true; the setter below takes any value but 0 as
// on.
qint32 vsfGroup::Redraw() const { return grid()->Redraw() ? -1 : 0; }
void vsfGroup::setRedraw(qint32 redraw) { grid()->setRedraw(redraw != 0); }
bool vsfGroup::RowIsVisible(qint32 row) const { return grid()->RowIsVisible(row); }
qint32 vsfGroup::ColIndex(const QString& key) const { return grid()->ColIndex(key); }
qint32 vsfGroup::SelectedRows() const { return grid()->SelectedRows(); }
qint32 vsfGroup::Selectedindex(qint32 index) const {
  return qx::com::call(static_cast<QObject*>(grid()), "Selectedindex", {index}).toInt();
}
qint32 vsfGroup::MouseRow() const { return grid()->MouseRow(); }
qint32 vsfGroup::MouseCol() const { return grid()->MouseCol(); }
QString vsfGroup::ToolTipText() const { return grid()->ToolTipText(); }
void vsfGroup::setToolTipText(const QString& text) { grid()->setToolTipText(text); }
void vsfGroup::SaveGrid(const QString& fileName, qint32 kind, const QVariant& options) {
  grid()->SaveGrid(fileName, kind, options);
}
void vsfGroup::PrintGrid(const QVariant& docName, const QVariant& showDialog, const QVariant& orientation,
                         const QVariant& marginH, const QVariant& marginV) {
  grid()->PrintGrid(docName.toString(), showDialog, orientation, marginH, marginV);
}
qint32 vsfGroup::RightMargin() const { return qx::com::get(static_cast<QObject*>(grid()), "RightMargin").toInt(); }
void vsfGroup::setRightMargin(qint32 margin) { qx::com::put(static_cast<QObject*>(grid()), "RightMargin", margin); }
qint32 vsfGroup::ColDataType(qint32 col) const { return grid()->ColDataType(col); }
void vsfGroup::put_ColDataType(qint32 col, qint32 type) { grid()->put_ColDataType(col, type); }
qint32 vsfGroup::SelectedRow(qint32 index) const { return grid()->SelectedRow(index); }
qint32 vsfGroup::FixedRows() const { return grid()->FixedRows(); }
void vsfGroup::setFixedRows(qint32 n) { grid()->setFixedRows(n); }
void vsfGroup::Autosize(qint32 col, const QVariant& col2, const QVariant& equal, const QVariant& extraSpace) {
  grid()->AutoSize(col, col2, equal, extraSpace);
}
void vsfGroup::ColPosition(qint32 col, const QVariant& position) {
  grid()->put_ColPosition(col, qx::com::convertTo(position, QMetaType::fromType<qint32>()).toInt());
}
void vsfGroup::Select_GROUPCTRL(qint32 row1, qint32 col1, qint32 row2, qint32 col2) {
  grid()->Select(row1, col1, row2, col2);
}
void vsfGroup::put_CellPictureAlignment(qint32 alignment) { grid()->setProperty("CellPictureAlignment", alignment); }
void vsfGroup::put_ColAlignment(qint32 col, qint32 alignment) { grid()->put_ColAlignment(col, alignment); }
bool vsfGroup::IsSubTotal(qint32 row) const { return grid()->IsSubTotal(row); }
void vsfGroup::put_IsSubTotal(qint32 row, bool on) { grid()->put_IsSubTotal(row, on); }
qint16 vsfGroup::RowOutlineLevel(qint32 row) const { return qint16(grid()->RowOutlineLevel(row)); }
void vsfGroup::put_RowOutlineLevel(qint32 row, qint16 level) { grid()->put_RowOutlineLevel(row, level); }
bool vsfGroup::IsSelected(qint32 row) const { return grid()->IsSelected(row); }
void vsfGroup::put_IsSelected(qint32 row, bool on) { grid()->put_IsSelected(row, on); }
qint32 vsfGroup::ColPos(qint32 col) const { return grid()->ColPos(col); }
qint32 vsfGroup::MousePointer() const { return grid()->MousePointer(); }
void vsfGroup::setMousePointer(qint32 pointer) { grid()->setMousePointer(pointer); }
qint32 vsfGroup::ColIndent(qint32 col) const { return grid()->ColIndent(col); }
void vsfGroup::put_ColIndent(qint32 col, qint32 indent) { grid()->put_ColIndent(col, indent); }

// ---- mouse handling ----

void vsfGroup::fgBeforeMouseDown(qint16 button, qint16 shift, float x, float y, bool& cancel) {
  Grid* g = grid();
  if (button != 1 || shift != 0 || g->MouseRow() != 0) return;
  // One column must stay shown beside the groups and the hidden ones. Five columns allow four
  // groups, or three when one is hidden. Past the limit cancel stays false, so the grid handles
  // the press as its own.
  if (GroupCount() >= g->Cols() - 1 - m_hiddenColumnKeys.size()) return;
  const int col = g->MouseCol();
  if (col < 0) return;
  const QString key = g->ColKey(col);
  if (IsGroup(key)) {
    cancel = true;
    qx::ui::beep();
    return;
  }
  const int n = GroupCount();
  ++m_boxIndexCounter;
  auto* box = new vsfGroupBox(this, m_boxIndexCounter);
  m_picGroup.insert(m_boxIndexCounter, box);
  // The group exists from the press on, before any drag, because the caption, the tag and the
  // later drop all look it up. The grid itself is not regrouped until the release.
  m_groups.append({m_boxIndexCounter, key});
  box->tag = QString::number(n);

  const double h = headerHeight();
  box->QWidget::setFont(g->qfont());
  // The two header heights added to the caption leave room for the sort arrow: a caption of 600
  // twips with h = 300 gives a box 1200 wide.
  box->width = qx::ui::twipsX(QFontMetrics(box->font()).horizontalAdvance(groupCaption(n))) + 2 * h;
  box->height = 1.1 * h;
  moveBox(box, g->ColPos(col), gridTop());
  box->raise();

  // Both origins at -1 mark a box that has no place in the band yet; Escape then removes it and
  // boxClick ignores it.
  m_originLeft = m_originTop = -1;
  m_mouseIsDown = true;
  // Counting as a drag from the start makes a plain header click end as a drop on its own column,
  // which flips that column's sort.
  m_dragMoved = true;
  m_escaped = false;
  // The press comes in the grid's coordinates and is turned into the box's, as boxMouseMove
  // expects: at 1500 over a column starting at 1200 the grab point is 300.
  m_grabX = x - box->left;
  m_grabY = gridTop() + y - box->top;

  cancel = true;
  box->show();
  box->update();
  // Qt lets only a visible widget grab the mouse, so the box is shown first. The focus is what
  // brings Escape to it.
  qx::ui::setCapture(box);
  box->setFocus(Qt::MouseFocusReason);
}

void vsfGroup::boxMouseDown(int index, qint16 button, qint16, float x, float y) {
  vsfGroupBox* box = m_picGroup.value(index);
  if (!box || button != 1) return;
  m_mouseIsDown = true;
  m_dragMoved = false;
  m_escaped = false;
  m_grabX = x;
  m_grabY = y;
  box->raise();
  // The starting place is kept for Escape, which moves the box back there.
  m_originLeft = box->left;
  m_originTop = box->top;
}

void vsfGroup::boxMouseMove(int index, qint16, qint16, float x, float y) {
  vsfGroupBox* box = m_picGroup.value(index);
  if (!box || !m_mouseIsDown) return;
  // Exactly 100 twips is still a click: from 200 to 300 nothing happens, 301 starts the drag. Once
  // set, the flag stays, even when the mouse returns to where it was pressed.
  if (!m_dragMoved && (std::abs(x - m_grabX) > kDragThreshold || std::abs(y - m_grabY) > kDragThreshold))
    m_dragMoved = true;
  if (!m_dragMoved) return;
  // The coordinates are relative to the box, which moves along with the mouse. At left 1000,
  // grabbed at 200, a move to 350 puts it at 1150, where the same mouse position reads 200 again.
  double left = box->left + x - m_grabX, top = box->top + y - m_grabY;
  left = std::max(0.0, left);
  top = std::max(0.0, top);
  left = std::min(left, insideWidth() - box->width);
  top = std::min(top, insideHeight() - box->height);
  // The box's top stops at the grid's edge while the mouse may go on below it. That is why the
  // drop is judged by the mouse's height and not by the box's.
  top = std::min(top, gridTop());
  moveBox(box, left, top);
}

void vsfGroup::boxMouseUp(int index, qint16, qint16, float x, float y) {
  vsfGroupBox* box = m_picGroup.value(index);
  // Without a drag nothing is done here; the click that follows the release is left to boxClick.
  if (box && m_dragMoved) {
    Grid* g = grid();
    DrawingOff off(g);
    const int group = groupOfBox(box);
    const int col = g->ColIndex(groupKey(group));
    // After Escape the box is back in its place, and that is where it is dropped.
    const double dropY = box->top + (m_escaped ? 0.0 : y);
    // A drop exactly on the edge still belongs to the band. With the grid at 600, a box at 600
    // released at y = 100 lands on the grid at 700; a box at 400 lands in the band at 500.
    if (dropY > gridTop()) {
      // The grid follows the mouse only while the mouse is its own: find the column under it.
      const QPoint at = m_fg->mapFrom(this, QPoint(qx::ui::pixelsX(box->left + x), qx::ui::pixelsY(dropY)));
      int c = -1;
      for (int k = 0; k < g->Cols() && c < 0; ++k) {
        // Only the horizontal place matters, so the header cells are compared whatever row the
        // mouse is over. Empty rectangles are skipped, and the right edge counts because it is the
        // cell's last pixel.
        const QRect cell = m_fg->cellRect(0, k);
        if (!cell.isEmpty() && at.x() >= cell.left() && at.x() <= cell.right()) c = k;
      }
      g->setMouseCell(g->MouseRow(), c);
      if (c < 0) {
        m_mouseIsDown = false;
        return;
      }
      // Landing on its own column can only happen to a header box, as a grouped column is hidden.
      // Any other target moves the column there, and the regrouping below shows it again.
      if (c == col)
        SetGroupSort(col, false);
      else
        g->put_ColPosition(col, c);
      RemoveGroupBox(index);
    } else {
      // In the band the drop keeps the direction; the new place among the groups follows from the
      // box's left edge in ArrangeBand.
      SetGroupSort(col, true);
    }
    ArrangeBand(true);
  }
  m_mouseIsDown = false;
}

void vsfGroup::boxClick(int index) {
  vsfGroupBox* box = m_picGroup.value(index);
  // This runs after boxMouseUp for the same release, and relies on boxMouseUp leaving m_dragMoved
  // as the press and the moves set it.
  if (!box || m_dragMoved || m_originLeft <= -1) return;
  const int group = groupOfBox(box);
  if (group < 0) return;
  SetGroupSort(grid()->ColIndex(groupKey(group)), false);
  ArrangeBand(true);
}

void vsfGroup::boxKeyPress(int index, qint16 keyAscii) {
  vsfGroupBox* box = m_picGroup.value(index);
  if (!box || keyAscii != kKeyEscape || !m_mouseIsDown) return;
  if (m_dragMoved) {
    if (m_originLeft < 0 && m_originTop < 0) {
      // The grid has not been regrouped for this box yet, so taking the box and its entry away is
      // enough.
      RemoveGroupBox(index);
      m_mouseIsDown = false;
      m_dragMoved = true;
      return;
    }
    moveBox(box, m_originLeft, m_originTop);
    // The button is still held, so a release will follow; the flag tells boxMouseUp to leave out
    // the mouse's distance and judge the box by its restored place.
    m_escaped = true;
  }
  // With the mouse flag off, further moves no longer shift the box; with the drag flag on, the
  // coming release is not taken for a click that would flip the sort.
  m_mouseIsDown = false;
  m_dragMoved = true;
}

// ---- painting ----

void vsfGroup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double h = headerHeight();
  if (m_groups.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    p.drawText(QPoint(qx::ui::pixelsX(h / 2), qx::ui::pixelsY(h / 2) + fm.ascent()), m_helpMessage);
    return;
  }
  p.setPen(Qt::black);
  for (const BandLine& line : std::as_const(m_bandLines))
    p.drawLine(qx::ui::pixelsX(line.x1), qx::ui::pixelsY(line.y1), qx::ui::pixelsX(line.x2), qx::ui::pixelsY(line.y2));
}

void vsfGroup::paintBox(vsfGroupBox* box) {
  QPainter p(box);
  QStyleOptionButton face;
  face.initFrom(box);
  face.rect = QRect(0, 0, qx::ui::pixelsX(box->width), qx::ui::pixelsY(box->height));
  face.state |= QStyle::State_Raised;
  // The box takes the focus only to receive Escape, so no focus frame is drawn.
  face.state &= ~QStyle::State_HasFocus;
  box->style()->drawControl(QStyle::CE_PushButtonBevel, &face, &p, box);

  const int group = groupOfBox(box);
  if (group < 0) return;
  const QFontMetrics fm(box->font());
  const int boxHeight = face.rect.height(), boxWidth = face.rect.width();
  p.setPen(box->palette().color(QPalette::ButtonText));
  // Dividing by 2.5 sets the text a little above the middle: a 30 pixel box with 20 pixel text
  // starts it at 4, not 5.
  const int textTop = int(std::lround((boxHeight - fm.height()) / 2.5));
  p.drawText(QPoint(fm.horizontalAdvance(QLatin1Char(' ')), textTop + fm.ascent()), groupCaption(group));

  // The sort arrow, once the grouped column has been moved to its place and hidden.
  const Grid* g = grid();
  // After Regroup, group i stands at column i, so the group number serves as column number here.
  // While a new header box is dragged its column has not moved yet, and no arrow is drawn unless a
  // hidden column stands there.
  if (group >= g->Cols() || !g->ColHidden(group)) return;
  // The arrow is a third of the box high and ends the same distance from the right edge: in a box
  // of 120 by 24 pixels it is 8 wide and starts at 104, 8.
  const int s = boxHeight / 3;
  QStyleOption arrow;
  arrow.initFrom(box);
  arrow.rect = QRect(boxWidth - 2 * s, (boxHeight - s) / 2, s, s);
  // Descending points up; any other value, unsorted included, points down.
  const bool descending = g->ColSort(group) == 2;
  box->style()->drawPrimitive(descending ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p,
                              box);
}

// ---- band boxes ----

vsfGroupBox::vsfGroupBox(vsfGroup* owner, int index) : QWidget(owner), m_owner(owner), m_index(index) {
  setFocusPolicy(Qt::ClickFocus);
  // Qt does not clear the background of such a widget, so paintBox has to fill the whole box
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void vsfGroupBox::paintEvent(QPaintEvent*) { m_owner->paintBox(this); }

namespace {
// The position is rounded to whole pixels before it becomes twips. At 15 twips to a pixel, 6
// pixels are 90 twips and a click, 7 are 105 and a drag.
float twipsAtX(const QMouseEvent* e) { return float(qx::ui::twipsX(e->position().toPoint().x())); }
float twipsAtY(const QMouseEvent* e) { return float(qx::ui::twipsY(e->position().toPoint().y())); }
}  // namespace

void vsfGroupBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_leftPressed = true;
  handleEvent("MouseDown", [&] {
    m_owner->boxMouseDown(m_index, qx::ui::buttonCode(e->button()), qx::ui::shiftCode(e->modifiers()), twipsAtX(e),
                          twipsAtY(e));
  });
}

void vsfGroupBox::mouseMoveEvent(QMouseEvent* e) {
  handleEvent("MouseMove", [&] {
    // In a move event Qt's button() is always empty, so the held buttons are passed instead.
    m_owner->boxMouseMove(m_index, qx::ui::buttonCode(e->buttons()), qx::ui::shiftCode(e->modifiers()), twipsAtX(e),
                          twipsAtY(e));
  });
}

void vsfGroupBox::mouseReleaseEvent(QMouseEvent* e) {
  // The mouse is no longer held by the box once its button is released.
  if (qx::ui::captureWindow() == this) qx::ui::releaseCapture();
  // The flag is set only by a press on the box itself and is used up here, so one press gives at
  // most one click.
  const bool click = e->button() == Qt::LeftButton && std::exchange(m_leftPressed, false);
  // Owner and index are copied out so that the click step reads nothing from the box after
  // boxMouseUp, and it is skipped if the control has gone by then.
  QPointer<vsfGroup> owner = m_owner;
  const int index = m_index;
  handleEvent("MouseUp", [&] {
    owner->boxMouseUp(index, qx::ui::buttonCode(e->button()), qx::ui::shiftCode(e->modifiers()), twipsAtX(e),
                      twipsAtY(e));
  });
  if (click && owner) handleEvent("Click", [&] { owner->boxClick(index); });
}

void vsfGroupBox::keyPressEvent(QKeyEvent* e) {
  // Escape is mapped by its key, other keys by the first character they type. Keys without text
  // give 0 and go to Qt's own handling.
  const qint16 code = e->key() == Qt::Key_Escape ? kKeyEscape : (e->text().isEmpty() ? 0 : qint16(e->text().at(0).unicode()));
  if (code == 0) return QWidget::keyPressEvent(e);
  handleEvent("KeyPress", [&] { m_owner->boxKeyPress(m_index, code); });
}

}  // namespace qx::main
