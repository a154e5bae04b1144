// The Speech Dispatcher client through libspeechd, in its threaded mode: message
// events arrive on libspeechd's reader thread and go straight to the sink.
#include "engines/speechd_client.h"

#include <libspeechd.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>

namespace txsapi5 {
namespace {

std::atomic<MessageEventSink> g_sink{nullptr};

// libspeechd's reader thread.
void OnEvent(std::size_t msg_id, std::size_t, SPDNotificationType state) {
  const MessageEventSink sink = g_sink.load(std::memory_order_acquire);
  if (!sink) return;
  switch (state) {
    case SPD_EVENT_BEGIN: sink(msg_id, MessageEnd::kBegun); break;
    case SPD_EVENT_END: sink(msg_id, MessageEnd::kEnded); break;
    case SPD_EVENT_CANCEL: sink(msg_id, MessageEnd::kCancelled); break;
    default: break;
  }
}

class Libspeechd final : public SpeechdClient {
 public:
  bool Open(MessageEventSink sink) override {
    Close();
    g_sink.store(sink, std::memory_order_release);
    // The user's session service is started on demand; an address given in
    // $SPEECHD_ADDRESS names a service someone else runs.
    const int autospawn = std::getenv("SPEECHD_ADDRESS") ? 0 : 1;
    char* error = nullptr;
    conn_ = spd_open2("talixa", "main", nullptr, SPD_MODE_THREADED, nullptr, autospawn, &error);
    std::free(error);
    if (!conn_) return false;
    conn_->callback_begin = &OnEvent;
    conn_->callback_end = &OnEvent;
    conn_->callback_cancel = &OnEvent;
    if (spd_set_notification_on(conn_, SPD_BEGIN) != 0 || spd_set_notification_on(conn_, SPD_END) != 0 ||
        spd_set_notification_on(conn_, SPD_CANCEL) != 0) {
      Close();
      return false;
    }
    return true;
  }

  void Close() override {
    if (conn_) spd_close(conn_);  // joins the reader thread
    conn_ = nullptr;
    g_sink.store(nullptr, std::memory_order_release);
  }

  bool ListVoices(std::vector<VoiceToken>& voices) override {
    voices.clear();
    if (!conn_) return false;
    SPDVoice** list = spd_list_synthesis_voices(conn_);
    if (!list) return false;
    for (SPDVoice** v = list; *v; ++v) {
      if (!(*v)->name) continue;
      voices.push_back({(*v)->name, (*v)->name, (*v)->language ? (*v)->language : ""});
    }
    free_spd_voices(list);
    return true;
  }

  bool SetVoice(const VoiceToken& voice) override {
    if (!conn_) return false;
    if (!voice.language.empty()) spd_set_language(conn_, voice.language.c_str());
    return spd_set_synthesis_voice(conn_, voice.id.c_str()) == 0;
  }

  bool SetRate(int rate) override { return conn_ && spd_set_voice_rate(conn_, rate) == 0; }

  long Say(const std::string& utf8_text) override {
    if (!conn_) return -1;
    return spd_say(conn_, SPD_TEXT, utf8_text.c_str());
  }

  bool Cancel() override { return conn_ && spd_cancel(conn_) == 0; }

  bool Connected() override {
    if (!conn_) return false;
    // The service closing its end shows as a hang-up on the socket; nothing is read.
    pollfd p{conn_->socket, 0, 0};
    if (poll(&p, 1, 0) < 0) return true;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
  }

 private:
  SPDConnection* conn_ = nullptr;
};

}  // namespace

SpeechdClient& LibspeechdClient() {
  static Libspeechd client;
  return client;
}

}  // namespace txsapi5
