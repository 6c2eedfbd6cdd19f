#pragma once
// The client's small free helpers: program and current directory,
// locale-independent number and date conversion, directory listing and
// clearing. They keep no state but the cached program directory, never throw
// and report failure through their result.
//
// Texts are bytes of the system code page (UTF-8).

#include <cstdint>
#include <string>
#include <vector>

// File attribute bits of the listing mask of AGetFilesList. A directory entry
// carries them as follows:
//   regular file       AFileArchive | AFileNormal, plus AFileReadOnly when its
//                      owner may not write it
//   directory          AFileDirectory
//   symbolic link      AFileSymLink only (never followed, so neither a file
//                      nor a directory)
//   other (fifo, socket, device)  AFileSystem
// and every entry whose name starts with "." also carries AFileHidden.
enum AFileAttribute : std::uint32_t {
    AFileReadOnly = 0x01,
    AFileHidden = 0x02,
    AFileSystem = 0x04,
    AFileDirectory = 0x10,
    AFileArchive = 0x20,
    AFileNormal = 0x80,
    AFileTemporary = 0x100,
    AFileSymLink = 0x400,
    // Every kind of file and no directory: what AClearDir lists.
    AFileAnyFile = 0x1A7,
};

// Directory of the program file, ending in "/". Worked out once, on the first
// call; thread-safe.
std::string AGetAppDir();

// The process's current directory, ending in "/"; empty when it cannot be read.
std::string AGetCurrentDir();

// Reads digit groups, any single non-digit separating two, as year, month,
// day, hour, minute, second ("2005-03-07 14:05"); the date-time double (see
// date_time.h), or 0 when the text is empty or not a valid date and time.
double AStringToDateTime(const std::string &text);

// The same with the groups year, month, day; 0 on failure.
double AStringToDate(const std::string &text);

// The same with the groups hour, minute, second: the fraction of the day, or 0
// on failure.
double AStringToTime(const std::string &text);

// A number as the server and the cache write it, "." as the decimal separator
// whatever the locale. Blanks around it are ignored, and the first character
// that is not a digit, sign or blank is taken for the separator, so "12,5" is
// 12.5 (and "1e5" is 1.5). 0 for anything else.
double AStrToDouble(const std::string &text);

// At most six decimals, rounded, "." as separator whatever the locale, no
// thousands separators: 2.5 gives "2.5", 1.0 gives "1". "0.0" for an infinite
// or not-a-number value.
std::string ADoubleToStr(double value);

// Deletes the regular files of `directory` whose names match `mask` (every
// file when empty) and, when `removeDirectory`, the directory once it is
// empty. Never follows a symbolic link, neither the directory itself nor an
// entry; a directory that is a link is left alone. Failures of single files
// are ignored.
void AClearDir(const std::string &directory, bool removeDirectory, const std::string &mask);

// Appends to `list` the bare names of the entries of `directory` (the current
// directory when empty) that match `mask` ("*" when empty; "*.*" matches every
// name) and carry at least one bit of `attributes` (AFileAttribute), in the
// order the system reports them, never "." or "..". Names match without regard
// to case. The list is not cleared first. False when `list` is null, the
// directory cannot be read or no name in it matches the mask ("." and ".."
// count here, so "*" in an empty directory is true).
bool AGetFilesList(std::vector<std::string> *list, std::uint32_t attributes,
                   const std::string &directory, const std::string &mask);

// "m:ss": whole minutes, then the seconds with two digits (125 gives "2:05",
// 3600 gives "60:00"); a negative count gets a leading "-".
std::string AIntToTimeStamp(int seconds);

// Length of a zero-terminated text, 0 for none; counts at most 2,097,153
// characters and reads nothing beyond them.
int GetTextLength(const char *text);
