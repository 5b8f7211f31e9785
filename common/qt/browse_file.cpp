#include "common/qt/browse_file.h"

#include "common/dialog_texts.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/message_box.h"

namespace qim {
namespace {

constexpr std::string_view kWarningCaption = "WARNING";
// What a path in the programs' fixed buffers holds.
constexpr int kPathChars = 259;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string BrowseFileName(std::string_view title, QWidget* owner,
                           std::span<const std::string_view> filters, int filterIndex) {
    platform::OpenFileRequest request;
    request.title = FromUtf8(title);
    for (std::string_view filter : filters) request.filters << FromUtf8(filter);
    request.selectedFilter = filterIndex - 1;
    const platform::OpenFileResult result = platform::GetOpenFileName(owner, request);
    if (result.path.isEmpty()) {
        if (result.error != 0) {
            platform::ShowMessageBox(
                owner, std::string(dialog_text::kOpenFileError) + std::to_string(result.error),
                kWarningCaption, platform::MessageIcon::Stop);
        }
        return {};
    }
    return result.path.left(kPathChars).toStdString();
}

}  // namespace qim
