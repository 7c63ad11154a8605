#pragma once
// The in-place quicksort behind QXUtilities.QuickSort: a one-dimensional array (a SafeArray
// or a list) of objects with a Key (clsSortData or any object publishing Key) is ordered by
// Key ascending, keys compared as VB compares variants in text mode. Not stable: equal keys
// may change their order. Errors reach the caller: 9 for an empty array or bounds outside it,
// 13 for a value that is no array or keys that do not compare, 424/438 for an element that is
// no object or has no Key.
#include <QVariant>

namespace qx::utils {

// Sorts a(left..right); a right bound of 0 sorts the whole array, whatever left is.
void QuickSortVariants(QVariant& array, qint32 left = 0, qint32 right = 0);

}  // namespace qx::utils
