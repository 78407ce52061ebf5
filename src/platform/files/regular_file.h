#pragma once
// Opening files that someone else may have put in the game's way. A named
// pipe where a file is expected blocks an ordinary open or read for ever,
// and a device or a folder is no file either: every open here is made
// without blocking (O_NONBLOCK) and checked on the open descriptor (fstat),
// so nothing can change between the check and the use.
//
// Reads take regular files only. Writes take regular files, or (for outputs a
// person points somewhere, OpenOutput) whatever opens at once, such as a
// terminal or a pipe someone reads; a pipe nobody reads is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

// A blocking descriptor of the regular file `path`, opened for reading, or -1
// with `why`; `size` (when given) gets its size.
int OpenRegularForRead(const std::filesystem::path& path, std::string& why, std::uint64_t* size = nullptr);

enum class ReadStatus { Ok, CannotOpen, NotRegular, TooLarge, Failed };

// The whole of the regular file `path`, of at most `max_bytes` (checked
// before a byte is read); otherwise why not, in the status and in `why`.
ReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::string& out, std::string& why);
ReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::vector<std::uint8_t>& out,
                           std::string& why);

// Opens `path` for writing with open(2) `flags` (O_WRONLY or O_RDWR, with
// O_CREAT, O_TRUNC, O_APPEND, O_EXCL as wanted; mode 0644, or 0600 with
// O_EXCL). Returns a blocking descriptor of a regular file, or -1 with `why`.
int OpenRegularForWrite(const std::filesystem::path& path, int flags, std::string& why);

// Writes `size` bytes as the whole of the regular file `path` (created or
// truncated); false with `why` when it cannot be opened or written whole (a
// full disk, a file-size limit).
bool WriteRegularFile(const std::filesystem::path& path, const void* data, std::size_t size, std::string& why);

// A stdio stream for an output file ("w" or "wb": created or truncated):
// a regular file, or anything else that opens without waiting. Null with `why`.
std::FILE* OpenOutput(const std::filesystem::path& path, std::string& why);

}  // namespace eng
