// Minimal form until the full picker lands: the typed line is the answer.
#include "files/txarq.h"

#include "console/txcrt.h"
#include "speech/txwin.h"

namespace txarq {

std::string ChooseFile(std::int32_t /*rows*/, std::string_view /*default_mask*/) {
  std::string line;
  std::uint8_t key = txwin::ReadLineToEdge(line, TxCrt::CursorColumn(), TxCrt::CursorRow(), 255, true);
  if (key != 13) return "";
  return line;
}

}  // namespace txarq
