// Settings of the stand-in PC: environment variables with one prefix.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kSettingPrefix = "IMGPC_";

// IMGPC_<name>, or nothing when unset or empty.
std::optional<std::string> setting_text(const char* name);
// IMGPC_<name> as a whole number; fallback when unset or not a number.
int64_t setting_number(const char* name, int64_t fallback);

}  // namespace platform
