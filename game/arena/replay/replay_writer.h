#pragma once

// Writes one replay file from a background thread, so that the frame loop never waits for
// the disk or the compressor. The frame thread hands over each message (append: a lock and
// a move); the writer thread turns them into text, gathers them into blocks of about
// `block_seconds` of play or `block_bytes` of text, compresses each and appends it to the
// file with a flush, so a crash loses at most the block being gathered.

#include "engine/core/json_read.h"
#include "game/arena/replay/replay_format.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace kw {

struct ReplayWriterOptions {
    double block_seconds = 1.0;      // of recorded time per block
    size_t block_bytes = 256u << 10; // of raw record bytes per block
    int level = 1; // zstd's; on this stream of JSON numbers higher levels gain little
};

class ReplayWriter {
  public:
    // Creates (or replaces) the file and writes its preamble; nothing, with `error` set,
    // when the file cannot be written.
    static std::unique_ptr<ReplayWriter> create(const std::filesystem::path& path,
                                                const ReplayHeader& header, std::string& error,
                                                ReplayWriterOptions options = {});
    ~ReplayWriter(); // finish()
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Frame thread: one message, `time` seconds into the recording at host tick `tick`.
    void append(double time, int64_t tick, Json payload);
    // Writes what is gathered and stops the thread; later appends are dropped.
    void finish();

    const std::filesystem::path& path() const { return _path; }
    // Bytes in the file so far, preamble included.
    uint64_t bytes_written() const { return _bytes_written.load(); }
    // A write failed (disk full, file gone): the file ends with its last complete block.
    bool failed() const { return _failed.load(); }

  private:
    struct Pending {
        double time;
        int64_t tick;
        Json payload;
    };

    ReplayWriter(std::filesystem::path path, std::FILE* file, ReplayWriterOptions options);
    void _run();
    void _take(Pending& message);
    void _write_block();
    void _write(std::string_view bytes);

    std::filesystem::path _path;
    std::FILE* _file;
    ReplayWriterOptions _options;
    ReplayBlockEncoder _encoder;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Pending> _queue; // under _mutex
    bool _stop = false;         // under _mutex

    // Writer thread only.
    std::string _block;
    double _block_start = 0.0;

    std::atomic<uint64_t> _bytes_written{0};
    std::atomic<bool> _failed{false};
    std::thread _thread; // last: starts once everything above is built
};

} // namespace kw
