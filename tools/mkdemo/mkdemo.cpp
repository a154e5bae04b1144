// mkdemo: writes the demonstration presentation (examples/demo.pptx), a short
// Portuguese show that plays to its end by itself: a title slide, bullets, two
// text boxes revealed one per click, a table, a picture with a description,
// numbers, a date and typographic quotes.
//
//   mkdemo [--] ARQUIVO.pptx
//   mkdemo --show N ARQUIVO.pptx   a plain N-slide show, each slide a title and
//                                  two lines, advancing every 200 ms (for
//                                  measuring the reader over a long show)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bar_chart.h"
#include "platform/command_line.h"
#include "support/deck_parts.h"

using namespace deck_parts;
using presentation_test::FixtureDeck;

namespace {

constexpr platform::OptionSpec kOptions[] = {{"--show", true}};

constexpr platform::ProgramSpec kProgram{
    "mkdemo", "Uso: mkdemo [--show N] [--] ARQUIVO.pptx",
    "Escreve a apresentação de demonstração (examples/demo.pptx) em ARQUIVO.pptx.\n"
    "\n"
    "Opções:\n"
    "  --show N     em vez dela, uma apresentação simples de N slides (1 a 100000),\n"
    "               cada um com título e duas linhas, avançando a cada 200 ms\n"
    "  -h, --help   mostra esta ajuda\n"
    "  --version    mostra a versão\n"
    "  --           termina as opções (para um arquivo cujo nome começa com -)\n",
    kOptions};

constexpr long kMaxShowSlides = 100000;

namespace layout = presentation_test::master;

// Boxes inside the layout's content area, for the shapes that are no placeholders.
constexpr Box kFirstStep{layout::kLeft, layout::kContentTop, layout::kWidth, 1000000};
constexpr Box kSecondStep{layout::kLeft, layout::kContentTop + 1400000, layout::kWidth, 1000000};
constexpr Box kTable{layout::kLeft, layout::kContentTop, layout::kWidth, 3 * 370840};
// The picture keeps its image's 8:5 shape.
constexpr Box kPicture{layout::kLeft + 2000000, layout::kContentTop, layout::kWidth - 4000000, 4072250};

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  if (line.arguments.empty()) platform::ExitWithUsageError(kProgram, "falta o arquivo");
  if (line.arguments.size() > 1) platform::ExitWithUsageError(kProgram, "argumento a mais: " + line.arguments[1]);
  const bool show = line.Has("--show");
  const std::string target = line.arguments[0];
  FixtureDeck deck;
  deck.with_master = true;  // so that LibreOffice can show it to an audience
  if (show) {
    const std::string count = line.Value("--show");
    char* end = nullptr;
    const long n = std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || n < 1 || n > kMaxShowSlides)
      platform::ExitWithUsageError(kProgram, "--show pede um número de 1 a 100000: " + count);
    for (int i = 1; i <= n; ++i)
      deck.slides.push_back({"slide" + std::to_string(i) + ".xml",
                             presentation_test::SlideXml(Title(2, "Slide " + std::to_string(i)) +
                                                             Body(3, {"Primeira linha", "Segunda linha"}),
                                                         "", Advance(200)),
                             ""});
  } else {
  deck.slides = {
      {"slide1.xml",
       presentation_test::SlideXml(Title(2, "KELBRIS: apresentações faladas") +
                                       Body(3, {"Demonstração de leitura em voz alta"}),
                                   "", Advance(6000)), ""},
      {"slide2.xml",
       presentation_test::SlideXml(Title(2, "O que o KELBRIS faz") +
                                       Body(3, {"Lê o título e cada linha do slide", "Avisa cada troca de slide",
                                                "Qualquer tecla cala a fala", "As setas avançam e voltam"}),
                                   "", Advance(14000)), ""},
      {"slide3.xml",
       presentation_test::SlideXml(Title(2, "Revelação por etapas") + TextBox(3, {"Primeira etapa: o problema"}, kFirstStep) +
                                       TextBox(4, {"Segunda etapa: a solução"}, kSecondStep),
                                   "", Advance(5000) + ParagraphBuilds({{3, 1}, {4, 1}})), ""},
      {"slide4.xml",
       presentation_test::SlideXml(Title(2, "Vendas por região") +
                                       Table(3, {{"Região", "2025", "2026"}, {"Norte", "1250", "1480"},
                                                 {"Sul", "980", "1105"}},
                                             kTable),
                                   "", Advance(20000)), ""},
      {"slide5.xml",
       presentation_test::SlideXml(Title(2, "Um gráfico") +
                                       Picture(3, "Gráfico de barras: as vendas cresceram 18 por cento em 2026",
                                               kPicture, "rId3"),
                                   "", Advance(8000)), ""},
      {"slide6.xml",
       presentation_test::SlideXml(Title(2, "Datas e números") +
                                       Body(3, {"A reunião será em 15/12/2026, às 14:30",
                                                "O projeto custou 2500 reais",
                                                "Como disse a equipe: “tudo pronto” — até a próxima…"}),
                                   "", Advance(20000)), ""},
  };
  // The picture's image: last year's sales and this year's, 18 per cent more.
  deck.media.push_back({5, "rId3", "image1.png", bar_chart::Png({84, 99})});
  }
  presentation_test::TempDir dir;
  const std::string written = presentation_test::Write(dir, "demo.pptx", deck);
  std::error_code error;
  std::filesystem::copy_file(written, target, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "mkdemo: %s: %s\n", target.c_str(), error.message().c_str());
    return 1;
  }
  return 0;
}
