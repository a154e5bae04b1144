// The slide show: commands one at a time, the moves between slides and build
// steps, the automatic advance deadline and the show keys.
#include "presentation/slide_show.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"

namespace presentation {

namespace {

// Virtual-key codes the show takes (Win32 values, as the console posts them).
constexpr std::uintptr_t kBack = 8, kReturn = 13, kEscape = 27, kSpace = 32, kPrior = 33,
                         kNext = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
                         kDown = 40;

}  // namespace

SlideShow::SlideShow(std::shared_ptr<const Presentation> deck, ShowListener* listener,
                     ShowOptions options)
    : deck_(std::move(deck)), listener_(listener), options_(options) {}

// The deadline and the key hook both hold a raw pointer to this object, so they are withdrawn
// before it goes; otherwise the queue would call into freed memory.
SlideShow::~SlideShow() {
  StopTaking();
  if (hooked_) platform::msgq::RemoveKeyHook(&SlideShow::OnKey);
}

void SlideShow::Start() { Submit({Kind::kStart}); }
void SlideShow::Next() { Submit({Kind::kNext}); }
void SlideShow::Previous() { Submit({Kind::kPrevious}); }
void SlideShow::First() { Submit({Kind::kFirst}); }
void SlideShow::Last() { Submit({Kind::kLast}); }
void SlideShow::Exit() { Submit({Kind::kExit}); }

void SlideShow::ReadingEnded() {
  // A repeated call stops here, because the flag is cleared only when the show moves. It is set
  // before the Submit below, as Execute checks it before letting the timed step through.
  if (!running_ || reading_ended_) return;
  reading_ended_ = true;
  if (!advance_held_) return;
  advance_held_ = false;
  // The step's time passed while it was being read: the advance runs now.
  Submit({Kind::kTimed, position_});
}

void SlideShow::GotoSlide(int index) {
  // The range is checked here because Execute enters the index as given. With 10 slides, 10
  // becomes index 9, while 0 and 11 do nothing.
  if (index < 1 || index > static_cast<int>(deck_->slides.size())) return;
  Submit({Kind::kGoto, static_cast<std::uint64_t>(index - 1)});
}

// May be called from inside a listener call: the command then running sees the null listener when
// that call returns and fires no more events.
void SlideShow::Detach() {
  listener_ = nullptr;
  running_ = false;
  pending_.clear();
  StopTaking();
  swallow_char_ = 0;
  if (hooked_) {
    platform::msgq::RemoveKeyHook(&SlideShow::OnKey);
    hooked_ = false;
  }
}

// Only the outermost call executes. A Next called from inside NextSlide finds busy_ set, joins the
// queue and is run by the loop below once the current command has returned.
void SlideShow::Submit(Command command) {
  if (busy_) {
    pending_.push_back(command);
    return;
  }
  // A listener may drop the last reference of the show's owner while it runs.
  const std::shared_ptr<SlideShow> self = weak_from_this().lock();
  busy_ = true;
  try {
    Execute(command);
    while (!pending_.empty()) {
      // Copied and popped before it runs, since Execute may append to the queue or, through End,
      // clear it; a reference to the front would then dangle.
      const Command next = pending_.front();
      pending_.pop_front();
      Execute(next);
    }
  } catch (...) {
    // Without this reset, every later command would only be queued and none would run.
    busy_ = false;
    throw;
  }
  busy_ = false;
}

void SlideShow::Execute(const Command& command) {
  if (listener_ == nullptr) return;
  if (command.kind == Kind::kStart) {
    running_ = true;
    // The hook may already be in place, from a show started again while running or from one ended
    // by a key whose release is still awaited.
    if (options_.take_keys && !hooked_) {
      platform::msgq::InstallKeyHook(&SlideShow::OnKey, this);
      hooked_ = true;
    }
    digits_.clear();
    const int first = FirstVisible(0, +1);
    // With no visible slide the index falls back to 0, so the listener can still ask for a current
    // slide during ShowBegin.
    index_ = first < 0 ? 0 : first;
    step_ = 0;
    restarted_ = false;
    Moved();
    listener_->ShowBegin();
    if (first < 0) {
      End();
    } else if (running_ && listener_ != nullptr) {
      Enter(first);
    }
    return;
  }
  if (!running_) return;  // commands after the end do nothing
  const int count = static_cast<int>(deck_->slides.size());
  switch (command.kind) {
    case Kind::kTimed:
      // A timed command can wait in the queue behind another move. If it was made at position 7
      // and a queued Next brings the show to 8, it is dropped here and no step is skipped.
      if (command.arg != position_) return;  // the show moved since the deadline was set
      if (options_.wait_for_reading && !reading_ended_) {
        advance_held_ = true;  // ReadingEnded takes the step
        return;
      }
      [[fallthrough]];
    case Kind::kNext: {
      // With 2 click steps, two Next commands bring step_ to 1 and 2, and the third leaves the
      // slide.
      if (step_ < deck_->slides[index_].click_steps) {
        ++step_;
        Moved();
        StopTaking();
        listener_->NextBuild();
        // Armed after the listener returns, so the advance time counts from the end of the event's
        // handling. The listener may have detached meanwhile, hence the test.
        if (running_ && listener_ != nullptr) ArmDeadline();
        return;
      }
      const int next = FirstVisible(index_ + 1, +1);
      if (next >= 0) {
        Enter(next);
      } else if (options_.loop && FirstVisible(0, +1) >= 0) {
        Enter(FirstVisible(0, +1), true);
      } else {
        End();
      }
      return;
    }
    case Kind::kPrevious: {
      if (step_ > 0) {
        Enter(index_);
        return;
      }
      // On the first slide the search begins at -1, which FirstVisible answers with -1, so the
      // show stays.
      const int previous = FirstVisible(index_ - 1, -1);
      if (previous >= 0) Enter(previous);
      return;
    }
    case Kind::kFirst: {
      const int first = FirstVisible(0, +1);
      if (first >= 0) Enter(first);
      return;
    }
    case Kind::kLast: {
      const int last = FirstVisible(count - 1, -1);
      if (last >= 0) Enter(last);
      return;
    }
    case Kind::kGoto:
      Enter(static_cast<int>(command.arg));
      return;
    case Kind::kExit:
      End();
      return;
    case Kind::kNoSuchSlide:
      // Not a move: the step, its deadline and its reading state are left as they are.
      listener_->NoSuchSlide(static_cast<int>(command.arg));
      return;
    case Kind::kStart:
      return;
  }
}

void SlideShow::Moved() {
  ++position_;
  reading_ended_ = false;
  advance_held_ = false;
}

// The old deadline must be cancelled before NextSlide, because the listener pumps messages.
// OnDeadline takes the position at the moment it fires, so a leftover deadline would pass as one
// for the new slide.
void SlideShow::Enter(int index, bool restarted) {
  index_ = index;
  step_ = 0;
  restarted_ = restarted;
  Moved();
  StopTaking();
  listener_->NextSlide();
  if (running_ && listener_ != nullptr) ArmDeadline();
}

void SlideShow::End() {
  running_ = false;
  Moved();
  // Drops what was queued before the end. Commands the listener gives during ShowEnd are queued
  // afterwards and still run, so a Start made there begins the show again.
  pending_.clear();
  StopTaking();
  // Right on the last slide produces no character, so swallow_char_ is 0 and in_key_ alone keeps
  // the hook for the release.
  if (hooked_ && swallow_char_ == 0 && !in_key_) {
    platform::msgq::RemoveKeyHook(&SlideShow::OnKey);
    hooked_ = false;
  }
  // Ended by a key: the hook stays until it has taken that key's character and
  // release.
  if (listener_ != nullptr) listener_->ShowEnd();
}

void SlideShow::StopTaking() {
  if (deadline_ >= 0) {
    platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
  }
}

void SlideShow::ArmDeadline() {
  StopTaking();
  const Slide& slide = deck_->slides[index_];
  if (!options_.use_timings || !slide.advance_on_time) return;
  // A negative advance time counts as zero.
  const std::uint64_t at = platform::MonotonicMs() + static_cast<std::uint64_t>(
                                                         std::max(0, slide.advance_ms));
  deadline_ = platform::msgq::SetDeadline(at, &SlideShow::OnDeadline, this);
}

void SlideShow::OnDeadline(void* ctx) {
  auto* show = static_cast<SlideShow*>(ctx);
  show->deadline_ = -1;  // the queue has freed the slot
  const std::shared_ptr<SlideShow> keep = show->weak_from_this().lock();
  show->Submit({Kind::kTimed, show->position_});
}

bool SlideShow::Visible(int index) const {
  return index >= 0 && index < static_cast<int>(deck_->slides.size()) &&
         !deck_->slides[index].hidden;
}

// The search includes `from` itself. If only index 1 is hidden among four slides, FirstVisible(1,
// +1) gives 2 and FirstVisible(1, -1) gives 0.
int SlideShow::FirstVisible(int from, int step) const {
  for (int i = from; i >= 0 && i < static_cast<int>(deck_->slides.size()); i += step) {
    if (Visible(i)) return i;
  }
  return -1;
}

bool SlideShow::OnKey(const platform::Message& msg, void* ctx) {
  auto* show = static_cast<SlideShow*>(ctx);
  const std::shared_ptr<SlideShow> keep = show->weak_from_this().lock();  // through the command
  // Saved and restored because a command's listener can pump further key messages, which re-enter
  // this function before the outer key is done.
  const bool outer = show->in_key_;
  show->in_key_ = msg.message == platform::WM_KEYDOWN;
  const bool taken = show->Key(msg);
  show->in_key_ = outer;
  return taken;
}

bool SlideShow::Key(const platform::Message& msg) {
  using platform::WM_CHAR;
  using platform::WM_KEYDOWN;
  using platform::WM_KEYUP;
  if (msg.message == WM_CHAR) {
    // The character of a show key whose key-down was taken.
    const bool take = swallow_char_ != 0;
    swallow_char_ = 0;
    if (take || running_) return take;
  }
  if (running_ && !keys_on_) {
    // The keys are someone else's for the while.
    digits_.clear();
    return false;
  }
  enum Action { kNone, kNextKey, kPreviousKey, kFirstKey, kLastKey, kGotoKey, kEndKey, kDigit };
  Action action = kNone;
  bool has_char = false;
  const bool plain = (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) &&
                     (msg.lParam & (platform::KEYMOD_CTRL | platform::KEYMOD_ALT)) == 0;
  const std::uintptr_t vk = msg.wParam;
  if (plain) {
    switch (vk) {
      // Letter keys have the code of their capital, so N works with or without Shift.
      case kSpace: case 'N': action = kNextKey; has_char = true; break;
      case kReturn: action = digits_.empty() ? kNextKey : kGotoKey; has_char = true; break;
      case kRight: case kDown: case kNext: action = kNextKey; break;
      case kBack: case 'P': action = kPreviousKey; has_char = true; break;
      case kLeft: case kUp: case kPrior: action = kPreviousKey; break;
      case kHome: action = kFirstKey; break;
      case kEnd: action = kLastKey; break;
      case kEscape: action = kEndKey; has_char = true; break;
      default:
        if (vk >= '0' && vk <= '9') {
          action = kDigit;
          has_char = true;
        }
    }
  }
  if (!running_) {
    // After the end the hook stays only to take the character and release of the
    // key that ended the show; any other key removes it and goes on.
    if (msg.message == WM_KEYUP && action != kNone) return true;
    platform::msgq::RemoveKeyHook(&SlideShow::OnKey);
    hooked_ = false;
    return false;
  }
  // The release of a show key is taken like its press, so the console does not see one without the
  // other.
  if (msg.message == WM_KEYUP) return action != kNone;
  if (msg.message != WM_KEYDOWN) return false;  // system keys (Alt held) belong to the console
  if (action == kNone) {
    // Any other key abandons the number: 1, X, 2, Enter goes to slide 2, not 12.
    digits_.clear();
    return false;
  }
  // Set before the command runs, since the character may arrive while the listener pumps messages,
  // and End reads it to decide whether the hook stays.
  swallow_char_ = has_char ? 1 : 0;
  if (action == kDigit) {
    // Further digits are taken but dropped, so 1234567 counts as 123456 and the conversion below
    // cannot overflow.
    if (digits_.size() < 6) digits_ += static_cast<char>(vk);
    return true;
  }
  // Every show key but a digit uses up the number, so 1, 2, Right moves to the next step and
  // leaves nothing for a later Enter.
  const std::string typed = std::exchange(digits_, {});
  switch (action) {
    case kNextKey: Next(); break;
    case kPreviousKey: Previous(); break;
    case kFirstKey: First(); break;
    case kLastKey: Last(); break;
    case kGotoKey: {
      const int number = std::stoi(typed);  // six digits at most
      if (number >= 1 && number <= static_cast<int>(deck_->slides.size())) {
        GotoSlide(number);
      } else {
        // Submitted as a command so that it waits its turn behind a running one. Typing 0 and
        // Enter also ends here.
        Submit({Kind::kNoSuchSlide, static_cast<std::uint64_t>(number)});
      }
      break;
    }
    case kEndKey: Exit(); break;
    default: break;
  }
  return true;
}

}  // namespace presentation
