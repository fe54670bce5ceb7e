// The run-time error handler: the last resort for every error of a table,
// index, file or expression operation that the code above did not handle.
//
// A few errors get a silent default (division by zero gives 0; an open that
// failed because another station holds the table, and a failed append lock,
// set the network-error flag and fail quietly). All others are shown in a
// message box that lets the user end the program, retry the operation, or,
// for a missing table or a damaged table or index, have it created again by
// the data dictionary (through the registered RecreateHook) and retry.
//
// Ending writes the message and the call stack to "hb_err.txt" in the
// current folder (in the installation folder when the current one cannot
// be written) and to the standard error stream, and ends the run with exit
// code 1 through ProgramExit (caught at the top, which restores the
// terminal). The program keeps the error stream's copy until the terminal
// is restored and then writes it in UTF-8, where the user can read it.
//
// The description shown is the runtime's Russian text for the kind of
// failure, never the storage engine's own (English) words.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "screen/window.h"

namespace lorgis::screen {

class Shell;

inline constexpr std::string_view kErrorLogName = "hb_err.txt";

// One level of the call stack.
struct StackFrame {
  std::string module;   // source file (a folder is dropped when shown)
  std::string routine;
  int line = 0;
};

// What the handler is told about a failure.
struct ErrorRecord {
  int gen_code = 0;           // 5 division by zero, 21 open, 32 corruption, 40 append lock
  int os_code = 0;            // operating-system error in DOS numbering, 0 none
  bool can_default = false;
  bool can_retry = false;
  int severity = 2;           // above 1: error, else warning
  std::string description;
  std::string file_name;
  std::string operation;
  std::string subsystem;      // empty: unknown
  std::optional<int> sub_code;
  std::vector<StackFrame> stack;  // index = level, 0 innermost
};

// The DOS number of an operating-system error (errno) of a failed operation:
// the codes the messages and the re-create choice know.
int dos_error_code(const Error& e);

// An error of the storage engine as the handler sees it. Open and append
// lock failures accept a default (the caller tests the network-error flag);
// a failed open or create may be retried (the user may restore the file,
// free it or mend the rights).
ErrorRecord error_record(const Error& e);

// The runtime's description of a failure, by its generic code (else its kind).
std::string error_description(const Error& e);

// A failed open because another station holds the file in a way that
// excludes ours: the one open failure the caller handles quietly.
bool is_sharing_violation(const Error& e);

// The handler's answer to the failed operation.
enum class ErrorAnswer {
  kZero,   // go on with 0 (division by zero)
  kFail,   // the operation fails (quietly, or without retry)
  kRetry,  // try the operation again
};

struct ErrorHandlerEnv {
  explicit ErrorHandlerEnv(WindowManager& w) : wm(w) {}
  WindowManager& wm;
  Shell* shell = nullptr;       // ends the run (PABORT); none: ProgramExit thrown here
  bool net_error = false;       // NETERR(): set by the quiet failures
  // Folder of the log; empty: the current folder, or the installation
  // folder (PCEXEPATH) when the current one cannot be written.
  std::string log_folder;
  std::string log_path;         // where the log of this error went (set by PINITERR)
  bool unattended = false;      // no box: every shown error ends the run
  // "date time" of the log's first line; empty: the local clock.
  std::function<std::string()> clock_line;
  std::ostream* err = nullptr;  // the standard error stream; null: std::cerr
  // Console line when the log cannot be written; empty: the error stream.
  std::function<void(std::string_view)> console;
};

// Handles an error no caller took care of: the silent defaults (0 for a
// division by zero; a quiet failure and the network flag for a table held by
// another station or a failed append lock), else the error box with Quit,
// Retry and Create where they apply; Quit ends the run through fatal_error.
ErrorAnswer TARVOERROR(ErrorHandlerEnv& env, const ErrorRecord& error);
// An error of the storage engine.
inline ErrorAnswer TARVOERROR(ErrorHandlerEnv& env, const Error& error) {
  return TARVOERROR(env, error_record(error));
}
// The title and lines of the error box: the description with the file or
// operation, and the subsystem and its code.
std::string ERRORMESSA(const ErrorRecord& error);
// The text of the handler's box: ERRORMESSA and, with an OS code, its lines.
std::string error_message(const ErrorRecord& error);
// "|" and the text of an operating-system error code ("|" alone when unknown).
std::string DOSERRORST(int os_code);

// The log file: the first place PINITERR tries.
std::string error_log_path(const ErrorHandlerEnv& env);
// Starts the error log with the date and time, in the current folder or else
// the installation folder, replacing an older log.
void PINITERR(ErrorHandlerEnv& env);
// Writes text to the standard error stream and appends it to the error log.
void POUTERR(ErrorHandlerEnv& env, std::string_view text);
// Appends text to the given file; a failure is ignored.
void TODEBUG(const std::string& file, std::string_view text);

// The fatal path: clears the screen, writes the log from the message text
// (title skipped) and the stack, and ends the run with exit code 1.
[[noreturn]] void fatal_error(ErrorHandlerEnv& env, std::string_view message,
                              const std::vector<StackFrame>& stack);

// Writes the log's lines after the date line; what the fatal path does.
void write_error_log(ErrorHandlerEnv& env, std::string_view message,
                     const std::vector<StackFrame>& stack);

}  // namespace lorgis::screen
