// Bitbase files: checksum, header, reading with every check, writing under a temporary name.
#include "bitbases/table.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "bitbases/files.h"
#include "bitbases/packed.h"
#include "bitbases/wdl.h"

namespace bitbases {
namespace {

// Builds, checks, reads and writes bitbase files, and supplies the checksum they rely on. Every
// read goes through read_checked, which opens the file, tests its header and then takes one of
// three paths by version: win/draw/loss, packed or plain. The packed and plain paths sum the
// values as they arrive and compare the total with the header at the end, while values may go into
// a vector, to a sink, or nowhere. Functions that return a string return an empty one on success.
constexpr std::uint64_t PRIME = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t LANE_SEED[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                                        0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};

// For a fixed w each step can be undone (xor, multiplication by an odd number, xor with a right
// shift), so two different states stay different after taking in the same word.
std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h ^= w;
    h *= PRIME;
    return h ^ (h >> 29);
}

// Copying through memcpy allows any address; a run inside a caller's buffer need not be aligned to
// 8 bytes.
std::uint64_t load_word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

}  // namespace

Checksum::Checksum() : lane_{LANE_SEED[0], LANE_SEED[1], LANE_SEED[2], LANE_SEED[3]} {}

// The result does not depend on how the data is cut into pieces, because runs are always formed
// from the start of the whole stream. With runs of 32 bytes, pieces of 40 and 24 give one run, 8
// bytes held back, then a second run completed by the next 24.
void Checksum::update(const std::uint8_t* data, std::size_t size) {
    size_ += size;
    // A run started in an earlier piece is completed first.
    while (pending_size_ > 0 && size > 0) {
        pending_[pending_size_++] = *data++;
        --size;
        if (pending_size_ == sizeof pending_) {
            take_run(pending_);
            pending_size_ = 0;
        }
    }
    // Either nothing is pending here or `size` is 0. The leftover can therefore be copied to the
    // start of pending_ without overwriting held bytes.
    for (; size >= sizeof pending_; data += sizeof pending_, size -= sizeof pending_) take_run(data);
    std::memcpy(pending_, data, size);
    pending_size_ += size;
}

// Changes no state, so more data may be added afterwards. The total size is the starting value,
// and bytes short of a full run are mixed in singly after the lanes.
std::uint64_t Checksum::value() const {
    std::uint64_t h = mix(mix(mix(mix(size_, lane_[0]), lane_[1]), lane_[2]), lane_[3]);
    for (std::size_t i = 0; i < pending_size_; ++i) h = mix(h, pending_[i]);
    return h;
}

// Word k of a run goes to lane k alone, so the four lanes do not depend on each other until
// value() joins them.
void Checksum::take_run(const std::uint8_t* run) {
    for (int k = 0; k < 4; ++k) lane_[k] = mix(lane_[k], load_word(run + 8 * k));
}

std::uint64_t checksum(const std::uint8_t* data, std::size_t size) {
    Checksum sum;
    sum.update(data, size);
    return sum.value();
}

std::string file_name(const Endgame& eg) { return eg.name + FILE_SUFFIX; }
std::string fifty_file_name(const Endgame& eg) { return eg.name + FIFTY_SUFFIX; }

Header make_header(const Endgame& eg, const std::uint8_t* values, std::uint32_t longest_mate,
                   const std::uint64_t counts[2][3], std::uint32_t encoding) {
    // Zeroed first, so fields not set below, such as `reserved`, and the bytes after the endgame's
    // name have a fixed content under the header checksum.
    Header h{};
    std::memcpy(h.magic, FILE_MAGIC, sizeof h.magic);
    h.version = FORMAT_VERSION;
    h.header_bytes = sizeof(Header);
    std::memcpy(h.endgame, eg.name.data(), eg.name.size());
    h.men = static_cast<std::uint32_t>(eg.men());
    h.encoding = encoding;
    h.positions = eg.positions;
    h.sides = 2;
    h.longest_mate = longest_mate;
    std::memcpy(h.counts, counts, sizeof h.counts);
    h.data_checksum = checksum(values, 2 * eg.positions);
    // Must stay the last assignment: it covers the bytes before header_checksum, including
    // data_checksum, and a field changed later would make check_header refuse the file.
    h.header_checksum = checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum));
    return h;
}

