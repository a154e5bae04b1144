// txfonaro: the Marela voice as the engine selector sees it (engine type 3): its
// five operations, and its settings, read from section [MARELATTS] of the suite's
// settings when the unit starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engines/linux_engines.h"
#include "engines/txsapglb.h"

namespace txfonaro {

struct MarelaSettings {
  std::string database;   // MBROLA_DB, "br4" when empty
  std::string directory;  // DIR, ending in "/"
  std::string stem;       // BASE, "portug" when empty
  std::string library;    // BIBLIOTECA, empty: the default library
  bool normalize = true;  // [TRADUTOR] NORMALIZAR: on unless it begins with "N"
};

// Reads one of the suite's settings (txwin::ReadSuiteSetting in the program).
using SettingReader = std::string (*)(std::string_view section, std::string_view key);

// The settings: an empty DIR is the folder of the database the registry names
// for BR4, else <data>/marelatts/.
MarelaSettings ReadMarelaSettings(SettingReader read);

// Unit start: reads the settings, plugs the engine into the selector and lets the
// prosody loader show its messages in the console's message box.
void StartMarelaUnit(SettingReader read);
const MarelaSettings& Settings();

bool MarelaStart(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file);
void MarelaSpeak(const std::string& cp1252_text);
// MarelaSpeak without normalising: the text as typed or reviewed.
void MarelaSpeakAsWritten(const std::string& cp1252_text);
bool MarelaBusy();
void MarelaSilence();
void MarelaClose();

// The voices Marela offers, for a voice list: its one database, opened and closed
// again to check that it can speak (number 1, the database's name, "pt-BR").
// False with the reason (CP1252) when it cannot start.
bool ListMarelaVoices(SettingReader read, std::vector<txsapglb::VoiceChoice>& voices, std::string& reason);

// Why the last start failed (CP1252).
const std::string& MarelaError();

extern const txsapglb::Engine kMarelaEngine;

}  // namespace txfonaro
