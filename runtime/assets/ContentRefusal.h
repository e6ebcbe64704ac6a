// The record of content that was refused at load: a file that is not valid JSON, a field that does not
// decode (file, JSON path and what was expected), a configuration that cannot be installed, a level
// that cannot be built. Whoever refuses logs the message as an error and records it here; a host ends
// a run whose content cannot play as authored (exit code 3) rather than play on without a player, a
// floor or a level list. The record is cleared when an engine boots; main thread only.
#pragma once

#include <string>
#include <string_view>

namespace kest {

// Keeps `message` when it is the first refusal since the last clear (later ones are in the log).
void RecordContentRefusal(std::string_view message);
// The first refusal's message since the last clear; empty when there is none.
const std::string& FirstContentRefusal();
void ClearContentRefusals();

}  // namespace kest
