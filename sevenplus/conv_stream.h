// The converter's buffered file streams. A text stream writes every LF as CR LF (a CR
// written stays a lone CR) and reads CR LF back as LF; a binary stream moves bytes as
// they are. A failed write shows only when the buffer goes to the file, as it did on
// DOS, and leaves the stream failed from then on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qim {

class ConvStream {
  public:
    enum class Mode {
        Read,    // an existing file
        Write,   // created, or emptied when it exists
        Update,  // an existing file, read and written in place
    };

    ConvStream() = default;
    ~ConvStream() { Close(); }
    ConvStream(const ConvStream&) = delete;
    ConvStream& operator=(const ConvStream&) = delete;

    // `dosPath` goes through the path mapper; a file that Write creates is named as
    // CreationPath says. Only a plain file opens.
    bool Open(std::string_view dosPath, Mode mode, bool text, std::size_t bufferSize = 16384);
    bool IsOpen() const { return file_ != nullptr; }

    // The next byte, or -1 at the end of the data (which sets the end indicator).
    int Get() {
        if (state_ == State::Reading && pos_ < len_) {
            const int c = buffer_[pos_++];
            width_ = 1;
            if (c != '\r' || !text_) return c;
            return TextCr();
        }
        return SlowGet();
    }
    // Gives back what the last Get read (two bytes for a CR LF read as LF).
    void Unget() {
        pos_ = pos_ >= width_ ? pos_ - width_ : 0;
        width_ = 0;
        eof_ = false;
    }
    bool Eof() const { return eof_; }
    // Up to `count` bytes read as binary; the number read.
    std::size_t Read(std::uint8_t* out, std::size_t count);
    // Appends to `out` the buffered bytes up to the next CR or LF, at most `max`; the
    // number taken (0 when the next byte is a line end or nothing is buffered). A line
    // reader's fast lane; binary streams only.
    std::size_t TakeRun(std::string& out, std::size_t max);
    bool IsText() const { return text_; }

    // The byte, or -1 when the stream has failed.
    int Put(std::uint8_t byte) {
        if (state_ == State::Writing && len_ + 2 <= buffer_.size() && !failed_) {
            if (byte == '\n' && text_) buffer_[len_++] = '\r';
            buffer_[len_++] = byte;
            return byte;
        }
        return SlowPut(byte);
    }
    // False when the stream has failed.
    bool Write(std::string_view bytes);

    bool Seek(std::int64_t offset);
    bool SeekFromEnd(std::int64_t back);
    std::int64_t Tell() const;
    std::int64_t Size();
    // Cuts the file at the current position.
    bool Truncate();
    bool Flush();
    bool Failed() const { return failed_; }
    // True the first time it is asked after the stream failed, so a failure is shown once.
    bool FailureToReport() {
        if (!failed_ || failureReported_) return false;
        failureReported_ = true;
        return true;
    }
    int Descriptor() const;

    // Writes what is left and closes; false when any write of the stream failed.
    bool Close();

    // Tests only: every write to a file whose mapped path ends with `suffix` fails, as on
    // a full disk. An empty suffix ends the failures.
    static void FailWritesForTesting(std::string suffix);

  private:
    enum class State { Idle, Reading, Writing };
    int SlowGet();
    int TextCr();
    int SlowPut(std::uint8_t byte);
    bool PutRaw(const char* bytes, std::size_t count);
    bool FillBuffer();
    bool FlushBuffer();
    bool SettleForRead();
    bool SettleForWrite();

    std::FILE* file_ = nullptr;
    std::string mappedPath_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;    // next byte to read from the buffer
    std::size_t len_ = 0;    // bytes in the buffer
    std::int64_t base_ = 0;  // file offset of buffer_[0]
    std::size_t width_ = 0;  // bytes the last Get took
    State state_ = State::Idle;
    Mode mode_ = Mode::Read;
    bool text_ = false;
    bool eof_ = false;
    bool failed_ = false;
    bool failWrites_ = false;
    bool failureReported_ = false;
};

}  // namespace qim
