#pragma once
// VB's comparison of two Variant values, as its comparison operators and the automation
// runtime order them: numbers (integers, floating-point values, dates and Booleans, True
// being -1) numerically; texts by their UTF-16 code units from the left, a prefix before the
// longer text; a number before any text; Empty as 0 against a number, as "" against a text,
// equal to another Empty. Null is never ordered: a comparison with Null answers Null.
// With ignoreCase each value is first made text (numbers by CStr, Empty as "") and lower-cased,
// and the texts are compared. Values of other kinds (objects, arrays) raise 13.
#include <QVariant>

namespace qx::vb {

enum class VariantOrder { Less = -1, Equal = 0, Greater = 1, Null = 2 };

VariantOrder CompareVariants(const QVariant& left, const QVariant& right, bool ignoreCase = false);

}  // namespace qx::vb
