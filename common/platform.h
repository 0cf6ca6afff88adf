// What the tools need from the operating system beyond the C and C++
// standard libraries; each platform's way lives in platform.cc alone.
#ifndef COMMON_PLATFORM_H_
#define COMMON_PLATFORM_H_

// Whether both paths name one file on disk: the same file however spelled,
// also through a hard or symbolic link. A path that names no existing file
// is the same as none.
bool same_file(const char* a, const char* b);

#endif  // COMMON_PLATFORM_H_
