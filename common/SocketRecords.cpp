/*
 * Moves one record per call through sendmsg or recvmsg, the bytes in a single iovec and the
 * descriptors in an SCM_RIGHTS control message. Both directions size their control buffer by
 * maxDescriptors, so a set that send accepts fits what receive offers. Neither keeps state between
 * calls, and both retry when a signal interrupts them.
 */
#include "common/SocketRecords.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace SocketRecords {

bool send(int socket, std::span<const std::byte> bytes, std::span<const int> descriptors)
{
    // Checked before the memcpy below, as the control buffer holds no more than maxDescriptors.
    if (descriptors.size() > size_t(maxDescriptors)) {
        errno = EINVAL;
        return false;
    }
    iovec part{const_cast<std::byte*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxDescriptors)] = {};
    if (!descriptors.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        // The length leaves out the trailing padding that msg_controllen counts: for one
        // descriptor on 64-bit Linux, 20 against 24.
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent >= 0)
            return size_t(sent) == bytes.size();
        if (errno != EINTR)
            return false;
    }
}

ssize_t receive(int socket, std::span<std::byte> buffer, std::vector<FileDescriptor>& descriptors)
{
    descriptors.clear();
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxDescriptors)];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // Undoes CMSG_LEN: on 64-bit Linux, 24 less the 16-byte header leaves 8, two descriptors.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            descriptors.emplace_back(fd);
        }
    }
    // Tested after the loop has taken ownership of what arrived, so that clear() closes it;
    // returning sooner would leak those descriptors.
    if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) {
        descriptors.clear();
        errno = EMSGSIZE;
        return -1;
    }
    return got;
}

}
