// The browser build converts no text encodings: SDL2 links iconv, which would bring the C
// library's tables of legacy Chinese, Japanese and Korean charsets (about 150 kB of the download)
// for nothing. These take their place and refuse every conversion, as an iconv without the
// charset does; SDL's callers handle that.
#include <iconv.h>

#include <cerrno>
#include <cstddef>

extern "C" {

iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

std::size_t iconv(iconv_t, char**, std::size_t*, char**, std::size_t*) {
  errno = EBADF;
  return static_cast<std::size_t>(-1);
}

int iconv_close(iconv_t) {
  return 0;
}
}
