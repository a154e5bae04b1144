// Terminal capabilities from terminfo, with fallbacks by name.
#include "console/term_caps.h"

#include <cstring>
#include <string_view>

namespace term_caps {
namespace {

using term_render::ColourMode;

// Decides what a terminal can do from its terminfo entry or, when that cannot be loaded, from its
// name alone. Detect starts from the defaults in Capabilities and overrides them in one of four
// branches, then lets COLORTERM raise the colour mode. Refusal turns an unusable result into a
// message for the user.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Families of terminals that understand the xterm extensions even when their
// terminfo entry does not list them (tmux and screen under TERM=screen...).
bool XtermFamily(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {
      "xterm", "screen", "tmux", "rxvt", "kitty", "foot", "alacritty", "wezterm", "ghostty",
      "contour", "st", "vte", "gnome", "konsole", "iterm", "mintty", "mlterm", "terminator"};
  for (std::string_view f : kFamilies) {
    if (term == f) return true;
    // The separator keeps short names from matching too much: "st-256color" belongs to "st", but
    // "stterm" does not.
    if (StartsWith(term, f) && term.size() > f.size() && (term[f.size()] == '-' || term[f.size()] == '.'))
      return true;
  }
  return false;
}

bool LinuxConsole(std::string_view term) { return term == "linux" || StartsWith(term, "linux-"); }

ColourMode ByCount(int colours) {
  // 16777216 colours or more mean direct colour; 88, or -1 for an absent capability, falls to 16
  // colours.
  if (colours >= (1 << 24)) return ColourMode::Direct;
  return colours >= 256 ? ColourMode::Table256 : ColourMode::Ansi16;
}

}  // namespace

Capabilities Detect(const char* term_c, const char* colorterm, Terminfo& info) {
  // A null name becomes empty, skips the terminfo lookup and ends in the last branch, with 16
  // colours.
  const std::string term = term_c ? term_c : "";
  Capabilities caps;
  if (term == "dumb") {
    caps.usable = false;
  } else if (!term.empty() && info.Load(term)) {
    std::string value;
    // The text of the capability is not used here, just its presence; value is scratch space for
    // these queries.
    caps.usable = info.String("cup", value) && !info.Flag("hc");
    caps.alternate_screen = info.String("smcup", value);
    caps.hide_cursor = info.String("civis", value);
    caps.colours = ByCount(info.Number("colors"));
    std::string mouse;
    caps.xterm_extensions = info.Flag("XT") || info.String("BE", value) ||
                            (info.String("kmous", mouse) && StartsWith(mouse, "\x1b[<")) ||
                            XtermFamily(term);
  } else if (LinuxConsole(term)) {
    caps.alternate_screen = false;
    caps.xterm_extensions = false;
  } else {
    // No entry: what an xterm-compatible terminal does, as most are.
    const bool many = term.find("256col") != std::string::npos;
    // "direct" is tested first, so it wins in a name that also contains "256col".
    caps.colours = term.find("direct") != std::string::npos ? ColourMode::Direct
                   : many                                    ? ColourMode::Table256
                                                             : ColourMode::Ansi16;
  }
  // Runs after every branch, so it overrides the terminfo colour count too. The match is exact and
  // case-sensitive.
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    caps.colours = ColourMode::Direct;
  return caps;
}

std::string Refusal(const char* term, const Capabilities& caps) {
  if (caps.usable) return {};
  return std::string("O terminal \"") + (term ? term : "") +
         "\" não posiciona o cursor e não pode mostrar o console. Use outro terminal "
         "(como TERM=xterm-256color ou TERM=linux), ou rode o programa com a entrada e a "
         "saída redirecionadas, sem terminal.";
}

}  // namespace term_caps
