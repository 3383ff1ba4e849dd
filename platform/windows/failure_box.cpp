/*
 * Swaps the buffer of std::cerr for one in memory when asked to, and shows the collected text in a
 * message box on destruction. What is written to std::cerr in between reaches no other place until
 * then.
 */
#include "failure_box.h"

#include <windows.h>

#include <iostream>
#include <string>

#include "utf16.h"

// Everything written, kept until the box shows it.
class FailureBox::Collector : public std::streambuf {
public:
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        text_.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string text_;
};

FailureBox::FailureBox(bool needed) {
    if (needed) {
        collector_ = std::make_unique<Collector>();
        own_errors_ = std::cerr.rdbuf(collector_.get());
    }
}

FailureBox::~FailureBox() {
    if (!collector_) {
        return;
    }
    std::cerr.flush();
    // Must come before collector_ is destroyed, or std::cerr would keep a pointer to a dead
    // buffer.
    std::cerr.rdbuf(own_errors_);
    std::string text = collector_->text();
    // Output of line ends alone is trimmed to nothing and opens no box.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (text.empty()) {
        return;
    }
    MessageBoxW(nullptr, utf16(text).c_str(), L"Zarkovane", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
