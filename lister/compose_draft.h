// The compose dialog without its window: the draft file behind its editor (read, write,
// new, open, save as, the question before the text is thrown away) and the header
// fields its OK fills. The same title rule serves the send dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/box_icon.h"
#include "common/out_header.h"

namespace qim {

// A draft of this size or larger is not read.
inline constexpr std::size_t DRAFT_READ_LIMIT = 65536;
// Titles are read back up to this length; one of TITLE_CUT_FROM or more is cut to
// TITLE_KEPT.
inline constexpr std::size_t TITLE_READ_MAX = 99;
inline constexpr std::size_t TITLE_CUT_FROM = 96;
inline constexpr std::size_t TITLE_KEPT = 94;
inline constexpr std::size_t DEST_MAX = 6;

enum class SaveAnswer { Yes, No, Cancel };

// The editor the draft is shown in, and the boxes of the dialog that owns it. Texts are
// in the Windows character set with CR LF line ends, as a Windows edit holds them.
class DraftHost {
  public:
    virtual ~DraftHost() = default;
    virtual std::string EditorText() const = 0;
    virtual void SetEditorText(std::string_view text) = 0;
    virtual bool EditorModified() const = 0;
    virtual void SetEditorModified(bool modified) = 0;
    // The static above the editor.
    virtual void ShowDraftName(std::string_view text) = 0;
    virtual void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) = 0;
    virtual SaveAnswer AskSave(std::string_view text, std::string_view caption) = 0;
};

// What the user typed in a message dialog, as the edits hold it (Windows character set).
struct ComposeFields {
    std::string to;
    std::string atBbs;
    std::string title;
    bool isPrivate = true;
};

// Fills Type, To (6 characters), AtBbs and Title (99 characters read, 96 or more cut to
// 94, converted to the DOS character set); the rest of the header stays.
void FillComposeHeader(const ComposeFields& fields, OUTHEADER& header);

// The draft of one run of the dialog. `name` is the caller's: a name chosen with New,
// Open or Save As is the one the caller sees afterwards. Empty: untitled.
class ComposeDraft {
  public:
    ComposeDraft(std::string& name, DraftHost& host) : name_(name), host_(host) {}

    const std::string& Name() const { return name_; }
    // The name, or "Msg Contents (Untitled)".
    std::string NameText() const;

    // Sets the name (none: untitled) and shows it.
    void SetDraftName(std::optional<std::string> path);
    // Writes the editor's text, converted to the DOS character set when asked. The file
    // is replaced whole or not at all.
    [[nodiscard]] bool WriteDraft(bool toDos);
    [[nodiscard]] bool SaveDraft(bool toDos) { return WriteDraft(toDos); }
    // Reads a draft of 1 to 65535 bytes into the editor, converted from the DOS character
    // set. On any failure the editor keeps its text and its modified flag.
    [[nodiscard]] bool ReadDraft();
    // Reads another draft; the name stays as it was when that fails.
    [[nodiscard]] bool OpenDraft(const std::string& path);
    // Writes under the chosen name (none: the save dialog was cancelled); the name stays
    // as it was unless that succeeds.
    [[nodiscard]] bool SaveDraftAs(std::optional<std::string> chosen, bool toDos);
    // True when the text may be thrown away: unchanged, saved on Yes, or No.
    bool CanClear(bool toDos);
    // New: an empty untitled draft, when CanClear allows it.
    bool NewDraft(bool toDos);
    // OK: saves the draft, then fills the header. False, after "Problem Writing File !",
    // when the draft could not be saved; the header is then left alone.
    bool Ok(const ComposeFields& fields, OUTHEADER& header, bool toDos);

  private:
    std::string& name_;
    DraftHost& host_;
};

}  // namespace qim
