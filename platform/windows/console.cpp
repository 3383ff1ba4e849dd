#include "console.h"

#include <iostream>
#include <string>

#include "utf16.h"

// A standard stream's lines, written to the console as they are flushed. The
// game's text is UTF-8 (SDL hands the arguments over in UTF-8, the program's
// path among them), which the console is given as UTF-16 whatever its code
// page.
class ParentConsole::Writer : public std::streambuf {
public:
    explicit Writer(HANDLE console) : console_(console) {}
    ~Writer() override { Writer::sync(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            pending_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        return count;
    }

    int sync() override {
        if (pending_.empty()) {
            return 0;
        }
        const std::wstring wide = utf16(pending_);
        pending_.clear();
        DWORD written = 0;
        return WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ? 0 : -1;
    }

private:
    HANDLE console_;
    std::string pending_;
};

namespace {
bool goes_somewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
}  // namespace

ParentConsole::ParentConsole() {
    const bool output_sent = goes_somewhere(STD_OUTPUT_HANDLE);
    const bool errors_sent = goes_somewhere(STD_ERROR_HANDLE);
    errors_shown_ = errors_sent;
    if (output_sent && errors_sent) {
        return;
    }
    // A windowed program gets no console of its own; it may join its
    // parent's. One that already has a console is refused with
    // ERROR_ACCESS_DENIED and writes to that one.
    attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached_ && GetLastError() != ERROR_ACCESS_DENIED) {
        return;
    }
    console_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (console_ == INVALID_HANDLE_VALUE) {
        return;
    }
    // The C runtime's own streams cannot be reopened on the console in every
    // runtime, so the C++ streams, which carry all of the game's lines, get
    // writers of their own.
    if (!output_sent) {
        output_ = std::make_unique<Writer>(console_);
        own_output_ = std::cout.rdbuf(output_.get());
    }
    if (!errors_sent) {
        errors_ = std::make_unique<Writer>(console_);
        own_errors_ = std::cerr.rdbuf(errors_.get());
        errors_shown_ = true;
    }
}

ParentConsole::~ParentConsole() {
    if (output_) {
        std::cout.flush();
        std::cout.rdbuf(own_output_);
    }
    if (errors_) {
        std::cerr.flush();
        std::cerr.rdbuf(own_errors_);
    }
    output_.reset();
    errors_.reset();
    if (console_ != INVALID_HANDLE_VALUE) {
        CloseHandle(console_);
    }
    if (attached_) {
        FreeConsole();
    }
}
