// The engine's file and stream helpers: line reading, checked byte writes, numbers in
// little-endian order, file replacement and deletion, the overwrite question and the
// files' DOS stamps.
#include "common/settings.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "sevenplus/conv_file.h"
#include "sevenplus/converter_texts.h"
#include "sevenplus/converter_window.h"

namespace qim {

namespace {

// The station's own files, which a received set must never replace unasked: every
// settings file, and the files the settings name as scripts, beacon text, header and
// footer (defaults included), under whatever name or link they are reached.
bool IsStationFile(std::string_view path) {
    if (SameIgnoringCase(ExtensionOf(path), ".ini")) return true;
    const std::string ini(kIniFileName);
    const Settings forwarder(Program::Forwarder, ini);
    const Settings lister(Program::Lister, ini);
    for (const std::string& named :
         {forwarder.Text(Key::PacketBTextFile), forwarder.Text(Key::ScriptConnect),
          forwarder.Text(Key::ScriptDConnect), lister.Text(Key::BbsHeaderFileStart),
          lister.Text(Key::BbsHeaderFileEnd)}) {
        if (!named.empty() && platform::IsSameFile(path, named)) return true;
    }
    return false;
}

}  // namespace

TConverterWindow::TConverterWindow(ConverterHost& host) : host_(host) {}

bool TConverterWindow::ReadLine(std::string& line, std::size_t max, ConvStream& in) {
    line.clear();
    if (in.Eof()) return false;
    while (line.size() < max) {
        if (in.TakeRun(line, max - line.size()) > 0) continue;
        int c = in.Get();
        if (c < 0) break;
        if (c == '\r') {
            const int next = in.Get();
            if (next >= 0 && next != '\n') in.Unget();
            c = '\n';
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return true;
}

void TConverterWindow::ReportWriteFailure(ConvStream& out) {
    if (!out.FailureToReport()) return;
    ShowStatus(texts::kWriteErrorCantContinue);
    RequestExit(CNV_EXIT_WRITE_ERROR);
}

bool TConverterWindow::FlushChecked(ConvStream& out) {
    if (out.Flush()) return true;
    ReportWriteFailure(out);
    return false;
}

std::uint32_t TConverterWindow::ReadLong(ConvStream& in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = in.Get();
        // Past the end every byte reads as 0xFF, which ends any list of the index.
        value |= static_cast<std::uint32_t>(c < 0 ? 0xFF : c) << (8 * i);
    }
    return value;
}

std::uint16_t TConverterWindow::ReadWord(ConvStream& in) {
    const int lo = in.Get();
    const int hi = in.Get();
    return static_cast<std::uint16_t>((lo < 0 ? 0xFF : lo) | ((hi < 0 ? 0xFF : hi) << 8));
}

void TConverterWindow::WriteLong(ConvStream& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) PutByte(static_cast<int>((value >> (8 * i)) & 0xFF), out);
}

void TConverterWindow::WriteWord(ConvStream& out, std::uint16_t value) {
    PutByte(value & 0xFF, out);
    PutByte(value >> 8, out);
}

bool TConverterWindow::CopyWithStamp(std::string_view destination, std::string_view source,
                                     std::uint32_t stamp) {
    ConvStream in;
    ConvStream out;
    if (!in.Open(source, ConvStream::Mode::Read, false, static_cast<std::size_t>(BufSize)))
        return false;
    if (!out.Open(destination, ConvStream::Mode::Write, false, static_cast<std::size_t>(BufSize)))
        return false;
    std::uint8_t block[4096];
    bool ok = true;
    for (;;) {
        const std::size_t got = in.Read(block, sizeof block);
        if (got == 0) break;
        if (!out.Write(std::string_view(reinterpret_cast<const char*>(block), got))) {
            ok = false;
            break;
        }
    }
    in.Close();
    if (ok) ok = out.Flush();
    if (ok && stamp != 0) SetFileStamp(out, stamp);
    return out.Close() && ok;
}

bool TConverterWindow::ReplaceFile(std::string_view destination, std::string_view source,
                                   std::uint32_t stamp) {
    // rename() replaces the destination in one step, so it never goes before its
    // successor stands.
    if (RenameOnto(source, destination)) {
        if (stamp != 0) {
            ConvStream file;
            if (file.Open(destination, ConvStream::Mode::Update, false, 16))
                SetFileStamp(file, stamp);
        }
        return true;
    }
    // Across file systems: copy beside the destination, then rename that into place.
    const std::string temporary = TemporaryName(destination);
    if (!CopyWithStamp(temporary, source, stamp) || !RenameOnto(temporary, destination)) {
        // The replace already fails; the destination was not touched.
        (void)platform::RemoveFile(temporary);
        return false;
    }
    // The destination stands complete; a source left behind is a spare copy of it.
    (void)platform::RemoveFile(source);
    return true;
}

void TConverterWindow::KillFiles(std::string_view name, std::string_view prefix,
                                 std::initializer_list<std::string_view> extensions) {
    int taken = 0;
    for (std::string_view ext : extensions) {
        if (ext.empty() || ++taken > 5) break;
        if (ext.size() == 3) {
            const std::string path = Format("%.*s%.*s.%.*s", static_cast<int>(prefix.size()),
                                            prefix.data(), static_cast<int>(name.size()),
                                            name.data(), static_cast<int>(ext.size()), ext.data());
            if (platform::FileExists(path) && platform::RemoveFile(path))
                ShowAction(Format(texts::kDeletingFmt, path.c_str()));
            continue;
        }
        for (int n = 1; n <= 255; ++n) {
            const std::string path =
                Format("%.*s%.*s.%.*s%02x", static_cast<int>(prefix.size()), prefix.data(),
                       static_cast<int>(name.size()), name.data(), static_cast<int>(ext.size()),
                       ext.data(), n);
            if (!platform::FileExists(path) || !platform::RemoveFile(path)) break;
            ShowAction(Format(texts::kDeletingFmt, path.c_str()));
        }
    }
}

void TConverterWindow::CloseAndRemove(ConvStream* in, ConvStream* out, std::string_view path) {
    if (out) out->Close();
    if (in) in->Close();
    // Called on runs that already end in an error; a half output left is what it shows.
    if (!path.empty()) (void)platform::RemoveFile(path);
}

int TConverterWindow::ConfirmOverwrite(std::string_view path) {
    if (ProbeFile(path) != 0) return 0;
    // -Y (or an earlier Yes) stands for the files a run makes, not for the station's own.
    if (AssumeYes && !IsStationFile(path)) return 0;
    if (host_.AskYesNo(texts::kOverwriteQuestion, texts::kOverwriteCaption)) {
        AssumeYes = 1;
        return 1;
    }
    EndAtOnce(CNV_EXIT_DECLINED);
    return kOverwriteDeclined;
}

std::uint32_t TConverterWindow::GetFileStamp(ConvStream& file) {
    std::uint32_t stamp = 0;
    if (!platform::GetDosFileStamp(file.Descriptor(), stamp)) {
        ToConsole(texts::kCantGetTimestamp);
        return 0;
    }
    return stamp;
}

void TConverterWindow::SetFileStamp(ConvStream& file, std::uint32_t stamp) {
    // The stamp must survive the close, so what is buffered goes out first.
    file.Flush();
    if (!platform::SetDosFileStamp(file.Descriptor(), stamp)) ToConsole(texts::kCantSetTimestamp);
}

}  // namespace qim
