#pragma once

#include <string>

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder, once per process, so that no
// test ever reads or writes the real user's preset folder. Call before constructing a processor.
// Returns the folder, which is removed when the process exits.
const std::string& useTemporaryHome();
