// Writes Rebel-format random tables and book files from move lines. Shared by the bookmaker
// program and the tests, so fixtures are made by the same code the tool uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bookmaker {

constexpr int RANDOM_COUNT = 1120;

// One 32-bit value after another from a seed (splitmix64, upper half).
inline std::vector<std::uint32_t> random_table(std::uint64_t seed) {
    std::vector<std::uint32_t> values(RANDOM_COUNT);
    std::uint64_t state = seed;
    for (auto& v : values) {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        v = static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    return values;
}

inline bool write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Little-endian bytes of a table.
inline std::vector<unsigned char> table_bytes(const std::vector<std::uint32_t>& values) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t v : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    return bytes;
}

// "random1.bin" and "random2.bin" in dir (ending in a separator, or empty for the current one).
inline bool write_random_files(const std::string& dir, std::uint64_t seed) {
    return write_bytes(dir + "random1.bin", table_bytes(random_table(seed))) &&
           write_bytes(dir + "random2.bin", table_bytes(random_table(seed ^ 0x5DEECE66DULL)));
}

// A move of a line: book squares (a1 = 0 .. h8 = 63) and whether the book may play it.
struct BookMove {
    int from;
    int to;
    bool playable;
};

// Reads "e2e4", or "e2e4-" for a move that only leads on to later positions.
inline bool parse_move(const std::string& word, BookMove* move) {
    auto square = [](char file, char rank) {
        if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
        return (file - 'a') + 8 * (rank - '1');
    };
    if (word.size() != 4 && !(word.size() == 5 && word[4] == '-')) return false;
    move->from = square(word[0], word[1]);
    move->to = square(word[2], word[3]);
    move->playable = word.size() == 4;
    return move->from >= 0 && move->to >= 0;
}

// The move tree of many lines; children keep the order in which lines first name them.
struct Node {
    BookMove move;
    std::vector<Node> children;
};

inline void add_line(Node& root, const std::vector<BookMove>& line) {
    Node* node = &root;
    for (const BookMove& m : line) {
        Node* next = nullptr;
        for (Node& child : node->children)
            if (child.move.from == m.from && child.move.to == m.to) next = &child;
        if (next == nullptr) {
            node->children.push_back(Node{m, {}});
            next = &node->children.back();
        }
        next->move.playable = next->move.playable || m.playable;
        node = next;
    }
}

// Depth-first records: from-byte bit 6 on the last child of a node, bit 7 on a leaf;
// to-byte bit 6 on a playable move.
inline void write_tree(const Node& node, std::vector<unsigned char>& out) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        int from = child.move.from;
        if (i + 1 == node.children.size()) from |= 0x40;
        if (child.children.empty()) from |= 0x80;
        out.push_back(static_cast<unsigned char>(from));
        out.push_back(static_cast<unsigned char>(child.move.to | (child.move.playable ? 0x40 : 0)));
        write_tree(child, out);
    }
}

// Book bytes for lines of moves written as text, each line from the initial position,
// ended by the FF FF record. Answers false and names the bad word in *error.
inline bool book_bytes(const std::vector<std::string>& lines, std::vector<unsigned char>* out,
                       std::string* error) {
    Node root{{0, 0, false}, {}};
    for (const std::string& text : lines) {
        std::vector<BookMove> line;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
            std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
            if (start == i) break;
            std::string word = text.substr(start, i - start);
            if (word[0] == '#') break;
            BookMove m;
            if (!parse_move(word, &m)) {
                *error = word;
                return false;
            }
            line.push_back(m);
        }
        if (!line.empty()) add_line(root, line);
    }
    out->clear();
    write_tree(root, *out);
    out->push_back(0xFF);
    out->push_back(0xFF);
    return true;
}

}  // namespace bookmaker
