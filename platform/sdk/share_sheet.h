// Stand-in for the platform's native share sheet: a request collects files, a subject and a
// text, and Share shows the sheet. Each request records one "share-sheet" call "Show" with what
// it holds (files first, then the subject, then the text), as the sheet would receive it.
#pragma once

#include <string>
#include <vector>

namespace platform::sdk {

class ShareRequest {
public:
    ShareRequest& AddFile(std::string path);
    ShareRequest& SetSubject(std::string subject);
    ShareRequest& SetText(std::string text);
    // Shows the sheet with what the request holds; an empty request shows an empty sheet.
    void Share() const;

    const std::vector<std::string>& files() const { return files_; }
    const std::string& subject() const { return subject_; }
    const std::string& text() const { return text_; }

private:
    std::vector<std::string> files_;
    std::string subject_;
    std::string text_;
};

}  // namespace platform::sdk
