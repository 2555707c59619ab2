/* Loaded into the game (LD_PRELOAD) by the lost-display check: while the
 * file named by TT_HOLD_DISPLAY_WRITES exists, every write to the X server's
 * socket waits before it is made, and "<that file>.held" says one is
 * waiting. The check then stops the server and removes the file, so the
 * write lands on a connection whose other end is gone: the moment a busy
 * machine otherwise only hits by chance, between Xlib's look for a hang-up
 * and its write. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

/* Connected to an X server's socket (a path or an abstract name). */
static int IsDisplaySocket(int fd)
{
    struct sockaddr_un peer;
    socklen_t length = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(fd, (struct sockaddr*)&peer, &length) != 0 || peer.sun_family != AF_UNIX)
        return 0;
    const size_t pathLength = length > offsetof(struct sockaddr_un, sun_path)
                                  ? length - offsetof(struct sockaddr_un, sun_path)
                                  : 0;
    /* An abstract name starts with a NUL byte. */
    for (size_t i = 0; i + 10 <= pathLength; ++i)
        if (memcmp(peer.sun_path + i, ".X11-unix/", 10) == 0)
            return 1;
    return 0;
}

/* Waits while the hold file exists, a minute at most, so that a check that
 * goes wrong cannot hang the game for ever. */
static void HoldWhileAsked(int fd)
{
    const char* hold = getenv("TT_HOLD_DISPLAY_WRITES");
    struct stat info;
    if (!hold || stat(hold, &info) != 0 || !IsDisplaySocket(fd))
        return;
    char held[4096];
    snprintf(held, sizeof held, "%s.held", hold);
    FILE* marker = fopen(held, "w");
    if (marker)
        fclose(marker);
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 6000 && stat(hold, &info) == 0; ++i)
        nanosleep(&tick, NULL);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static ssize_t (*real)(int, const struct iovec*, int);
    if (!real)
        real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    HoldWhileAsked(fd);
    return real(fd, parts, count);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
    static ssize_t (*real)(int, const struct msghdr*, int);
    if (!real)
        real = (ssize_t(*)(int, const struct msghdr*, int))dlsym(RTLD_NEXT, "sendmsg");
    HoldWhileAsked(fd);
    return real(fd, message, flags);
}
