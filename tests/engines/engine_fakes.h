// Fakes of the engines' platforms: a SAPI 4 text-to-speech platform, a SAPI 5
// voice platform and a Speech Dispatcher client. Each records what the logic asks
// of it; notifications are posted through the main queue, as the real platforms'
// threads post them, so they reach the logic only while it pumps.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engines/engine_notices.h"
#include "engines/sapi4_platform.h"
#include "engines/sapi5_platform.h"
#include "engines/speechd_client.h"
#include "platform/clock.h"

namespace engine_fakes {

// ---- SAPI 4 ---------------------------------------------------------------------
class FakeTts final : public txsapi4::TtsPlatform {
 public:
  // The codes that Notify posts and OnNotice turns back into calls on the sinks.
  enum Notice : std::uint32_t { kStarted, kDone, kAudioStart, kAudioStop };

  std::vector<txsapi4::TtsModeInfo> modes = {{"m1", "Voz 1", "pt-br"}, {"m2", "Voz 2", "pt"}, {"m3", "Voz 3", "en"}};
  // Each flag makes its call return false. The attempt is still recorded in calls, except for a
  // refused text, which leaves no entry.
  bool fail_dest = false, fail_enum = false, fail_select = false, fail_register = false, fail_text = false;
  bool has_attributes = true;
  std::vector<std::string> calls;
  std::vector<std::string> texts;  // every text handed over, without its terminator
  std::uint32_t text_generation = 0;  // the channel's generation at the last hand-over

  // The channel keeps this object's address, so the fake must stay in one place until the
  // destructor detaches it.
  FakeTts() { channel_.Attach(&FakeTts::OnNotice, this); }
  ~FakeTts() override { channel_.Detach(); }

  // Notifications, as the engine's thread would send them about the last text.
  void Notify(Notice n) { channel_.Post(n, 0, text_generation); }
  // Joining means that the notice has been posted when this returns. The sink still hears of it
  // only once the main queue is pumped.
  void NotifyFromThread(Notice n) {
    std::thread([this, n] { Notify(n); }).join();
  }

  bool CreateAudioDest(const std::string& file) override {
    calls.push_back("dest " + file);
    return !fail_dest;
  }
  void DropAudioDest() override { calls.push_back("drop dest"); }
  bool CreateEnumerator() override {
    calls.push_back("enum");
    return !fail_enum;
  }
  // Not recorded in calls, and neither is EnumNext, so a test sees the enumerator being made and
  // dropped but not the steps between.
  bool EnumReset() override {
    next_ = 0;
    return true;
  }
  bool EnumNext(txsapi4::TtsModeInfo& mode) override {
    // With three modes the fourth call returns false and leaves mode as it was.
    if (next_ >= modes.size()) return false;
    mode = modes[next_++];
    return true;
  }
  void DropEnumerator() override { calls.push_back("drop enum"); }
  bool Select(const std::string& mode_id) override {
    calls.push_back("select " + mode_id);
    return !fail_select;
  }
  void DropCentral() override { calls.push_back("drop central"); }
  bool TextData(const char* text, std::size_t length, engines::TextEncoding encoding,
                txsapi4::ITTSBufNotifySink* sink) override {
    buf_sink_ = sink;
    // Noted before the failure check, as the sink is, so notices can also be sent about a text
    // that was refused.
    text_generation = channel_.Generation();
    if (fail_text) return false;
    // The length counts the terminator: "abc" comes with 4, is stored as "abc" and recorded as
    // "text 4". It must be at least 1, or the subtraction would wrap.
    texts.emplace_back(text, length - 1);
    calls.push_back("text " + std::to_string(length) + (encoding == engines::TextEncoding::kUtf8 ? " utf8" : ""));
    return true;
  }
  bool AudioReset() override {
    calls.push_back("audioreset");
    // Raises the channel's generation but leaves text_generation alone. A notice sent afterwards
    // therefore still carries the number of the text that was cut off, like a late one from an
    // engine.
    channel_.Raise();
    return true;
  }
  bool Register(txsapi4::ITTSNotifySink* sink, std::uint32_t& key) override {
    calls.push_back("register");
    // A refused registration stores no sink and leaves key unset.
    if (fail_register) return false;
    notify_sink_ = sink;
    // A fixed key, so a logic that hands back the right one shows up as "unregister 42".
    key = 42;
    return true;
  }
  bool UnRegister(std::uint32_t key) override {
    calls.push_back("unregister " + std::to_string(key));
    // From here on audio notices do nothing, while those about the text still reach buf_sink_.
    notify_sink_ = nullptr;
    return true;
  }
  bool HasAttributes() override { return has_attributes; }
  bool SpeedSet(std::int32_t rate) override {
    calls.push_back("speed " + std::to_string(rate));
    return true;
  }
  bool PitchSet(std::int16_t pitch) override {
    calls.push_back("pitch " + std::to_string(pitch));
    return true;
  }

