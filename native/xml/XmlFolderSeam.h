#pragma once
// What the file-to-file transformation needs of the library's special folders.

namespace qx::native {

// Looks up the product's local temporary folder (folder number 268), which creates it when it
// is missing; the path itself is not needed. Never raises.
void touchLocalTempFolder();

}  // namespace qx::native
