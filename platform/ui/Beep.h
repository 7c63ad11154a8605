#pragma once
// The user's beep. Each one is counted, so that a test can tell that it sounded: the offscreen
// platform the tests run on has no bell.

namespace qx::ui {

void beep();
// The beeps of this process so far.
int beepCount();

}  // namespace qx::ui
