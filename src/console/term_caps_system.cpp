// The system's terminfo database through ncurses' low-level library. Kept apart:
// <term.h> defines macros with common names (columns, lines...).
#include <string>

#include "console/term_caps.h"
// After our own headers: these define macros with common names.
#include <curses.h>
#include <term.h>

namespace term_caps {
namespace {

class SystemDatabase final : public Terminfo {
 public:
  bool Load(const std::string& term) override {
    if (loaded_) {
      del_curterm(cur_term);
      loaded_ = false;
    }
    int err = 0;
    // No file descriptor: the size is not asked, and nothing is written.
    loaded_ = setupterm(term.c_str(), -1, &err) == OK && err == 1;
    return loaded_;
  }
  int Number(const char* name) override {
    if (!loaded_) return -1;
    const int n = tigetnum(const_cast<char*>(name));
    return n < 0 ? -1 : n;
  }
  bool String(const char* name, std::string& value) override {
    if (!loaded_) return false;
    const char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return false;
    value = s;
    return true;
  }
  bool Flag(const char* name) override { return loaded_ && tigetflag(const_cast<char*>(name)) > 0; }

 private:
  bool loaded_ = false;
};

}  // namespace

Terminfo& SystemTerminfo() {
  static SystemDatabase db;
  return db;
}

}  // namespace term_caps
