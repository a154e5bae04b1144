// txinter: diphone concatenation.
#include "synth/txinter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <strings.h>

#include "platform/fileops.h"
#include "platform/message_queue.h"
#include "platform/trace.h"
#include "platform/paths.h"
#include "sound/txwav.h"
#include "synth/txtradut.h"

namespace txinter {
namespace {

// Turns a phonetic string into sound by joining recorded units in one output buffer. RunPhonemes
// reads tokens, SpeakUnit breaks them into chains, PlayUnitChain makes unit names, and
// PlayDiphoneString looks the names up and splits those it does not find. The results go to a
// sink, which either appends samples or records a plan, so both take the same choices. Samples
// gather behind a space kept for the wave header and are played when the buffer fills or the
// string ends. All of it shares one state, so InitSynthesizer must load the data first and calls
// must not overlap.
constexpr std::int32_t kCommaPause = 4000;
// Pauses are counted in samples; at 11025 a second, 8000 last about 726 ms.
constexpr std::int32_t kStopPause = 8000;
constexpr std::int32_t kSemicolonPause = 6000;
constexpr std::int32_t kColonPause = 8000;
// The most one append may take: write position + n must stay below the buffer size.
constexpr std::size_t kMaxPiece = kOutputBufferSize - kHeaderSize - 1;

// Where the unit choice sends what it decides.
struct UnitSink {
  virtual ~UnitSink() = default;
  // False from Indexed or Letter means the unit was not found, and PlayDiphoneString then looks
  // for a replacement. Split and Missing merely report, so a sink that plays can ignore them.
  virtual bool Indexed(std::string_view name, int state, double f) = 0;
  virtual bool Letter(std::string_view name) = 0;
  virtual void Silence(std::int32_t n) = 0;
  virtual void Noise(std::string_view name) = 0;
  virtual void Split(std::string_view, int, double) {}
  virtual void Missing(std::string_view, int, double) {}
};

struct SoundSink final : UnitSink {
  bool Indexed(std::string_view name, int state, double f) override {
    return PlayIndexedUnit(name, state, f);
  }
  bool Letter(std::string_view name) override { return PlayLetterFile(name); }
  void Silence(std::int32_t n) override { AppendSilence(n); }
  void Noise(std::string_view) override { AppendNoise(); }
};

// Everything the synthesizer keeps between calls. It owns the sample file, which LoadSet and
// DoneSynthesizer close.
struct State {
  std::string set_name = "DIFONES2";
  std::string letters_dir;
  std::string diphone_dir;
  // Bytes taken off the end of unstressed units, the least length that cut may leave, and the
  // silence between tokens.
  std::int32_t cut = 400, minimum = 0, gap = 100;
  std::vector<IndexRecord> index;
  std::FILE* samples = nullptr;
  std::vector<std::uint8_t> output;
  // Starts behind the header and stays below the buffer size; equal to kHeaderSize means nothing
  // waits to be played.
  std::size_t write = kHeaderSize;
  // 1 from the start of a word, 2 once a stressed vowel is met, 0 after the chain that held it.
  // Below 2, units are shortened.
  int stress = 1;
  std::string text;
  std::size_t pos = 0;  // 0-based read position in `text`
  std::uint8_t mode = 0;
};

State g;
SoundSink g_sound_sink;
UnitSink* g_sink = &g_sound_sink;

void DefaultPlay(std::uint8_t* image) {
  // The data length is read back from the header, so BuildWaveHeader must have run on this image.
  std::uint32_t length = 0;
  std::memcpy(&length, image + 40, 4);
  txwav::PlayWaveBuffer(image, kHeaderSize + length);
  while (txwav::WaveBusy()) platform::msgq::WaitMessage();
}
bool DefaultBusy() { return txwav::WaveBusy(); }

PlayBufferFn g_play = DefaultPlay;
BusyFn g_busy = DefaultBusy;

// The lists differ from the translator's: h is no consonant here, and w and y count as vowels.
// strchr also finds the closing zero, hence the test of `c`.
bool IsConsonant(char c) { return c != 0 && std::strchr("bcdfgjklmnpqrstvxz", c) != nullptr; }
bool IsVowel(char c) { return c != 0 && std::strchr("AEIOUaeiouwy", c) != nullptr; }
bool IsStressedVowel(char c) { return c != 0 && std::strchr("AEIOU", c) != nullptr; }

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void EnsureOutput() {
  // 128 is the rest level of unsigned 8-bit sound. The size tells whether the buffer exists, so it
  // comes back by itself after DoneSynthesizer released it.
  if (g.output.size() != kOutputBufferSize) g.output.assign(kOutputBufferSize, 128);
}

// Appends bytes in pieces that each fit the free part of the buffer.
void AppendBytes(const std::uint8_t* data, std::size_t n) {
  EnsureOutput();
  while (n > 0) {
    const std::size_t piece = std::min(n, kMaxPiece);
    // Must come before the copy: it may play the buffer and move the write position back to the
    // start.
    ReserveOutput(piece);
    std::memcpy(g.output.data() + g.write, data, piece);
    g.write += piece;
    data += piece;
    n -= piece;
  }
}

std::string UpperKey(std::string_view name) {
  std::string key(name.substr(0, kMaxUnitName));
  // Index names are looked up in capitals, so "$kA" and "$ka" find the same recording; stress
  // travels separately as the state.
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// The record and the byte count a unit plays with; -1 when not in the index.
long UnitBytes(std::string_view name, int state, double f, const IndexRecord** record) {
  // With the starting cut of 400, a 3000-byte unit of more than two characters gives 2600 bytes
  // unstressed and 3000 stressed, before the factor. `*record` points into the index and holds
  // until the index is loaded again or cleared.
  const std::string key = UpperKey(name);
  const long at = FindIndexRecord(g.index, key);
  if (at < 0) return -1;
  const IndexRecord& r = g.index[static_cast<std::size_t>(at)];
  std::int64_t n = r.length;
  if (state < 2 && key.size() > 2) {
    n -= g.cut;
    // The minimum cannot lengthen a recording. With a minimum of 0 and a cut of 400, a 300-byte
    // unit ends up with 0 bytes.
    if (n < g.minimum) n = std::min<std::int64_t>(r.length, g.minimum);
  }
  if (n < 0) n = 0;
  *record = &r;
  return static_cast<long>(static_cast<double>(n) * f);
}

// Opens a character recording and positions it at its samples; `n` the data length.
std::FILE* OpenLetterData(std::string_view name, std::uint32_t& n) {
  std::FILE* f = std::fopen(DataFilePath(g.letters_dir, std::string(name) + ".wav").c_str(), "rb");
  if (!f) return nullptr;
  unsigned char head[20];
  // The 20 bytes cover the RIFF header and the name and size of the format chunk; the seek then
  // passes that chunk's body.
  bool ok = std::fread(head, 1, 20, f) == 20 && strncasecmp(reinterpret_cast<char*>(head), "RIFF", 4) == 0 &&
            std::memcmp(head + 12, "fmt ", 4) == 0 &&
            std::fseek(f, static_cast<long>(Le32(head + 16)), SEEK_CUR) == 0;
  n = 0;
  while (ok) {  // every chunk up to "data" is skipped by its size, whatever that is
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, f) != 8) {
      ok = false;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      n = Le32(chunk + 4);
      break;
    } else {
      ok = std::fseek(f, static_cast<long>(Le32(chunk + 4)), SEEK_CUR) == 0;
    }
  }
  // A file without samples counts as not found. On success the caller has to close the file.
  if (!ok || n == 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// The sink of PlanPhonemes: looks units up, records what would be played.
struct PlanSink final : UnitSink {
  std::vector<UnitEvent> events;
  bool Indexed(std::string_view name, int state, double f) override {
    const IndexRecord* r = nullptr;
    const long bytes = UnitBytes(name, state, f, &r);
    if (bytes < 0) return false;
    events.push_back({UnitEvent::kUnit, std::string(name), state, f, bytes});
    return true;
  }
  bool Letter(std::string_view name) override {
    std::uint32_t n = 0;
    // Opened just to learn whether the recording is there and how long it is.
    std::FILE* file = OpenLetterData(name, n);
    if (!file) return false;
    std::fclose(file);
    events.push_back({UnitEvent::kLetter, std::string(name), 0, 1.0, n});
    return true;
  }
  void Silence(std::int32_t n) override {
    // Rounds down as AppendSilence does, so 250 is planned as 200 and anything under 100 is left
    // out.
    if (n >= 100) events.push_back({UnitEvent::kSilence, "", 0, 1.0, n / 100 * 100});
  }
  void Noise(std::string_view name) override {
    events.push_back({UnitEvent::kNoise, std::string(name), 0, 1.0, kNoiseLength});
  }
  void Split(std::string_view name, int state, double f) override {
    events.push_back({UnitEvent::kSplit, std::string(name), state, f, 0});
  }
  void Missing(std::string_view name, int state, double f) override {
    events.push_back({UnitEvent::kMissing, std::string(name), state, f, 0});
  }
};

std::string ChooseToken() {
  const std::string& t = g.text;
  if (g.pos < t.size() && t[g.pos] == '[') {
    // An opening bracket starts a new word, which gets its own stress.
    g.stress = 1;
    ++g.pos;
  }
  std::string token;
  while (g.pos < t.size() && t[g.pos] != ' ' && t[g.pos] != ']') {
    const char c = t[g.pos];
    if (c == '/') {
      // A slash is dropped and its neighbours join into one token, so "[ka/za]" reads as "kaza".
      // Past eight characters the token ends at the slash instead.
      ++g.pos;
      if (token.size() > 8) break;
      continue;
    }
    // "_" and the character after it are taken together, so "_]" or "_ " is not mistaken for the
    // end of a token.
    const std::size_t need = (c == '_' && g.pos + 1 < t.size()) ? 2 : 1;
    if (token.size() + need > kMaxTokenLength) break;  // the rest makes the next token
    token.append(t, g.pos, need);
    g.pos += need;
  }
  // One closing character is used up here; RunPhonemes looks back at it to decide about the gap.
  if (g.pos < t.size() && (t[g.pos] == ' ' || t[g.pos] == ']')) ++g.pos;
  // In other modes the sign stays in the token and is looked up as a character recording.
  if (g.mode == 0 && token.size() == 2 && token[0] == '_') {
    std::int32_t pause = 0;
    switch (token[1]) {
      case ',': pause = kCommaPause; break;
      case '.': pause = kStopPause; break;
      case ';': pause = kSemicolonPause; break;
      case ':': pause = kColonPause; break;
      default: break;
    }
    if (pause) {
      // The empty token makes SpeakUnit return at once, so the sign is not spoken as well.
      token.clear();
      g_sink->Silence(pause);
    }
  }
  return token;
}

void RunPhonemes(std::string_view text, std::uint8_t mode) {
  g.text.assign(text);
  g.mode = mode;
  g.pos = 0;
  g.stress = 1;
  while (g.pos < g.text.size()) {
    const std::string token = ChooseToken();
    SpeakUnit(token, 1.0);
    // The gap follows a token that did not end in a space, such as one closed by "]", and is left
    // out at the end of the text. Silence comes in blocks of 100, so a gap under 100 is not heard.
    if (g.pos < g.text.size() && g.pos > 0 && g.text[g.pos - 1] != ' ') g_sink->Silence(g.gap);
  }
}

}  // namespace

void StartSynthesizerUnit() {
  g.set_name = "DIFONES2";
  SetDiphoneTiming(400, 0, 100);
}

void ResetSynthesizerForTests() {
  // Closes the sample file while the state still holds it; the assignment below would lose the
  // handle.
  DoneSynthesizer();
  g = State{};
  g_sink = &g_sound_sink;
  g_play = DefaultPlay;
  g_busy = DefaultBusy;
}

void SetDiphoneTiming(std::int32_t cut, std::int32_t minimum, std::int32_t gap) {
  g.cut = cut;
  g.minimum = minimum;
  g.gap = gap;
}

void SetDiphoneSetName(std::string_view name) { g.set_name = std::string(name.substr(0, 8)); }
const std::string& DiphoneSetName() { return g.set_name; }
const std::string& LettersDir() { return g.letters_dir; }
const std::string& DiphoneDir() { return g.diphone_dir; }
std::int32_t UnitCut() { return g.cut; }
std::int32_t UnitMinimum() { return g.minimum; }
std::int32_t TokenGap() { return g.gap; }

std::vector<IndexRecord> ParseIndex(std::string_view bytes) {
  std::vector<IndexRecord> index;
  // A partial record at the end of the file is ignored.
  const std::size_t count = bytes.size() / kIndexRecordSize;
  index.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * kIndexRecordSize);
    IndexRecord r;
    // The first byte gives the name's length, held to the 8 bytes set aside for it. The sample
    // length follows at byte 9 and the offset at byte 11, low byte first: 0x10 0x27 is 10000.
    r.name.assign(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], 8));
    r.length = static_cast<std::uint16_t>(p[9] | (p[10] << 8));
    r.offset = Le32(p + 11);
    index.push_back(std::move(r));
  }
  return index;
}

