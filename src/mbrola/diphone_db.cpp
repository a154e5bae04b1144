// Reading and writing the diphone database file.
#include "mbrola/diphone_db.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <tuple>

namespace mbrola_db {

namespace {

std::uint32_t Fnv1a(const std::string& bytes) {
  std::uint32_t h = 2166136261u;
  // The cast matters where char is signed: byte 0xE9 would otherwise widen to 0xFFFFFFE9 and
  // disturb the upper 24 bits. The multiplication wraps modulo 2^32, as the hash requires.
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// Appends the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// Reader::U32 is the inverse.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A cursor over the file's bytes that fails (and stays failed) at the end.
struct Reader {
  const std::string& bytes;
  std::size_t at = 0;
  bool ok = true;
  bool Take(std::size_t n) {
    // `at` never passes the end, so the subtraction cannot wrap, whereas `at + n` might. Take only
    // tests and does not advance. Once ok is false, later reads give 0 or empty text, so callers
    // may read several fields and test ok once.
    if (!ok || bytes.size() - at < n) return ok = false;
    return true;
  }
  std::uint32_t U32() {
    if (!Take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 4;
    return v;
  }
  std::uint8_t U8() {
    if (!Take(1)) return 0;
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  std::string Text(std::size_t n) {
    if (!Take(n)) return {};
    std::string s = bytes.substr(at, n);
    at += n;
    return s;
  }
};

// Orders by first name, then second, so (a, z) comes before (b, a). ReadDatabase, WriteDatabase
// and FindDiphone must all use this one order, or the binary search misses pairs that are present.
bool SortedBefore(const Diphone& a, const Diphone& b) {
  return std::make_tuple(LowerName(a.first), LowerName(a.second)) <
         std::make_tuple(LowerName(b.first), LowerName(b.second));
}

bool ValidName(const std::string& name) { return !name.empty() && name.size() <= kMaxNameLength; }

}  // namespace

std::string LowerName(const std::string& name) {
  std::string out = name;
  // Changes A to Z only and ignores the locale, so the stored order is the same on every machine.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsOurFormat(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[sizeof kMagic] = {};
  // A missing file, or one shorter than the magic, fails the read and so gives false.
  return in.read(head, sizeof head) && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

bool ReadDatabase(const std::string& path, Database& db, std::string& error) {
  // Cleared first, so a failed read never leaves the caller's earlier contents in place.
  db = Database();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the database";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so the sign is tested before the cast. The size is bounded before
  // the buffer is allocated.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) {
    error = "the database is too large";
    return false;
  }
  in.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) {
    error = "cannot read the database";
    return false;
  }
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a database of this synthesizer";
    return false;
  }
  // The length test comes first so that the last four bytes exist and do not overlap the magic.
  // The checksum is verified before the version is looked at, so a damaged version field is
  // reported as damage.
  if (bytes.size() < sizeof kMagic + 4 ||
      Fnv1a(bytes.substr(0, bytes.size() - 4)) != Reader{bytes, bytes.size() - 4}.U32()) {
    error = "the database is damaged (checksum)";
    return false;
  }
  Reader r{bytes, sizeof kMagic};
  const std::size_t end = bytes.size() - 4;
  if (r.U32() != kFormatVersion) {
    error = "the database is of another version";
    return false;
  }
  db.sample_rate = r.U32();
  db.natural_pitch = r.U32();
  const std::uint32_t set_length = r.U32();
  // Clearing ok makes Text return an empty string instead of reading an over-long name, and the
  // failure is reported after the loop.
  if (set_length > 64) r.ok = false;
  db.phoneme_set = r.Text(set_length);
  const std::uint32_t count = r.U32();
  if (count > kMaxDiphones || db.sample_rate < 8000 || db.sample_rate > 48000 || db.natural_pitch > 1000) r.ok = false;
  for (std::uint32_t i = 0; r.ok && i < count; ++i) {
    Diphone d;
    d.first = r.Text(r.U8());
    d.second = r.Text(r.U8());
    d.boundary = r.U32();
    const std::uint32_t samples = r.U32();
    const std::uint32_t marks = r.U32();
    // The counts are bounded before either resize, which limits what a bad count can allocate.
    // Take leaves the cursor where it is, and the last test keeps the unit out of the trailing
    // checksum. A unit of 100 samples and 3 marks needs 212 bytes.
    if (!ValidName(d.first) || !ValidName(d.second) || samples > kMaxUnitSamples || marks > samples ||
        d.boundary > samples || !r.Take(std::size_t{samples} * 2 + std::size_t{marks} * 4) ||
        r.at + std::size_t{samples} * 2 + std::size_t{marks} * 4 > end) {
      r.ok = false;
      break;
    }
    d.samples.resize(samples);
    for (std::uint32_t k = 0; k < samples; ++k) {
      const auto lo = static_cast<unsigned char>(bytes[r.at + 2 * k]);
      const auto hi = static_cast<unsigned char>(bytes[r.at + 2 * k + 1]);
      // Joins the bytes as unsigned before converting to signed: FE FF gives 0xFFFE, which is -2.
      d.samples[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    r.at += std::size_t{samples} * 2;
    d.marks.resize(marks);
    for (std::uint32_t k = 0; k < marks; ++k) {
      d.marks[k] = r.U32();
      // Marks must rise strictly and lie inside the unit. After a failure the remaining reads give
      // 0, and the outer loop then stops.
      if (d.marks[k] >= samples || (k > 0 && d.marks[k] <= d.marks[k - 1])) r.ok = false;
    }
    // Strictly before, so a repeated pair is refused too, even one differing only in letter case.
    if (!db.diphones.empty() && !SortedBefore(db.diphones.back(), d)) r.ok = false;
    db.diphones.push_back(std::move(d));
  }
  // The cursor must land exactly on the checksum; surplus bytes after the last diphone count as
  // damage.
  if (!r.ok || r.at != end) {
    db = Database();
    error = "the database is damaged";
    return false;
  }
  return true;
}

bool WriteDatabase(const std::string& path, Database db) {
  // `db` is a by-value copy, so the caller's diphones keep their order and their indices.
  std::sort(db.diphones.begin(), db.diphones.end(), SortedBefore);
  if (db.diphones.size() > kMaxDiphones || db.phoneme_set.size() > 64) return false;
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kFormatVersion);
  PutU32(out, db.sample_rate);
  PutU32(out, db.natural_pitch);
  PutU32(out, static_cast<std::uint32_t>(db.phoneme_set.size()));
  out += db.phoneme_set;
  PutU32(out, static_cast<std::uint32_t>(db.diphones.size()));
  for (std::size_t i = 0; i < db.diphones.size(); ++i) {
    const Diphone& d = db.diphones[i];
    // After the sort, equal pairs are neighbours, so comparing with the previous one finds every
    // duplicate.
    if (!ValidName(d.first) || !ValidName(d.second) || d.samples.size() > kMaxUnitSamples ||
        d.boundary > d.samples.size() || (i > 0 && !SortedBefore(db.diphones[i - 1], d)))
      return false;
    for (std::size_t k = 0; k < d.marks.size(); ++k)
      if (d.marks[k] >= d.samples.size() || (k > 0 && d.marks[k] <= d.marks[k - 1])) return false;
    // ValidName has limited the length to 8, so it fits the single byte.
    out += static_cast<char>(d.first.size());
    out += d.first;
    out += static_cast<char>(d.second.size());
    out += d.second;
    PutU32(out, d.boundary);
    PutU32(out, static_cast<std::uint32_t>(d.samples.size()));
    PutU32(out, static_cast<std::uint32_t>(d.marks.size()));
    for (const std::int16_t s : d.samples) {
      const auto u = static_cast<std::uint16_t>(s);
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    for (const std::uint32_t m : d.marks) PutU32(out, m);
  }
  // The hash is computed before PutU32 appends anything, so it covers every byte ahead of itself.
  PutU32(out, Fnv1a(out));
  if (out.size() > kMaxFileBytes) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Flushing here brings out errors such as a full disk while they can still be returned; the
  // destructor would swallow them.
  if (!file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush()) {
    file.close();
    std::remove(path.c_str());
    return false;
  }
  return true;
}

int FindDiphone(const Database& db, const std::string& first, const std::string& second) {
  Diphone key;
  key.first = first;
  key.second = second;
  // lower_bound gives the first pair not before the key, which need not be a match: with (a, b)
  // and (a, d) stored, asking for (a, c) lands on (a, d). Hence the comparison that follows.
  const auto it = std::lower_bound(db.diphones.begin(), db.diphones.end(), key, SortedBefore);
  if (it == db.diphones.end() || LowerName(it->first) != LowerName(first) ||
      LowerName(it->second) != LowerName(second))
    return -1;
  return static_cast<int>(it - db.diphones.begin());
}

}  // namespace mbrola_db
