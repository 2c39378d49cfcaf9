// The shared corpus of real image files, broken and hostile ones included.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Every regular file under the corpus; empty when the corpus is not beside the checkout.
inline std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  std::filesystem::path root = std::filesystem::path(IMG_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}
