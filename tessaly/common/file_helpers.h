#pragma once
// Paths and directories: the program's and the current directory, listing
// and clearing a directory without following symbolic links.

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
// Directory of the program file, ending in "/". Worked out once, on the first
// call; thread-safe.
std::string AGetAppDir();

// The process's current directory, ending in "/"; empty when it cannot be read.
std::string AGetCurrentDir();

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
