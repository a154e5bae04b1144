// The synthesis stream: phoneme lines go in, samples come out as soon as they
// are final. A phoneme becomes ready once the phoneme after it is known (or the
// stream is flushed) and its pitch is known; it is then cut into segments, each
// a stretch of one diphone's samples mapped onto the output timeline. TD-PSOLA
// places synthesis marks along the timeline at the target pitch periods and
// overlap-adds Hann-windowed grains taken from the segments (psola.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "mbrola/pho_line.h"
#include "mbrola/voice.h"

namespace mbrola_stream {

struct Phone {
  std::string name;                     // database name, lower case
  std::int64_t start = 0, end = 0;      // output samples
  int left = -1, right = -1;            // diphones (previous, this) and (this, next)
  bool left_bridged = false, right_bridged = false;
  bool right_known = false;             // the next phoneme is known, or the stream was flushed
  int epoch = 0;
};

struct PitchPoint {
  int epoch = 0;
  double t = 0;   // output samples
  double hz = 0;
};

struct Segment {
  int diphone = -1;                     // -1: silence
  double src_begin = 0, src_end = 0;    // source samples within the diphone
  std::int64_t out_begin = 0, out_end = 0;
  int epoch = 0;
  bool epoch_end = false;               // the last segment before a flush
};

struct Stream {
  const mbrola_voice::Voice* voice = nullptr;
  bool no_error = false;
  float volume = 1.0f;

  // Input side.
  std::deque<Phone> phones;             // written, not yet cut into segments
  std::deque<PitchPoint> points;        // ordered by (epoch, t)
  std::string prev_name = "_";
  bool prev_open = false;               // the last phoneme waits for its successor
  int epoch = 0;
  double written_ms = 0;
  std::int64_t written_end = 0;

  // Synthesis side.
  std::deque<Segment> segments;
  std::int64_t ready_end = 0;           // end of the last segment made
  double mark = 0;                      // the next synthesis mark
  int mark_epoch = 0;
  std::vector<float> buffer;            // overlap-add area; buffer[0] is sample buffer_start
  std::int64_t buffer_start = 0;
  std::size_t head = 0;                 // samples of the buffer already read
  std::int64_t final_end = 0;           // samples before this are final
  std::int64_t floor = 0;               // nothing is added before this (a flush boundary)
};

// Bounds on what may wait unread: 10 minutes of audio, 200,000 phonemes,
// segments or pitch points.
inline constexpr double kMaxPendingSeconds = 600;
inline constexpr std::size_t kMaxPendingItems = 200000;
// How far ahead the stream waits for a pitch target before holding the pitch.
inline constexpr double kPitchLookaheadSeconds = 0.3;

void Start(Stream& s, const mbrola_voice::Voice* voice);  // empty, on this voice
void Reset(Stream& s);                                      // discards everything

// Queues a parsed phoneme line. 0, or a TALIXA_MBR_ERR_ code with a reason;
// a refused line leaves the stream unchanged.
int Push(Stream& s, const mbrola_pho::Line& line, std::string& reason);
// Ends the current stretch: everything queued becomes ready.
void Flush(Stream& s);

// Synthesises until `wanted` final samples are waiting or nothing more is
// ready; copies up to `wanted` of them out (volume applied, clipped).
std::size_t Read(Stream& s, std::int16_t* out, std::size_t wanted);

// Internal to the stream: the pitch at an output time, and synthesis.
double PitchAt(const Stream& s, int epoch, double t);
void Synthesize(Stream& s, std::size_t wanted);

}  // namespace mbrola_stream
