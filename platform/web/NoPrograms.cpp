// The browser starts no programs: the desktop host's helper-program calls (clipboard tools,
// file choosers, wallpaper tools), which the web host never makes, fail as on a system without
// them. emscripten's C library declares posix_spawnp but has no definition for it.

#include <cerrno>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
    return ENOSYS;
}
