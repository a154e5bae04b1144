// mkdemo run as a program: its command line and the decks it writes.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "presentation/deck_fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(Mkdemo, CommandLine) {
  presentation_test::TempDir dir;
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/mkdemo";
  const std::string dump = std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump";
  const std::string deck = dir.File("demo.pptx");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of the output
    std::string slides;  // what kelbris-dump then says of the deck ("" when none is written)
  } cases[] = {
      {{"--version"}, 0, std::string("mkdemo ") + KELBRIS_VERSION + "\n", ""},
      {{"--help"}, 0, "Uso: mkdemo [--show N] [--] ARQUIVO.pptx\n", ""},
      {{deck}, 0, "", "slides: 6\n"},
      {{"--show", "3", deck}, 0, "", "slides: 3\n"},
      {{deck, "--show=2"}, 0, "", "slides: 2\n"},
      {{"--show", "0", deck}, 2, "mkdemo: --show pede um número de 1 a 100000: 0\n", ""},
      {{"--show", "3x", deck}, 2, "mkdemo: --show pede um número de 1 a 100000: 3x\n", ""},
      {{"--show", deck}, 2, "mkdemo: falta o arquivo\n", ""},
      {{}, 2, "mkdemo: falta o arquivo\nUso: mkdemo", ""},
      {{deck, deck}, 2, "mkdemo: argumento a mais: ", ""},
      {{"--bogus", deck}, 2, "mkdemo: opção desconhecida: --bogus\n", ""},
  };
  for (const auto& c : cases) {
    fs::remove(deck);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::ProgramResult r = test_support::RunProgram(argv, {});
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
    EXPECT_EQ(fs::exists(deck), !c.slides.empty()) << where;
    if (!c.slides.empty()) {
      const test_support::ProgramResult d = test_support::RunProgram({dump, deck}, {});
      EXPECT_NE(d.output.find(c.slides), std::string::npos) << where << d.output;
    }
  }
}

// What kelbris-dump says of a deck, without the line naming the file.
std::string DumpOf(const std::string& deck) {
  const std::string dump = std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump";
  const test_support::ProgramResult r = test_support::RunProgram({dump, deck}, {});
  EXPECT_EQ(r.status, 0) << deck << r.output;
  const size_t first_line = r.output.find('\n');
  return first_line == std::string::npos ? r.output : r.output.substr(first_line + 1);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parts of a zip package by name.
std::map<std::string, std::string> Parts(const std::string& file) {
  std::map<std::string, std::string> parts;
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (z == nullptr) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) != 0) continue;
    std::string bytes(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(z, i, 0)) {
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
    }
    parts[st.name] = bytes;
  }
  zip_close(z);
  return parts;
}

