#pragma once

#include "common/FileDescriptor.h"

#include <cstddef>
#include <span>
#include <vector>

#include <sys/types.h>

// Records over a local SOCK_SEQPACKET socket, each read whole as it was
// sent, with descriptors passed beside the bytes (SCM_RIGHTS): how the
// indexer and the extractor's service hand each other a file, the pipe for
// its text and the process that reads it.
namespace SocketRecords {

// The most descriptors one record carries.
inline constexpr int maxDescriptors = 4;

// Sends `bytes` with `descriptors` (duplicated into the peer, still open
// here). False with errno set when the peer is gone (EPIPE, never SIGPIPE)
// or the socket failed.
bool send(int socket, std::span<const std::byte> bytes, std::span<const int> descriptors = {});

// Receives one record into `buffer`, and its descriptors, owned by the
// caller and closed on exec. Returns its size; 0 when the peer closed the
// socket; -1 with errno set on an error, or EMSGSIZE for a record or a set
// of descriptors larger than asked for (those that came are closed).
ssize_t receive(int socket, std::span<std::byte> buffer, std::vector<FileDescriptor>& descriptors);

}
