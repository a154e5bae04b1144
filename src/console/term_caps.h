// What the terminal named by TERM can do, as the terminal back-end needs to know:
// whether it can show the console at all, its colours, the alternate screen,
// cursor visibility, and the xterm extensions (title, clipboard, focus reports,
// bracketed paste, modifyOtherKeys, the kitty keyboard probe, synchronized
// updates). Read from the terminfo database, behind a narrow interface so that
// tests can stand in for it.
//
// Errors: none; a terminal without a terminfo entry gets the capabilities its
// name suggests (an xterm-compatible terminal unless it is the Linux console).
#pragma once

#include <string>

#include "console/term_render.h"

namespace term_caps {

struct Capabilities {
  bool usable = true;            // false: cannot address the cursor (TERM=dumb)
  term_render::ColourMode colours = term_render::ColourMode::Ansi16;
  bool alternate_screen = true;  // smcup/rmcup
  bool hide_cursor = true;       // civis/cnorm
  bool xterm_extensions = true;  // see above
};

// The terminfo database, one terminal at a time.
class Terminfo {
 public:
  // Loads the entry of `term`; false when there is none.
  virtual bool Load(const std::string& term) = 0;
  // A numeric capability of the loaded entry; -1 when absent.
  virtual int Number(const char* name) = 0;
  // A string capability; false when absent.
  virtual bool String(const char* name, std::string& value) = 0;
  // A boolean capability.
  virtual bool Flag(const char* name) = 0;

 protected:
  ~Terminfo() = default;
};

// The system's terminfo database, through the ncurses library.
Terminfo& SystemTerminfo();

// The capabilities of terminal `term` (TERM; null or empty: unknown) with
// `colorterm` (COLORTERM; "truecolor" or "24bit" ask for 24-bit colour).
Capabilities Detect(const char* term, const char* colorterm, Terminfo& info);

// Why the console cannot run on this terminal, for a person (UTF-8); empty when
// it can.
std::string Refusal(const char* term, const Capabilities& caps);

}  // namespace term_caps
