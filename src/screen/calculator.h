// The pop-up desk calculator of every screen.
//
// Alt-F2 or F11 opens it; Alt-F3 or F12 opens it on the active field of the
// running read, with the field's value as the starting number; F10 writes
// the result back into that field. The window shows the number, a keypad
// (each key flashes when used), the pending operator and the memory, and
// with F4 a tape of the last ten entries. Its whole state lives on between
// runs in the user's state file (calculator_state.h), written at exit
// through a temporary file, so two workstations never share one file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/file.h"
#include "screen/calculator_engine.h"
#include "screen/calculator_state.h"
#include "screen/screen.h"
#include "text/cp866.h"

namespace lorgis::screen {

class EditField;
class Shell;
class WindowManager;
struct ShellHooks;

// The text the key bindings pass to CALC to take the active field's value.
inline constexpr std::string_view kCalcCapture = "Захват пеpеменной"_cp;

class Calculator {
 public:
  // shell may be null (no key bar); state_path empty: no state file.
  Calculator(WindowManager& wm, Shell* shell, std::string state_path);

  CalcState state;
  platform::FileOpener opener;

  // Loads the state and binds Alt-F2, F11 (the calculator) and Alt-F3, F12
  // (the calculator on the active field).
  void INITCALC();
  // Writes the state file (a tone of 2000 when it cannot be written) and
  // removes the four bindings.
  void UNLOADCALC();
  // The calculator on the active field of the running read, if any; with
  // `capture` (kCalcCapture) the field's value becomes the input. 402
  // (GC_REFRESH) after a value was written into the field.
  std::optional<int> CALC(std::string_view capture = {});
  // The same on a given field (the table browser's cell edit).
  std::optional<int> calc_on(EditField* field, bool capture);

  // Whether the key opens the calculator on the active field (Alt-F3, F12).
  static bool ISKEYCALCA(int key);
  // The action that opens the calculator on the active field.
  Screen::KeyAction GETCALCAMB();
  // Binds or unbinds Alt-F3 and F12.
  void SETCALCAMB(bool on);

 private:
  class Run;
  WindowManager& wm_;
  Shell* shell_;
  std::string state_path_;
};

// Makes the calculator when the shell starts (its window manager made by
// then) and unloads it at exit. The state file is "tarvo.set" in
// `state_folder`.
void connect_calculator(ShellHooks& hooks, std::optional<WindowManager>& windows,
                        std::unique_ptr<Calculator>& calculator, std::string state_folder);

}  // namespace lorgis::screen
