// kelbris --exportar as a script runs it: the real program on small decks,
// speaking through a tiny voice made here, its files read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/deck_parts.h"
#include "support/run_program.h"
#include "support/tiny_voice.h"

namespace {

namespace fs = std::filesystem;
using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;
using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The longest run of silent frames of a 16-bit mono WAV file, in milliseconds.
double LongestSilenceMs(const std::string& wav) {
  if (wav.size() < 44) return 0;
  std::size_t longest = 0, run = 0;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
    run = wav[at] == 0 && wav[at + 1] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return 1000.0 * static_cast<double>(longest) / U32(wav, 24);
}

// Frames of a 16-bit mono WAV file between two times that are not near silence.
std::size_t LoudFrames(const std::string& wav, long long from_ms, long long to_ms) {
  if (wav.size() < 44) return 0;
  const std::uint32_t rate = U32(wav, 24);
  std::size_t loud = 0;
  for (std::size_t frame = static_cast<std::size_t>(from_ms * rate / 1000);
       frame < static_cast<std::size_t>(to_ms * rate / 1000) && 44 + 2 * frame + 1 < wav.size(); ++frame) {
    const auto sample = static_cast<std::int16_t>(U16(wav, 44 + 2 * frame));
    if (sample > 300 || sample < -300) ++loud;
  }
  return loud;
}

// "HH:MM:SS,mmm" in milliseconds; -1 when malformed.
long long Ms(const std::string& t) {
  int h = 0, m = 0, s = 0, ms = 0;
  char tail = 0;
  if (t.size() < 12 || std::sscanf(t.c_str(), "%d:%d:%d,%d%c", &h, &m, &s, &ms, &tail) != 4) return -1;
  return ((h * 60LL + m) * 60 + s) * 1000 + ms;
}

struct Cue {
  long long start, end;
  std::string text;
};

// Parses a SubRip document, checking its numbering and layout as it goes.
std::vector<Cue> ParseSubRip(const std::string& srt) {
  std::vector<Cue> cues;
  std::istringstream in(srt);
  std::string index;
  while (std::getline(in, index)) {
    std::string times, text, blank;
    std::getline(in, times);
    std::getline(in, text);
    std::getline(in, blank);
    EXPECT_EQ(index, std::to_string(cues.size() + 1));
    EXPECT_EQ(times.size(), 29u) << times;
    EXPECT_EQ(times.substr(12, 5), " --> ") << times;
    EXPECT_EQ(blank, "");
    cues.push_back({Ms(times.substr(0, 12)), Ms(times.substr(17)), text});
  }
  return cues;
}

class KelbrisExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = decks_.File("");
    test_support::WriteTinyVoice(dir_, {"$A", "$E", "$I", "$O", "$U"}, 2000);
    fs::create_directories(dir_ + "out");
  }

  test_support::ProgramResult Kelbris(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris"};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::remove(dir_ + "trace.txt");
    return test_support::RunProgram(argv, {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "trace.txt"}}, "",
                                    60000);
  }
  std::string Deck(const FixtureDeck& deck) { return presentation_test::Write(decks_, "deck.pptx", deck); }
  void AddSettings(const std::string& section, const std::string& keys) {
    std::string ini = ReadFile(dir_ + "TALIXA.INI");
    const std::size_t at = ini.find("[" + section + "]\n");
    if (at == std::string::npos)
      ini += "[" + section + "]\n" + keys;
    else
      ini.insert(at + section.size() + 3, keys);
    std::ofstream(dir_ + "TALIXA.INI", std::ios::trunc) << ini;
  }
  Lines OutFiles() {
    Lines names;
    for (const auto& entry : fs::directory_iterator(dir_ + "out")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads the three files back: the WAV a whole RIFF/WAVE file, the SubRip spans
  // from 0 to the WAV's end one after the other, the same lines in both
  // transcripts. Returns the lines and the spans.
  Lines ReadBack(const std::string& wav, std::vector<Cue>* spans = nullptr) {
    const std::string bytes = ReadFile(wav);
    EXPECT_GT(bytes.size(), 44u);
    if (bytes.size() <= 44) return {};
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U16(bytes, 20), 1) << "PCM";
    const std::uint16_t channels = U16(bytes, 22), bits = U16(bytes, 34), align = U16(bytes, 32);
    const std::uint32_t rate = U32(bytes, 24);
    EXPECT_EQ(align, channels * bits / 8);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(U32(bytes, 40), bytes.size() - 44) << "the data length matches the file";
    const double length_ms = 1000.0 * static_cast<double>(U32(bytes, 40) / align) / rate;

    const std::string base = wav.substr(0, wav.size() - 4);
    const std::vector<Cue> cues = ParseSubRip(ReadFile(base + ".srt"));
    EXPECT_FALSE(cues.empty());
    Lines lines;
    long long at = 0;
    for (const Cue& cue : cues) {
      EXPECT_EQ(cue.start, at) << cue.text << ": each span starts where the last one ended, the first at 0";
      EXPECT_GE(cue.end, cue.start) << cue.text;
      at = cue.end;
      lines.push_back(cue.text);
    }
    if (!cues.empty()) EXPECT_NEAR(static_cast<double>(cues.back().end), length_ms, 1.0) << "the last span ends the WAV";
    std::istringstream txt(ReadFile(base + ".txt"));
    Lines plain;
    for (std::string line; std::getline(txt, line);) plain.push_back(line);
    EXPECT_EQ(plain, lines);
    if (spans) *spans = cues;
    return lines;
  }

  // Starts kelbris with `args`, its standard streams on /dev/null, after
  // `in_child` has run in the new process; the process id.
  pid_t Start(const Lines& args, void (*in_child)()) {
    std::string windir = "TALIXA_WINDIR=" + dir_;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(windir.data());
    envp.push_back(nullptr);
    Lines strings = {std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      in_child();
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(null);
    return pid;
  }

  presentation_test::TempDir decks_;
  std::string dir_;
};

TEST_F(KelbrisExport, WritesTheWholeShowWithItsTranscripts) {
  FixtureDeck deck;
  deck.slides = {
      // A slide's time does not move an export: every line is read.
      {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte, e sul.", "Sul"}), "", Advance(10)), ""},
      {"slide2.xml",
       SlideXml(Title(2, "Etapas") + TextBox(3, {"Alfa"}) + TextBox(4, {"Beta"}), "",
                ParagraphBuilds({{3, 1}, {4, 1}})),
       ""},
      {"slide3.xml", SlideXml(Picture(3, "Foto"), "", ""), ""},
  };
  const auto r = Kelbris({"--exportar", dir_ + "out/show.wav", Deck(deck)});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(OutFiles(), (Lines{"show.srt", "show.txt", "show.wav"})) << "nothing else left beside them";
  std::vector<Cue> spans;
  EXPECT_EQ(ReadBack(dir_ + "out/show.wav", &spans),
            (Lines{"Novo sláide", "Vendas", "Norte, e sul.", "Sul", "Novo sláide", "Etapas", "Alfa", "Beta",
                   "Novo sláide", "Figura Foto", "Fim da apresentação"}));
  // The second before the closing words is written as silence, not slept.
  ASSERT_FALSE(spans.empty());
  EXPECT_GE(spans.back().end - spans.back().start, 1000);
  EXPECT_GE(LongestSilenceMs(ReadFile(dir_ + "out/show.wav")), 999.0);
  // The punctuation pauses are there too.
  const std::string trace = ReadFile(dir_ + "trace.txt");
  EXPECT_NE(trace.find("pause "), std::string::npos) << trace;
  EXPECT_NE(r.output.find("show.wav"), std::string::npos) << r.output;
}

// A looping show is read once round; the export ends.
TEST_F(KelbrisExport, ALoopingShowIsReadOnce) {
  FixtureDeck deck;
  deck.pres_props = "<p:showPr loop=\"1\"/>";
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Um"), "", Advance(10)), ""},
      {"slide2.xml", SlideXml(Title(2, "Dois"), "", Advance(10)), ""},
  };
  const auto r = Kelbris({"--exportar", dir_ + "out/loop.wav", Deck(deck)});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadBack(dir_ + "out/loop.wav"),
            (Lines{"Novo sláide", "Um", "Novo sláide", "Dois", "Fim da apresentação"}));
}

