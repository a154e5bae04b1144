// The check's reading time: the estimate, made without sound, against what the
// front end really plays for the same line with the same voice.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/cp1252.h"
#include "platform/profile.h"
#include "reader/check.h"
#include "reader/reader_fixture.h"
#include "support/tiny_voice.h"
#include "synth/txinter.h"

namespace reader_test {
namespace {

std::int64_t g_played = 0;
void CountSamples(std::uint8_t* image) {
  g_played += image[40] | (image[41] << 8) | (image[42] << 16) | (static_cast<std::int64_t>(image[43]) << 24);
}
bool NeverBusy() { return false; }

class CheckTimingTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    test_support::WriteTinyVoice(dir_, {"$A", "$E", "$I", "$O", "$U"}, 2000);
    // Recordings of a few number words and signs, of lengths told apart.
    Recording("_vinte", 3000);
    Recording("_e", 500);
    Recording("_um", 1500);
    Recording("_zero", 2500);
    Recording("_44", 700);   // ,
    Recording("_46", 900);   // .
    Recording("_37", 1100);  // %
    platform::ResetPathsForTests();
    ASSERT_TRUE(kelbris::check::StartVoiceForEstimates());
  }
  void TearDown() override {
    kelbris::check::StopVoiceForEstimates();
    txinter::ResetSynthesizerForTests();
    ReaderTest::TearDown();
  }
  void Recording(const std::string& name, int samples) {
    std::ofstream out(dir_ + "/letras/" + name + ".wav", std::ios::binary);
    auto le = [&](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    out << "RIFF";
    le(36 + samples, 4);
    out << "WAVEfmt ";
    le(16, 4), le(1, 2), le(1, 2), le(11025, 4), le(11025, 4), le(1, 2), le(8, 2);
    out << "data";
    le(static_cast<std::uint32_t>(samples), 4);
    for (int i = 0; i < samples; ++i) out.put('\x80');
    sizes_["char " + name.substr(1)] = samples;
  }
  // Seconds of sound and of pauses the front end gives the line.
  struct Sound {
    double sound = 0, pauses = 0;
    double Total() const { return sound + pauses; }
  };
  Sound Played(const std::string& cp1252_line) {
    g_played = 0;
    txinter::SetPlayer(CountSamples, NeverBusy);
    Heard();
    txwin::SpeakText(cp1252_line);
    double pauses = 0;
    std::int64_t recordings = 0;
    for (const std::string& line : Heard()) {
      if (line.rfind("pause ", 0) == 0) pauses += std::stoi(line.substr(6)) / 1000.0;
      if (sizes_.count(line)) recordings += sizes_[line];
      if (line == "prompt _zero") recordings += 2500;
      if (line == "click") recordings += 256;  // a long row of one sign
    }
    txinter::SetPlayer(txwin::PlayBufferAndWait, txwin::SpeechBusy);
    return {static_cast<double>(g_played + recordings) / 11025.0, pauses};
  }
  // Writes [TRADUTOR] settings (PONTUACAO, NORMALIZAR) into the voice's
  // TALIXA.INI; the estimate reads them as it starts, the front end as speech
  // starts.
  void UseReadingSettings(const std::string& tradutor) {
    kelbris::check::StopVoiceForEstimates();
    std::ifstream in(dir_ + "/TALIXA.INI");
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ini.replace(0, ini.find("VELOCIDADE"), "[TRADUTOR]\n" + tradutor);
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << ini;
    platform::ClearProfileCache();
    platform::ResetPathsForTests();
    ASSERT_TRUE(kelbris::check::StartVoiceForEstimates());
    txwin::detail::ReadReadingSettings();
  }
  std::map<std::string, int> sizes_;
};

// Under each reading of running text (the defaults: pause marks by their pause
// alone and the text normalised; and the marks by name with the text as
// written, and the two mixed), the estimate is what the front end plays for the
// line once it has read the same settings.
TEST_F(CheckTimingTest, TheEstimateIsWhatTheVoicePlaysPlusTheSilenceBeforeTheItem) {
  const double item = (512 + 256) / 11025.0;
  const char* settings[] = {
      "",  // PONTUACAO=PAUSA and NORMALIZAR=SIM
      "PONTUACAO=NOMES\nNORMALIZAR=NAO\n",
      "PONTUACAO=PAUSA\nNORMALIZAR=NAO\n",
      "PONTUACAO=NOMES\nNORMALIZAR=SIM\n",
  };
  const char* lines[] = {
      "Vendas do ano",
      "Vendas, lucros. Fim.",
      "21 lojas e 0 perdas",
      "Aumento de 21% (estimado): bom; - nada",
      "Telefone 5551234567 e 1-2",
      "www.exemplo.com.br",
      "aaaaaa !!!!!!! ,,,,,",
      "Ação, coração e pão",
      "R$ 12,50 em 21/03/2026, ou US$ 3 por 1.021 lojas.",
      "Código 1234567, ramal 1-2-3; guarda-chuva - fim...",
      "Espera... e segue: -5 graus, 15h30, 2,5 km. Sr. Silva.",
  };
  for (const char* tradutor : settings) {
    UseReadingSettings(tradutor);
    EXPECT_NEAR(kelbris::check::SpokenSeconds(""), item, 1e-9) << tradutor;
    for (const char* utf8 : lines) {
      const std::string line = platform::Utf8ToCp1252(utf8);
      const double estimate = kelbris::check::SpokenSeconds(line);
      const double played = Played(line).Total();
      EXPECT_GT(played, 0) << tradutor << utf8;
      EXPECT_NEAR(estimate - item, played, 1e-6) << tradutor << utf8;
    }
  }
}

TEST_F(CheckTimingTest, AFasterSpeedSettingShortensTheEstimate) {
  const std::string line = "Vendas do ano, lucros do ano";
  const double normal = kelbris::check::SpokenSeconds(line);
  // The speed's timing cuts every unstressed unit short.
  kelbris::check::StopVoiceForEstimates();
  std::ofstream(dir_ + "/TALIXA.INI", std::ios::app) << "CORTEFON3=1500\nRAPIDINHO3=SIM\n";
  platform::ResetPathsForTests();
  ASSERT_TRUE(kelbris::check::StartVoiceForEstimates());
  const double fast = kelbris::check::SpokenSeconds(line);
  EXPECT_LT(fast, normal);
  EXPECT_TRUE(txwav::FastPlayback());
  const auto played = Played(line);
  EXPECT_NEAR(fast, (played.sound + (512 + 256) / 11025.0) / 1.5 + played.pauses, 1e-6);
}

TEST_F(CheckTimingTest, NoVoiceMeansNoEstimate) {
  kelbris::check::StopVoiceForEstimates();
  std::ifstream in(dir_ + "/TALIXA.INI");
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ini.replace(ini.find("TESTE"), 5, "NADA");
  std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << ini;
  platform::ResetPathsForTests();
  EXPECT_FALSE(kelbris::check::StartVoiceForEstimates());
}

}  // namespace
}  // namespace reader_test
