// The spoken show as a file: `kelbris --exportar SAIDA.wav ARQUIVO` reads the
// whole show as a listener pressing the next key after each step hears it
// (every slide, every build in order, the end) into a WAV file, with a SubRip
// transcript (SAIDA.srt: the time of each spoken item) and a plain one
// (SAIDA.txt: one item per line) beside it.
//
// Nothing waits in real time: sound is written as fast as it is made, and the
// time the reader would have slept (the punctuation pauses, the pause before the
// closing announcement) is written as silence. The three files appear together
// when the export has ended well; a failure leaves none of them behind.
//
// Exit status: 0 done; 1 the export did not finish (a signal ended it, speech
// could not start); 2 a usage error; 3 the presentation cannot be read; 74 an
// output file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "reader/kelbris.h"

namespace kelbris {

constexpr int kExportUnfinished = 1;
constexpr int kExportUnreadableDeck = 3;
constexpr int kExportOutputFailed = 74;

// One spoken item of the transcript: where it starts in the sound (in frames)
// and its text (UTF-8, one line).
struct TranscriptCue {
  std::uint64_t start_frame = 0;
  std::string text;
};

// The transcript's line for a queued item, as the listener hears it; empty for
// an item that is only a sound (the title's beep, a tab, a build step that
// revealed nothing), whose time goes with the item before it.
std::string TranscriptText(std::string_view item, const ReadingOptions& options);

// "HH:MM:SS,mmm" of a position in frames at `rate` (rounded to the millisecond).
std::string SubRipTime(std::uint64_t frame, std::uint32_t rate);
// The SubRip document: cues numbered from 1, each running from its start until
// the next one starts; the first from 0, the last until `total_frames`.
std::string SubRipText(const std::vector<TranscriptCue>& cues, std::uint64_t total_frames, std::uint32_t rate);
// The plain transcript: each cue's text on a line of its own.
std::string TranscriptLines(const std::vector<TranscriptCue>& cues);
// A file beside the WAV: its name with `extension` (".srt") in place of a final
// ".wav" (in any case), or added when there is none.
std::string BesideName(std::string_view wav_path, std::string_view extension);

// The export, from the command line (`--exportar` given): checks the arguments
// (a usage error ends with status 2), starts the units (a headless console, the
// file as the sound device, speech, the presentation application through
// `register_application`), reads the show into the files and ends the program.
[[noreturn]] void RunExport(const platform::ProgramSpec& program, const platform::CommandLine& line,
                            void (*register_application)());

}  // namespace kelbris
