// The "VIDEO" and "BRAILLE" settings: every parsing rule, and the file they come from.
#include <map>

#include "console_fixture.h"

namespace {
using namespace testing_console;

// The fake settings file: absent keys give the caller's default.
std::map<std::string, std::string>* g_values = nullptr;
std::string FakeRead(std::string_view section, std::string_view key, std::string_view def) {
  auto it = g_values->find(std::string(section) + "/" + std::string(key));
  return it == g_values->end() ? std::string(def) : it->second;
}

TxCrt::VideoSettings Read(std::map<std::string, std::string> values, int w = 1024, int h = 734) {
  g_values = &values;
  TxCrt::VideoSettings v = TxCrt::ReadVideoSettings(FakeRead, w, h);
  g_values = nullptr;
  return v;
}

TEST(VideoSettings, DefaultsWithoutAFile) {
  const TxCrt::VideoSettings v = Read({});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.colour_map[i], i);
  EXPECT_FALSE(v.fixed_colours);
  EXPECT_FALSE(v.slow_scroll);
  EXPECT_FALSE(v.open_maximized);
  EXPECT_EQ(v.start_attr, 0x0F);
  EXPECT_EQ(v.braille_mode, 0);
  EXPECT_EQ(v.magnify_factor, 2);
  EXPECT_EQ(v.font_face, "Lucida Console");
  EXPECT_EQ(v.char_width, 13);  // a 1024 x 734 work area
  EXPECT_EQ(v.char_height, 28);
  EXPECT_EQ(v.font_weight, 700);
}

TEST(VideoSettings, ColourMapList) {
  struct Case {
    const char* value;
    std::vector<int> first;  // the first entries of the map afterwards
  } cases[] = {
      {"15,14", {15, 14, 2, 3, 4}},
      {"0,x,3", {0, 0, 2, 3}},            // a non-number stops the list there
      {"7,12a,9", {7, 12, 2}},            // an entry keeps its leading digits
      {" 3 , 4 ", {3, 4, 2}},             // blanks around items are allowed
      {"300,1", {44, 1, 2}},              // 8-bit entries
      {"", {0, 1, 2}},                    // empty: identity
  };
  for (const Case& c : cases) {
    const TxCrt::VideoSettings v = Read({{"VIDEO/TABCORES", c.value}});
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(v.colour_map[i], c.first[i]) << c.value << " entry " << i;
    EXPECT_EQ(v.colour_map[15], 15) << c.value;
  }
}

