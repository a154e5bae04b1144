// Opening files: the reasons of failure, the limits against hostile files, and the
// real decks of the test data.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

#include "presentation/deck_fixture.h"
#include "presentation/legacy.h"
#include "presentation/presentation.h"

namespace {

using namespace presentation_test;
using presentation::OpenFailure;
using presentation::OpenPresentation;

OpenFailure FailureOf(const std::string& file, const presentation::ReadLimits& limits = {}) {
  try {
    OpenPresentation(file, limits);
  } catch (const presentation::OpenError& e) {
    EXPECT_FALSE(e.message().empty());
    return e.reason();
  }
  ADD_FAILURE() << file << " opened";
  return OpenFailure::kUnsupported;
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Points the legacy converter elsewhere for a test.
class ConverterForTest {
 public:
  explicit ConverterForTest(std::string program) : saved_(presentation::CurrentOfficeConverter()) {
    presentation::SetOfficeConverter({std::move(program)});
  }
  ~ConverterForTest() { presentation::SetOfficeConverter(saved_); }

 private:
  presentation::OfficeConverter saved_;
};

bool HaveLibreOffice() {
  return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

TEST(Open, ReasonsOfFailure) {
  TempDir dir;
  const ConverterForTest without_libreoffice("/nonexistent/soffice");
  const std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const std::string encryption_info("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
  WriteBytes(dir.File("legacy.ppt"), cfb + std::string(600, '\0') + "P\0o\0w\0e\0r\0");
  WriteBytes(dir.File("encrypted.pptx"), cfb + std::string(600, '\0') + encryption_info);
  WriteBytes(dir.File("garbage.pptx"), "PK\x03\x04 not really a zip");
  WriteBytes(dir.File("text.pptx"), "just some text");
  WriteZip(dir.File("other.zip"), {{"readme.txt", "hello"}});
  WriteZip(dir.File("badxml.pptx"), {{"[Content_Types].xml", "<Types"}, {"_rels/.rels", "<Relationships"}});
  struct Case {
    std::string file;
    OpenFailure reason;
  } cases[] = {
      {dir.File("absent.pptx"), OpenFailure::kMissing},
      {dir.File(""), OpenFailure::kMissing},  // a directory
      {dir.File("legacy.ppt"), OpenFailure::kNeedsLibreOffice},
      {dir.File("encrypted.pptx"), OpenFailure::kProtected},
      {dir.File("garbage.pptx"), OpenFailure::kDamaged},
      {dir.File("text.pptx"), OpenFailure::kUnsupported},
      {dir.File("other.zip"), OpenFailure::kUnsupported},
      {dir.File("badxml.pptx"), OpenFailure::kDamaged},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.file), c.reason) << c.file;
}

TEST(Open, MessagesArePortugueseCp1252) {
  EXPECT_EQ(presentation::FailureMessage(OpenFailure::kMissing), "arquivo n\xE3o encontrado");
  EXPECT_EQ(presentation::FailureMessage(OpenFailure::kNeedsLibreOffice), "este formato precisa do LibreOffice");
  EXPECT_EQ(presentation::FailureMessage(OpenFailure::kNoPermission), "sem permiss\xE3o para ler o arquivo");
  EXPECT_EQ(presentation::FailureMessage(OpenFailure::kConversionFailed),
            "o LibreOffice n\xE3o conseguiu converter o arquivo");
  EXPECT_EQ(presentation::FailureMessage(OpenFailure::kConversionTimedOut),
            "a convers\xE3o pelo LibreOffice demorou demais");
}

// The reason a file fails to open for a user without privileges: root reads
// every file, so the open runs in a child that gives root up when it has it.
// The exit status carries the reason (100: opened, 101: could not give up root).
int ReasonForAnOrdinaryUser(const std::string& file) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
    try {
      OpenPresentation(file);
    } catch (const presentation::OpenError& e) {
      _exit(static_cast<int>(e.reason()));
    }
    _exit(100);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that may not be read was once said not to be there.
TEST(Open, AFileThatMayNotBeReadIsNotMissing) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""}};
  const std::string readable = Write(dir, "readable.pptx", deck);
  const std::string locked = Write(dir, "locked.pptx", deck);
  std::filesystem::create_directory(dir.File("closed"));
  const std::string inside = Write(dir, "closed/inside.pptx", deck);
  namespace fs = std::filesystem;
  const fs::perms all_read = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir.File(""), all_read);
  fs::permissions(readable, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(locked, fs::perms::none);
  fs::permissions(dir.File("closed"), fs::perms::none);  // no way to the file inside
  struct Case {
    std::string file;
    int reason;
  } cases[] = {
      {readable, 100},
      {locked, static_cast<int>(OpenFailure::kNoPermission)},
      {inside, static_cast<int>(OpenFailure::kNoPermission)},
      {dir.File("absent.pptx"), static_cast<int>(OpenFailure::kMissing)},
  };
  for (const Case& c : cases) {
    const int reason = ReasonForAnOrdinaryUser(c.file);
    if (reason == 101) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(reason, c.reason) << c.file;
  }
  fs::permissions(dir.File("closed"), fs::perms::owner_all);
}

