#pragma once

#include <string>

#include "daemon/daemon_settings.h"

namespace mirvo {

// The daemon admits every host that reaches its port. A share that anyone can write to (neither
// read-only nor authenticated), or one locked with the password every copy of MIRVO shows at
// start, is started only after the user has been told so and said yes. The question, or empty
// when there is nothing to ask.
std::string OpenDoorQuestion(const DaemonSettings& settings);

}  // namespace mirvo
