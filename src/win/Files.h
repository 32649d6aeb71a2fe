#pragma once
// File and folder operations on wide paths. Failures that the caller must report
// throw the n5 error kinds; tests of existence simply answer.
#include "win/Handles.h"

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace n5::win {

// Longest full path we build: the system's classic limit. Longer paths are
// refused with EPathTooLong, never cut.
inline constexpr std::size_t kPathLimit = 260;
void CheckPathLength(const std::wstring& path);

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

// Creates the folder and every missing parent; true when it exists afterwards.
// An empty path throws EDirectoryError ("Unable to create directory").
bool ForceDirectories(const std::wstring& path);

// Creates one folder level; the system error code on failure, 0 on success.
DWORD CreateOneDirectory(const std::wstring& path);

// Creates or replaces the file with exactly these bytes.
// Throws EFileCreate (with the system's text) when it cannot be created.
void WriteWholeFile(const std::wstring& path, std::span<const std::byte> bytes);

// True when the file exists and holds exactly these bytes.
bool FileHasContent(const std::wstring& path, std::span<const std::byte> bytes);

// The file opened for reading, when it holds exactly these bytes; empty
// otherwise. While the handle lives nobody can write, replace, rename or delete
// the file, so what was compared is what a later load or start finds.
UniqueFile HoldIfContent(const std::wstring& path, std::span<const std::byte> bytes);

std::vector<std::byte> ReadWholeFile(const std::wstring& path);

bool DeleteFileQuiet(const std::wstring& path);
bool RemoveDirectoryQuiet(const std::wstring& path);

// The user's temporary folder, ending in a backslash; empty when the system
// gives none or it does not fit kPathLimit.
std::wstring TempFolder();

// Full path of the running program file.
std::wstring ProgramFilePath();

}  // namespace n5::win
