/*
 * Looks settings up in the environment under one prefix, treating an empty value as unset and
 * answering an unparsable number with the fallback.
 */
#include "platform/host/settings.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> setting_text(const char* name) {
  std::string key = std::string(kSettingPrefix) + name;
  const char* value = std::getenv(key.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

int64_t setting_number(const char* name, int64_t fallback) {
  auto text = setting_text(name);
  if (!text) return fallback;
  char* end = nullptr;
  // Base 0 reads 0x10 as 16 and 010 as 8.
  long long value = std::strtoll(text->c_str(), &end, 0);
  if (end == text->c_str() || *end != '\0') return fallback;
  return value;
}

}  // namespace platform
