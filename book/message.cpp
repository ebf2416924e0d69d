/*
 * Formats a line of any length in two passes and sends it through a replaceable writer.
 */
#include "book/message.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void (*book_line_writer)(BookLineKind kind, const char* text) = print_book_line;

void print_book_line(BookLineKind, const char* text) { std::printf("%s\n", text); }

void say_book_line(BookLineKind kind, const char* format, ...) {
    // A file name may be long: the text is measured first, then written whole.
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The measuring pass uses up its argument list, so the writing pass needs a copy taken
    // beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The measured length leaves out the terminator.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    book_line_writer(kind, text.data());
}