// What is said before the first slide is the transcript's first line; hidden
// slides are not read.
TEST_F(KelbrisExport, TheNoticesBeforeTheShowAreItsFirstLine) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Oculto"), "show=\"0\""), ""}};
  const auto r = Kelbris({"--exportar", dir_ + "out/h.wav", Deck(deck)});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadBack(dir_ + "out/h.wav"), (Lines{"A apresentação não tem sláides visíveis", "Fim da apresentação"}));
}

// Speech Dispatcher plays on its own: the export says so and speaks with the
// built-in voice, without starting it.
TEST_F(KelbrisExport, SpeechDispatcherGivesWayToTheBuiltInVoice) {
  AddSettings("TRADUTOR", "SAPI=SIM\n");
  AddSettings("SERVFALA", "TIPOSAPI=5\n");
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Um"), "", ""), ""}};
  const auto r = Kelbris({"--exportar", dir_ + "out/sd.wav", Deck(deck)});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Speech Dispatcher (TIPOSAPI=5) não grava arquivos"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir_ + "trace.txt").find("engine-start"), std::string::npos);
  EXPECT_EQ(ReadBack(dir_ + "out/sd.wav"), (Lines{"Novo sláide", "Um", "Fim da apresentação"}));
}

// The engine the settings choose speaks into the file: Marela and the
// espeak-ng engines (skipped where they cannot start), each line's sound within
// its span.
TEST_F(KelbrisExport, TheOutsideEnginesSpeakIntoTheFile) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte e sul"}), "", ""), ""}};
  const std::string file = Deck(deck);
  const std::string settings = ReadFile(dir_ + "TALIXA.INI");
  for (const std::string type : {"3", "54", "4"}) {
    SCOPED_TRACE("TIPOSAPI=" + type);
    if (type == "3" && !fs::exists(std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts/br4")) continue;
    std::ofstream(dir_ + "TALIXA.INI", std::ios::trunc) << settings;
    AddSettings("TRADUTOR", "SAPI=SIM\n");
    AddSettings("SERVFALA", "TIPOSAPI=" + type + "\n");
    const std::string wav = dir_ + "out/e" + type + ".wav";
    const auto r = Kelbris({"--exportar", wav, file});
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string trace = ReadFile(dir_ + "trace.txt");
    EXPECT_NE(trace.find("engine-start " + type), std::string::npos) << trace;
    if (trace.find("engine-failed") != std::string::npos || trace.find("engine Vendas") == std::string::npos) {
      std::printf("TIPOSAPI=%s could not start here; not checked\n", type.c_str());
      continue;
    }
    std::vector<Cue> spans;
    EXPECT_EQ(ReadBack(wav, &spans), (Lines{"Novo sláide", "Vendas", "Norte e sul", "Fim da apresentação"}));
    ASSERT_EQ(spans.size(), 4u);
    const std::string bytes = ReadFile(wav);
    // A tenth of a second of voice at least in each line's span.
    for (const Cue& span : spans)
      EXPECT_GT(LoudFrames(bytes, span.start, span.end), U32(bytes, 24) / 10) << span.text;
  }
}

// What cannot be done is said, with a status a script can tell apart, and no
// file is left behind.
TEST_F(KelbrisExport, FailuresSaySoAndLeaveNothing) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Um"), "", ""), ""}};
  const std::string good = Deck(deck);
  std::ofstream(dir_ + "broken.pptx") << "not a presentation";
  fs::copy_file(good, dir_ + "talk.txt");  // a presentation whose name the transcript would take
  const std::string out = dir_ + "out/x.wav";
  struct Case {
    Lines args;
    int status;
    std::string message;
  } cases[] = {
      {{"--exportar", dir_ + "missing/x.wav", good}, 74, "não foi possível gravar"},
      {{"--exportar", dir_ + "out", good}, 74, "é uma pasta"},
      {{"--exportar", out, dir_ + "nothing.pptx"}, 3, "não foi possível ler a apresentação"},
      {{"--exportar", out, dir_}, 3, "não foi possível ler a apresentação"},
      {{"--exportar", out, dir_ + "broken.pptx"}, 3, "não foi possível ler a apresentação"},
      {{"--exportar", out}, 2, "precisa do arquivo da apresentação"},
      {{"--exportar", good, good}, 2, "é a própria apresentação"},
      {{"--exportar", dir_ + "talk.wav", dir_ + "talk.txt"}, 2, "é a própria apresentação"},
      {{"--exportar=", good}, 2, "precisa do nome do arquivo WAV"},
      {{"--exportar", out, "--audio", "null", good}, 2, "não use --audio"},
      {{good, "--exportar"}, 2, "--exportar"},
  };
  for (const Case& c : cases) {
    const auto r = Kelbris(c.args);
    ASSERT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(OutFiles(), Lines{}) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(fs::exists(dir_ + "missing"));
  }
  // A transcript that cannot take its place (a folder has its name): the one
  // already moved is taken back and the WAV never appears.
  fs::create_directories(dir_ + "out/y.txt");
  const auto r = Kelbris({"--exportar", dir_ + "out/y.wav", good});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.status, 74) << r.output;
  EXPECT_NE(r.output.find("y.txt"), std::string::npos) << r.output;
  EXPECT_EQ(OutFiles(), Lines{"y.txt"});
}