TEST(Open, LimitsAgainstHostileFiles) {
  TempDir dir;
  FixtureDeck deck;
  // A highly compressible part: 4 MB of blanks inside one paragraph (a zip bomb in small).
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "big", "", "<a:p>" + TextRun(std::string(4 << 20, ' ')) + "</a:p>")), ""}};
  EXPECT_EQ(FailureOf(Write(dir, "bomb.pptx", deck)), OpenFailure::kTooLarge);

  presentation::ReadLimits small;
  small.max_part_bytes = 2000;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a", "", "<a:p>" + TextRun(std::string(3000, 'x')) + "</a:p>")), ""}};
  EXPECT_EQ(FailureOf(Write(dir, "part.pptx", deck), small), OpenFailure::kTooLarge);

  // Nothing fits: the parts read by the deck as a whole already exceed its allowance.
  presentation::ReadLimits none;
  none.max_read_bytes = 100;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""}};
  EXPECT_EQ(FailureOf(Write(dir, "none.pptx", deck), none), OpenFailure::kTooLarge);
}

std::string Groups(int depth, const std::string& inner) {
  std::string xml = inner;
  for (int i = 0; i < depth; ++i) {
    xml = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
          xml + "</p:grpSp>";
  }
  return xml;
}

std::string SlideNames(const presentation::Presentation& p) {
  std::string names;
  for (const auto& slide : p.slides) {
    names += "[";
    for (const auto& shape : slide.shapes) names += shape.name + (shape.text.empty() ? "" : "=" + shape.text) + " ";
    names += "]";
  }
  return names;
}

// Every limit of a deck reads what fits, stops there and says the rest was left
// out; a deck of 5,001 slides or 33 nested groups was once refused whole.
TEST(Open, LimitsReadWhatFitsAndSayTheRestWasLeftOut) {
  TempDir dir;
  auto limits = [](auto change) {
    presentation::ReadLimits l;
    change(l);
    return l;
  };
  const FixtureSlide ab{"slide1.xml", SlideXml(Sp(2, "a") + Sp(3, "b")), ""};
  const FixtureSlide c{"slide2.xml", SlideXml(Sp(2, "c")), ""};
  const FixtureSlide d{"slide3.xml", SlideXml(Sp(2, "d")), ""};
  struct Case {
    const char* what;
    std::vector<FixtureSlide> slides;
    presentation::ReadLimits limits;
    std::string read;
    bool truncated;
  } cases[] = {
      {"within every limit", {ab, c, d}, {}, "[a=x b=x ][c=x ][d=x ]", false},
      {"slides", {ab, c, d}, limits([](auto& l) { l.max_slides = 2; }), "[a=x b=x ][c=x ]", true},
      {"shapes of a slide", {ab, c, d}, limits([](auto& l) { l.max_shapes_per_slide = 1; }), "[a=x ][c=x ][d=x ]", true},
      {"shapes of the deck", {ab, c, d}, limits([](auto& l) { l.max_shapes = 2; }), "[a=x b=x ]", true},
      {"text of the deck", {ab, c, d}, limits([](auto& l) { l.max_text_bytes = 3; }), "[a=x b ]", true},
      {"reading time", {ab, c, d}, limits([](auto& l) { l.max_read_ms = 0; }), "[a=x b=x ]", true},
      {"group depth",
       {{"slide1.xml", SlideXml(Sp(2, "top") + Groups(33, Sp(3, "deep")) + Groups(32, Sp(4, "inside"))), ""}},
       {},
       "[top=x inside=x ]",
       true},
  };
  for (const Case& k : cases) {
    FixtureDeck deck;
    deck.slides = k.slides;
    const presentation::Presentation p = OpenPresentation(Write(dir, "deck.pptx", deck), k.limits);
    EXPECT_EQ(SlideNames(p), k.read) << k.what;
    EXPECT_EQ(p.truncated, k.truncated) << k.what;
  }
}

