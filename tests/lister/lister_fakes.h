// Stand-ins for the lister's windows, and index files made to order, for the core's tests.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/index_file.h"
#include "common/record_bytes.h"
#include "common/settings.h"
#include "lister/lister_host.h"
#include "platform/message_bus.h"

namespace qim::test {

// The texts are owned copies, because the dialogs get string views that may not outlast the call.
// The comparison lets a test check a whole list of boxes, in order, with one EXPECT_EQ.
struct Box {
    std::string text;
    std::string caption;
    BoxIcon icon;
    bool operator==(const Box&) const = default;
};

class FakeDialogs : public ListerDialogs {
  public:
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) override {
        shown.push_back({std::string(text), std::string(caption), icon});
    }
    bool AskYesNo(std::string_view text, std::string_view caption, BoxIcon icon) override {
        asked.push_back({std::string(text), std::string(caption), icon});
        return answer;
    }
    void PlaySoundAndWait(std::string_view soundFile) override { sounds.emplace_back(soundFile); }

    bool answer = true;
    std::vector<Box> shown;
    std::vector<Box> asked;
    std::vector<std::string> sounds;
};

class FakeStatus : public StatusText {
  public:
    void SetStatusText(std::string_view value) override { text = value; }
    std::string text = "BBS Idle";
};

class FakeClock : public ListerClock {
  public:
    FakeClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
        // std::tm counts years from 1900 and months from 0: 5 March 2024 is stored as tm_year 124,
        // tm_mon 2, tm_mday 5. The weekday and the day of the year stay 0, as now is zeroed first.
        now.tm_year = year - 1900;
        now.tm_mon = month - 1;
        now.tm_mday = day;
        now.tm_hour = hour;
        now.tm_min = minute;
        now.tm_sec = second;
    }
    std::tm LocalNow() const override { return now; }
    std::tm now{};
};

// Counts the openings and closings of a progress window `Window`.
template <typename Window>
class FakeOpenClose : public Window {
  public:
    void Open() override {
        ++opened;
        open = true;
    }
    void Close() override {
        ++closed;
        open = false;
    }

    // Counted apart from open, so that a window opened twice or closed once too often shows up in
    // a test.
    int opened = 0;
    int closed = 0;
    bool open = false;
};

class FakeProgress : public FakeOpenClose<PrepareProgress> {
  public:
    void SetDetails(std::string_view lines) override { details = lines; }
    void SetStep(std::string_view step) override {
        steps.emplace_back(step);
        // The step is recorded first, so the hook already finds it in steps. An empty
        // std::function would throw when called, hence the condition.
        if (between) between();
    }
    void SetPosition(int percent) override {
        positions.push_back(percent);
        if (between) between();
    }

    std::string details;
    std::vector<std::string> steps;
    std::vector<int> positions;
    // Runs at every step and position: what another program could see meanwhile.
    std::function<void()> between;
};

// A bus with numbers given in order of registration; posts are recorded by name.
class FakeBus : public platform::MessageBus {
  public:
    unsigned RegisterMessage(std::string_view name) override {
        // A known name gets its old number back, so a test and the shell reach the same message by
        // name. Numbers start at 1: the name at index 0 is message 1, and 0 is left for a message
        // that was not registered, which Post refuses.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<unsigned>(i + 1);
        names.emplace_back(name);
        return static_cast<unsigned>(names.size());
    }
    bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) override {
        if (message == 0 || message > names.size()) return false;
        posts.push_back({names[message - 1], wParam, lParam});
        return true;
    }
    // The handler is dropped, so a post is only recorded; tests hand messages to the receiver
    // themselves.
    void SetHandler(Handler) override {}
    // Registers the name if it is new, so asking for a number can lengthen names.
    unsigned Number(std::string_view name) { return RegisterMessage(name); }

    struct Posted {
        std::string name;
        std::uint32_t wParam;
        std::int32_t lParam;
        bool operator==(const Posted&) const = default;
    };
    std::vector<std::string> names;
    std::vector<Posted> posts;
};

// The path is made absolute from the folder that is current at the time of the call, so a test has
// to be in its own folder by then.
inline Settings TestSettings() {
    return Settings(Program::Lister, (std::filesystem::current_path() / "QIMBBS.INI").string());
}

inline INDEXREC Record(std::int32_t number, char status = MSG_STATUS_LISTED,
                       std::string_view title = {}) {
    INDEXREC record;
    record.Number = number;
    record.Kind = 'B';
    record.Status = status;
    record.Mark = MSG_MARK_NONE;
    // Without a title the number goes into it, as in Msg 104, which tells the records apart.
    SetField(record.Title, title.empty() ? "Msg " + std::to_string(number) : std::string(title));
    SetField(record.To, "ALL   ");
    SetField(record.From, "AB1CD ");
    SetField(record.AtBbs, "WW    ");
    SetField(record.RcvDate, "21:07 05MAR02");
    SetField(record.Date, "020305");
    return record;
}

// A file that cannot be opened gives an empty string, just like an empty file; where the
// difference counts, ask fs::exists as well.
inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes an index file (Linux path) with the header and the records.
inline void WriteIndex(const std::string& path, const std::vector<INDEXREC>& records,
                       std::int32_t header = INDEX_HEADER_NEW) {
    // Replaces an existing file. A 4-byte little-endian header is followed by the records without
    // gaps, so record i starts at 4 + i * INDEXREC_SIZE.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::array<std::uint8_t, 4> head{};
    StoreLe32(head, 0, header);
    out.write(reinterpret_cast<const char*>(head.data()), 4);
    for (const INDEXREC& record : records) {
        std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
        SerializeIndexRec(record, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

// Adds records without a header, so the file must already have one: in a new file ReadIndex would
// skip the first 4 bytes of the first record.
inline void AppendIndex(const std::string& path, const std::vector<INDEXREC>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (const INDEXREC& record : records) {
        std::array<std::uint8_t, INDEXREC_SIZE> bytes{};
        SerializeIndexRec(record, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

// The records of an index file (Linux path), in file order.
inline std::vector<INDEXREC> ReadIndex(const std::string& path) {
    const std::string bytes = Bytes(path);
    std::vector<INDEXREC> records;
    // Starts behind the header and stops before a record that is cut short, so leftover bytes at
    // the end are ignored. A file with no more than the header gives no records.
    for (std::size_t at = 4; at + INDEXREC_SIZE <= bytes.size(); at += INDEXREC_SIZE) {
        std::array<std::uint8_t, INDEXREC_SIZE> raw{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), INDEXREC_SIZE, raw.begin());
        records.push_back(DeserializeIndexRec(raw));
    }
    return records;
}

inline std::vector<std::int32_t> Numbers(const std::vector<INDEXREC>& records) {
    std::vector<std::int32_t> numbers;
    for (const INDEXREC& record : records) numbers.push_back(record.Number);
    return numbers;
}

}  // namespace qim::test
