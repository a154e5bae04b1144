// The program's standard text output and input bound to the console: every write
// goes to the screen at once (then keys are collected), every read takes a line
// from the console's line input.
#include <iostream>
#include <streambuf>

#include "console/txcrt_internal.h"

namespace TxCrt::detail {
namespace {

constexpr std::size_t kBufferSize = 128;

class ConsoleOutBuf : public std::streambuf {
 public:
  ConsoleOutBuf() { setp(buffer_, buffer_ + kBufferSize - 1); }

 protected:
  int_type overflow(int_type ch) override {
    if (ch != traits_type::eof()) {
      *pptr() = static_cast<char>(ch);
      pbump(1);
    }
    Flush();
    return traits_type::not_eof(ch);
  }
  int sync() override {
    Flush();
    KeyWaiting();
    return 0;
  }

 private:
  // A line end goes to the screen as CR LF.
  void Flush() {
    const char* p = pbase();
    const char* start = p;
    for (; p < pptr(); ++p) {
      if (*p == '\n') {
        WriteToConsole(std::string_view(start, static_cast<std::size_t>(p - start)));
        WriteToConsole(std::string_view("\r\n", 2));
        start = p + 1;
      }
    }
    WriteToConsole(std::string_view(start, static_cast<std::size_t>(p - start)));
    setp(buffer_, buffer_ + kBufferSize - 1);
  }
  char buffer_[kBufferSize];
};

class ConsoleInBuf : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::uint16_t n = ReadConsoleLine(buffer_, kBufferSize);
    // Programs read lines ending in "\n": the CR of CR LF is dropped.
    std::uint16_t len = n;
    if (len >= 2 && buffer_[len - 2] == '\r') {
      buffer_[len - 2] = '\n';
      --len;
    }
    setg(buffer_, buffer_, buffer_ + len);
    return len ? traits_type::to_int_type(*gptr()) : traits_type::eof();
  }

 private:
  char buffer_[kBufferSize];
};

struct Binding {
  ConsoleOutBuf out;
  ConsoleInBuf in;
  std::streambuf* old_out = nullptr;
  std::streambuf* old_in = nullptr;
  bool bound = false;
};

Binding& B() {
  static Binding b;
  return b;
}

}  // namespace

void BindStandardStreams() {
  Binding& b = B();
  if (b.bound) return;
  b.old_out = std::cout.rdbuf(&b.out);
  b.old_in = std::cin.rdbuf(&b.in);
  std::cout.setf(std::ios::unitbuf);
  b.bound = true;
}

void UnbindStandardStreams() {
  Binding& b = B();
  if (!b.bound) return;
  std::cout.rdbuf(b.old_out);
  std::cin.rdbuf(b.old_in);
  b.bound = false;
}

}  // namespace TxCrt::detail
