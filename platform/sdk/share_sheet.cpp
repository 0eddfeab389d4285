/*
 * Builds up a share request through chainable setters and, on Share, flattens it into one call
 * record handed to SdkLog.
 */
#include "platform/sdk/share_sheet.h"

#include <utility>

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {

ShareRequest& ShareRequest::AddFile(std::string path) {
    files_.push_back(std::move(path));
    return *this;
}

ShareRequest& ShareRequest::SetSubject(std::string subject) {
    subject_ = std::move(subject);
    return *this;
}

ShareRequest& ShareRequest::SetText(std::string text) {
    text_ = std::move(text);
    return *this;
}

// Each file becomes its own "file" argument, so that key can repeat, while an empty subject or
// text is left out. The request keeps its contents, so sharing again records the same call.
void ShareRequest::Share() const {
    std::vector<std::pair<std::string, std::string>> args;
    for (const auto& file : files_) args.emplace_back("file", file);
    if (!subject_.empty()) args.emplace_back("subject", subject_);
    if (!text_.empty()) args.emplace_back("text", text_);
    SdkLog::Record({"share-sheet", "Show", std::move(args)});
}

}  // namespace platform::sdk