// The demonstration deck, as committed and as mkdemo writes it now, reads as the
// items recorded in demo_dump.txt: what the reader says of the demo does not
// change when the deck is made showable, and the committed deck is not stale.
TEST(Mkdemo, DemoDeckReadsTheRecordedItems) {
  presentation_test::TempDir dir;
  const std::string fresh = dir.File("demo.pptx");
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/mkdemo";
  ASSERT_EQ(test_support::RunProgram({program, fresh}, {}).status, 0);
  const std::string expected = FileText(std::string(KELBRIS_SOURCE_DIR) + "/tests/tools/demo_dump.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(DumpOf(std::string(KELBRIS_SOURCE_DIR) + "/examples/demo.pptx"), expected);
  EXPECT_EQ(DumpOf(fresh), expected);
}

// The decks mkdemo writes are whole packages that an office suite can show: every
// part has its content type, every relationship reaches a part, the deck has a
// slide size and a master with a theme, every slide has a layout, and every shape
// either has a position or is a placeholder whose layout gives it one.
TEST(Mkdemo, DecksAreWholePackages) {
  presentation_test::TempDir dir;
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/mkdemo";
  const std::vector<std::string> cases[] = {{}, {"--show", "2"}};
  for (const auto& extra : cases) {
    const std::string deck = dir.File("deck.pptx");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(deck);
    const std::string where = ::testing::PrintToString(extra);
    ASSERT_EQ(test_support::RunProgram(argv, {}).status, 0) << where;
    const std::map<std::string, std::string> parts = Parts(deck);
    auto xml = [&](pugi::xml_document& doc, const std::string& name) {
      const auto it = parts.find(name);
      return it != parts.end() && doc.load_string(it->second.c_str());
    };
    pugi::xml_document types;
    ASSERT_TRUE(xml(types, "[Content_Types].xml")) << where;
    std::map<std::string, std::string> relation_kinds;  // "source part -> target" per relationship type
    for (const auto& [name, bytes] : parts) {
      if (name == "[Content_Types].xml") continue;
      // XML parts are told apart by name, other parts (relationships, images) by extension.
      const std::string extension = name.substr(name.rfind('.') + 1);
      const std::string type_query = extension == "xml"
                                         ? "//*[local-name()='Override'][@PartName='/" + name + "']"
                                         : "//*[local-name()='Default'][@Extension='" + extension + "']";
      EXPECT_TRUE(types.select_node(type_query.c_str())) << where << " " << name << " has no content type";
      const bool rels = extension == "rels";
      if (!rels) continue;
      pugi::xml_document doc;
      ASSERT_TRUE(xml(doc, name)) << where << name;
      const fs::path rels_path(name);
      const fs::path source = rels_path.parent_path().parent_path() / rels_path.stem();
      for (pugi::xml_node r : doc.document_element().children()) {
        const std::string target =
            (source.parent_path() / r.attribute("Target").value()).lexically_normal().generic_string();
        EXPECT_TRUE(parts.count(target)) << where << " " << name << " points to a missing " << target;
        const std::string type = r.attribute("Type").value();
        relation_kinds[type.substr(type.rfind('/') + 1) + " " + source.generic_string()] = target;
      }
    }
    pugi::xml_document presentation;
    ASSERT_TRUE(xml(presentation, "ppt/presentation.xml")) << where;
    EXPECT_TRUE(presentation.select_node("//*[local-name()='sldSz'][@cx and @cy]")) << where;
    EXPECT_TRUE(presentation.select_node("//*[local-name()='sldMasterId']")) << where;
    const std::string master = relation_kinds["slideMaster ppt/presentation.xml"];
    EXPECT_FALSE(relation_kinds["theme " + master].empty()) << where << " the master has no theme";
    EXPECT_FALSE(relation_kinds["slideLayout " + master].empty()) << where << " the master has no layout";
    int slides = 0;
    for (const auto& [name, bytes] : parts) {
      if (!name.starts_with("ppt/slides/slide")) continue;
      ++slides;
      const std::string layout_part = relation_kinds["slideLayout " + name];
      pugi::xml_document slide, layout;
      ASSERT_TRUE(xml(slide, name) && xml(layout, layout_part)) << where << " " << name;
      EXPECT_EQ(relation_kinds["slideMaster " + layout_part], master) << where << " " << layout_part;
      for (const pugi::xpath_node& shape : slide.select_nodes(
               "//*[local-name()='spTree']/*[local-name()='sp' or local-name()='pic' or local-name()='graphicFrame']")) {
        const pugi::xml_node ph = shape.node().select_node(".//*[local-name()='ph']").node();
        std::string placed = ".//*[local-name()='xfrm']/*[local-name()='ext']";
        pugi::xml_node owner = shape.node();
        if (ph) {
          const std::string type = ph.attribute("type").value(), idx = ph.attribute("idx").value();
          owner = layout.select_node(("//*[local-name()='sp'][.//*[local-name()='ph']" +
                                      (type.empty() ? "[not(@type)]" : "[@type='" + type + "']") +
                                      (idx.empty() ? "" : "[@idx='" + idx + "']") + "]")
                                         .c_str())
                      .node();
        }
        EXPECT_TRUE(owner && owner.select_node(placed.c_str()))
            << where << " " << name << ": " << shape.node().first_child().first_child().attribute("name").value()
            << " has no position";
      }
    }
    EXPECT_EQ(slides, extra.empty() ? 6 : 2) << where;
  }
}

}  // namespace
