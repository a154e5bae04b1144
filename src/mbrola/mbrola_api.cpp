// The library's C entry points over one synthesis channel. Every call takes
// the lock and catches everything, so that no exception crosses the C ABI.
#define TALIXA_MBROLA_BUILDING 1
#include "mbrola/talixa_mbrola.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "mbrola/pho_line.h"
#include "mbrola/stream.h"
#include "mbrola/voice.h"

namespace {

// The lock guards all the other fields. Volume and no_error are kept here as well as in the stream
// because opening and closing replace the stream; Open copies them into the new one.
struct Channel {
  std::mutex lock;
  std::unique_ptr<mbrola_voice::Voice> voice;  // null until init succeeds
  // Start hands the stream a plain pointer to the voice, so whoever replaces or drops the voice
  // must replace the stream too.
  mbrola_stream::Stream stream;
  // Held as the positive code, while the entry points return it negated.
  int error = TALIXA_MBR_OK;
  std::string reason;
  bool no_error = false;
  float volume = 1.0f;
};

// Made on first use and destroyed when the library is unloaded, so that a
// program that loads and unloads it leaks nothing.
Channel& TheChannel() {
  static Channel channel;
  return channel;
}

// Records code and reason together and returns the negated code, so a caller can write `return
// Fail(...)`.
int Fail(Channel& c, int code, std::string reason) {
  c.error = code;
  c.reason = std::move(reason);
  return -code;
}

bool Ready(Channel& c) {
  if (c.voice) return true;
  Fail(c, TALIXA_MBR_ERR_NOT_READY, "no database is open (init_MBR first)");
  return false;
}

// Cuts the text to fit and always terminates it: "diphone" into 5 bytes stores "diph" and returns
// 4. The result is the length copied, not the length needed. It leaves the channel's error alone,
// so fetching the reason does not change it.
int CopyText(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return -TALIXA_MBR_ERR_ARGUMENT;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Runs `body` under the lock; anything thrown becomes an internal error.
template <typename F>
auto Guarded(F body, decltype(body(TheChannel())) on_throw) -> decltype(body(TheChannel())) {
  Channel& c = TheChannel();
  // The mutex is not recursive: a body must call the helpers, never another entry point, or it
  // would deadlock. The lock is still held in the handlers below, where Fail writes to the
  // channel.
  std::lock_guard<std::mutex> hold(c.lock);
  try {
    return body(c);
  } catch (const std::bad_alloc&) {
    Fail(c, TALIXA_MBR_ERR_INTERNAL, "out of memory");
  } catch (...) {
    Fail(c, TALIXA_MBR_ERR_INTERNAL, "internal error");
  }
  return on_throw;
}

int Open(Channel& c, const char* path, const char* renames, const char* clones) {
  // The old voice goes before the arguments are checked, so a failed open leaves the channel with
  // no voice, not with the previous one.
  c.voice.reset();
  c.stream = mbrola_stream::Stream();
  c.error = TALIXA_MBR_OK;
  c.reason.clear();
  if (path == nullptr) return Fail(c, TALIXA_MBR_ERR_ARGUMENT, "no database path");
  // Built in a local and moved in only after loading and aliases both succeed, so Ready never sees
  // a half-made voice.
  auto voice = std::make_unique<mbrola_voice::Voice>();
  std::string reason;
  if (!mbrola_voice::LoadVoice(path, *voice, reason)) return Fail(c, TALIXA_MBR_ERR_DATABASE, std::string(path) + ": " + reason);
  if (!mbrola_voice::AddAliases(*voice, renames ? renames : "", clones ? clones : "", reason))
    return Fail(c, TALIXA_MBR_ERR_ARGUMENT, reason);
  c.voice = std::move(voice);
  // Settings made before the open, or under an earlier voice, carry over to the new stream.
  c.stream.no_error = c.no_error;
  c.stream.volume = c.volume;
  mbrola_stream::Start(c.stream, c.voice.get());
  return 0;
}

// Counts are in samples, not bytes, and the result may be less than `wanted` when the stream has
// no more to give.
int ReadSamples(Channel& c, void* buffer, int wanted, int type) {
  if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
  if (buffer == nullptr || wanted < 0) return Fail(c, TALIXA_MBR_ERR_ARGUMENT, "a bad read buffer");
  if (type < TALIXA_MBR_LIN16 || type > TALIXA_MBR_ALAW) return Fail(c, TALIXA_MBR_ERR_ARGUMENT, "an unknown sample type");
  if (type == TALIXA_MBR_LIN16)
    return static_cast<int>(mbrola_stream::Read(c.stream, static_cast<std::int16_t*>(buffer), static_cast<std::size_t>(wanted)));
  // The scratch buffer holds at most 65536 samples, so a huge request does not allocate a huge
  // buffer. A request for 100000 takes at least two passes, the second asking for no more than
  // 34464 if the first was filled.
  std::vector<std::int16_t> linear(static_cast<std::size_t>(std::min(wanted, 1 << 16)));
  auto* out = static_cast<unsigned char*>(buffer);
  int total = 0;
  while (total < wanted) {
    const std::size_t n = mbrola_stream::Read(c.stream, linear.data(), std::min<std::size_t>(linear.size(), static_cast<std::size_t>(wanted - total)));
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      const int x = linear[i];
      unsigned char byte = 0;
      if (type == TALIXA_MBR_LIN8) {
        // Unsigned 8-bit with silence at 128: the shift gives -128 to 127, the offset 0 to 255.
        byte = static_cast<unsigned char>((x >> 8) + 128);
      } else if (type == TALIXA_MBR_ULAW) {
        // G.711 mu-law: bias, segment, four mantissa bits, inverted.
        const int sign = x < 0 ? 0x80 : 0;
        // The clip keeps the biased value within 15 bits (32635 + 132 = 32767). For x = 1000, m is
        // 1132, its top bit 0x400 gives segment 3, the mantissa is 1, and 0x31 inverted is 0xCE.
        int m = std::min(x < 0 ? -x : x, 32635) + 0x84;
        int segment = 7;
        for (int mask = 0x4000; (m & mask) == 0 && segment > 0; mask >>= 1) --segment;
        byte = static_cast<unsigned char>(~(sign | (segment << 4) | ((m >> (segment + 3)) & 0x0F)));
      } else {
        // G.711 A-law on the 13-bit magnitude, even bits inverted.
        const int sign = x >= 0 ? 0x80 : 0;
        // -x - 1 maps -1 to 0 and -32768 to 32767, so negative values stay in range. For x = 1000,
        // m is 125, which gives segment 2 and mantissa 15; 0xAF ^ 0x55 is 0xFA.
        const int m = std::min(x < 0 ? -x - 1 : x, 32767) >> 3;
        int segment = 0;
        while (segment < 7 && m >= (32 << segment)) ++segment;
        // Segments 0 and 1 share the same step, so both shift by one.
        const int mantissa = segment == 0 ? (m >> 1) & 0x0F : (m >> segment) & 0x0F;
        byte = static_cast<unsigned char>((sign | (segment << 4) | mantissa) ^ 0x55);
      }
      out[total + static_cast<int>(i)] = byte;
    }
    total += static_cast<int>(n);
  }
  return total;
}

}  // namespace

