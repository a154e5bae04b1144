// marelabuild: makes the Marela voice's diphone database at build time with
// espeak-ng as the speaker. Run as
//
//   marelabuild DATA_DIR OUT_DIR
//
// DATA_DIR holds phonemes.tsv (the inventory), pairs.txt (the pairs the
// language uses) and portug.pro (the prosody file). Writes into OUT_DIR
//   br4          the diphone database
//   portug.dfn   the list of the diphones it holds
//   portug.pro   the prosody file with HERTZ= set to the database's natural pitch
// The same inputs give the same bytes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "build.h"
#include "inventory.h"
#include "speaker.h"

namespace fs = std::filesystem;
using namespace marelabuild;

namespace {

constexpr int kWordsPerMinute = 130;

bool ReadWhole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "marelabuild: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: marelabuild DATA_DIR OUT_DIR\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path data = argv[1];
  const fs::path out = argv[2];
  std::vector<Phoneme> inventory;
  std::vector<Pair> listed;
  std::string why, prosody;
  if (!ReadInventory((data / "phonemes.tsv").string(), inventory, why) ||
      !ReadPairs((data / "pairs.txt").string(), inventory, listed, why))
    return Fail(why);
  if (!ReadWhole(data / "portug.pro", prosody)) return Fail((data / "portug.pro").string() + ": cannot be read");
  Speaker speaker(kWordsPerMinute);
  if (!speaker.ok()) return Fail("espeak-ng with the pt-br voice could not be started");
  mbrola_db::Database db;
  if (!BuildDatabase(speaker, inventory, SelectDiphones(inventory, listed), db, why)) return Fail(why);
  std::error_code ec;
  fs::create_directories(out, ec);
  const std::string database = (out / "br4").string();
  const std::string staged = database + ".tmp";
  if (!mbrola_db::WriteDatabase(staged, db)) return Fail(staged + ": cannot be written");
  fs::rename(staged, database, ec);
  if (ec) return Fail(database + ": cannot be written");
  if (!mbrola_db::ReadDatabase(database, db, why)) return Fail(database + ": " + why);
  if (!WriteWhole((out / "portug.dfn").string(), DiphoneList(db)) ||
      !WriteWhole((out / "portug.pro").string(), WithHertz(prosody, db.natural_pitch)))
    return Fail(out.string() + ": cannot write the diphone list or the prosody file");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("marelabuild: %zu diphones, %ju bytes, natural pitch %u Hz; %.1f s\n", db.diphones.size(),
              static_cast<std::uintmax_t>(fs::file_size(database, ec)), db.natural_pitch, seconds);
  return 0;
}