// The parts of a deck whose `count` slide ids all name one slide part.
std::vector<std::pair<std::string, std::string>> RepeatedSlideParts(const std::string& slide, int count) {
  std::string ids;
  for (int n = 0; n < count; ++n) ids += "<p:sldId id=\"" + std::to_string(256 + n) + "\" r:id=\"rId10\"/>";
  return {{"[Content_Types].xml",
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
           "PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
           "presentationml.presentation.main+xml\"/></Types>"},
          {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"ppt/presentation.xml\"/>"
                          "</Relationships>"},
          {"ppt/presentation.xml", std::string("<p:presentation ") + kNs + "><p:sldIdLst>" + ids +
                                       "</p:sldIdLst></p:presentation>"},
          {"ppt/_rels/presentation.xml.rels",
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"rId10\" Type=\"" + kRel + "slide\" Target=\"slides/slide1.xml\"/></Relationships>"},
          {"ppt/slides/slide1.xml", slide}};
}

// One big slide part named by many slide ids: the parts the deck reads are
// counted as a whole, so reading stops instead of exhausting memory.
TEST(Open, PartsReadCountAgainstTheDeck) {
  TempDir dir;
  const std::string slide = SlideXml(Sp(2, "big", "", "<a:p>" + TextRun(std::string(3000, 'x')) + "</a:p>"));
  const std::vector<std::pair<std::string, std::string>> parts = RepeatedSlideParts(slide, 50);
  WriteZip(dir.File("repeated.pptx"), parts);
  presentation::ReadLimits limits;
  limits.max_read_bytes = 5 * slide.size() + slide.size() / 2;  // five slides, and the parts that are not slides
  for (const auto& [name, bytes] : parts) limits.max_read_bytes += name == "ppt/slides/slide1.xml" ? 0 : bytes.size();
  const presentation::Presentation p = OpenPresentation(dir.File("repeated.pptx"), limits);
  EXPECT_EQ(p.slides.size(), 5u);
  EXPECT_TRUE(p.truncated);
  EXPECT_EQ(OpenPresentation(dir.File("repeated.pptx")).slides.size(), 50u);
}

// Opens a file with the address space capped a little above what is in use, and
// exits: 0 when the open fails as too large, 2 on another failure, 3 when it opens.
[[noreturn]] void OpenWithLittleMemory(const std::string& file, const presentation::ReadLimits& limits) {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  try {
    OpenPresentation(file, limits);
  } catch (const presentation::OpenError& e) {
    std::_Exit(e.reason() == OpenFailure::kTooLarge ? 0 : 2);
  }
  std::_Exit(3);
}

// Memory running out while a deck is read is a clear failure, not an abort: the
// limits are lifted and the address space capped so that allocation fails.
TEST(Open, RunningOutOfMemoryIsTooLarge) {
  TempDir dir;
  const std::string slide = SlideXml(Sp(2, "big", "", "<a:p>" + TextRun(std::string(1000000, 'x')) + "</a:p>"));
  WriteZip(dir.File("memory.pptx"), RepeatedSlideParts(slide, 4000));
  presentation::ReadLimits unlimited;
  unlimited.max_text_bytes = ~std::uint64_t{0};
  unlimited.max_read_bytes = ~std::uint64_t{0};
  unlimited.max_read_ms = 1 << 30;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenWithLittleMemory(dir.File("memory.pptx"), unlimited), ::testing::ExitedWithCode(0), "");
}

