// The help window of every screen (the shell's F1 callback PBHELP).
//
// It opens the help file of the installation on the topic on top of the
// topic stack; F2 (and Ins) lists the index, F9 steps back to the topic
// seen before, Esc and F10 leave. Started with the switch "*", the same
// window edits the text and the index: topics' places carry the anchors
// "Ё" + label, F3 exports the help to "tarvo.txt", F4 imports a plain
// file, F5 types the anchor character.
//
// The help file is shared by every workstation: it is written only when
// it is missing or its content changed, through a temporary file that is
// synced and renamed, so two stations leaving help at once or a read-only
// program folder never damage it. A failed write in help editing is
// reported and leaves the old file whole.
#pragma once

#include <string>
#include <vector>

#include "app/help_file.h"
#include "platform/file.h"
#include "platform/result.h"

namespace lorgis::screen {
class Shell;
class WindowManager;
}  // namespace lorgis::screen

namespace lorgis::app {

struct HelpEnv {
  explicit HelpEnv(screen::WindowManager& w, screen::Shell* s = nullptr, std::string f = {})
      : wm(w), shell(s), folder(std::move(f)) {}
  screen::WindowManager& wm;
  screen::Shell* shell = nullptr;  // the key bar and the help-editing flag
  std::string folder;              // the installation folder (PCEXEPATH)
  platform::FileOpener opener;
  bool editing = false;            // help editing; set from the shell when there is one
  // The row stack of the topics visited while the window is open.
  std::vector<int> rows;
  // The index entry shown last (the index list starts there).
  int last_index = 0;
};

// _HELP: the help window.
void HELP_(HelpEnv& env);
// The index list: true when an entry was chosen (its label is then pushed
// as the topic).
bool GETINDEX(HelpEnv& env, HelpFile& help);
// The plain export of the help into `file` (full path).
Status SAVE2TXT(HelpEnv& env, const HelpFile& help, const std::string& file);
// The import of a plain file the user names: true when it replaced the help.
bool LOADTXT(HelpEnv& env, HelpFile& help);

// Pushes the text row of the topic being opened; F9 pops it to show the one before.
void ROWPUSH(HelpEnv& env, int row);
// The top row; 1 and the double beep on an empty stack.
int ROWGET(HelpEnv& env);
// Drops the top row; nothing on an empty stack.
void ROWPOP(HelpEnv& env);

}  // namespace lorgis::app