// The order decides which reason is given: magic and checksum come first, so later messages quote
// fields only from an undamaged header. `file_size` matters only for the plain version.
std::string check_header(const Header& h, const Endgame& eg, std::uint64_t file_size, std::uint32_t encoding) {
    if (std::memcmp(h.magic, FILE_MAGIC, sizeof h.magic) != 0) return "not a bitbase file";
    if (h.header_checksum !=
        checksum(reinterpret_cast<const std::uint8_t*>(&h), offsetof(Header, header_checksum)))
        return "header checksum mismatch";
    // A win/draw/loss file has a version of its own; the distance files either of the others.
    if (encoding == ENCODING_WDL ? h.version != WDL_VERSION
                                 : h.version != FORMAT_VERSION && h.version != PACKED_VERSION)
        return "format version " + std::to_string(h.version) + ", expected " +
               (encoding == ENCODING_WDL ? std::to_string(WDL_VERSION)
                                         : std::to_string(FORMAT_VERSION) + " or " + std::to_string(PACKED_VERSION));
    if (h.header_bytes != sizeof(Header)) return "header size mismatch";
    // The stored name need not end in a zero byte, so the buffer has one byte more, which stays
    // zero.
    char name[sizeof h.endgame + 1] = {};
    std::memcpy(name, h.endgame, sizeof h.endgame);
    if (eg.name != name) return std::string("holds endgame ") + name + ", expected " + eg.name;
    if (h.encoding != encoding) {
        const auto kind = [](std::uint32_t e) -> std::string {
            return e == ENCODING_DTM     ? "a distance-to-mate file"
                   : e == ENCODING_FIFTY ? "a fifty-move file"
                   : e == ENCODING_WDL   ? "a win/draw/loss file"
                                         : "value encoding " + std::to_string(e);
        };
        return "holds " + kind(h.encoding) + ", expected " + kind(encoding);
    }
    // Once this holds, h.positions equals the catalogue's number, and the readers can size buffers
    // from it.
    if (h.men != static_cast<std::uint32_t>(eg.men()) || h.sides != 2 || h.positions != eg.positions)
        return "sizes do not match the endgame";
    // A packed file's size is its index's to check.
    if (h.version == FORMAT_VERSION && file_size != sizeof(Header) + 2 * h.positions)
        return "file is " + std::to_string(file_size) + " bytes, expected " +
               std::to_string(sizeof(Header) + 2 * h.positions);
    return "";
}