// Halving relies on the records being sorted by name in byte order. ParseIndex keeps the order of
// the file, so the file itself has to be sorted.
long FindIndexRecord(const std::vector<IndexRecord>& index, std::string_view key) {
  long lo = 0, hi = static_cast<long>(index.size()) - 1;
  while (lo <= hi) {
    const long mid = lo + (hi - lo) / 2;
    const int c = key.compare(index[static_cast<std::size_t>(mid)].name);
    if (c == 0) return mid;
    if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

namespace {
bool LoadSet(const std::string& index_path, const std::string& sample_path) {
  std::string bytes;
  if (index_path.empty() || !platform::ReadWholeFile(index_path, bytes)) return false;
  g.index = ParseIndex(bytes);
  // The old sample file is closed only after the new index was read; if that fails, the earlier
  // set stays open.
  if (g.samples) std::fclose(g.samples);
  g.samples = sample_path.empty() ? nullptr : std::fopen(sample_path.c_str(), "rb");
  return g.samples != nullptr;
}

// A directory setting: false when it is not a directory; a trailing "/" added.
bool ReadDirectory(std::string_view key, const std::string& default_dir, std::string& out) {
  out = platform::ReadSuiteProfile("TRADUTOR", key, default_dir);
  if (out.empty() || !platform::IsDirectory(out)) return false;
  if (out.back() != '/') out += '/';
  return true;
}
}  // namespace

bool LoadDiphoneSetForTests(const std::string& index_path, const std::string& sample_path) {
  EnsureOutput();
  return LoadSet(index_path, sample_path);
}

void SetLettersDirForTests(std::string dir) { g.letters_dir = std::move(dir); }

bool ReadSynthesizerSettings() {
  // Cleared first, so that a failure on the way leaves no units of an earlier set to be found.
  g.index.clear();
  const std::string root = platform::DataRoot();
  if (!ReadDirectory("dirLetras", platform::JoinPath(root, "som/letras"), g.letters_dir)) return false;
  if (!ReadDirectory("DIRDIFONES", platform::JoinPath(root, "som/difones"), g.diphone_dir)) return false;
  return LoadSet(platform::FindFileCaseInsensitive(g.diphone_dir, g.set_name + ".IND"),
                 platform::FindFileCaseInsensitive(g.diphone_dir, g.set_name + ".DIF"));
}

int InitSynthesizer() {
  // 1 means a directory or the diphone set could not be loaded, 2 that the translator's files
  // could not.
  if (!ReadSynthesizerSettings()) return 1;
  if (!txTradut::LoadRules(DataFilePath(g.diphone_dir, "regras.rgr"))) return 2;
  // Has to follow LoadRules, which empties the exceptions list.
  if (!txTradut::LoadExceptions(DataFilePath(g.diphone_dir, "portug.exc"))) return 2;
  EnsureOutput();
  return 0;
}

void DoneSynthesizer() {
  // Sound still waiting in the buffer is dropped, not played.
  g.write = kHeaderSize;
  g.output.clear();
  g.output.shrink_to_fit();
  txTradut::FreeTranslator();
  if (g.samples) std::fclose(g.samples);
  // The null pointer lets DoneSynthesizer run twice without closing the file again.
  g.samples = nullptr;
  g.index.clear();
}

void SpeakPhonemes(std::string_view text, std::uint8_t mode) {
  EnsureOutput();
  g.write = kHeaderSize;
  g_sink = &g_sound_sink;
  RunPhonemes(text, mode);
  // Appending plays the buffer only when it is full, so the rest has to be sent here.
  FlushOutput();
}

std::vector<UnitEvent> PlanPhonemes(std::string_view text, std::uint8_t mode) {
  PlanSink plan;
  // The plan lives on this stack frame, so the earlier sink is put back before returning. The
  // text, position and stress of the state are overwritten all the same.
  UnitSink* saved = g_sink;
  g_sink = &plan;
  RunPhonemes(text, mode);
  g_sink = saved;
  return std::move(plan.events);
}

std::string ReadToken() { return ChooseToken(); }

// Takes a token apart by calling itself on shorter pieces until a chain is left for PlayUnitChain.
// A piece followed by another is often given a smaller factor, which shortens it so that the two
// run together.
void SpeakUnit(std::string_view s, double f) {
  s = s.substr(0, kMaxTokenLength);
  const std::size_t n = s.size();
  if (n == 0) return;
  if (n == 1) {
    PlayUnitChain(s, f);
    return;
  }
  const char last = s[n - 1];
  if (n > 2) {
    const std::string_view two = s.substr(0, 2);
    // Of two leading consonants the first is played alone: "pra" becomes "p" and "ra". The pairs
    // listed stand for one sound and stay whole.
    if (IsConsonant(s[0]) && IsConsonant(s[1]) && two != "dj" && two != "nh" && two != "rr" &&
        two != "ks" && s.substr(0, 3) != "tch") {
      PlayUnitChain(s.substr(0, 1), 1.0);
      SpeakUnit(s.substr(1), f);
      return;
    }
    if (s.substr(n - 2) == "rr") {
      SpeakUnit(s.substr(0, n - 2), f);
      PlayUnitChain("rr", f);
      return;
    }
    // A closing consonant is split off: "kas" becomes "ka" and "s".
    if (IsConsonant(last)) {
      SpeakUnit(s.substr(0, n - 1), f);
      SpeakUnit(s.substr(n - 1), f);
      return;
    }
  }
  if (last == 'w' || last == 'y') {
    const char before = s[n - 2];
    if (IsVowel(before) && n > 2) {
      // "paw" plays "pa" at 0.6 and then the glide "aw", so the vowel is in both parts.
      SpeakUnit(s.substr(0, n - 1), 0.6);
      PlayUnitChain(s.substr(n - 2), f);
      return;
    }
    if ((before == '^' || before == '~') && n > 3) {
      if (before == '^') {
        SpeakUnit(s.substr(0, n - 1), 0.6);
      } else {
        // "ka~w" plays "ka^" at 0.6, then "aw~". The mark moves behind the glide because
        // PlayUnitChain closes a unit at the mark.
        SpeakUnit(std::string(s.substr(0, n - 2)) + "^", 0.6);
      }
      const char chain[3] = {s[n - 3], last, before};
      PlayUnitChain(std::string_view(chain, 3), f);
      return;
    }
    if ((before == '^' || before == '~') && n == 3) {
      // With a bare vowel there is no first part: "a~w" becomes just "aw~".
      const char chain[3] = {s[0], s[2], s[1]};
      PlayUnitChain(std::string_view(chain, 3), f);
      return;
    }
  }
  // Longer tokens ending in s were split above, so this serves two characters: "as" plays "a" at
  // 0.7 and then "s". "_s" names a character recording and stays whole.
  if (s != "_s" && last == 's') {
    SpeakUnit(s.substr(0, n - 1), 0.7);
    PlayUnitChain("s", f);
    return;
  }
  PlayUnitChain(s, f);
}

void PlayUnitChain(std::string_view s, double f) {
  s = s.substr(0, kMaxUnitName);
  if (s.empty()) return;
  std::string name;
  bool stressed = false;
  if (s[0] == '_') {
    name = "_";
    // Character recordings are named by the decimal code: "_," becomes "_44", which OpenLetterData
    // looks for as "_44.wav".
    if (s.size() > 1) name += std::to_string(static_cast<unsigned char>(s[1]));
  } else {
    name = "$";
    for (const char c : s) {
      if (IsStressedVowel(c)) {
        stressed = true;
        g.stress = 2;
      }
      if (c == '^') {
        // The mark closes the unit: "ka^" plays "$kaCIRC", and whatever follows starts a new name.
        PlayDiphoneString(name + "CIRC", g.stress, f);
        name = "$";
      } else if (c == '~') {
        PlayDiphoneString(name + "TIL", g.stress, f);
        name = "$";
      } else if (name.size() < kMaxUnitName) {
        name += c;
      }
    }
  }
  // A bare "$" means that nothing was left after the last mark.
  if (name != "$") PlayDiphoneString(name, g.stress, f);
  // Units after the stressed chain count as unstressed until the next "[" sets the state to 1
  // again.
  if (stressed) g.stress = 0;
}

// Plays a unit or, when it is not there, its parts. The parts get shorter or have no further
// replacement, so the recursion ends.
void PlayDiphoneString(std::string_view name, int state, double f) {
  name = name.substr(0, kMaxUnitName);
  if (name.empty()) return;
  const bool found = name[0] == '_' ? g_sink->Letter(name) : g_sink->Indexed(name, state, f);
  if (found) return;
  const std::size_t n = name.size();
  // A name of one sound cannot be split, so noise stands in for it.
  if (n <= 2) {
    g_sink->Noise(name);
    return;
  }
  const char c = name[n - 1];
  if (IsVowel(c)) {
    // A missing "$kra" is tried as "$kr" at 0.9 of the factor and then "$a" at the full factor.
    g_sink->Split(name, state, f);
    const std::string head(name.substr(0, n - 1));
    PlayDiphoneString(head, state, 0.9 * f);
    PlayDiphoneString(std::string("$") + c, state, f);
  } else if (n > 6 && name.substr(n - 4) == "CIRC") {
    g_sink->Split(name, state, f);
    const std::string head(name.substr(0, n - 5));
    const std::string tail = "$" + std::string(name.substr(n - 5));
    PlayDiphoneString(head, state, 0.9 * f);
    PlayDiphoneString(tail, state, f);
  } else if (n >= 3 && name.substr(n - 3) == "TIL") {
    g_sink->Split(name, state, f);
    const std::string base(name.substr(0, n - 3));
    const char b = base.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(base.back())));
    if (b == 'I' || b == 'U') {
      PlayDiphoneString(base, state, 0.9 * f);
    } else {
      // A missing "$aTIL" becomes "$aCIRC" followed by "$nn". State 2 keeps the vowel at full
      // length whatever the stress; i and u keep their plain form instead.
      PlayDiphoneString(base + "CIRC", 2, 0.9 * f);
    }
    PlayDiphoneString("$nn", 1, 0.9);
  } else {
    g_sink->Missing(name, state, f);
  }
}

