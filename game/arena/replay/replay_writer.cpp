/*
 * Carries messages from the calling thread through a queue to a writer thread and on to disk.
 * append queues and wakes _run, which empties the queue in one go and works on the batch without
 * the lock; _take gathers text, _write_block compresses it and _write stores it. The mutex guards
 * just the queue and the stop flag, while the failure flag and byte count are atomics readable
 * from outside. After a failure messages are still consumed, but nothing more is written.
 */
#include "game/arena/replay/replay_writer.h"

#include <vector>

namespace kw {

std::unique_ptr<ReplayWriter> ReplayWriter::create(const std::filesystem::path& path,
                                                   const ReplayHeader& header, std::string& error,
                                                   ReplayWriterOptions options) {
    // The error is not examined: if the folder could not be made, fopen fails and reports it.
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path.string();
        return nullptr;
    }
    std::unique_ptr<ReplayWriter> writer(new ReplayWriter(path, file, options));
    // The thread already runs, but nobody can append before this returns, so it has nothing to
    // write and the preamble comes first.
    writer->_write(encode_replay_preamble(header));
    return writer;
}

ReplayWriter::ReplayWriter(std::filesystem::path path, std::FILE* file, ReplayWriterOptions options)
    : _path(std::move(path)), _file(file), _options(options), _encoder(options.level),
      _thread([this] { _run(); }) {}

ReplayWriter::~ReplayWriter() {
    finish();
}

void ReplayWriter::append(double time, int64_t tick, Json payload) {
    {
        const std::lock_guard lock(_mutex);
        if (_stop)
            return;
        _queue.push_back({time, tick, std::move(payload)});
    }
    _wake.notify_one();
}

void ReplayWriter::finish() {
    {
        const std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    // This check and the null file make a second call harmless, as when the destructor follows an
    // explicit finish.
    if (_thread.joinable())
        _thread.join();
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
}

void ReplayWriter::_run() {
    std::vector<Pending> batch;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(_mutex);
            // The predicate covers spurious wake-ups and a notify sent before the wait began.
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            batch.assign(std::make_move_iterator(_queue.begin()),
                         std::make_move_iterator(_queue.end()));
            _queue.clear();
            // Read under the same lock that empties the queue: append refuses once _stop is set,
            // so this batch is the last one.
            stopping = _stop;
        }
        for (Pending& message : batch)
            _take(message);
        batch.clear();
        if (stopping) {
            _write_block();
            return;
        }
    }
}

void ReplayWriter::_take(Pending& message) {
    // Checked before the message is added. With one-second blocks and a start at 3.2, a message at
    // 4.1 joins the block, while one at 4.3 writes it out and starts the next. A block can exceed
    // block_bytes by part of its last message.
    if (!_block.empty() && (message.time - _block_start >= _options.block_seconds ||
                            _block.size() >= _options.block_bytes))
        _write_block();
    if (_block.empty())
        _block_start = message.time;
    append_replay_record(_block, {message.time, message.tick, dump_json(message.payload)});
}

void ReplayWriter::_write_block() {
    if (_block.empty())
        return;
    const std::string block = _encoder.encode(_block);
    _block.clear();
    // The input was not empty, so an empty result means that encoding failed; the gathered text is
    // dropped.
    if (block.empty()) {
        _failed = true;
        return;
    }
    _write(block);
}

void ReplayWriter::_write(std::string_view bytes) {
    if (_failed || !_file)
        return;
    // One write and a flush per block: the file never holds half a block once we return,
    // short of the process dying in the middle of this call.
    if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size() ||
        std::fflush(_file) != 0) {
        _failed = true;
        return;
    }
    // Counts a block only after its flush has succeeded.
    _bytes_written += bytes.size();
}

} // namespace kw
