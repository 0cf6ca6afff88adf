// What the tools need from the operating system beyond the C and C++
// standard libraries; each platform's way lives in platform.cc alone.
#ifndef COMMON_PLATFORM_H_
#define COMMON_PLATFORM_H_

// Whether both paths name one file on disk: the same file however spelled,
// also through a hard or symbolic link. A path that names no existing file
// is the same as none.
bool same_file(const char* a, const char* b);

// Marks a printf-like function for the compiler's format checks. MinGW
// builds use MinGW's own C99 printf (__USE_MINGW_ANSI_STDIO, set by the
// build), which the compiler checks as gnu_printf; its plain "printf" would
// mean Microsoft's, which knows no %zu.
#if defined(__MINGW32__)
#define PLATFORM_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define PLATFORM_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PLATFORM_PRINTF(fmt, args)
#endif

#endif  // COMMON_PLATFORM_H_
