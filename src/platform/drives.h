// Drive letters on a system without drives.
//
// The program still thinks in drives A: to Z: (the file chooser's drive
// menu, the disk routines). Each drive letter is a named folder of the
// platform settings; a drive is ready when its folder exists and can be
// entered. Every drive keeps its own current folder, as drives did, and one
// drive is the current one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/result.h"

namespace lorgis::platform {

struct Drive {
  char letter = 'C';   // upper case
  std::string folder;  // absolute, ending in "/"
};

struct DiskSpace {
  std::uint64_t free = 0;
  std::uint64_t total = 0;
};

class DriveTable {
 public:
  // The default: C: is the root folder "/".
  DriveTable();
  explicit DriveTable(std::vector<Drive> drives);

  const std::vector<Drive>& drives() const { return drives_; }
  const Drive* find(char letter) const;
  // The drive whose folder holds `path` (the longest such folder).
  const Drive* drive_of(const std::string& path) const;

  // Configured, and its folder exists and can be entered.
  bool ready(char letter) const;

  char current() const { return current_; }
  // Makes a ready drive current; false otherwise.
  bool make_current(char letter);
  // The drive's current folder (its root until changed), "" for no drive.
  std::string current_folder(char letter) const;
  void set_current_folder(char letter, const std::string& folder);

 private:
  std::vector<Drive> drives_;
  char current_ = 'C';
  std::map<char, std::string> folders_;
};

// Free and total bytes of the file system that holds `folder`.
Result<DiskSpace> disk_space(const std::string& folder);
// Whether a file can be created in `folder` (creates and erases `probe`).
bool folder_writable(const std::string& folder, const std::string& probe);
// Whether `path` is a folder that exists and can be entered.
bool folder_ready(const std::string& path);

// Moves or renames a file; never replaces an existing `to` (EEXIST).
// The error carries errno in os_error.
Status move_file(const std::string& from, const std::string& to);
// Creates a new empty file with a unique name (8 characters, then "." and
// `extension` when it is not empty) in `folder`; returns the name alone.
Result<std::string> create_unique_file(const std::string& folder, std::string_view extension);

}  // namespace lorgis::platform
