// The export's transcripts: the line each item is heard as, and the SubRip and
// plain-text documents made of them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/cp1252.h"
#include "reader/export.h"


namespace kelbris {

namespace {

// A cue's text on one line: a line break would end a SubRip cue early.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::uint64_t Milliseconds(std::uint64_t frame, std::uint32_t rate) {
  if (rate == 0) return 0;
  return (frame * 1000 + rate / 2) / rate;
}

}  // namespace

std::string TranscriptText(std::string_view item, const ReadingOptions& options) {
  const std::string_view tag = item.substr(0, 4);
  const std::string_view payload = item.size() > 4 ? item.substr(4) : std::string_view();
  std::string text;
  if (tag == "SLD:") {
    text = "Novo sláide";
  } else if (tag == "TXT:" || tag == "BLD:") {
    text = UnicodeForm(payload);
  } else if (tag == "ALT:") {
    if (!options.figure_descriptions)
      text = UnicodeForm(payload);
    else if (payload.empty())
      text = "Figura sem descrição";
    else
      text = "Figura " + UnicodeForm(payload);
  } else if (tag == "MSG:") {
    text = platform::Cp1252ToUtf8(payload);
  } else if (tag == "FIM:") {
    // The end's sounds, the pause and the closing announcement.
    text = platform::Cp1252ToUtf8(AnnouncementText("PPFIMAPR"));
  }
  return OneLine(std::move(text));
}

std::string SubRipTime(std::uint64_t frame, std::uint32_t rate) {
  const std::uint64_t ms = Milliseconds(frame, rate);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu,%03llu",
                static_cast<unsigned long long>(ms / 3600000), static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
  return buffer;
}

std::string SubRipText(const std::vector<TranscriptCue>& cues, std::uint64_t total_frames, std::uint32_t rate) {
  std::string out;
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    // Starts never go back, and none passes the end of the sound.
    std::uint64_t end = i + 1 < cues.size() ? cues[i + 1].start_frame : total_frames;
    end = std::min(std::max(end, start), std::max(total_frames, start));
    out += std::to_string(i + 1) + "\n" + SubRipTime(start, rate) + " --> " + SubRipTime(end, rate) + "\n" +
           cues[i].text + "\n\n";
    start = end;
  }
  return out;
}

std::string TranscriptLines(const std::vector<TranscriptCue>& cues) {
  std::string out;
  for (const TranscriptCue& cue : cues) out += cue.text + "\n";
  return out;
}

std::string BesideName(std::string_view wav_path, std::string_view extension) {
  std::string base(wav_path);
  const std::size_t slash = base.rfind('/');
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) && base.size() - dot == 4) {
    std::string ext = base.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".wav") base.resize(dot);
  }
  return base + std::string(extension);
}

}  // namespace kelbris
