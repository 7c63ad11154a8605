#pragma once
// VB's comparison of two variants, as its = < > operators make it: numbers (booleans, dates
// and Empty beside a number included) by value; texts by code unit (binary) or ignoring
// letter case in the user's locale (text); a number is below any text; Empty beside a text is
// "". Objects compare by their default member's value. Null makes the comparison Null.
#include <QVariant>

#include <optional>

namespace qx::utils {

enum class CompareMode { Binary, Text };

// -1, 0 or 1; nullopt when either side is Null. Raises 13 for arrays and values that do not
// compare (Missing, records).
std::optional<int> compareVariants(const QVariant& a, const QVariant& b, CompareMode mode);

// a < b and a > b as VB's If sees them: false when the comparison is Null.
bool variantLess(const QVariant& a, const QVariant& b, CompareMode mode);
bool variantGreater(const QVariant& a, const QVariant& b, CompareMode mode);

}  // namespace qx::utils
