// The slide show of our presentation application: where the show stands (slide
// and build step), the commands that move it, its keys and its automatic advance.
//
// The show moves only by a command: a show key (through the message queue's key
// hook, installed when the show starts and removed when it ends), the automatic
// advance deadline, or a call (Next, Previous, ...). One command runs at a time:
// running it moves the show and calls the listener for each event at once,
// synchronously. A command that arrives while a listener call runs (the listener
// pumps messages, so keys and deadlines come in) waits in a queue and runs when
// the command before it has finished. So a listener that reads the current slide
// always reads the slide its event is about.
//
// Moves: Start begins at the first visible slide (ShowBegin, then NextSlide; with
// no visible slide, ShowBegin then ShowEnd). Next shows the slide's next build
// step while it has click steps left (NextBuild), else goes to the next visible
// slide (NextSlide); after the last one the show ends (ShowEnd), or starts again
// when it loops (the first slide is then entered as Restarted). Previous on a slide whose builds have begun goes back to the
// start of that slide, otherwise to the start of the previous visible slide; on
// the first one it does nothing. First, Last and GotoSlide (any slide, hidden or
// not) go to a slide's start. Every slide change fires NextSlide. A slide with an
// automatic advance time (when the show uses timings) takes its next step (a
// build while it has click steps left, then the next slide) that long after its
// last step, as a show with rehearsed timings plays by itself. When the show
// waits for reading, that step also waits until the reader says, by
// ReadingEnded, that it has finished reading the current step; keys and calls
// still move the show at once.
//
// Keys (without Ctrl or Alt): Space, Enter, N, Right, Down, Page Down: next;
// Backspace, P, Left, Up, Page Up: previous; Home, End: first, last; digits then
// Enter: go to that slide (a number that names no slide: NoSuchSlide, and the
// show stays); Esc: end. Every other key goes on to the console, and every key
// while the keys are off (SetKeysOn).
//
// Lifetime: the show is held by a shared pointer and keeps itself alive while a
// command runs, so a listener may drop its owner's reference. Detach (the
// listener going away) ends the show without events.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/message_queue.h"
#include "presentation/presentation.h"

namespace presentation {

class ShowListener {
 public:
  virtual void ShowBegin() = 0;
  virtual void NextSlide() = 0;
  virtual void NextBuild() = 0;
  virtual void ShowEnd() = 0;
  // The slide number typed with Enter names no slide; the show stays where it is.
  virtual void NoSuchSlide(int /*number*/) {}

 protected:
  ~ShowListener() = default;
};

struct ShowOptions {
  bool loop = false;         // starts again after the last slide
  bool use_timings = true;   // false: automatic advance times are ignored
  bool take_keys = true;     // installs the key hook while the show runs
  // An automatic advance also waits for ReadingEnded of the step it leaves.
  bool wait_for_reading = false;
};

class SlideShow : public std::enable_shared_from_this<SlideShow> {
 public:
  SlideShow(std::shared_ptr<const Presentation> deck, ShowListener* listener, ShowOptions options);
  ~SlideShow();
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  // The commands. Each runs at once, or after the running command when one runs.
  void Start();
  void Next();
  void Previous();
  void First();
  void Last();
  void GotoSlide(int index);  // 1-based; outside the slides: nothing
  void Exit();
  // The reader has finished reading the current step (slide or build). An
  // automatic advance that was held for it runs now; said again, or when the
  // show does not wait for reading, nothing happens.
  void ReadingEnded();

  // Whether the show takes its keys (true from the start): off, every key goes
  // on to the console, so that a reader can take them for a while.
  void SetKeysOn(bool on) { keys_on_ = on; }
  bool KeysOn() const { return keys_on_; }

  // The listener is gone: the show ends without events.
  void Detach();

  // True from Start until the end, also while the start's events run.
  bool Running() const { return running_; }
  const Presentation& Deck() const { return *deck_; }
  // The current slide's index (1-based); 0 when the show is not running.
  int CurrentIndex() const { return running_ ? index_ + 1 : 0; }
  // Build steps shown on the current slide.
  int ClickIndex() const { return step_; }
  // True when the current slide was entered by a looping show starting again
  // after its last slide.
  bool Restarted() const { return running_ && restarted_; }
  // True while a command runs (its events are being delivered).
  bool Busy() const { return busy_; }
  // Commands waiting for the running one.
  std::size_t Waiting() const { return pending_.size(); }

 private:
  enum class Kind { kStart, kNext, kPrevious, kFirst, kLast, kGoto, kExit, kTimed, kNoSuchSlide };
  struct Command {
    Kind kind;
    std::uint64_t arg = 0;
  };

  void Submit(Command command);
  void Execute(const Command& command);
  void Moved();           // a new step: a new position, not yet read
  void Enter(int index, bool restarted = false);  // a slide's start; fires NextSlide
  void End();             // fires ShowEnd
  void StopTaking();      // deadline and keys
  void ArmDeadline();
  int FirstVisible(int from, int step) const;  // -1 when none
  bool Visible(int index) const;

  static void OnDeadline(void* ctx);
  static bool OnKey(const platform::Message& msg, void* ctx);
  bool Key(const platform::Message& msg);

  std::shared_ptr<const Presentation> deck_;
  ShowListener* listener_;
  ShowOptions options_;
  bool running_ = false;
  int index_ = 0;  // 0-based
  int step_ = 0;
  std::uint64_t position_ = 0;  // changes with every move: a stale deadline does nothing
  int deadline_ = -1;
  bool reading_ended_ = false;  // the reader has finished the current step
  bool advance_held_ = false;   // the step's time has passed, the reading had not ended
  bool restarted_ = false;
  bool busy_ = false;
  std::deque<Command> pending_;
  bool hooked_ = false;
  bool keys_on_ = true;
  std::string digits_;
  // The character message of a show key taken by its key-down, to be taken too.
  std::uint8_t swallow_char_ = 0;
  bool in_key_ = false;  // a key-down is being handled: its release is still to come
};

}  // namespace presentation
