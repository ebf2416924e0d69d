// The lines the books and the bitbase loader say: load results and the book-move mark. A front
// end with a protocol of its own points the writer elsewhere; the default prints each line raw,
// as xboard and the console show it.
#pragma once

enum BookLineKind {
    BOOK_STATUS_LINE,  // a load result, such as "Rebel book loaded!"
    BOOK_MOVE_LINE,    // "0 0 0 0 Book move", xboard's thinking line for a move from the book
};

// Writes one line, text without its line end. Never nullptr.
extern void (*book_line_writer)(BookLineKind kind, const char* text);
// The default writer: the text and a line end on standard output.
void print_book_line(BookLineKind kind, const char* text);

// Formats the line as printf would and hands it to book_line_writer.
void say_book_line(BookLineKind kind, const char* format, ...)
#if defined(__GNUC__) && !defined(__MINGW32__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
