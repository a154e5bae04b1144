// Test support: a tiny voice for running the programs as a user would, written
// into a directory that then serves as the Windows directory (TALIXA_WINDIR):
// TALIXA.INI naming the set "TESTE" at speed 3, the built rules and exceptions,
// and a diphone set of a few units, each a rising ramp of `samples` samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace test_support {

inline void WriteTinyVoice(const std::string& dir, std::initializer_list<const char*> units, int samples) {
  namespace fs = std::filesystem;
  auto le = [](std::uint32_t v, int bytes) {
    std::string s(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
  };
  fs::create_directories(dir + "/voz");
  fs::create_directories(dir + "/letras");
  const std::string data = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/som/difones/";
  fs::copy_file(data + "regras.rgr", dir + "/voz/regras.rgr", fs::copy_options::overwrite_existing);
  fs::copy_file(data + "portug.exc", dir + "/voz/portug.exc", fs::copy_options::overwrite_existing);
  std::string index, bytes;
  for (const char* name : units) {  // given in sorted order
    const std::string n(name);
    index += std::string(1, static_cast<char>(n.size())) + (n + std::string(8 - n.size(), ' ')) +
             le(static_cast<std::uint32_t>(samples), 2) + le(static_cast<std::uint32_t>(bytes.size()), 4);
    for (int i = 0; i < samples; ++i) bytes += static_cast<char>(64 + i % 128);
  }
  std::ofstream(dir + "/voz/TESTE.IND", std::ios::binary) << index;
  std::ofstream(dir + "/voz/TESTE.DIF", std::ios::binary) << bytes;
  std::ofstream(dir + "/TALIXA.INI") << "[TRADUTOR]\nVELOCIDADE=3\ndirLetras=" << dir << "/letras\nDIRDIFONES=" << dir
                                     << "/voz/\n[SINTETIZADOR]\nDIFONES3=TESTE\n";
}

}  // namespace test_support
