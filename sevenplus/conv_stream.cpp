/*
 * Moves bytes between callers and a file through one buffer that serves reading and writing in
 * turn. While reading, the FILE itself stands at `base_ + len_`; while writing or idle it stands
 * at `base_`. SettleForRead and SettleForWrite switch between the two uses and restore that
 * relation, on which the other methods rely. Get and Put in the header handle bytes the buffer can
 * serve and come here, to SlowGet, TextCr and SlowPut, for the rest. A failed write sets
 * `failed_`, and further writes are then refused.
 */
#include "sevenplus/conv_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"

namespace qim {
namespace {

std::string& FailSuffix() {
    static std::string suffix;
    return suffix;
}

}  // namespace

void ConvStream::FailWritesForTesting(std::string suffix) {
    FailSuffix() = std::move(suffix);
}

bool ConvStream::Open(std::string_view dosPath, Mode mode, bool text, std::size_t bufferSize) {
    // The result of closing an earlier file is lost here, so a writer that needs it calls Close
    // first.
    Close();
    // A file made new gets the converter's own spelling, not the mapper's.
    mappedPath_ = mode == Mode::Write ? CreationPath(dosPath) : platform::MapPath(dosPath);
    // Only a plain file is read or written: a folder has no size, and a FIFO would block.
    if (platform::IsSpecialFile(mappedPath_)) return false;
    const char* how = mode == Mode::Read ? "rb" : mode == Mode::Write ? "wb" : "r+b";
    file_ = std::fopen(mappedPath_.c_str(), how);
    if (!file_) return false;
    if (!platform::IsRegularFile(::fileno(file_))) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    // The buffer of stdio is off, so fread and fwrite act on the file at once and `buffer_` is the
    // one place where bytes wait.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    mode_ = mode;
    text_ = text;
    // SlowPut needs room for CR LF and TextCr for a kept CR plus one byte, which the minimum
    // guarantees.
    buffer_.assign(bufferSize < 16 ? 16 : bufferSize, 0);
    pos_ = len_ = 0;
    base_ = 0;
    state_ = State::Idle;
    eof_ = failed_ = failureReported_ = false;
    const std::string& suffix = FailSuffix();
    failWrites_ =
        !suffix.empty() && mappedPath_.size() >= suffix.size() &&
        mappedPath_.compare(mappedPath_.size() - suffix.size(), suffix.size(), suffix) == 0;
    return true;
}

bool ConvStream::FillBuffer() {
    // The old buffer is counted as passed before the read: after 16 bytes at offset 0, `base_`
    // becomes 16. When nothing more comes, `len_` is 0 and Tell still gives the right offset.
    base_ += static_cast<std::int64_t>(len_);
    pos_ = 0;
    len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    return len_ > 0;
}

bool ConvStream::SettleForRead() {
    if (!file_ || mode_ == Mode::Write) return false;
    if (state_ == State::Reading) return true;
    if (state_ == State::Writing && !FlushBuffer()) return false;
    if (std::fseek(file_, base_, SEEK_SET) != 0) return false;
    pos_ = len_ = 0;
    state_ = State::Reading;
    return true;
}

int ConvStream::SlowGet() {
    if (!SettleForRead()) {
        eof_ = true;
        return -1;
    }
    if (pos_ >= len_ && !FillBuffer()) {
        eof_ = true;
        return -1;
    }
    const int c = buffer_[pos_++];
    width_ = 1;
    if (c != '\r' || !text_) return c;
    return TextCr();
}

int ConvStream::TextCr() {
    // A CR in the last place of the buffer needs the next byte from the file. With 16 bytes at
    // offset 0, the CR is at 15: `base_` becomes 15, the CR goes to `buffer_[0]` and byte 16
    // follows it, so Unget can still step back over both.
    if (pos_ >= len_) {
        // Keep the CR readable by Unget: move it to the front of a fresh buffer.
        base_ += static_cast<std::int64_t>(len_) - 1;
        buffer_[0] = '\r';
        const std::size_t got = std::fread(buffer_.data() + 1, 1, buffer_.size() - 1, file_);
        len_ = got + 1;
        pos_ = 1;
    }
    if (pos_ < len_ && buffer_[pos_] == '\n') {
        ++pos_;
        width_ = 2;
        return '\n';
    }
    return '\r';
}

std::size_t ConvStream::Read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    if (!SettleForRead()) {
        eof_ = true;
        return 0;
    }
    while (done < count) {
        if (pos_ >= len_ && !FillBuffer()) {
            eof_ = true;
            break;
        }
        const std::size_t take = std::min(count - done, len_ - pos_);
        std::memcpy(out + done, buffer_.data() + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

bool ConvStream::SettleForWrite() {
    if (!file_ || mode_ == Mode::Read) return false;
    if (state_ == State::Writing) return true;
    // Reading ahead has moved the FILE past the caller's position: after 5 of 16 buffered bytes
    // are taken, writing must begin at 5, not 16.
    const std::int64_t at = Tell();
    if (std::fseek(file_, at, SEEK_SET) != 0) return false;
    base_ = at;
    pos_ = len_ = 0;
    state_ = State::Writing;
    return true;
}

bool ConvStream::FlushBuffer() {
    if (state_ != State::Writing || len_ == 0) return !failed_;
    bool ok = !failed_ && !failWrites_;
    if (ok) ok = std::fwrite(buffer_.data(), 1, len_, file_) == len_;
    // The bytes count as gone even when the write failed, so the buffer has room again; `failed_`
    // keeps the loss on record.
    base_ += static_cast<std::int64_t>(len_);
    len_ = 0;
    if (!ok) failed_ = true;
    return ok;
}

int ConvStream::SlowPut(std::uint8_t byte) {
    if (failed_ || !SettleForWrite()) {
        failed_ = true;
        return -1;
    }
    // A flush is due with fewer than two free bytes, because an LF may grow to two.
    if (len_ + 2 > buffer_.size() && !FlushBuffer()) return -1;
    if (byte == '\n' && text_) buffer_[len_++] = '\r';
    buffer_[len_++] = byte;
    return byte;
}

bool ConvStream::PutRaw(const char* bytes, std::size_t count) {
    while (count > 0) {
        if (failed_ || !SettleForWrite()) {
            failed_ = true;
            return false;
        }
        if (len_ == buffer_.size() && !FlushBuffer()) return false;
        const std::size_t take = std::min(count, buffer_.size() - len_);
        std::memcpy(buffer_.data() + len_, bytes, take);
        len_ += take;
        bytes += take;
        count -= take;
    }
    return !failed_;
}

bool ConvStream::Write(std::string_view bytes) {
    if (!text_) return PutRaw(bytes.data(), bytes.size());
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        if (!PutRaw(bytes.data(), std::min(lf, bytes.size()))) return false;
        if (lf == std::string_view::npos) break;
        if (!PutRaw("\r\n", 2)) return false;
        bytes.remove_prefix(lf + 1);
    }
    return true;
}

std::size_t ConvStream::TakeRun(std::string& out, std::size_t max) {
    // The stream must be reading already, so a caller starts with Get; a 0 may also mean the
    // buffer needs refilling through it.
    if (state_ != State::Reading || text_) return 0;
    const std::size_t end = std::min(len_, pos_ + max);
    std::size_t i = pos_;
    while (i < end && buffer_[i] != '\r' && buffer_[i] != '\n') ++i;
    const std::size_t taken = i - pos_;
    out.append(reinterpret_cast<const char*>(buffer_.data() + pos_), taken);
    pos_ = i;
    width_ = 1;
    return taken;
}

bool ConvStream::Seek(std::int64_t offset) {
    if (!file_ || offset < 0) return false;
    if (state_ == State::Writing && !FlushBuffer()) return false;
    // A target inside the buffer, its end included, moves `pos_` without touching the file: with
    // `base_` 16 and `len_` 16, offset 20 gives `pos_` 4.
    if (state_ == State::Reading && offset >= base_ &&
        offset <= base_ + static_cast<std::int64_t>(len_)) {
        pos_ = static_cast<std::size_t>(offset - base_);
        eof_ = false;
        return true;
    }
    if (std::fseek(file_, offset, SEEK_SET) != 0) return false;
    base_ = offset;
    pos_ = len_ = 0;
    state_ = State::Idle;
    eof_ = false;
    return true;
}

bool ConvStream::SeekFromEnd(std::int64_t back) {
    const std::int64_t size = Size();
    if (size < 0) return false;
    // With a size of 100, a `back` of 28 seeks to 72 and one of 128 to the start.
    return Seek(back > size ? 0 : size - back);
}

std::int64_t ConvStream::Tell() const {
    if (state_ == State::Reading) return base_ + static_cast<std::int64_t>(pos_);
    if (state_ == State::Writing) return base_ + static_cast<std::int64_t>(len_);
    return base_;
}

std::int64_t ConvStream::Size() {
    if (!file_) return -1;
    if (state_ == State::Writing && !FlushBuffer()) return -1;
    std::fflush(file_);
    std::int64_t size = -1;
    if (std::fseek(file_, 0, SEEK_END) == 0) size = std::ftell(file_);
    // Measuring moved the FILE, so it goes back to where the next fread or fwrite expects it:
    // behind the buffered bytes when reading, at `base_` otherwise.
    if (state_ == State::Reading) {
        std::fseek(file_, base_ + static_cast<std::int64_t>(len_), SEEK_SET);
    } else {
        std::fseek(file_, base_, SEEK_SET);
    }
    return size;
}

bool ConvStream::Truncate() {
    if (!file_ || mode_ == Mode::Read) return false;
    const std::int64_t at = Tell();
    if (!Flush()) return false;
    return platform::ChangeFileSize(::fileno(file_), at);
}

bool ConvStream::Flush() {
    if (!file_) return false;
    if (state_ == State::Writing) {
        if (!FlushBuffer()) return false;
        return std::fflush(file_) == 0;
    }
    return !failed_;
}

int ConvStream::Descriptor() const {
    return file_ ? ::fileno(file_) : -1;
}

bool ConvStream::Close() {
    if (!file_) return true;
    bool ok = true;
    if (state_ == State::Writing) ok = FlushBuffer();
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    state_ = State::Idle;
    pos_ = len_ = 0;
    const bool wasOk = ok && !failed_;
    // The failure is told once: a second Close returns true, and Failed and FailureToReport must
    // be asked before closing. The destructor drops the result, so a writer calls Close itself.
    failed_ = false;
    return wasOk;
}

}  // namespace qim
