// The diphone database builder's steps: every selected diphone said by the
// speaker in its carrier, cut, marked and levelled; and the files written from
// the database: the database itself, the list of its diphones, and the prosody
// file with the database's natural pitch.
#pragma once
#include <string>
#include <vector>

#include "inventory.h"
#include "mbrola/diphone_db.h"
#include "speaker.h"

namespace marelabuild {

inline constexpr const char* kPhonemeSet = "marela-br";

// Builds the database of `pairs` (names of `inventory`). Its natural pitch is
// the mean pitch of its marks, rounded. False, with `why` set, when the speaker
// cannot say a carrier as asked or gives no voiced sound to measure.
bool BuildDatabase(Speaker& speaker, const std::vector<Phoneme>& inventory, const std::vector<Pair>& pairs,
                   mbrola_db::Database& db, std::string& why);

// The natural pitch (Hz, rounded) of a database's marks: the mean distance of
// neighbouring marks that are less than 1.5 times `period` apart (periods across
// an unvoiced gap are not periods); 0 when there are none.
std::uint32_t NaturalPitch(const mbrola_db::Database& db, double period);

// The diphone list: "first-second" a line, in the database's order.
std::string DiphoneList(const mbrola_db::Database& db);

// The prosody file's text with its "HERTZ=" line(s) of the prosody section set
// to `hertz`, everything else as it was.
std::string WithHertz(const std::string& prosody, std::uint32_t hertz);

// Writes `bytes` to `path` through a temporary file renamed into place. False
// when it cannot.
bool WriteWhole(const std::string& path, const std::string& bytes);

}  // namespace marelabuild