 private:
  // Static because the channel calls a plain function, with the object passed as ctx. The null
  // checks cover notices that come before any text or registration, or after UnRegister.
  static void OnNotice(std::uint32_t code, std::uintptr_t, void* ctx) {
    auto* self = static_cast<FakeTts*>(ctx);
    switch (code) {
      case kStarted: if (self->buf_sink_) self->buf_sink_->TextDataStarted(); break;
      case kDone: if (self->buf_sink_) self->buf_sink_->TextDataDone(); break;
      case kAudioStart: if (self->notify_sink_) self->notify_sink_->AudioStart(); break;
      case kAudioStop: if (self->notify_sink_) self->notify_sink_->AudioStop(); break;
      default: break;
    }
  }

  engines::NoticeChannel channel_{engines::kFakeNotice};
  std::size_t next_ = 0;
  // Both sinks are borrowed: the fake never deletes them, so they must outlive any notice still to
  // be delivered.
  txsapi4::ITTSBufNotifySink* buf_sink_ = nullptr;
  txsapi4::ITTSNotifySink* notify_sink_ = nullptr;
};

// ---- SAPI 5 ---------------------------------------------------------------------
class FakeVoice final : public txsapi5::VoicePlatform {
 public:
  std::vector<txsapi5::VoiceToken> voices = {{"v1", "Voz 1", "pt-BR"}, {"v2", "Voz 2", "pt-BR"}, {"v3", "Voz 3", "en"}};
  bool fail_create = false, fail_voices = false, fail_voice = false, fail_rate = false, fail_file = false,
       fail_speak = false;
  bool complete = true;              // the speak-complete event
  std::uint64_t advance_per_wait = 0;  // moves a manual clock on each wait
  std::vector<std::string> calls;