bool PlayIndexedUnit(std::string_view name, int state, double f) {
  const IndexRecord* r = nullptr;
  const long bytes = UnitBytes(name, state, f, &r);
  if (bytes < 0) return false;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
  std::size_t got = 0;
  if (g.samples && bytes > 0 && std::fseek(g.samples, static_cast<long>(r->offset), SEEK_SET) == 0) {
    got = std::fread(data.data(), 1, data.size(), g.samples);  // past the end: only what was read
  }
  // A unit in the index counts as found even when its samples could not be read; it then adds
  // nothing and is not split.
  AppendBytes(data.data(), got);
  return true;
}

bool PlayLetterFile(std::string_view name) {
  std::uint32_t n = 0;
  std::FILE* f = OpenLetterData(name, n);
  if (!f) return false;
  std::vector<std::uint8_t> piece(std::min<std::size_t>(n, kMaxPiece));
  std::size_t left = n;
  while (left > 0) {  // the whole data length, in pieces that fit the buffer
    const std::size_t want = std::min(left, piece.size());
    const std::size_t got = std::fread(piece.data(), 1, want, f);
    AppendBytes(piece.data(), got);
    // A file shorter than its header claims ends the recording here; what was read is kept.
    if (got < want) break;
    left -= got;
  }
  std::fclose(f);
  return true;
}

