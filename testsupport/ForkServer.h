#pragma once
// A test program started by the case runner (testsupport/test_runner.cpp) as its fork server:
// loaded, relocated and statically initialised once, it forks one child per case the runner
// asks for. The child takes the runner's standard streams, folder, environment and arguments
// and goes on through the test main exactly as a process started for that case would.

namespace qx::test {

// True when this process was started as a fork server (the runner's environment variable).
bool forkServerRequested();

// Serves until no case has been asked for a while. Returns in each forked child, with argc and
// argv replaced by the case's own; the server itself never returns (it exits when idle).
void serveForks(int& argc, char**& argv);

}  // namespace qx::test