// Stands apart from the channel: the phone calls take no lock and set no channel error, so a
// caller must not use one phone from two threads at once. init_Phone allocates it and close_Phone
// frees it.
struct TalixaPhone {
  std::string name;
  float length_ms = 0;
  // Pairs of position (0 to 100) and pitch in Hz, in the order they were appended.
  std::vector<std::pair<float, float>> pitch;
};

extern "C" {

int init_MBR(char* path) {
  return Guarded([&](Channel& c) { return Open(c, path, nullptr, nullptr); }, -TALIXA_MBR_ERR_INTERNAL);
}

int init_rename_MBR(char* path, char* rename, char* clone) {
  return Guarded([&](Channel& c) { return Open(c, path, rename, clone); }, -TALIXA_MBR_ERR_INTERNAL);
}

void close_MBR(void) {
  // The body returns a dummy 0 because Guarded needs a value type for its fallback argument.
  // Volume and no_error survive the close.
  Guarded([](Channel& c) {
    c.voice.reset();
    c.stream = mbrola_stream::Stream();
    c.error = TALIXA_MBR_OK;
    c.reason.clear();
    return 0;
  }, 0);
}

int reset_MBR(void) {
  return Guarded([](Channel& c) {
    if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
    // The voice stays open; only the stream's state and the recorded error are reset.
    mbrola_stream::Reset(c.stream);
    c.error = TALIXA_MBR_OK;
    c.reason.clear();
    return 0;
  }, -TALIXA_MBR_ERR_INTERNAL);
}

// Returns 1 for a phoneme accepted, 0 for a blank line, comment or flush, and a negative code on
// failure.
int write_MBR(char* line) {
  return Guarded([&](Channel& c) {
    if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
    // Cleared for each line, so that lastError_MBR afterwards speaks of this line and not an
    // earlier one.
    c.error = TALIXA_MBR_OK;
    c.reason.clear();
    if (line == nullptr) return Fail(c, TALIXA_MBR_ERR_ARGUMENT, "no line");
    // Bounded: a line longer than the limit is refused without reading on.
    const std::size_t length = strnlen(line, TALIXA_MBR_MAX_LINE + 3);
    const mbrola_pho::Line parsed = mbrola_pho::ParseLine(std::string_view(line, length));
    switch (parsed.kind) {
      case mbrola_pho::Kind::kBlank:
      case mbrola_pho::Kind::kComment:
        return 0;
      case mbrola_pho::Kind::kFlush:
        mbrola_stream::Flush(c.stream);
        return 0;
      case mbrola_pho::Kind::kError:
        return Fail(c, parsed.error, parsed.reason);
      case mbrola_pho::Kind::kPhoneme:
        break;
    }
    std::string reason;
    const int code = mbrola_stream::Push(c.stream, parsed, reason);
    if (code != 0) return Fail(c, code, reason);
    return 1;
  }, -TALIXA_MBR_ERR_INTERNAL);
}

int flush_MBR(void) {
  return Guarded([](Channel& c) {
    if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
    mbrola_stream::Flush(c.stream);
    return 0;
  }, -TALIXA_MBR_ERR_INTERNAL);
}

int read_MBR(short* buffer, int wanted) {
  return Guarded([&](Channel& c) { return ReadSamples(c, buffer, wanted, TALIXA_MBR_LIN16); }, -TALIXA_MBR_ERR_INTERNAL);
}

int readtype_MBR(void* buffer, int wanted, int type) {
  return Guarded([&](Channel& c) { return ReadSamples(c, buffer, wanted, type); }, -TALIXA_MBR_ERR_INTERNAL);
}

int lastError_MBR(void) {
  // The positive code, unlike the negated results of the other calls; the fallback is positive to
  // match.
  return Guarded([](Channel& c) { return c.error; }, TALIXA_MBR_ERR_INTERNAL);
}

int lastErrorStr_MBR(char* buffer, int size) {
  return Guarded([&](Channel& c) { return CopyText(c.reason, buffer, size); }, -TALIXA_MBR_ERR_INTERNAL);
}

void setNoError_MBR(int no_error) {
  Guarded([&](Channel& c) {
    // Needs no open voice: the channel's copy serves later opens, the stream's copy the current
    // one.
    c.no_error = no_error != 0;
    c.stream.no_error = c.no_error;
    return 0;
  }, 0);
}

int getNoError_MBR(void) {
  return Guarded([](Channel& c) { return c.no_error ? 1 : 0; }, 0);
}

void setFreq_MBR(int freq) {
  Guarded([&](Channel& c) {
    if (!Ready(c)) return 0;
    // This call returns nothing, so a refused rate shows only through lastError_MBR. Asking for
    // the database's own rate is accepted and changes nothing.
    if (static_cast<double>(freq) != c.voice->rate)
      Fail(c, TALIXA_MBR_ERR_UNSUPPORTED, "the output rate is the database's; resampling is not supported");
    return 0;
  }, 0);
}

int getFreq_MBR(void) {
  return Guarded([](Channel& c) {
    if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
    return static_cast<int>(c.voice->rate);
  }, -TALIXA_MBR_ERR_INTERNAL);
}

void setVolumeRatio_MBR(float ratio) {
  Guarded([&](Channel& c) {
    if (!(ratio >= 0.0f && ratio <= 8.0f)) {  // also refuses NaN
      Fail(c, TALIXA_MBR_ERR_RANGE, "the volume ratio is out of range (0 to 8)");
      return 0;
    }
    c.volume = ratio;
    c.stream.volume = ratio;
    return 0;
  }, 0);
}

float getVolumeRatio_MBR(void) {
  // The fallback must be a float, since its type has to match the body's result.
  return Guarded([](Channel& c) { return c.volume; }, 1.0f);
}

int getVersion_MBR(char* buffer, int size) {
  return Guarded([&](Channel&) { return CopyText("TALIXA diphone synthesizer 1.0 (MBROLA entry points)", buffer, size); },
                 -TALIXA_MBR_ERR_INTERNAL);
}

int getDatabaseInfo_MBR(char* buffer, int size, int index) {
  return Guarded([&](Channel& c) {
    if (!Ready(c)) return -TALIXA_MBR_ERR_NOT_READY;
    const mbrola_voice::Voice& v = *c.voice;
    std::string text;
    // Index 0 gives a summary and 1 the phoneme names separated by spaces; other values give an
    // empty string and 0.
    if (index == 0) {
      text = "phoneme set " + v.db.phoneme_set + ", " + std::to_string(v.db.sample_rate) + " Hz, natural pitch " +
             std::to_string(v.db.natural_pitch) + " Hz, " + std::to_string(v.db.diphones.size()) + " diphones";
    } else if (index == 1) {
      for (const std::string& name : v.names) text += (text.empty() ? "" : " ") + name;
    } else {
      if (buffer == nullptr || size <= 0) return -TALIXA_MBR_ERR_ARGUMENT;
      buffer[0] = '\0';
      return 0;
    }
    return CopyText(text, buffer, size);
  }, -TALIXA_MBR_ERR_INTERNAL);
}

int setParser_MBR(void* parser) {
  return Guarded([&](Channel& c) {
    // A null parser asks for nothing special, so it succeeds without a voice being open.
    if (parser == nullptr) return 0;
    return Fail(c, TALIXA_MBR_ERR_UNSUPPORTED, "outside parsers are not supported");
  }, -TALIXA_MBR_ERR_INTERNAL);
}

TalixaPhone* init_Phone(const char* name, float length_ms) {
  try {
    // strnlen looks at no more than 9 bytes, enough to tell that a name exceeds 8. The negated
    // range test also refuses a NaN length, for which both comparisons are false.
    if (name == nullptr || strnlen(name, 9) > 8 || name[0] == '\0' ||
        !(length_ms >= 0.0f && length_ms <= static_cast<float>(TALIXA_MBR_MAX_DURATION_MS)))
      return nullptr;
    auto* phone = new TalixaPhone();
    phone->name = name;
    phone->length_ms = length_ms;
    return phone;
  } catch (...) {
    return nullptr;
  }
}

int reset_Phone(TalixaPhone* phone) {
  if (phone == nullptr) return -TALIXA_MBR_ERR_ARGUMENT;
  // Only the pitch pairs go; name and length stay, so the phone can be given a new contour.
  phone->pitch.clear();
  return 0;
}

void close_Phone(TalixaPhone* phone) { delete phone; }

int appendf0_Phone(TalixaPhone* phone, float position, float f0) {
  if (phone == nullptr) return -TALIXA_MBR_ERR_ARGUMENT;
  // Written as negated ranges so that NaN is refused. A pitch of 0 is refused as well, while
  // positions 0 and 100 are both allowed.
  if (!(position >= 0.0f && position <= 100.0f) || !(f0 > 0.0f && f0 <= static_cast<float>(TALIXA_MBR_MAX_PITCH_HZ)))
    return -TALIXA_MBR_ERR_RANGE;
  if (phone->pitch.size() >= TALIXA_MBR_MAX_PITCH_PAIRS) return -TALIXA_MBR_ERR_TOO_MANY_PITCH;
  // Growing the vector can throw, and this call does not run under Guarded, so it must catch here
  // to keep exceptions from the C caller.
  try {
    phone->pitch.emplace_back(position, f0);
  } catch (...) {
    return -TALIXA_MBR_ERR_INTERNAL;
  }
  return 0;
}

}  // extern "C"
