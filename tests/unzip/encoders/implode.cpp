// Implode: matches in a 4 or 8 KiB window, their lengths and distances'
// high bits, and with the literal tree the literals too, in Shannon-Fano
// codes of at most 16 bits sent as runs of bit lengths.
#include <algorithm>
#include <functional>
#include <queue>

#include "bitwriter.h"
#include "encoders.h"
#include "lz77.h"

namespace encoders {

namespace {

struct Token {
    bool literal;
    uint8_t byte;
    size_t length;
    size_t distance;
};

// Huffman code lengths of counts that are all above zero, none over 16.
std::vector<uint8_t> Lengths(std::vector<uint64_t> counts) {
    // Each round builds a Huffman tree and returns its leaf depths if none is above 16; otherwise
    // it flattens the counts and tries again.
    for (;;) {
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
        // Leaves are numbered from 0 and joined nodes after them, so twice the count is room
        // enough. The root keeps -1, which ends the climb from a leaf.
        std::vector<int> up(2 * counts.size(), -1);
        for (size_t i = 0; i < counts.size(); ++i) {
            queue.push({counts[i], static_cast<int>(i)});
        }
        int next = static_cast<int>(counts.size());
        while (queue.size() > 1) {
            Node a = queue.top();
            queue.pop();
            Node b = queue.top();
            queue.pop();
            up[a.second] = up[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        std::vector<uint8_t> lengths(counts.size());
        bool fits = true;
        for (size_t i = 0; i < counts.size(); ++i) {
            unsigned depth = 0;
            for (int node = static_cast<int>(i); up[node] >= 0; node = up[node]) {
                ++depth;
            }
            lengths[i] = static_cast<uint8_t>(depth);
            fits = fits && depth <= 16;
        }
        if (fits) {
            return lengths;
        }
        // Halving narrows the gaps between counts, which makes the tree shallower, and the 1 keeps
        // them above zero: 1 and 1000 become 1 and 501.
        for (uint64_t& count : counts) {
            count = count / 2 + 1;
        }
    }
}

struct Tree {
    std::vector<uint8_t> lengths;
    std::vector<uint16_t> codes;  // first bit highest
};

// The codes from the longest length up, the later symbol first among equals.
Tree MakeTree(const std::vector<uint64_t>& counts) {
    Tree tree{Lengths(counts), std::vector<uint16_t>(counts.size())};
    std::vector<unsigned> order(counts.size());
    for (unsigned i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return tree.lengths[a] < tree.lengths[b]; });
    uint32_t code = 0, step = 0;
    unsigned last = 0;
    for (size_t i = order.size(); i-- > 0;) {
        // The code is kept left-aligned in 16 bits. The step still belongs to the symbol before,
        // so it is added before the length changes: lengths 1, 2, 2 give symbol 2 the code 00,
        // symbol 1 the code 01 and symbol 0 the code 1.
        code += step;
        unsigned length = tree.lengths[order[i]];
        if (length != last) {
            last = length;
            step = 1u << (16 - length);
        }
        tree.codes[order[i]] = static_cast<uint16_t>(code >> (16 - length));
    }
    return tree;
}

void PutTree(BitWriter& out, const Tree& tree) {
    std::vector<uint8_t> runs;
    for (size_t i = 0; i < tree.lengths.size();) {
        size_t run = 1;
        while (run < 16 && i + run < tree.lengths.size() &&
               tree.lengths[i + run] == tree.lengths[i]) {
            ++run;
        }
        // The high four bits hold the run less 1 and the low four the length less 1, hence the
        // limit of 16 on both: three lengths of 5 make 0x24.
        runs.push_back(static_cast<uint8_t>(((run - 1) << 4) | (tree.lengths[i] - 1)));
        i += run;
    }
    out.Put(static_cast<uint32_t>(runs.size() - 1), 8);
    for (uint8_t run : runs) {
        out.Put(run, 8);
    }
}

void PutSymbol(BitWriter& out, const Tree& tree, unsigned symbol) {
    out.PutCode(tree.codes[symbol], tree.lengths[symbol]);
}

}  // namespace

Bytes Implode(const Bytes& data, uint16_t flags) {
    const bool literalTree = flags & 4;
    const unsigned lowBits = flags & 2 ? 7 : 6;
    const size_t minimum = literalTree ? 3 : 2;
    // The 64 distance symbols times the range of the low bits make the window: 64 * 128 is 8192,
    // 64 * 64 is 4096. The finder hashes three bytes, so it is asked for at least 3 even when the
    // format's minimum is 2.
    MatchFinder finder(data, size_t{1} << (lowBits + 6), std::max<size_t>(minimum, 3),
                       minimum + 63 + 255);
    // The trees go out before the data and depend on the counts of the whole input, so the tokens
    // wait here.
    std::vector<Token> tokens;
    // Starting at 1 gives unused symbols a code too, as Lengths needs counts above zero.
    std::vector<uint64_t> literals(256, 1), lengths(64, 1), distances(64, 1);
    for (size_t at = 0; at < data.size();) {
        Match match = finder.Find(at);
        if (match.length == 0) {
            tokens.push_back({true, data[at], 0, 0});
            ++literals[data[at]];
            ++at;
            continue;
        }
        tokens.push_back({false, 0, match.length, match.distance});
        ++lengths[std::min<size_t>(match.length - minimum, 63)];
        ++distances[(match.distance - 1) >> lowBits];
        // Find has already entered the first position; entering the others lets later matches
        // start inside this one.
        for (size_t i = 1; i < match.length; ++i) {
            finder.Skip(at + i);
        }
        at += match.length;
    }
    Tree literalCodes = MakeTree(literals);
    Tree lengthCodes = MakeTree(lengths);
    Tree distanceCodes = MakeTree(distances);
    BitWriter out;
    if (literalTree) {
        PutTree(out, literalCodes);
    }
    PutTree(out, lengthCodes);
    PutTree(out, distanceCodes);
    for (const Token& token : tokens) {
        if (token.literal) {
            out.Put(1, 1);
            if (literalTree) {
                PutSymbol(out, literalCodes, token.byte);
            } else {
                out.Put(token.byte, 8);
            }
            continue;
        }
        size_t distance = token.distance - 1;
        size_t length = token.length - minimum;
        out.Put(0, 1);
        // With 6 low bits, distance 201 is written as 200 = 3 * 64 + 8: the bits for 8, then
        // symbol 3.
        out.Put(static_cast<uint32_t>(distance & ((1u << lowBits) - 1)), lowBits);
        PutSymbol(out, distanceCodes, static_cast<unsigned>(distance >> lowBits));
        PutSymbol(out, lengthCodes, static_cast<unsigned>(std::min<size_t>(length, 63)));
        // Symbol 63 is followed by a byte even when that byte is 0. With a minimum of 3, length
        // 100 leaves 97, so symbol 63 and byte 34.
        if (length >= 63) {
            out.Put(static_cast<uint32_t>(length - 63), 8);
        }
    }
    return out.Take();
}

}  // namespace encoders
