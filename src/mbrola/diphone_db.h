// The diphone database of our MBROLA-style synthesizer: the file format, and its
// reading and writing. The database builder writes it; the synthesizer library
// reads it.
//
// A database holds, for each diphone (a pair of phonemes), the recorded samples
// from the middle of the first phoneme to the middle of the second, the sample at
// which the second phoneme begins, and the pitch marks of its voiced parts (one
// per glottal period, at the period's peak); a stretch without marks is
// unvoiced. Samples are 16-bit signed mono at the database's sample rate.
//
// File layout (all numbers little-endian):
//   magic "TLXDIPH1" (8 bytes)
//   u32 format version (1), u32 sample rate, u32 natural pitch in Hz,
//   u32 phoneme set name length, then the name's bytes (for example "marela-br"),
//   u32 diphone count, then per diphone:
//     u8 length + bytes of the first phoneme's name, u8 length + bytes of the second,
//     u32 boundary (first sample of the second phoneme, within the unit),
//     u32 sample count, u32 pitch mark count,
//     the samples (i16 each), the pitch marks (u32 each, increasing, < sample count)
//   u32 checksum: FNV-1a (32 bits) of every byte before it.
// Diphones are stored sorted by (first, second) name, compared by byte values of
// the lower-case names; no pair appears twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mbrola_db {

inline constexpr char kMagic[8] = {'T', 'L', 'X', 'D', 'I', 'P', 'H', '1'};
inline constexpr std::uint32_t kFormatVersion = 1;
// Bounds a reader enforces, so that a hostile file cannot make it allocate
// without end: a name is at most 8 bytes, a unit at most 2 s at 48 kHz, a
// database at most 20,000 diphones and 256 MiB.
inline constexpr std::size_t kMaxNameLength = 8;
inline constexpr std::uint32_t kMaxUnitSamples = 96000;
inline constexpr std::uint32_t kMaxDiphones = 20000;
inline constexpr std::uint64_t kMaxFileBytes = 256ull << 20;

struct Diphone {
  std::string first;   // phoneme names as the phoneme lines write them
  std::string second;
  std::uint32_t boundary = 0;         // where the second phoneme begins
  std::vector<std::int16_t> samples;  // middle of the first to middle of the second
  std::vector<std::uint32_t> marks;   // pitch marks of the voiced parts
};

struct Database {
  std::string phoneme_set;  // the name of the phoneme inventory it was built for
  std::uint32_t sample_rate = 16000;
  std::uint32_t natural_pitch = 0;  // Hz: the pitch it was recorded at
  std::vector<Diphone> diphones;    // sorted as the file stores them
};

// True when the file begins with our magic (a database in another format, such
// as a real MBROLA voice, does not).
bool IsOurFormat(const std::string& path);

// Reads a database. False with a short reason in `error` (English, for logs and
// tests; the engine gives its own message) when the file is missing, not in our
// format, of another version, cut short, corrupt (checksum), breaks a bound, or
// holds marks or boundaries outside their unit, or unsorted or repeated pairs.
bool ReadDatabase(const std::string& path, Database& db, std::string& error);

// Writes a database, sorting its diphones first (so two builds of the same units
// give the same bytes). False when the file cannot be written or a diphone breaks
// a bound (the file is then removed).
bool WriteDatabase(const std::string& path, Database db);

// The index of the diphone first-second (names compared without regard to
// letter case), or -1.
int FindDiphone(const Database& db, const std::string& first, const std::string& second);

// Lower case of an ASCII name (phoneme names are ASCII).
std::string LowerName(const std::string& name);

}  // namespace mbrola_db
