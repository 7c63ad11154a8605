/*
 * Sorts an array held in a QVariant by the Key of its elements. QuickSortVariants unpacks the
 * SafeArray or list into a plain value list, settles the bounds, lets Sorter reorder that list in
 * place and packs it back into the caller's variant, after an error too. Sorter holds only a
 * reference to the list, so the list must outlive it.
 */
#include "utils/general/SortVariants.h"

#include "utils/general/VariantCompare.h"
#include "utils/general/clsSortData.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <QRandomGenerator>

#include <utility>

namespace qx::utils {
namespace {

class Sorter {
 public:
  Sorter(QVariantList& values, int lower) : m_values(values), m_lower(lower) {}

  void sort(int left, int right) {
    // The shorter part is sorted by recursion, the longer one by the loop, so the stack stays
    // shallow whatever the pivots turn out to be.
    for (;;) {
      // Three random positions, repeats allowed, supply pivot candidates and the middle key wins:
      // 5, 2, 9 picks 5. Input that is already sorted therefore doesn't force lopsided splits.
      const int n = right - left + 1;
      const int i1 = left + int(QRandomGenerator::global()->generateDouble() * n);
      const int i2 = left + int(QRandomGenerator::global()->generateDouble() * n);
      const int i3 = left + int(QRandomGenerator::global()->generateDouble() * n);
      const QVariant k1 = key(i1), k2 = key(i2), k3 = key(i3);
      int pivotAt = i3;
      if (lessOrEqual(k1, k2) && lessOrEqual(k2, k3))
        pivotAt = i2;
      else if (lessOrEqual(k2, k1) && lessOrEqual(k1, k3))
        pivotAt = i1;
      // A copy of the key, because the swaps below move the element it came from.
      const QVariant pivot = key(pivotAt);

      int i = left;
      int j = right;
      // Keys equal to the pivot stop both scans and are swapped too. For 3, 1, 2 with pivot 2 the
      // first swap gives 2, 1, 3; then i ends at 2 and j at 1, leaving 0..1 to sort.
      do {
        while (less(key(i), pivot) && i < right) ++i;
        while (less(pivot, key(j)) && j > left) --j;
        if (i <= j) {
          std::swap(at(i), at(j));
          ++i;
          --j;
        }
      } while (i <= j);

      if (j - left < right - i) {
        if (left < j) sort(left, j);
        if (!(i < right)) return;
        left = i;
      } else {
        if (i < right) sort(i, right);
        if (!(left < j)) return;
        right = j;
      }
    }
  }

 private:
  QVariant& at(int index) {
    // Indexes count in the array's own bounds: with lower bound 1, index 3 is list position 2.
    const int pos = index - m_lower;
    if (pos < 0 || pos >= m_values.size()) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
    return m_values[pos];
  }

  QVariant key(int index) {
    const QVariant& element = at(index);
    if (auto* data = qx::com::toObjectRef(element).as<clsSortData>()) return data->Key();
    return qx::com::get(element, "Key");
  }

  static bool less(const QVariant& a, const QVariant& b) { return variantLess(a, b, CompareMode::Text); }
  static bool lessOrEqual(const QVariant& a, const QVariant& b) {
    const std::optional<int> c = compareVariants(a, b, CompareMode::Text);
    return c && *c <= 0;
  }

  QVariantList& m_values;
  int m_lower;
};

}  // namespace

void QuickSortVariants(QVariant& array, qint32 left, qint32 right) {
  qx::com::SafeArray safe;
  const bool isSafeArray = qx::com::isArray(array);
  QVariantList values;
  int lower = 0;
  if (isSafeArray) {
    safe = array.value<qx::com::SafeArray>();
    if (safe.dimensions() != 1) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
    values = std::move(safe.values);
    lower = safe.lbound(1);
  } else if (array.metaType().id() == QMetaType::QVariantList) {
    values = array.toList();
  } else {
    throw qx::com::ComError(qx::com::TypeMismatch);
  }
  if (right == 0) {
    // The left bound is replaced as well, so an array with bounds 1 to 5 starts at 1, not at the
    // default 0.
    left = lower;
    right = lower + int(values.size()) - 1;
  }
  // Element references move in place: whatever was swapped before an error stays swapped.
  auto store = [&] {
    if (isSafeArray) {
      safe.values = std::move(values);
      array = QVariant::fromValue(safe);
    } else {
      array = values;
    }
  };
  try {
    Sorter(values, lower).sort(left, right);
  } catch (...) {
    store();
    throw;
  }
  store();
}

}  // namespace qx::utils
