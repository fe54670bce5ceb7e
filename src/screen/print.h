// Printing a text file on a printer port LPT1 to LPT4.
//
// The ports are the sinks of the platform settings (platform/printer_sink.h).
// A print that the sink refuses (missing device, failing print command) is
// reported to the user and gives false: the user must never believe that a
// report went to paper when it did not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_sink.h"
#include "platform/result.h"
#include "screen/shell.h"
#include "screen/window.h"

namespace lorgis::screen {

// What printing needs: the screen and the ports.
struct PrintTarget {
  WindowManager& wm;
  Shell& shell;
  const platform::PrinterPorts& ports;
};

inline constexpr int kPrintInfoLines = 19;

// Prints `file` on `port` (1 to 4). `information` is shown in the print
// window and in every message ("|" and ";" separate its lines, at most 19
// are shown), aligned by `alignment` ('L' right-aligned, 'C' centred, 'R'
// left-aligned). Returns true when the whole file went to the port.
// `initialise` is the printer initialisation switch (PFPRNINIT when not
// given); the printer needs no initialisation on this platform.
bool PPRINT(PrintTarget& target, const std::string& file, std::string_view information = {},
            char alignment = 'R', int port = 1, std::optional<bool> initialise = std::nullopt);

// The information lines of the print window: at most 19, each aligned in
// 36 columns.
std::vector<std::string> print_window_lines(std::string_view information, char alignment);

// Sends a text to a port (0 and 1 LPT1, 2 to 4 LPT2 to LPT4).
Status PNPRNTEXT(const platform::PrinterPorts& ports, std::string_view text, int port);

// The empty printer initialisation.
inline void _PRNINIT() {}

}  // namespace lorgis::screen
