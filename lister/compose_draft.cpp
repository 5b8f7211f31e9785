/*
 * Moves text between the host's editor and a draft file, and turns the dialog's fields into a
 * message header. The draft name is a reference to the caller's string, so a name change is seen
 * outside the class at once. Reading and writing work on the current name, so OpenDraft and
 * SaveDraftAs set the new name first and put the old one back on failure. Results go back as bool,
 * after the host has shown a box for a failed read or write.
 */
#include "lister/compose_draft.h"

#include <cstdint>
#include <filesystem>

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
    // Plain insertion rather than printf, so a percent sign inside the name stays as it is; only
    // the first "%s" is filled.
    const std::size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    std::string text(format.substr(0, at));
    text += name;
    text += format.substr(at + 2);
    return text;
}

}  // namespace

void FillComposeHeader(const ComposeFields& fields, OUTHEADER& header) {
    SetField(header.To, std::string_view(fields.to).substr(0, DEST_MAX));
    SetField(header.AtBbs, std::string_view(fields.atBbs).substr(0, TITLE_READ_MAX));
    if (fields.isPrivate)
        header.Type = 'P';
    else
        header.Type = 'B';
    // A title of 120 characters is cut to 99 here and then, being 96 or longer, to 94; one of 95
    // stays whole. Lengths are counted before the character set conversion.
    std::string title = fields.title.substr(0, TITLE_READ_MAX);
    if (title.size() >= TITLE_CUT_FROM) PadOrCut(title, TITLE_KEPT);
    SetField(header.Title, platform::AnsiToOem(title));
}

std::string ComposeDraft::NameText() const {
    return name_.empty() ? std::string(send_text::kUntitledName) : name_;
}

void ComposeDraft::SetDraftName(std::optional<std::string> path) {
    name_ = path ? std::move(*path) : std::string();
    host_.ShowDraftName(NameText());
}

bool ComposeDraft::WriteDraft(bool toDos) {
    const std::string text = host_.EditorText();
    const std::string bytes = toDos ? platform::AnsiToOem(text) : text;
    // Written beside the draft and renamed over it: a full disk leaves the old draft whole.
    if (name_.empty() ||
        !platform::ReplaceWholeFile(
            name_, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
        host_.ShowMessage(WithName(send_text::kUnableToWrite, name_), lister_text::kCaptionQimbbs,
                          BoxIcon::Exclamation);
        return false;
    }
    return true;
}

bool ComposeDraft::ReadDraft() {
    const auto failed = [this] {
        host_.ShowMessage(WithName(send_text::kUnableToRead, name_), lister_text::kCaptionQimbbs,
                          BoxIcon::Exclamation);
        return false;
    };
    if (name_.empty()) return failed();
    // The size is checked before anything is read or changed, so a refused file leaves the
    // editor as it was; a folder or a FIFO has no size of its own.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(platform::MapPath(name_), error);
    if (error || size == 0 || size >= DRAFT_READ_LIMIT) return failed();
    const auto bytes = platform::ReadWholeFile(name_);
    // The size is tested again on the bytes read, because the file can change after file_size
    // looked at it.
    if (!bytes || bytes->empty() || bytes->size() >= DRAFT_READ_LIMIT) return failed();
    host_.SetEditorText(platform::OemToAnsi(*bytes));
    // Cleared after the text is set, so the loaded draft counts as unchanged whatever setting the
    // text did to the flag.
    host_.SetEditorModified(false);
    return true;
}

bool ComposeDraft::OpenDraft(const std::string& path) {
    std::string kept = name_;
    SetDraftName(path);
    if (ReadDraft()) return true;
    SetDraftName(std::move(kept));
    return false;
}

bool ComposeDraft::SaveDraftAs(std::optional<std::string> chosen, bool toDos) {
    // A cancelled dialog ends here, before the name or the shown text changes and without a box.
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
            // Yes only counts when the save succeeds: a failed write returns false, so the caller
            // keeps the text.
            return SaveDraft(toDos);
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

bool ComposeDraft::NewDraft(bool toDos) {
    // Must run before the editor and the name are reset, since a Yes saves the old text under the
    // old name.
    if (!CanClear(toDos)) return false;
    host_.SetEditorText({});
    host_.SetEditorModified(false);
    SetDraftName(std::nullopt);
    return true;
}

bool ComposeDraft::Ok(const ComposeFields& fields, OUTHEADER& header, bool toDos) {
    if (!SaveDraft(toDos)) {
        // WriteDraft has already shown its own box naming the file; this second one tells that OK
        // did not go through.
        host_.ShowMessage(send_text::kProblemWriting, send_text::kCaptionQimwin, BoxIcon::Stop);
        return false;
    }
    FillComposeHeader(fields, header);
    return true;
}

}  // namespace qim