TEST(VideoSettings, EachKeysParsingRule) {
  struct Case {
    const char* key;
    const char* value;
    int attr, braille, magnify, maximized, fixed;  // -1: not checked
  } cases[] = {
      {"VIDEO/CORLETRA", "", 0x07, -1, -1, -1, -1},    // present but empty: 7
      {"VIDEO/CORLETRA", "14", 0x0E, -1, -1, -1, -1},
      {"VIDEO/CORLETRA", "12abc", 0x0C, -1, -1, -1, -1},
      {"VIDEO/CORLETRA", "abc", 0x00, -1, -1, -1, -1},
      {"VIDEO/CORLETRA", "20", 0x14, -1, -1, -1, -1},  // above 15 sets background bits
      {"VIDEO/CORFUNDO", "1", 0x1F, -1, -1, -1, -1},
      {"VIDEO/CORFUNDO", "99999999999999", -1, -1, -1, -1, -1},  // no overflow trap
      {"BRAILLE/MODO", "0", -1, 0, -1, -1, -1},
      {"BRAILLE/MODO", "2", -1, 2, -1, -1, -1},
      {"BRAILLE/MODO", "3", -1, 1, -1, -1, -1},
      {"BRAILLE/MODO", "5", -1, 1, -1, -1, -1},  // '5' is 53, 53 mod 4 = 1
      {"VIDEO/AMPLIF", "0", -1, -1, 2, -1, -1},
      {"VIDEO/AMPLIF", "8", -1, -1, 2, -1, -1},
      {"VIDEO/AMPLIF", "1", -1, -1, 1, -1, -1},
      {"VIDEO/AMPLIF", "75", -1, -1, 7, -1, -1},  // only the first character
      {"VIDEO/CANTOTELA", "NAO", -1, -1, -1, 1, -1},
      {"VIDEO/CANTOTELA", "SIM", -1, -1, -1, 0, -1},
      {"VIDEO/CANTOTELA", "s", -1, -1, -1, 0, -1},
      {"VIDEO/CANTOTELA", "", -1, -1, -1, 0, -1},
      {"VIDEO/CORESFIXAS", "sim", -1, -1, -1, -1, 1},
      {"VIDEO/CORESFIXAS", "N", -1, -1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const TxCrt::VideoSettings v = Read({{c.key, c.value}});
    if (c.attr >= 0) {
      EXPECT_EQ(v.start_attr, c.attr);
    }
    if (c.braille >= 0) {
      EXPECT_EQ(v.braille_mode, c.braille);
    }
    if (c.magnify >= 0) {
      EXPECT_EQ(v.magnify_factor, c.magnify);
    }
    if (c.maximized >= 0) {
      EXPECT_EQ(v.open_maximized, c.maximized == 1);
    }
    if (c.fixed >= 0) {
      EXPECT_EQ(v.fixed_colours, c.fixed == 1);
    }
  }
}

TEST(VideoSettings, FontSizeFromTheKeysOrTheWorkArea) {
  EXPECT_EQ(Read({}, 2048, 1468).char_width, 26);
  EXPECT_EQ(Read({}, 2048, 1468).char_height, 56);
  const TxCrt::VideoSettings v = Read({{"VIDEO/LARGURALETRA", "10"}, {"VIDEO/ALTURALETRA", ""}, {"VIDEO/FONTE", ""}});
  EXPECT_EQ(v.char_width, 10);
  EXPECT_EQ(v.char_height, 28);
  EXPECT_EQ(v.font_face, "");  // empty: the system chooses
}

// The font's numbers are held to a sane range (a saturated number used to turn
// negative as a pixel count).
TEST(VideoSettings, AbsurdNumbersAreHeldToTheirRanges) {
  const struct {
    const char* value;
    std::int32_t pixels;  // LARGURALETRA and ALTURALETRA
    std::int32_t weight;  // PESOLETRA
  } cases[] = {
      {"2147483647", 255, 1000}, {"4294967296", 255, 1000}, {"99999999999999999999", 255, 1000},
      {"-2147483648", 0, 0},     {"-1", 0, 0},               {"0", 0, 0},
      {"255", 255, 255},         {"256", 255, 256},          {"1001", 255, 1000},
  };
  for (const auto& c : cases) {
    const TxCrt::VideoSettings v = Read({{"VIDEO/LARGURALETRA", c.value},
                                         {"VIDEO/ALTURALETRA", c.value},
                                         {"VIDEO/PESOLETRA", c.value}});
    EXPECT_EQ(v.char_width, c.pixels) << c.value;
    EXPECT_EQ(v.char_height, c.pixels) << c.value;
    EXPECT_EQ(v.font_weight, c.weight) << c.value;
  }
}

class VideoSettingsFile : public ConsoleTest {};

TEST_F(VideoSettingsFile, TheConsoleReadsTheWindowsDirectoryCopy) {
  WriteSettings("[video]\r\ncorfundo = 1\r\nCORLETRA=\r\nTABCORES=16,15\r\n[Braille]\r\nMODO=2\r\n");
  TxCrt::EnsureConsole();
  EXPECT_EQ(TxCrt::CurrentAttr(), 0x17);
  EXPECT_EQ(TxCrt::BrailleMode(), 2);
  EXPECT_EQ(TxCrt::ColourRGB(0), 0x000000u);  // map entry 16 draws black
  EXPECT_EQ(TxCrt::ColourRGB(1), 0xFFFFFFu);
  EXPECT_EQ(TxCrt::ColourRGB(5), 0x8E008Eu);
  Write("a");
  EXPECT_EQ(TxCrt::ReadScreenAttr(1, 1), 0x17);
  EXPECT_EQ(TxCrt::ReadScreenAttr(80, 25), 0x17);  // cells are filled with the start attribute
}

}  // namespace
