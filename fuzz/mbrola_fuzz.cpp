// libFuzzer harness for the diphone synthesizer's input: the bytes are cut into
// phoneme lines and fed to a stream on a small synthetic database, with reads of
// varying sizes between them and a flush at the end; the first byte chooses the
// no-error mode. Samples are checked to cover exactly the accepted durations.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "mbrola/pho_line.h"
#include "mbrola/stream.h"
#include "mbrola/synthetic_db.h"
#include "mbrola/voice.h"

namespace {

const mbrola_voice::Voice& TheVoice() {
  static mbrola_voice::Voice voice = [] {
    const std::string path = std::filesystem::temp_directory_path().string() + "/talixa-mbrola-fuzz.db";
    synthetic_db::Write(path, {"a-s"});
    mbrola_voice::Voice v;
    std::string reason;
    if (!mbrola_voice::LoadVoice(path, v, reason)) std::abort();
    return v;
  }();
  return voice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  mbrola_stream::Stream stream;
  mbrola_stream::Start(stream, &TheVoice());
  stream.no_error = (data[0] & 1) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::int16_t buffer[700];
  double accepted_ms = 0;
  std::size_t heard = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const mbrola_pho::Line parsed = mbrola_pho::ParseLine(line);
    std::string reason;
    if (parsed.kind == mbrola_pho::Kind::kFlush) mbrola_stream::Flush(stream);
    if (parsed.kind == mbrola_pho::Kind::kPhoneme && mbrola_stream::Push(stream, parsed, reason) == 0)
      accepted_ms += parsed.duration_ms;
    heard += mbrola_stream::Read(stream, buffer, 1 + line.size() % 700);
  }
  mbrola_stream::Flush(stream);
  for (std::size_t n; (n = mbrola_stream::Read(stream, buffer, 700)) > 0;) heard += n;
  if (std::abs(static_cast<double>(heard) - accepted_ms * 16.0) > 16.0) std::abort();
  return 0;
}
