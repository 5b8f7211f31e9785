// The settings-file reader on any QIMBBS.INI: a value written reads back as written, and
// no other key's value changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>

#include "platform/profile.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

// The value under test has at most 64 bytes, so a read with this limit cannot cut it short.
constexpr std::size_t kBuffer = 4096;
const std::string kIni = "QIMBBS.INI";

// A name the programs could use: letters, digits and a few signs, never empty.
std::string Name(FuzzedDataProvider& provider) {
    static constexpr std::string_view kChars = "ABCKPSabckps019_";
    std::string name(1, kChars[provider.ConsumeIntegralInRange<std::size_t>(0, kChars.size() - 1)]);
    const int more = provider.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < more; ++i)
        name += kChars[provider.ConsumeIntegralInRange<std::size_t>(0, kChars.size() - 1)];
    return name;
}

// Compares without regard to case. The casts matter because toupper is undefined for a negative
// char, which a byte above 0x7F may be.
bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One sandbox serves all inputs of the process, so each run has to end with Reset.
    static qim::fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    FuzzedDataProvider provider(data, size);
    const std::string section = Name(provider);
    const std::string key = Name(provider);
    std::string value = provider.ConsumeRandomLengthString(64);
    // A line end inside the value would split the entry into two lines of the file.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    const int number = provider.ConsumeIntegral<int>();
    struct Probe {
        std::string section, key, before;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < 6; ++i) probes.push_back({Name(provider), Name(provider), {}});
    // This takes all bytes that are left, so names, value and number must be drawn before it.
    sandbox.Write(kIni, provider.ConsumeRemainingBytesAsString());

    // These reads must come before the write. The odd default tells a missing key from one with an
    // empty value, so a key that appears or vanishes is noticed too.
    for (Probe& probe : probes)
        probe.before =
            platform::GetPrivateProfileString(probe.section, probe.key, "\x01 none", kBuffer, kIni);
    QIM_FUZZ_CHECK(platform::WritePrivateProfileString(section, key, value, kIni));
    QIM_FUZZ_CHECK(platform::GetPrivateProfileString(section, key, "", kBuffer, kIni) == value);
    for (const Probe& probe : probes) {
        // A probe may by chance name the written key; its value is meant to change.
        if (Same(probe.section, section) && Same(probe.key, key)) continue;
        QIM_FUZZ_CHECK(platform::GetPrivateProfileString(probe.section, probe.key, "\x01 none",
                                                         kBuffer, kIni) == probe.before);
    }
    QIM_FUZZ_CHECK(platform::WritePrivateProfileString(section, key, std::to_string(number), kIni));
    QIM_FUZZ_CHECK(platform::GetPrivateProfileInt(section, key, 0, kIni) == number);
    sandbox.Reset();
    return 0;
}
