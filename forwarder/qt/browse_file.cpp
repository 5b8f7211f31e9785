/*
 * Runs the open-file dialog with the shared filters and turns its result into a UTF-8 path,
 * reporting a failure in a box on the way.
 */
#include "forwarder/qt/browse_file.h"

#include "forwarder/qt/fwd_window_texts.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/message_box.h"

namespace qim {

std::string BrowseFileName(std::string_view title, QWidget* owner) {
    platform::OpenFileRequest request;
    request.title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    for (std::string_view filter : text::kBrowseFilters) {
        request.filters << QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
    }
    const platform::OpenFileResult result = platform::GetOpenFileName(owner, request);
    if (result.path.isEmpty()) {
        // An empty path has two causes: error 0 is a cancel and stays silent, any other value is
        // shown with its number.
        if (result.error != 0) {
            platform::ShowMessageBox(
                owner, std::string(text::kOpenFileErrorPrefix) + std::to_string(result.error),
                text::kWarningCaption, platform::MessageIcon::Stop);
        }
        return {};
    }
    // The limit counts UTF-16 units before the conversion, so the returned string can hold more
    // than 259 bytes.
    return result.path.left(259).toStdString();
}

}  // namespace qim
