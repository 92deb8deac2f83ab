// Whether a path stays inside a folder once symbolic links are followed: the test the file
// sandbox makes before it hands out a path.
#pragma once

// True when path, with every link of the part that exists followed, lies inside folder (also
// resolved) below a separator boundary: "/a/bc" is not inside "/a/b". Parts that do not exist
// yet are taken as written; a link that points nowhere is refused, since opening it for
// writing would create its target wherever that is. Paths take '\' and '/'; path must be
// absolute and free of "." and ".." parts.
bool HostFile_StaysInside(const char* folder, const char* path);
