#pragma once
// The font families that scripts/setup installs (fonts-dejavu-core and fonts-dejavu-extra).
// Tests that need a font, or a bold or italic style of one, use only these.
namespace qx::test {

inline constexpr const char* kSansFamily = "DejaVu Sans";
inline constexpr const char* kSerifFamily = "DejaVu Serif";
inline constexpr const char* kMonoFamily = "DejaVu Sans Mono";

}  // namespace qx::test
