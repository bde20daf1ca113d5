#include "LoopbackNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace
{
void write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}
} // namespace

bool LoopbackNetwork::enter(std::string& error)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Root makes one directly; anyone else through a user namespace of
    // their own, which a chroot (a Debian 13 root of the tests) refuses.
    if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0)
    {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        {
            error = std::string("no network namespace of our own: ") + std::strerror(errno);
            return false;
        }
        // The same user inside as outside, so that files keep their owner.
        write("/proc/self/setgroups", "deny");
        write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }

    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq device{};
    std::strncpy(device.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &device) == 0 &&
                    (device.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &device) == 0);
    if (probe >= 0)
        close(probe);
    if (!up)
    {
        error = std::string("the loopback device does not come up: ") + std::strerror(errno);
        return false;
    }
    return true;
}