  bool CreateVoice() override {
    calls.push_back("create");
    return !fail_create;
  }
  void FreeVoice() override { calls.push_back("free"); }
  bool SetEventInterests(std::int32_t interests) override {
    calls.push_back("interests " + std::to_string(interests));
    return true;
  }
  bool GetVoices(std::vector<txsapi5::VoiceToken>& out) override {
    // The list is filled in even when the call reports failure, so a caller must go by the result
    // and not by the list.
    out = voices;
    return !fail_voices;
  }
  bool SetVoice(const txsapi5::VoiceToken& voice) override {
    calls.push_back("voice " + voice.id);
    return !fail_voice;
  }
  bool SetRate(std::int32_t rate) override {
    calls.push_back("rate " + std::to_string(rate));
    return !fail_rate;
  }
  bool SetPitch(std::int32_t pitch) override {
    calls.push_back("pitch " + std::to_string(pitch));
    return true;
  }
  bool OpenFileStream(const std::string& file) override {
    calls.push_back("file " + file);
    return !fail_file;
  }
  void CloseFileStream() override { calls.push_back("close file"); }
  bool Speak(const std::string& text, std::int32_t flags) override {
    // The quotes make an empty text visible, as in "speak '' 0".
    calls.push_back("speak '" + text + "' " + std::to_string(flags));
    return !fail_speak;
  }
  bool SpeakUtf8(const std::string& text, std::int32_t flags) override {
    // Recorded under another name than Speak, so a test can tell which of the two was used.
    calls.push_back("speak-utf8 '" + text + "' " + std::to_string(flags));
    return !fail_speak;
  }
  bool WaitSpeakComplete(std::uint32_t timeout_ms) override {
    calls.push_back("wait " + std::to_string(timeout_ms));
    // No real time passes here. With complete false and 100 per wait, ten waits move the clock by
    // 1000 ms, which lets a time limit run out at once.
    if (advance_per_wait) platform::AdvanceMs(advance_per_wait);
    return complete;
  }
  bool failed = false;  // the service went away
  bool Failed() override { return failed; }
  bool timed_out = false;  // the service did not answer in time
  bool TimedOut() override { return timed_out; }
};

// ---- Speech Dispatcher client ---------------------------------------------------------
class FakeSpeechd final : public txsapi5::SpeechdClient {
 public:
  // The two Brazilian voices write their language in different case and stand after an English and
  // a plain "pt" one, so a choice can't rest on list order or exact spelling.
  std::vector<txsapi5::VoiceToken> voices = {
      {"en-1", "English", "en"}, {"pt-1", "Portugues", "pt"}, {"br-1", "Brasil", "pt-BR"}, {"br-2", "Brasil 2", "pt-br"}};
  bool fail_open = false;
  // One switch for the whole connection: when false, the calls that need the service are still
  // recorded but fail, and Say returns -1 without using up an id.
  bool connected = true;
  // Listing is counted here and not written to calls, so a test can check how often the voices are
  // fetched.
  int list_calls = 0;
  long next_id = 1;
  bool end_before_return = false;  // Say reports the end from another thread before it returns
  std::vector<std::string> calls;

  bool Open(txsapi5::MessageEventSink sink) override {
    calls.push_back("open");
    // Kept even if opening fails. Say with end_before_return and Report call it unchecked, so Open
    // has to come first.
    sink_ = sink;
    return !fail_open;
  }
  void Close() override { calls.push_back("close"); }
  bool ListVoices(std::vector<txsapi5::VoiceToken>& out) override {
    ++list_calls;
    out = voices;
    return connected;
  }
  bool SetVoice(const txsapi5::VoiceToken& voice) override {
    calls.push_back("voice " + voice.id);
    return connected;
  }
  bool SetRate(int rate) override {
    calls.push_back("rate " + std::to_string(rate));
    return connected;
  }
  bool SetPitch(int pitch) override {
    calls.push_back("pitch " + std::to_string(pitch));
    return connected;
  }
  long Say(const std::string& text) override {
    calls.push_back("say " + text);
    if (!connected) return -1;
    const long id = next_id++;
    if (end_before_return) {
      // Both events reach the sink before the caller has seen the id they speak of. Because of the
      // join, a caller that holds a lock the sink also takes would hang here.
      std::thread([this, id] {
        sink_(static_cast<std::size_t>(id), txsapi5::MessageEnd::kBegun);
        sink_(static_cast<std::size_t>(id), txsapi5::MessageEnd::kEnded);
      }).join();
    }
    return id;
  }
  bool Cancel() override {
    calls.push_back("cancel");
    return connected;
  }
  bool Connected() override { return connected; }
  bool timed_out = false;
  bool TimedOut() override { return timed_out; }

  // The service's thread reporting a message's event.
  void Report(long id, txsapi5::MessageEnd event) {
    // Runs the sink on a thread of its own and waits for it, so the sink has returned by the time
    // Report does.
    std::thread([this, id, event] { sink_(static_cast<std::size_t>(id), event); }).join();
  }

 private:
  txsapi5::MessageEventSink sink_ = nullptr;
};

}  // namespace engine_fakes