void ReserveOutput(std::size_t n) {
  // Callers reserve just before writing. Flushing moves the position back to kHeaderSize, so `n`
  // may be at most kMaxPiece to fit even in an empty buffer.
  if (g.write + n >= kOutputBufferSize) {
    FlushOutput();
    // The buffer is about to be written again, so the player must have finished with it.
    WaitWhileBusy();
  }
}

void FlushOutput() {
  // With no samples waiting, no empty wave is sent to the player.
  if (g.write == kHeaderSize) return;
  // The header goes into the space kept in front of the samples, so the buffer is played without a
  // copy.
  BuildWaveHeader(g.output.data(), static_cast<std::uint32_t>(g.write - kHeaderSize), 11025, 8, 1);
  PlayBufferAndWait(g.output.data());
  g.write = kHeaderSize;
}

void AppendSilence(std::int32_t n) {
  EnsureOutput();
  // The trace gives milliseconds: 4000 samples are logged as 362.
  if (n >= 100) platform::Trace("silence", std::to_string(n / 100 * 100 * 1000 / 11025));
  // Whole blocks of 100 are written and the remainder is dropped; a negative count adds nothing.
  for (std::int32_t i = 0; i < n / 100; ++i) {
    ReserveOutput(100);
    std::memset(g.output.data() + g.write, 128, 100);
    g.write += 100;
  }
}

