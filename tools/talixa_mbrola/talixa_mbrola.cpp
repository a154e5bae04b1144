// talixa-mbrola DATABASE INPUT OUTPUT: synthesises a file of phoneme lines with
// the diphone synthesizer library and writes a 16-bit mono WAV file at the
// database's rate. "-" stands for standard input or output. Status 0 on
// success, 1 on an error (with a message), 2 on bad arguments.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mbrola/talixa_mbrola.h"
#include "platform/command_line.h"

namespace {

// Feeds phoneme lines to the synthesizer one at a time and collects the samples they yield. Run
// opens the database, the input and the output in that order, then alternates NextLine, write_MBR
// and Drain, and Drain passes blocks to Emit. Output carries the state between them: a rewindable
// file gets a provisional header and its samples at once, while a pipe gets nothing until the
// total size is known. After the last line the library is flushed and drained again, and only then
// is the final header written.
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

constexpr platform::OptionSpec kOptions[] = {{"-e", false}};

constexpr platform::ProgramSpec kProgram{
    "talixa-mbrola", "usage: talixa-mbrola [-e] [--] DATABASE INPUT.pho OUTPUT.wav",
    "  Synthesises the phoneme lines of INPUT with the diphone DATABASE and writes\n"
    "  a 16-bit mono WAV file. \"-\" is standard input or output.\n"
    "  -e          bridge diphones the database lacks instead of stopping\n"
    "  -h, --help  this text\n"
    "  --version   the version\n"
    "  --          ends the options (for a file whose name starts with -)\n",
    kOptions, platform::MessageLanguage::kEnglish};
// Bounds: a line of input, and the audio kept in memory when the output cannot
// be rewound (a pipe).
constexpr std::size_t kMaxLineBytes = 4096;
// 268435456 bytes, checked only when the samples are held in memory.
constexpr std::uint64_t kMaxMemoryBytes = 256ull << 20;
// The header stores the data size plus 36, so this bound keeps that sum within 0x7FFFFFFF, the
// largest signed 32-bit value.
constexpr std::uint64_t kMaxDataBytes = 0x7FFFFFFFull - 36;

int Error(const std::string& message) {
  std::fprintf(stderr, "talixa-mbrola: %s\n", message.c_str());
  return 1;
}

std::string LibraryReason() {
  char reason[256] = {};
  lastErrorStr_MBR(reason, sizeof reason);
  return reason;
}

// Lowest byte first, whatever the host order: 32036 (0x7D24) becomes 24 7D 00 00.
void PutU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Fills exactly 44 bytes, which `h` must have room for. The first size field leaves out the 8
// bytes before its end, hence data_bytes + 36. One second at 16000 Hz has 32000 data bytes, a
// first size of 32036 and a byte rate of 32000.
void WaveHeader(unsigned char* h, std::uint32_t rate, std::uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  PutU32(h + 4, data_bytes + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, 1);
  PutU32(h + 24, rate);
  PutU32(h + 28, rate * 2);
  PutU16(h + 32, 2);
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, data_bytes);
}

// write may accept only part of the block, so the loop advances by what was taken. An interrupted
// call is repeated; a return of zero counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Where the samples go: straight to a file that can be rewound for its header,
// or into memory for a pipe.
struct Output {
  int fd = -1;
  bool seekable = false;
  std::vector<char> held;
  // Sample bytes accepted by Emit, without the header; it becomes the size in the final header.
  std::uint64_t data_bytes = 0;
};