namespace {

// The values of a packed file, every block checked, then the data checksum; kept in `keep` when
// given.
std::string read_packed(std::FILE* file, const Header& h, std::uint64_t size, std::vector<std::uint8_t>* keep,
                        const ValueSink* sink) {
    PackedIndex index;
    // The index is checked before zstd support is asked about, so a damaged index is reported as
    // such even in a build that cannot unpack.
    std::string why = read_packed_index(file, h, size, index);
    if (!why.empty()) return why;
    if (!packed_supported()) return "a packed file, and this build reads none";
    const std::uint64_t bytes = 2 * h.positions;
    if (keep != nullptr) keep->resize(bytes);
    // Without `keep`, one block-sized buffer is reused, so checking a large file takes little
    // memory.
    std::vector<std::uint8_t> packed, piece(keep != nullptr ? 0 : index.block_bytes);
    Unpacker unpacker;
    Checksum sum;
    // From here the blocks are read one after another without seeking; the index has shown that
    // their ends rise and reach exactly to the end of the file.
    if (!seek_from_start(file, index.data_start)) return "read failed";
    for (std::uint32_t b = 0; b < index.blocks; ++b) {
        packed.resize(index.end[b] - index.start(b));
        std::uint8_t* into = keep != nullptr ? keep->data() + static_cast<std::uint64_t>(b) * index.block_bytes
                                             : piece.data();
        // The last block may hold fewer values than block_bytes, and unpack insists on the exact
        // number.
        const std::size_t n = index.values_of(b, bytes);
        if (std::fread(packed.data(), 1, packed.size(), file) != packed.size()) return "read failed";
        if (!unpacker.unpack(packed.data(), packed.size(), index.sum[b], into, n))
            return "block " + std::to_string(b) + " does not match its checksum";
        sum.update(into, n);
        // The sink gets a block whose own checksum matched, but the checksum over all values is
        // still to come.
        if (sink != nullptr) (*sink)(static_cast<std::uint64_t>(b) * index.block_bytes, into, n);
    }
    return sum.value() == h.data_checksum ? "" : "data checksum mismatch";
}

// Every check of a file; the data is read into `keep` when given, else in pieces and dropped.
std::string read_checked(const std::string& path, const Endgame& eg, std::uint32_t encoding, Header& header,
                         bool& missing, std::vector<std::uint8_t>* keep, const ValueSink* sink = nullptr) {
    OpenedFile in = open_regular_file(path);
    missing = in.missing;
    // Nothing was opened, so there is nothing to close; every later failure sets `why` and runs on
    // to the fclose at the end.
    if (in.file == nullptr) return in.why;
    const auto size = static_cast<std::uint64_t>(in.size);
    std::string why;
    if (size < sizeof(Header) || std::fread(&header, sizeof(Header), 1, in.file) != 1)
        why = "shorter than its header (" + std::to_string(size) + " bytes)";
    if (why.empty()) why = check_header(header, eg, size, encoding);
    if (why.empty() && header.version == WDL_VERSION) {
        WdlTable wdl;
        why = wdl.load(in.file, header, size);
        // Bad pages do not make load fail by themselves, so they are asked for separately, and the
        // first one is named.
        if (why.empty() && wdl.bad_pages() > 0) why = "page " + std::to_string(wdl.first_bad_page()) + " does not match its checksum";
        // Callers wanting one byte per value are turned away, while check_file, which passes
        // neither `keep` nor `sink`, accepts the file.
        if (why.empty() && (keep != nullptr || sink != nullptr)) why = "a win/draw/loss file, read by WdlTable";
    } else if (why.empty() && header.version == PACKED_VERSION) {
        why = read_packed(in.file, header, size, keep, sink);
    } else if (why.empty()) {
        const std::uint64_t bytes = 2 * header.positions;
        std::vector<std::uint8_t> piece;
        if (keep != nullptr) keep->resize(bytes);
        else piece.resize(std::min<std::uint64_t>(bytes, 1 << 20));
        Checksum sum;
        for (std::uint64_t at = 0; at < bytes && why.empty();) {
            std::uint8_t* into = keep != nullptr ? keep->data() + at : piece.data();
            // With `keep` everything is read in one call; otherwise in pieces of up to 1 MiB, so
            // 2.5 MiB would take reads of 1, 1 and 0.5 MiB.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - at, keep ? bytes : piece.size()));
            // A short read ends the loop through `why`; the sink is not called for that piece, and
            // the sum, then meaningless, is not compared.
            if (std::fread(into, 1, n, in.file) != n) why = "read failed";
            sum.update(into, n);
            if (sink != nullptr && why.empty()) (*sink)(at, into, n);
            at += n;
        }
        if (why.empty() && sum.value() != header.data_checksum) why = "data checksum mismatch";
    }
    std::fclose(in.file);
    return why;
}

}  // namespace

std::string check_file(const std::string& path, const Endgame& eg, std::uint32_t encoding, Header& header,
                       bool& missing) {
    return read_checked(path, eg, encoding, header, missing, nullptr);
}

// The sink runs while the file is still being read, before the data checksum is known. A caller
// must discard what it gathered if the returned string is not empty.
std::string read_values(const std::string& path, const Endgame& eg, std::uint32_t encoding, Header& header,
                        const ValueSink& sink) {
    bool missing;
    return read_checked(path, eg, encoding, header, missing, nullptr, &sink);
}

bool Table::load(const std::string& path, const Endgame& eg, std::uint32_t encoding) {
    // The old values are dropped before the new file is read, so that two tables need not be in
    // memory together. A failed load therefore leaves the table empty.
    values_.clear();
    values_.shrink_to_fit();
    error_.clear();
    std::vector<std::uint8_t> data;
    bool missing;
    // Reading into a local vector keeps partly read or unverified data out of values_. header_ is
    // filled directly and can hold a refused file's header, so it counts only after success.
    const std::string why = read_checked(path, eg, encoding, header_, missing, &data);
    if (!why.empty()) {
        error_ = path + ": " + why;
        return false;
    }
    values_ = std::move(data);
    return true;
}

// `values` must hold 2 * h.positions bytes, and `h` must already carry their checksum, since
// nothing is computed here.
bool write_table(const std::string& path, const Header& h, const std::uint8_t* values) {
    std::string temp = path + ".tmp";
    // Whatever stands under the temporary name goes first: a pipe there would hold the write up,
    // and a link would be written through and then renamed in place of the file.
    std::remove(temp.c_str());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(values), static_cast<std::streamsize>(2 * h.positions));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    // The inner block has closed the stream by now, so the complete file is what gets the final
    // name.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace bitbases
