/*
 * Moves a message draft between the host's editor and a file, and fills the outgoing header once
 * the draft is saved. The current path in name_ is shared state: reading and writing use it, so
 * opening or saving under another path sets it first and puts the old one back on failure. An
 * empty name_ means an untitled draft, which has no file. CanClear stands before text is thrown
 * away for a new draft.
 */
#include "lister/compose_draft.h"

#include <cstdio>
#include <vector>

#include "common/record_bytes.h"
#include "lister/lister_texts.h"
#include "lister/outgoing_message.h"
#include "lister/send_texts.h"
#include "platform/codepage.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

// One "%s" of a box text filled with the name.
std::string WithName(std::string_view format, std::string_view name) {
    // Only the first "%s" is replaced, and the name goes in as plain text, so a percent sign in a
    // path has no effect.
    const std::size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    std::string text(format.substr(0, at));
    text += name;
    text += format.substr(at + 2);
    return text;
}

}  // namespace

void FillComposeHeader(const ComposeFields& fields, OUTHEADER& header) {
    // Limits the field lengths and leaves header members other than To, AtBbs, Type and Title
    // alone.
    SetField(header.To, std::string_view(fields.to).substr(0, DEST_MAX));
    SetField(header.AtBbs, std::string_view(fields.atBbs).substr(0, TITLE_READ_MAX));
    if (fields.isPrivate)
        header.Type = 'P';
    else
        header.Type = 'B';
    std::string title = fields.title.substr(0, TITLE_READ_MAX);
    // The length is judged on the text as typed, before the conversion to the DOS character set.
    if (title.size() >= TITLE_CUT_FROM) PadOrCut(title, TITLE_KEPT);
    SetField(header.Title, platform::AnsiToOem(title));
}

std::string ComposeDraft::NameText() const {
    return name_.empty() ? std::string(send_text::kUntitledName) : name_;
}

void ComposeDraft::SetDraftName(std::optional<std::string> path) {
    name_ = path ? std::move(*path) : std::string();
    // The host is told on every change, so the shown name also follows when a failed open or save
    // restores the old one.
    host_.ShowDraftName(NameText());
}

bool ComposeDraft::WriteDraft(bool toDos) {
    platform::DosFile file;
    // An untitled draft opens nothing and so takes the same path as a file that cannot be written.
    if (!name_.empty()) file = platform::OpenDosFile(name_, "wb");
    if (!file) {
        host_.ShowMessage(WithName(send_text::kUnableToWrite, name_), lister_text::kCaptionQimbbs,
                          BoxIcon::Exclamation);
        return false;
    }
    const std::string text = host_.EditorText();
    const std::string bytes = toDos ? platform::AnsiToOem(text) : text;
    // A short write returns false without a box here; the box above covers only a file that did
    // not open.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return std::fclose(file.release()) == 0;
}

bool ComposeDraft::ReadDraft() {
    const auto failed = [this] {
        host_.ShowMessage(WithName(send_text::kUnableToRead, name_), lister_text::kCaptionQimbbs,
                          BoxIcon::Exclamation);
        return false;
    };
    platform::DosFile file;
    if (!name_.empty()) file = platform::OpenDosFile(name_, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return failed();
    const long size = std::ftell(file.get());
    // The size is checked before anything changes, so a refused file leaves the editor
    // as it was.
    if (size <= 0 || static_cast<unsigned long>(size) >= DRAFT_READ_LIMIT) return failed();
    std::rewind(file.get());
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return failed();
    host_.SetEditorText(platform::OemToAnsi(std::string_view(bytes.data(), bytes.size())));
    // Cleared after the text is set, so that CanClear does not ask about text that has just been
    // read.
    host_.SetEditorModified(false);
    return true;
}

bool ComposeDraft::OpenDraft(const std::string& path) {
    std::string kept = name_;
    // ReadDraft takes its path from name_, and its error box should show the new path, so the name
    // changes before the read. CanClear is not called here, so a successful read replaces unsaved
    // text without a question.
    SetDraftName(path);
    if (ReadDraft()) return true;
    SetDraftName(std::move(kept));
    return false;
}

bool ComposeDraft::SaveDraftAs(std::optional<std::string> chosen, bool toDos) {
    // No chosen path leaves the name and the files as they were.
    if (!chosen) return false;
    std::string kept = name_;
    SetDraftName(std::move(chosen));
    if (WriteDraft(toDos)) return true;
    SetDraftName(std::move(kept));
    return false;
}

bool ComposeDraft::CanClear(bool toDos) {
    if (!host_.EditorModified()) return true;
    const std::string question = name_.empty() ? std::string(send_text::kUntitledChanged)
                                               : WithName(send_text::kNamedChanged, name_);
    switch (host_.AskSave(question, send_text::kCaptionFileChanged)) {
        case SaveAnswer::Yes:
            // The answer is the outcome of the save, so a failed save keeps the text from being
            // discarded.
            return SaveDraft(toDos);
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

bool ComposeDraft::NewDraft(bool toDos) {
    // This must come before the name is dropped, because both the question and a save depend on
    // it.
    if (!CanClear(toDos)) return false;
    host_.SetEditorText({});
    host_.SetEditorModified(false);
    SetDraftName(std::nullopt);
    return true;
}

bool ComposeDraft::Ok(const ComposeFields& fields, OUTHEADER& header, bool toDos) {
    // The header is filled only after a successful save; on failure the caller gets it back
    // unchanged.
    if (!SaveDraft(toDos)) {
        host_.ShowMessage(send_text::kProblemWriting, send_text::kCaptionQimwin, BoxIcon::Stop);
        return false;
    }
    FillComposeHeader(fields, header);
    return true;
}

}  // namespace qim
