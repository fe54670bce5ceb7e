// A protocol file of the import (the three protocol lists, the error file
// of the unattended run) and FWRERRFILE, the one writer of their lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "import/core/import_env.h"
#include "platform/file.h"
#include "platform/result.h"

namespace lorgis::import {

struct ProtocolFile {
  std::string name;                        // full path
  std::string title;                       // shown when the list is offered
  std::unique_ptr<platform::File> handle;  // null when closed
  std::uint64_t pos = 0;                   // where the next line goes
  bool written = false;                    // some line was written

  bool is_open() const { return handle != nullptr; }
  // Creates (empties) the file, readable by the owner and the group only.
  Status create(const std::string& path, const platform::FileOpener& opener = {});
  void close() { handle.reset(); }
};

// The "Код ошибки NN" code of a failure: the old system's number of an
// operating-system error (the errno itself when it has none), right-aligned
// in two characters.
std::string error_code_text(const Error& e);

// FWRERRFILE: writes line + CR LF at the file's position. When that fails:
// three tones, the file is closed, and the user is told (unattended on the
// console "  " + message and "  Отмена приема", interactively a message box
// with the button "Отмена приема"); the message is "Нет места для записи в
// файл <name>" for a full disk, else "Код ошибки NN при записи в файл
// <name>". False then; every caller ends the run.
bool FWRERRFILE(const ImportEnv& env, bool unattended, ProtocolFile& file, std::string_view line);

}  // namespace lorgis::import
