// Shape descriptions: a file name written in place of a description is told
// apart from a description, and queued as the bare item with DESCRICOES=FIGURA.
#include "platform/cp1252_literal.h"
#include "reader/reader_fixture.h"

using namespace platform::literals;

namespace reader_test {
namespace {

TEST_F(ReaderTest, AFileNameIsNoDescription) {
  const struct {
    std::string text;
    bool file_name;
  } cases[] = {
      {"C:\\Documents and Settings\\Administrateur\\Bureau\\praia.jpg", true},
      {"G:\\SALON DE L'EMPLOI 2015\\Clipart\\th (5).jpg", true},
      {"d:/fotos/praia", true},
      {"\\\\servidor\\fotos\\praia.png", true},
      {"t\xE9l\xE9" "charger (6).jpg", true},  // CP1252
      {"foto.PNG", true},
      {"  grafico.emf \r", true},
      {"https://upload.wikimedia.org/wikipedia/commons/d/d0/mapa.svg", true},
      {"http://previews.123rf.com/images/andreykuzmin/andr", true},
      {"Foto da equipe", false},
      {"Gráfico de vendas: 2026"_cp1252.data(), false},
      {"Veja http://exemplo.com para mais", false},
      {"Versão 1.0"_cp1252.data(), false},
      {"Praia ao sol.\rfoto.jpg", false},  // two lines: somebody wrote it
      {"", false},
      {"   ", false},
      {"jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kelbris::DescriptionIsFileName(c.text), c.file_name) << c.text;
}

// FIGURA: a file name is the bare item, a description one item (its lines
// joined, so "Figura" is said once); SIMPLES: the description's lines whatever
// they are.
TEST_F(ReaderTest, ADescriptionIsQueuedAsFigureOrAsWritten) {
  const struct {
    bool figure;
    std::string text;
    Lines items;
  } cases[] = {
      {true, "C:\\fotos\\praia.jpg", {"ALT:"}},
      {true, "Mapa\rdo Brasil", {"ALT:Mapa do Brasil"}},
      {true, "\r\nMapa\r\n\vdo\tBrasil\r\n", {"TAB:", "ALT:Mapa doBrasil"}},
      {true, "\r\n", {}},
      {false, "C:\\fotos\\praia.jpg", {"ALT:C:\\fotos\\praia.jpg"}},
      {false, "Mapa\rdo Brasil", {"ALT:Mapa", "ALT:do Brasil"}},
  };
  for (const auto& c : cases) {
    kelbris::State().ItemQueue.clear();
    kelbris::State().Options.figure_descriptions = c.figure;
    kelbris::QueueDescription(c.text);
    EXPECT_EQ(Queue(), c.items) << c.figure << " " << c.text;
  }
}

}  // namespace
}  // namespace reader_test