// A signal at any moment: either the export had finished (the three files,
// whole) or nothing is left, with a failure status; never a half-written WAV.
TEST_F(KelbrisExport, ASignalLeavesAllTheFilesOrNone) {
  FixtureDeck deck;
  for (int i = 1; i <= 40; ++i)
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml",
                           SlideXml(Title(2, "Parte " + std::to_string(i)) + Body(3, {"aeiou, aeiou.", "uoiea"}), "", ""),
                           ""});
  const std::string file = Deck(deck);
  const std::string wav = dir_ + "out/s.wav";
  // Moments before the start, during the export, and after its end.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Kelbris({"--exportar", wav, file}).status, 0);
  const int whole_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  for (const std::string& name : OutFiles()) fs::remove(dir_ + "out/" + name);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (int delay_ms : {0, whole_ms / 3, whole_ms * 2 / 3, whole_ms * 3 + 100}) {
      const pid_t pid = Start({"--exportar", wav, file}, [] {});
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(pid, signal);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const Lines files = OutFiles();
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        EXPECT_EQ(files, (Lines{"s.srt", "s.txt", "s.wav"}));
        EXPECT_EQ(ReadBack(wav).size(), 40u * 4 + 1);
      } else {
        EXPECT_EQ(files, Lines{}) << "signal " << signal << " after " << delay_ms << " ms";
      }
      for (const std::string& name : files) fs::remove(dir_ + "out/" + name);
    }
  }
}

// A disk that fills up (here a limit on the size of a file): the export stops
// with status 74 and leaves no part of a WAV behind.
TEST_F(KelbrisExport, AFullDiskLeavesNothing) {
  FixtureDeck deck;
  for (int i = 1; i <= 20; ++i)
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml", SlideXml(Body(3, {"aeiou aeiou uoiea"}), "", ""), ""});
  const pid_t pid = Start({"--exportar", dir_ + "out/f.wav", Deck(deck)}, [] {
    // A write past the limit fails (EFBIG) instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 74);
  EXPECT_EQ(OutFiles(), Lines{});
}

}  // namespace
