// The diphone database builder's steps (see build.h).
#include "build.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dsp.h"
#include "unit.h"

namespace marelabuild {

namespace {

// One carrier as spoken. The signal and its segments belong together: CutDiphone and CarrierGain
// are given both.
struct Said {
  Samples signal;  // at the database's rate
  std::vector<Segment> segments;
};

// The phonemes come from the recording before resampling, so FindSegments gets the speaker's rate
// along with the signal already at the database's rate. On failure it is the one to fill in why.
bool SayCarrier(Speaker& speaker, const Carrier& carrier, Said& said, std::string& why) {
  const Recording r = speaker.Say(carrier.text);
  said.signal = Resample(FromPcm16(r.samples), speaker.rate(), kDatabaseRate);
  return FindSegments(carrier, r.phonemes, speaker.rate(), said.signal, said.segments, why);
}

}  // namespace

// Stops at the first pair that fails, leaving in db the diphones cut so far; use db only after
// true.
bool BuildDatabase(Speaker& speaker, const std::vector<Phoneme>& inventory, const std::vector<Pair>& pairs,
                   mbrola_db::Database& db, std::string& why) {
  db = {};
  db.phoneme_set = kPhonemeSet;
  db.sample_rate = kDatabaseRate;
  const Phoneme* pause = FindPhoneme(inventory, "_");
  const Phoneme* a = FindPhoneme(inventory, "a");
  if (!speaker.ok() || !pause || !a) {
    why = "the speaker or the phonemes \"_\" and \"a\" are missing";
    return false;
  }
  // The voice's period, from a vowel said alone: it guides the pitch marks.
  Said vowel;
  // This carrier reads "[[_:|'a|_:]]": the vowel between two pauses.
  if (!SayCarrier(speaker, MakeCarrier(inventory, *pause, *a), vowel, why)) return false;
  // In samples at the database's rate: a voice at 125 Hz gives 16000 / 125 = 128. The same value
  // later steers every search for marks and the limit in NaturalPitch.
  const double period = EstimatePeriod(vowel.signal, kDatabaseRate);
  if (period <= 0) {
    why = "the speaker's vowel \"a\" has no pitch";
    return false;
  }
  for (const Pair& pair : pairs) {
    const Phoneme* first = FindPhoneme(inventory, pair.first);
    const Phoneme* second = FindPhoneme(inventory, pair.second);
    if (!first || !second) {
      why = pair.first + "-" + pair.second + ": not in the inventory";
      return false;
    }
    const Carrier carrier = MakeCarrier(inventory, *first, *second);
    Said said;
    if (!SayCarrier(speaker, carrier, said, why)) return false;
    // Marks are sought in the whole carrier before cutting, so a voiced stretch is followed across
    // the places where the diphone will be cut.
    const std::vector<std::size_t> marks = FindPitchMarks(said.signal, kDatabaseRate, period);
    db.diphones.push_back(
        CutDiphone(said.signal, said.segments, carrier.first, marks, CarrierGain(said.signal, said.segments)));
  }
  db.natural_pitch = NaturalPitch(db, period);
  if (db.natural_pitch == 0) {
    why = "no voiced sound in the diphones";
    return false;
  }
  return true;
}

// With a period of 100 and marks at 0, 100, 200 and 500, the gaps of 100 count and the one of 300
// does not, being over 150. The mean of 100 gives 160 Hz at a rate of 16000.
std::uint32_t NaturalPitch(const mbrola_db::Database& db, double period) {
  double sum = 0;
  long count = 0;
  for (const mbrola_db::Diphone& d : db.diphones)
    for (std::size_t k = 1; k < d.marks.size(); ++k) {
      // Gaps are taken inside one diphone only, as positions in different diphones have no common
      // origin. A diphone with fewer than two marks adds nothing.
      const double gap = d.marks[k] - d.marks[k - 1];
      if (gap < 1.5 * period) sum += gap, ++count;
    }
  if (count == 0 || sum <= 0) return 0;
  return static_cast<std::uint32_t>(std::lround(db.sample_rate / (sum / static_cast<double>(count))));
}

std::string DiphoneList(const mbrola_db::Database& db) {
  std::string out;
  for (const mbrola_db::Diphone& d : db.diphones) out += d.first + "-" + d.second + "\n";
  return out;
}

std::string WithHertz(const std::string& prosody, std::uint32_t hertz) {
  std::string out;
  std::size_t at = 0;
  while (at < prosody.size()) {
    std::size_t nl = prosody.find('\n', at);
    // The line keeps its newline, and a last line without one runs to the end of the text, so the
    // pieces join up to the same text again.
    const std::size_t line_end = nl == std::string::npos ? prosody.size() : nl + 1;
    std::string line = prosody.substr(at, line_end - at);
    std::size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    // The key is compared in capitals and after any blanks: with 125, "  Hertz=110\r\n" becomes "
    // HERTZ=125\r\n". The indent and line ending stay, but all that followed the "=" is replaced.
    std::string head = line.substr(b, 6);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "HERTZ=") {
      std::string ending;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) ending.insert(0, 1, line.back()), line.pop_back();
      line = line.substr(0, b) + "HERTZ=" + std::to_string(hertz) + ending;
    }
    out += line;
    at = line_end;
  }
  return out;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  // Beside the target, so that the rename stays on one file system and path never shows a
  // half-written file.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The flush brings out a write error, such as a full disk, before the rename can replace the
    // old file.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  // The block above has closed the stream by now; some systems refuse to rename an open file.
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (!ec) return true;
  std::filesystem::remove(temporary, ec);
  return false;
}

}  // namespace marelabuild
