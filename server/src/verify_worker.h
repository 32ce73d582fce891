#pragma once
// `kavaroo-server --verify-worker`: this program as one of the verifier pool's workers, replaying
// the run files it is sent with the game's own code.

#include <string>

namespace server {

int verifyWorkerMain(int cpuSeconds, const std::string& assetsDir);

}  // namespace server