void AppendNoise() {
  EnsureOutput();
  ReserveOutput(kNoiseLength);
  for (std::size_t i = 0; i < kNoiseLength; ++i) {
    // Values from 88 to 167, spread around the rest level of 128.
    g.output[g.write++] = static_cast<std::uint8_t>(88 + std::rand() % 80);
  }
}

void BuildWaveHeader(std::uint8_t* image, std::uint32_t data_length, std::uint32_t rate,
                     std::uint16_t bits, std::uint16_t channels) {
  auto put32 = [&](int at, std::uint32_t v) {
    // Written byte by byte, low byte first, so the header does not depend on the machine's byte
    // order.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](int at, std::uint16_t v) {
    image[at] = static_cast<std::uint8_t>(v);
    image[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(image, "RIFF", 4);
  // The size counts everything after the first 8 bytes of the 44-byte header: 1000 bytes of data
  // give 1036.
  put32(4, data_length + 36);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  put32(16, 16);
  // Format 1 is plain PCM.
  put16(20, 1);
  put16(22, channels);
  put32(24, rate);
  put32(28, rate * channels * (bits / 8));
  put16(32, 1);
  put16(34, bits);
  std::memcpy(image + 36, "data", 4);
  put32(40, data_length);
}

std::string DataFilePath(const std::string& dir, std::string_view name) {
  const std::string found = platform::FindFileCaseInsensitive(dir, name);
  // For a file that is not there the plain path is returned, and opening it then fails in the
  // caller. `dir` must end in "/", as ReadDirectory makes sure.
  return found.empty() ? dir + std::string(name) : found;
}

void SetPlayer(PlayBufferFn play, BusyFn busy) {
  // A null argument brings back the built-in function, so both pointers can be called without a
  // test.
  g_play = play ? play : DefaultPlay;
  g_busy = busy ? busy : DefaultBusy;
}

void PlayBufferAndWait(std::uint8_t* image) { g_play(image); }

void WaitWhileBusy() {
  while (g_busy()) platform::msgq::WaitMessage();
}

}  // namespace txinter