bool Emit(Output& out, const short* samples, int n, std::string& error) {
  const std::size_t bytes = static_cast<std::size_t>(n) * 2;
  // Tested before anything is counted or stored, so data_bytes never passes the bound and later
  // fits the header's 32-bit field.
  if (out.data_bytes + bytes > kMaxDataBytes || (!out.seekable && out.data_bytes + bytes > kMaxMemoryBytes)) {
    error = "the sound is too long for the output";
    return false;
  }
  out.data_bytes += bytes;
  if (!out.seekable) {
    out.held.insert(out.held.end(), reinterpret_cast<const char*>(samples), reinterpret_cast<const char*>(samples) + bytes);
    return true;
  }
  if (!WriteAll(out.fd, samples, bytes)) {
    error = std::string("cannot write the output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool Drain(Output& out, std::string& error) {
  short buffer[4096];
  for (;;) {
    // The count is in samples, not bytes; Emit doubles it.
    const int n = read_MBR(buffer, 4096);
    if (n < 0) {
      error = LibraryReason();
      return false;
    }
    if (n == 0) return true;
    if (!Emit(out, buffer, n, error)) return false;
  }
}

// One line of input without its line end; false at the end of input. A line
// longer than the bound or holding a zero byte sets `bad`.
bool NextLine(std::FILE* in, std::string& line, bool& bad) {
  line.clear();
  bad = false;
  int c = 0;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    // The 4097th byte of a line sets `bad`. Reading goes on to the line end without storing more,
    // so memory stays bounded.
    if (c == '\0' || line.size() >= kMaxLineBytes) bad = true;
    if (!bad) line.push_back(static_cast<char>(c));
  }
  // True for an empty line and for a last line without a line end; false only when no byte was
  // left to read.
  return any;
}

int Run(const std::string& database, const std::string& input, const std::string& output, bool no_error) {
  if (init_MBR(const_cast<char*>(database.c_str())) < 0) return Error(LibraryReason());
  setNoError_MBR(no_error ? 1 : 0);
  const int rate = getFreq_MBR();

  // The input is opened before the output, so a wrong input name neither creates nor truncates the
  // output file.
  std::FILE* in = input == "-" ? stdin : std::fopen(input.c_str(), "rb");
  if (in == nullptr) return Error(input + ": " + std::strerror(errno));

  Output out;
  bool created = false;
  if (output == "-") {
    out.fd = STDOUT_FILENO;
    struct stat st {};
    // Standard output is rewound only if it is a regular file still at offset 0. If something was
    // already written there, going back to the start would overwrite it, so the samples are held
    // instead.
    out.seekable = fstat(out.fd, &st) == 0 && S_ISREG(st.st_mode) && lseek(out.fd, 0, SEEK_CUR) == 0;
  } else {
    out.fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0) return Error(output + ": " + std::strerror(errno));
    // `created` marks a file opened here: it alone is closed at the end, and removed on failure.
    out.seekable = created = true;
  }
  unsigned char header[44];
  WaveHeader(header, static_cast<std::uint32_t>(rate), 0);
  std::string error;
  // Reserves the first 44 bytes with a data size of zero; the samples follow, and the header is
  // overwritten once their size is known.
  bool ok = !out.seekable || WriteAll(out.fd, header, sizeof header);
  if (!ok) error = std::string("cannot write the output: ") + std::strerror(errno);

  std::string line;
  bool bad = false;
  for (long number = 1; ok && NextLine(in, line, bad); ++number) {
    const std::string where = (input == "-" ? std::string("standard input") : input) + ":" + std::to_string(number) + ": ";
    if (bad) {
      error = where + "the line is too long or holds a zero byte";
      ok = false;
    } else if (write_MBR(line.data()) < 0) {
      error = where + LibraryReason();
      ok = false;
    } else {
      ok = Drain(out, error);
    }
  }
  // NextLine also returns false on a read error, so the stream is asked which it was before it is
  // closed.
  if (ok && std::ferror(in)) {
    error = input + ": cannot read";
    ok = false;
  }
  // The flush can release sound still pending after the last line, hence one more Drain.
  if (ok) ok = flush_MBR() >= 0 && Drain(out, error);
  if (in != stdin) std::fclose(in);
  close_MBR();

  if (ok) {
    WaveHeader(header, static_cast<std::uint32_t>(rate), static_cast<std::uint32_t>(out.data_bytes));
    if (out.seekable)
      ok = lseek(out.fd, 0, SEEK_SET) == 0 && WriteAll(out.fd, header, sizeof header);
    else
      ok = WriteAll(out.fd, header, sizeof header) && WriteAll(out.fd, out.held.data(), out.held.size());
    if (!ok) error = std::string("cannot write the output: ") + std::strerror(errno);
  }
  // close may report a write error that was delayed. It runs after a failure too, but then the
  // first error message is kept.
  if (created && close(out.fd) != 0 && ok) {
    error = std::string("cannot write the output: ") + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    if (created) unlink(output.c_str());  // no half-written file that looks whole
    return Error(error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  const std::vector<std::string>& args = line.arguments;
  if (args.size() != 3)
    platform::ExitWithUsageError(kProgram, "expects 3 arguments, " + std::to_string(args.size()) + " given");
  return Run(args[0], args[1], args[2], line.Has("-e"));
}