// A zip cut before its central directory: the parts whose local data is whole are
// read, and the presentation says it was recovered.
TEST(Open, TruncatedZipRecoveredFromLocalHeaders) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""}, {"slide2.xml", SlideXml(Sp(2, "b")), ""}};
  const std::string file = Write(dir, "whole.pptx", deck);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t directory = bytes.find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  WriteBytes(dir.File("cut.pptx"), bytes.substr(0, directory - 10));  // into the last part
  const presentation::Presentation p = OpenPresentation(dir.File("cut.pptx"));
  EXPECT_TRUE(p.recovered);
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[1].shapes[0].name, "b");
  EXPECT_FALSE(OpenPresentation(file).recovered);
}

// A slide the presentation lists whose part is missing: the other slides are
// read, and the file says it is damaged.
TEST(Open, ASlideListedWithoutItsPartMarksTheFileDamaged) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""}, {"slide2.xml", SlideXml(Sp(2, "b")), ""},
                 {"slide3.xml", SlideXml(Sp(2, "c")), ""}};
  const std::string file = Write(dir, "whole.pptx", deck);
  EXPECT_FALSE(OpenPresentation(file).recovered);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The part is renamed in the zip's headers: the relationship leads nowhere.
  for (std::size_t at = bytes.find("ppt/slides/slide2.xml"); at != std::string::npos;
       at = bytes.find("ppt/slides/slide2.xml", at + 1))
    bytes[at + std::string("ppt/slides/slide").size()] = 'Z';
  WriteBytes(dir.File("lost.pptx"), bytes);
  const presentation::Presentation p = OpenPresentation(dir.File("lost.pptx"));
  EXPECT_TRUE(p.recovered);
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[1].shapes[0].name, "c");
}

