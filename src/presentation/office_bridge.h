// Internal to the presentation module: the bridge process that shows a deck on
// screen with LibreOffice, and the JSON lines it speaks over two pipes.
//
// The bridge (bridge/kelbris-office-bridge.py) answers one request at a time;
// lines with an "event" member may come before an answer and are kept for
// TakeEvent. Lines are bounded (a longer one ends the bridge), every wait has a
// time-out, and a bridge that fails to answer in time is killed with everything
// it started (its process group). Main thread only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace presentation::office {

// One line: the top-level members of a JSON object with scalar values (texts
// decoded to UTF-8, numbers and truth values as written); nested values are
// skipped. Empty (no members) when the line is not a JSON object.
struct JsonLine {
  std::map<std::string, std::string> members;
  bool Has(std::string_view name) const { return members.count(std::string(name)) != 0; }
  std::string Text(std::string_view name) const;
  long long Number(std::string_view name, long long fallback = 0) const;
  bool Truth(std::string_view name) const;
};

JsonLine ParseJsonLine(std::string_view line);
// A JSON text literal of a UTF-8 text (quotes included).
std::string JsonText(std::string_view text);
// Bytes as hexadecimal digits (file names are passed so: they need not be UTF-8).
std::string Hex(std::string_view bytes);

inline constexpr std::size_t kMaxLine = 1 << 20;

class Bridge {
 public:
  Bridge() = default;
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Starts `argv` (argv[0] a path) leading a process group of its own, with pipes
  // on its standard input and output, and a new scratch folder as its last
  // argument, removed once the group is killed. False when it could not be started.
  bool Start(std::vector<std::string> argv);
  // Sends one request and waits for its answer, at most `timeout_ms`. With
  // `pump`, the program's messages go on being handled meanwhile (a close or
  // quit message ends the wait and is posted again). No answer (the bridge
  // died, stalled or spoke nonsense): the bridge is stopped and nullopt returned.
  std::optional<JsonLine> Request(const std::string& line, int timeout_ms, bool pump = false);
  // An event that has arrived (read without waiting), if any.
  std::optional<JsonLine> TakeEvent();
  // True while the process runs (it is reaped here when it has ended).
  bool Running();
  // Asks the bridge to quit (waiting up to `grace_ms`), then kills its group.
  void Stop(int grace_ms = 0);
  pid_t Pid() const { return pid_; }

 private:
  enum class Read { kLine, kNothing, kClosed };
  Read ReadLine(JsonLine& out, int wait_ms);
  bool WriteAll(const std::string& text);

  pid_t pid_ = -1;
  std::string scratch_;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
  std::deque<JsonLine> events_;
};

// Kills every bridge still running: the program's end routine.
void EndBridges();

}  // namespace presentation::office
