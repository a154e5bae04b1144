// The console back-end contract: what the screen logic needs from whatever shows
// the cells and gives the keys. Back-ends: "terminal" (a real terminal), "window"
// (a window of its own), "headless" (no terminal: tests, pipes) and a recording one
// for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/term_caps.h"
#include "platform/command_line.h"

namespace TxCrt {
struct VideoSettings;
}

namespace console {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // Why this back-end cannot run here, for a person (UTF-8); empty when it can.
  virtual std::string Refusal() const { return {}; }

  // The desktop's work area in pixels, which the default character size follows;
  // false when the back-end has none (a terminal).
  virtual bool WorkArea(std::int32_t& width, std::int32_t& height) { (void)width; (void)height; return false; }
  // The video settings, read just before the console is created (Open follows).
  virtual void SetVideoSettings(const TxCrt::VideoSettings& video) { (void)video; }

  // The console is being created / destroyed. Open takes the device (a terminal:
  // alternate screen, raw mode) and starts feeding key messages to `window`.
  virtual void Open(std::uint32_t window) { (void)window; }
  virtual void Close() {}

  // Drawing, in the console's terms. A back-end that redraws by difference may
  // ignore these and draw at Present.
  virtual void DrawRun(int column, int row, const std::uint8_t* chars, int count, std::uint8_t attr) {
    (void)column; (void)row; (void)chars; (void)count; (void)attr;
  }
  virtual void ScrollUp(std::uint8_t fill_attr, bool slow) { (void)fill_attr; (void)slow; }
  virtual void RepaintAll() {}
  // Brings the device up to date with the cells (called once per pump).
  virtual void Present(const std::uint8_t* chars, const std::uint8_t* attrs, int cursor_column,
                       int cursor_row, bool cursor_visible) {
    (void)chars; (void)attrs; (void)cursor_column; (void)cursor_row; (void)cursor_visible;
  }
  virtual void SetColourMap(const std::uint8_t map[16]) { (void)map; }
  virtual void SetTitle(std::string_view cp1252_title) { (void)cp1252_title; }
  virtual void Bell() {}
  virtual void Resized() {}

  // The system clipboard, in UTF-8; the console keeps its own copy as well.
  virtual void SetSystemClipboard(std::string_view utf8) { (void)utf8; }
  virtual bool GetSystemClipboard(std::string& utf8) { (void)utf8; return false; }

  // Key releases, which six-key Braille input needs: asks the device to report
  // them (on) or to stop (off, and at Close). Returns whether releases are now
  // reported. A back-end that cannot report them returns false.
  virtual bool SetKeyReleases(bool on) { (void)on; return false; }

  // A one-line message for a person (UTF-8), shown outside the 80x25 cells, or
  // held for standard error when there is no room; an empty text takes it away.
  virtual void Notice(std::string_view utf8_line) { (void)utf8_line; }

  // Called when a key wait is about to sleep with the key queue empty. A back-end
  // with no more input posts what stands for it (headless: Enter) and returns true.
  virtual bool InputExhausted() { return false; }

  // Input a back-end holds back so that none meets a full key queue: called once
  // the console has handled every message, with the bytes free in the key queue.
  // Posts what fits and returns whether it posted anything.
  virtual bool ReleaseInput(int room) { (void)room; return false; }

  // A notice the person must hear (UTF-8), given once: the terminal cannot show
  // the whole screen. Empty when there is none.
  virtual std::string TakeSpokenNotice() { return {}; }
};

// Back-ends by name: "terminal", "window", "headless", and "headless,echo" or
// "window,echo" (the screen's rows on standard error at the end). Null for an
// unknown name.
Backend* CreateBackend(std::string_view name);
// The terminal back-end on a given terminal (tests: a pseudo-terminal; the
// descriptor stays the caller's), with the capabilities given.
Backend* CreateTerminalBackendOn(int fd, const term_caps::Capabilities& caps);
// The default: "terminal" when standard input is a terminal, else "headless".
const char* DefaultBackendName();

// The back-end a person asked for: `option` (a program's --console) when given,
// else $TALIXA_CONSOLE, else empty (the program's default). `error` (Portuguese,
// UTF-8) tells of a name that is not "terminal", "window" or "headless"; an
// unknown TALIXA_CONSOLE is ignored with that message, an unknown option returns
// empty with it.
std::string RequestedBackend(const std::string& option, std::string& error);
// The back-end a program's console starts on: the one requested (headless as
// "headless,echo"), else "terminal" when standard input and output are
// terminals, else "headless,echo", so that a window opens only when asked for.
std::string ProgramBackendName(const std::string& requested);
// A program's choice, from its command line's --console: the name for
// ProgramBackendName's rule. An unknown --console ends the program as a usage
// error; an unknown TALIXA_CONSOLE is told on standard error and ignored.
std::string ProgramBackendFromCommandLine(const platform::ProgramSpec& program, const platform::CommandLine& line);

}  // namespace console