// An OpenDocument package cut before its central directory, its content part
// whole: read, and recovered as an Office Open XML one is.
TEST(Open, OpenDocumentRecoveredFromLocalHeadersSaysSo) {
  TempDir dir;
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body><office:presentation>"
      "<draw:page draw:name=\"p1\"/></office:presentation></office:body></office:document-content>";
  WriteZip(dir.File("whole.odp"), {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                                   {"content.xml", content}});
  std::ifstream in(dir.File("whole.odp"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.find("PK\x01\x02"));
  WriteBytes(dir.File("cut.odp"), bytes);
  const presentation::Presentation p = OpenPresentation(dir.File("cut.odp"));
  EXPECT_TRUE(p.recovered);
  EXPECT_EQ(p.slides.size(), 1u);
  EXPECT_FALSE(OpenPresentation(dir.File("whole.odp")).recovered);
}

// An OpenDocument package without its central directory whose content part is
// listed by its local header but cannot be inflated: the file is damaged (the
// part was once taken as present and read out of an empty result).
TEST(Open, OpenDocumentWithAnUnreadableContentPartIsDamaged) {
  TempDir dir;
  std::string content = "<office:document-content>";
  for (int i = 0; i < 200; ++i) content += "<p>" + std::to_string(i * 7919) + "</p>";
  WriteZip(dir.File("whole.odp"), {{"content.xml", content + "</office:document-content>"}});
  std::ifstream in(dir.File("whole.odp"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.find("PK\x01\x02"));
  const std::size_t data = 30 + static_cast<unsigned char>(bytes[26]) + static_cast<unsigned char>(bytes[28]);
  ASSERT_LT(data + 8, bytes.size());
  bytes.replace(data, 8, std::string(8, '\xFF'));  // a reserved block type: inflate fails
  WriteBytes(dir.File("damaged.odp"), bytes);
  EXPECT_EQ(FailureOf(dir.File("damaged.odp")), OpenFailure::kDamaged);
}

const std::string kDecks = std::string(KELBRIS_TEST_DATA_DIR) + "/decks/";

// Legacy files are converted by LibreOffice: a file it cannot read is damaged.
TEST(Open, LegacyFileLibreOfficeCannotRead) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  WriteBytes(dir.File("legacy.ppt"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  EXPECT_EQ(FailureOf(dir.File("legacy.ppt")), OpenFailure::kDamaged);
}

TEST(Open, LegacyDecksConvertedByLibreOffice) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  ASSERT_TRUE(std::filesystem::exists(kDecks + "bullets.ppt"));
  TempDir tmp;
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmp = saved != nullptr ? saved : "";
  setenv("TMPDIR", tmp.File("").c_str(), 1);
  const presentation::Presentation p = OpenPresentation(kDecks + "bullets.ppt");
  saved != nullptr ? setenv("TMPDIR", saved_tmp.c_str(), 1) : unsetenv("TMPDIR");
  EXPECT_EQ(p.file_name, kDecks + "bullets.ppt");
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_TRUE(p.slides[0].HasTitle());
  // Nothing of the conversion is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.File("")));
}

presentation::Presentation Real(const std::string& name) {
  EXPECT_TRUE(std::filesystem::exists(kDecks + name)) << "no " << name;
  return OpenPresentation(kDecks + name);
}

TEST(RealDecks, SpeakerNotesAndTitles) {
  const auto p = Real("SampleShow.pptx");
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[0].notes, "I am the notes of the first slide");
  EXPECT_EQ(p.slides[0].shapes[0].text, "Title of the first slide");
}

TEST(RealDecks, HiddenSlidesAndTimingsOff) {
  const auto p = Real("2411-Performance_Up.pptx");
  ASSERT_EQ(p.slides.size(), 48u);
  EXPECT_FALSE(p.use_timings);
  for (const auto& s : p.slides) EXPECT_EQ(s.hidden, s.index == 13 || s.index == 48) << s.index;
}

TEST(RealDecks, SubtitleInheritedIsNoTitle) {
  const auto p = Real("054_get_shape_xpath.pptx");
  int subtitles = 0;
  for (const auto& slide : p.slides) {
    EXPECT_TRUE(slide.HasTitle());
    for (const auto& shape : slide.shapes) {
      if (shape.name == "SubTitle 2") {
        ++subtitles;
        EXPECT_FALSE(shape.is_title);
      }
    }
  }
  EXPECT_GT(subtitles, 0);
}

TEST(RealDecks, SlideshowContentTypeLoopAndAdvance) {
  const auto p = Real("stress022.pptx");
  EXPECT_EQ(p.kind, presentation::DeckKind::kSlideShow);
  EXPECT_TRUE(p.loop);
  EXPECT_EQ(p.slides[19].advance_ms, 7000);
  EXPECT_FALSE(p.slides[19].advance_on_click);
}

// Each paragraph of the body comes on its own click.
TEST(RealDecks, ParagraphBuilds) {
  const auto p = Real("2411-Performance_Up.pptx");
  ASSERT_GE(p.slides.size(), 8u);
  std::vector<int> built, clicks;
  for (const auto& shape : p.slides[7].shapes) {
    if (shape.id == 143363) {
      for (const auto& b : shape.paragraph_builds) {
        built.push_back(b.paragraph);
        clicks.push_back(b.click);
      }
    }
  }
  EXPECT_EQ(built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(p.slides[7].click_steps, 7);
}

TEST(RealDecks, TruncatedDeckRecovered) {
  const auto p = Real("Divino_Revelado.pptx");
  EXPECT_TRUE(p.recovered);
  EXPECT_EQ(p.slides.size(), 12u);
}

TEST(RealDecks, MergedTableCellsOnce) {
  const auto p = Real("table_test2.pptx");
  const std::string start = "Header1\rHeader2\rH\ve\va\vd\ve\vr\v3\rLorem";
  EXPECT_EQ(p.slides[0].shapes[0].text.substr(0, start.size()), start);
}

// Every file of the test data opens or fails with a clear reason, never a crash.
TEST(RealDecks, EveryFileOpensOrFailsClearly) {
  ASSERT_TRUE(std::filesystem::is_directory(kDecks)) << kDecks;
  for (const auto& entry : std::filesystem::directory_iterator(kDecks)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".json") || name.ends_with(".md") || name.ends_with(".tsv")) continue;
    try {
      const auto p = OpenPresentation(entry.path().string());
      EXPECT_FALSE(p.slides.empty()) << name;
    } catch (const presentation::OpenError& e) {
      EXPECT_NE(e.reason(), OpenFailure::kTooLarge) << name;
      EXPECT_FALSE(e.message().empty()) << name;
    }
  }
}

}  // namespace
