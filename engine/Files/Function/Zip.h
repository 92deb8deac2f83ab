// Extracting a zip archive into a folder of the save area.
#pragma once

#include <cstdint>

// Caps on what one extraction writes, checked against each entry's stated size before it is
// read; the reading never produces more than the stated size.
constexpr uint64_t kZipMaxEntryBytes = uint64_t{256} << 20;
constexpr uint64_t kZipMaxTotalBytes = uint64_t{1} << 30;
constexpr uint64_t kZipMaxArchiveBytes = uint64_t{1} << 30;

// Writes every file entry of the archive (found as a file to read: the save area's, else the
// bundle's) under the folder in the save area. Entries of size 0, entries whose names are
// absolute, carry a drive or climb with "..", links, and entries past the caps are skipped.
// The result is the number of entries in the archive, skipped ones included; 0 when it
// cannot be opened.
int32_t Zip_Unzip(const char* zipName, const char* directory);
